/*
 * Holds the state and default behaviour that the services of the server kinds build on. Nearly
 * everything reads the configuration through config(), which finds the live one in the settings
 * group or falls back to the service's own copy; handOverLoginState and releaseSettings move the
 * service between the two. The request description combines the kind, digests of the credential
 * and a renewal operation that leads back to refreshToken. Operations without a base answer fail
 * when awaited, and the two reason functions decide from the last session whether a play state is
 * worth reporting.
 */
#include "service/music_service.h"

#include "core/redact.h"
#include "service/config/music_server_settings.h"
#include "service/service_log.h"

#include <QCryptographicHash>
#include <QUrlQuery>

#include <algorithm>

MusicService::MusicService(const ServerConfig &config, MusicServiceClients clients)
    : m_config(config)
    , m_clients(std::move(clients))
{
    // The detached copy must not own the service that owns it.
    m_config.service.reset();
    // The member's default is already the system source; this covers a caller that passed null.
    if (!m_clients.timers)
        m_clients.timers = TimeSource::system();
}

MusicService::~MusicService() = default;

// Looks the configuration up by id on each call instead of keeping a pointer, so a service whose
// id is no longer in the group falls back to its own copy.
ServerConfig &MusicService::config()
{
    if (MusicServerSettings *settings = m_config.settings)
        if (ServerConfig *live = settings->server(m_config.id))
            return *live;
    return m_config;
}

const ServerConfig &MusicService::config() const
{
    return const_cast<MusicService *>(this)->config();
}

void MusicService::releaseSettings(const MusicServerSettings *owner)
{
    // Only the group the service follows now may detach it; a call from an earlier owner changes
    // nothing.
    if (!owner || m_config.settings != owner)
        return;
    // Copied while `settings` is still set, so config() yields the live state. Clearing the
    // pointer first would keep the old detached copy and lose later logins.
    ServerConfig copy = config();
    copy.service.reset(); // the copy must not own the service that owns it
    copy.settings = nullptr;
    m_config = std::move(copy);
}

void MusicService::handOverLoginState(ServerConfig &incoming, MusicServerSettings *owner)
{
    if (incoming.id != m_config.id)
        return;
    // Compared by address: config() returns m_config itself only when no live configuration was
    // found. This must be asked before the next line, because the lookup follows the pointer set
    // there.
    const bool detached = &config() == &m_config;
    m_config.settings = owner;
    if (!detached)
        return;
    // From here on only gaps are filled: a value that `incoming` already has wins over the one
    // from the detached copy.
    if (!incoming.info)
        incoming.info = m_config.info;
    // A Plex login finds the configuration's servers and lines itself.
    if (!incoming.plexResources && m_config.plexResources) {
        // The selected name moves only together with the resources it was chosen from.
        incoming.plexResources = m_config.plexResources;
        if (!incoming.selectedPlexResourceName)
            incoming.selectedPlexResourceName = m_config.selectedPlexResourceName;
    }
    if (incoming.hosts.empty())
        incoming.hosts = m_config.hosts;
    for (ServerCredential &credential : incoming.credentials) {
        const auto found = std::find_if(m_config.credentials.begin(), m_config.credentials.end(),
            [&](const ServerCredential &c) { return c.username == credential.username; });
        // Login state belongs to the password it was won with.
        if (found == m_config.credentials.end() || found->password != credential.password)
            continue;
        const ServerCredential *loggedIn = &*found;
        credential.useLegacyPassword = credential.useLegacyPassword || loggedIn->useLegacyPassword;
        // The braced list needs one common member-pointer type, so only fields of the same type
        // can join this loop.
        for (auto field : {&ServerCredential::userId, &ServerCredential::token,
                 &ServerCredential::cookies, &ServerCredential::avatar}) {
            if (!(credential.*field))
                credential.*field = loggedIn->*field;
        }
        if (!credential.navidromeToken)
            credential.navidromeToken = loggedIn->navidromeToken;
        if (!credential.audioStationToken)
            credential.audioStationToken = loggedIn->audioStationToken;
    }
}

QString MusicService::baseUrl()
{
    const auto &hosts = config().hosts;
    if (hosts.empty())
        return {};
    // The index can outlive a change of the lines. With two lines and index 5 the first address is
    // returned, and the index is set to 0 so that hostIndex() agrees with it. An empty list leaves
    // the index alone.
    if (m_hostIndex >= 0 && m_hostIndex < static_cast<int>(hosts.size()))
        return hosts[static_cast<size_t>(m_hostIndex)].url;
    m_hostIndex = 0;
    return hosts.front().url;
}

