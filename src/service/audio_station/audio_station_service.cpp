/*
 * Implements a music service on top of the Audio Station web API: it logs in, keeps the session
 * alive, finds the server through QuickConnect, and turns JSON answers into the program's songs,
 * albums, artists, playlists and lyrics. Library requests build a Call and pass it to call(),
 * which looks up the API's path in the map loaded by apiPath(), sends the request, and on an ended
 * session renews it through refreshToken() and repeats once. Both login routes write their result
 * into the one shared credential through storeSession(), and credentialHeaders() reads it back for
 * later requests. connect() decides between a ping of the current address, a new login and a host
 * lookup. streamUrl() and coverUrl() send nothing: they build addresses from the stored session id
 * and whatever paths are already known.
 */
#include "service/audio_station/audio_station_service.h"

#include "core/async/error_text.h"
#include "core/log/app_logger.h"
#include "core/util/utils.h"
#include "service/audio_station/audio_station_readers.h"
#include "service/config/music_server_settings.h"
#include "service/model/model_read_error.h"
#include "service/ms_error_info.h"
#include "service/service_log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <algorithm>
#include <random>
#include <stdexcept>

namespace {

// Relative paths, joined directly onto an address, so the address in front of them has to end with
// a slash.
const QString webapi = QStringLiteral("webapi/");
const QString pingPath = QStringLiteral("webman/pingpong.cgi");
// The extra fields asked for with songs. Playlist answers nest their songs one level deeper, so
// the same three fields need the "songs_" prefix there, and the two sets cannot be swapped.
const QString songsSet = QStringLiteral("song_tag,song_audio,song_rating");
const QString playlistSongsSet
    = QStringLiteral("songs_song_tag,songs_song_audio,songs_song_rating");
const QString ratingSet = QStringLiteral("avg_rating");

QString number(qint64 value)
{
    return QString::number(value);
}

// A filter is sent only when it is given.
void addIfGiven(HttpQuery &parameters, const char *key, const std::optional<QString> &value)
{
    // Presence is what counts, not content: a value that is given but empty is still sent.
    if (value)
        parameters.append({QLatin1String(key), *value});
}

// The web API's codes of a session that has ended: timed out, pushed out by another login,
// unknown. DSM reports them in an answer with status 200, never as a 401.
bool sessionEnded(const std::exception_ptr &error)
{
    // An error that carries no service information counts as not ended, so call() passes it on
    // without trying a new login.
    const auto info = msErrorInfo(error);
    return info && info->type == MSExceptionType::serverError
        && (info->code == u"SU_106" || info->code == u"SU_107" || info->code == u"SU_119");
}

// Takes the answer as already decoded JSON when the client delivered it that way, and otherwise
// parses the raw body. A body that is not a JSON object gives an empty object rather than an
// error, so callers notice a bad answer by its missing members.
QJsonObject bodyObject(const HttpResponse &response)
{
    if (response.data.metaType() == QMetaType::fromType<QJsonValue>()
        && response.data.value<QJsonValue>().isObject())
        return response.data.value<QJsonValue>().toObject();
    return QJsonDocument::fromJson(response.body).object();
}

// Follows the keys down through nested objects. A missing key and a step into something that is
// not an object both end as Undefined, so callers need one type check at the end instead of one
// for each level.
QJsonValue at(const QJsonObject &json, std::initializer_list<const char *> path)
{
    QJsonValue value = json;
    for (const char *key : path) {
        if (!value.isObject())
            return QJsonValue(QJsonValue::Undefined);
        value = value.toObject().value(QLatin1String(key));
    }
    return value;
}

// Reads a total sent either as a number or as text: 128 and "128" both count, while "12a" or a
// missing member gives nullopt. That keeps an unknown total apart from a total of 0.
std::optional<qint64> totalOf(const QJsonValue &value)
{
    if (value.isDouble())
        return wholeNumberOf(value.toDouble());
    if (value.isString()) {
        bool ok = false;
        const qint64 parsed = value.toString().toLongLong(&ok);
        if (ok)
            return parsed;
    }
    return std::nullopt;
}

// The entries of a list member; an entry that cannot be read is left out with one log line, so
// one odd item never empties a whole page.
template <typename T, typename Read> QList<T> readEntries(const QJsonValue &list, Read read)
{
    QList<T> items;
    // A missing list is treated like an empty one, because a member that does not exist is not an
    // array either.
    if (!list.isArray())
        return items;
    const QJsonArray array = list.toArray();
    for (qsizetype i = 0; i < array.size(); ++i) {
        try {
            if (!array.at(i).isObject())
                throw ModelReadError(QStringLiteral("not an object"));
            // The reader gets the entry's place in the server's list, not in the result. If the
            // second of three entries is unreadable, the others are still read with 0 and 2, which
            // keeps positions derived from the index right.
            items.append(read(array.at(i).toObject(), i));
        } catch (const ModelReadError &error) {
            serviceLog(LogLevel::warning,
                QStringLiteral("skipped an unreadable Audio Station entry: ")
                    % QString::fromUtf8(error.what()));
        }
    }
    return items;
}

// Album lists sort by "name" where the common field says "title" (or "album").
SortParameters albumOrder(const QList<SortOption> &sorts)
{
    // When the given sorts have no counterpart in the web API, the list falls back to name order,
    // so an album request has a valid order in every case.
    SortParameters order
        = audioStationSortParameters(sorts, false)
              .value_or(SortParameters{QStringLiteral("name"), QStringLiteral("ASC")});
    if (order.sort == u"title" || order.sort == u"album")
        order.sort = QStringLiteral("name");
    return order;
}

// Song lists know no add-time order (the title order stands in) and sort artists by "artist".
std::optional<SortParameters> songOrder(const QList<SortOption> &sorts)
{
    // The result may be empty, unlike in albumOrder(); songList() and folders() each supply their
    // own fallback for that.
    std::optional<SortParameters> order = audioStationSortParameters(sorts, true);
    if (order && order->sort == u"time")
        order->sort = QStringLiteral("title");
    else if (order && order->sort == u"display_artist")
        order->sort = QStringLiteral("artist");
    return order;
}

// Replaces an empty choice before the order is translated, so the translation gets at least one
// option to work with.
QList<SortOption> orDefault(const QList<SortOption> &sorts)
{
    return sorts.isEmpty() ? QList<SortOption>{SortOption{Sort::recentAdd, true}} : sorts;
}

// A name in an address, encoded as a URI component.
QString component(const std::optional<QString> &text)
{
    // The listed characters stay as they are, the other reserved ones are escaped: "A&B (Live)"
    // becomes "A%26B%20(Live)". Without this an ampersand in an album title would start a new
    // parameter. The encoded text is plain ASCII, so the Latin-1 conversion loses nothing, and a
    // missing name gives an empty component.
    return QString::fromLatin1(QUrl::toPercentEncoding(text.value_or(QString()), "!'()*"));
}

} // namespace

// The one place that decides what a login sends, shared by loginRequest(), the renewal in
// refreshToken() and credentialData(), so the three cannot drift apart.
HttpQuery audioStationLoginFields(const ServerCredential &credential)
{
    const MusicServerSettings &settings = settingsOf(credential);
    HttpQuery fields{
        {QStringLiteral("account"), credential.username},
        // The device token of an earlier two-factor login replaces the password, never both.
        {QStringLiteral("passwd"), credential.token ? *credential.token : credential.password},
        {QStringLiteral("api"), QStringLiteral("SYNO.API.Auth")},
        {QStringLiteral("session"), QStringLiteral("audiostation")},
        {QStringLiteral("version"), QStringLiteral("6")},
        {QStringLiteral("method"), QStringLiteral("login")},
        {QStringLiteral("device_name"), settings.deviceName},
        {QStringLiteral("enable_device_token"), QStringLiteral("yes")},
    };
    if (credential.otpCode)
        fields.append({QStringLiteral("otp_code"), *credential.otpCode});
    // The remembered device id goes along with the login, so that the server can recognise a
    // device it has already registered.
    if (credential.audioStationToken && credential.audioStationToken->did)
        fields.append({QStringLiteral("device_id"), *credential.audioStationToken->did});
    return fields;
}

