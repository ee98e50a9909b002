#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

// How one route turns its location and its extra object into the arguments of its page.
enum class RouteArguments {
    none,
    pathAndQuery, // path parameters with the query added (a query value wins)
    songs, // query -> "pageInfo"
    lyricsSearch, // extra -> "query" (LyricsSearchQuery)
    albums, // extra: a genre or none
    requiredExtra, // extra required, passed on as "extra"
    dataTransfer, // query targetUrl/targetName/isSender; extra text -> "json"
    playlistEdit, // extra -> "args" (PlaylistEditArgs)
    libraryPath, // path "id" (and "host"), empty when absent
    hostEdit, // query "url" (none when absent); extra required
    optionalId, // query "id", none when absent
    textViewer, // query "title", "text", empty when absent
    urlViewer, // query "url", empty when absent
    selectArtist, // query songId, albumId, onlyLoadAlbumArtist
    artistQuery, // query -> "artist" (the artist row's texts)
    duplicateDetail, // extra -> "songIds" list and "albumText"; required
};

struct PageInfo;

// The "pageInfo" argument of the songs route: the seven fields, the two flags as booleans.
QVariantMap pageInfoMap(const PageInfo &info);
// Its inverse, as the songs page reads it (a flag also as the text "true").
PageInfo pageInfoFromMap(const QVariantMap &map);

struct RouteDefinition
{
    QString path; // absolute pattern, ":name" segments are parameters
    QString name; // empty: reached by its location only
    QString page; // the QML page type of Tonvale.Pages
    RouteArguments arguments = RouteArguments::none;
    // The page is keyed by its whole location (two queries, two pages), not by its pattern.
    bool keyedByLocation = false;
    // TV mode builds another page here: `tvPage`, or the same page while that is empty.
    bool hasTvPage = false;
    QString tvPage;
};

// What a navigation resolved to: the route, its page and the page's arguments.
struct RouteSettings
{
    QString name; // the route's name, or its pattern when it has none
    QString pattern;
    QString location; // path and query as navigated to
    QString page;
    QString pageKey;
    QVariantMap arguments;
    bool operator==(const RouteSettings &) const = default;
    QVariantMap toMap() const;
};

// The app's routes: the home route "/" with its children, "/now_playing" and "/ui_test".
class RouteTable
{
public:
    static const RouteTable &app();
    explicit RouteTable(QList<RouteDefinition> routes);

    const QList<RouteDefinition> &routes() const { return m_routes; }
    const RouteDefinition *byName(const QString &name) const;

    // None when no route matches the location or a required extra object is missing. With
    // `tv` the route's TV page is the page.
    std::optional<RouteSettings> resolve(
        const QString &location, const QVariant &extra = {}, bool tv = false) const;
    // The location of a named route with its path parameters filled in (percent-encoded) and
    // the query appended; none for an unknown name or a missing path parameter.
    std::optional<QString> locationOf(const QString &name, const QVariantMap &pathParameters,
        const QVariantMap &query = {}) const;

private:
    QList<RouteDefinition> m_routes;
};
