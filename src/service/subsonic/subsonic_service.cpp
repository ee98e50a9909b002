/*
 * Carries out the music service's operations over the Subsonic REST API. An operation builds its
 * query, adds the parameters from auth() and sends it through call, or through callForRecords
 * where song pages are read straight from the bytes; the envelope that comes back in the response
 * data is then turned into entities. An OpenSubsonic answer also starts a background fetch of the
 * server's extensions, and that list later decides which lyrics request is made. connect sets the
 * logged-in state, without which several operations return an empty result or false and send
 * nothing.
 */
#include "service/subsonic/subsonic_service.h"

#include "core/async/detached.h"
#include "core/async/off_thread.h"

#include "core/log/app_logger.h"
#include "core/redact.h"
#include "core/util/utils.h"
#include "service/config/music_server_settings.h"
#include "service/subsonic/subsonic_auth.h"
#include "service/subsonic/subsonic_readers.h"

#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(subsonicServiceLog, "SubsonicService")

namespace {

const QString subsonicType = QStringLiteral("subsonic");

// From this size on, an answer read by the record reader is read on a worker thread.
constexpr qsizetype kReadRecordsOffThreadFrom = 64 * 1024;

// A query of one pair, made to be joined with +. Pairs keep their order and a key may repeat,
// which the batches of updatePlaylist rely on.
HttpQuery q(const QString &key, const QString &value)
{
    return HttpQuery{{key, value}};
}

QString number(qint64 value)
{
    return QString::number(value);
}

// The records among the children of the answer's first element: those named `name` (all
// children for none), each read with `read` and the server id. An answer without that element
// holds none.
template <typename Read>
auto readChildren(const std::optional<SubsonicResponseInfo> &info, std::optional<QStringView> name,
    const QString &serverId, Read read)
{
    // The list's type follows from what the reader returns: albumFromSubsonic gives a
    // QList<Album>. The id is passed through untouched as the reader's second argument.
    QList<decltype(read(XmlElement(), serverId))> items;
    if (!info || !info->first())
        return items;
    for (const XmlElement &child : info->first()->children) {
        if (!name || child.name == *name)
            items.append(read(child, serverId));
    }
    return items;
}

// The servers' version of a failed token ping, carried by the interceptor with the error.
QString failedEnvelopeVersion(const MSErrorInfo &info)
{
    return info.data.toMap().value(QStringLiteral("version")).toString();
}

} // namespace

SubsonicService::SubsonicService(const ServerConfig &config, MusicServiceClients clients)
    : MusicService(config, std::move(clients))
    , m_extensionThrottle(std::chrono::seconds(2), timers()->createTimer())
{
}

// Throws NullValueError without a current credential, so an operation that adds auth() to its
// query fails before its request is sent.
HttpQuery SubsonicService::auth() const
{
    const ServerCredential *current = config().currentCredential();
    if (!current)
        throw NullValueError();
    return subsonicAuthParams(*current, MusicServerType::subsonic);
}

// Unlike auth(), does not throw without a credential: the ping is then described without
// parameters.
PingRequest SubsonicService::pingRequest() const
{
    const ServerCredential *current = config().currentCredential();
    if (!current)
        return {QStringLiteral("rest/ping"), std::nullopt};
    return {QStringLiteral("rest/ping"), subsonicAuthParams(*current, MusicServerType::subsonic)};
}

QVariantMap SubsonicService::credentialData(const ServerCredential &credential) const
{
    return subsonicLoginData(credential);
}

// Composes the address and sends nothing. The credentials are not added here, so a caller has to
// join auth() to the query, as coverAddress and streamAddress do.
QString SubsonicService::address(const QString &method, const HttpQuery &query)
{
    HttpRequestOptions options;
    options.baseUrl = baseUrl();
    options.path = QStringLiteral("rest/") + method;
    options.query = query;
    return options.uri().toString(QUrl::FullyEncoded);
}

// Takes its arguments by value because the coroutine outlives the caller's temporaries once it
// suspends. Gives nothing when the response data holds no envelope; an HttpFailure from the client
// goes through to the caller, and several callers look into it to choose a fallback.
QCoro::Task<std::optional<SubsonicResponseInfo>> SubsonicService::call(
    QString method, HttpQuery query, QByteArray httpMethod)
{
    HttpRequestOptions options;
    options.method = httpMethod;
    options.baseUrl = baseUrl();
    options.path = QStringLiteral("rest/") + method;
    options.query = std::move(query);
    options.extra = toJson();
    const HttpResponse response = co_await client()->request(std::move(options));
    if (!response.data.canConvert<SubsonicResponseInfo>())
        co_return std::nullopt;
    SubsonicResponseInfo info = response.data.value<SubsonicResponseInfo>();
    if (info.openSubsonic)
        ensureExtensions();
    co_return info;
}

