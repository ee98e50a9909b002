#include "service/jellyfin/media_browser_service.h"

#include "core/async/error_text.h"
#include "core/util/utils.h"
#include "service/config/music_server_settings.h"
#include "service/jellyfin/media_browser_auth.h"
#include "service/jellyfin/media_browser_readers.h"
#include "service/service_log.h"

#include <QJsonArray>
#include <QJsonDocument>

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
    const QJsonDocument document = QJsonDocument::fromJson(response.body);
    if (!document.isObject())
        throw responseParseFailure(response.request, QStringLiteral("an object was expected"));
    return document.object();
}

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

ServerCredential &MediaBrowserService::requireCredential()
{
    ServerCredential *current = credential();
    if (!current)
        throw NullValueError();
    return *current;
}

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
    checkClientIdentity(settingsOf(config()));
    HttpRequestOptions options;
    options.method = std::move(method);
    options.baseUrl = baseUrl();
    options.path = std::move(path);
    options.query = std::move(query);
    options.headers = authHeaders();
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

QCoro::Task<HttpResponse> MediaBrowserService::send(HttpRequestOptions options, bool retryClient)
{
    co_return co_await (retryClient ? secondClient() : client())->request(std::move(options));
}

MediaBrowserService::Description MediaBrowserService::playlistDescription() const
{
    return isEmby() ? Description::reduced : Description::full;
}

void MediaBrowserService::settingsChanged()
{
    if (config().settings && config().settings->onChanged)
        config().settings->onChanged();
}

std::optional<QString> MediaBrowserService::serverVersion() const
{
    const auto &info = config().info;
    if (!info || !info->is_object() || !info->contains("serverVersion")
        || !info->at("serverVersion").is_string())
        return std::nullopt;
    return QString::fromStdString(info->at("serverVersion").get<std::string>());
}

// --- Session ---

QCoro::Task<bool> MediaBrowserService::loginAttempt()
{
    HttpRequestOptions options
        = request("POST", QStringLiteral("Users/AuthenticateByName"), {}, Description::typeOnly);
    options.body
        = jsonBody(QJsonObject::fromVariantMap(buildCredentialData(requireCredential(), m_kind)));
    const HttpResponse response = co_await send(std::move(options));
    if (response.statusCode != 200)
        co_return false;
    const QJsonObject answer = objectOf(response);
    const QJsonObject user = answer.value(QStringLiteral("User")).toObject();
    // Looked up again: the configuration may have changed while the request ran.
    ServerCredential &current = requireCredential();
    current.token = textOf(answer.value(QStringLiteral("AccessToken")));
    current.userId = textOf(user.value(QStringLiteral("Id")));
    current.avatar = textOf(user.value(QStringLiteral("PrimaryImageTag")));
    setLoggedIn(true);
    settingsChanged();
    co_return true;
}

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
    return isNetworkError(error) && config().hosts.size() > 1;
}

QCoro::Task<bool> MediaBrowserService::loginStep()
{
    requireCredential();
    std::exception_ptr error;
    try {
        co_return co_await loginAttempt();
    } catch (const HttpFailure &) {
        error = std::current_exception();
    }
    if (mayChangeHost(error) && co_await switchHost())
        co_return co_await loginAttempt();
    std::rethrow_exception(error);
}