// Builds the headers from the credential as it is at this moment. They are a snapshot: after a
// login they have to be built again, which is why refreshToken() hands new ones back to call().
HttpHeaders AudioStationService::credentialHeaders(const ServerCredential &credential) const
{
    QString cookie = credential.cookies.value_or(QString());
    // The device id is put in front of the stored cookies unless they already carry one. Cookies
    // "id=abc" with the did "xyz" become "did=xyz; id=abc".
    if (credential.audioStationToken && credential.audioStationToken->did
        && !cookie.contains(QStringLiteral("did=")))
        cookie = QStringLiteral("did=") % *credential.audioStationToken->did % QStringLiteral("; ")
            % cookie;
    HttpHeaders headers;
    headers.set("cookie", credentialHeaderValue(cookie));
    headers.set("content-type", "application/x-www-form-urlencoded");
    return headers;
}

QVariantMap AudioStationService::credentialData(const ServerCredential &credential) const
{
    QVariantMap data;
    // The field names are distinct, so turning the list into a map loses no entry, only the order.
    for (const auto &[key, value] : audioStationLoginFields(credential))
        data.insert(key, value);
    return data;
}

AudioStationService::AudioStationService(const ServerConfig &config, MusicServiceClients clients)
    : MusicService(config, std::move(clients))
{
}

PingRequest AudioStationService::pingRequest() const
{
    return PingRequest{QStringLiteral("webman/pingpong.cgi?quickconnect=true"), std::nullopt};
}

// Gives access to the live credential, so changes made through the reference are changes to the
// service's own login data. Throws NullValueError when there is none, which spares the callers a
// null check.
ServerCredential &AudioStationService::requireCredential()
{
    ServerCredential *current = credential();
    if (!current)
        throw NullValueError();
    return *current;
}

// The common way out through the main client. The session renewal deliberately does not use it but
// goes to the second client directly.
QCoro::Task<HttpResponse> AudioStationService::send(HttpRequestOptions options)
{
    co_return co_await client()->request(std::move(options));
}

// --- API map and the form of a call ---

QCoro::Task<std::optional<QString>> AudioStationService::apiPath(QString name)
{
    // The map is fetched on first need and then kept. A failed or malformed answer throws before
    // the assignment, so nothing wrong is remembered and the next call asks again.
    if (!m_apiMap) {
        HttpRequestOptions options;
        options.baseUrl = baseUrl();
        options.path = webapi + QStringLiteral("query.cgi");
        options.query = {{QStringLiteral("api"), QStringLiteral("SYNO.API.Info")},
            {QStringLiteral("version"), QStringLiteral("1")},
            {QStringLiteral("method"), QStringLiteral("query")},
            {QStringLiteral("query"), QStringLiteral("all")}};
        options.extra = toJson();
        // The options are moved into the request, so a copy has to stay behind for the error that
        // names the request.
        const HttpRequestOptions sent = options;
        const HttpResponse response = co_await send(std::move(options));
        const QJsonValue data = bodyObject(response).value(QStringLiteral("data"));
        if (!data.isObject())
            throw responseParseFailure(sent, QStringLiteral("\"data\" missing"));
        m_apiMap = data.toObject();
    }
    // The pointer into the temporary UTF-8 text is valid only until the end of this statement,
    // which is long enough because at() uses it at once. Splitting the line in two would leave it
    // dangling. An API the server does not list gives nullopt.
    const QJsonValue path = at(*m_apiMap, {name.toUtf8().constData(), "path"});
    co_return path.isString() ? std::optional(path.toString()) : std::nullopt;
}

// The counterpart of apiPath() that does not wait or send: it looks at the map if that is loaded
// and otherwise takes the given usual path. It suits code that must not trigger a request, such as
// building a cover address.
QString AudioStationService::knownPath(const char *api, const char *fallback) const
{
    if (m_apiMap) {
        const QJsonValue path = at(*m_apiMap, {api, "path"});
        if (path.isString())
            return path.toString();
    }
    return QString::fromLatin1(fallback);
}

// Runs one web API call and returns its "data" object with the options that were really sent.
// There are three outcomes to tell apart: nullopt means the server does not offer the API, an
// exception means the request failed, and an Answer means it succeeded, even if its data is empty.
QCoro::Task<std::optional<AudioStationService::Answer>> AudioStationService::call(Call call)
{
    const std::optional<QString> path = co_await apiPath(call.api);
    if (!path)
        co_return std::nullopt;
    // Taken only after the wait for the path, since the credential may have changed or gone while
    // the coroutine was suspended.
    const ServerCredential &current = requireCredential();
    HttpQuery parameters{{QStringLiteral("api"), call.api}, {QStringLiteral("method"), call.method},
        {QStringLiteral("version"), call.version}};
    // Most listings want the whole library. Calls that have no use for the field, or set a library
    // of their own, switch it off so that it is not sent twice.
    if (call.library)
        parameters.append({QStringLiteral("library"), QStringLiteral("all")});
    parameters += call.parameters;

    HttpRequestOptions options;
    options.method = call.post ? "POST" : "GET";
    options.baseUrl = baseUrl();
    options.path = webapi + *path;
    // The same parameters travel either as a form body or in the address, so a call can change its
    // method without changing how its parameters are built.
    if (call.post)
        options.body = HttpBody::formFields(parameters);
    else
        options.query = parameters;
    options.headers = credentialHeaders(current);
    options.extra = toJson();

    // C++ does not allow co_await inside a catch handler. The failure is therefore parked here,
    // and the renewal, which has to wait, happens after the handler has ended.
    std::exception_ptr error;
    std::optional<HttpResponse> response;
    try {
        // The options are copied here, not moved, because the repeat and the returned Answer still
        // need them.
        response = co_await send(options);
    } catch (const HttpFailure &) {
        error = std::current_exception();
    }
    if (error && sessionEnded(error)) {
        const ReloginResult renewed = co_await refreshToken();
        if (renewed) {
            // The first request's headers belong to the ended session, so the renewed ones must be
            // merged in before the repeat.
            options.headers.merge(renewed->headers);
            // The one repeat: a second failure reaches the caller as it is.
            response = co_await send(options);
            // Reached only when the repeat succeeded. Without clearing it, the old session error
            // would be thrown below in spite of the good answer.
            error = nullptr;
        }
    }
    if (error)
        std::rethrow_exception(error);
    // A missing "data" member becomes an empty object. Calls that change something can thus
    // succeed without returning data, and their callers only check that an answer exists.
    const QJsonValue data = bodyObject(*response).value(QStringLiteral("data"));
    co_return Answer{options, data.toObject()};
}

// --- Login and session ---

void AudioStationService::storeSession(const HttpResponse &response, const QJsonObject &data)
{
    ServerCredential &current = requireCredential();
    AudioStationToken fresh;
    try {
        fresh = audioStationTokenFromLogin(data);
    } catch (const ModelReadError &readError) {
        throw responseParseFailure(response.request, QString::fromUtf8(readError.what()));
    }
    if (!current.audioStationToken) {
        current.audioStationToken = fresh;
    } else {
        // The session id is replaced on each login, but the device id only when the answer brings
        // a new one. Overwriting it with nothing would make later logins and cookies lose the
        // remembered device.
        current.audioStationToken->sid = fresh.sid;
        if (fresh.did)
            current.audioStationToken->did = fresh.did;
    }
    QList<QByteArray> setCookies;
    // An answer may set several cookies, each in its own header, and header names are not
    // case-sensitive. All of them are collected before the cookie text is made.
    for (const auto &[name, value] : response.headers)
        if (name.compare("set-cookie", Qt::CaseInsensitive) == 0)
            setCookies.append(value);
    if (const std::optional<QString> cookies = audioStationCookieText(setCookies)) {
        current.cookies = cookies;
        // The token had stood in for the password. Once the login has produced cookies it is used
        // up, and the next login sends the password again.
        current.token.reset();
        settingsChanged();
    }
}