// The counterpart of call for answers with many songs. It gives nothing without an envelope and
// empty lists for an envelope without payload; it throws HttpFailure for a broken text, and a
// ModelReadError of the readers goes through.
QCoro::Task<std::optional<SubsonicRecordReader::Records>> SubsonicService::callForRecords(
    QString method, HttpQuery query, QString songName, bool withAlbumsAndArtists)
{
    HttpRequestOptions options;
    options.baseUrl = baseUrl();
    options.path = QStringLiteral("rest/") + method;
    options.query = std::move(query);
    options.extra = toJson();
    // Marks the request as one whose records are read here from the bytes. The answer can still
    // come as a tree, so both forms are handled below.
    options.extra.insert(QString::fromLatin1(RequestDescription::subsonicRecords), true);
    const HttpResponse response = co_await client()->request(std::move(options));
    if (!response.data.canConvert<SubsonicResponseInfo>())
        co_return std::nullopt;
    const SubsonicResponseInfo info = response.data.value<SubsonicResponseInfo>();
    if (info.openSubsonic)
        ensureExtensions();
    const SubsonicRecordReader reader(config().id, songName, withAlbumsAndArtists);
    if (info.body.isNull()) {
        // An envelope the interceptor read whole (one whose status is not "ok"): its tree.
        SubsonicRecordReader::Records records;
        // Picks elements by the same names as the stream reader, so a caller cannot tell which
        // form the answer had.
        if (const XmlElement *payload = info.first()) {
            for (const XmlElement &element : payload->children) {
                if (element.name == songName)
                    records.songs.append(songFromSubsonic(element, config().id));
                else if (withAlbumsAndArtists && element.name == u"album")
                    records.albums.append(albumFromSubsonic(element, config().id));
                else if (withAlbumsAndArtists && element.name == u"artist")
                    records.artists.append(artistFromSubsonic(element, config().id));
            }
        }
        co_return records;
    }
    using Outcome = std::pair<std::optional<SubsonicRecordReader::Records>, QString>;
    // The closure owns copies of the reader and of the body (which shares its bytes), so a worker
    // thread touches neither the service nor this coroutine's other locals.
    std::function<Outcome()> read = [reader, body = info.body] {
        Outcome outcome;
        outcome.first = reader.read(body, &outcome.second);
        return outcome;
    };
    // A page of the library (hundreds of songs with their pinyin keys and dates) is read on a
    // worker thread; a short answer at once.
    Outcome outcome;
    // With the limit at 65536 bytes, an answer of 65535 is still read in place. Both ways fill the
    // same outcome, and an exception of the reader leaves from here.
    if (info.body.size() >= kReadRecordsOffThreadFrom)
        outcome = co_await offThread(read);
    else
        outcome = read();
    if (!outcome.first) {
        // The failure of a broken answer, as the interceptor gives it for any other request.
        HttpFailure broken;
        broken.kind = HttpFailureKind::unknown;
        broken.request = response.request;
        broken.message = outcome.second;
        throw broken;
    }
    co_return std::move(outcome.first);
}

// --- Login and extensions ---

QCoro::Task<bool> SubsonicService::connect(std::optional<QString> url)
{
    QVariantMap typeOnly = typeOnlyJson();
    // With an address this is a mere probe of that host: the logged-in state stays as it is and
    // every failure becomes false, a missing credential included, since auth() is called inside
    // the try.
    if (url) {
        try {
            HttpRequestOptions options;
            options.baseUrl = *url;
            options.path = QStringLiteral("rest/ping");
            options.query = auth();
            options.extra = typeOnly;
            co_await client()->request(std::move(options));
            co_return true;
        } catch (...) {
            co_return false;
        }
    }

    HttpRequestOptions ping;
    ping.baseUrl = baseUrl();
    ping.path = QStringLiteral("rest/ping");
    ping.query = auth(); // a missing credential is not a refusal: it fails connect as it is
    ping.extra = typeOnly;
    // The error is kept and dealt with after the handler because C++ allows no co_await inside a
    // catch block, and both ways out of a failure need one.
    std::exception_ptr error;
    try {
        const HttpResponse response = co_await client()->request(std::move(ping));
        if (response.data.canConvert<SubsonicResponseInfo>()
            && response.data.value<SubsonicResponseInfo>().openSubsonic)
            ensureExtensions();
        setLoggedIn(true);
        co_return true;
    } catch (const HttpFailure &) {
        error = std::current_exception();
    }

    // Another host is tried only for a network fault and with at least two hosts configured. The
    // service counts as logged out while the search runs. If no host is found, the caller gets the
    // error of the first ping.
    if (isNetworkError(error) && config().hosts.size() >= 2) {
        setLoggedIn(false);
        if (co_await selectHost()) {
            setLoggedIn(true);
            co_return true;
        }
        std::rethrow_exception(error);
    }

    // Servers before API 1.13 cannot check tokens. The standard says they answer 41, but
    // real ones (supysonic) answer 10, the token parameters being unknown to them.
    const auto info = msErrorInfo(error);
    bool legacy = false;
    if (info) {
        // Either of these two kinds is enough for the legacy login, whatever version the server
        // reports.
        legacy = info->type == MSExceptionType::unsupportedAuthenticationMethod
            || info->type == MSExceptionType::missingParameter;
        const QString version = failedEnvelopeVersion(*info);
        // A low API version also points to a server without tokens, except after a refused
        // password. A failed envelope of version 1.12.0 with an unlisted error code leads to the
        // legacy login; the same version with invalidUsernameOrPassword does not.
        if (!version.isEmpty() && info->type != MSExceptionType::invalidUsernameOrPassword
            && compareVersions(version, QStringLiteral("1.13.0")) < 0)
            legacy = true;
    }
    ServerCredential *current = credential();
    if (!legacy || !current)
        std::rethrow_exception(error);

    qCDebug(subsonicServiceLog) << "try legacy login";
    // Has to be set before auth() builds the query below, as it is what makes the second ping
    // differ from the first. A failure of that ping is not caught and leaves connect as an
    // exception.
    current->useLegacyPassword = true;
    HttpRequestOptions again;
    again.baseUrl = baseUrl();
    again.path = QStringLiteral("rest/ping");
    again.query = auth();
    again.extra = toJson();
    co_await client()->request(std::move(again));
    setLoggedIn(true);
    co_return true;
}

// There is no token to renew: auth() builds the parameters anew from the credential for each
// request.
QCoro::Task<MusicService::ReloginResult> SubsonicService::refreshToken()
{
    co_return std::nullopt;
}

