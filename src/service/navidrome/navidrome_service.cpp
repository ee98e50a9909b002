/*
 * Serves the music library of a Navidrome server through two interfaces: the native JSON API under
 * "api/", reached through native() and nativeList(), and the Subsonic one under "rest/", reached
 * through subsonic(). Native requests carry the token from the stored credential as headers, while
 * Subsonic requests carry login parameters that the calling method adds to the query. connect()
 * reuses a token that has not expired or logs in again, and storeLogin() is the one place that
 * records a new token with its expiry. Answers pass through the small readers at the top, which
 * turn a badly shaped object into a parse failure tied to a request. A credential must therefore
 * be in place before a login or a Subsonic request.
 */
#include "service/navidrome/navidrome_service.h"

#include "core/async/await_all.h"
#include "core/async/error_text.h"
#include "core/log/app_logger.h"
#include "core/util/utils.h"
#include "service/config/music_server_settings.h"
#include "service/model/model_read_error.h"
#include "service/navidrome/navidrome_readers.h"
#include "service/subsonic/subsonic_auth.h"
#include "service/subsonic/subsonic_readers.h"

#include <QJsonArray>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Shared by subsonic() and subsonicAddress(), so that the requests sent here and the cover and
// stream addresses handed out point to the same place below the base address.
const QString restPrefix = QStringLiteral("rest/");

QString number(qint64 value)
{
    return QString::number(value);
}

// Lower-case words for the native filters. The "submission" parameter in reportPlayState() does
// not use this function, as it is written with a capital letter there.
QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// A member of another JSON kind, such as a number or null, gives none just like an absent one.
// Callers that need the text must test for it and throw themselves.
std::optional<QString> jsonText(const QJsonObject &json, const QString &key)
{
    const QJsonValue value = json.value(key);
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

// The server information of a "subsonic-response" object of Navidrome's getScanStatus.
MusicServerInfo serverInfoFromJson(const QJsonObject &response)
{
    // These four texts may be absent without harm. A missing "scanStatus" object is what makes the
    // whole answer unreadable.
    MusicServerInfo info;
    info.status = jsonText(response, QStringLiteral("status"));
    info.version = jsonText(response, QStringLiteral("version"));
    info.type = jsonText(response, QStringLiteral("type"));
    info.serverVersion = jsonText(response, QStringLiteral("serverVersion"));
    const QJsonValue scanValue = response.value(QStringLiteral("scanStatus"));
    if (!scanValue.isObject())
        throw ModelReadError(QStringLiteral("scan status: \"scanStatus\" missing"));
    const QJsonObject scan = scanValue.toObject();
    ScanStatus status;
    // An absent "scanning" member, or one that is not a JSON boolean, reads as false, and a folder
    // count that is not a number reads as 0. Neither one rejects the answer.
    status.scanning = scan.value(QStringLiteral("scanning")).toBool(false);
    status.folderCount
        = wholeNumberOf(scan.value(QStringLiteral("folderCount")).toDouble(0)).value_or(0);
    if (const auto last = jsonText(scan, QStringLiteral("lastScan")))
        status.lastScan = parseLocalDateTime(*last);
    // Set on each normal return: serverInfo() writes the song total through this optional without
    // testing it first.
    info.scanStatus = status;
    return info;
}

// The members along `path` below "subsonic-response"; none where one is missing.
std::optional<QJsonValue> member(
    const QJsonObject &response, std::initializer_list<const char *> path)
{
    // The walk starts at the response itself and goes one level down per key. For the path
    // "songsByGenre", "song" and the response {"songsByGenre": {}}, the first step finds an
    // object, the second finds nothing, and the result is none.
    QJsonValue value = response;
    for (const char *key : path) {
        // Also reached when an earlier key led to a text or a list: there is nothing to look up
        // below it, so the path counts as missing and no error is raised.
        if (!value.isObject())
            return std::nullopt;
        value = value.toObject().value(QLatin1String(key));
        if (value.isUndefined() || value.isNull())
            return std::nullopt;
    }
    return value;
}

// The answers of the list requests: each item an object. `read` throws ModelReadError.
template <typename T, typename Read>
QList<T> readList(const QJsonValue &value, const HttpRequestOptions &request, Read read)
{
    // Null is not an array either, so an absent body fails here. Callers that accept an absent
    // list must test for it before the call.
    if (!value.isArray())
        throw responseParseFailure(request, QStringLiteral("a list was expected"));
    QList<T> items;
    for (const QJsonValue &entry : value.toArray()) {
        if (!entry.isObject())
            throw responseParseFailure(request, QStringLiteral("a list item is not an object"));
        // One unreadable item fails the whole list, so a caller gets either all entries in the
        // server's order or an exception, and never a list with silent gaps.
        try {
            items.append(read(entry.toObject()));
        } catch (const ModelReadError &error) {
            throw responseParseFailure(request, QString::fromUtf8(error.what()));
        }
    }
    return items;
}

// The single-object counterpart of readList(). The return type follows the reader, so the same
// code yields a token, a song or a playlist. A reader's ModelReadError knows nothing of the
// request, which is why it is caught here and thrown again together with it.
template <typename Read>
auto readObject(const QJsonValue &value, const HttpRequestOptions &request, Read read)
    -> decltype(read(QJsonObject()))
{
    if (!value.isObject())
        throw responseParseFailure(request, QStringLiteral("an object was expected"));
    try {
        return read(value.toObject());
    } catch (const ModelReadError &error) {
        throw responseParseFailure(request, QString::fromUtf8(error.what()));
    }
}

// The native answer body as JSON; an absent body is null.
QJsonValue bodyValue(const QJsonDocument &document)
{
    // A default-constructed document is neither an array nor an object. native() leaves the
    // document in that state for a blank body, and the null value made from it is what
    // nativeList() and playlistInfo() test for.
    if (document.isArray())
        return document.array();
    if (document.isObject())
        return document.object();
    return QJsonValue();
}

} // namespace