bool MusicService::offersPlaylistCovers() const
{
    // There is no default label, so a compiler that checks enum switches can point out a kind that
    // is not handled here.
    switch (serverType()) {
    case MusicServerType::subsonic:
    case MusicServerType::navidrome:
    case MusicServerType::jellyfin:
    case MusicServerType::emby:
    case MusicServerType::plex:
        return true;
    case MusicServerType::audioStation:
        break;
    }
    return false;
}

bool MusicService::directMode() const
{
    return config().directMode;
}

QString MusicService::sectionId() const
{
    // Only an unset key gives "default"; a key that is set but empty is returned as it is.
    const auto &key = config().selectedSectionKey;
    return key ? *key : QStringLiteral("default");
}

TokenRefreshOperation MusicService::tokenRefresh()
{
    // Bound weakly where the service is shared, so a request in flight never keeps a removed
    // server's service alive nor calls into a destroyed one.
    std::weak_ptr<MusicService> weak = weak_from_this();
    if (weak.expired()) {
        // Not shared: the operation may outlive the service in a request's extras, so it asks
        // the service's lifetime token first and renews nothing once the service is gone.
        std::weak_ptr<const bool> alive = m_lifetime;
        return [this, alive]() -> QCoro::Task<ReloginResult> {
            if (alive.expired())
                co_return std::nullopt;
            co_return co_await refreshToken();
        };
    }
    return [weak]() -> QCoro::Task<ReloginResult> {
        // `self` lives in the coroutine's frame and keeps the service alive until the renewal
        // ends. The capture is read before the first suspension, because it belongs to the
        // closure, which may be gone afterwards.
        auto self = weak.lock();
        if (!self)
            co_return std::nullopt;
        co_return co_await self->refreshToken();
    };
}

void MusicService::settingsChanged()
{
    // A detached service, or a group without a callback, has nobody to tell: the change then stays
    // in memory.
    if (config().settings && config().settings->onChanged)
        config().settings->onChanged();
}

void MusicService::storeServerInfo(const MusicServerInfo &info)
{
    config().info = info.toJson();
    settingsChanged();
}

ServerCredential *MusicService::credential()
{
    return config().currentCredential();
}

HttpHeaders MusicService::authHeaders()
{
    const ServerCredential *current = credential();
    return current ? credentialHeaders(*current) : HttpHeaders{};
}

namespace {
// The description travels with every request and is copied into its failures: it names the
// credential by a digest (enough to tell a stale one from a renewed one), never by its values.
QString fingerprint(const QList<QPair<QString, QString>> &entries)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const auto &[name, value] : entries) {
        hash.addData(name.toUtf8());
        // The zero byte ends each name and value, so ("ab", "c") and ("a", "bc") get different
        // digests. The length is given because "\0" read as a C string would be empty.
        hash.addData(QByteArrayView("\0", 1));
        hash.addData(value.toUtf8());
        hash.addData(QByteArrayView("\0", 1));
    }
    return QString::fromLatin1(hash.result().toHex());
}

QVariant dataFingerprint(const QVariantMap &data)
{
    QList<QPair<QString, QString>> entries;
    // A QVariantMap iterates in key order, so the order of insertion does not affect the digest. A
    // value with no text form, such as a nested map, counts as an empty string.
    for (auto it = data.begin(); it != data.end(); ++it)
        entries.append({it.key(), it.value().toString()});
    return fingerprint(entries);
}

QVariant headersFingerprint(const HttpHeaders &headers)
{
    // No headers gives a null value rather than the digest of an empty list.
    if (headers.entries().isEmpty())
        return QVariant();
    QList<QPair<QString, QString>> entries;
    for (const auto &[name, value] : headers.entries())
        entries.append({QString::fromLatin1(name).toLower(), QString::fromUtf8(value)});
    return fingerprint(entries);
}
} // namespace

QVariantMap MusicService::toJsonWithoutRefresh()
{
    QVariantMap description = typeOnlyJson();
    const ServerCredential *current = credential();
    // Without a credential both keys are still present, with null values.
    description.insert(QString::fromLatin1(RequestDescription::credentialData),
        current ? dataFingerprint(credentialData(*current)) : QVariant());
    // Goes through the virtual authHeaders, so the digest follows a kind that sends other headers
    // than its credential's.
    description.insert(QString::fromLatin1(RequestDescription::credentialHeader),
        current ? headersFingerprint(authHeaders()) : QVariant());
    return description;
}

QVariantMap MusicService::toJson()
{
    QVariantMap description = toJsonWithoutRefresh();
    // Made anew on each call, so the operation binds the service in the way it is owned at that
    // moment.
    description.insert(
        QString::fromLatin1(RequestDescription::tokenRefresh), QVariant::fromValue(tokenRefresh()));
    return description;
}