// Called after each OpenSubsonic answer, so it has to be cheap: once a list is stored, even an
// empty one, it returns at once. Until then the throttle, set to two seconds, stands between a
// burst of answers and the fetch.
void SubsonicService::ensureExtensions()
{
    if (m_extensions)
        return;
    // The throttle may run the action after the service is gone, so the action holds a weak
    // pointer and touches the service only once the lock has succeeded. Capturing a shared pointer
    // here would let the throttle keep its own owner alive.
    std::weak_ptr<MusicService> weak = weak_from_this();
    m_extensionThrottle.run([this, weak]() {
        // Nobody waits for the fetch; its failure leaves the list absent for the next try. The
        // fetch keeps the service alive: a server removed meanwhile is freed once it ends.
        std::shared_ptr<MusicService> self = weak.lock();
        if (!self)
            return;
        runDetached(std::move(self), fetchOpenSubsonicExtensions(), [](const QString &) {
            logDebug(QStringLiteral("SubsonicService"),
                QStringLiteral("getOpenSubsonicExtensions failed"));
        });
    });
}

// Sent without auth(), as OpenSubsonic makes this endpoint public. It goes to the client directly
// and not through call, which would ask for the extensions again on its own answer.
QCoro::Task<void> SubsonicService::fetchOpenSubsonicExtensions()
{
    HttpRequestOptions options;
    options.baseUrl = baseUrl();
    options.path = QStringLiteral("rest/getOpenSubsonicExtensions");
    options.extra = toJson();
    const HttpResponse response = co_await client()->request(std::move(options));
    if (!response.data.canConvert<SubsonicResponseInfo>())
        co_return;
    const SubsonicResponseInfo info = response.data.value<SubsonicResponseInfo>();
    QList<OpenSubsonicAbility> found;
    // The extensions stand side by side as children of the envelope, not inside one payload
    // element, so all elements are walked where other answers use first(). Names without a
    // matching ability are dropped.
    for (const XmlElement &element : info.elements) {
        const QString name = element.attribute(u"name").value_or(QString());
        for (OpenSubsonicAbility ability : {OpenSubsonicAbility::transcodeOffset,
                 OpenSubsonicAbility::formPost, OpenSubsonicAbility::songLyrics}) {
            if (name == enumName(ability))
                found.append(ability);
        }
    }
    // Stored in one step at the end, so lyrics never sees a half-filled list. An empty list also
    // counts as known and stops further fetches.
    m_extensions = found;
}

// --- Library ---

QCoro::Task<PagedResult<Album>> SubsonicService::albums(AlbumListQuery query)
{
    // A genre is answered with an empty page, without a request.
    if (query.genre)
        co_return PagedResult<Album>{{}, std::nullopt, 1, query.size};
    if (query.artistId) {
        // The albums of an artist come in one piece, whatever page was asked: twelve albums give a
        // total of 12, page 1 and page size 12.
        const QList<Album> list = co_await artistAlbums(*query.artistId);
        co_return PagedResult<Album>{list, list.size(), 1, list.size()};
    }
    QList<SortOption> sorts = query.sorts;
    if (sorts.isEmpty())
        sorts = {SortOption{Sort::recentAdd, true}};
    const QString byName = QStringLiteral("alphabeticalByName");
    const QString type = subsonicListType(sorts);
    // Pages count from 1: size 50 and page 3 give offset 100. The list type is a parameter so that
    // the retry asks for the same page of another list.
    auto paramsOf = [&](const QString &listType) {
        return q(QStringLiteral("type"), listType) + q(QStringLiteral("size"), number(query.size))
            + q(QStringLiteral("offset"), number(query.size * (query.page - 1))) + auth();
    };
    std::optional<SubsonicResponseInfo> info;
    bool refused = false;
    try {
        info = co_await call(QStringLiteral("getAlbumList2"), paramsOf(type));
    } catch (const HttpFailure &failure) {
        // Older servers (supysonic) know no "highest" list: they answer a generic error. The
        // list by name is taken instead and the page ordered here.
        const auto error = msErrorInfo(failure);
        // A retry makes sense only for the generic server error, and not when the list by name was
        // the one refused, as that would repeat the same request. Anything else goes to the
        // caller.
        if (type == byName || !error || error->type != MSExceptionType::serverError)
            throw;
        qCWarning(subsonicServiceLog) << "album list type refused:" << type;
        refused = true;
    }
    // The second request is made here and not in the handler, where co_await is not allowed.
    if (refused)
        info = co_await call(QStringLiteral("getAlbumList2"), paramsOf(byName));
    PagedResult<Album> result{readChildren(info, std::nullopt, config().id, albumFromSubsonic),
        std::nullopt, query.page, query.size};
    // Orders only the albums of this page, not the library. The sort is stable, so albums of equal
    // rating keep the server's order by name. For other sorts the page stays by name.
    if (refused && sorts.first().sort == Sort::rating) {
        std::stable_sort(result.items.begin(), result.items.end(),
            [](const Album &a, const Album &b) { return a.rating > b.rating; });
    }
    co_return result;
}

QCoro::Task<QList<Album>> SubsonicService::artistAlbums(QString artistId)
{
    // getArtist carries the albums as children of the artist element; children of other names are
    // passed over.
    const auto info
        = co_await call(QStringLiteral("getArtist"), q(QStringLiteral("id"), artistId) + auth());
    co_return readChildren(info, u"album", config().id, albumFromSubsonic);
}