// Performs the interactive login through the main client. It returns false only when the server
// lists no login API; a refused login is thrown, so that the caller can see for instance that a
// second factor is needed.
QCoro::Task<bool> AudioStationService::loginRequest()
{
    const std::optional<QString> path = co_await apiPath(QStringLiteral("SYNO.API.Auth"));
    if (!path)
        co_return false;
    ServerCredential &current = requireCredential();
    HttpRequestOptions options;
    options.method = "POST";
    options.baseUrl = baseUrl();
    options.path = webapi + *path;
    options.headers = credentialHeaders(current);
    // The form has to be filled before the one-time code is cleared below, or the code would never
    // be sent.
    options.body = HttpBody::formFields(audioStationLoginFields(current));
    options.extra = typeOnlyJson();
    // A one-time code is good for one attempt: it is not kept for the next login.
    const bool sentCode = current.otpCode.has_value();
    current.otpCode.reset();

    // Parked as in call(), and rethrown once the credential has been brought up to date.
    std::exception_ptr error;
    std::optional<HttpResponse> response;
    try {
        response = co_await send(std::move(options));
    } catch (const HttpFailure &) {
        error = std::current_exception();
    }
    if (error) {
        // The server's request for a second factor can carry a token. It is kept in the
        // credential, and audioStationLoginFields() sends it in place of the password on the next
        // attempt, together with the code entered by then. An empty token clears an older one.
        if (const auto info = msErrorInfo(error);
            info && info->type == MSExceptionType::twoFactorRequired) {
            const QString token = info->data.toString();
            requireCredential().token
                = token.isEmpty() ? std::nullopt : std::optional<QString>(token);
        }
        // The code is gone from the credential even though the login failed, and that change has
        // to be announced too.
        if (sentCode)
            settingsChanged();
        std::rethrow_exception(error);
    }
    // Comes before the expiry and the logged-in state: if the session data cannot be read, this
    // throws and the service is not marked as logged in.
    storeSession(*response, bodyObject(*response).value(QStringLiteral("data")).toObject());
    // The expiry is counted from the local clock at the time of the answer. connect() uses it to
    // decide whether a ping is enough.
    setSessionExpiry(timers()->now().addSecs(sessionLength.count()));
    setLoggedIn(true);
    co_return true;
}

// Renews an ended session and returns options whose headers carry the new one. A failed renewal is
// logged and reported as nullopt, so call() can go on to throw the original session error instead
// of the renewal's.
QCoro::Task<MusicService::ReloginResult> AudioStationService::refreshToken()
{
    if (!credential())
        co_return std::nullopt;
    try {
        // Waiting for the path also makes sure the API map is loaded. The renewal below reads it
        // with knownPath(), which does not fetch it.
        const std::optional<QString> path = co_await apiPath(QStringLiteral("SYNO.API.Auth"));
        if (!path)
            co_return std::nullopt;
        // The renewal captures nothing but the service: a coroutine lambda's captures live in
        // the closure, which may end before the coroutine does.
        co_return co_await sharedRelogin([this]() -> QCoro::Task<ReloginResult> {
            ServerCredential &current = requireCredential();
            HttpRequestOptions options;
            options.method = "POST";
            options.baseUrl = baseUrl();
            options.path = webapi + knownPath("SYNO.API.Auth", "auth.cgi");
            options.headers = credentialHeaders(current);
            options.body = HttpBody::formFields(audioStationLoginFields(current));
            const HttpRequestOptions sent = options;
            const HttpResponse response = co_await secondClient()->request(std::move(options));
            const QJsonObject body = QJsonDocument::fromJson(response.body).object();
            // The second client has no interceptor: a refused login must not pass for a new
            // session.
            if (body.value(QStringLiteral("success")) != QJsonValue(true))
                throw responseParseFailure(sent, QStringLiteral("the login was refused"));
            storeSession(response, body.value(QStringLiteral("data")).toObject());
            HttpRequestOptions renewed;
            // Built after storeSession(), so they contain the new cookies. Only the headers of
            // these options are filled in, since they are merged into a request that already has
            // the rest.
            renewed.headers = credentialHeaders(requireCredential());
            co_return renewed;
        });
    } catch (...) {
        serviceLog(LogLevel::warning,
            QStringLiteral("Audio Station session renewal failed: ")
                % errorText(std::current_exception()));
    }
    co_return std::nullopt;
}

// Checks that a server answers at the given address. The content of the answer is not looked at:
// the result is true or the request throws, so callers have to handle failure as an exception. The
// address must end with a slash.
QCoro::Task<bool> AudioStationService::ping(QString base)
{
    HttpRequestOptions options;
    options.path = base + pingPath;
    options.query = {{QStringLiteral("quickconnect"), QStringLiteral("true")}};
    options.extra = toJson();
    options.responseType = HttpResponseType::text;
    co_await send(std::move(options));
    co_return true;
}

// Has two uses. With an address it only tests that address and reports any failure as false,
// leaving the session alone. Without one it brings the service into a connected state, by a ping
// while the session should still be valid and by a login otherwise.
QCoro::Task<bool> AudioStationService::connect(std::optional<QString> url)
{
    if (url) {
        try {
            requireCredential();
            const QString address = *url;
            // Waiting inside the try block is what turns a failed ping into false.
            co_return co_await ping(address);
        } catch (...) {
            co_return false;
        }
    }
    const ServerCredential &current = requireCredential();
    const auto &expiry = sessionExpiry();
    // A ping is enough only if there is a host, a stored session and an expiry that has not
    // passed; an expiry equal to the current time still counts. If one of these is missing, the
    // login below runs.
    if (!config().hosts.empty() && current.audioStationToken && expiry
        && !(*expiry < timers()->now())) {
        std::exception_ptr error;
        try {
            const QString address = baseUrl();
            co_return co_await ping(address);
        } catch (const HttpFailure &) {
            error = std::current_exception();
        }
        // A server that answered with an error is reachable, so looking for another address would
        // not help. Only network errors lead on to the choice of a new host.
        if (!isNetworkError(error))
            std::rethrow_exception(error);
        setLoggedIn(false);
        co_return co_await resolveQuickConnect();
    }
    co_return co_await loginStep();
}

// Logs in and, if the address cannot be reached, looks for another one and tries a second time.
// There is no third attempt: an error of the second login goes straight to the caller.
QCoro::Task<bool> AudioStationService::loginStep()
{
    const ServerCredential &current = requireCredential();
    // With nothing but a QuickConnect id there is no address to log in to yet, so the hosts have
    // to be found first.
    if (current.qcId && isBareQuickConnectId(*current.qcId) && config().hosts.empty()) {
        const bool resolved = co_await resolveQuickConnect();
        if (!resolved)
            co_return false;
    }
    std::exception_ptr error;
    try {
        co_return co_await loginRequest();
    } catch (...) {
        error = std::current_exception();
    }
    if (isNetworkError(error)) {
        setLoggedIn(false);
        const bool resolved = co_await resolveQuickConnect();
        if (resolved) {
            setLoggedIn(true);
            co_return co_await loginRequest();
        }
    }
    // Reached for errors that are not network errors, and when no other host was found. The caller
    // then sees why the login failed, not that the search for a host did.
    std::rethrow_exception(error);
}

// --- QuickConnect ---