QVariantMap MusicService::typeOnlyJson() const
{
    return {{QString::fromLatin1(RequestDescription::type), enumName(serverType())}};
}

QString RequestDescription::typeOf(const QVariantMap &extra)
{
    return extra.value(QString::fromLatin1(type)).toString();
}

QCoro::Task<MusicService::ReloginResult> MusicService::sharedRelogin(
    std::function<QCoro::Task<ReloginResult>()> login)
{
    // A later caller joins the running login and gets its result or its exception. `login` must
    // therefore not await sharedRelogin itself: it would wait for its own end.
    if (m_reloginCompleter)
        co_return co_await wait(m_reloginCompleter);
    auto completion = AsyncCompletion<ReloginResult>::create();
    // Stored before the login starts, with no suspension since the check above, so a caller that
    // arrives while the login is suspended finds it.
    m_reloginCompleter = completion;
    try {
        ReloginResult result = co_await login();
        // Cleared before the waiters are resumed, so one that asks for another login starts a new
        // one instead of joining the finished one. The local `completion` keeps the object alive
        // until then.
        m_reloginCompleter.reset();
        completion->complete(result);
        co_return result;
    } catch (...) {
        m_reloginCompleter.reset();
        // The waiters receive the exception through the completion, the first caller through the
        // rethrow.
        completion->fail(std::current_exception());
        throw;
    }
}

std::optional<PlayingSessionChangedReason> reasonForScrobble(
    const std::optional<PlayingSession> &last, const PlayStateReport &report)
{
    using Reason = PlayingSessionChangedReason;
    // Tested before the state, so a scrobble is reported even when no session is known.
    if (report.submission)
        return Reason::report;
    if (!last || last->itemId != report.songId)
        return Reason::trackChange;
    if (report.isPlaying && !last->isPlaying)
        return Reason::unpause;
    return std::nullopt;
}

std::optional<PlayingSessionChangedReason> reasonForEvent(
    const std::optional<PlayingSession> &last, const PlayStateReport &report)
{
    using Reason = PlayingSessionChangedReason;
    // Unlike in reasonForScrobble, a submission without a last state falls through and becomes a
    // track change.
    if (report.submission && last)
        return Reason::report;
    if (!last || last->itemId != report.songId)
        return Reason::trackChange;
    // `last` is set from here on. A pause or resume wins over a seek made at the same time.
    if (last->isPlaying != report.isPlaying)
        return report.isPlaying ? Reason::unpause : Reason::pause;
    const auto seconds = [](std::chrono::milliseconds position) {
        // Truncates to whole seconds before the comparison: 10.9 s and 16.0 s count as 6 apart and
        // give a time update, while 10.0 s and 15.9 s count as 5 and give none.
        return std::chrono::duration_cast<std::chrono::seconds>(position).count();
    };
    // The distance is taken in both directions and from the last state, so ordinary playback
    // passes the limit too, not just a seek.
    if (std::abs(seconds(last->position) - seconds(report.position)) > 5)
        return Reason::timeUpdate;
    // Reached only while the positions are close: a seek together with a new rate is reported as a
    // time update.
    if (last->speed != report.speed)
        return Reason::playbackRateChange;
    return std::nullopt;
}

// --- Base behaviour of the operations ---

QCoro::Task<bool> MusicService::loginStep()
{
    // Passes no address, so the kind's own connect decides which one to use.
    co_return co_await connect();
}

QCoro::Task<MusicService::ReloginResult> MusicService::refreshToken()
{
    co_return std::nullopt;
}

QCoro::Task<MusicServerInfo> MusicService::serverInfo()
{
    // The throw happens inside the returned task, so the caller gets the error from awaiting it,
    // not from the call. The other unsupported operations below work the same way.
    return unsupported<MusicServerInfo>();
}

QCoro::Task<void> MusicService::updateScanStatus(std::shared_ptr<ScanStatus>)
{
    co_return;
}

QCoro::Task<PagedResult<Album>> MusicService::albums(AlbumListQuery)
{
    return unsupported<PagedResult<Album>>();
}

QCoro::Task<PagedResult<Artist>> MusicService::artists(ArtistListQuery)
{
    return unsupported<PagedResult<Artist>>();
}

QCoro::Task<PagedResult<Artist>> MusicService::albumArtists(ArtistListQuery query)
{
    // Calls the virtual artists, so a kind that implements only that one answers here as well;
    // with neither, the task fails as unsupported.
    co_return co_await artists(std::move(query));
}

QCoro::Task<std::optional<Song>> MusicService::audiobookNextUp(QString)
{
    co_return std::nullopt;
}

QCoro::Task<PagedResult<Song>> MusicService::songList(SongListQuery)
{
    return unsupported<PagedResult<Song>>();
}