QCoro::Task<PagedResult<Artist>> SubsonicService::artists(ArtistListQuery query)
{
    if (query.genre)
        co_return PagedResult<Artist>{{}, std::nullopt, query.page, query.size};
    const auto &stored = config().info;
    // The order of the tests matters: the const operator[] of the JSON object needs the key to
    // exist, and get<std::string>() throws for a value that is not a string.
    const bool musicTag = stored && stored->is_object() && stored->contains("type")
        && (*stored)["type"].is_string() && (*stored)["type"].get<std::string>() == "musicTag";
    const auto info = co_await call(
        musicTag ? QStringLiteral("getIndexes") : QStringLiteral("getArtists"), auth());
    PagedResult<Artist> result{{}, std::nullopt, query.page, 0};
    if (info && info->first()) {
        // Artists lie one level deeper than other records, grouped in index elements, so
        // readChildren does not fit. The groups are joined in document order into one list; the
        // page number is just handed back.
        for (const XmlElement *index : info->first()->childrenNamed(u"index")) {
            for (const XmlElement &element : index->children)
                result.items.append(artistFromSubsonic(element, config().id));
        }
    }
    co_return result;
}

// The common path of the song requests whose payload holds "song" children. The total is the
// number of songs in this answer, not in the library, and a missing page size is given as 0.
QCoro::Task<PagedResult<Song>> SubsonicService::songsOf(
    QString method, HttpQuery query, qint64 page, std::optional<qint64> pageSize)
{
    const auto info = co_await call(method, std::move(query));
    // The lambda is needed because songFromSubsonic is overloaded: its bare name would not tell
    // the template which function is meant.
    const QList<Song> songs = readChildren(info, u"song", config().id,
        [](const XmlElement &element, const QString &id) { return songFromSubsonic(element, id); });
    co_return PagedResult<Song>{songs, songs.size(), page, pageSize.value_or(0)};
}

QCoro::Task<PagedResult<Song>> SubsonicService::albumSongs(AlbumSongsQuery query)
{
    // getAlbum has no paging, so the album's songs come all at once; page and size are not sent,
    // only repeated in the result.
    const qint64 size = query.size.value_or(0);
    co_return co_await songsOf(QStringLiteral("getAlbum"),
        q(QStringLiteral("id"), query.albumId) + auth(), query.page, size);
}

QCoro::Task<PagedResult<Song>> SubsonicService::songsByGenre(
    QString genre, qint64 page, qint64 size)
{
    if (!loggedIn())
        co_return PagedResult<Song>{{}, std::nullopt, page, size};
    // Pages count from 1 here too: size 30 and page 2 give offset 30.
    co_return co_await songsOf(QStringLiteral("getSongsByGenre"),
        q(QStringLiteral("genre"), genre) + q(QStringLiteral("count"), number(size))
            + q(QStringLiteral("offset"), number(size * (page - 1))) + auth(),
        page, size);
}

QCoro::Task<PagedResult<Song>> SubsonicService::randomSongs(qint64 size)
{
    // The API allows at most 500 songs for one request. Asking for 800 sends 500, and the result
    // reports 500 as its page size.
    const qint64 asked = std::min<qint64>(size, 500);
    co_return co_await songsOf(QStringLiteral("getRandomSongs"),
        q(QStringLiteral("size"), number(asked)) + auth(), 1, asked);
}

QCoro::Task<PagedResult<Song>> SubsonicService::starredSongs()
{
    // getStarred also lists artists and albums; songsOf keeps the songs alone.
    co_return co_await songsOf(QStringLiteral("getStarred"), auth(), 1, 0);
}

QCoro::Task<PagedResult<Song>> SubsonicService::topSongs(QString artistId, qint64 page)
{
    // getTopSongs wants the artist's name, not the id, so the artist is looked up first. Without a
    // name there is nothing to ask for and the page is empty.
    const std::optional<Artist> artist = co_await artistDetail(artistId);
    if (!artist || artist->name.isEmpty())
        co_return PagedResult<Song>{{}, std::nullopt, page, 0};
    try {
        // getTopSongs knows no offset, so the count grows with the page: 4000 for page 1, 8000 for
        // page 2.
        co_return co_await songsOf(QStringLiteral("getTopSongs"),
            q(QStringLiteral("artist"), artist->name)
                + q(QStringLiteral("count"), number(4000 * page)) + auth(),
            page, 4000);
    } catch (const HttpFailure &failure) {
        // A server without top songs answers an error envelope: the artist has none to show.
        if (!msErrorInfo(failure))
            throw;
        qCWarning(subsonicServiceLog) << "no top songs:" << failure.message;
    }
    // A server before API 1.13 knows no top songs: the artist's songs on its albums instead,
    // all in the first page.
    QList<Song> songs;
    // The fallback asks for the albums one after another, one request each. Later pages stay
    // empty, so a caller that pages on does not get the same songs again.
    if (page == 1) {
        const QList<Album> albums = co_await artistAlbums(artistId);
        for (const Album &album : albums) {
            AlbumSongsQuery query;
            query.albumId = album.id;
            const PagedResult<Song> found = co_await albumSongs(std::move(query));
            // An album credited to the artist is taken whole. From any other album in the list,
            // such as a compilation, only the songs that credit the artist are kept: 2 of 20, for
            // example.
            const bool ownAlbum
                = album.artistIds.contains(artistId) || album.albumArtistIds.contains(artistId);
            for (const Song &song : found.items)
                if (ownAlbum || song.artistIds.contains(artistId)
                    || song.albumArtistIds.contains(artistId))
                    songs << song;
        }
    }
    const qint64 count = songs.size();
    co_return PagedResult<Song>{songs, count, page, count};
}

