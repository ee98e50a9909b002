// Readers of the entity records that sit with the model: Navidrome's native artist object and
// the genres of the Subsonic family.

#include "core/util/utils.h"
#include "service/model/entities.h"
#include "service/model/model_read_error.h"
#include "service/model/xml_element.h"

#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

namespace {

[[noreturn]] void fail(const QString &what, const QString &key)
{
    throw ModelReadError(what % u": \"" % key % u"\" missing or of the wrong type");
}

// A JSON member that must be a text when present; null counts as absent.
std::optional<QString> optionalText(
    const QJsonObject &json, const QString &key, const QString &what)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isString())
        fail(what, key);
    return value.toString();
}

QString requiredText(const QJsonObject &json, const QString &key, const QString &what)
{
    auto text = optionalText(json, key, what);
    if (!text)
        fail(what, key);
    return *text;
}

// JSON numbers are doubles: an integer member must hold a whole number in the 64-bit range.
std::optional<qint64> optionalInteger(
    const QJsonObject &json, const QString &key, const QString &what)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (!value.isDouble())
        fail(what, key);
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::trunc(number) != number || std::fabs(number) > 9.0e15)
        fail(what, key);
    return qint64(number);
}

qint64 requiredInteger(const QJsonObject &json, const QString &key, const QString &what)
{
    auto number = optionalInteger(json, key, what);
    if (!number)
        fail(what, key);
    return *number;
}

// "its text read as a real": a JSON number, or a text holding one.
std::optional<double> optionalReal(const QJsonObject &json, const QString &key, const QString &what)
{
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return std::nullopt;
    if (value.isDouble())
        return value.toDouble();
    if (value.isString()) {
        bool ok = false;
        const double number = value.toString().trimmed().toDouble(&ok);
        if (ok)
            return number;
    }
    fail(what, key);
}

std::optional<QDateTime> optionalDate(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    if (!value.isString())
        return std::nullopt;
    return parseLocalDateTime(value.toString());
}

} // namespace

Artist Artist::fromNavidrome(const QJsonObject &json, const QString &serverId)
{
    const QString what = QStringLiteral("Navidrome artist");
    Artist artist;
    artist.setOrigin(MusicServerType::navidrome, serverId);
    artist.itemId = optionalText(json, QStringLiteral("id"), what).value_or(QString());
    artist.name = requiredText(json, QStringLiteral("name"), what);
    artist.indexLetter = artistIndexLetter(artist.name);
    artist.biography = optionalText(json, QStringLiteral("biography"), what);

    // Navidrome 0.55 added "stats" and from then on leaves out albumCount and size when they are
    // 0; before, both were always there. Failing on their absence would drop the whole artist
    // list of a current server, so with "stats" an absent count or size reads as 0.
    const bool hasStats = json.contains(QStringLiteral("stats"));
    const auto albumCount = optionalInteger(json, QStringLiteral("albumCount"), what);
    if (!albumCount && !hasStats)
        fail(what, QStringLiteral("albumCount"));
    artist.albumCount = albumCount.value_or(0);
    artist.songCount = optionalInteger(json, QStringLiteral("songCount"), what);
    artist.playCount = optionalInteger(json, QStringLiteral("playCount"), what);
    artist.rating = optionalInteger(json, QStringLiteral("rating"), what);
    const auto size = optionalReal(json, QStringLiteral("size"), what);
    if (!size && !hasStats)
        fail(what, QStringLiteral("size"));
    artist.size = size ? size : std::optional<double>(0.0);
    artist.playDate = optionalDate(json, QStringLiteral("playDate"));

    const QJsonValue starred = json.value(QStringLiteral("starred"));
    bool isStarred = false;
    if (hasStats) {
        isStarred = starred.isBool() && starred.toBool();
    } else if (!starred.isUndefined() && !starred.isNull()) {
        if (!starred.isBool())
            fail(what, QStringLiteral("starred"));
        isStarred = starred.toBool();
    }
    if (isStarred)
        artist.starred = optionalDate(json, QStringLiteral("starredAt"));
    return artist;
}

Genre Genre::fromNavidrome(const QJsonObject &json, const QString &serverId)
{
    const QString what = QStringLiteral("Navidrome genre");
    const QString value = requiredText(json, QStringLiteral("value"), what);
    return Genre(MusicServerType::navidrome, serverId, value, value,
        requiredInteger(json, QStringLiteral("songCount"), what),
        requiredInteger(json, QStringLiteral("albumCount"), what));
}

Genre Genre::fromSubsonic(const XmlElement &element, const QString &serverId)
{
    auto count = [&](const QString &key) -> qint64 {
        const auto text = element.attribute(key);
        if (!text)
            return 0;
        const auto number = tryParseIntOrNull(*text);
        if (!number)
            throw ModelReadError(u"Subsonic genre: \"" % key % u"\" is not an integer");
        return *number;
    };
    return Genre(MusicServerType::subsonic, serverId, element.text, element.text,
        count(QStringLiteral("songCount")), count(QStringLiteral("albumCount")));
}