QCoro::Task<bool> AudioStationService::resolveQuickConnect()
{
    const ServerCredential &current = requireCredential();
    bool lookedUp = false;
    if (current.qcId && isBareQuickConnectId(*current.qcId)) {
        // Copied out of the credential because the lookup suspends, and the credential may change
        // in the meantime.
        const QString id = current.qcId->trimmed();
        const auto info = co_await quickConnectLookup(id, std::nullopt);
        if (!info)
            co_return false;
        std::vector<HostInfo> found;
        for (const QString &url : quickConnectParts(*info))
            found.push_back(HostInfo{url, false, false, std::nullopt});
        config().mergeHosts(found);
        lookedUp = !found.empty();
    }
    // A lookup that found one line has chosen it; otherwise a choice needs two.
    if (config().hosts.size() >= 2 || (lookedUp && config().hosts.size() == 1)) {
        const std::optional<QString> chosen = co_await selectHost();
        if (chosen) {
            setLoggedIn(true);
            co_return true;
        }
    }
    co_return false;
}

// The host is inserted as it is, without encoding. Names that come from an answer are therefore
// checked by lookup() and requestTunnel() before they get here. The port appears only when the
// endpoint sets one.
QString AudioStationService::quickConnectAddress(const QString &host) const
{
    QString address = QStringLiteral("https://") % host;
    if (m_endpoint.port)
        address += QLatin1Char(':') % QString::number(*m_endpoint.port);
    return address % QStringLiteral("/Serv.php");
}

// Starts the search at the given host or, without one, at the global host, with no redirections
// followed yet.
QCoro::Task<std::optional<QuickConnectServerInfo>> AudioStationService::quickConnectLookup(
    QString id, std::optional<QString> host)
{
    const QString first = host.value_or(m_endpoint.globalHost);
    co_return co_await lookup(id, first, 0);
}

// Asks one QuickConnect host about the id. If the answer names another site, the function calls
// itself with that site and returns its result; otherwise it completes the answer with a tunnel if
// needed. Errors are logged and become nullopt, so they do not reach the caller as exceptions.
QCoro::Task<std::optional<QuickConnectServerInfo>> AudioStationService::lookup(
    QString id, QString host, int hops)
{
    std::optional<QuickConnectServerInfo> info;
    try {
        HttpRequestOptions options;
        options.method = "POST";
        options.path = quickConnectAddress(host);
        options.body = HttpBody::jsonValue(QJsonDocument(QJsonObject{{QStringLiteral("version"), 1},
            {QStringLiteral("command"), QStringLiteral("get_server_info")},
            {QStringLiteral("id"), QStringLiteral("dsm")}, {QStringLiteral("serverID"), id},
            {QStringLiteral("get_ca_fingerprints"), true}}));
        options.extra = toJsonWithoutRefresh();
        const HttpRequestOptions sent = options;
        const HttpResponse response = co_await send(std::move(options));
        try {
            info = quickConnectServerInfoFromJson(bodyObject(response));
        } catch (const ModelReadError &readError) {
            throw responseParseFailure(sent, QString::fromUtf8(readError.what()));
        }
        if (info->site) {
            // The next site goes into an address: only a host name, and only a few times.
            if (!isDnsHostName(*info->site))
                throw std::runtime_error("the QuickConnect site is not a host name");
            // Ends the search if sites keep pointing to one another. With a limit of 3, the
            // redirections at hops 0, 1 and 2 are followed and the next one is refused.
            if (hops >= maxSiteHops)
                throw std::runtime_error("too many QuickConnect site redirections");
            const QString site = *info->site;
            co_return co_await lookup(id, site, hops + 1);
        }
    } catch (...) {
        serviceLog(LogLevel::error,
            QStringLiteral("failed to get audio station info: ")
                % errorText(std::current_exception()));
        co_return std::nullopt;
    }
    // Without a relay address there may be no way in from outside, so a tunnel is requested. Only
    // the last host in a chain of sites gets here, because the redirected calls have returned
    // above. If the tunnel fails, the plain answer is still used.
    if (!info->relayUrl) {
        const QString controlHost = info->controlHost;
        const std::optional<QuickConnectServerInfo> tunnel
            = co_await requestTunnel(id, controlHost);
        if (tunnel)
            co_return tunnel;
    }
    co_return info;
}

// Asks the control host to open a relay tunnel and returns the server information that comes with
// it. The tunnel is optional for lookup(), so each failure ends in a log line and nullopt.
QCoro::Task<std::optional<QuickConnectServerInfo>> AudioStationService::requestTunnel(
    QString id, QString controlHost)
{
    serviceLog(LogLevel::debug, QStringLiteral("request audio station proxy: ") % id);
    try {
        if (!isDnsHostName(controlHost))
            throw std::runtime_error("no QuickConnect control host");
        HttpRequestOptions options;
        options.method = "POST";
        options.path = quickConnectAddress(controlHost);
        options.body = HttpBody::jsonValue(
            QJsonDocument(QJsonObject{{QStringLiteral("command"), QStringLiteral("request_tunnel")},
                {QStringLiteral("id"), QStringLiteral("dsm")}, {QStringLiteral("version"), 1},
                {QStringLiteral("serverID"), id},
                {QStringLiteral("platform"), QStringLiteral("MacOSX")}}));
        options.extra = toJsonWithoutRefresh();
        const HttpRequestOptions sent = options;
        const HttpResponse response = co_await send(std::move(options));
        const QJsonObject answer = bodyObject(response);
        const QJsonValue errorNumber = answer.value(QStringLiteral("errno"));
        // Success is known only by this number, so an answer without it is treated as malformed
        // rather than as good.
        if (!errorNumber.isDouble())
            throw responseParseFailure(sent, QStringLiteral("\"errno\" missing"));
        // A positive number is a refusal by the service, logged as a warning with its text. The
        // answer holds no usable hosts then and is not read further.
        if (errorNumber.toInt() > 0) {
            serviceLog(LogLevel::warning,
                QStringLiteral("开启代理失败: ") % number(errorNumber.toInt()) % QLatin1Char(' ')
                    % answer.value(QStringLiteral("errinfo")).toString());
            co_return std::nullopt;
        }
        try {
            co_return quickConnectServerInfoFromJson(answer);
        } catch (const ModelReadError &readError) {
            throw responseParseFailure(sent, QString::fromUtf8(readError.what()));
        }
    } catch (...) {
        serviceLog(LogLevel::error,
            QStringLiteral("failed to request audio station proxy: ")
                % errorText(std::current_exception()));
    }
    co_return std::nullopt;
}

// --- Library ---

QList<Song> AudioStationService::readSongs(const QJsonValue &list, qint64 offset)
{
    const QString serverId = config().id;
    return readEntries<Song>(list, [&](const QJsonObject &json, qsizetype index) {
        return songFromAudioStation(json, offset + index, serverId);
    });
}

QCoro::Task<MusicServerInfo> AudioStationService::serverInfo()
{
    MusicServerInfo info;
    info.type = QStringLiteral("Audio Station");
    info.scanStatus = ScanStatus{false, std::nullopt, 0, std::nullopt};
    const Call webCall{QStringLiteral("SYNO.AudioStation.Info"), QStringLiteral("getinfo"),
        QStringLiteral("1"), {}, false, false};
    const auto answer = co_await call(webCall);
    // If the server does not offer the information API, the result holds just the type, and
    // nothing is stored.
    if (!answer)
        co_return info;
    const QJsonValue versionText = answer->data.value(QStringLiteral("version_string"));
    if (versionText.isString()) {
        info.serverVersion = versionText.toString();
    } else {
        // Without a ready-made text the version is put together from its parts: 3, 5 and 4017 give
        // "3.5.4017".
        const QJsonObject version = answer->data.value(QStringLiteral("version")).toObject();
        QStringList parts;
        for (const char *key : {"major", "minor", "build"})
            parts.append(version.value(QLatin1String(key)).toVariant().toString());
        info.serverVersion = parts.join(QLatin1Char('.'));
    }
    // The number of songs is found by asking for a single song and reading the total that comes
    // with the page. If that request fails, the information is still returned, without a new
    // count.
    SongsPage one;
    one.end = 1;
    const std::optional<QJsonObject> page = co_await songsPage(one);
    if (page)
        info.scanStatus->count = totalOf(page->value(QStringLiteral("total")));
    storeServerInfo(info);
    co_return info;
}