QCoro::Task<PagedResult<Song>> SubsonicService::songList(SongListQuery query)
{
    // The order of these tests is a ranking: the first condition that holds picks the request and
    // the others are ignored. A query with both a genre and an artist is answered by genre alone.
    // What matches none of them becomes a search.
    if (query.genre)
        co_return co_await songsByGenre(*query.genre, query.page, query.size);
    if (query.albumId) {
        AlbumSongsQuery album;
        album.albumId = *query.albumId;
        album.size = query.size;
        album.page = query.page;
        co_return co_await albumSongs(std::move(album));
    }
    if (query.random)
        co_return co_await randomSongs(query.size);
    if (query.starred.value_or(false))
        co_return co_await starredSongs();
    if (query.artistId)
        co_return co_await topSongs(*query.artistId, query.page);
    SearchQuery search;
    // Without a keyword the whole library is asked for: OpenSubsonic servers (and supysonic)
    // answer everything for an empty query, while two quote characters match nothing there.
    search.query = query.keyword.value_or(QString());
    search.songCount = query.size;
    search.offset = query.size * (query.page - 1);
    // The zeros have to be set: search takes 20 for an absent count and would fetch albums and
    // artists that nobody reads here.
    search.albumCount = 0;
    search.artistCount = 0;
    // Written with this-> because the local variable hides the method of the same name.
    const SearchResult found = co_await this->search(std::move(search));
    co_return PagedResult<Song>{found.songs, std::nullopt, query.page, query.size};
}

QCoro::Task<SearchResult> SubsonicService::search(SearchQuery query)
{
    // allResults overrides the counts of all three kinds, even a count of 0, while the offsets
    // below still apply. The plain offset of the query moves the songs; albums and artists have
    // their own.
    const qint64 songs = query.allResults ? 500 : query.songCount.value_or(20);
    const qint64 albums = query.allResults ? 500 : query.albumCount.value_or(20);
    const qint64 artists = query.allResults ? 500 : query.artistCount.value_or(20);
    const HttpQuery params = q(QStringLiteral("query"), query.query)
        + q(QStringLiteral("artistCount"), number(artists))
        + q(QStringLiteral("albumCount"), number(albums))
        + q(QStringLiteral("songCount"), number(songs))
        + q(QStringLiteral("artistOffset"), number(query.artistOffset.value_or(0)))
        + q(QStringLiteral("albumOffset"), number(query.albumOffset.value_or(0)))
        + q(QStringLiteral("songOffset"), number(query.offset.value_or(0))) + auth();
    std::optional<SubsonicRecordReader::Records> records
        = co_await callForRecords(QStringLiteral("search3"), params, QStringLiteral("song"), true);
    // No envelope is treated as a search without results, not as an error.
    if (!records)
        co_return SearchResult{};
    SearchResult result;
    result.songs = std::move(records->songs);
    result.albums = std::move(records->albums);
    result.artists = std::move(records->artists);
    co_return result;
}

QCoro::Task<QList<Song>> SubsonicService::similarSongs(QString songId)
{
    if (!loggedIn())
        co_return QList<Song>{};
    // The number of songs is fixed at 20 and goes out as text. The page that songsOf makes is
    // dropped and its songs alone are returned.
    const PagedResult<Song> page = co_await songsOf(QStringLiteral("getSimilarSongs"),
        q(QStringLiteral("id"), songId) + q(QStringLiteral("count"), QStringLiteral("20")) + auth(),
        1, 0);
    co_return page.items;
}

QCoro::Task<QList<Genre>> SubsonicService::genres()
{
    if (!loggedIn())
        co_return QList<Genre>{};
    const auto info = co_await call(QStringLiteral("getGenres"), auth());
    co_return readChildren(info, u"genre", config().id, genreFromSubsonic);
}

QCoro::Task<std::optional<Song>> SubsonicService::songInfo(QString songId)
{
    const auto info
        = co_await call(QStringLiteral("getSong"), q(QStringLiteral("id"), songId) + auth());
    // The payload's name is checked so that an answer with some other element is not read as a
    // song full of empty fields.
    if (!info || !info->first() || info->first()->name != u"song")
        co_return std::nullopt;
    co_return songFromSubsonic(*info->first(), config().id);
}

QCoro::Task<std::optional<Album>> SubsonicService::albumDetail(QString albumId)
{
    const auto info
        = co_await call(QStringLiteral("getAlbum"), q(QStringLiteral("id"), albumId) + auth());
    if (!info || !info->first())
        co_return std::nullopt;
    co_return albumFromSubsonic(*info->first(), config().id);
}