QCoro::Task<bool> MediaBrowserService::connect(std::optional<QString> url)
{
    if (url) {
        try {
            if (!credential())
                co_return false;
            HttpRequestOptions options = request(getMethod, QString());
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
    if (mayChangeHost(error) && co_await switchHost())
        co_return true;
    std::rethrow_exception(error);
}

QCoro::Task<MusicService::ReloginResult> MediaBrowserService::refreshToken()
{
    if (!credential())
        co_return std::nullopt;
    const bool joining = reloginInFlight();
    if (joining && !isEmby())
        serviceLog(LogLevel::warning, QStringLiteral("正在重试，取消发送"));
    ReloginResult result;
    std::exception_ptr error;
    try {
        result = co_await sharedRelogin([this]() -> QCoro::Task<ReloginResult> {
            HttpRequestOptions options = request(
                "POST", QStringLiteral("Users/AuthenticateByName"), {}, Description::none);
            options.body = jsonBody(
                QJsonObject::fromVariantMap(buildCredentialData(requireCredential(), m_kind)));
            const HttpResponse response = co_await send(std::move(options), true);
            const QJsonObject answer = objectOf(response);
            ServerCredential &current = requireCredential();
            current.token = textOf(answer.value(QStringLiteral("AccessToken")));
            current.userId = textOf(
                answer.value(QStringLiteral("User")).toObject().value(QStringLiteral("Id")));
            setLoggedIn(true);
            settingsChanged();
            HttpRequestOptions renewed;
            renewed.headers = authHeaders();
            co_return renewed;
        });
    } catch (...) {
        error = std::current_exception();
    }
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
    return formatDateTime(entry.createdAt.toLocalTime(), QStringLiteral("yyyyMMddHHmmssSSS"));
}

QCoro::Task<QString> MediaBrowserService::streamUrl(StreamUrlQuery query)
{
    const ServerCredential &current = requireCredential();
    const QDateTime now = timers()->clock().now();
    PlaySessionEntry entry{now, query.quality != AudioQuality::origin};
    const auto known = m_playSessions.constFind(query.songId);
    if (known != m_playSessions.cend()
        && known->createdAt > now.addSecs(-playSessionReuse.count())) {
        entry.createdAt = known->createdAt;
    } else {
        // Two sessions begun in the same millisecond would share an id and a transcoding job.
        if (m_lastSessionStart && !(entry.createdAt > *m_lastSessionStart))
            entry.createdAt = m_lastSessionStart->addMSecs(1);
        m_lastSessionStart = entry.createdAt;
    }
    m_playSessions.insert(query.songId, entry);

    // "Audio/{id}/stream" reads only these; quality and format of the universal endpoint's
    // parameter set would be ignored there.
    HttpQuery params;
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
    if (!query.itemId || query.itemId->isEmpty())
        co_return std::nullopt;
    QString item = *query.itemId;
    std::optional<QString> tag;
    if (query.coverArtId) {
        // A song without its own image carries "albumId,albumTag".
        const QStringList parts = query.coverArtId->split(QLatin1Char(','));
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
        const qint64 when = report.time.value_or(timers()->clock().nowMs());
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

    const auto reason = reasonForEvent(m_session, report);
    if (!reason)
        co_return;
    m_session
        = PlayingSession{report.songId, report.isPlaying, false, report.position, report.speed};
    const auto entry = m_playSessions.constFind(report.songId);
    if (entry == m_playSessions.cend())
        co_return;

    const qint64 ticks = report.position.count() * 10000;
    const QJsonObject body{{QStringLiteral("ItemId"), report.songId},
        {QStringLiteral("PositionTicks"), ticks}, {QStringLiteral("IsPaused"), !report.isPlaying},
        {QStringLiteral("PlaySessionId"), playSessionId(*entry)},
        {QStringLiteral("PlaybackRate"), report.speed},
        {QStringLiteral("PlayMethod"),
            entry->transcoded ? QStringLiteral("Transcode") : QStringLiteral("DirectPlay")}};

    if (*reason == PlayingSessionChangedReason::trackChange) {
        m_nowPlaying = body;
        HttpRequestOptions options = request(postMethod, QStringLiteral("Sessions/Playing"));
        options.body = jsonBody(body);
        co_await send(std::move(options));
    } else if (*reason == PlayingSessionChangedReason::report && m_nowPlaying) {
        m_nowPlaying->insert(QStringLiteral("IsPaused"), false);
        HttpRequestOptions options
            = request(postMethod, QStringLiteral("Sessions/Playing/Stopped"));
        options.body = jsonBody(*m_nowPlaying);
        co_await send(std::move(options));
        // Kept until the server took it, so a failed report can be made again.
        m_nowPlaying.reset();
    } else {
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
        for (qsizetype at = 0; at < change.songIdsToAdd.size(); at += playlistChunkSize) {
            const QStringList chunk = change.songIdsToAdd.mid(at, playlistChunkSize);
            const HttpQuery query{{idsKey, chunk.join(QLatin1Char(','))}, {userIdKey, user}};
            co_await send(request(postMethod, items, query, playlistDescription()));
        }
        co_return true;
    }
    if (!change.entryIdsToRemove.isEmpty()) {
        for (qsizetype at = 0; at < change.entryIdsToRemove.size(); at += playlistChunkSize) {
            const QStringList chunk = change.entryIdsToRemove.mid(at, playlistChunkSize);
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
    QJsonObject item = objectOf(current);
    item.insert(QStringLiteral("Name"), name);
    HttpRequestOptions options = request(
        "POST", QStringLiteral("Items/") % pathSegment(playlistId), {}, playlistDescription());
    options.body = jsonBody(item);
    const HttpResponse response = co_await send(std::move(options));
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
        error = std::current_exception();
    }
    serviceLog(LogLevel::error, QStringLiteral("failed to fetch lyrics: ") % errorText(error));
    co_return QList<LyricsInfo>{};
}