// Finds the first run of three dotted numbers anywhere in the text: "v0.56.1 (abc)" gives
// "0.56.1", while "0.56" has only two parts and gives none.
std::optional<QString> extractVersionNumber(const std::optional<QString> &text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    // Static, so the pattern is compiled on the first call and reused afterwards.
    static const QRegularExpression pattern(QStringLiteral("(\\d+\\.\\d+\\.\\d+)"));
    const QRegularExpressionMatch match = pattern.match(*text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}

NavidromeService::NavidromeService(const ServerConfig &config, MusicServiceClients clients)
    : MusicService(config, std::move(clients))
{
}

// Without a token the result is an empty header set and not an error, which lets connect() probe
// an address before the first login.
HttpHeaders NavidromeService::credentialHeaders(const ServerCredential &credential) const
{
    HttpHeaders headers;
    if (const auto &token = credential.navidromeToken) {
        headers.set(
            "x-nd-authorization", credentialHeaderValue(QStringLiteral("Bearer ") % token->token));
        headers.set("x-nd-client-unique-id", credentialHeaderValue(token->id));
    }
    return headers;
}

// The JSON body of "auth/login", used by both loginRequest() and refreshToken().
QVariantMap NavidromeService::credentialData(const ServerCredential &credential) const
{
    return subsonicLoginData(credential);
}

// Returns a reference to the stored credential, not a copy: storeLogin() writes the new token
// through it, and the next native() call picks it up from there. Throws NullValueError when no
// credential is set.
ServerCredential &NavidromeService::requireCredential()
{
    ServerCredential *current = credential();
    if (!current)
        throw NullValueError();
    return *current;
}

// The server version as last saved in the configuration, without asking the server. Each level is
// tested before it is read, and anything missing or of another kind gives an empty text, which the
// feature tests below treat as an old server.
QString NavidromeService::versionText() const
{
    const auto &info = config().info;
    if (!info || !info->is_object() || !info->contains("serverVersion")
        || !info->at("serverVersion").is_string())
        return QString();
    return QString::fromStdString(info->at("serverVersion").get<std::string>());
}

// Throws NullValueError without a credential. Methods call it while building their query, so in
// that case the Subsonic request is not sent at all.
HttpQuery NavidromeService::subsonicAuth()
{
    return subsonicAuthParams(requireCredential(), MusicServerType::navidrome);
}

// Sends one native request and returns the parsed body, the status code and the raw total header.
// The status is passed on without being judged, so callers that depend on it must compare it
// themselves. Parameters are taken by value because a coroutine may resume after the caller's own
// objects are gone.
QCoro::Task<NavidromeService::NativeAnswer> NavidromeService::native(
    QByteArray method, QString path, HttpQuery query, std::optional<QJsonDocument> body)
{
    HttpRequestOptions options;
    options.method = method;
    options.baseUrl = baseUrl();
    options.path = path;
    options.query = std::move(query);
    if (ServerCredential *current = credential())
        options.headers = credentialHeaders(*current);
    if (body)
        options.body = HttpBody::jsonValue(*body);
    options.extra = toJson();
    // The options are moved into the client on the next line. This copy remains for the answer and
    // for error reports.
    const HttpRequestOptions sent = options;
    const HttpResponse response = co_await client()->request(std::move(options));

    NativeAnswer answer;
    answer.request = sent;
    answer.status = response.statusCode;
    // A body of nothing but white space is accepted and leaves the document empty. Any other text
    // must be JSON, whatever the status code, or the call throws.
    if (!response.body.trimmed().isEmpty()) {
        QJsonParseError error;
        answer.body = QJsonDocument::fromJson(response.body, &error);
        if (error.error != QJsonParseError::NoError)
            throw responseParseFailure(sent, QStringLiteral("the answer is not JSON"));
    }
    // The total of a list: several headers, or one that is not a whole number, leave the count
    // unknown, and a page with an unknown count would let a sync stop early or run forever.
    int seen = 0;
    for (const auto &[name, value] : response.headers) {
        if (name.compare("X-Total-Count", Qt::CaseInsensitive) != 0)
            continue;
        // Counts the matching headers while the text of the last one is kept. total() needs the
        // count to tell an absent header from a repeated one.
        ++seen;
        answer.totalText = QString::fromLatin1(value).trimmed();
    }
    answer.totalHeaders = seen;
    co_return answer;
}

// Runs a GET and reads its body as a list. The page and size given here are just copied into the
// result: the range the server sees must already be in the parameters, so both have to be worked
// out from the same numbers.
template <typename T>
QCoro::Task<PagedResult<T>> NavidromeService::nativeList(QString path, HttpQuery params,
    qint64 page, qint64 size, std::function<T(const QJsonObject &, const QString &)> read,
    EmptyBody empty)
{
    const NativeAnswer answer = co_await native("GET", std::move(path), std::move(params));
    const QString serverId = config().id;
    const QJsonValue body = bodyValue(answer.body);
    PagedResult<T> result{{}, std::nullopt, page, size};
    // With EmptyBody::isEmptyList an absent body leaves the items empty. With EmptyBody::fails the
    // null value goes on to readList(), which throws because it is not a list.
    if (!body.isNull() || empty == EmptyBody::fails)
        result.items = readList<T>(
            body, answer.request, [&](const QJsonObject &json) { return read(json, serverId); });
    result.total = answer.total();
    co_return result;
}

// No header gives 0, and a single "42" gives 42. Two headers throw even when they agree, as does a
// text that is not a number. It is evaluated on demand, so requests that are not lists never fail
// over this header.
qint64 NavidromeService::NativeAnswer::total() const
{
    if (totalHeaders == 0)
        return 0;
    const auto parsed = tryParseIntOrNull(totalText);
    if (totalHeaders > 1 || !parsed)
        throw responseParseFailure(
            request, QStringLiteral("X-Total-Count is not one whole number"));
    return *parsed;
}

// Sends one Subsonic request and unwraps "subsonic-response". The query must already hold the
// parameters of subsonicAuth(), since no login is added here. The HTTP status is returned beside
// the object for callers such as artistDetail() and setRating() that test it.
QCoro::Task<std::pair<int, QJsonObject>> NavidromeService::subsonic(QString method, HttpQuery query)
{
    HttpRequestOptions options;
    options.baseUrl = baseUrl();
    options.path = restPrefix + method;
    options.query = std::move(query);
    options.extra = toJson();
    const HttpRequestOptions sent = options;
    const HttpResponse response = co_await client()->request(std::move(options));
    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    const QJsonValue inner = document.object().value(QStringLiteral("subsonic-response"));
    // Text that is not JSON parses to an empty document, so it ends up in this same failure and
    // needs no separate parse check.
    if (!document.isObject() || !inner.isObject())
        throw responseParseFailure(sent, QStringLiteral("\"subsonic-response\" missing"));
    co_return std::pair<int, QJsonObject>{response.statusCode, inner.toObject()};
}

// Builds the address without sending anything. The query holds the login parameters, so the result
// can be opened on its own, and it should be handled like a credential. Full encoding keeps blanks
// and non-ASCII characters in ids valid.
QString NavidromeService::subsonicAddress(const QString &method, const HttpQuery &query)
{
    HttpRequestOptions options;
    options.baseUrl = baseUrl();
    options.path = restPrefix + method;
    options.query = query;
    return options.uri().toString(QUrl::FullyEncoded);
}

// --- Login and session ---

void NavidromeService::storeLogin(const NavidromeToken &token)
{
    // connect() reuses a session only when both the token and the expiry are present, so the two
    // are stored together. The expiry is measured with timers()->now(), the same clock connect()
    // compares it with, and settingsChanged() comes last, when all of the state is in place.
    requireCredential().navidromeToken = token;
    setSessionExpiry(timers()->now().addSecs(
        std::chrono::duration_cast<std::chrono::seconds>(sessionLength).count()));
    setLoggedIn(true);
    settingsChanged();
}

// Performs one login attempt on the current host. It returns false when the server answers with a
// status other than 200, and throws when the request fails or a 200 answer lacks a token member.
QCoro::Task<bool> NavidromeService::loginRequest()
{
    const ServerCredential &current = requireCredential();
    const QVariantMap data = credentialData(current);
    HttpRequestOptions options;
    options.method = "POST";
    options.baseUrl = baseUrl();
    options.path = QStringLiteral("auth/login");
    options.body = HttpBody::jsonValue(QJsonDocument(QJsonObject::fromVariantMap(data)));
    options.extra = typeOnlyJson();
    const HttpRequestOptions sent = options;
    const HttpResponse response = co_await client()->request(std::move(options));
    // A refused login leaves the stored token, expiry and user as they were.
    if (response.statusCode != 200)
        co_return false;
    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    // Read before any state changes: if a member is missing, this throws and neither the user nor
    // the token is touched.
    const NavidromeToken token = readObject(bodyValue(document), sent, navidromeTokenFromLogin);
    const QJsonObject object = document.object();
    // Only a JSON true makes the user an administrator. An absent member, the text "true" or the
    // number 1 all count as false.
    setUser(MSUser{jsonText(object, QStringLiteral("username")).value_or(QString()),
        object.value(QStringLiteral("isAdmin")) == QJsonValue(true)});
    storeLogin(token);
    co_return true;
}

// Logs in, and after a network error tries once more on another host if the configuration has more
// than one. A second failure is not caught here and goes to the caller.
QCoro::Task<bool> NavidromeService::loginStep()
{
    requireCredential();
    // C++ does not allow co_await inside a catch block, so the exception is kept here and the host
    // selection runs after the block.
    std::exception_ptr error;
    try {
        co_return co_await loginRequest();
    } catch (const HttpFailure &) {
        error = std::current_exception();
    }
    if (isNetworkError(error) && config().hosts.size() > 1) {
        setLoggedIn(false);
        if (co_await selectHost()) {
            setLoggedIn(true);
            co_return co_await loginRequest();
        }
    }
    // Reached when the error was not a network error, when there is just one host, or when no
    // other host was found. The caller sees the first failure with its own type.
    std::rethrow_exception(error);
}

// Works in three ways. With an address it only probes that address and leaves the session alone;
// with an unexpired token it confirms the session by a keepalive request; otherwise it goes
// through the full login in loginStep().
QCoro::Task<bool> NavidromeService::connect(std::optional<QString> url)
{
    const ServerCredential &current = requireCredential();
    if (url) {
        try {
            HttpRequestOptions options;
            // The address is complete in itself, so it goes into the path and no base address is
            // set.
            options.path = *url;
            options.headers = credentialHeaders(current);
            options.extra = toJson();
            co_await client()->request(std::move(options));
            co_return true;
        } catch (...) {
            // A probe answers yes or no: whatever went wrong, including an error that is not an
            // HttpFailure, becomes false.
            co_return false;
        }
    }

    const auto &expiry = sessionExpiry();
    // The session counts as valid up to and including the moment of expiry. A token without an
    // expiry is not reused and leads to a new login.
    if (current.navidromeToken && expiry && !(*expiry < timers()->now())) {
        std::exception_ptr error;
        try {
            co_await native("GET", QStringLiteral("api/keepalive/keepalive"));
            setLoggedIn(true);
            co_return true;
        } catch (const HttpFailure &) {
            error = std::current_exception();
        }
        // After a network error another host may take over with the token at hand: unlike
        // loginStep(), this path does not log in again once selectHost() succeeds.
        if (isNetworkError(error) && config().hosts.size() > 1) {
            setLoggedIn(false);
            if (co_await selectHost()) {
                setLoggedIn(true);
                co_return true;
            }
        }
        // A failed keepalive is reported to the caller and does not fall through to loginStep().
        std::rethrow_exception(error);
    }
    co_return co_await loginStep();
}

// Gets a new token in the middle of a session and returns request options holding the new headers.
// Failures to log in do not leave this method as standard exceptions: they are logged, and the
// result is none.
QCoro::Task<MusicService::ReloginResult> NavidromeService::refreshToken()
{
    if (!credential())
        co_return std::nullopt;
    try {
        co_return co_await sharedRelogin([this]() -> QCoro::Task<ReloginResult> {
            const ServerCredential &current = requireCredential();
            const QVariantMap data = credentialData(current);
            HttpRequestOptions options;
            options.method = "POST";
            options.baseUrl = baseUrl();
            options.path = QStringLiteral("auth/login");
            options.body = HttpBody::jsonValue(QJsonDocument(QJsonObject::fromVariantMap(data)));
            const HttpRequestOptions sent = options;
            // Sent through secondClient(), whereas the ordinary requests of this class go through
            // client().
            const HttpResponse response = co_await secondClient()->request(std::move(options));
            // The status code is not compared here. An answer without the token members, such as a
            // refusal, makes the reader throw, and the handlers below turn that into none.
            const NavidromeToken token = readObject(
                bodyValue(QJsonDocument::fromJson(response.body)), sent, navidromeTokenFromLogin);
            storeLogin(token);
            HttpRequestOptions renewed;
            // Must come after storeLogin(), because the headers are built from the stored
            // credential and would otherwise carry the old token.
            renewed.headers = credentialHeaders(requireCredential());
            co_return renewed;
        });
    } catch (const HttpFailure &failure) {
        logWarning(
            QStringLiteral("Navidrome"), QString(u"token refresh failed: " % failure.toString()));
    } catch (const std::exception &error) {
        logWarning(QStringLiteral("Navidrome"),
            QString(u"token refresh failed: " % QString::fromUtf8(error.what())));
    }
    co_return std::nullopt;
}

// True from 0.56.0 on, that version included. "0.56.0 (abc)" is cut to "0.56.0" and passes,
// "0.55.2" does not, and an unknown version or one without three numbers counts as unsupported.
bool NavidromeService::supportsPlaylistCoverArt() const
{
    const QString version = versionText();
    const auto numberText
        = extractVersionNumber(version.isEmpty() ? std::nullopt : std::optional<QString>(version));
    return numberText && compareVersions(*numberText, QStringLiteral("0.56.0")) >= 0;
}

QCoro::Task<bool> NavidromeService::removeMissingFiles(QList<QString> songIds)
{
    // Stops here so that a DELETE without any "id" is never sent: the request must name the files
    // it is meant for.
    if (songIds.isEmpty())
        co_return false;
    HttpQuery ids;
    // The parameter is repeated for each song: the ids a and b become "id=a&id=b".
    for (const QString &id : songIds)
        ids.append({QStringLiteral("id"), id});
    const NativeAnswer answer = co_await native("DELETE", QStringLiteral("api/missing"), ids);
    co_return answer.status == 200;
}

// --- Server information ---

QCoro::Task<MusicServerInfo> NavidromeService::serverInfo()
{
    // The range 0 to 1 fetches a single song, because just the total in the answer's header is
    // wanted and the songs themselves are not read.
    const HttpQuery countQuery{{QStringLiteral("_end"), QStringLiteral("1")},
        {QStringLiteral("_order"), QStringLiteral("ASC")},
        {QStringLiteral("_sort"), QStringLiteral("title")},
        {QStringLiteral("_start"), QStringLiteral("0")}};
    // Built before either request is created, so a missing credential throws without anything
    // being sent.
    const HttpQuery scanQuery = subsonicAuth();
    auto scanTask = subsonic(QStringLiteral("getScanStatus"), scanQuery);
    // A total that is absent, repeated or unreadable becomes 0 further down. This is more lenient
    // than NativeAnswer::total(), so an odd header does not cost the caller the rest of the server
    // information.
    auto countTask = native("GET", QStringLiteral("api/song"), countQuery);

    auto both = awaitAll(std::move(scanTask), std::move(countTask));
    const auto [scan, count] = co_await both;

    MusicServerInfo info;
    try {
        info = serverInfoFromJson(scan.second);
    } catch (const ModelReadError &readError) {
        throw responseParseFailure(count.request, QString::fromUtf8(readError.what()));
    }
    // The scan count of the Subsonic answer is what the last scan saw; the song total is the
    // library's size.
    info.scanStatus->count
        = count.totalHeaders == 1 ? tryParseIntOrNull(count.totalText).value_or(0) : 0;
    storeServerInfo(info);
    co_return info;
}

// --- Lists ---

QCoro::Task<PagedResult<Album>> NavidromeService::albums(AlbumListQuery query)
{
    QList<SortOption> sorts = query.sorts;
    if (sorts.isEmpty())
        sorts = {SortOption{Sort::recentAdd, true}};
    const SortParameters order = navidromeSortParameters(sorts, true);
    // Pages count from 1 and the end of the range is exclusive: page 2 with a size of 50 asks for
    // 50 to 100. A size of 0 gives 0 to 0 on any page.
    HttpQuery params{{QStringLiteral("_start"), number(query.size * (query.page - 1))},
        {QStringLiteral("_end"), number(query.size * query.page)},
        {QStringLiteral("_order"), order.order}, {QStringLiteral("_sort"), order.sort}};
    if (query.artistId)
        params.append({QStringLiteral("artist_id"), *query.artistId});
    if (query.keyword)
        params.append({QStringLiteral("name"), *query.keyword});
    if (query.rating)
        params.append({QStringLiteral("rating"), number(*query.rating)});
    // False is a filter of its own and is sent as "false". Leaving the parameter out is what asks
    // for albums of both kinds.
    if (query.starred)
        params.append({QStringLiteral("starred"), flag(*query.starred)});
    auto page = nativeList<Album>(QStringLiteral("api/album"), std::move(params), query.page,
        query.size, albumFromNavidrome, EmptyBody::fails);
    co_return co_await page;
}

QCoro::Task<PagedResult<Artist>> NavidromeService::artists(ArtistListQuery query)
{
    co_return co_await artistsWithRole(std::move(query), QStringLiteral("artist"));
}

QCoro::Task<PagedResult<Artist>> NavidromeService::albumArtists(ArtistListQuery query)
{
    // Replaces whatever size the caller gave, while the page stays: page 2 covers 500 to 1000, and
    // the result reports 500 as its page size.
    query.size = 500;
    co_return co_await artistsWithRole(std::move(query), QStringLiteral("albumartist"));
}

QCoro::Task<PagedResult<Artist>> NavidromeService::artistsWithRole(
    ArtistListQuery query, QString role)
{
    // This request has no genre filter, so a genre query is answered with an empty page and
    // without asking the server, not with artists that ignore the genre.
    if (query.genre)
        co_return PagedResult<Artist>::empty(query.size);
    HttpQuery params{{QStringLiteral("_end"), number(query.size * query.page)},
        {QStringLiteral("_order"), QStringLiteral("ASC")},
        {QStringLiteral("_sort"), QStringLiteral("name")},
        {QStringLiteral("_start"), number(query.size * (query.page - 1))}};
    // Roles came with 0.55.0; this test reads the text up to the first blank.
    QString version = versionText().section(QLatin1Char(' '), 0, 0);
    // An unknown version is treated as older than any release. "0.55.2 (abc)" was cut to "0.55.2"
    // and gets the role, but "0.0.0" does not, and then artists() and albumArtists() ask for the
    // same unfiltered kind of list.
    if (version.isEmpty())
        version = QStringLiteral("0.0.0");
    if (compareVersions(version, QStringLiteral("0.55.0")) >= 0)
        params.append({QStringLiteral("role"), role});
    if (query.keyword)
        params.append({QStringLiteral("name"), *query.keyword});
    if (query.rating)
        params.append({QStringLiteral("rating"), number(*query.rating)});
    if (query.starred)
        params.append({QStringLiteral("starred"), flag(*query.starred)});
    auto page = nativeList<Artist>(QStringLiteral("api/artist"), std::move(params), query.page,
        query.size, artistFromNavidrome, EmptyBody::fails);
    co_return co_await page;
}

QCoro::Task<PagedResult<Song>> NavidromeService::songList(SongListQuery query)
{
    // The genre takes over the whole query: it goes to the Subsonic interface, and the sorting and
    // the other filters of the query are not applied.
    if (query.genre)
        co_return co_await songsByGenre(*query.genre, query.page, query.size);
    QList<SortOption> sorts = query.sorts;
    if (sorts.isEmpty())
        sorts = {SortOption{Sort::recentAdd, true}};
    // Placed after the default so that a random query wins over any sorting the caller asked for.
    if (query.random)
        sorts = {SortOption{Sort::random, false}};
    const SortParameters order = navidromeSortParameters(sorts, false);
    HttpQuery params{{QStringLiteral("_end"), number(query.size * query.page)},
        {QStringLiteral("_order"), order.order}, {QStringLiteral("_sort"), order.sort},
        {QStringLiteral("_start"), number(query.size * (query.page - 1))}};
    if (query.albumId)
        params.append({QStringLiteral("album_id"), *query.albumId});
    if (query.artistId)
        params.append({QStringLiteral("artist_id"), *query.artistId});
    if (query.starred)
        params.append({QStringLiteral("starred"), flag(*query.starred)});
    if (query.keyword)
        params.append({QStringLiteral("title"), *query.keyword});
    if (query.rating)
        params.append({QStringLiteral("rating"), number(*query.rating)});
    if (query.suffix)
        params.append({QStringLiteral("suffix"), *query.suffix});
    // A song list may come without a body, which counts as no songs here, while albums() and
    // artistsWithRole() treat the same answer as a failure.
    auto page = nativeList<Song>(QStringLiteral("api/song"), std::move(params), query.page,
        query.size, songFromNavidrome, EmptyBody::isEmptyList);
    co_return co_await page;
}

QCoro::Task<PagedResult<Song>> NavidromeService::albumSongs(AlbumSongsQuery query)
{
    SongListQuery songs;
    // A page size of 0 asks Navidrome for the whole list: an album is never cut at a page.
    songs.size = query.size.value_or(0);
    // Page 1 makes the range start at 0 for any size: a size of 30 asks for 0 to 30, and an absent
    // size asks for 0 to 0.
    songs.page = 1;
    songs.albumId = query.albumId;
    songs.sorts = {SortOption{Sort::album, false}};
    co_return co_await songList(std::move(songs));
}

QCoro::Task<PagedResult<Song>> NavidromeService::songsByGenre(
    QString genre, qint64 page, qint64 size)
{
    if (!loggedIn())
        co_return PagedResult<Song>::empty(size);
    // Subsonic takes a count and an offset instead of a start and an end: page 3 with a size of 20
    // skips 40 songs.
    const HttpQuery params
        = HttpQuery{{QStringLiteral("genre"), genre}, {QStringLiteral("count"), number(size)},
              {QStringLiteral("offset"), number(size * (page - 1))}}
        + subsonicAuth();
    const auto [status, response] = co_await subsonic(QStringLiteral("getSongsByGenre"), params);
    Q_UNUSED(status);
    PagedResult<Song> result;
    const QString serverId = config().id;
    // A missing list means no songs and is not an error. The error text gets blank request options
    // because subsonic() does not hand back the request it sent.
    if (const auto list = member(response, {"songsByGenre", "song"}))
        result.items = readList<Song>(*list, HttpRequestOptions{},
            [&](const QJsonObject &json) { return songFromSubsonicJson(json, serverId); });
    // The number of songs read from this one answer, not the size of the genre: a page with 20
    // songs reports 20, whichever page it is.
    result.total = result.items.size();
    result.page = page;
    result.pageSize = size;
    co_return result;
}

QCoro::Task<QList<Song>> NavidromeService::similarSongs(QString songId)
{
    const HttpQuery params = subsonicAuth()
        + HttpQuery{
            {QStringLiteral("id"), songId}, {QStringLiteral("count"), QStringLiteral("20")}};
    const auto [status, response] = co_await subsonic(QStringLiteral("getSimilarSongs"), params);
    Q_UNUSED(status);
    const QString serverId = config().id;
    const auto list = member(response, {"similarSongs", "song"});
    // An answer without the list is taken as no similar songs, so the caller can treat it like a
    // normal empty result.
    if (!list)
        co_return QList<Song>{};
    co_return readList<Song>(*list, HttpRequestOptions{},
        [&](const QJsonObject &json) { return songFromSubsonicJson(json, serverId); });
}

QCoro::Task<QList<Genre>> NavidromeService::genres()
{
    const HttpQuery params = subsonicAuth();
    const auto [status, response] = co_await subsonic(QStringLiteral("getGenres"), params);
    Q_UNUSED(status);
    const auto list = member(response, {"genres", "genre"});
    // Unlike in the song lists above, a missing genre list is a failure here. Only a list that is
    // present but empty gives an empty result.
    if (!list)
        throw responseParseFailure(HttpRequestOptions{}, QStringLiteral("\"genres\" missing"));
    const QString serverId = config().id;
    co_return readList<Genre>(*list, HttpRequestOptions{},
        [&](const QJsonObject &json) { return genreFromNavidrome(json, serverId); });
}

// --- Details and search ---

QCoro::Task<std::optional<Song>> NavidromeService::songInfo(QString songId)
{
    const NativeAnswer answer = co_await native("GET", QString(u"api/song/" % pathSegment(songId)));
    const QString serverId = config().id;
    // The result is optional by its type, but this method never returns none: an absent body or an
    // unreadable song throws.
    co_return readObject(bodyValue(answer.body), answer.request,
        [&](const QJsonObject &json) { return songFromNavidrome(json, serverId); });
}

QCoro::Task<std::optional<Album>> NavidromeService::albumDetail(QString albumId)
{
    const NativeAnswer answer
        = co_await native("GET", QString(u"api/album/" % pathSegment(albumId)));
    const QString serverId = config().id;
    co_return readObject(bodyValue(answer.body), answer.request,
        [&](const QJsonObject &json) { return albumFromNavidrome(json, serverId); });
}

// Joins two answers: the artist itself from the native API, then the biography and similar artists
// from Subsonic. The second request must succeed for the method to return an artist.
QCoro::Task<std::optional<Artist>> NavidromeService::artistDetail(QString artistId)
{
    const QString serverId = config().id;
    Artist artist;
    // A fallback with just the origin and the id. It is used when the native answer has another
    // status than 200, so that the biography and similar artists can still be returned for that
    // id.
    artist.setOrigin(MusicServerType::navidrome, serverId);
    artist.itemId = artistId;
    const NativeAnswer answer
        = co_await native("GET", QString(u"api/artist/" % pathSegment(artistId)));
    if (answer.status == 200)
        artist = readObject(bodyValue(answer.body), answer.request,
            [&](const QJsonObject &json) { return artistFromNavidrome(json, serverId); });

    const HttpQuery params = subsonicAuth() + HttpQuery{{QStringLiteral("id"), artistId}};
    const auto [status, response] = co_await subsonic(QStringLiteral("getArtistInfo"), params);
    // Gives none even when the native request has already delivered the artist.
    if (status != 200)
        co_return std::nullopt;
    const QJsonValue infoValue = response.value(QStringLiteral("artistInfo"));
    if (!infoValue.isObject())
        throw responseParseFailure(HttpRequestOptions{}, QStringLiteral("\"artistInfo\" missing"));
    const QJsonObject info = infoValue.toObject();
    artist.biography = jsonText(info, QStringLiteral("biography"));
    QList<Artist> similar;
    const QJsonValue similarValue = info.value(QStringLiteral("similarArtist"));
    // An absent or null member leaves the list of similar artists empty. A member that is present
    // but not a list throws in readList().
    if (!similarValue.isUndefined() && !similarValue.isNull())
        similar = readList<Artist>(similarValue, HttpRequestOptions{},
            [&](const QJsonObject &json) { return artistFromSubsonicJson(json, serverId); });
    artist.similarArtists = similar;
    co_return artist;
}

QCoro::Task<SearchResult> NavidromeService::search(SearchQuery query)
{
    SongListQuery songs;
    // A size of 0 lifts the page limit in all three searches, as the range becomes 0 to 0 for any
    // page number.
    songs.size = 0;
    songs.keyword = query.query;
    songs.sorts = {SortOption{Sort::title, false}};
    AlbumListQuery albumQuery;
    albumQuery.size = 0;
    albumQuery.keyword = query.query;
    albumQuery.sorts = {SortOption{Sort::title, false}};
    ArtistListQuery artistQuery;
    artistQuery.keyword = query.query;
    artistQuery.size = 0;

    // The same text is matched against the song title, the album name and the artist name. The
    // three tasks are created first and then awaited together, so the result is put together once
    // all of them are done.
    auto songTask = songList(std::move(songs));
    auto albumTask = albums(std::move(albumQuery));
    auto artistTask = artistsWithRole(std::move(artistQuery), QStringLiteral("artist"));

    auto all = awaitAll(std::move(songTask), std::move(albumTask), std::move(artistTask));
    const auto [songPage, albumPage, artistPage] = co_await all;
    co_return SearchResult{songPage.items, albumPage.items, artistPage.items};
}

// --- Playlists ---

QCoro::Task<PagedResult<Playlist>> NavidromeService::playlists(qint64 size)
{
    HttpQuery params{{QStringLiteral("_start"), QStringLiteral("0")},
        {QStringLiteral("_end"), number(size)}, {QStringLiteral("_sort"), QStringLiteral("name")}};
    auto page = nativeList<Playlist>(QStringLiteral("api/playlist"), std::move(params), 1, size,
        playlistFromNavidrome, EmptyBody::isEmptyList);
    co_return co_await page;
}

QCoro::Task<std::optional<Playlist>> NavidromeService::playlistInfo(QString playlistId)
{
    const NativeAnswer answer
        = co_await native("GET", QString(u"api/playlist/" % pathSegment(playlistId)));
    const QJsonValue body = bodyValue(answer.body);
    // An absent body means there is no such playlist and gives none, where songInfo() would throw.
    // The random order in playlistSongs() relies on this.
    if (body.isNull())
        co_return std::nullopt;
    const QString serverId = config().id;
    co_return readObject(body, answer.request,
        [&](const QJsonObject &json) { return playlistFromNavidrome(json, serverId); });
}

QCoro::Task<PagedResult<Song>> NavidromeService::playlistSongs(PlaylistSongsQuery query)
{
    // The first sort option is the one that counts, and any further ones are ignored.
    SortOption sort
        = query.sorts.isEmpty() ? SortOption{Sort::recentAdd, true} : query.sorts.first();
    qint64 start = query.size * (query.page - 1);
    qint64 end = query.size * query.page;
    bool shuffle = false;
    // A random order is made here: one stretch of the playlist is chosen at random, fetched in a
    // fixed order and then shuffled. The playlist is read first because its song count is needed
    // to place that stretch.
    if (sort.sort == Sort::random) {
        const auto playlist = co_await playlistInfo(query.playlistId);
        if (!playlist || playlist->songCount == 0)
            co_return PagedResult<Song>{{}, std::nullopt, query.page, query.size};
        if (playlist->songCount - query.size > 0) {
            // With 100 songs and a size of 30, the start is drawn from 0 to 69, as the upper bound
            // is exclusive, and the end is 30 higher, so the range stays within the playlist. A
            // playlist no longer than the size skips this and keeps the range of the requested
            // page.
            start = QRandomGenerator::global()->bounded(playlist->songCount - query.size);
            end = start + query.size;
        }
        // Sorting by id gives the chosen range a stable meaning on the server. The shuffle after
        // the request then supplies the random order.
        sort = SortOption{Sort::id, false};
        shuffle = true;
    }
    HttpQuery params{{QStringLiteral("_end"), number(end)},
        {QStringLiteral("_order"), sort.orderText(MusicServerType::navidrome)},
        {QStringLiteral("_sort"), sortFieldFor(sort.sort, MusicServerType::navidrome)},
        {QStringLiteral("_start"), number(start)},
        {QStringLiteral("playlist_id"), query.playlistId}};
    // Reads a track like a song and then replaces its id with "mediaFileId", so that the result
    // names the song and not its entry in the playlist. The exception thrown here becomes a parse
    // failure in readList().
    const auto readTrack = [](const QJsonObject &json, const QString &serverId) {
        Song song = songFromNavidrome(json, serverId);
        const QJsonValue mediaFileId = json.value(QStringLiteral("mediaFileId"));
        if (!mediaFileId.isString())
            throw ModelReadError(QStringLiteral("playlist track: \"mediaFileId\" missing"));
        song.id = mediaFileId.toString();
        return song;
    };
    auto page
        = nativeList<Song>(QString(u"api/playlist/" % pathSegment(query.playlistId) % u"/tracks"),
            std::move(params), query.page, query.size, readTrack, EmptyBody::fails);
    PagedResult<Song> result = co_await page;
    if (shuffle)
        std::shuffle(result.items.begin(), result.items.end(), *QRandomGenerator::global());
    co_return result;
}

QCoro::Task<std::optional<QString>> NavidromeService::createPlaylist(CreatePlaylistRequest request)
{
    if (!loggedIn())
        co_return std::nullopt;
    // An absent comment is sent as an explicit null, while changePlaylistItems() leaves the member
    // out.
    QJsonObject body{{QStringLiteral("name"), request.name},
        {QStringLiteral("comment"), request.comment ? QJsonValue(*request.comment) : QJsonValue()},
        {QStringLiteral("public"), request.isPublic}};
    const NativeAnswer answer
        = co_await native("POST", QStringLiteral("api/playlist"), {}, QJsonDocument(body));
    // Success is judged by the returned id and not by the status. For a body that is not an
    // object, object() is empty, so this line is harmless and the test below throws.
    const QJsonValue id = answer.body.object().value(QStringLiteral("id"));
    if (!answer.body.isObject() || !id.isString())
        throw responseParseFailure(answer.request, QStringLiteral("\"id\" missing"));
    co_return id.toString();
}

// Applies one kind of change per call: songs to add come first, then entries to remove, then the
// name. When songs are added, the removals and the name in the same request are not looked at, so
// a caller needs separate calls for them.
QCoro::Task<bool> NavidromeService::changePlaylistItems(PlaylistChange change)
{
    if (!loggedIn())
        co_return false;
    constexpr qsizetype batch = 25;
    const QString tracks = QString(u"api/playlist/" % pathSegment(change.playlistId) % u"/tracks");
    if (!change.songIdsToAdd.isEmpty()) {
        // Sixty songs go out as 25, 25 and 10, one request after the other, which keeps their
        // order. If a later request throws, the earlier batches stay in the playlist.
        for (qsizetype first = 0; first < change.songIdsToAdd.size(); first += batch) {
            QJsonArray ids;
            for (const QString &id : change.songIdsToAdd.mid(first, batch))
                ids.append(id);
            const QJsonDocument body(QJsonObject{{QStringLiteral("ids"), ids}});
            co_await native("POST", tracks, {}, body);
        }
        co_return true;
    }
    if (!change.indexesToRemove.isEmpty()) {
        // The server numbers the entries again after each call: the highest go first, so the
        // numbers of a later call still name the entries they named before.
        QList<qint64> entries = change.indexesToRemove;
        std::sort(entries.begin(), entries.end(), std::greater<>());
        // std::unique drops only neighbouring duplicates, so it depends on the sort before it: 3,
        // 40, 3, 7 becomes 40, 7, 3. Without this step a repeated number in a later batch could
        // hit an entry that has moved into that place.
        entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
        for (qsizetype first = 0; first < entries.size(); first += batch) {
            HttpQuery ids;
            for (qint64 entry : entries.mid(first, batch))
                ids.append({QStringLiteral("id"), number(entry)});
            co_await native("DELETE", tracks, ids);
        }
        co_return true;
    }
    // The comment and the public mark are sent only along with a name: a change holding just those
    // two passes by this block.
    if (change.name) {
        // Navidrome applies every member present, null included (a null "public" makes the
        // playlist private, a null "comment" clears it): send only what changes.
        QJsonObject body{{QStringLiteral("name"), *change.name}};
        if (change.comment)
            body.insert(QStringLiteral("comment"), *change.comment);
        if (change.isPublic)
            body.insert(QStringLiteral("public"), *change.isPublic);
        const NativeAnswer answer = co_await native("PUT",
            QString(u"api/playlist/" % pathSegment(change.playlistId)), {}, QJsonDocument(body));
        co_return answer.status == 200;
    }
    // Nothing to change counts as success, and no request is made.
    co_return true;
}

QCoro::Task<bool> NavidromeService::deletePlaylist(QString playlistId)
{
    if (!loggedIn())
        co_return false;
    const NativeAnswer answer
        = co_await native("DELETE", QString(u"api/playlist/" % pathSegment(playlistId)));
    co_return answer.status == 200;
}

// --- Radio and lyrics ---

QCoro::Task<PagedResult<RadioStation>> NavidromeService::radioStations(RadioStationQuery query)
{
    // The page size is fixed, so page 2 asks for 200 to 400.
    constexpr qint64 pageSize = 200;
    const PagedResult<RadioStation> empty{{}, std::nullopt, 1, pageSize};
    if (!loggedIn())
        co_return empty;
    try {
        HttpQuery params{{QStringLiteral("_start"), number((query.page - 1) * pageSize)},
            {QStringLiteral("_end"), number(query.page * pageSize)},
            {QStringLiteral("_sort"), QStringLiteral("name")},
            {QStringLiteral("_order"), QStringLiteral("ASC")}};
        if (query.keyword)
            params.append({QStringLiteral("name"), *query.keyword});
        auto page = nativeList<RadioStation>(QStringLiteral("api/radio"), std::move(params),
            query.page, pageSize, radioStationFromNavidrome, EmptyBody::isEmptyList);
        // Awaited inside the try block on purpose: failures of the request and of the reader
        // surface at this point, and outside the block they would reach the caller.
        co_return co_await page;
    } catch (...) {
        // Radio stations are optional: the list is empty, the reason goes to the log.
        logWarning(QStringLiteral("Navidrome"),
            QStringLiteral("radio stations failed: ") + errorText(std::current_exception()));
    }
    co_return empty;
}

// Reads the song again and returns each entry of its lyrics list. It is stricter than
// navidromeLyricsToLrc(): plain lyrics that are not a JSON list throw here and are not passed
// through.
QCoro::Task<QList<LyricsInfo>> NavidromeService::lyrics(LyricsQuery query)
{
    const NativeAnswer answer
        = co_await native("GET", QString(u"api/song/" % pathSegment(query.songId)));
    if (!answer.body.isObject())
        throw responseParseFailure(answer.request, QStringLiteral("an object was expected"));
    const QJsonValue member = answer.body.object().value(QStringLiteral("lyrics"));
    if (member.isUndefined() || member.isNull())
        co_return QList<LyricsInfo>{};
    if (!member.isString())
        throw responseParseFailure(answer.request, QStringLiteral("\"lyrics\" is not a text"));
    // An empty text is how a song without lyrics looks on servers that store them as text.
    if (member.toString().trimmed().isEmpty())
        co_return QList<LyricsInfo>{};
    const QJsonDocument entries = QJsonDocument::fromJson(member.toString().toUtf8());
    if (!entries.isArray())
        throw responseParseFailure(answer.request, QStringLiteral("\"lyrics\" is not a list"));
    // Capturing the query by reference is sound because readList() runs to its end without
    // suspending, while the coroutine still holds the query.
    co_return readList<LyricsInfo>(entries.array(), answer.request, [&](const QJsonObject &json) {
        return lyricsFromNavidrome(json, query.artist, query.songId, query.title);
    });
}

// --- Addresses, marks, play reports ---

QCoro::Task<std::optional<QString>> NavidromeService::coverUrl(CoverUrlQuery query)
{
    if (query.type == CoverType::playlist && !supportsPlaylistCoverArt())
        co_return std::nullopt;
    // The item's own id comes first and the cover id is the second choice. With neither, the
    // address is built with an empty id.
    const QString id = query.itemId.value_or(query.coverArtId.value_or(QString()));
    co_return subsonicAddress(
        QStringLiteral("getCoverArt"), subsonicAuth() + HttpQuery{{QStringLiteral("id"), id}});
}

// Nothing is requested here: the caller gets an address with the login parameters in it and opens
// the stream itself.
QCoro::Task<QString> NavidromeService::streamUrl(StreamUrlQuery query)
{
    co_return subsonicAddress(QStringLiteral("stream"),
        subsonicAuth() + subsonicStreamQuery(query.songId, query.format, query.quality));
}

QCoro::Task<bool> NavidromeService::star(ItemTarget target)
{
    if (!loggedIn())
        co_return false;
    const HttpQuery params = subsonicAuth() + subsonicTargetQuery(target);
    // The answer is not examined further: true means that the request went through and its body
    // was a Subsonic response, as in unstar(). setRating() also compares the status.
    co_await subsonic(QStringLiteral("star"), params);
    co_return true;
}

QCoro::Task<bool> NavidromeService::unstar(ItemTarget target)
{
    if (!loggedIn())
        co_return false;
    const HttpQuery params = subsonicAuth() + subsonicTargetQuery(target);
    co_await subsonic(QStringLiteral("unstar"), params);
    co_return true;
}

QCoro::Task<bool> NavidromeService::setRating(int rating, ItemTarget target)
{
    if (!loggedIn())
        co_return false;
    const QString id = subsonicRatingId(target);
    const HttpQuery params = subsonicAuth()
        + HttpQuery{{QStringLiteral("id"), id}, {QStringLiteral("rating"), number(rating)}};
    const auto [status, response] = co_await subsonic(QStringLiteral("setRating"), params);
    Q_UNUSED(response);
    co_return status == 200;
}

QCoro::Task<void> NavidromeService::reportPlayState(PlayStateReport report)
{
    if (!loggedIn())
        co_return;
    // The previous session and the new report together decide whether this is worth sending. When
    // they do not, the stored session also stays as it was.
    if (!reasonForScrobble(m_session, report))
        co_return;
    // Stored before the request goes out, so the next report is compared with this one even if
    // sending it fails. A report not marked to be remembered is sent without altering the session.
    if (report.remember)
        m_session
            = PlayingSession{report.songId, report.isPlaying, false, report.position, report.speed};
    HttpQuery params{{QStringLiteral("id"), report.songId},
        {QStringLiteral("submission"),
            report.submission ? QStringLiteral("True") : QStringLiteral("False")}};
    params += subsonicAuth();
    // Sent only when the report has a time of its own.
    if (report.time)
        params.append({QStringLiteral("time"), number(*report.time)});
    co_await subsonic(QStringLiteral("scrobble"), params);
}