QCoro::Task<PagedResult<Album>> AudioStationService::albums(AlbumListQuery query)
{
    const QList<SortOption> sorts = orDefault(query.sorts);
    // The web API has no order by plays.
    if (audioStationCannotSortAlbums(sorts))
        co_return PagedResult<Album>::empty(query.size);
    const SortParameters order = albumOrder(sorts);
    // Pages count from 1, so page 3 with 50 entries starts at offset 100. A size of 0 means no
    // limit: the limit is left out and the offset becomes 0.
    HttpQuery parameters{{QStringLiteral("sort_by"), order.sort},
        {QStringLiteral("sort_direction"), order.order}, {QStringLiteral("additional"), ratingSet},
        {QStringLiteral("offset"), number(query.size * (query.page - 1))}};
    if (query.size > 0)
        parameters.append({QStringLiteral("limit"), number(query.size)});
    // The web API filters by artist name, so the id passed in here is sent as a name.
    addIfGiven(parameters, "artist", query.artistId);
    addIfGiven(parameters, "filter", query.keyword);
    addIfGiven(parameters, "genre", query.genre);
    const Call webCall{QStringLiteral("SYNO.AudioStation.Album"), QStringLiteral("list"),
        QStringLiteral("3"), parameters};
    const auto answer = co_await call(webCall);
    if (!answer)
        co_return PagedResult<Album>::empty(query.size);
    const QString serverId = config().id;
    PagedResult<Album> result;
    result.items = readEntries<Album>(answer->data.value(QStringLiteral("albums")),
        [&](const QJsonObject &json, qsizetype) { return albumFromAudioStation(json, serverId); });
    // The server's count for the whole list. It can be larger than the entries returned, both
    // because of paging and because unreadable entries are left out.
    result.total = totalOf(answer->data.value(QStringLiteral("total")));
    result.page = query.page;
    result.pageSize = query.size;
    co_return result;
}

// Uses the album list, filtered by the name and cut to one entry, in place of a request of its
// own. An empty list gives nullopt.
QCoro::Task<std::optional<Album>> AudioStationService::albumDetail(QString albumName)
{
    AlbumListQuery query;
    query.size = 1;
    query.keyword = albumName;
    const PagedResult<Album> page = co_await albums(query);
    co_return page.items.isEmpty() ? std::nullopt : std::optional(page.items.first());
}

// Fetches the songs in a single request of at most albumSongLimit entries, sorted by title. Page 1
// with size 0 in the result says that there are no further pages to ask for.
QCoro::Task<PagedResult<Song>> AudioStationService::albumSongs(AlbumSongsQuery query)
{
    HttpQuery parameters{{QStringLiteral("limit"), number(albumSongLimit)},
        {QStringLiteral("album"), query.albumId}};
    parameters += HttpQuery{{QStringLiteral("additional"), songsSet},
        {QStringLiteral("sort_by"), QStringLiteral("title")},
        {QStringLiteral("sort_direction"), QStringLiteral("ASC")}};
    const Call webCall{QStringLiteral("SYNO.AudioStation.Song"), QStringLiteral("list"),
        QStringLiteral("3"), parameters, false};
    const auto answer = co_await call(webCall);
    if (!answer)
        co_return PagedResult<Song>::empty(0);
    co_return PagedResult<Song>{readSongs(answer->data.value(QStringLiteral("songs")), 0),
        totalOf(answer->data.value(QStringLiteral("total"))), 1, 0};
}

QCoro::Task<std::optional<Song>> AudioStationService::songInfo(QString songId)
{
    const Call webCall{QStringLiteral("SYNO.AudioStation.Song"), QStringLiteral("getinfo"),
        QStringLiteral("3"),
        {{QStringLiteral("id"), songId}, {QStringLiteral("additional"), songsSet}}, false};
    const auto answer = co_await call(webCall);
    if (!answer)
        co_return std::nullopt;
    // The server answers with a list even for one id. An empty or unreadable list gives nullopt.
    const QList<Song> songs = readSongs(answer->data.value(QStringLiteral("songs")), 0);
    co_return songs.isEmpty() ? std::nullopt : std::optional(songs.first());
}

// One request brings songs, albums and artists together, at most 500 as set by the limit. Each
// list is read on its own, so a missing one stays empty without affecting the others.
QCoro::Task<SearchResult> AudioStationService::search(SearchQuery query)
{
    const Call webCall{QStringLiteral("SYNO.AudioStation.Search"), QStringLiteral("list"),
        QStringLiteral("1"),
        {{QStringLiteral("limit"), QStringLiteral("500")},
            {QStringLiteral("offset"), QStringLiteral("0")},
            {QStringLiteral("keyword"), query.query},
            {QStringLiteral("sort_by"), QStringLiteral("title")},
            {QStringLiteral("sort_direction"), QStringLiteral("ASC")},
            {QStringLiteral("additional"), songsSet}}};
    const auto answer = co_await call(webCall);
    SearchResult result;
    if (!answer)
        co_return result;
    const QString serverId = config().id;
    result.songs = readSongs(answer->data.value(QStringLiteral("songs")), 0);
    result.albums = readEntries<Album>(answer->data.value(QStringLiteral("albums")),
        [&](const QJsonObject &json, qsizetype) { return albumFromAudioStation(json, serverId); });
    result.artists = readEntries<Artist>(answer->data.value(QStringLiteral("artists")),
        [&](const QJsonObject &json, qsizetype) { return artistFromAudioStation(json, serverId); });
    co_return result;
}

QCoro::Task<PagedResult<Artist>> AudioStationService::artists(ArtistListQuery query)
{
    // What matters is whether a filter is set at all: a keyword that is present but empty still
    // takes the filtered way below.
    if (!query.keyword && !query.genre && !query.rating && !query.starred)
        co_return co_await allArtists(query.page, query.size);
    HttpQuery parameters{{QStringLiteral("offset"), number(query.size * (query.page - 1))},
        {QStringLiteral("sort_by"), QStringLiteral("name")},
        {QStringLiteral("sort_direction"), QStringLiteral("ASC")},
        {QStringLiteral("additional"), ratingSet}};
    if (query.size > 0)
        parameters.append({QStringLiteral("limit"), number(query.size)});
    addIfGiven(parameters, "filter", query.keyword);
    addIfGiven(parameters, "genre", query.genre);
    const Call webCall{QStringLiteral("SYNO.AudioStation.Artist"), QStringLiteral("list"),
        QStringLiteral("3"), parameters};
    const auto answer = co_await call(webCall);
    if (!answer)
        co_return PagedResult<Artist>::empty(query.size);
    const QString serverId = config().id;
    co_return PagedResult<Artist>{readEntries<Artist>(answer->data.value(QStringLiteral("artists")),
                                      [&](const QJsonObject &json, qsizetype) {
                                          return artistFromAudioStation(json, serverId);
                                      }),
        totalOf(answer->data.value(QStringLiteral("total"))), query.page, query.size};
}

// Lists artists through the search API. Its answer has room for songs and albums too, as search()
// shows, so the count for artists stands under "artistTotal" and not under "total".
QCoro::Task<PagedResult<Artist>> AudioStationService::allArtists(qint64 page, qint64 size)
{
    HttpQuery parameters{{QStringLiteral("offset"), number(size * (page - 1))},
        {QStringLiteral("keyword"), QString()},
        {QStringLiteral("sort_by"), QStringLiteral("title")},
        {QStringLiteral("sort_direction"), QStringLiteral("ASC")}};
    if (size > 0)
        parameters.append({QStringLiteral("limit"), number(size)});
    const Call webCall{QStringLiteral("SYNO.AudioStation.Search"), QStringLiteral("list"),
        QStringLiteral("1"), parameters};
    const auto answer = co_await call(webCall);
    if (!answer)
        co_return PagedResult<Artist>::empty(size);
    const QString serverId = config().id;
    co_return PagedResult<Artist>{readEntries<Artist>(answer->data.value(QStringLiteral("artists")),
                                      [&](const QJsonObject &json, qsizetype) {
                                          return artistFromAudioStation(json, serverId);
                                      }),
        totalOf(answer->data.value(QStringLiteral("artistTotal"))), page, size};
}