QCoro::Task<PagedResult<Song>> MusicService::albumSongs(AlbumSongsQuery)
{
    return unsupported<PagedResult<Song>>();
}

QCoro::Task<PagedResult<Song>> MusicService::playlistSongs(PlaylistSongsQuery)
{
    return unsupported<PagedResult<Song>>();
}

QCoro::Task<QList<Song>> MusicService::similarSongs(QString)
{
    co_return QList<Song>{};
}

QCoro::Task<QList<MetadataAgent>> MusicService::metadataAgents()
{
    // The matching operations answer empty or false instead of failing, so callers need no check
    // for the kind.
    co_return QList<MetadataAgent>{};
}

QCoro::Task<QList<MatchCandidate>> MusicService::matchCandidates(QString, QString)
{
    co_return QList<MatchCandidate>{};
}

QCoro::Task<bool> MusicService::applyMatch(QString, QString, QString)
{
    co_return false;
}

QCoro::Task<SearchResult> MusicService::search(SearchQuery)
{
    return unsupported<SearchResult>();
}

QCoro::Task<QList<Genre>> MusicService::genres()
{
    return unsupported<QList<Genre>>();
}

QCoro::Task<PagedResult<Playlist>> MusicService::playlists(qint64)
{
    return unsupported<PagedResult<Playlist>>();
}

QCoro::Task<PagedResult<FolderEntry>> MusicService::folders(FolderQuery)
{
    return unsupported<PagedResult<FolderEntry>>();
}

QCoro::Task<PagedResult<RadioStation>> MusicService::radioStations(RadioStationQuery)
{
    return unsupported<PagedResult<RadioStation>>();
}

QCoro::Task<QList<MSSection>> MusicService::librarySections(bool)
{
    return unsupported<QList<MSSection>>();
}

QCoro::Task<std::optional<Song>> MusicService::songInfo(QString)
{
    // The base fails rather than answering none, which keeps "not supported" apart from a kind's
    // own empty answer.
    return unsupported<std::optional<Song>>();
}

QCoro::Task<std::optional<Album>> MusicService::albumDetail(QString)
{
    return unsupported<std::optional<Album>>();
}

QCoro::Task<std::optional<Artist>> MusicService::artistDetail(QString)
{
    return unsupported<std::optional<Artist>>();
}

QCoro::Task<std::optional<Playlist>> MusicService::playlistInfo(QString)
{
    return unsupported<std::optional<Playlist>>();
}

QCoro::Task<QList<LyricsInfo>> MusicService::lyrics(LyricsQuery)
{
    return unsupported<QList<LyricsInfo>>();
}

QCoro::Task<std::optional<QString>> MusicService::coverUrl(CoverUrlQuery)
{
    return unsupported<std::optional<QString>>();
}

QCoro::Task<QString> MusicService::streamUrl(StreamUrlQuery)
{
    return unsupported<QString>();
}

QCoro::Task<bool> MusicService::star(ItemTarget)
{
    // Fails instead of answering false, unlike applyMatch.
    return unsupported<bool>();
}

QCoro::Task<bool> MusicService::unstar(ItemTarget)
{
    return unsupported<bool>();
}

QCoro::Task<bool> MusicService::setRating(int, ItemTarget)
{
    return unsupported<bool>();
}

QCoro::Task<std::optional<QString>> MusicService::createPlaylist(CreatePlaylistRequest)
{
    return unsupported<std::optional<QString>>();
}

QCoro::Task<bool> MusicService::changePlaylistItems(PlaylistChange)
{
    return unsupported<bool>();
}

QCoro::Task<bool> MusicService::deletePlaylist(QString)
{
    return unsupported<bool>();
}

QCoro::Task<bool> MusicService::deleteSongs(QList<QString>)
{
    return unsupported<bool>();
}

QCoro::Task<void> MusicService::reportPlayState(PlayStateReport)
{
    co_return;
}

// --- Credential data and headers ---

QVariantMap MusicService::credentialData(const ServerCredential &) const
{
    // An empty body still gets a digest in the description, whereas empty headers give null there.
    return {};
}

HttpHeaders MusicService::credentialHeaders(const ServerCredential &) const
{
    return {};
}

const MusicServerSettings &settingsOf(const ServerCredential &credential)
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Otherwise the reference is to the group itself and lasts only as long as that does.
    static const MusicServerSettings noSettings;
    return credential.config && credential.config->settings ? *credential.config->settings
                                                            : noSettings;
}

QByteArray credentialHeaderValue(const QString &value)
{
    QString clean = value;
    // Each character is replaced on its own, so "a\r\nb" becomes "a", two blanks and "b".
    clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    return clean.toUtf8();
}
