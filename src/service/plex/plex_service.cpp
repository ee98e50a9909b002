/*
 * Works with two parties and two tokens: the account service, which signs the user in and lists
 * the servers, and the one media server chosen from that list. Signing in stores the account token
 * and the server list in the configuration; connecting turns the chosen server's connections into
 * ordered addresses to try; request() then builds calls to that server with its own token. A
 * refresh signs in again and renews both tokens in place. The configuration and its credential,
 * the play session and the cached agents and server information are shared by these steps, and
 * coroutines read them again after a suspension.
 */
#include "service/plex/plex_service.h"

#include "core/async/error_text.h"
#include "core/log/app_logger.h"
#include "core/util/utils.h"
#include "service/config/music_server_settings.h"
#include "service/plex/plex_readers.h"
#include "service/service_log.h"

#include <QStringBuilder>
#include <QXmlStreamReader>

namespace {

// The sign-in form: the public API takes form fields, not JSON.
HttpQuery signInForm(const QVariantMap &data)
{
    HttpQuery form;
    // The fixed list sets the order of the fields and lets nothing else from the map through. A
    // key that is absent is left out, not sent empty, so "verificationCode" appears only when a
    // code was given. The boolean rememberMe becomes the text "true".
    for (const char *key : {"login", "password", "rememberMe", "verificationCode"}) {
        const QString name = QString::fromLatin1(key);
        if (data.contains(name))
            form.append({name, data.value(name).toString()});
    }
    return form;
}

// Ignores case, since the scheme of a URL may be written in either.
bool isHttps(const QString &address)
{
    return address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// Paths for the server are written without a leading slash, so a base must end in one. An address
// that already has it is returned unchanged, not doubled.
QString withSlash(const QString &address)
{
    return address.endsWith(QLatin1Char('/')) ? address : address + QLatin1Char('/');
}

} // namespace

// Gives an unreadable answer the same failure type as a failed request, so refreshToken() and
// other callers can catch both as HttpFailure.
HttpFailure plexParseFailure(const HttpRequestOptions &request, const QString &detail)
{
    return msFailure(request, MSErrorInfo::init(MSExceptionType::responseParseError),
        QString(u"Response parse error: " % detail));
}

// Returns the root element or throws, so callers need no check for an empty result.
XmlElement plexDocument(const HttpRequestOptions &request, const QByteArray &body)
{
    QString error;
    if (auto root = XmlElement::parse(body, &error))
        return std::move(*root);
    // Parsing has failed; this second, lighter pass only decides what to say. If no start element
    // turns up before the end or an error, as with an empty body, the message is "Empty XML
    // document"; otherwise the parser's own error is passed on.
    QXmlStreamReader reader(body);
    bool element = false;
    while (!reader.atEnd() && !element)
        element = reader.readNext() == QXmlStreamReader::StartElement;
    throw plexParseFailure(request, element ? error : QStringLiteral("Empty XML document"));
}

PlexService::PlexService(const ServerConfig &config, MusicServiceClients clients)
    : MusicService(config, std::move(clients))
{
}

// For code that cannot go on without a credential. It returns a reference, not a copy, so writing
// through it changes the stored credential; coroutines here call it again after a suspension
// instead of holding the reference across it.
ServerCredential &PlexService::requireCredential()
{
    ServerCredential *current = credential();
    if (!current)
        throw NullValueError();
    return *current;
}

QString PlexService::accountBase() const
{
    // Settings may be absent, and an empty address in them counts as not set; both cases use the
    // built-in constant.
    const MusicServerSettings *settings = config().settings;
    QString base = settings && !settings->plexAccountBase.isEmpty()
        ? settings->plexAccountBase
        : QString::fromLatin1(plexAccountBase);
    // The paths added to this base begin with a slash, so every trailing one is removed, however
    // many there are.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

// Describes the client and carries whichever token the given credential holds. It does not choose
// between the account's and the server's token: accountHeaders() and authHeaders() do that by what
// they pass in.
HttpHeaders PlexService::credentialHeaders(const ServerCredential &credential) const
{
    const MusicServerSettings &settings = settingsOf(credential);
    HttpHeaders headers;
    headers.set("X-Plex-Client-Identifier", credentialHeaderValue(settings.deviceId));
    headers.set("X-Plex-Platform", "MacOSX");
    headers.set("X-Plex-Provides", "player");
    headers.set("X-Plex-Product", credentialHeaderValue(settings.clientName));
    headers.set("X-Plex-Version", credentialHeaderValue(settings.clientVersion));
    headers.set("X-Plex-Device", credentialHeaderValue(settings.device));
    headers.set("X-Plex-Device-Name", credentialHeaderValue(settings.deviceName));
    // No token means no header at all, as on a first sign-in, instead of an empty one.
    if (credential.token)
        headers.set("X-Plex-Token", credentialHeaderValue(*credential.token));
    return headers;
}

QVariantMap PlexService::credentialData(const ServerCredential &credential) const
{
    QVariantMap data{{QStringLiteral("login"), credential.username},
        {QStringLiteral("password"), credential.password}, {QStringLiteral("rememberMe"), true}};
    // The code is present only for the sign-in it was entered for; signInRequest() clears it once
    // the form is built.
    if (credential.otpCode)
        data.insert(QStringLiteral("verificationCode"), *credential.otpCode);
    return data;
}

HttpHeaders PlexService::accountHeaders()
{
    return credentialHeaders(requireCredential());
}

// Headers for the media server. The credential is copied so that the token can be swapped without
// touching the stored account token.
HttpHeaders PlexService::authHeaders()
{
    const ServerCredential *current = credential();
    if (!current)
        return {};
    ServerCredential forServer = *current;
    // The account token must not go to a media server. When the selected resource has no token of
    // its own, or none is selected, the token is removed from the copy and the headers go out
    // without one.
    const auto resource = selectedResource();
    if (resource && !resource->accessToken.isEmpty())
        forServer.token = resource->accessToken;
    else
        forServer.token.reset();
    return credentialHeaders(forServer);
}

// Parsed from the stored JSON on each call, so the list is a copy: a change to it has no effect
// until it is written back with plexResourcesToJson(), as refreshToken() does.
QList<PlexResource> PlexService::resources() const
{
    return plexResourcesFromJson(config().plexResources);
}

std::optional<PlexResource> PlexService::selectedResource() const
{
    const auto &name = config().selectedPlexResourceName;
    if (!name || !config().plexResources)
        return std::nullopt;
    // The choice is stored by name, so a name that matches no resource selects nothing, and of two
    // resources with the same name the first one wins.
    for (const PlexResource &resource : resources())
        if (resource.name == *name)
            return resource;
    return std::nullopt;
}

// The order is the order of preference: secure local, plain local, remote, then relay. An owned
// server with one connection of each kind that does not require https gives four addresses; if it
// requires https, the plain local one drops out and three remain.
QStringList PlexService::connectionCandidates() const
{
    const auto resource = selectedResource();
    if (!resource)
        throw NullValueError();
    QStringList localHttps, localHttp, remote, relay;
    for (const PlexConnection &connection : resource->connections) {
        // The local addresses of a server owned by someone else belong to that owner's network, so
        // they are not offered.
        if (!resource->owned && connection.local)
            continue;
        // The https address carries a certificate for its own name; one without an address,
        // or one that is not https, is no candidate.
        if (connection.uri.isEmpty() || !isHttps(connection.uri))
            continue;
        const QString secure = withSlash(connection.uri);
        // Tested before local, so a connection flagged as both goes to the relay group and adds no
        // plain address.
        if (connection.relay) {
            relay.append(secure);
        } else if (connection.local) {
            localHttps.append(secure);
            // The token goes in the clear only inside the server's own network, and only
            // where the server allows it.
            if (!resource->httpsRequired)
                localHttp.append(withSlash(connection.plainUrl));
        } else {
            remote.append(secure);
        }
    }
    return localHttps + localHttp + remote + relay;
}

QCoro::Task<PlexUser> PlexService::signInRequest(
    std::shared_ptr<HttpRequestClient> via, QVariantMap description)
{
    ServerCredential &current = requireCredential();
    // The form must be built before the code is cleared below, or the code would never be sent.
    const HttpQuery form = signInForm(credentialData(current));
    // A verification code serves this one sign-in: it is never kept, so it never reaches the
    // stored settings.
    current.otpCode.reset();
    HttpRequestOptions options;
    options.method = "POST";
    options.path = accountBase() + QStringLiteral("/api/v2/users/signin");
    options.headers = accountHeaders();
    options.body = HttpBody::formFields(form);
    options.extra = std::move(description);
    options.responseType = HttpResponseType::text;
    // The options are moved into the request, so a copy is kept for naming the request in a
    // failure raised while the answer is read.
    const HttpRequestOptions sent = options;
    const HttpResponse response = co_await via->request(std::move(options));
    const XmlElement root = plexDocument(sent, response.body);
    // The record is read inside readPlexAnswer() because the readers may throw on a malformed
    // attribute, and the request has to be at hand when that happens.
    co_return readPlexAnswer(sent, [&] { return PlexUser::fromXml(root); });
}

QCoro::Task<QList<PlexResource>> PlexService::fetchServers(
    std::shared_ptr<HttpRequestClient> via, QVariantMap description)
{
    HttpRequestOptions options;
    options.path = accountBase() + QStringLiteral("/api/v2/resources");
    options.query = {{QStringLiteral("includeHttps"), QStringLiteral("1")},
        {QStringLiteral("includeRelay"), QStringLiteral("1")}};
    // The account's headers, not the server's: at this point no server may be selected yet, and
    // the answer is what supplies the server tokens.
    options.headers = accountHeaders();
    options.extra = std::move(description);
    options.responseType = HttpResponseType::text;
    const HttpRequestOptions sent = options;
    const HttpResponse response = co_await via->request(std::move(options));
    const XmlElement root = plexDocument(sent, response.body);
    co_return readPlexAnswer(sent, [&] {
        QList<PlexResource> servers;
        for (const XmlElement *element : root.childrenNamed(u"resource")) {
            // The list also holds players and other devices, which are dropped here. The result
            // may be empty even though the answer listed resources, and loginStep() takes that as
            // a failed login.
            PlexResource resource = PlexResource::fromXml(*element);
            if (resource.providesServer())
                servers.append(std::move(resource));
        }
        return servers;
    });
}

// Signs in and, when no server is configured yet, fetches the list to choose from. It returns true
// only for a server already set up; a new list ends in an exception that asks for a choice, and an
// empty one in false.
QCoro::Task<bool> PlexService::loginStep()
{
    requireCredential();
    const PlexUser user = co_await signInRequest(client(), typeOnlyJson());
    // Looked up again because the credential may have been replaced or removed while the request
    // was under way.
    ServerCredential &current = requireCredential();
    current.token = user.authToken;
    current.avatar = user.thumb;
    m_account = user;
    setUser(MSUser{user.username, user.homeAdmin});
    // Announced before the server list is requested, so the new token is made known even if that
    // request fails.
    settingsChanged();

    // A configured server signing in again: nothing else to ask.
    if (!config().hosts.empty() && config().plexResources)
        co_return true;

    const QList<PlexResource> servers = co_await fetchServers(client(), typeOnlyJson());
    if (servers.isEmpty())
        co_return false;
    ServerConfig &stored = config();
    // Stored before the exception below, because connect() catches it and then looks for the
    // selected resource in this list.
    stored.plexResources = plexResourcesToJson(servers);
    // An earlier choice is kept. Without one the first server becomes the default, which lets
    // connect() go on even though the user is asked to choose.
    if (!stored.selectedPlexResourceName)
        stored.selectedPlexResourceName = servers.first().name;
    HttpRequestOptions request;
    request.path = accountBase() + QStringLiteral("/api/v2/resources");
    request.extra = typeOnlyJson();
    // Not a network failure: the exception is how the caller learns that a choice is due. The
    // request is put together only to fill in the failure and is not sent.
    throw msFailure(request, MSErrorInfo::init(MSExceptionType::pleaseSelectPlexServer),
        QStringLiteral("Please select the Plex server to connect"));
}

// Has two uses. With a URL it only tests whether that address answers and leaves the login state
// alone. Without one it makes sure a server is selected, signing in if needed, then has a host
// picked and marks the service as logged in.
QCoro::Task<bool> PlexService::connect(std::optional<QString> url)
{
    if (url) {
        if (!credential())
            co_return false;
        try {
            HttpRequestOptions options;
            options.path = *url;
            options.headers = authHeaders();
            options.extra = toJson();
            // The content of the answer does not matter here, just that the request completes. Any
            // exception means this address cannot be used, so the caller can try another.
            co_await client()->request(std::move(options));
            co_return true;
        } catch (...) {
            co_return false;
        }
    }

    if (!selectedResource()) {
        try {
            // The result is ignored and an exception is only logged, because the request to choose
            // a server also arrives as one. What counts is the check that follows: if the step
            // left a selected resource behind, connecting goes on.
            co_await loginStep();
        } catch (...) {
            serviceLog(LogLevel::error,
                QStringLiteral("loginError: ") % errorText(std::current_exception()));
        }
    }
    if (!selectedResource())
        co_return false;

    std::vector<HostInfo> hosts;
    for (const QString &candidate : connectionCandidates())
        hosts.push_back(HostInfo{candidate, false, false, std::nullopt});
    // The candidates keep their order of preference on the way in. They are merged with the hosts
    // already known, so the result may hold more than this list.
    config().mergeHosts(hosts);
    const std::optional<QString> chosen = co_await selectHost();
    if (!chosen)
        co_return false;
    setLoggedIn(true);
    co_return true;
}

// Renews both tokens and returns the headers to repeat a request with. Without a credential, or
// after an unexpected error, it returns nothing; a caller that waited on another's attempt gets
// that attempt's failure thrown instead.
QCoro::Task<MusicService::ReloginResult> PlexService::refreshToken()
{
    if (!credential())
        co_return std::nullopt;
    // Becomes true only if this call's own lambda runs. It stays false when sharedRelogin() serves
    // the call from an attempt someone else started, and the end of the method tells the two apart
    // by it.
    bool first = false;
    std::optional<HttpFailure> failure;
    try {
        co_return co_await sharedRelogin([this, &first]() -> QCoro::Task<ReloginResult> {
            first = true;
            // Both requests of the refresh go through secondClient(), unlike the normal calls,
            // which use client().
            const PlexUser user = co_await signInRequest(secondClient(), {});
            requireCredential().token = user.authToken;
            m_account = user;
            // Announced now and once more below, so the account token is not lost if fetching the
            // servers fails in between.
            settingsChanged();

            // The media server's own token may have been renewed with the account's.
            const QList<PlexResource> servers = co_await fetchServers(secondClient(), {});
            // The stored list is updated in place instead of being replaced, so its order and
            // other fields stay, and a server missing from the fresh answer keeps its old token.
            QList<PlexResource> stored = resources();
            for (PlexResource &resource : stored) {
                for (const PlexResource &fresh : servers) {
                    // The identifier decides; the name is used only for a stored resource that has
                    // none. A server renamed since it was stored is therefore still matched by its
                    // identifier.
                    const bool same = resource.clientIdentifier.isEmpty()
                        ? fresh.name == resource.name
                        : fresh.clientIdentifier == resource.clientIdentifier;
                    if (same) {
                        resource.accessToken = fresh.accessToken;
                        break;
                    }
                }
            }
            // Must come before authHeaders() below, which reads the server token from this stored
            // list; in the other order the renewed headers would carry the old token.
            config().plexResources = plexResourcesToJson(stored);
            settingsChanged();

            HttpRequestOptions renewed;
            renewed.headers = authHeaders();
            co_return renewed;
        });
    } catch (const HttpFailure &error) {
        // Copied out so that the handling below can run after the catch block has ended.
        failure = error;
    } catch (...) {
        serviceLog(LogLevel::error,
            QStringLiteral("token refresh failed: ") % errorText(std::current_exception()));
        co_return std::nullopt;
    }
    serviceLog(LogLevel::error, QStringLiteral("token refresh failed: ") % failure->toString());
    // The account refused the stored password (or asks for a code): the user signs in again.
    if (failure->statusCode() == 401)
        setLoggedIn(false);
    // The call that ran the attempt has dealt with the failure and reports no new headers; a call
    // that only shared it rethrows, so that its own caller sees the cause.
    if (!first)
        throw *failure;
    co_return std::nullopt;
}

// --- Requests to the selected server ---

HttpRequestOptions PlexService::request(QByteArray method, QString path, HttpQuery query)
{
    // authHeaders() would quietly return nothing without a credential, so its absence is raised
    // here before a request is built.
    requireCredential();
    HttpRequestOptions options;
    options.method = std::move(method);
    // The path is relative to this base and is written without a leading slash, as in "playlists"
    // or ":/rate".
    options.baseUrl = baseUrl();
    options.path = std::move(path);
    options.query = std::move(query);
    options.headers = authHeaders();
    options.extra = toJson();
    options.responseType = HttpResponseType::text;
    return options;
}

QCoro::Task<HttpResponse> PlexService::send(HttpRequestOptions options)
{
    co_return co_await client()->request(std::move(options));
}

std::optional<QString> PlexService::serverToken()
{
    requireCredential();
    // Read back from the finished headers, so an address built with this token and a request built
    // by request() always agree on which token is used.
    const QByteArray token = authHeaders().value("X-Plex-Token");
    if (token.isEmpty())
        return std::nullopt;
    return QString::fromUtf8(token);
}

// --- Addresses ---

namespace {

QString musicBitrate(AudioQuality quality)
{
    // Gives kilobits per second. "origin" gets here when a song has no file address and then
    // shares the best rate with "high"; "higher" sits below them at 256. Values that fall out of
    // the switch get 192.
    switch (quality) {
    case AudioQuality::high:
    case AudioQuality::origin:
        return QStringLiteral("320");
    case AudioQuality::higher:
        return QStringLiteral("256");
    case AudioQuality::low:
        return QStringLiteral("128");
    case AudioQuality::standard:
    case AudioQuality::unknown:
        break;
    }
    return QStringLiteral("192");
}

// `address` with `query` appended, every value percent-encoded.
QString withQuery(const QString &address, HttpQuery query)
{
    // Request options are used just for their URL building; nothing is sent. A value that is
    // itself an address, such as the one in coverAddress(), is thereby encoded as a single
    // parameter.
    HttpRequestOptions options;
    options.path = address;
    options.query = std::move(query);
    return options.uri().toString(QUrl::FullyEncoded);
}

const QString libraryIdentifier = QStringLiteral("com.plexapp.plugins.library");

} // namespace

// Gives the address of the stored file when the original is asked for and its key is known,
// otherwise that of a transcoded stream. The player fetches the address itself, so the token
// travels in the query, not in a header.
QString PlexService::streamAddress(const StreamUrlQuery &query)
{
    const QString token = serverToken().value_or(QString());
    // mediaSourceId is a comma-separated list with the part key first and the lyric stream ids
    // after it. From "/library/parts/7/a.mp3,12,13" this takes the path, and lyrics() takes 12 and
    // 13.
    const QString partKey
        = query.mediaSourceId ? query.mediaSourceId->section(QLatin1Char(','), 0, 0) : QString();
    // The stored file itself. A song without a part key has no file address: it goes through
    // the transcoder at the best rate instead.
    if (query.quality == AudioQuality::origin && partKey.startsWith(QLatin1Char('/'))
        && partKey.size() > 1) {
        // The leading slash is dropped because the base already ends in one. The key
        // "/library/parts/7/a%23b.mp3?x=1" becomes "library/parts/7/a%23b.mp3" here, is decoded to
        // "a#b.mp3" at its end, and is encoded again when the address is written out.
        QString path = partKey.mid(1);
        // The query of the key is replaced by the token's.
        if (const qsizetype mark = path.indexOf(QLatin1Char('?')); mark >= 0)
            path.truncate(mark);
        // A base with a path of its own keeps it: the key is added behind that path instead of
        // replacing it.
        QUrl url(baseUrl());
        // Decoded and set whole, so a name with "#" or "%" stays part of the path.
        url.setPath(url.path(QUrl::FullyDecoded) + QUrl::fromPercentEncoding(path.toUtf8()),
            QUrl::DecodedMode);
        return withQuery(url.toString(QUrl::FullyEncoded),
            {{QStringLiteral("X-Plex-Token"), token},
                {QStringLiteral("X-Plex-Platform"), QStringLiteral("MacOSX")}});
    }
    // A progressive MP3 stream: the transcoder needs the protocol, the client's identity and a
    // session of its own for every address.
    const QByteArray client = authHeaders().value("X-Plex-Client-Identifier");
    // Each call draws a new session id, so two addresses for the same song differ; an address is
    // no key for comparing or caching songs.
    return withQuery(baseUrl() + QStringLiteral("music/:/transcode/universal/start.mp3"),
        {{QStringLiteral("path"), QStringLiteral("/library/metadata/") + query.songId},
            {QStringLiteral("protocol"), QStringLiteral("http")},
            {QStringLiteral("directPlay"), QStringLiteral("0")},
            {QStringLiteral("musicBitrate"), musicBitrate(query.quality)},
            {QStringLiteral("transcodeSessionId"), randomString(16)},
            {QStringLiteral("X-Plex-Client-Identifier"), QString::fromUtf8(client)},
            {QStringLiteral("X-Plex-Token"), token},
            {QStringLiteral("X-Plex-Platform"), QStringLiteral("iOS")}});
}

// A coroutine only to fit the shared interface; the address is built without any request.
QCoro::Task<QString> PlexService::streamUrl(StreamUrlQuery query)
{
    co_return streamAddress(query);
}

// Asks the server for a picture scaled to 1000 by 1000. Without a tag there is no address, so the
// caller can show its own placeholder.
std::optional<QString> PlexService::coverAddress(const std::optional<QString> &coverTag)
{
    if (!coverTag || coverTag->isEmpty())
        return std::nullopt;
    // The token appears twice: inside the picture's own address, which is encoded as the value of
    // "url", and as a parameter of the outer request. Since it is joined to the tag with "?", the
    // tag has to be a path without a query.
    const QString token = serverToken().value_or(QString());
    return withQuery(baseUrl() + QStringLiteral("photo/:/transcode"),
        {{QStringLiteral("width"), QStringLiteral("1000")},
            {QStringLiteral("height"), QStringLiteral("1000")},
            {QStringLiteral("minSize"), QStringLiteral("1")},
            {QStringLiteral("upscale"), QStringLiteral("1")},
            {QStringLiteral("url"), *coverTag + QStringLiteral("?X-Plex-Token=") + token},
            {QStringLiteral("X-Plex-Token"), token}});
}

QCoro::Task<std::optional<QString>> PlexService::coverUrl(CoverUrlQuery query)
{
    co_return coverAddress(query.coverArtId);
}

// --- Ratings and play state ---

QCoro::Task<bool> PlexService::setRating(int rating, ItemTarget target)
{
    if (!loggedIn())
        co_return false;
    // The most specific id wins: song, then album, then artist. An id that is set but empty is
    // refused below and does not fall through to the album.
    const std::optional<QString> item
        = target.id ? target.id : (target.albumId ? target.albumId : target.artistId);
    if (!item || item->isEmpty())
        co_return false;
    const HttpQuery query{{QStringLiteral("key"), *item},
        {QStringLiteral("identifier"), libraryIdentifier},
        {QStringLiteral("rating"), QString::number(rating)}};
    // A failed request leaves as an exception, so false means that nothing was sent.
    co_await send(request("PUT", QStringLiteral(":/rate"), query));
    co_return true;
}

QCoro::Task<bool> PlexService::star(ItemTarget target)
{
    // A favourite is a rating on this server, so starring an item replaces any rating it had.
    co_return co_await setRating(favouriteRating, std::move(target));
}

QCoro::Task<bool> PlexService::unstar(ItemTarget target)
{
    // A rating of 0 would be stored as a rating; -1 clears it.
    co_return co_await setRating(clearedRating, std::move(target));
}

QCoro::Task<void> PlexService::reportPlayState(PlayStateReport report)
{
    if (!loggedIn())
        co_return;
    // Compares the report with the last one kept in m_session; when it yields no reason to report,
    // nothing is sent and the session stays as it was.
    const auto reason = reasonForEvent(m_session, report);
    if (!reason)
        co_return;
    // Marked as played by hand: the played state alone, no playback to tell of.
    if (report.submission && !report.remember) {
        // This branch leaves m_session alone, so marking another song as played does not disturb
        // the one that is playing.
        const HttpQuery query{{QStringLiteral("key"), report.songId},
            {QStringLiteral("identifier"), libraryIdentifier}};
        co_await send(request("GET", QStringLiteral(":/scrobble"), query));
        co_return;
    }
    // The server takes the current offset. The listen is submitted without a position: it
    // ends where the playback last reported.
    std::chrono::milliseconds time = report.position;
    // Must read m_session before it is replaced below. If the last report for this song was at
    // 183000 ms and the submission comes with 0, the time sent is 183000; for a different song it
    // stays 0.
    if (report.submission && time.count() <= 0 && m_session && m_session->itemId == report.songId)
        time = m_session->position;
    const QString state = report.submission
        ? QStringLiteral("stopped")
        : (report.isPlaying ? QStringLiteral("playing") : QStringLiteral("paused"));
    const QString offset = QString::number(time.count());
    const HttpQuery query{{QStringLiteral("ratingKey"), report.songId},
        {QStringLiteral("key"), QStringLiteral("/library/metadata/") + report.songId},
        {QStringLiteral("time"), offset}, {QStringLiteral("playbackTime"), offset},
        {QStringLiteral("duration"),
            QString::number(report.duration.value_or(std::chrono::milliseconds(0)).count())},
        {QStringLiteral("state"), state}};
    // Set before the request is awaited, so a report that arrives in the meantime is compared with
    // this one and not with its predecessor.
    m_session = PlayingSession{report.songId, report.isPlaying, false, time, report.speed};
    co_await send(request("GET", QStringLiteral(":/timeline"), query));
}

// --- Playlists and songs ---

QCoro::Task<QString> PlexService::playlistItemUri(QStringList songIds)
{
    // The address of an item contains the server's machine identifier, so the server information
    // has to be loaded first. The lines below rely on serverInfo() leaving m_serverInfo set.
    if (!config().info || !m_serverInfo)
        co_await serverInfo();
    // One address names all the songs: ids 5 and 6 end it with "/library/metadata/5,6".
    co_return QStringLiteral("server://") % m_serverInfo->machineIdentifier
        % QStringLiteral("/com.plexapp.plugins.library/library/metadata/")
        % songIds.join(QLatin1Char(','));
}

QCoro::Task<std::optional<QString>> PlexService::createPlaylist(CreatePlaylistRequest create)
{
    if (!loggedIn())
        co_return std::nullopt;
    // Copied before the first suspension, so the reader below does not depend on the credential
    // still being there.
    const QString owner = requireCredential().username;
    // The songs given go in with the playlist; the server takes the first batch with it.
    const QStringList first = create.songs.mid(0, playlistBatchSize);
    const QString uri = co_await playlistItemUri(first);
    const HttpQuery query{{QStringLiteral("type"), QStringLiteral("audio")},
        {QStringLiteral("title"), create.name}, {QStringLiteral("smart"), QStringLiteral("0")},
        {QStringLiteral("uri"), uri}};
    const Answer answer = co_await fetch(request("POST", QStringLiteral("playlists"), query));
    // An answer without a playlist element gives no id, so the remaining songs have nowhere to go
    // and creation is reported as failed.
    if (answer.root.children.isEmpty())
        co_return std::nullopt;
    const QString id = answer.read([&] {
        return playlistFromPlex(answer.root.children.first(), sectionId(), config().id, owner)
            .itemId;
    });
    // Were the batch size 100, a list of 250 songs would send 100 with the playlist and leave 150
    // to changePlaylistItems(), which splits them into 100 and 50.
    if (create.songs.size() > first.size()) {
        PlaylistChange rest;
        rest.playlistId = id;
        rest.songIdsToAdd = create.songs.mid(first.size());
        co_await changePlaylistItems(std::move(rest));
    }
    co_return id;
}

QCoro::Task<bool> PlexService::changePlaylistItems(PlaylistChange change)
{
    if (!loggedIn())
        co_return false;
    requireCredential();
    const QString items
        = QStringLiteral("playlists/") % pathSegment(change.playlistId) % QStringLiteral("/items");
    // One kind of change per call: adding wins over removing, removing over renaming.
    if (!change.songIdsToAdd.isEmpty()) {
        // Batches go out one after another, which keeps the songs in order. An exception ends the
        // loop, and the batches already sent stay in the playlist.
        for (qsizetype at = 0; at < change.songIdsToAdd.size(); at += playlistBatchSize) {
            const QString uri
                = co_await playlistItemUri(change.songIdsToAdd.mid(at, playlistBatchSize));
            const HttpQuery query{{QStringLiteral("uri"), uri}};
            co_await send(request("PUT", items, query));
        }
        co_return true;
    }
    if (!change.entryIdsToRemove.isEmpty()) {
        // An entry without an id names nothing; the change is refused, not reported done.
        if (change.entryIdsToRemove.contains(QString()))
            co_return false;
        // The whole list was checked above before the first request, so a refused change removes
        // nothing.
        for (const QString &entry : std::as_const(change.entryIdsToRemove))
            co_await send(request("DELETE", items % QLatin1Char('/') % pathSegment(entry)));
        co_return true;
    }
    // No songs, entries or name means there is nothing to change, which counts as success.
    if (!change.name)
        co_return true;
    // An empty title would blank the playlist's name.
    if (change.name->isEmpty())
        co_return false;
    HttpQuery query{{QStringLiteral("title"), *change.name}};
    // Sent even when it is empty, which allows a description to be cleared; an absent one is left
    // out of the request.
    if (change.comment)
        query.append({QStringLiteral("summary"), *change.comment});
    co_await send(request(
        "PUT", QStringLiteral("playlists/") % pathSegment(change.playlistId), std::move(query)));
    co_return true;
}

QCoro::Task<bool> PlexService::deletePlaylist(QString playlistId)
{
    if (!loggedIn())
        co_return false;
    co_await send(request("DELETE", QStringLiteral("playlists/") % pathSegment(playlistId)));
    co_return true;
}

QCoro::Task<bool> PlexService::deleteSongs(QList<QString> songIds)
{
    if (!loggedIn())
        co_return false;
    // One request per song, in order. The first exception ends the loop with the earlier songs
    // already deleted; an empty list succeeds without a request.
    for (const QString &id : std::as_const(songIds))
        co_await send(request("DELETE", QStringLiteral("library/metadata/") % pathSegment(id)));
    co_return true;
}

// --- Lyrics and matching ---

QCoro::Task<std::optional<LyricsInfo>> PlexService::lyricStream(
    QString streamId, std::optional<QString> title, std::optional<QString> artist)
{
    // All exceptions end here as a log entry and an empty result, so one broken stream does not
    // cost lyrics() the others it is waiting for.
    try {
        const HttpQuery query{{QStringLiteral("format"), QStringLiteral("xml")}};
        const Answer answer
            = co_await fetchXml(QStringLiteral("library/streams/") % pathSegment(streamId), query);
        if (answer.root.children.isEmpty())
            co_return std::nullopt;
        co_return answer.read([&] { return lyricsFromPlex(answer.root, title, artist, streamId); });
    } catch (...) {
        serviceLog(
            LogLevel::error, QStringLiteral("lyricError: ") % errorText(std::current_exception()));
    }
    co_return std::nullopt;
}

QCoro::Task<QList<LyricsInfo>> PlexService::lyrics(LyricsQuery query)
{
    QList<LyricsInfo> found;
    if (!loggedIn() || !query.mediaSourceId)
        co_return found;
    // Skips the part key in front: "key,12,13" leaves 12 and 13, and a source without a comma
    // leaves no streams and so no lyrics.
    const QStringList streams = query.mediaSourceId->split(QLatin1Char(',')).mid(1);
    // All at once; the answers are kept in the streams' order.
    std::vector<QCoro::Task<std::optional<LyricsInfo>>> pending;
    for (const QString &stream : streams)
        pending.push_back(lyricStream(stream, query.title, query.artist));
    // Each task is awaited in turn, so the time taken is about that of the slowest. Streams that
    // gave nothing are skipped, and the result may be shorter than the list of ids.
    for (auto &task : pending)
        if (std::optional<LyricsInfo> lyric = co_await std::move(task))
            found.append(std::move(*lyric));
    co_return found;
}

namespace {

// Whole identifiers are compared, with case, so an agent that merely begins with one of these
// names is still offered.
bool isExcludedAgent(const QString &identifier)
{
    static const QStringList excluded{QStringLiteral("com.plexapp.agents.localmedia"),
        QStringLiteral("com.plexapp.agents.fanarttv"),
        QStringLiteral("com.plexapp.agents.htbackdrops"),
        QStringLiteral("org.musicbrainz.agents.music"), QStringLiteral("tv.plex.agents.music")};
    return excluded.contains(identifier);
}

} // namespace

QCoro::Task<QList<PlexAgent>> PlexService::agents()
{
    // The cache is looked at before the login state, so a list once read is still returned after
    // the login has been lost.
    if (m_agents) {
        // A copy: QCoro moves from an lvalue that is co_returned.
        const QList<PlexAgent> cached = *m_agents;
        co_return cached;
    }
    if (!loggedIn())
        co_return QList<PlexAgent>{};
    HttpRequestOptions options
        = request("GET", QStringLiteral("system/agents/com.plexapp.agents.none/config/8"),
            {{QStringLiteral("X-Plex-Token"), serverToken().value_or(QString())}});
    // request() has filled in the usual headers; they are dropped here because the token goes in
    // the query of this call instead.
    options.headers = {};
    const Answer answer = co_await fetch(std::move(options));
    // Cached only when read whole: a broken answer is asked again next time.
    QList<PlexAgent> read = answer.read([&] {
        QList<PlexAgent> all;
        for (const XmlElement &item : answer.root.children) {
            PlexAgent agent = PlexAgent::fromXml(item);
            if (!isExcludedAgent(agent.identifier))
                all.append(std::move(agent));
        }
        return all;
    });
    // An empty list is cached too and is not asked for again. The early return without a login
    // above stores nothing, so a later call still reaches the server.
    m_agents = read;
    co_return read;
}

QCoro::Task<QList<PlexMatch>> PlexService::matches(QString agent, QString itemId)
{
    if (!loggedIn())
        co_return QList<PlexMatch>{};
    const HttpQuery query{
        {QStringLiteral("manual"), QStringLiteral("0")}, {QStringLiteral("agent"), agent}};
    const Answer answer = co_await fetchXml(
        QStringLiteral("library/metadata/") % pathSegment(itemId) % QStringLiteral("/matches"),
        query);
    // Candidates keep the order of the answer; no sorting by score takes place here.
    co_return answer.items([](const XmlElement &e) { return PlexMatch::fromXml(e); });
}

// Converts the Plex records to the type shared by all services. The exclusions and the cache of
// agents() apply here as well.
QCoro::Task<QList<MetadataAgent>> PlexService::metadataAgents()
{
    const QList<PlexAgent> read = co_await agents();
    QList<MetadataAgent> list;
    for (const PlexAgent &a : read)
        list.append(MetadataAgent{a.identifier, a.name});
    co_return list;
}

// The same conversion for candidates. The guid kept in each one is what applyMatch() later needs
// to name the choice.
QCoro::Task<QList<MatchCandidate>> PlexService::matchCandidates(QString agent, QString itemId)
{
    const QList<PlexMatch> read = co_await matches(std::move(agent), std::move(itemId));
    QList<MatchCandidate> list;
    for (const PlexMatch &m : read)
        list.append(MatchCandidate{m.guid, m.name, m.score});
    co_return list;
}

QCoro::Task<bool> PlexService::applyMatch(QString guid, QString itemId, QString name)
{
    if (!loggedIn())
        co_return false;
    const HttpQuery query{{QStringLiteral("name"), name}, {QStringLiteral("guid"), guid}};
    const HttpResponse response = co_await send(request("PUT",
        QStringLiteral("library/metadata/") % pathSegment(itemId) % QStringLiteral("/match"),
        query));
    // Only 200 counts as applied; another status, even a different success code, gives false.
    co_return response.statusCode == 200;
}