QCoro::Task<std::optional<Artist>> AudioStationService::artistDetail(QString artistName)
{
    ArtistListQuery query;
    query.keyword = artistName;
    const PagedResult<Artist> page = co_await artists(query);
    if (page.items.isEmpty())
        co_return std::nullopt;
    // The closest name that contains the one asked for; the first of the page when none does.
    const Artist *best = &page.items.first();
    qsizetype bestScore = 99999;
    for (const Artist &artist : page.items) {
        // The score is the difference in length between the names. Asked for "Nova", an entry
        // "Nova Trio" scores 5 and "Nova" scores 0 and wins. Names that do not contain the text
        // get the starting score and so never replace the first entry. The comparison is
        // case-sensitive.
        const qsizetype score = !artist.name.isEmpty() && artist.name.contains(artistName)
            ? std::abs(artist.name.size() - artistName.size())
            : 99999;
        // Strictly smaller, so among equally close names the one the server listed first is kept.
        if (score < bestScore) {
            bestScore = score;
            best = &artist;
        }
    }
    co_return *best;
}

// Loads one window of songs as raw JSON, so that callers can read either the songs or just the
// total. Unlike most calls it catches its errors: a failed request is logged and looks the same as
// a missing API, namely nullopt.
QCoro::Task<std::optional<QJsonObject>> AudioStationService::songsPage(SongsPage page)
{
    try {
        HttpQuery parameters{{QStringLiteral("sort_by"), page.sortBy},
            {QStringLiteral("sort_direction"), page.direction},
            {QStringLiteral("additional"), songsSet},
            {QStringLiteral("offset"), number(page.start)}};
        // The window runs from start up to, but not including, end: 40 and 60 ask for 20 songs
        // from offset 40. If both are equal no limit is sent, which is how a page size of 0 asks
        // for everything.
        if (page.start < page.end)
            parameters.append({QStringLiteral("limit"), number(page.end - page.start)});
        addIfGiven(parameters, "album_artist", page.albumArtist);
        addIfGiven(parameters, "album", page.album);
        if (page.ratingFilter)
            parameters.append({QStringLiteral("rating_filter"), number(*page.ratingFilter)});
        addIfGiven(parameters, "filter", page.keyword);
        addIfGiven(parameters, "genre", page.genre);
        const Call webCall{QStringLiteral("SYNO.AudioStation.Song"), QStringLiteral("list"),
            QStringLiteral("3"), parameters};
        const auto answer = co_await call(webCall);
        if (answer)
            co_return answer->data;
    } catch (...) {
        serviceLog(LogLevel::error,
            QStringLiteral("failed to load songs: ") % errorText(std::current_exception()));
    }
    co_return std::nullopt;
}

QCoro::Task<PagedResult<Song>> AudioStationService::songList(SongListQuery query)
{
    const std::optional<SortParameters> order = songOrder(orDefault(query.sorts));
    SongsPage page;
    if (order) {
        page.sortBy = order->sort;
        page.direction = order->order;
    }
    // Starred songs are kept as ratings: star() writes 5 and unstar() writes 0, and the same
    // numbers are used as the filter here. The starred choice wins over a rating given at the same
    // time.
    if (query.starred)
        page.ratingFilter = *query.starred ? 5 : 0;
    else if (query.rating)
        page.ratingFilter = *query.rating;
    page.album = query.albumId;
    page.albumArtist = query.artistId;
    page.keyword = query.keyword;
    page.genre = query.genre;
    page.start = query.size * (query.page - 1);
    page.end = query.size * query.page;
    if (query.random) {
        // A random page is a window at a random place. The probe uses the same filters and fetches
        // one song, just to learn how many match.
        SongsPage probe = page;
        probe.start = 0;
        probe.end = 1;
        const auto first = co_await songsPage(probe);
        const qint64 total = first ? totalOf(first->value(QStringLiteral("total"))).value_or(0) : 0;
        // With no more songs than fit on a page the requested page stays as it is. The check also
        // guarantees that the bound for the random number is above zero.
        if (total > query.size) {
            page.start
                = qint64(QRandomGenerator::securelySeeded().bounded(quint64(total - query.size)));
            page.end = page.start + query.size;
        }
    }
    const auto data = co_await songsPage(page);
    if (!data)
        co_return PagedResult<Song>{{}, 0, query.page, query.size};
    // The songs are numbered from the start that was really used, which for a random page differs
    // from the requested one. The page number in the result remains the requested one.
    co_return PagedResult<Song>{readSongs(data->value(QStringLiteral("songs")), page.start),
        totalOf(data->value(QStringLiteral("total"))).value_or(0), query.page, query.size};
}

QCoro::Task<PagedResult<Playlist>> AudioStationService::playlists(qint64 size)
{
    HttpQuery parameters{{QStringLiteral("offset"), QStringLiteral("0")}};
    if (size > 0)
        parameters.append({QStringLiteral("limit"), number(size)});
    const Call webCall{QStringLiteral("SYNO.AudioStation.Playlist"), QStringLiteral("list"),
        QStringLiteral("2"), parameters, false};
    const auto answer = co_await call(webCall);
    if (!answer)
        co_return PagedResult<Playlist>::empty(size);
    const QString serverId = config().id;
    // Read after the answer has arrived and copied for the reader, which takes the owner from the
    // login and not from the entry.
    const QString owner = requireCredential().username;
    co_return PagedResult<Playlist>{
        readEntries<Playlist>(answer->data.value(QStringLiteral("playlists")),
            [&](const QJsonObject &json, qsizetype) {
                return playlistFromAudioStation(json, owner, serverId);
            }),
        totalOf(answer->data.value(QStringLiteral("total"))), 1, size};
}

// Asks for one playlist's details. Limit and offset apply to the songs inside it, as in
// playlistSongs(), so a limit of 1 keeps the answer small while the playlist's own data is
// complete.
QCoro::Task<std::optional<Playlist>> AudioStationService::playlistInfo(QString playlistId)
{
    const Call webCall{QStringLiteral("SYNO.AudioStation.Playlist"), QStringLiteral("getinfo"),
        QStringLiteral("2"),
        {{QStringLiteral("id"), playlistId}, {QStringLiteral("additional"), playlistSongsSet},
            {QStringLiteral("sort_direction"), QStringLiteral("ASC")},
            {QStringLiteral("limit"), QStringLiteral("1")},
            {QStringLiteral("offset"), QStringLiteral("0")}},
        false};
    const auto answer = co_await call(webCall);
    if (!answer)
        co_return std::nullopt;
    const QString serverId = config().id;
    const QString owner = requireCredential().username;
    const QList<Playlist> found = readEntries<Playlist>(
        answer->data.value(QStringLiteral("playlists")), [&](const QJsonObject &json, qsizetype) {
            return playlistFromAudioStation(json, owner, serverId);
        });
    co_return found.isEmpty() ? std::nullopt : std::optional(found.first());
}

