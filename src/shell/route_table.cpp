/*
 * Keeps the app's table of pages and turns a location such as "/songs?id=3" into a page, a key for
 * it and its arguments. The table is built on first use from a list of patterns, and later passes
 * attach pages, TV pages and the key rule. Resolving splits the location into decoded segments,
 * picks the matching pattern with the most literal segments, merges path and query parameters,
 * then shapes them together with the caller's extra object. Building a location from a name goes
 * the other way, so its encoding must stay in step with that splitting and decoding.
 */
#include "shell/route_table.h"

#include "core/log/app_logger.h"
#include "playback/page_info.h"

#include <QUrl>
#include <QUrlQuery>

namespace {

const QString kTag = QStringLiteral("Router");

// Leaves page, tvPage and keyedByLocation at their defaults; appRoutes sets them in the loops
// after its list. Path and name are read as Latin-1.
RouteDefinition route(const char *path, const char *name,
    RouteArguments arguments = RouteArguments::none, bool tv = false)
{
    RouteDefinition def;
    def.path = QString::fromLatin1(path);
    def.name = QString::fromLatin1(name);
    def.arguments = arguments;
    def.hasTvPage = tv;
    return def;
}

// Works in passes: the list gives pattern, name and argument kind, then one loop sets the page,
// one the TV page and one the key rule. A new route needs an entry in the list and a branch in the
// page loop, or its page stays empty.
QList<RouteDefinition> appRoutes()
{
    using A = RouteArguments;
    // An empty name makes a route invisible to byName and so to locationOf. Order matters only
    // between patterns that match the same location with equally many literal segments: resolve
    // then keeps the earlier one.
    QList<RouteDefinition> routes{
        route("/", "/", A::none, true),
        route("/downloads", "downloads"),
        route("/search", "search"),
        route("/search/:keyword", "searchKeyword", A::pathAndQuery),
        route("/lyrics/search", "searchLyrics", A::lyricsSearch),
        route("/songs", "songs", A::songs, true),
        route("/albums", "albums", A::albums, true),
        route("/artists", "artists"),
        route("/albumArtists", "albumArtists"),
        route("/genres", "genres"),
        route("/radio", "radio"),
        route("/genres/detail", "genresDetail", A::requiredExtra),
        route("/qrcode/services", "qrcodeServices"),
        route("/qrcode/scanners", "qrcodeScanners"),
        route("/data_transfer", "dataTransfer", A::dataTransfer),
        route("/playlists/reorder", "playlistsReorder"),
        route("/playlists/edit", "playlistsEdit", A::playlistEdit),
        route("/settings", "settings"),
        route("/settings/libraries", "libraryListSettings"),
        route("/settings/libraries/hosts", "libraryHostSettings", A::requiredExtra),
        route("/settings/libraries/:id", "librarySettings", A::libraryPath),
        route("/settings/libraries/:id/password", "libraryPasswordSettings", A::libraryPath),
        route("/settings/libraries/:id/nickname", "libraryNicknameSettings", A::libraryPath),
        route("/settings/libraries/:id/:host/audio_quality", "libraryHostAudioQualitySettings",
            A::libraryPath),
        route("/settings/theme", "themeSettings"),
        route("/settings/network", "networkSettings"),
        route("/settings/storage", ""),
        route("/settings/feedback", ""),
        route("/settings/about", ""),
        route("/settings/developer", ""),
        route("/settings/mpv", "mpvSettings"),
        route("/settings/gesture", ""),
        route("/settings/custom_api", ""),
        route("/settings/custom_content", ""),
        route("/settings/audio_quality", ""),
        route("/settings/theme/lyric", ""),
        route("/settings/theme/custom_background", ""),
        route("/settings/transform/auto_download", ""),
        route("/settings/lyrics", ""),
        route("/settings/helps", "helpsSettings"),
        route("/settings/helps/hotkeys", "hotkeysSettings"),
        route("/settings/host/edit", "LibraryHostEditSettings", A::hostEdit),
        route("/settings/volume", "volumeSettings"),
        route("/settings/long_audio", ""),
        route("/settings/personalization", ""),
        route("/song_info", "songInfo", A::optionalId),
        route("/text_viewer", "textViewer", A::textViewer),
        route("/url_viewer", "urlViewer", A::urlViewer),
        route("/log_viewer", "logViewer"),
        route("/lyrics_info", "", A::optionalId),
        route("/select_artist", "selectArtist", A::selectArtist),
        route("/artist_info", "artistInfo", A::requiredExtra),
        route("/http_info", ""),
        route("/duplicate_detection", "", A::artistQuery),
        route("/duplicate_detail", "duplicateDetail", A::duplicateDetail),
        route("/unorganized_detail", "unorganizedDetail", A::artistQuery),
        route("/now_playing", "nowPlaying", A::none, true),
        route("/ui_test", "uiTest"),
    };
    // The first branch that fits wins. Some branches test the path and others the name, so
    // renaming a route or changing its pattern here means changing its branch too. The "/search"
    // branch tests a prefix and thereby serves both "/search" and "/search/:keyword"; a new route
    // with that prefix needs its own branch above it.
    for (RouteDefinition &def : routes) {
        if (def.path == QLatin1String("/"))
            def.page = QStringLiteral("home/HomePage");
        else if (def.path == QLatin1String("/ui_test"))
            def.page = QStringLiteral("UiTestPage");
        else if (def.path == QLatin1String("/now_playing"))
            def.page = QStringLiteral("now_playing/NowPlayingPage");
        else if (def.name == QLatin1String("libraryHostSettings"))
            def.page = QStringLiteral("settings/ConnectionLinesPage");
        else if (def.name == QLatin1String("libraryListSettings"))
            def.page = QStringLiteral("library/LibraryListPage");
        else if (def.name == QLatin1String("librarySettings"))
            def.page = QStringLiteral("library/LibraryInfoPage");
        else if (def.name == QLatin1String("libraryNicknameSettings"))
            def.page = QStringLiteral("library/LibraryAliasPage");
        else if (def.name == QLatin1String("libraryPasswordSettings"))
            def.page = QStringLiteral("library/LibraryPasswordPage");
        else if (def.name == QLatin1String("LibraryHostEditSettings"))
            def.page = QStringLiteral("settings/ConnectionEditPage");
        else if (def.path == QLatin1String("/lyrics/search"))
            def.page = QStringLiteral("lyrics/SwitchLyricsPage");
        else if (def.path == QLatin1String("/lyrics_info"))
            def.page = QStringLiteral("lyrics/LyricTextPage");
        else if (def.path == QLatin1String("/downloads"))
            def.page = QStringLiteral("DownloadManagePage");
        else if (def.path == QLatin1String("/settings/helps/hotkeys"))
            def.page = QStringLiteral("HotkeysPage");
        else if (def.path == QLatin1String("/settings"))
            def.page = QStringLiteral("settings/SettingsPage");
        else if (def.path == QLatin1String("/settings/audio_quality"))
            def.page = QStringLiteral("settings/OnlineQualityPage");
        else if (def.path == QLatin1String("/settings/transform/auto_download"))
            def.page = QStringLiteral("settings/AutoDownloadPage");
        else if (def.name == QLatin1String("libraryHostAudioQualitySettings"))
            def.page = QStringLiteral("settings/HostQualityPage");
        else if (def.path == QLatin1String("/settings/theme"))
            def.page = QStringLiteral("settings/ThemeSettingsPage");
        else if (def.path == QLatin1String("/settings/theme/lyric"))
            def.page = QStringLiteral("settings/LyricStylePage");
        else if (def.path == QLatin1String("/settings/theme/custom_background"))
            def.page = QStringLiteral("settings/CustomBackgroundPage");
        else if (def.path == QLatin1String("/settings/storage"))
            def.page = QStringLiteral("settings/StorageSettingsPage");
        else if (def.path == QLatin1String("/settings/helps"))
            def.page = QStringLiteral("settings/HelpPage");
        else if (def.path == QLatin1String("/settings/about"))
            def.page = QStringLiteral("settings/AboutPage");
        else if (def.path == QLatin1String("/settings/feedback"))
            def.page = QStringLiteral("settings/FeedbackPage");
        else if (def.path == QLatin1String("/settings/developer"))
            def.page = QStringLiteral("settings/DeveloperPage");
        else if (def.path == QLatin1String("/settings/lyrics"))
            def.page = QStringLiteral("settings/LyricSettingsPage");
        else if (def.path == QLatin1String("/settings/custom_content"))
            def.page = QStringLiteral("settings/CustomContentPage");
        else if (def.path == QLatin1String("/settings/custom_api"))
            def.page = QStringLiteral("settings/CustomApiPage");
        else if (def.path == QLatin1String("/settings/personalization"))
            def.page = QStringLiteral("settings/PersonalizationPage");
        else if (def.path == QLatin1String("/settings/mpv"))
            def.page = QStringLiteral("settings/MpvSettingsPage");
        else if (def.path == QLatin1String("/settings/gesture"))
            def.page = QStringLiteral("settings/GestureSettingsPage");
        else if (def.path == QLatin1String("/settings/network"))
            def.page = QStringLiteral("settings/NetworkSettingsPage");
        else if (def.path == QLatin1String("/settings/long_audio"))
            def.page = QStringLiteral("settings/LongAudioSettingsPage");
        else if (def.path == QLatin1String("/settings/volume"))
            def.page = QStringLiteral("settings/VolumeSettingsPage");
        else if (def.path == QLatin1String("/log_viewer"))
            def.page = QStringLiteral("LogViewerPage");
        else if (def.path == QLatin1String("/http_info"))
            def.page = QStringLiteral("settings/LatestRequestPage");
        else if (def.name == QLatin1String("qrcodeServices"))
            def.page = QStringLiteral("transfer/QrCodeServicesPage");
        else if (def.name == QLatin1String("qrcodeScanners"))
            def.page = QStringLiteral("transfer/QrCodeScannerPage");
        else if (def.name == QLatin1String("dataTransfer"))
            def.page = QStringLiteral("transfer/DataTransferPage");
        else if (def.path == QLatin1String("/url_viewer"))
            def.page = QStringLiteral("UrlViewerPage");
        else if (def.path == QLatin1String("/songs"))
            def.page = QStringLiteral("library/SongListPage");
        else if (def.path == QLatin1String("/albums"))
            def.page = QStringLiteral("library/AlbumsPage");
        else if (def.path == QLatin1String("/genres"))
            def.page = QStringLiteral("library/GenresPage");
        else if (def.path == QLatin1String("/genres/detail"))
            def.page = QStringLiteral("library/GenreDetailPage");
        else if (def.path == QLatin1String("/radio"))
            def.page = QStringLiteral("library/RadioPage");
        else if (def.path == QLatin1String("/artists")
            || def.path == QLatin1String("/albumArtists"))
            def.page = QStringLiteral("library/ArtistsPage");
        else if (def.path == QLatin1String("/select_artist"))
            def.page = QStringLiteral("library/SelectArtistPage");
        else if (def.path == QLatin1String("/artist_info"))
            def.page = QStringLiteral("library/ArtistInfoPage");
        else if (def.path == QLatin1String("/duplicate_detection"))
            def.page = QStringLiteral("library/DuplicateGroupPage");
        else if (def.path == QLatin1String("/duplicate_detail"))
            def.page = QStringLiteral("library/DuplicateDetailPage");
        else if (def.path == QLatin1String("/text_viewer"))
            def.page = QStringLiteral("TextViewerPage");
        else if (def.path == QLatin1String("/unorganized_detail"))
            def.page = QStringLiteral("library/UnorganizedSongsPage");
        else if (def.path.startsWith(QLatin1String("/search")))
            def.page = QStringLiteral("library/SearchPage");
        else if (def.path == QLatin1String("/song_info"))
            def.page = QStringLiteral("library/SongInfoPage");
        else if (def.path == QLatin1String("/playlists/edit"))
            def.page = QStringLiteral("library/PlaylistEditPage");
        else if (def.path == QLatin1String("/playlists/reorder"))
            def.page = QStringLiteral("library/PlaylistReorderPage");
    }
    // These are the same four paths that carry the tv flag in the list above; keep the two in
    // step. For the other routes tvPage stays empty and resolve falls back to the ordinary page.
    for (RouteDefinition &def : routes) {
        if (def.path == QLatin1String("/"))
            def.tvPage = QStringLiteral("tv/TvMainPage");
        else if (def.path == QLatin1String("/songs"))
            def.tvPage = QStringLiteral("library/TvSongListPage");
        else if (def.path == QLatin1String("/albums"))
            def.tvPage = QStringLiteral("library/TvAlbumsGrid");
        else if (def.path == QLatin1String("/now_playing"))
            def.tvPage = QStringLiteral("now_playing/NowPlayingTabPage");
    }
    for (RouteDefinition &def : routes) {
        // One page per list, and one per artist (the artist's id rides in the query).
        if (def.path == QLatin1String("/songs") || def.path == QLatin1String("/artist_info"))
            def.keyedByLocation = true;
    }
    return routes;
}

// Dropping empty parts makes "/songs/" equal to "/songs" and turns the home pattern "/" into an
// empty list, which matches only a location without segments.
QStringList segments(const QString &path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// The decoded segments of an encoded path: an encoded "/" inside a parameter stays in it.
QStringList decodedSegments(const QUrl &url)
{
    QStringList decoded;
    // Splitting has to come before decoding: "/search/AC%2FDC" gives "search" and "AC/DC", which
    // fits "/search/:keyword". Decoded first, it would fall into three segments and match no
    // search route.
    for (const QString &segment : segments(url.path(QUrl::FullyEncoded)))
        decoded << QUrl::fromPercentEncoding(segment.toUtf8());
    return decoded;
}

// The path parameters when the path's segments match `pattern`, else none.
std::optional<QVariantMap> match(const QString &pattern, const QStringList &have)
{
    const QStringList want = segments(pattern);
    // Equal length is required before the loop, which indexes both lists with the same i. It also
    // means that a parameter stands for exactly one segment.
    if (want.size() != have.size())
        return std::nullopt;
    QVariantMap parameters;
    // Pattern "/settings/libraries/:id" against "settings", "libraries", "7" passes two literal
    // comparisons, which are case-sensitive, and stores "7" under "id", the colon cut off.
    for (qsizetype i = 0; i < want.size(); ++i) {
        if (want[i].startsWith(QLatin1Char(':')))
            parameters.insert(want[i].mid(1), have[i]);
        else if (want[i] != have[i])
            return std::nullopt;
    }
    // Empty for a pattern without parameters, and still a match; only the missing optional means
    // that the pattern does not fit.
    return parameters;
}

// The rank resolve uses to choose between matching patterns: "/settings/libraries/hosts" counts 3,
// "/settings/libraries/:id" counts 2 and "/" counts 0.
int literalSegments(const QString &pattern)
{
    int count = 0;
    for (const QString &segment : segments(pattern))
        count += segment.startsWith(QLatin1Char(':')) ? 0 : 1;
    return count;
}

// Keeps a present but empty value apart from an absent one: "?id=" gives an empty text, a query
// without "id" gives an invalid QVariant.
QVariant textOrNone(const QMap<QString, QString> &query, const QString &key)
{
    return query.contains(key) ? QVariant(query.value(key)) : QVariant();
}

// Unlike textOrNone, treats "?songId=" and a missing songId alike: both give an invalid QVariant.
QVariant nonEmptyOrNone(const QMap<QString, QString> &query, const QString &key)
{
    const QString value = query.value(key);
    return value.isEmpty() ? QVariant() : QVariant(value);
}

// A missing key and a null value both give an invalid QVariant; other values are turned into text,
// so the number 12 becomes "12".
QVariant mapTextOrNone(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    return value.isNull() ? QVariant() : QVariant(value.toString());
}

} // namespace

// The keys are shared with pageInfoFromMap, so a field added or renamed must be changed in both or
// it is lost on the way back.
QVariantMap pageInfoMap(const PageInfo &info)
{
    return QVariantMap{
        {QStringLiteral("type"), info.type},
        {QStringLiteral("pageTitle"), info.pageTitle},
        {QStringLiteral("pageSubTitle"), info.pageSubTitle},
        {QStringLiteral("id"), info.id},
        {QStringLiteral("isSmartPlaylist"), info.isSmartPlaylist},
        {QStringLiteral("playlistVisible"), info.playlistVisible},
        {QStringLiteral("playlistComment"), info.playlistComment},
    };
}

PageInfo pageInfoFromMap(const QVariantMap &map)
{
    // A missing key reads as an empty text, so a partial map still gives a complete PageInfo.
    const auto text
        = [&](const char *key) { return map.value(QString::fromLatin1(key)).toString(); };
    // A real boolean is taken as it is. Anything else counts as true only if its text is exactly
    // "true", so the number 1, the text "True" and a missing key all read as false.
    const auto flag = [&](const char *key) {
        const QVariant v = map.value(QString::fromLatin1(key));
        return v.typeId() == QMetaType::Bool ? v.toBool() : v.toString() == u"true";
    };
    PageInfo p;
    p.type = text("type");
    p.pageTitle = text("pageTitle");
    p.pageSubTitle = text("pageSubTitle");
    p.id = text("id");
    p.isSmartPlaylist = flag("isSmartPlaylist");
    p.playlistVisible = flag("playlistVisible");
    p.playlistComment = text("playlistComment");
    return p;
}

// The keys are the field names, written by hand: a field added to RouteSettings takes part in its
// defaulted comparison at once, but appears here only when an entry is added.
QVariantMap RouteSettings::toMap() const
{
    return QVariantMap{
        {QStringLiteral("name"), name},
        {QStringLiteral("pattern"), pattern},
        {QStringLiteral("location"), location},
        {QStringLiteral("page"), page},
        {QStringLiteral("pageKey"), pageKey},
        {QStringLiteral("arguments"), arguments},
    };
}

const RouteTable &RouteTable::app()
{
    // Built on the first call, with initialization that is thread-safe by the language, and shared
    // by later callers. Pointers that byName returns from this table stay usable until the program
    // exits.
    static const RouteTable table(appRoutes());
    return table;
}

// The list is taken as given, without a check for duplicates. Where a name or a pattern occurs
// twice, both byName and resolve settle on the first.
RouteTable::RouteTable(QList<RouteDefinition> routes)
    : m_routes(std::move(routes))
{
}

const RouteDefinition *RouteTable::byName(const QString &name) const
{
    for (const RouteDefinition &def : m_routes) {
        // Several routes have no name. Without the emptiness test, looking up an empty name would
        // return the first of them, "/settings/storage", instead of nothing.
        if (!def.name.isEmpty() && def.name == name)
            return &def;
    }
    return nullptr;
}

// Runs in four steps: find the best pattern, decode the query, fill in the page and its key, then
// build the arguments. Path and query parameters go into the arguments first as plain texts, and
// the switch then adds or replaces entries by the route's argument kind. Failure is logged and
// returned as none, so a caller has to check the result before navigating.
std::optional<RouteSettings> RouteTable::resolve(
    const QString &location, const QVariant &extra, bool tv) const
{
    // A location without the leading slash is accepted: "songs?id=3" is handled as "/songs?id=3",
    // and the slash also shows in the resulting location.
    const QUrl url(location.startsWith(QLatin1Char('/')) ? location : QLatin1Char('/') + location);
    const QStringList path = decodedSegments(url);
    const RouteDefinition *found = nullptr;
    QVariantMap pathParameters;
    // A literal segment beats a parameter: "/settings/libraries/hosts" is not library "hosts".
    int bestLiterals = -1;
    for (const RouteDefinition &def : m_routes) {
        const std::optional<QVariantMap> parameters = match(def.path, path);
        if (!parameters)
            continue;
        const int literals = literalSegments(def.path);
        // Strictly greater, so the earlier of two equally literal patterns stays. For
        // "/settings/libraries/hosts" the ":id" pattern scores 2 and the literal one 3, whichever
        // comes first. Home scores 0, which still beats the starting -1.
        if (literals > bestLiterals) {
            bestLiterals = literals;
            found = &def;
            pathParameters = *parameters;
        }
    }
    if (!found) {
        logWarning(kTag, QStringLiteral("no route for ") + location);
        return std::nullopt;
    }

    QMap<QString, QString> query;
    const QUrlQuery urlQuery(url);
    // One value is kept per key and a later one replaces an earlier: "?id=1&id=2" leaves "2".
    // Values are decoded here, so the switch below compares and passes on plain text.
    for (const auto &[key, value] : urlQuery.queryItems(QUrl::FullyDecoded))
        query.insert(key, value);

    RouteSettings settings;
    settings.name = found->name.isEmpty() ? found->path : found->name;
    settings.pattern = found->path;
    // Written back from the parsed URL, not copied from the input, so "/search/a b" and
    // "/search/a%20b" give the same location. For routes keyed by location that also gives them
    // the same page key.
    settings.location = url.toString(QUrl::FullyEncoded);
    settings.page = tv && !found->tvPage.isEmpty() ? found->tvPage : found->page;
    // "/artist_info?id=7" and "/artist_info?id=8" get different keys. "/settings/libraries/7" and
    // "/settings/libraries/8" share the key "/settings/libraries/:id", their pattern.
    settings.pageKey = found->keyedByLocation ? settings.location : found->path;
    // Path parameters with every query parameter added; a query value replaces a path one.
    QVariantMap args = pathParameters;
    // "/search/jazz?keyword=rock" therefore ends with keyword "rock". Entries the switch inserts
    // later replace query texts of the same name in turn.
    for (auto it = query.begin(); it != query.end(); ++it)
        args.insert(it.key(), it.value());

    // An extra that is absent or not convertible to a map gives an empty map here, so the lookups
    // below find nothing instead of failing.
    const QVariantMap extraMap = extra.toMap();
    using A = RouteArguments;
    // Each RouteArguments value has its case and there is no default, so a compiler that checks
    // switches over enums can point out a new value that was not handled.
    switch (found->arguments) {
    // Nothing to add: the path and query parameters are already in args, for both kinds.
    case A::none:
    case A::pathAndQuery:
        break;
    case A::songs:
        args.insert(QStringLiteral("pageInfo"), pageInfoMap(PageInfo::fromQuery(query)));
        break;
    case A::lyricsSearch: {
        QVariantMap q;
        // All six keys are set in either case. Without an extra they hold empty texts; with one,
        // the keys it lacks are none. An extra with only the title "Blue" gives that title and
        // five times none.
        for (const char *key : {"id", "itemId", "title", "artist", "album", "path"}) {
            const QString k = QString::fromLatin1(key);
            q.insert(k, extra.isValid() ? mapTextOrNone(extraMap, k) : QVariant(QString()));
        }
        args.insert(QStringLiteral("query"), q);
        break;
    }
    // Set even without an extra, so the page finds the key in any case, with none as its value. It
    // also replaces a "genre" text from the query.
    case A::albums:
        args.insert(QStringLiteral("genre"), extra);
        break;
    case A::requiredExtra:
    case A::hostEdit:
    case A::duplicateDetail:
        // Shared by the three kinds, before any of them reads the extra. A null value is refused
        // like an absent one, so "/genres/detail" opened by its location alone resolves to none.
        if (!extra.isValid() || extra.isNull()) {
            logError(kTag, QStringLiteral("route needs its object: ") + location);
            return std::nullopt;
        }
        if (found->arguments == A::hostEdit) {
            args.insert(QStringLiteral("url"), textOrNone(query, QStringLiteral("url")));
            args.insert(QStringLiteral("extra"), extra);
        } else if (found->arguments == A::duplicateDetail) {
            // The ids come as one comma-separated text: "3,7,9" becomes a list of three. An empty
            // text becomes a list with one empty entry, while a missing one stays none.
            const QVariant ids = extraMap.value(QStringLiteral("songIds"));
            args.insert(QStringLiteral("songIds"),
                ids.isNull() ? QVariant() : QVariant(ids.toString().split(QLatin1Char(','))));
            args.insert(
                QStringLiteral("albumText"), mapTextOrNone(extraMap, QStringLiteral("albumText")));
        } else {
            args.insert(QStringLiteral("extra"), extra);
        }
        break;
    case A::dataTransfer:
        args.insert(QStringLiteral("targetUrl"), query.value(QStringLiteral("targetUrl")));
        args.insert(QStringLiteral("targetName"), query.value(QStringLiteral("targetName")));
        // Replaces the query's text by a boolean. Only the exact text "true" gives true; "1" or a
        // missing value gives false.
        args.insert(QStringLiteral("isSender"),
            query.value(QStringLiteral("isSender")) == QLatin1String("true"));
        // Without an extra the page receives an empty JSON object, which still parses, rather than
        // an empty text, which would not.
        args.insert(QStringLiteral("json"),
            extra.isValid() && !extra.isNull() ? extra.toString() : QStringLiteral("{}"));
        break;
    // The values are nested under "args" and do not mix with the plain query texts. What the extra
    // lacks stays none, so the page can tell "not given" from empty.
    case A::playlistEdit: {
        QVariantMap edit;
        edit.insert(
            QStringLiteral("playlistId"), mapTextOrNone(extraMap, QStringLiteral("playlistId")));
        edit.insert(QStringLiteral("playlistName"),
            mapTextOrNone(extraMap, QStringLiteral("playlistName")));
        // Three outcomes: none, false and true. Converting without the null test would turn a
        // missing value into false.
        const QVariant isPublic = extraMap.value(QStringLiteral("isPublic"));
        edit.insert(QStringLiteral("isPublic"), isPublic.isNull() ? QVariant() : isPublic.toBool());
        edit.insert(QStringLiteral("comment"), mapTextOrNone(extraMap, QStringLiteral("comment")));
        // A list is expected here, unlike the comma-separated text of duplicateDetail: a plain
        // "3,7" would become a list with the single entry "3,7".
        const QVariant songIds = extraMap.value(QStringLiteral("songIds"));
        edit.insert(QStringLiteral("songIds"),
            songIds.isNull() ? QVariant() : QVariant(songIds.toStringList()));
        args.insert(QStringLiteral("args"), edit);
        break;
    }
    case A::libraryPath:
        // Read from pathParameters, not from args, so that the query cannot change which library
        // is meant: "/settings/libraries/7?id=9" gives id "7", although the merge above had put
        // "9" there.
        args.insert(QStringLiteral("id"), pathParameters.value(QStringLiteral("id")).toString());
        if (found->path.contains(QLatin1String(":host")))
            args.insert(
                QStringLiteral("host"), pathParameters.value(QStringLiteral("host")).toString());
        break;
    case A::optionalId:
        args.insert(QStringLiteral("id"), textOrNone(query, QStringLiteral("id")));
        break;
    case A::textViewer:
        args.insert(QStringLiteral("title"), query.value(QStringLiteral("title")));
        args.insert(QStringLiteral("text"), query.value(QStringLiteral("text")));
        break;
    case A::urlViewer:
        args.insert(QStringLiteral("url"), query.value(QStringLiteral("url")));
        break;
    case A::selectArtist: {
        args.insert(QStringLiteral("songId"), nonEmptyOrNone(query, QStringLiteral("songId")));
        args.insert(QStringLiteral("albumId"), nonEmptyOrNone(query, QStringLiteral("albumId")));
        // Also three outcomes: missing or empty gives none, "true" gives true, and any other text,
        // such as "1", gives false.
        const QString only = query.value(QStringLiteral("onlyLoadAlbumArtist"));
        args.insert(QStringLiteral("onlyLoadAlbumArtist"),
            only.isEmpty() ? QVariant() : QVariant(only == QLatin1String("true")));
        break;
    }
    case A::artistQuery: {
        // Gathers the whole query in one map: "?id=4&name=X" gives an artist with id "4" and name
        // "X". The same texts also stay as single arguments, and without a query the map is empty.
        QVariantMap artist;
        for (auto it = query.begin(); it != query.end(); ++it)
            artist.insert(it.key(), it.value());
        args.insert(QStringLiteral("artist"), artist);
        break;
    }
    }
    settings.arguments = args;
    return settings;
}

// The reverse of resolve's path and query handling: walks the route's pattern, puts the given
// values in place of its parameters and encodes them so that resolve gets the same texts back.
// Parameters the pattern does not use are ignored.
std::optional<QString> RouteTable::locationOf(
    const QString &name, const QVariantMap &pathParameters, const QVariantMap &query) const
{
    const RouteDefinition *def = byName(name);
    if (!def)
        return std::nullopt;
    QStringList parts;
    for (const QString &segment : segments(def->path)) {
        if (!segment.startsWith(QLatin1Char(':'))) {
            parts << segment;
            continue;
        }
        const QString value = pathParameters.value(segment.mid(1)).toString();
        // An empty segment would vanish when the location is split again:
        // "/settings/libraries//password" would then match "/settings/libraries/:id" with the id
        // "password".
        if (value.isEmpty())
            return std::nullopt;
        // Encodes the slash as well, so "AC/DC" becomes "AC%2FDC" and remains one segment when
        // resolved.
        parts << QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    QUrl url;
    // The parts are already encoded, and strict mode takes them so; in decoded mode the "%" of
    // "%2F" would be encoded a second time. Home has no parts and gives just "/".
    url.setPath(QLatin1Char('/') + parts.join(QLatin1Char('/')), QUrl::StrictMode);
    if (!query.isEmpty()) {
        QUrlQuery q;
        // Keys and values are encoded before they are added, so "A&B" becomes "A%26B" and does not
        // start a new item. The map runs in key order, so equal queries give equal locations,
        // which matters for pages keyed by location. Booleans become "true" or "false", the
        // spelling resolve compares with.
        for (auto it = query.begin(); it != query.end(); ++it)
            q.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(it.key())),
                QString::fromLatin1(QUrl::toPercentEncoding(it.value().toString())));
        url.setQuery(q);
    }
    return url.toString(QUrl::FullyEncoded);
}