// Joins two answers: getArtist gives the artist's record, getArtistInfo2 adds the biography and
// the similar artists. A failure of the first goes to the caller; one of the second is tolerated
// if the server reported it and the name is known.
QCoro::Task<std::optional<Artist>> SubsonicService::artistDetail(QString artistId)
{
    const HttpQuery query = q(QStringLiteral("id"), artistId) + auth();
    Artist artist;
    // Filled in beforehand, so an empty getArtist answer still leaves an artist with its id and
    // origin for the second answer to complete.
    artist.setOrigin(MusicServerType::subsonic, config().id);
    artist.itemId = artistId;
    if (const auto found = co_await call(QStringLiteral("getArtist"), query);
        found && found->first())
        artist = artistFromSubsonic(*found->first(), config().id);
    std::optional<SubsonicResponseInfo> more;
    try {
        more = co_await call(QStringLiteral("getArtistInfo2"), query);
    } catch (const HttpFailure &failure) {
        // Servers without it (supysonic answers "Unknown method") still have the artist: the
        // page shows it without biography and similar artists.
        if (!msErrorInfo(failure) || artist.name.isEmpty())
            throw;
        qCWarning(subsonicServiceLog) << "no artist information:" << failure.message;
        co_return artist;
    }
    // An empty answer to the second request gives no artist at all, unlike an error the server
    // reports for it, which returns the artist from the first answer.
    if (!more || !more->first())
        co_return std::nullopt;
    const XmlElement &element = *more->first();
    // From here on the list is present even if it stays empty, which tells "no similar artists"
    // from "not known". The append below also needs it to exist.
    artist.similarArtists = QList<Artist>{};
    // Servers send the details in two shapes: as attributes of a childless element, or as child
    // elements. Any child at all selects the second shape, and a biography attribute is then not
    // looked at.
    if (element.children.isEmpty()) {
        if (auto biography = element.attribute(u"biography"))
            artist.biography = biography;
    } else {
        for (const XmlElement &child : element.children) {
            if (child.name == u"biography") {
                // The text of elements nested directly in the biography is added after its own
                // text; deeper levels are not gathered.
                QString text = child.text;
                for (const XmlElement &part : child.children)
                    text += part.text;
                artist.biography = text;
            } else if (child.name == u"similarArtist") {
                artist.similarArtists->append(artistFromSubsonic(child, config().id));
            }
        }
    }
    co_return artist;
}

// --- Playlists, radio, lyrics, server information ---

QCoro::Task<PagedResult<Playlist>> SubsonicService::playlists(qint64 size)
{
    // The playlists come in one answer. The size is not sent, only given back with the result.
    const auto info = co_await call(QStringLiteral("getPlaylists"), auth());
    co_return PagedResult<Playlist>{
        readChildren(info, u"playlist", config().id, playlistFromSubsonic), std::nullopt, 1, size};
}

QCoro::Task<std::optional<Playlist>> SubsonicService::playlistInfo(QString playlistId)
{
    const auto info = co_await call(
        QStringLiteral("getPlaylist"), q(QStringLiteral("id"), playlistId) + auth());
    if (!info || !info->first() || info->first()->name != u"playlist")
        co_return std::nullopt;
    co_return playlistFromSubsonic(*info->first(), config().id);
}

QCoro::Task<PagedResult<Song>> SubsonicService::playlistSongs(PlaylistSongsQuery query)
{
    // The songs of a playlist are named "entry". Album and artist records are switched off, as a
    // playlist holds none.
    std::optional<SubsonicRecordReader::Records> records
        = co_await callForRecords(QStringLiteral("getPlaylist"),
            q(QStringLiteral("id"), query.playlistId) + auth(), QStringLiteral("entry"), false);
    if (!records)
        co_return PagedResult<Song>{{}, 0, 1, 0};
    QList<Song> songs = std::move(records->songs);
    // A song may stand in a playlist twice, so its id cannot tell which one to remove. The
    // position does, counted from 0: the third entry gets "2". It holds for the list as read here
    // and goes stale once the playlist changes.
    for (qsizetype position = 0; position < songs.size(); ++position)
        songs[position].removeId = number(position);
    const qint64 count = songs.size();
    co_return PagedResult<Song>{songs, count, 1, count};
}

QCoro::Task<std::optional<QString>> SubsonicService::createPlaylist(CreatePlaylistRequest request)
{
    if (!loggedIn())
        co_return std::nullopt;
    const auto info = co_await call(
        QStringLiteral("createPlaylist"), auth() + q(QStringLiteral("name"), request.name));
    // Newer servers answer with the playlist itself, which settles the id without a second
    // request.
    if (info && info->first())
        co_return info->first()->attribute(u"id");
    // Servers before API 1.14 answer an empty success: the new list is the newest one of that
    // name (another client may have made a list just after it).
    const PagedResult<Playlist> all = co_await playlists();
    // Points into the items of `all`, which has to live until the id is returned. Of two lists
    // created at the same millisecond the earlier in the answer wins, as the comparison is strict.
    const Playlist *newest = nullptr;
    for (const Playlist &playlist : all.items) {
        if (playlist.name != request.name)
            continue;
        if (!newest || playlist.created.toMSecsSinceEpoch() > newest->created.toMSecsSinceEpoch())
            newest = &playlist;
    }
    if (newest)
        co_return newest->itemId;
    co_return std::nullopt;
}