QCoro::Task<PagedResult<Song>> AudioStationService::playlistSongs(PlaylistSongsQuery query)
{
    const qint64 offset = query.size * (query.page - 1);
    const PagedResult<Song> none{{}, std::nullopt, query.page, query.size};
    const Call webCall{QStringLiteral("SYNO.AudioStation.Playlist"), QStringLiteral("getinfo"),
        QStringLiteral("2"),
        {{QStringLiteral("id"), query.playlistId}, {QStringLiteral("additional"), playlistSongsSet},
            {QStringLiteral("sort_direction"), QStringLiteral("ASC")},
            {QStringLiteral("limit"), number(query.size)},
            {QStringLiteral("offset"), number(offset)}},
        false};
    const auto answer = co_await call(webCall);
    if (!answer)
        co_return none;
    const QJsonArray found = answer->data.value(QStringLiteral("playlists")).toArray();
    if (found.isEmpty())
        co_return none;
    // The songs and their count lie inside the first playlist's "additional" object, not at the
    // top level as in the song lists.
    const QJsonObject additional
        = found.first().toObject().value(QStringLiteral("additional")).toObject();
    // The place in the playlist, counted from 0: what a removal window is made of. The songs
    // are read with their places so the ids stay right when some entry is skipped.
    const QString serverId = config().id;
    QList<Song> songs = readEntries<Song>(
        additional.value(QStringLiteral("songs")), [&](const QJsonObject &json, qsizetype index) {
            Song song = songFromAudioStation(json, offset + index, serverId);
            // With 50 songs to a page, the fourth song on page 2 gets "53". Passing 53 and 1 to
            // changePlaylistItems() addresses exactly that entry.
            song.removeId = number(offset + index);
            return song;
        });
    const bool random = std::any_of(query.sorts.begin(), query.sorts.end(),
        [](const SortOption &option) { return option.sort == Sort::random; });
    // Shuffling comes after the places have been stored in the songs, so removal still hits the
    // right entry. Only the songs of this page are mixed.
    if (random)
        std::shuffle(songs.begin(), songs.end(), std::mt19937(std::random_device{}()));
    co_return PagedResult<Song>{
        songs, totalOf(additional.value(QStringLiteral("songs_total"))), query.page, query.size};
}

QCoro::Task<std::optional<QString>> AudioStationService::createPlaylist(
    CreatePlaylistRequest request)
{
    if (!loggedIn())
        co_return std::nullopt;
    // The new playlist goes into the personal library, so the general library field is switched
    // off for this call.
    const Call webCall{QStringLiteral("SYNO.AudioStation.Playlist"), QStringLiteral("create"),
        QStringLiteral("2"),
        {{QStringLiteral("name"), request.name},
            {QStringLiteral("library"), QStringLiteral("personal")}},
        true, false};
    const auto answer = co_await call(webCall);
    if (!answer)
        co_return std::nullopt;
    const QJsonValue id = answer->data.value(QStringLiteral("id"));
    co_return id.isString() ? std::optional(id.toString()) : std::nullopt;
}

// Makes one kind of change per call. A removal window comes first, then songs to add, and the name
// is used only if neither is given. Returns false when nothing was asked for, when logged out, or
// when the server lacks the API; a failed request throws.
QCoro::Task<bool> AudioStationService::changePlaylistItems(PlaylistChange change)
{
    if (!loggedIn())
        co_return false;
    HttpQuery parameters{{QStringLiteral("id"), change.playlistId}};
    QString method = QStringLiteral("updatesongs");
    const QString songs = change.songIdsToAdd.join(QLatin1Char(','));
    if (!change.indexesToRemove.isEmpty()) {
        // Checked before anything is sent. A list of single places, which would be easy to pass by
        // mistake, could otherwise be taken for an offset and a count and hit the wrong songs.
        if (change.indexesToRemove.size() != 2)
            throw std::invalid_argument("a removal window is an offset and a count");
        // Songs to add are sent in the same request as the window, so both changes reach the
        // server together.
        parameters += HttpQuery{{QStringLiteral("offset"), number(change.indexesToRemove.at(0))},
            {QStringLiteral("limit"), number(change.indexesToRemove.at(1))},
            {QStringLiteral("songs"), songs}};
    } else if (!change.songIdsToAdd.isEmpty()) {
        // Offset -1 with limit 0 appends.
        parameters += HttpQuery{{QStringLiteral("offset"), QStringLiteral("-1")},
            {QStringLiteral("limit"), QStringLiteral("0")}, {QStringLiteral("songs"), songs}};
    } else if (change.name && !change.name->isEmpty()) {
        method = QStringLiteral("rename");
        parameters.append({QStringLiteral("new_name"), *change.name});
    } else {
        // Nothing to change: a rename without a name would blank the playlist's name.
        co_return false;
    }
    const Call webCall{QStringLiteral("SYNO.AudioStation.Playlist"), method, QStringLiteral("2"),
        parameters, true, false};
    const auto answer = co_await call(webCall);
    co_return answer.has_value();
}

QCoro::Task<bool> AudioStationService::deletePlaylist(QString playlistId)
{
    if (!loggedIn())
        co_return false;
    const Call webCall{QStringLiteral("SYNO.AudioStation.Playlist"), QStringLiteral("delete"),
        QStringLiteral("2"), {{QStringLiteral("id"), playlistId}}, true, false};
    const auto answer = co_await call(webCall);
    // Having an answer is the success: call() throws on failure, and it returns nothing only when
    // the API is not offered.
    co_return answer.has_value();
}

QCoro::Task<bool> AudioStationService::setRating(int rating, ItemTarget target)
{
    // A rating needs an item id. A target without one is turned down here, before any request.
    if (!loggedIn() || !target.id)
        co_return false;
    const Call webCall{QStringLiteral("SYNO.AudioStation.Song"), QStringLiteral("setrating"),
        QStringLiteral("3"),
        {{QStringLiteral("id"), *target.id}, {QStringLiteral("rating"), number(rating)}}, true,
        false};
    const auto answer = co_await call(webCall);
    co_return answer.has_value();
}

QCoro::Task<bool> AudioStationService::star(ItemTarget target)
{
    // Starring is a rating of 5, so it overwrites whatever rating the song had. Only the target's
    // id is passed on.
    const ItemTarget song{target.id, std::nullopt, std::nullopt};
    co_return co_await setRating(5, song);
}

QCoro::Task<bool> AudioStationService::unstar(ItemTarget target)
{
    // Removing the star sets the rating to 0; an earlier rating is not restored.
    const ItemTarget song{target.id, std::nullopt, std::nullopt};
    co_return co_await setRating(0, song);
}

QCoro::Task<QList<Genre>> AudioStationService::genres()
{
    if (!loggedIn())
        co_return QList<Genre>{};
    const Call webCall{QStringLiteral("SYNO.AudioStation.Genre"), QStringLiteral("list"),
        QStringLiteral("3"),
        {{QStringLiteral("offset"), QStringLiteral("0")},
            {QStringLiteral("sort_by"), QStringLiteral("name")},
            {QStringLiteral("sort_direction"), QStringLiteral("ASC")}}};
    const auto answer = co_await call(webCall);
    if (!answer)
        co_return QList<Genre>{};
    const QString serverId = config().id;
    QList<Genre> genres;
    for (const Genre &genre : readEntries<Genre>(
             answer->data.value(QStringLiteral("genres")), [&](const QJsonObject &json, qsizetype) {
                 return genreFromAudioStation(json, serverId);
             }))
        if (!genres.contains(genre))
            genres.append(genre);
    // Sorted again by the program's own genre order. The stable sort leaves genres with equal keys
    // in the order the server sent.
    std::stable_sort(genres.begin(), genres.end(),
        [](const Genre &a, const Genre &b) { return compareGenreKeys(a, b) < 0; });
    co_return genres;
}

