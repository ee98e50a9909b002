/*
 * Converts a PageInfo to and from a query map and JSON, and builds its play-source key. The map is
 * the common form: toJson takes its values from toQuery, and fromJson gathers the text values into
 * a map for fromQuery, so defaults and flag parsing sit in one place. A new field needs its key in
 * kKeys as well as in both query methods, or JSON loses it.
 */
#include "playback/page_info.h"

namespace {

constexpr const char *kKeys[] = {"type", "pageTitle", "pageSubTitle", "id", "isSmartPlaylist",
    "playlistVisible", "playlistComment"};

QString flagText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

Json PageInfo::toJson() const
{
    Json j = Json::object();
    const QMap<QString, QString> query = toQuery();
    for (const char *key : kKeys)
        j[key] = query.value(QString::fromLatin1(key)).toStdString();
    return j;
}

QMap<QString, QString> PageInfo::toQuery() const
{
    return {{QStringLiteral("type"), type}, {QStringLiteral("pageTitle"), pageTitle},
        {QStringLiteral("pageSubTitle"), pageSubTitle}, {QStringLiteral("id"), id},
        {QStringLiteral("isSmartPlaylist"), flagText(isSmartPlaylist)},
        {QStringLiteral("playlistVisible"), flagText(playlistVisible)},
        {QStringLiteral("playlistComment"), playlistComment}};
}

PageInfo PageInfo::fromQuery(const QMap<QString, QString> &query)
{
    PageInfo p;
    p.type = query.value(QStringLiteral("type"));
    p.pageTitle = query.value(QStringLiteral("pageTitle"));
    p.pageSubTitle = query.value(QStringLiteral("pageSubTitle"));
    p.id = query.value(QStringLiteral("id"));
    // Only the exact lower-case text counts, so "True", "1" and a missing key all give false.
    p.isSmartPlaylist = query.value(QStringLiteral("isSmartPlaylist")) == QLatin1String("true");
    p.playlistVisible = query.value(QStringLiteral("playlistVisible")) == QLatin1String("true");
    p.playlistComment = query.value(QStringLiteral("playlistComment"));
    return p;
}

PageInfo PageInfo::fromJson(const Json &json)
{
    QMap<QString, QString> query;
    if (json.is_object()) {
        for (const char *key : kKeys) {
            const auto it = json.find(key);
            // A number is skipped, not converted: an id stored as 7 reads as empty.
            if (it != json.end() && it->is_string())
                query.insert(
                    QString::fromLatin1(key), QString::fromStdString(it->get<std::string>()));
        }
    }
    return fromQuery(query);
}

QString queryPair(const PageInfo &page)
{
    // Trimming serves the test only, and the id is appended as it is. Type "album" with id "12"
    // gives "album=12", with a blank id just "album".
    if (page.id.trimmed().isEmpty())
        return page.type;
    return page.type + QLatin1Char('=') + page.id;
}