// Failures are logged and end in false instead of reaching the caller. The requests are separate,
// so batches sent before a failure stay applied and false does not mean that nothing changed.
QCoro::Task<bool> SubsonicService::changePlaylistItems(PlaylistChange change)
{
    if (!loggedIn())
        co_return false;
    try {
        // These pairs go along with every request below, so when songs change too, a new name or
        // comment travels with each batch and needs no request of its own.
        HttpQuery common = auth() + q(QStringLiteral("playlistId"), change.playlistId);
        if (change.comment)
            common.append({QStringLiteral("comment"), *change.comment});
        if (change.name)
            common.append({QStringLiteral("name"), *change.name});
        if (change.isPublic)
            common.append({QStringLiteral("public"),
                *change.isPublic ? QStringLiteral("true") : QStringLiteral("false")});

        // Without songs neither loop would run and the new name, comment or visibility would never
        // be sent. A change with nothing in it sends no request and counts as done.
        if (change.songIdsToAdd.isEmpty() && change.indexesToRemove.isEmpty()
            && (change.name || change.comment || change.isPublic)) {
            co_await call(QStringLiteral("updatePlaylist"), common, "POST");
            co_return true;
        }

        // Limits the ids in one request: 45 songs to add go out as 20, 20 and 5. The same key is
        // repeated once for each song.
        constexpr qsizetype batch = 20;
        const QList<QString> toAdd = change.songIdsToAdd;
        for (qsizetype start = 0; start < toAdd.size(); start += batch) {
            HttpQuery query;
            for (const QString &id : toAdd.mid(start, batch))
                query.append({QStringLiteral("songIdToAdd"), id});
            co_await call(QStringLiteral("updatePlaylist"), query + common);
        }
        // The server applies each request to the list as the previous one left it, while every
        // position refers to the list as it was read. Removing from the highest position down
        // keeps the positions of a later batch pointing at the songs the user chose.
        QList<qint64> toRemove = change.indexesToRemove;
        // Sorting also brings equal positions together, which std::unique needs, since it drops
        // only neighbours. Positions 3, 25, 3 become 25, 3. For 0 to 24 the first batch removes 24
        // down to 5 and the second 4 down to 0, which have not moved.
        std::sort(toRemove.begin(), toRemove.end(), std::greater<>());
        toRemove.erase(std::unique(toRemove.begin(), toRemove.end()), toRemove.end());
        for (qsizetype start = 0; start < toRemove.size(); start += batch) {
            HttpQuery query;
            for (qint64 index : toRemove.mid(start, batch))
                query.append({QStringLiteral("songIndexToRemove"), number(index)});
            co_await call(QStringLiteral("updatePlaylist"), query + common);
        }
        co_return true;
    } catch (const HttpFailure &failure) {
        logError(QString(), QString(u"updatePlaylist error: " % failure.toString()));
    } catch (const std::exception &error) {
        logError(QString(), QString(u"updatePlaylist error: " % QString::fromUtf8(error.what())));
    }
    co_return false;
}

QCoro::Task<bool> SubsonicService::deletePlaylist(QString playlistId)
{
    if (!loggedIn())
        co_return false;
    // A refusal by the server leaves as an exception, unlike in changePlaylistItems; false means
    // just that nobody is logged in.
    co_await call(QStringLiteral("deletePlaylist"), q(QStringLiteral("id"), playlistId) + auth());
    co_return true;
}

QCoro::Task<PagedResult<RadioStation>> SubsonicService::radioStations(RadioStationQuery query)
{
    // Prepared first so that the answer without login has the same page and size as the full one.
    // The stations come in one answer, and 200 is a page size for the caller, not a limit sent to
    // the server.
    PagedResult<RadioStation> result{{}, std::nullopt, query.page, 200};
    if (!loggedIn())
        co_return result;
    const auto info = co_await call(QStringLiteral("getInternetRadioStations"), auth());
    result.items
        = readChildren(info, u"internetRadioStation", config().id, radioStationFromSubsonic);
    co_return result;
}

QCoro::Task<QList<LyricsInfo>> SubsonicService::lyrics(LyricsQuery query)
{
    if (!loggedIn())
        co_return QList<LyricsInfo>{};
    // A list not fetched yet counts like a server without the extension, so the first lyrics after
    // a start may still come from the older request.
    if (m_extensions && m_extensions->contains(OpenSubsonicAbility::songLyrics))
        co_return co_await lyricsBySongId(query.songId);
    const auto info = co_await call(QStringLiteral("getLyrics"),
        q(QStringLiteral("artist"), query.artist) + q(QStringLiteral("title"), query.title)
            + q(QStringLiteral("id"), query.songId) + auth());
    if (!info || !info->first())
        co_return QList<LyricsInfo>{};
    const XmlElement &element = *info->first();
    LyricsInfo lyric;
    // The server's own title and artist win, as it may have matched another spelling; what was
    // asked for fills the gaps.
    lyric.title = element.attribute(u"title").value_or(query.title);
    lyric.artist = element.attribute(u"artist").value_or(query.artist);
    lyric.id = query.songId;
    lyric.plugin = QStringLiteral("Subsonic API");
    // The lyrics may be the element's own text or lie in child elements. Both are joined, the
    // element's own text first.
    lyric.lyric = element.text;
    for (const XmlElement &child : element.children)
        lyric.lyric += child.text;
    co_return QList<LyricsInfo>{lyric};
}

QCoro::Task<QList<LyricsInfo>> SubsonicService::lyricsBySongId(QString songId)
{
    const auto info = co_await call(
        QStringLiteral("getLyricsBySongId"), q(QStringLiteral("id"), songId) + auth());
    // The song id takes the place of the server id here, because lyricsFromOpenSubsonic expects it
    // as its second argument. Each child is one set of lyrics, so no name is asked for.
    co_return readChildren(info, std::nullopt, songId, lyricsFromOpenSubsonic);
}

// One getScanStatus request serves two ends: the attributes of its envelope give the server's type
// and version, its payload the state of the scan. Without an envelope the result keeps its
// defaults and is stored all the same.
QCoro::Task<MusicServerInfo> SubsonicService::serverInfo()
{
    MusicServerInfo result;
    result.scanStatus = ScanStatus{};
    const auto info = co_await call(QStringLiteral("getScanStatus"), auth());
    if (info) {
        result.type = info->type;
        result.serverVersion = info->serverVersion;
        if (const XmlElement *scan = info->first()) {
            const auto count = scan->attribute(u"count");
            // A missing count reads as 0, while one that is present but not a number fails the
            // whole call.
            const auto parsed = tryParseIntOrNull(count.value_or(QStringLiteral("0")));
            if (!parsed)
                throw HttpFailure{HttpFailureKind::unknown, {}, std::nullopt,
                    QStringLiteral("getScanStatus: count is not a number"), {}};
            result.scanStatus->count = *parsed;
            result.scanStatus->scanning = scan->attribute(u"scanning") == QStringLiteral("true");
            // The time of the last scan is read from Navidrome answers alone; for other servers it
            // keeps its default.
            if (info->type == QStringLiteral("navidrome"))
                result.scanStatus->lastScan
                    = parseLocalDateTime(scan->attribute(u"lastScan").value_or(QString()));
        }
    }
    // Stored before the user is asked for, so a failing getUser still makes serverInfo throw but
    // does not lose what is known of the server.
    storeServerInfo(result);

    // The user is fetched once: with one already set the request is skipped.
    if (!user()) {
        const ServerCredential *current = credential();
        const QString name = current ? current->username : QString();
        const auto answer = co_await call(
            QStringLiteral("getUser"), q(QStringLiteral("username"), name) + auth());
        if (answer && answer->first())
            setUser(userFromSubsonic(*answer->first()));
    }
    co_return result;
}