QCoro::Task<PagedResult<FolderEntry>> AudioStationService::folders(FolderQuery query)
{
    const qint64 offset = query.size * (query.page - 1);
    // The same order as for songs, with title ascending when the sorts cannot be translated.
    const std::optional<SortParameters> order = songOrder(orDefault(query.sorts));
    HttpQuery parameters{{QStringLiteral("limit"), number(query.size)},
        {QStringLiteral("offset"), number(offset)}, {QStringLiteral("additional"), songsSet},
        {QStringLiteral("sort_by"), order ? order->sort : QStringLiteral("title")},
        {QStringLiteral("sort_direction"), order ? order->order : QStringLiteral("ASC")}};
    addIfGiven(parameters, "id", query.folderId);
    const Call webCall{QStringLiteral("SYNO.AudioStation.Folder"), QStringLiteral("list"),
        QStringLiteral("2"), parameters};
    const auto answer = co_await call(webCall);
    if (!answer)
        co_return PagedResult<FolderEntry>::empty(query.size);
    const QString serverId = config().id;
    const bool top = !query.folderId;
    qint64 files = 0;
    // The entries are optional so that the reader can pass over items of other types without an
    // error and without a log line. Broken folders and files still throw and are logged by
    // readEntries().
    const QList<std::optional<FolderEntry>> entries
        = readEntries<std::optional<FolderEntry>>(answer->data.value(QStringLiteral("items")),
            [&](const QJsonObject &json, qsizetype) -> std::optional<FolderEntry> {
                const QString type = json.value(QStringLiteral("type")).toString();
                if (type == u"folder")
                    return FolderEntry(folderFromAudioStation(json, top, serverId));
                // Songs are numbered among the files alone: for a folder followed by two files at
                // offset 0, the songs get 0 and 1. The counter moves before the song is read, so
                // an unreadable file still uses up its number.
                if (type == u"file")
                    return FolderEntry(songFromAudioStation(json, offset + files++, serverId));
                return std::nullopt;
            });
    PagedResult<FolderEntry> result;
    // Drops the empty places left by items of other types. The total below remains the server's
    // count, which still includes them.
    for (const auto &entry : entries)
        if (entry)
            result.items.append(*entry);
    result.total = totalOf(answer->data.value(QStringLiteral("total")));
    result.page = query.page;
    result.pageSize = query.size;
    co_return result;
}

// Prefers the lyrics stored for the song itself and returns them as the single result. Only when
// there are none, or the text is empty, does it search by title and artist.
QCoro::Task<QList<LyricsInfo>> AudioStationService::lyrics(LyricsQuery query)
{
    const Call webCall{QStringLiteral("SYNO.AudioStation.Lyrics"), QStringLiteral("getlyrics"),
        QStringLiteral("2"), {{QStringLiteral("id"), query.songId}}, true, false};
    const auto answer = co_await call(webCall);
    const QJsonValue text = answer ? answer->data.value(QStringLiteral("lyrics")) : QJsonValue();
    if (text.isString() && !text.toString().isEmpty())
        co_return QList<LyricsInfo>{LyricsInfo{query.title, query.artist, query.songId,
            QStringLiteral("AudioStation API"), text.toString()}};
    co_return co_await searchLyrics(query.title, query.artist, query.limit);
}

QCoro::Task<QList<LyricsInfo>> AudioStationService::searchLyrics(
    QString title, QString artist, qint64 limit)
{
    QList<LyricsInfo> found;
    try {
        const Call webCall{QStringLiteral("SYNO.AudioStation.LyricsSearch"),
            QStringLiteral("searchlyrics"), QStringLiteral("2"),
            {{QStringLiteral("title"), title}, {QStringLiteral("artist"), artist},
                {QStringLiteral("limit"), number(limit)},
                {QStringLiteral("additional"), QStringLiteral("full_lyrics")}},
            true, false};
        const auto answer = co_await call(webCall);
        const QJsonValue list
            = answer ? answer->data.value(QStringLiteral("lyrics")) : QJsonValue();
        QSet<QString> seen;
        for (const QJsonValue &value : list.toArray()) {
            const QJsonObject entry = value.toObject();
            const QString id = entry.value(QStringLiteral("id")).toString();
            // The same lyrics may be listed more than once, so only the first entry for an id is
            // kept.
            if (seen.contains(id))
                continue;
            seen.insert(id);
            found.append(LyricsInfo{entry.value(QStringLiteral("title")).toString(),
                entry.value(QStringLiteral("artist")).toString(), id,
                entry.value(QStringLiteral("plugin")).toString(),
                at(entry, {"additional", "full_lyrics"}).toString()});
        }
    } catch (...) {
        serviceLog(LogLevel::error,
            QStringLiteral("failed to search lyrics: ") % errorText(std::current_exception()));
        // A failure halfway through gives no result instead of a partial one. The error has been
        // logged and is not passed on.
        found.clear();
    }
    co_return found;
}

// --- Addresses handed to the player and the image cache ---

QCoro::Task<QString> AudioStationService::streamUrl(StreamUrlQuery query)
{
    // An address can be built only with a session, since the session id is part of it. Without one
    // this throws rather than returning an address that cannot play.
    const ServerCredential &current = requireCredential();
    if (!current.audioStationToken)
        throw NullValueError();
    // Known once logged in; the usual path until then.
    const QString path = knownPath("SYNO.AudioStation.Stream", "AudioStation/stream.cgi");
    HttpRequestOptions options;
    options.baseUrl = baseUrl();
    options.query = {{QStringLiteral("api"), QStringLiteral("SYNO.AudioStation.Stream")},
        {QStringLiteral("version"), QStringLiteral("2")}, {QStringLiteral("id"), query.songId},
        {QStringLiteral("_sid"), current.audioStationToken->sid}};
    // Tracks cut from one file by a CUE sheet ("_v_" ids) only play transcoded.
    const bool raw = query.quality == AudioQuality::origin && !query.songId.contains(u"_v_");
    if (raw) {
        options.path = webapi + path;
        options.query.append({QStringLiteral("method"), QStringLiteral("stream")});
    } else {
        options.path = webapi + path + QStringLiteral("/0.mp3");
        options.query += HttpQuery{{QStringLiteral("method"), QStringLiteral("transcode")},
            {QStringLiteral("format"), QStringLiteral("mp3")}};
        // Stays 0 only for origin quality, which gets here just for CUE tracks.
        int kbits = 0;
        switch (query.quality) {
        case AudioQuality::origin:
            break;
        case AudioQuality::high:
            kbits = 320;
            break;
        case AudioQuality::higher:
            kbits = 256;
            break;
        case AudioQuality::low:
            kbits = 128;
            break;
        case AudioQuality::standard:
        case AudioQuality::unknown:
            kbits = 192;
            break;
        }
        // At origin quality the server picks the rate: "0000" would be no rate at all.
        if (kbits > 0)
            options.query.append(
                {QStringLiteral("bitrate"), number(kbits) + QStringLiteral("000")});
    }
    co_return options.uri().toString(QUrl::FullyEncoded);
}

// Builds a cover address without sending a request or checking that a cover exists. A missing
// session leaves the session id empty instead of failing, unlike in streamUrl().
QCoro::Task<std::optional<QString>> AudioStationService::coverUrl(CoverUrlQuery query)
{
    const ServerCredential &current = requireCredential();
    const QString sid = current.audioStationToken ? current.audioStationToken->sid : QString();
    const QString base = baseUrl() % webapi
        % knownPath("SYNO.AudioStation.Cover", "AudioStation/cover.cgi")
        % QStringLiteral("?api=SYNO.AudioStation.Cover&method=");
    // The session id comes last: the cover cache keys its files by the address without it.
    const QString tail = QStringLiteral("&_sid=") % component(sid);
    // Albums are identified by album and artist name together, artists by name, and songs by id
    // with a method of their own. Playlists have no cover address here and give nullopt.
    switch (query.type) {
    case CoverType::album:
        co_return base % QStringLiteral("getcover&version=1&library=all&album_name=")
            % component(query.album) % QStringLiteral("&album_artist_name=")
            % component(query.artist) % tail;
    case CoverType::artist:
        co_return base % QStringLiteral("getcover&version=1&library=all&artist_name=")
            % component(query.artist) % tail;
    case CoverType::song:
        co_return base % QStringLiteral("getsongcover&version=1&library=all&id=")
            % component(query.itemId) % tail;
    case CoverType::playlist:
        break;
    }
    co_return std::nullopt;
}
