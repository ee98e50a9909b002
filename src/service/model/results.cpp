/*
 * Turns server results into readable text and into their stored JSON, reads stored sections back,
 * and compares dotted version texts. The text forms lean on TextForm, which writes absent values
 * as null; the JSON forms keep the key of an absent value and store null under it.
 * MSSection::listFromJson is the counterpart of MSSection::toJson and looks for the same keys, so
 * a key renamed in one has to be renamed in the other.
 */
#include "service/model/results.h"

#include "core/settings/settings_json.h"

#include "service/model/text_form.h"

using TextForm::of;

QString LyricsInfo::toString() const
{
    return u"LyricsInfo{title: " % of(title) % u", artist: " % of(artist) % u", id: " % of(id)
        % u", plugin: " % plugin % u", lyric: " % lyric % u"}";
}

QString MSUser::toString() const
{
    return u"MSUser: " % username % u", admin: " % of(admin);
}

QString ScanStatus::toString() const
{
    return u"ScanStatus{scanning: " % of(scanning) % u", count: " % of(count) % u", folderCount: "
        % of(folderCount) % u", lastScan: " % of(lastScan) % u"}";
}

QString MusicServerInfo::toString() const
{
    return u"MusicServerInfo{status: " % of(status) % u", type: " % of(type) % u", serverVersion: "
        % of(serverVersion) % u", version: " % of(version) % u", scanStatus: "
        % (scanStatus ? scanStatus->toString() : QStringLiteral("null")) % u"}";
}

QString MSSection::toString() const
{
    return u"MSSection{key: " % key % u", type: " % type % u", title: " % title % u"}";
}

QString PlayingSession::toString() const
{
    // Durations are written as hours:minutes:seconds.microseconds (0:01:05.250000).
    const qint64 totalUs = qint64(position.count()) * 1000;
    // The sign is split off first because / and % keep it in C++ and would put a minus into
    // several fields. A position of -1500 ms becomes 1500000 here and is written
    // "-0:00:01.500000".
    const qint64 absUs = totalUs < 0 ? -totalUs : totalUs;
    const QString duration = (totalUs < 0 ? QStringLiteral("-") : QString())
        % QString::number(absUs / 3600000000LL) % u':'
        % QStringLiteral("%1").arg(absUs / 60000000LL % 60, 2, 10, QLatin1Char('0')) % u':'
        % QStringLiteral("%1").arg(absUs / 1000000LL % 60, 2, 10, QLatin1Char('0')) % u'.'
        % QStringLiteral("%1").arg(absUs % 1000000LL, 6, 10, QLatin1Char('0'));
    return u"PlayingSession{itemId: " % itemId % u", isPlaying: " % of(isPlaying) % u", position: "
        % duration % u", speed: " % of(speed) % u", submission: " % of(submission) % u"}";
}

int compareVersions(const QString &a, const QString &b)
{
    const QStringList partsA = a.split(QLatin1Char('.'));
    const QStringList partsB = b.split(QLatin1Char('.'));
    // Running to the longer length lets extra parts decide: 1.2 against 1.2.1 compares 0 with 1 in
    // the last round and gives -1.
    const qsizetype count = std::max(partsA.size(), partsB.size());
    auto part = [](const QStringList &parts, qsizetype i) -> qint64 {
        if (i >= parts.size())
            return 0;
        bool ok = false;
        // Parts compare as numbers, so 1.10 is later than 1.9. Blanks around a part are dropped,
        // but the rest must be a number as a whole: "3-beta" fails and counts as 0.
        const qint64 value = parts[i].trimmed().toLongLong(&ok);
        return ok ? value : 0;
    };
    for (qsizetype i = 0; i < count; ++i) {
        const qint64 x = part(partsA, i);
        const qint64 y = part(partsB, i);
        if (x > y)
            return 1;
        if (x < y)
            return -1;
    }
    return 0;
}

Json MusicServerInfo::toJson() const
{
    auto optionalText = [](const std::optional<QString> &text) -> Json {
        // Both branches are made Json explicitly; with a bare nullptr the conditional would try to
        // build a std::string from it instead of a JSON null.
        return text ? Json(text->toStdString()) : Json(nullptr);
    };
    // Json keeps keys in the order they are added, so the order of these assignments is the order
    // in the stored text.
    Json json = Json::object();
    json["status"] = optionalText(status);
    json["version"] = optionalText(version);
    json["type"] = optionalText(type);
    json["serverVersion"] = optionalText(serverVersion);
    // A missing status is stored as null and not as an object of defaults, which keeps "not known"
    // apart from "not scanning".
    if (scanStatus) {
        Json scan = Json::object();
        scan["scanning"] = scanStatus->scanning;
        scan["count"] = scanStatus->count ? Json(*scanStatus->count) : Json(nullptr);
        scan["folderCount"] = scanStatus->folderCount;
        scan["lastScan"] = scanStatus->lastScan ? Json(scanStatus->lastScan->toMSecsSinceEpoch())
                                                : Json(nullptr);
        json["scanStatus"] = scan;
    } else {
        json["scanStatus"] = nullptr;
    }
    return json;
}

Json MSSection::toJson() const
{
    Json json = Json::object();
    json["key"] = key.toStdString();
    json["type"] = type.toStdString();
    json["title"] = title.toStdString();
    json["refreshing"] = refreshing;
    json["scannedAt"] = scannedAt ? Json(scannedAt->toMSecsSinceEpoch()) : Json(nullptr);
    return json;
}

QList<MSSection> MSSection::listFromJson(const Json &json)
{
    QList<MSSection> sections;
    // Anything but an array, a stored null included, reads as no sections.
    if (!json.is_array())
        return sections;
    auto text = [](const Json &entry, const char *key) {
        const auto it = entry.find(key);
        // The type is tested before get, which throws on a value that is not a string; a missing
        // or mistyped text reads as an empty one.
        return it != entry.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                    : QString();
    };
    for (const Json &entry : json) {
        if (!entry.is_object())
            continue;
        MSSection section;
        section.key = text(entry, "key");
        section.type = text(entry, "type");
        section.title = text(entry, "title");
        const auto refreshing = entry.find("refreshing");
        section.refreshing
            = refreshing != entry.end() && refreshing->is_boolean() && refreshing->get<bool>();
        const auto scanned = entry.find("scannedAt");
        // The null that toJson writes for an unknown time fails this test, as does a fractional
        // number, and scannedAt stays unset.
        if (scanned != entry.end() && scanned->is_number_integer())
            section.scannedAt = QDateTime::fromMSecsSinceEpoch(scanned->get<qint64>());
        sections.append(section);
    }
    return sections;
}