// --- Addresses, marks, play reports ---

QString SubsonicService::coverAddress(const QString &id, CoverType type)
{
    // Built from an item id: old Subsonic servers name album and artist covers "al-"/"ar-" with
    // the id. A cover id the server sent ("coverArt") is used as it stands instead.
    QString coverId = id;
    // The prefix is added only where it is missing: album "12" becomes "al-12", and "al-12" stays
    // as it is. Other cover types keep their id.
    if (type == CoverType::artist && !coverId.startsWith(u"ar-"))
        coverId.prepend(u"ar-");
    else if (type == CoverType::album && !coverId.startsWith(u"al-"))
        coverId.prepend(u"al-");
    return address(QStringLiteral("getCoverArt"), q(QStringLiteral("id"), coverId) + auth());
}

QString SubsonicService::streamAddress(
    const QString &songId, AudioFormat format, AudioQuality quality)
{
    return address(QStringLiteral("stream"), subsonicStreamQuery(songId, format, quality) + auth());
}

QCoro::Task<std::optional<QString>> SubsonicService::coverUrl(CoverUrlQuery query)
{
    // A cover id from the server goes first and gets no prefix. An empty one counts as absent, and
    // the address is then built from the item's id and type. Either way nothing is requested here.
    if (query.coverArtId && !query.coverArtId->isEmpty())
        co_return address(
            QStringLiteral("getCoverArt"), q(QStringLiteral("id"), *query.coverArtId) + auth());
    co_return coverAddress(query.itemId.value_or(QString()), query.type);
}

QCoro::Task<QString> SubsonicService::streamUrl(StreamUrlQuery query)
{
    co_return streamAddress(query.songId, query.format, query.quality);
}

QCoro::Task<bool> SubsonicService::star(ItemTarget target)
{
    if (!loggedIn())
        co_return false;
    // The target may be a song, an album or an artist; subsonicTargetQuery turns it into
    // parameters. A refusal by the server is thrown, as in unstar.
    co_await call(QStringLiteral("star"), auth() + subsonicTargetQuery(target));
    co_return true;
}

QCoro::Task<bool> SubsonicService::unstar(ItemTarget target)
{
    if (!loggedIn())
        co_return false;
    co_await call(QStringLiteral("unstar"), auth() + subsonicTargetQuery(target));
    co_return true;
}

QCoro::Task<bool> SubsonicService::setRating(int rating, ItemTarget target)
{
    if (!loggedIn())
        co_return false;
    const QString id = subsonicRatingId(target);
    // Kept for after the handler, since the second attempt needs co_await, which a catch block
    // does not allow.
    std::exception_ptr error;
    try {
        co_await call(QStringLiteral("setRating"),
            q(QStringLiteral("id"), id) + q(QStringLiteral("rating"), number(rating)) + auth());
        co_return true;
    } catch (const HttpFailure &) {
        error = std::current_exception();
    }
    const auto info = msErrorInfo(error);
    // A second attempt needs a notFound error and a target given by album or artist without an id
    // of its own, as those are the ids that old servers prefix. In any other case the first error
    // is thrown.
    if (!info || info->type != MSExceptionType::notFound || target.id
        || (!target.albumId && !target.artistId))
        std::rethrow_exception(error);
    logWarning(QString(), QStringLiteral("id not found, try add preffix al/ar"));
    // The album goes before the artist when both are given: album "12" is tried as "al-12". This
    // attempt is the last, and its error reaches the caller.
    const QString prefixed
        = target.albumId ? QString(u"al-" % *target.albumId) : QString(u"ar-" % *target.artistId);
    co_await call(QStringLiteral("setRating"),
        q(QStringLiteral("id"), prefixed) + q(QStringLiteral("rating"), number(rating)) + auth());
    co_return true;
}

QCoro::Task<void> SubsonicService::reportPlayState(PlayStateReport report)
{
    if (!loggedIn())
        co_return;
    // The report is weighed against the last remembered session, so one that brings nothing worth
    // sending ends here, without a request and without changing the session.
    if (!reasonForScrobble(m_session, report))
        co_return;
    // Remembered before the request goes out, so a report that arrives while it is under way is
    // already compared with this one. A report without `remember` leaves the earlier session in
    // place.
    if (report.remember)
        m_session
            = PlayingSession{report.songId, report.isPlaying, false, report.position, report.speed};
    // In this API a submission counts as a play, while the other value just announces what is
    // playing now.
    HttpQuery query = q(QStringLiteral("id"), report.songId)
        + q(QStringLiteral("submission"),
            report.submission ? QStringLiteral("True") : QStringLiteral("False"))
        + auth();
    // Sent only when the report has a time; without it the server takes the moment the request
    // arrives.
    if (report.time)
        query.append({QStringLiteral("time"), number(*report.time)});
    co_await call(QStringLiteral("scrobble"), query);
}
