/*
 * Implements the music service for Jellyfin and Emby in one class, with the server kind choosing
 * paths, parameters and requested fields where the two differ. A call typically builds its options
 * in request(), runs them through send() and, for lists, passes the parsed answer to the item
 * readers. Login and token renewal write the token and user id into the stored credential, from
 * which later headers and user paths are made. The list methods load the library sections before
 * they read the selected section key. streamUrl records a play session per song, and
 * reportPlayState needs that record, so the address has to be requested before progress can be
 * reported.
 */
#include "service/jellyfin/media_browser_service.h"

#include "core/async/error_text.h"
#include "core/util/utils.h"
#include "service/config/music_server_settings.h"
#include "service/jellyfin/media_browser_auth.h"
#include "service/jellyfin/media_browser_readers.h"
#include "service/service_log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>

#include <algorithm>

namespace {

// Named, so no string literal sits inside a co_await expression (GCC's coroutines stumble
// over such arrays).
const QByteArray getMethod = QByteArrayLiteral("GET");
const QByteArray postMethod = QByteArrayLiteral("POST");
const QByteArray deleteMethod = QByteArrayLiteral("DELETE");

// Lyrics and playlist updates by name exist from this Jellyfin version on.
const QString jellyfin109 = QStringLiteral("10.9.0");

// The answer as a JSON object; throws the parse failure for anything else.
QJsonObject objectOf(const HttpResponse &response)
{
    // Text that does not parse yields a null document, so the single check covers broken JSON as
    // well as an array or a bare value.
    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    if (!document.isObject())
        throw responseParseFailure(response.request, QStringLiteral("an object was expected"));
    return document.object();
}

// Keeps "not there" apart from "empty": null, a missing member or another kind gives no value, and
// an empty string stays an empty string.
std::optional<QString> textOf(const QJsonValue &value)
{
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

HttpBody jsonBody(const QJsonObject &object)
{
    return HttpBody::jsonValue(QJsonDocument(object));
}

// The transcode bit rate of a quality, in bit/s.
QString bitRateOf(AudioQuality quality)
{
    // The names do not rank the rates: high asks for more than higher. The remaining qualities
    // share the fallback of 192000.
    switch (quality) {
    case AudioQuality::high:
        return QStringLiteral("320000");
    case AudioQuality::higher:
        return QStringLiteral("256000");
    case AudioQuality::low:
        return QStringLiteral("128000");
    case AudioQuality::standard:
    case AudioQuality::unknown:
    case AudioQuality::origin:
        break;
    }
    return QStringLiteral("192000");
}

const MusicServerSettings &settingsOf(const ServerConfig &config)
{
    static const MusicServerSettings none;
    return config.settings ? *config.settings : none;
}

} // namespace

MediaBrowserService::MediaBrowserService(
    MusicServerType kind, const ServerConfig &config, MusicServiceClients clients)
    : MusicService(config, std::move(clients))
    , m_kind(kind)
{
}

HttpHeaders MediaBrowserService::credentialHeaders(const ServerCredential &credential) const
{
    HttpHeaders headers;
    // Without a token the header carries the identity alone, which is the form the first login
    // goes out with.
    headers.set("authorization",
        mediaBrowserAuthorization(settingsOf(credential), credential.token).toUtf8());
    return headers;
}

// The keys are the member names of the login body; loginAttempt and refreshToken both turn this
// map straight into JSON.
QVariantMap MediaBrowserService::credentialData(const ServerCredential &credential) const
{
    return {{QStringLiteral("Username"), credential.username},
        {QStringLiteral("Pw"), credential.password}};
}

// The reference points into the live configuration. After a co_await it should be looked up again,
// as loginAttempt does, because other work may have run in between.
ServerCredential &MediaBrowserService::requireCredential()
{
    ServerCredential *current = credential();
    if (!current)
        throw NullValueError();
    return *current;
}

// Throws when there is no credential, no user id or an empty one. Callers that fetch it first
// therefore fail before anything is sent, and no path is ever built with an empty user segment.
QString MediaBrowserService::userId()
{
    const ServerCredential &current = requireCredential();
    if (!current.userId || current.userId->isEmpty())
        throw NullValueError();
    return *current.userId;
}

HttpRequestOptions MediaBrowserService::request(
    QByteArray method, QString path, HttpQuery query, Description description)
{
    // Runs before anything is assembled, so an identity with a line break stops every request made
    // here, the login included.
    checkClientIdentity(settingsOf(config()));
    HttpRequestOptions options;
    options.method = std::move(method);
    options.baseUrl = baseUrl();
    options.path = std::move(path);
    options.query = std::move(query);
    options.headers = authHeaders();
    // The description fills only the extra data that travels with the options; address, query and
    // headers are the same for each choice.
    switch (description) {
    case Description::full:
        options.extra = toJson();
        break;
    case Description::reduced:
        options.extra = toJsonWithoutRefresh();
        break;
    case Description::typeOnly:
        options.extra = typeOnlyJson();
        break;
    case Description::none:
        break;
    }
    return options;
}

// Only the token renewal asks for the second client; the other calls in this class run on the
// first.
QCoro::Task<HttpResponse> MediaBrowserService::send(HttpRequestOptions options, bool retryClient)
{
    co_return co_await (retryClient ? secondClient() : client())->request(std::move(options));
}

MediaBrowserService::Description MediaBrowserService::playlistDescription() const
{
    return isEmby() ? Description::reduced : Description::full;
}

std::optional<QString> MediaBrowserService::serverVersion() const
{
    // The stored information is free-form JSON, so each level is checked before it is read. No
    // value means the version is unknown, and both callers then assume a server recent enough for
    // the newer endpoints.
    const auto &info = config().info;
    if (!info || !info->is_object() || !info->contains("serverVersion")
        || !info->at("serverVersion").is_string())
        return std::nullopt;
    return QString::fromStdString(info->at("serverVersion").get<std::string>());
}

// --- Session ---

QCoro::Task<bool> MediaBrowserService::loginAttempt()
{
    // The method is passed as a literal here because the call is not part of a co_await
    // expression.
    HttpRequestOptions options
        = request("POST", QStringLiteral("Users/AuthenticateByName"), {}, Description::typeOnly);
    options.body = jsonBody(QJsonObject::fromVariantMap(credentialData(requireCredential())));
    const HttpResponse response = co_await send(std::move(options));
    if (response.statusCode != 200)
        co_return false;
    const QJsonObject answer = objectOf(response);
    const QJsonObject user = answer.value(QStringLiteral("User")).toObject();
    // Looked up again: the configuration may have changed while the request ran.
    ServerCredential &current = requireCredential();
    // A member missing from the answer clears the stored value, so token, user id and avatar
    // describe the same login. The settings are announced only after all three are in place.
    current.token = textOf(answer.value(QStringLiteral("AccessToken")));
    current.userId = textOf(user.value(QStringLiteral("Id")));
    current.avatar = textOf(user.value(QStringLiteral("PrimaryImageTag")));
    setLoggedIn(true);
    settingsChanged();
    co_return true;
}

// The service counts as logged out while it looks for another host, and stays so when none is
// found. Success restores the flag without a login; whether one is needed is left to the caller.
QCoro::Task<bool> MediaBrowserService::switchHost()
{
    setLoggedIn(false);
    const bool found = (co_await selectHost()).has_value();
    if (found)
        setLoggedIn(true);
    co_return found;
}

bool MediaBrowserService::mayChangeHost(const std::exception_ptr &error)
{
    // Only a network error with more than one host configured justifies a switch. An error that
    // another host would not cure, such as a refused login, goes back to the caller.
    return isNetworkError(error) && config().hosts.size() > 1;
}

QCoro::Task<bool> MediaBrowserService::loginStep()
{
    // Called for its throw: without a credential there is no point in trying a host.
    requireCredential();
    std::exception_ptr error;
    try {
        co_return co_await loginAttempt();
    } catch (const HttpFailure &) {
        // C++ allows no co_await inside a catch block, so the failure is stored here and the
        // switch and second attempt happen after it. When the switch is not possible or fails, the
        // first error is the one reported.
        error = std::current_exception();
    }
    if (mayChangeHost(error) && co_await switchHost())
        co_return co_await loginAttempt();
    std::rethrow_exception(error);
}

// Works in two modes. With an address it only probes that address, answers true or false, and
// leaves the login state alone. Without one it brings the service online: a full login when there
// is no token, otherwise a ping, with a change of host after a network error.
QCoro::Task<bool> MediaBrowserService::connect(std::optional<QString> url)
{
    if (url) {
        try {
            if (!credential())
                co_return false;
            HttpRequestOptions options = request(getMethod, QString());
            // The probed address replaces the configured one: the base is emptied and the whole
            // address goes into the path, with a slash added only where it does not already end in
            // one. Headers and identity check still come from request().
            options.baseUrl.clear();
            options.path = url->endsWith(QLatin1Char('/')) ? *url : *url + QLatin1Char('/');
            options.path += QStringLiteral("System/Ping");
            options.responseType = HttpResponseType::text;
            co_await send(std::move(options));
            co_return true;
        } catch (...) {
        }
        co_return false;
    }

    // A stored token saves the login, and the ping below then only has to show that the server
    // answers.
    if (!requireCredential().token)
        co_return co_await loginStep();
    std::exception_ptr error;
    try {
        HttpRequestOptions options = request(getMethod, QStringLiteral("System/Ping"));
        options.responseType = HttpResponseType::text;
        co_await send(std::move(options));
        setLoggedIn(true);
        co_return true;
    } catch (const HttpFailure &) {
        error = std::current_exception();
    }
    // After a switch the existing token is kept and no second ping is sent; switchHost has already
    // marked the service as logged in.
    if (mayChangeHost(error) && co_await switchHost())
        co_return true;
    std::rethrow_exception(error);
}

QCoro::Task<MusicService::ReloginResult> MediaBrowserService::refreshToken()
{
    if (!credential())
        co_return std::nullopt;
    // Read before sharedRelogin is entered, because from then on this call could not tell whether
    // it started the renewal or joined one already running.
    const bool joining = reloginInFlight();
    if (joining && !isEmby())
        serviceLog(LogLevel::warning, QStringLiteral("正在重试，取消发送"));
    ReloginResult result;
    std::exception_ptr error;
    try {
        // The renewal stores the new token and user id, and leaves the avatar as it was. Unlike
        // loginStep it does not try another host.
        result = co_await sharedRelogin([this]() -> QCoro::Task<ReloginResult> {
            HttpRequestOptions options = request(
                "POST", QStringLiteral("Users/AuthenticateByName"), {}, Description::none);
            options.body
                = jsonBody(QJsonObject::fromVariantMap(credentialData(requireCredential())));
            const HttpResponse response = co_await send(std::move(options), true);
            const QJsonObject answer = objectOf(response);
            ServerCredential &current = requireCredential();
            current.token = textOf(answer.value(QStringLiteral("AccessToken")));
            current.userId = textOf(
                answer.value(QStringLiteral("User")).toObject().value(QStringLiteral("Id")));
            setLoggedIn(true);
            settingsChanged();
            // Built only after the token has been stored, so authHeaders() already contains the
            // new one. These options carry nothing but the headers.
            HttpRequestOptions renewed;
            renewed.headers = authHeaders();
            co_return renewed;
        });
    } catch (...) {
        error = std::current_exception();
    }
    // A caller that joined leaves quietly with its result; the outcome is logged once, by the call
    // that started the renewal.
    if (joining)
        co_return result;
    if (!isEmby())
        serviceLog(LogLevel::debug, QStringLiteral("刷新token完成"));
    // Every request that waited on a failed attempt keeps its own 401: one outcome for all.
    if (error)
        serviceLog(LogLevel::warning, QStringLiteral("token refresh failed: ") % errorText(error));
    co_return result;
}

// --- Addresses ---

QString MediaBrowserService::playSessionId(const PlaySessionEntry &entry)
{
    // The id is nothing but the session's start time down to the millisecond. Stream address and
    // play reports agree on it only because both derive it from the same stored entry, so a
    // changed start means a changed id.
    return formatDateTime(entry.createdAt.toLocalTime(), QStringLiteral("yyyyMMddHHmmssSSS"));
}

// Makes the address for the player and remembers the play session behind it. Asking again for the
// same song within the reuse period keeps the start time, and with it the session id, even if the
// quality has changed.
QCoro::Task<QString> MediaBrowserService::streamUrl(StreamUrlQuery query)
{
    const ServerCredential &current = requireCredential();
    const QDateTime now = timers()->now();
    PlaySessionEntry entry{now, query.quality != AudioQuality::origin};
    const auto known = m_playSessions.constFind(query.songId);
    if (known != m_playSessions.cend()
        && known->createdAt > now.addSecs(-playSessionReuse.count())) {
        // Only the start is taken over; the transcoding flag stays that of the present query. The
        // value is copied out before the insert below, which may invalidate the iterator.
        entry.createdAt = known->createdAt;
    } else {
        // Two sessions begun in the same millisecond would share an id and a transcoding job.
        if (m_lastSessionStart && !(entry.createdAt > *m_lastSessionStart))
            entry.createdAt = m_lastSessionStart->addMSecs(1);
        // Stores the adjusted start, not the clock's, so a third session in the same millisecond
        // moves on once more: starts at 5, 5 and 5 ms become 5, 6 and 7. A clock that was set back
        // is handled the same way.
        m_lastSessionStart = entry.createdAt;
    }
    m_playSessions.insert(query.songId, entry);

    // "Audio/{id}/stream" reads only these; quality and format of the universal endpoint's
    // parameter set would be ignored there.
    HttpQuery params;
    // The original file is requested as static and needs no codec or bit rate. Anything else names
    // a format, and a query without a target format gets mp3.
    if (query.quality == AudioQuality::origin) {
        params.append({QStringLiteral("static"), QStringLiteral("true")});
    } else {
        const QString format
            = query.format == AudioFormat::origin ? QStringLiteral("mp3") : enumName(query.format);
        params.append({QStringLiteral("container"), format});
        params.append({QStringLiteral("audioCodec"), format});
        params.append({QStringLiteral("audioBitRate"), bitRateOf(query.quality)});
    }
    params.append({QStringLiteral("deviceId"), settingsOf(config()).deviceId});
    params.append({QStringLiteral("playSessionId"), playSessionId(entry)});
    // The address is returned and not requested here, so no authorization header can go with it
    // and the token has to travel in the query. The two servers use different names for it.
    if (current.token)
        params.append(
            {isEmby() ? QStringLiteral("api_key") : QStringLiteral("ApiKey"), *current.token});

    HttpRequestOptions options;
    options.baseUrl = baseUrl();
    options.path = QStringLiteral("Audio/") % pathSegment(query.songId) % QStringLiteral("/stream");
    options.query = params;
    co_return options.uri().toString(QUrl::FullyEncoded);
}

QCoro::Task<std::optional<QString>> MediaBrowserService::coverUrl(CoverUrlQuery query)
{
    // Without an item there is no image address; a missing tag, in contrast, only leaves out the
    // parameter.
    if (!query.itemId || query.itemId->isEmpty())
        co_return std::nullopt;
    QString item = *query.itemId;
    std::optional<QString> tag;
    if (query.coverArtId) {
        // A song without its own image carries "albumId,albumTag".
        const QStringList parts = query.coverArtId->split(QLatin1Char(','));
        // "al7,t9" points to the image of item al7 with tag t9, in place of the item that was
        // asked for. Text without exactly one comma is taken as the tag of the item itself.
        if (parts.size() == 2) {
            item = parts[0];
            tag = parts[1];
        } else {
            tag = *query.coverArtId;
        }
    }
    HttpRequestOptions options;
    options.baseUrl = baseUrl();
    options.path = QStringLiteral("Items/") % pathSegment(item) % QStringLiteral("/Images/Primary");
    if (tag)
        options.query = {{QStringLiteral("tag"), *tag}};
    co_return options.uri().toString(QUrl::FullyEncoded);
}

// --- Play state and favourites ---

QCoro::Task<void> MediaBrowserService::reportPlayState(PlayStateReport report)
{
    if (!loggedIn())
        co_return;
    if (report.submission && !report.remember) {
        const qint64 when = report.time.value_or(timers()->nowMs());
        // The server reads this form as UTC.
        const QString datePlayed
            = formatDateTime(utcFromMilliseconds(when), QStringLiteral("yyyyMMddHHmmss"));
        HttpRequestOptions options = request(postMethod,
            QStringLiteral("Users/") % pathSegment(userId()) % QStringLiteral("/PlayedItems/")
                % pathSegment(report.songId),
            {{QStringLiteral("datePlayed"), datePlayed}});
        co_await send(std::move(options));
        co_return;
    }

    // The event is judged by comparing the report with the session kept from the previous one, so
    // reports must come in playing order. No reason means nothing worth sending has changed.
    const auto reason = reasonForEvent(m_session, report);
    if (!reason)
        co_return;
    // Updated before the lookup and the sending, so the next report is compared with this one even
    // when nothing goes out.
    m_session
        = PlayingSession{report.songId, report.isPlaying, false, report.position, report.speed};
    const auto entry = m_playSessions.constFind(report.songId);
    // A song whose stream address was never requested has no session id to report under.
    if (entry == m_playSessions.cend())
        co_return;

    // For a position in milliseconds the factor gives ticks of 100 ns: 1,500 becomes 15,000,000.
    const qint64 ticks = report.position.count() * 10000;
    const QJsonObject body{{QStringLiteral("ItemId"), report.songId},
        {QStringLiteral("PositionTicks"), ticks}, {QStringLiteral("IsPaused"), !report.isPlaying},
        {QStringLiteral("PlaySessionId"), playSessionId(*entry)},
        {QStringLiteral("PlaybackRate"), report.speed},
        {QStringLiteral("PlayMethod"),
            entry->transcoded ? QStringLiteral("Transcode") : QStringLiteral("DirectPlay")}};

    if (*reason == PlayingSessionChangedReason::trackChange) {
        // The body is kept because the stop report is made from it later, when the incoming report
        // may already concern something else.
        m_nowPlaying = body;
        HttpRequestOptions options = request(postMethod, QStringLiteral("Sessions/Playing"));
        options.body = jsonBody(body);
        co_await send(std::move(options));
    } else if (*reason == PlayingSessionChangedReason::report && m_nowPlaying) {
        // The stop goes out with the stored body, not the new one. Its position is the last one a
        // progress report wrote into it, or the starting position if there was none.
        m_nowPlaying->insert(QStringLiteral("IsPaused"), false);
        HttpRequestOptions options
            = request(postMethod, QStringLiteral("Sessions/Playing/Stopped"));
        options.body = jsonBody(*m_nowPlaying);
        co_await send(std::move(options));
        // Kept until the server took it, so a failed report can be made again.
        m_nowPlaying.reset();
    } else {
        // Carries the position forward for a later stop report. A stop event with nothing stored
        // also ends up in this branch and is sent as progress.
        if (m_nowPlaying)
            m_nowPlaying->insert(QStringLiteral("PositionTicks"), ticks);
        HttpRequestOptions options
            = request(postMethod, QStringLiteral("Sessions/Playing/Progress"));
        options.body = jsonBody(body);
        co_await send(std::move(options));
    }
}

QCoro::Task<bool> MediaBrowserService::setFavourite(QByteArray method, ItemTarget target)
{
    if (!loggedIn())
        co_return false;
    const QString user = userId();
    // The song id goes before the album id, and that before the artist id. The choice depends on
    // presence alone: an empty song id is not replaced by the album's but makes the call return
    // false.
    const std::optional<QString> item
        = target.id ? target.id : (target.albumId ? target.albumId : target.artistId);
    if (!item || item->isEmpty())
        co_return false;
    const HttpResponse response = co_await send(request(method,
        QStringLiteral("Users/") % pathSegment(user) % QStringLiteral("/FavoriteItems/")
            % pathSegment(*item)));
    co_return response.statusCode == 200;
}

QCoro::Task<bool> MediaBrowserService::star(ItemTarget target)
{
    co_return co_await setFavourite(postMethod, std::move(target));
}

QCoro::Task<bool> MediaBrowserService::unstar(ItemTarget target)
{
    co_return co_await setFavourite(deleteMethod, std::move(target));
}

// --- Playlists ---

QCoro::Task<std::optional<QString>> MediaBrowserService::createPlaylist(
    CreatePlaylistRequest create)
{
    if (!loggedIn())
        co_return std::nullopt;
    requireCredential();
    // Emby takes the new playlist as query parameters, Jellyfin as a JSON body. Visibility goes
    // only to Jellyfin, and Emby's list of ids is left out altogether when there are no songs.
    if (isEmby()) {
        HttpQuery query{{QStringLiteral("Name"), create.name}};
        if (!create.songs.isEmpty())
            query.append({QStringLiteral("Ids"), create.songs.join(QLatin1Char(','))});
        query.append({QStringLiteral("MediaType"), QStringLiteral("Audio")});
        const HttpResponse response = co_await send(
            request(postMethod, QStringLiteral("Playlists"), query, Description::reduced));
        co_return textOf(objectOf(response).value(QStringLiteral("Id")));
    }
    HttpRequestOptions options = request(postMethod, QStringLiteral("Playlists"));
    options.body = jsonBody(QJsonObject{{QStringLiteral("Name"), create.name},
        {QStringLiteral("Ids"), QJsonArray::fromStringList(create.songs)},
        {QStringLiteral("UserId"), userId()},
        {QStringLiteral("MediaType"), QStringLiteral("Audio")},
        {QStringLiteral("IsPublic"), create.isPublic}});
    const HttpResponse response = co_await send(std::move(options));
    if (response.statusCode != 200)
        co_return std::nullopt;
    co_return textOf(objectOf(response).value(QStringLiteral("Id")));
}

QCoro::Task<bool> MediaBrowserService::changePlaylistItems(PlaylistChange change)
{
    if (!loggedIn())
        co_return false;
    requireCredential();
    const QString idsKey = QStringLiteral("Ids");
    const QString userIdKey = QStringLiteral("UserId");
    const QString entryIdsKey = QStringLiteral("entryIds");
    const QString items
        = QStringLiteral("Playlists/") % pathSegment(change.playlistId) % QStringLiteral("/Items");
    // One kind of change per call: adding wins over removing, removing over renaming.
    if (!change.songIdsToAdd.isEmpty()) {
        const QString user = userId();
        // Long lists are cut into pieces because the ids travel in the address. The pieces are
        // sent one after another, which keeps the songs in order; an exception part way leaves the
        // earlier pieces applied.
        for (qsizetype at = 0; at < change.songIdsToAdd.size(); at += playlistChunkSize) {
            const QStringList chunk = change.songIdsToAdd.mid(at, playlistChunkSize);
            const HttpQuery query{{idsKey, chunk.join(QLatin1Char(','))}, {userIdKey, user}};
            co_await send(request(postMethod, items, query, playlistDescription()));
        }
        co_return true;
    }
    if (!change.entryIdsToRemove.isEmpty()) {
        // An entry without an id names nothing: the server would answer 204 and remove
        // nothing, so the change is refused rather than reported done.
        if (change.entryIdsToRemove.contains(QString()))
            co_return false;
        for (qsizetype at = 0; at < change.entryIdsToRemove.size(); at += playlistChunkSize) {
            const QStringList chunk = change.entryIdsToRemove.mid(at, playlistChunkSize);
            // These are the ids of the playlist's entries, not of songs. They reach a song as
            // removeId when the playlist's own list is read.
            const HttpQuery query{{entryIdsKey, chunk.join(QLatin1Char(','))}};
            co_await send(request(deleteMethod, items, query, playlistDescription()));
        }
        co_return true;
    }
    // Without a name there is nothing to change; an empty rename would blank the playlist.
    if (!change.name || change.name->isEmpty())
        co_return false;
    co_return co_await renamePlaylist(change.playlistId, *change.name);
}

QCoro::Task<bool> MediaBrowserService::renamePlaylist(QString playlistId, QString name)
{
    const std::optional<QString> version = serverVersion();
    // An unknown version counts as new enough, so only a Jellyfin server known to be older than
    // 10.9.0 takes the longer way below, together with Emby.
    if (!isEmby() && !(version && isVersionOlder(*version, jellyfin109))) {
        // The playlist's own update takes the name alone and leaves the rest as it is; owners
        // may use it, where the item update needs an administrator.
        HttpRequestOptions options
            = request(postMethod, QStringLiteral("Playlists/") % pathSegment(playlistId));
        options.body = jsonBody(QJsonObject{{QStringLiteral("Name"), name}});
        const HttpResponse response = co_await send(std::move(options));
        co_return response.statusCode == 204;
    }
    // The item update replaces every editable field with the body: the item as the server has
    // it, with the new name, keeps the rest.
    const HttpResponse current = co_await send(request(getMethod,
        QStringLiteral("Users/") % pathSegment(userId()) % QStringLiteral("/Items/")
            % pathSegment(playlistId),
        {}, playlistDescription()));
    // The item must come back as an object; otherwise this throws before the update, and no
    // incomplete item is written over the playlist.
    QJsonObject item = objectOf(current);
    item.insert(QStringLiteral("Name"), name);
    HttpRequestOptions options = request(
        "POST", QStringLiteral("Items/") % pathSegment(playlistId), {}, playlistDescription());
    options.body = jsonBody(item);
    const HttpResponse response = co_await send(std::move(options));
    // For Emby, getting an answer without an exception is enough; an older Jellyfin must reply
    // with 204.
    co_return isEmby() || response.statusCode == 204;
}

QCoro::Task<bool> MediaBrowserService::deletePlaylist(QString playlistId)
{
    if (!loggedIn())
        co_return false;
    requireCredential();
    // Emby's answer to a void write is not documented as 204; any success status counts.
    const HttpResponse response = co_await send(request(deleteMethod,
        QStringLiteral("Items/") % pathSegment(playlistId), {}, playlistDescription()));
    co_return response.statusCode >= 200 && response.statusCode < 300;
}

// --- Lyrics ---

QCoro::Task<QList<LyricsInfo>> MediaBrowserService::lyrics(LyricsQuery query)
{
    if (isEmby())
        co_return co_await embyLyrics(std::move(query));
    co_return co_await jellyfinLyrics(std::move(query));
}

QCoro::Task<QList<LyricsInfo>> MediaBrowserService::embyLyrics(LyricsQuery query)
{
    // "mediaSourceId,subtitleStreamIndex" of the song's lyric stream.
    const QStringList parts = query.mediaSourceId.value_or(QString()).split(QLatin1Char(','));
    // A song without an lrc stream has only a source id here, with no comma and index, so there is
    // nothing to fetch.
    if (parts.size() < 2)
        co_return QList<LyricsInfo>{};
    const ServerCredential &current = requireCredential();
    HttpRequestOptions options = request(getMethod,
        QStringLiteral("Items/") % pathSegment(query.songId) % QLatin1Char('/')
            % pathSegment(parts[0]) % QStringLiteral("/Subtitles/") % pathSegment(parts[1])
            % QStringLiteral("/Stream.js"));
    // Emby reads the token from this header; it never goes into the address.
    if (current.token)
        options.headers.set("X-Emby-Token", current.token->toUtf8());
    const HttpResponse response = co_await send(std::move(options));
    // An empty body means no lyrics. It has to be caught before objectOf, which would throw a
    // parse failure for it.
    if (response.body.trimmed().isEmpty())
        co_return QList<LyricsInfo>{};
    const QJsonArray events = objectOf(response).value(QStringLiteral("TrackEvents")).toArray();
    co_return QList<LyricsInfo>{
        LyricsInfo{query.title, query.artist, query.songId, QStringLiteral("Emby API"),
            mediaBrowserLyricsToLrc(events, QStringLiteral("StartPositionTicks"))}};
}

QCoro::Task<QList<LyricsInfo>> MediaBrowserService::jellyfinLyrics(LyricsQuery query)
{
    const std::optional<QString> version = serverVersion();
    // An older server lacks the endpoint, so the answer is empty at once and costs no request.
    // With an unknown version the request is tried.
    if (version && isVersionOlder(*version, jellyfin109))
        co_return QList<LyricsInfo>{};
    std::exception_ptr error;
    try {
        const HttpResponse response = co_await send(request(getMethod,
            QStringLiteral("Audio/") % pathSegment(query.songId) % QStringLiteral("/Lyrics")));
        const QJsonArray lines = objectOf(response).value(QStringLiteral("Lyrics")).toArray();
        co_return QList<LyricsInfo>{
            LyricsInfo{query.title, query.artist, query.songId, QStringLiteral("Jellyfin API"),
                mediaBrowserLyricsToLrc(lines, QStringLiteral("Start"))}};
    } catch (const HttpFailure &failure) {
        // A song without lyrics is answered with 404: nothing went wrong.
        if (failure.statusCode() == 404)
            co_return QList<LyricsInfo>{};
        error = std::current_exception();
    } catch (...) {
        // Failures are logged and end in an empty list, so missing lyrics do not disturb the
        // caller. The logging sits after the handlers and serves both of them.
        error = std::current_exception();
    }
    serviceLog(LogLevel::error, QStringLiteral("failed to fetch lyrics: ") % errorText(error));
    co_return QList<LyricsInfo>{};
}

// --- Lists ---

namespace {

const QString itemsKey = QStringLiteral("Items");
const QString totalKey = QStringLiteral("TotalRecordCount");

QString number(qint64 value)
{
    return QString::number(value);
}

QString flagText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

std::optional<qint64> totalOf(const QJsonObject &answer)
{
    // A total that is absent, of another kind or not a whole number gives no value, which is
    // different from a total of 0.
    const QJsonValue total = answer.value(totalKey);
    return total.isDouble() ? wholeNumberOf(total.toDouble()) : std::nullopt;
}

QJsonArray itemsOf(const QJsonObject &answer)
{
    return answer.value(itemsKey).toArray();
}

// The caller's order, or newest first.
QList<SortOption> orDefault(const QList<SortOption> &sorts)
{
    return sorts.isEmpty() ? QList<SortOption>{SortOption{Sort::recentAdd, true}} : sorts;
}

QString sortFields(const QList<SortOption> &sorts, MusicServerType kind)
{
    QStringList fields;
    for (const SortOption &option : sorts)
        fields.append(sortFieldFor(option.sort, kind));
    return fields.join(QLatin1Char(','));
}

// Both ends are included: 1990 to 1992 becomes "1990,1991,1992". A range whose end lies before its
// start gives an empty text.
QString yearsText(const DecadeRange &years)
{
    QStringList list;
    for (int year = years.min; year <= years.max; ++year)
        list << QString::number(year);
    return list.join(QLatin1Char(','));
}

// An optional that holds false is still sent, as "false"; only an empty optional drops the
// parameter. For favourites that is the difference between "only those not marked" and "no
// filter".
template <typename T> void append(HttpQuery &query, const QString &key, const std::optional<T> &v)
{
    if (!v)
        return;
    if constexpr (std::is_same_v<T, bool>)
        query.append({key, flagText(*v)});
    else
        query.append({key, *v});
}

// Every page `fetch` answers, from page 1 while the pages promise more.
template <typename T>
QCoro::Task<QList<T>> gatherPages(std::function<QCoro::Task<PagedResult<T>>(qint64)> fetch)
{
    QList<T> all;
    for (qint64 page = 1;; ++page) {
        const PagedResult<T> answer = co_await fetch(page);
        all.append(answer.items);
        if (!answer.hasMore())
            break;
    }
    co_return all;
}

// A page of the answer's items as read; what could not be read counts as left out.
template <typename T>
PagedResult<T> pageOf(QList<T> items, const QJsonObject &answer, qint64 page, qint64 size)
{
    // Counted before the items are moved out below. With 50 items in the answer and 48 read, 2
    // were left out, so a short page can be told from the end of the list.
    const qint64 leftOut = itemsOf(answer).size() - items.size();
    return PagedResult<T>{std::move(items), totalOf(answer), page, size, leftOut};
}

} // namespace

// Taken once per answer, so all items of a page share the same moment for their favourite dates
// and date fallbacks. The owner stays empty without a credential.
MediaBrowserContext MediaBrowserService::readContext()
{
    MediaBrowserContext context;
    context.serverId = config().id;
    context.sectionId = sectionId();
    context.isEmby = isEmby();
    context.now = timers()->now().toLocalTime();
    if (const ServerCredential *current = credential())
        context.owner = current->username;
    return context;
}

// Throws through userId() when nobody is signed in. Several callers build the path before their
// first co_await for that reason.
QString MediaBrowserService::userPath(const QString &rest)
{
    return QStringLiteral("Users/") % pathSegment(userId()) % QLatin1Char('/') % rest;
}

// Returns the parsed answer and, on request, its status. The status is written after a suspension,
// so the pointer must stay valid until the call has been awaited; the callers here pass a local
// and await at once.
QCoro::Task<QJsonObject> MediaBrowserService::getObject(QString path, HttpQuery query, int *status)
{
    const HttpResponse response
        = co_await send(request(getMethod, std::move(path), std::move(query)));
    if (status)
        *status = response.statusCode;
    // An unsuccessful answer with no content becomes an empty object, which leaves the judgement
    // to the caller. Any other answer must still parse as an object.
    if (response.statusCode != 200 && response.body.trimmed().isEmpty())
        co_return QJsonObject{};
    co_return objectOf(response);
}

// Answers from the stored sections when there are any; otherwise, or when forced, asks the server
// and keeps the music views, for Emby the audiobook views too.
QCoro::Task<QList<MSSection>> MediaBrowserService::librarySections(bool forceRefresh)
{
    if (!forceRefresh && config().sections) {
        const QList<MSSection> known = MSSection::listFromJson(*config().sections);
        if (!known.isEmpty())
            co_return known;
    }
    const QJsonObject answer = co_await getObject(userPath(QStringLiteral("Views")), {});
    const QDateTime now = timers()->now().toLocalTime();
    QList<MSSection> kept;
    for (const QJsonValue &view : itemsOf(answer)) {
        const MSSection section = sectionFromJellyfinView(view.toObject(), now);
        if (section.type == QLatin1String("music")
            || (isEmby() && section.type == QLatin1String("audiobooks")))
            kept.append(section);
    }
    // An empty result is not stored, so an answer without music views cannot wipe out a list saved
    // earlier.
    if (!kept.isEmpty()) {
        Json list = Json::array();
        for (const MSSection &section : std::as_const(kept))
            list.push_back(section.toJson());
        config().sections = list;
        settingsChanged();
    }
    co_return kept;
}

QCoro::Task<PagedResult<Album>> MediaBrowserService::albums(AlbumListQuery query)
{
    const QString path = userPath(QStringLiteral("Items"));
    // The returned list is dropped; the call makes sure the sections have been loaded before the
    // selected key is read further down.
    co_await librarySections();
    const SortParameters sort = jellyfinSortParameters(orDefault(query.sorts), m_kind);
    HttpQuery params{{QStringLiteral("SortBy"), sort.sort},
        {QStringLiteral("SortOrder"), sort.order},
        {QStringLiteral("IncludeItemTypes"), QStringLiteral("MusicAlbum")},
        {QStringLiteral("Recursive"), QStringLiteral("true")},
        {QStringLiteral("Fields"),
            isEmby() ? QStringLiteral("BasicSyncInfo,DateCreated,ProductionYear")
                     : QStringLiteral("SortName,BasicSyncInfo,ChildCount,DateCreated")},
        {QStringLiteral("ImageTypeLimit"), QStringLiteral("1")},
        {QStringLiteral("EnableImageTypes"),
            isEmby() ? QStringLiteral("Primary,Backdrop,Thumb")
                     : QStringLiteral("Primary,Backdrop,Banner,Thumb")},
        {QStringLiteral("StartIndex"), number(query.size * (query.page - 1))}};
    if (query.size > 0)
        params.append({QStringLiteral("Limit"), number(query.size)});
    append(params, QStringLiteral("ParentId"), config().selectedSectionKey);
    append(params, QStringLiteral("artistIds"), query.artistId);
    append(params, QStringLiteral("SearchTerm"), query.keyword);
    if (query.years)
        params.append({QStringLiteral("Years"), yearsText(*query.years)});
    append(params, QStringLiteral("isFavorite"), query.starred);
    append(params, QStringLiteral("GenreIds"), query.genre);
    const QJsonObject answer = co_await getObject(path, params);
    co_return pageOf(readItems(itemsOf(answer), albumFromMediaBrowser, readContext()), answer,
        query.page, query.size);
}

// Shared by artists and album artists, which differ only in path and paging. Size and start are
// passed in separately because the album artists do not use the size in the query. A genre filter
// reaches Emby only.
QCoro::Task<PagedResult<Artist>> MediaBrowserService::artistList(
    QString path, ArtistListQuery query, qint64 size, qint64 start)
{
    const QString user = userId();
    co_await librarySections();
    HttpQuery params{{QStringLiteral("SortBy"), QStringLiteral("SortName")},
        {QStringLiteral("SortOrder"), QStringLiteral("Ascending")},
        {QStringLiteral("Recursive"), QStringLiteral("true")},
        {QStringLiteral("Fields"),
            QStringLiteral("PrimaryImageAspectRatio,SortName,BasicSyncInfo")},
        {QStringLiteral("ImageTypeLimit"), QStringLiteral("1")},
        {QStringLiteral("StartIndex"), number(start)},
        {QStringLiteral("EnableImageTypes"), QStringLiteral("Primary,Backdrop,Banner,Thumb")},
        {QStringLiteral("userId"), user}};
    if (size > 0)
        params.append({QStringLiteral("Limit"), number(size)});
    append(params, QStringLiteral("ParentId"), config().selectedSectionKey);
    append(params, QStringLiteral("SearchTerm"), query.keyword);
    append(params, QStringLiteral("isFavorite"), query.starred);
    if (isEmby())
        append(params, QStringLiteral("GenreIds"), query.genre);
    const QJsonObject answer = co_await getObject(path, params);
    co_return pageOf(
        readItems(itemsOf(answer), artistFromJellyfin, readContext()), answer, query.page, size);
}

QCoro::Task<PagedResult<Artist>> MediaBrowserService::artists(ArtistListQuery query)
{
    const qint64 size = query.size;
    const qint64 start = size * (query.page - 1);
    co_return co_await artistList(QStringLiteral("Artists"), std::move(query), size, start);
}

QCoro::Task<PagedResult<Artist>> MediaBrowserService::albumArtists(ArtistListQuery query)
{
    // The query's own size plays no part here: the page size is fixed, and the start is computed
    // from the same constant.
    const qint64 start = albumArtistPageSize * (query.page - 1);
    co_return co_await artistList(
        QStringLiteral("Artists/AlbumArtists"), std::move(query), albumArtistPageSize, start);
}

QCoro::Task<PagedResult<Song>> MediaBrowserService::songList(SongListQuery query)
{
    // Jellyfin gets no genre parameter in this method, so a query by genre ends as an empty page
    // without a request instead of listing songs of all genres.
    if (!isEmby() && query.genre)
        co_return PagedResult<Song>::empty(query.size);
    const QString path = userPath(QStringLiteral("Items"));
    co_await librarySections();
    const QList<SortOption> sorts = orDefault(query.sorts);
    HttpQuery params{{QStringLiteral("IncludeItemTypes"), QStringLiteral("Audio")},
        {QStringLiteral("Recursive"), QStringLiteral("true")},
        {QStringLiteral("Fields"),
            isEmby() ? QStringLiteral("AudioInfo,SortName,MediaSources,DateCreated,ProductionYear,"
                                      "CanDelete")
                     : QStringLiteral("AudioInfo,SortName,MediaSources,DateCreated,CanDelete")},
        {QStringLiteral("StartIndex"), number(query.size * (query.page - 1))},
        {QStringLiteral("Limit"), number(query.size)},
        {QStringLiteral("ImageTypeLimit"), QStringLiteral("1")},
        {QStringLiteral("EnableImageTypes"), QStringLiteral("Primary")}};
    // Album order ascending is the server's own order: nothing is sent for it.
    if (!sorts.contains(SortOption{Sort::album, false})) {
        params.append({QStringLiteral("SortBy"), sortFields(sorts, m_kind)});
        // The server receives one direction for all fields, the one of the first sort option. The
        // list cannot be empty here, because orDefault has filled it.
        params.append({QStringLiteral("SortOrder"), sorts.first().orderText(m_kind)});
    }
    append(params, QStringLiteral("isFavorite"), query.starred);
    append(params, QStringLiteral("SearchTerm"), query.keyword);
    if (query.years)
        params.append({QStringLiteral("Years"), yearsText(*query.years)});
    // An album takes the place of the library section as parent, since the request holds only one.
    append(params, QStringLiteral("ParentId"),
        query.albumId ? query.albumId : config().selectedSectionKey);
    append(params, QStringLiteral("ArtistIds"), query.artistId);
    if (isEmby())
        append(params, QStringLiteral("GenreIds"), query.genre);
    int status = 0;
    const QJsonObject answer = co_await getObject(path, params, &status);
    // Emby's items count only in a 200 answer; the total stands in any case.
    if (isEmby() && status != 200)
        co_return PagedResult<Song>{{}, totalOf(answer), query.page, query.size};
    co_return pageOf(readItems(itemsOf(answer), songFromJellyfin, readContext()), answer,
        query.page, query.size);
}

QCoro::Task<SearchResult> MediaBrowserService::search(SearchQuery query)
{
    const QString keyword = query.query;
    ArtistListQuery artistQuery;
    artistQuery.keyword = keyword;
    // A size of 0 sends no limit, so the artists come in one answer, while songs and albums are
    // gathered page by page.
    artistQuery.size = 0;
    // The three lookups run together.
    QCoro::Task<QList<Song>> songTask = gatherPages<Song>([this, keyword](qint64 page) {
        SongListQuery q;
        q.keyword = keyword;
        q.size = searchPageSize;
        q.page = page;
        return songList(q);
    });
    QCoro::Task<QList<Album>> albumTask = gatherPages<Album>([this, keyword](qint64 page) {
        AlbumListQuery q;
        q.keyword = keyword;
        q.size = searchPageSize;
        q.page = page;
        return albums(q);
    });
    QCoro::Task<PagedResult<Artist>> artistTask = artists(artistQuery);
    SearchResult result;
    result.songs = co_await std::move(songTask);
    result.albums = co_await std::move(albumTask);
    result.artists = (co_await std::move(artistTask)).items;
    co_return result;
}

QCoro::Task<QList<Genre>> MediaBrowserService::genres()
{
    if (!loggedIn())
        co_return QList<Genre>{};
    const QString user = userId();
    // With no music section there is nothing to take genres from, so the list is empty and no
    // further request is made.
    const QList<MSSection> sections = co_await librarySections();
    if (sections.isEmpty())
        co_return QList<Genre>{};
    HttpQuery params{{QStringLiteral("SortBy"), QStringLiteral("SortName")},
        {QStringLiteral("SortOrder"), QStringLiteral("Ascending")},
        {QStringLiteral("Recursive"), QStringLiteral("true")},
        {QStringLiteral("StartIndex"), QStringLiteral("0")}};
    if (isEmby()) {
        params.append({QStringLiteral("IncludeItemTypes"), QStringLiteral("MusicAlbum")});
        params.append({QStringLiteral("userId"), user});
        params.append(
            {QStringLiteral("ParentId"), config().selectedSectionKey.value_or(QString())});
    } else {
        params.append(
            {QStringLiteral("Fields"), QStringLiteral("PrimaryImageAspectRatio,ItemCounts")});
        params.append({QStringLiteral("userId"), user});
        // Without a music library as parent Jellyfin lists the film and book genres.
        params.append({QStringLiteral("ParentId"),
            config().selectedSectionKey.value_or(sections.first().key)});
    }
    const QJsonObject answer = co_await getObject(QStringLiteral("Genres"), params);
    co_return readItems(itemsOf(answer), genreFromJellyfin, readContext());
}

// Returns a single page, always the first. A size of 0 or less means no limit, which gives all
// playlists at once.
QCoro::Task<PagedResult<Playlist>> MediaBrowserService::playlists(qint64 size)
{
    const QString path = userPath(QStringLiteral("Items"));
    HttpQuery params;
    if (isEmby()) {
        co_await librarySections();
        params = {{QStringLiteral("sortBy"), QStringLiteral("SortName")},
            {QStringLiteral("sortOrder"), QStringLiteral("Ascending")},
            {QStringLiteral("ParentId"), config().selectedSectionKey.value_or(QString())},
            {QStringLiteral("IncludeItemTypes"), QStringLiteral("Playlist")},
            {QStringLiteral("Recursive"), QStringLiteral("true")},
            {QStringLiteral("fields"),
                QStringLiteral("BasicSyncInfo,CanDelete,Container,PrimaryImageAspectRatio,"
                               "ProductionYear,Status,EndDate,Prefix")},
            {QStringLiteral("startIndex"), QStringLiteral("0")},
            {QStringLiteral("ImageTypeLimit"), QStringLiteral("1")},
            {QStringLiteral("EnableImageTypes"), QStringLiteral("Primary,Backdrop,Thumb")}};
        if (size > 0)
            params.append({QStringLiteral("Limit"), number(size)});
    } else {
        params = {{QStringLiteral("sortBy"), QStringLiteral("SortName")},
            {QStringLiteral("sortOrder"), QStringLiteral("Ascending")},
            {QStringLiteral("recursive"), QStringLiteral("true")},
            {QStringLiteral("includeItemTypes"), QStringLiteral("Playlist")},
            {QStringLiteral("fields"),
                QStringLiteral("PrimaryImageAspectRatio,SortName,CanDelete")},
            {QStringLiteral("startIndex"), QStringLiteral("0")},
            {QStringLiteral("mediaTypes"), QStringLiteral("Audio")}};
        if (size > 0)
            params.append({QStringLiteral("limit"), number(size)});
    }
    const QJsonObject answer = co_await getObject(path, params);
    co_return pageOf(
        readItems(itemsOf(answer), playlistFromJellyfin, readContext()), answer, 1, size);
}

QCoro::Task<PagedResult<Song>> MediaBrowserService::playlistSongs(PlaylistSongsQuery query)
{
    const QString user = userId();
    // One random option anywhere in the sorts is enough to shuffle the list.
    const bool random = std::any_of(query.sorts.cbegin(), query.sorts.cend(),
        [](const SortOption &option) { return option.sort == Sort::random; });
    // Only the playlist's own entry list carries the entry ids that removing songs needs, so
    // every order is read from it: a shuffled list is shuffled here.
    const qint64 size = random ? randomPlaylistSize : query.size;
    const qint64 start = random ? 0 : query.size * (query.page - 1);
    HttpQuery params{{QStringLiteral("fields"),
                         isEmby() ? QStringLiteral("PrimaryImageAspectRatio,Overview,PremiereDate,"
                                                   "ProductionYear,MediaSources,CanDelete")
                                  : QStringLiteral("SortName,CanDelete,MediaSources,DateCreated")},
        {QStringLiteral("userId"), user}, {QStringLiteral("startIndex"), number(start)},
        {QStringLiteral("limit"), number(size)}};
    const QJsonObject answer = co_await getObject(
        QStringLiteral("Playlists/") % pathSegment(query.playlistId) % QStringLiteral("/Items"),
        params);
    PagedResult<Song> page = pageOf(readItems(itemsOf(answer), songFromJellyfin, readContext()),
        answer, query.page, query.size);
    if (random) {
        std::shuffle(page.items.begin(), page.items.end(), *QRandomGenerator::global());
        // The total is cleared for a shuffled list, so its length is not measured against a server
        // count.
        page.total.reset();
    }
    co_return page;
}

QCoro::Task<PagedResult<FolderEntry>> MediaBrowserService::folders(FolderQuery query)
{
    if (!isEmby())
        co_return co_await MusicService::folders(std::move(query));
    const QString path = userPath(QStringLiteral("Items"));
    std::optional<QString> folderId = query.folderId;
    // Without a folder the listing begins at the selected section. If the server has no suitable
    // sections, the page is empty with a known total of 0.
    if (!folderId) {
        if ((co_await librarySections()).isEmpty())
            co_return PagedResult<FolderEntry>{{}, 0, query.page, query.size};
        folderId = config().selectedSectionKey;
    }
    HttpQuery params{{QStringLiteral("ParentId"), folderId.value_or(QString())},
        {QStringLiteral("EnableImageTypes"), QStringLiteral("Primary,Backdrop,Thumb")},
        {QStringLiteral("ImageTypeLimit"), QStringLiteral("1")},
        {QStringLiteral("SortBy"), QStringLiteral("IsFolder,SortName")},
        {QStringLiteral("StartIndex"), number(query.size * (query.page - 1))},
        {QStringLiteral("Limit"), number(query.size)},
        {QStringLiteral("Fields"),
            QStringLiteral("BasicSyncInfo,ProductionYear,AudioInfo,SortName,MediaSources,"
                           "DateCreated,ProductionYear,CanDelete")}};
    const QJsonObject answer = co_await getObject(path, params);
    const MediaBrowserContext context = readContext();
    PagedResult<FolderEntry> page{{}, totalOf(answer), query.page, query.size};
    for (const QJsonValue &value : itemsOf(answer)) {
        const QJsonObject item = value.toObject();
        try {
            // The page mixes songs and folders, so the type decides which reader is used; audio is
            // tested first. readItems does not fit here because it applies one reader to all
            // items.
            if (item.value(QStringLiteral("Type")).toString() == QLatin1String("Audio"))
                page.items.append(songFromJellyfin(item, context));
            else if (item.value(QStringLiteral("IsFolder")).toBool())
                page.items.append(mediaFolderFromEmby(item, context));
        } catch (const ModelReadError &error) {
            logUnreadableItem(value, error);
        }
    }
    // Counts both the items that failed to read and those that are neither audio nor a folder.
    page.leftOut = itemsOf(answer).size() - page.items.size();
    co_return page;
}

// --- Lookups ---

QCoro::Task<PagedResult<Song>> MediaBrowserService::albumSongs(AlbumSongsQuery query)
{
    const QString path = userPath(QStringLiteral("Items"));
    const HttpQuery params{{QStringLiteral("ParentId"), query.albumId},
        {QStringLiteral("IncludeItemTypes"), QStringLiteral("Audio")},
        {QStringLiteral("Recursive"), QStringLiteral("true")},
        {QStringLiteral("Fields"),
            isEmby() ? QStringLiteral("ItemCounts,PrimaryImageAspectRatio,BasicSyncInfo,CanDelete,"
                                      "MediaSourceCount,MediaSources,ProductionYear")
                     : QStringLiteral("ItemCounts,PrimaryImageAspectRatio,BasicSyncInfo,CanDelete,"
                                      "MediaSourceCount,MediaSources")},
        {QStringLiteral("SortBy"), QStringLiteral("ParentIndexNumber,IndexNumber,SortName")}};
    int status = 0;
    const QJsonObject answer = co_await getObject(path, params, &status);
    if (status != 200)
        co_return PagedResult<Song>{{}, totalOf(answer), 1, 0};
    // The whole album is one page: no limit is sent, and the result says page 1 with size 0.
    co_return pageOf(readItems(itemsOf(answer), songFromJellyfin, readContext()), answer, 1, 0);
}

QCoro::Task<std::optional<Song>> MediaBrowserService::songInfo(QString songId)
{
    int status = 0;
    const QJsonObject answer
        = co_await getObject(userPath(QStringLiteral("Items/") % pathSegment(songId)), {}, &status);
    if (status != 200)
        co_return std::nullopt;
    // Here a ModelReadError reaches the caller. Leaving out an unreadable item makes sense in a
    // list, but not when it is the only thing asked for.
    co_return songFromJellyfin(answer, readContext());
}

QCoro::Task<std::optional<Album>> MediaBrowserService::albumDetail(QString albumId)
{
    int status = 0;
    const QJsonObject answer = co_await getObject(
        userPath(QStringLiteral("Items/") % pathSegment(albumId)), {}, &status);
    if (status != 200)
        co_return std::nullopt;
    co_return albumFromMediaBrowser(answer, readContext());
}

QCoro::Task<std::optional<Playlist>> MediaBrowserService::playlistInfo(QString playlistId)
{
    const QJsonObject answer
        = co_await getObject(userPath(QStringLiteral("Items/") % pathSegment(playlistId)), {});
    // The status is not looked at: an empty answer has no "Id", so the reader throws
    // ModelReadError for it.
    co_return playlistFromJellyfin(answer, readContext());
}

QCoro::Task<std::optional<Artist>> MediaBrowserService::artistDetail(QString artistId)
{
    const MediaBrowserContext context = readContext();
    // Prepared with origin and id only, so that a caller still gets an artist, and possibly
    // similar ones, when the item itself is not answered with 200.
    Artist artist;
    artist.setOrigin(m_kind, context.serverId, context.sectionId);
    artist.itemId = artistId;
    int status = 0;
    const QJsonObject answer = co_await getObject(
        userPath(QStringLiteral("Items/") % pathSegment(artistId)), {}, &status);
    if (status == 200)
        artist = artistFromJellyfin(answer, context);

    // Similar artists are extra: the artist stands without them.
    try {
        int similarStatus = 0;
        const QString path
            = QStringLiteral("Artists/") % pathSegment(artistId) % QStringLiteral("/Similar");
        const HttpQuery params{{QStringLiteral("limit"), QStringLiteral("20")},
            {QStringLiteral("Fields"),
                QStringLiteral("BasicSyncInfo,SortName,Overview,PrimaryImageAspectRatio")}};
        const QJsonObject similar = co_await getObject(path, params, &similarStatus);
        if (similarStatus == 200)
            artist.similarArtists = readItems(itemsOf(similar), artistFromJellyfin, context);
    } catch (const HttpFailure &) {
        serviceLog(LogLevel::warning,
            QStringLiteral("failed to fetch similar artists: ")
                % errorText(std::current_exception()));
    }
    co_return artist;
}

QCoro::Task<QList<Song>> MediaBrowserService::similarSongs(QString songId)
{
    if (!loggedIn())
        co_return QList<Song>{};
    const QString user = userId();
    const QString path
        = QStringLiteral("Items/") % pathSegment(songId) % QStringLiteral("/Similar");
    const HttpQuery params{{QStringLiteral("Limit"), QStringLiteral("20")},
        {QStringLiteral("Fields"),
            isEmby() ? QStringLiteral("AudioInfo,SortName,MediaSources,DateCreated,"
                                      "ProductionYear,CanDelete")
                     : QStringLiteral("AudioInfo,SortName,MediaSources,DateCreated,CanDelete")},
        {QStringLiteral("userId"), user}};
    int status = 0;
    const QJsonObject answer = co_await getObject(path, params, &status);
    if (status != 200)
        co_return QList<Song>{};
    co_return readItems(itemsOf(answer), songFromJellyfin, readContext());
}

QCoro::Task<std::optional<Song>> MediaBrowserService::audiobookNextUp(QString albumId)
{
    if (!isEmby())
        co_return std::nullopt;
    const QString user = userId();
    const HttpQuery params{{QStringLiteral("AlbumId"), albumId},
        {QStringLiteral("Fields"),
            QStringLiteral("BasicSyncInfo,AudioInfo,SortName,MediaSources,DateCreated,"
                           "ProductionYear,CanDelete,PrimaryImageAspectRatio")},
        {QStringLiteral("UserId"), user}, {QStringLiteral("Limit"), QStringLiteral("1")},
        {QStringLiteral("EnableTotalRecordCount"), QStringLiteral("false")}};
    int status = 0;
    const QJsonObject answer
        = co_await getObject(QStringLiteral("AudioBooks/NextUp"), params, &status);
    const QList<Song> songs = status == 200
        ? readItems(itemsOf(answer), songFromJellyfin, readContext())
        : QList<Song>{};
    if (songs.isEmpty())
        co_return std::nullopt;
    co_return songs.first();
}

QCoro::Task<bool> MediaBrowserService::deleteSongs(QList<QString> songIds)
{
    if (!loggedIn())
        co_return false;
    requireCredential();
    // All ids go into a single request, unlike the playlist changes, which are split into pieces.
    const HttpQuery params{{QStringLiteral("Ids"), songIds.join(QLatin1Char(','))}};
    co_await send(request(deleteMethod, QStringLiteral("Items"), params, playlistDescription()));
    co_return true;
}

// --- Server information ---

QCoro::Task<void> MediaBrowserService::readScanStatus(ScanStatus &status)
{
    try {
        const HttpResponse response = co_await send(
            request(getMethod, QStringLiteral("ScheduledTasks"), {}, Description::reduced));
        if (response.statusCode != 200)
            co_return;
        const QJsonDocument document = QJsonDocument::fromJson(response.body);
        for (const QJsonValue &value : document.array()) {
            const QJsonObject task = value.toObject();
            if (task.value(QStringLiteral("Key")).toString() != QLatin1String("RefreshLibrary"))
                continue;
            // Every state other than "Idle" counts as scanning, so a task that is being cancelled
            // is still shown as busy.
            status.scanning
                = task.value(QStringLiteral("State")).toString() != QLatin1String("Idle");
            const QString start = task.value(QStringLiteral("LastExecutionResult"))
                                      .toObject()
                                      .value(QStringLiteral("StartTimeUtc"))
                                      .toString();
            const std::optional<QDateTime> parsed = parseLocalDateTime(start);
            // parseLocalDateTime gives local time, hence the conversion back to UTC. A task that
            // has never run has no start time and leaves the last scan empty.
            status.lastScan = parsed ? std::optional<QDateTime>(parsed->toUTC()) : std::nullopt;
        }
    } catch (...) {
        serviceLog(LogLevel::error,
            isEmby() ? QStringLiteral("failed to fetch scheduled tasks: ")
                    % errorText(std::current_exception())
                     : QStringLiteral("failed to fetch scan status"));
    }
}

QCoro::Task<MusicServerInfo> MediaBrowserService::serverInfo()
{
    const QString user = userId();
    // Forces a fresh read, so asking for the server's information also renews the stored sections.
    co_await librarySections(true);
    MusicServerInfo info;
    info.type = isEmby() ? QStringLiteral("Emby") : QStringLiteral("Jellyfin");
    ScanStatus scan;
    // The local variable hides the method of the same name, which is why it is called through
    // this. The user is fetched once and kept, and the administrator flag is taken from that copy.
    if (!this->user()) {
        const QJsonObject answer
            = co_await getObject(QStringLiteral("Users/") % pathSegment(user), {});
        setUser(userFromJellyfin(answer));
    }
    if (this->user()->admin)
        co_await readScanStatus(scan);

    // The song itself is of no interest: one item is requested only to get the total number of
    // songs along with it.
    HttpQuery countQuery{{QStringLiteral("SortBy"), QStringLiteral("Random")},
        {QStringLiteral("SortOrder"), QStringLiteral("Ascending")},
        {QStringLiteral("IncludeItemTypes"), QStringLiteral("Audio")},
        {QStringLiteral("Recursive"), QStringLiteral("true")},
        {QStringLiteral("Fields"),
            isEmby() ? QStringLiteral("AudioInfo,SortName,MediaSources,DateCreated,ProductionYear")
                     : QStringLiteral("AudioInfo,SortName,MediaSources,DateCreated")},
        {QStringLiteral("StartIndex"), QStringLiteral("0")},
        {QStringLiteral("Limit"), QStringLiteral("1")},
        {QStringLiteral("ImageTypeLimit"), QStringLiteral("1")},
        {QStringLiteral("EnableImageTypes"), QStringLiteral("Primary")}};
    append(countQuery, QStringLiteral("ParentId"), config().selectedSectionKey);
    // Both in flight together; a failure of either leaves its value empty.
    auto fetch = [this](QString path, HttpQuery query) -> QCoro::Task<std::optional<QJsonObject>> {
        try {
            int status = 0;
            QJsonObject answer = co_await getObject(std::move(path), std::move(query), &status);
            if (status == 200)
                co_return answer;
        } catch (...) {
        }
        co_return std::nullopt;
    };
    const QString systemPath = QStringLiteral("System/Info");
    QCoro::Task<std::optional<QJsonObject>> systemTask = fetch(systemPath, HttpQuery{});
    QCoro::Task<std::optional<QJsonObject>> countTask
        = fetch(userPath(QStringLiteral("Items")), countQuery);
    const std::optional<QJsonObject> system = co_await std::move(systemTask);
    const std::optional<QJsonObject> count = co_await std::move(countTask);
    if (system)
        info.serverVersion = textOf(system->value(QStringLiteral("Version")));
    if (count)
        scan.count = totalOf(*count);
    info.scanStatus = scan;
    // Stored before it is returned. serverVersion() reads its value from the stored information,
    // which later decides between the old and new endpoints.
    storeServerInfo(info);
    co_return info;
}
