#pragma once

#include "core/async/async_primitives.h"
#include "core/http/http_request_client.h"
#include "core/util/time_source.h"
#include "service/config/server_config.h"
#include "service/model/enums.h"
#include "service/model/list_filter.h"
#include "service/model/results.h"
#include "service/model/sort_option.h"
#include "service/ms_error_info.h"
#include "service/throttle.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <chrono>
#include <memory>
#include <optional>
#include <variant>

class MusicServerSettings;

// The probe that host selection sends to each line: GET of the line's address followed by
// `path`, with `query`. A status of 200 counts as reachable. A path may carry its own query
// ("webman/pingpong.cgi?quickconnect=true").
struct PingRequest
{
    QString path;
    std::optional<HttpQuery> query;

    bool operator==(const PingRequest &) const = default;
};

// What a service is created with: the hub's two request clients and the timers.
struct MusicServiceClients
{
    // Every service request goes through this one and its interceptor chain.
    std::shared_ptr<HttpRequestClient> client;
    // The same base options, no interceptors: redirect follow-ups and repeats.
    std::shared_ptr<HttpRequestClient> secondClient;
    std::shared_ptr<TimeSource> timers = TimeSource::system();
};

// Named arguments of the list operations. Unset optionals are "not given".
struct AlbumListQuery
{
    qint64 size = 20;
    std::optional<QString> keyword;
    std::optional<QString> genre;
    std::optional<int> rating;
    std::optional<bool> starred;
    std::optional<QString> artistId;
    qint64 page = 1;
    QList<SortOption> sorts;
    std::optional<DecadeRange> years;
};

struct ArtistListQuery
{
    std::optional<QString> keyword;
    std::optional<QString> genre;
    std::optional<int> rating;
    std::optional<bool> starred;
    qint64 page = 1;
    qint64 size = 20;
};

struct SongListQuery
{
    qint64 size = 20;
    std::optional<QString> keyword;
    std::optional<QString> suffix;
    std::optional<QString> genre;
    std::optional<int> rating;
    std::optional<bool> starred;
    std::optional<QString> artistId;
    std::optional<QString> albumId;
    bool random = false;
    qint64 page = 1;
    QList<SortOption> sorts;
    std::optional<DecadeRange> years;
};

struct AlbumSongsQuery
{
    QString albumId;
    // Subsonic only: a page of the album's songs.
    std::optional<qint64> size;
    qint64 page = 1;
};

struct PlaylistSongsQuery
{
    QString playlistId;
    qint64 page = 1;
    qint64 size = 20;
    QList<SortOption> sorts;
};

struct SearchQuery
{
    QString query;
    // Subsonic only.
    std::optional<qint64> songCount;
    std::optional<qint64> albumCount;
    std::optional<qint64> artistCount;
    std::optional<qint64> offset; // of the songs
    std::optional<qint64> albumOffset;
    std::optional<qint64> artistOffset;
    bool allResults = false;
};

struct FolderQuery
{
    qint64 page = 1;
    std::optional<QString> folderId; // none for the top level
    qint64 size = 20;
    QList<SortOption> sorts;
};

// One entry of a folder listing: a sub-folder or a song.
using FolderEntry = std::variant<MediaFolder, Song>;

struct RadioStationQuery
{
    std::optional<QString> keyword;
    qint64 page = 1;
    qint64 size = 20;
};

struct LyricsQuery
{
    QString artist; // artist names joined by "/"
    qint64 limit = 1;
    std::optional<QString> mediaSourceId;
    QString songId;
    QString title;
};

struct CoverUrlQuery
{
    std::optional<QString> itemId;
    std::optional<QString> album;
    std::optional<QString> artist;
    std::optional<QString> coverArtId;
    CoverType type = CoverType::song;
};

struct StreamUrlQuery
{
    QString songId;
    AudioFormat format = AudioFormat::origin;
    std::optional<QString> mediaSourceId;
    AudioQuality quality = AudioQuality::origin;
};

// The item a mark or rating is about: a song, an album or an artist.
struct ItemTarget
{
    std::optional<QString> id;
    std::optional<QString> albumId;
    std::optional<QString> artistId;
};

// A metadata agent of the server that can match an artist.
struct MetadataAgent
{
    QString identifier;
    QString name;
    bool operator==(const MetadataAgent &) const = default;
};

// A match an agent offers for an item; score 0 when the server gives none.
struct MatchCandidate
{
    QString guid;
    QString name;
    qint64 score = 0;
    bool operator==(const MatchCandidate &) const = default;
};

struct CreatePlaylistRequest
{
    QString name;
    QList<QString> songs;
    bool isPublic = false;
    std::optional<QString> comment;
};

struct PlaylistChange
{
    QString playlistId;
    QList<QString> songIdsToAdd;
    QList<qint64> indexesToRemove;
    // Jellyfin and Emby: the playlist entry ids (a song's `removeId`) to remove.
    QList<QString> entryIdsToRemove;
    std::optional<QString> name;
    std::optional<QString> comment;
    std::optional<bool> isPublic;
};

// A play-state report as the reporter hands it over.
struct PlayStateReport
{
    QString songId;
    bool submission = false; // true for a scrobble
    bool isPlaying = true;
    std::chrono::milliseconds position{0};
    double speed = 1.0;
    std::optional<std::chrono::milliseconds> duration;
    std::optional<qint64> time; // ms since 1970 UTC, scrobbles only
    // False when the user marks the song as played by hand (not from playback).
    bool remember = true;
};

// Why a Subsonic-family report is due: a submission is always a report; no state or another
// song a track change; a resume after a state that was not playing an unpause. A pause, a seek
// and a speed change are not worth a request: none.
std::optional<PlayingSessionChangedReason> reasonForScrobble(
    const std::optional<PlayingSession> &last, const PlayStateReport &report);

// Why a report is due, compared with the state last reported: a submission after a reported
// state is a report; no state or another song a track change; a change of playing a pause or
// unpause; positions more than 5 whole seconds apart a time update; another rate a rate change.
// None when nothing changed.
std::optional<PlayingSessionChangedReason> reasonForEvent(
    const std::optional<PlayingSession> &last, const PlayStateReport &report);

// One line's probe result of host selection.
struct HostProbeResult
{
    int index = 0;
    bool ok = false;

    bool operator==(const HostProbeResult &) const = default;
};

// The one interface through which the app talks to a music server. One implementation per
// server kind; each configuration creates its service once (the factory) and keeps it.
//
// Operations a kind does not implement throw UnsupportedOperationError, except those with a
// neutral answer (updateScanStatus, similarSongs, reportPlayState). Server errors arrive as a
// thrown HttpFailure, with an MSErrorInfo in its payload where an interceptor recognised it.
// Coroutine parameters are taken by value.
class MusicService : public std::enable_shared_from_this<MusicService>
{
public:
    using ReloginResult = std::optional<HttpRequestOptions>;

    MusicService(const ServerConfig &config, MusicServiceClients clients);
    virtual ~MusicService();
    MusicService(const MusicService &) = delete;
    MusicService &operator=(const MusicService &) = delete;

    // --- Properties ---
    virtual MusicServerType serverType() const = 0;
    // Address of the line in use ("" without lines); an index out of range falls back to 0.
    QString baseUrl();
    bool directMode() const;
    // Whether the server kind gives playlists a cover of their own: a Subsonic playlist's
    // "coverArt", the primary image of a Jellyfin or Emby playlist, Plex's composite. Audio
    // Station has none.
    bool offersPlaylistCovers() const;
    // The selected library section, or "default".
    QString sectionId() const;
    virtual PingRequest pingRequest() const = 0;
    // This service's refreshToken as the operation the token-refresh interceptor runs.
    TokenRefreshOperation tokenRefresh();
    // The request description every service request carries as its extra values: "type",
    // "tokenRefresh", "credentialData", "credentialHeader" (in this order). The two credential
    // values are digests of the login body and the credential headers: they tell one credential
    // from another but hold no secret, as the description is copied into every failure.
    QVariantMap toJson();
    // The same without "tokenRefresh": a 401 to such a request is not renewed.
    QVariantMap toJsonWithoutRefresh();
    // The request description of login requests and the Subsonic ping: "type" alone.
    QVariantMap typeOnlyJson() const;

    // --- State ---
    bool loggedIn() const { return m_loggedIn; }
    void setLoggedIn(bool loggedIn) { m_loggedIn = loggedIn; }
    // The configuration this service belongs to: the one in the settings group once it is
    // there, else the copy the service was created with.
    ServerConfig &config();
    const ServerConfig &config() const;
    // Called by `owner` before it stores `incoming` (this service's configuration): while the
    // service still works on its detached copy, what a login wrote there (tokens, the
    // legacy-password flag, the server information) moves into `incoming`; from then on the
    // service follows the stored configuration.
    void handOverLoginState(ServerConfig &incoming, MusicServerSettings *owner);
    // Called by `owner` as it goes: a request still running on this service (it outlives the
    // app's settings) goes on with a copy of the configuration, never with the gone group.
    void releaseSettings(const MusicServerSettings *owner);
    const std::shared_ptr<HttpRequestClient> &client() const { return m_clients.client; }
    const std::shared_ptr<HttpRequestClient> &secondClient() const
    {
        return m_clients.secondClient;
    }
    const std::shared_ptr<TimeSource> &timers() const { return m_clients.timers; }
    const std::optional<MSUser> &user() const { return m_user; }
    void setUser(std::optional<MSUser> user) { m_user = std::move(user); }
    int hostIndex() const { return m_hostIndex; }
    void setHostIndex(int index) { m_hostIndex = index; }
    const std::optional<QDateTime> &sessionExpiry() const { return m_sessionExpiry; }
    void setSessionExpiry(std::optional<QDateTime> expiry) { m_sessionExpiry = std::move(expiry); }
    // The current credential (the configuration's user), or null.
    ServerCredential *credential();
    // The credential headers of this service's requests to its server (empty without a
    // credential): the current credential's for this kind, unless the kind sends another.
    virtual HttpHeaders authHeaders();
    // The credential headers of `credential` for this kind; the base sends none.
    virtual HttpHeaders credentialHeaders(const ServerCredential &credential) const;
    // The login body of `credential` for this kind ("username"/"password", "Username"/"Pw",
    // the Audio Station login fields, the Plex sign-in); the base has none. Holds the plain
    // password: never log it.
    virtual QVariantMap credentialData(const ServerCredential &credential) const;

    // --- Operations ---
    virtual QCoro::Task<bool> loginStep();
    virtual QCoro::Task<bool> connect(std::optional<QString> url = std::nullopt) = 0;
    virtual QCoro::Task<ReloginResult> refreshToken();
    virtual QCoro::Task<MusicServerInfo> serverInfo();
    // Fills `status`; the base leaves it as it is.
    virtual QCoro::Task<void> updateScanStatus(std::shared_ptr<ScanStatus> status);
    virtual QCoro::Task<PagedResult<Album>> albums(AlbumListQuery query);
    virtual QCoro::Task<PagedResult<Artist>> artists(ArtistListQuery query);
    // The artists credited as album artists; the base answers the artist list.
    virtual QCoro::Task<PagedResult<Artist>> albumArtists(ArtistListQuery query);
    virtual QCoro::Task<PagedResult<Song>> songList(SongListQuery query);
    virtual QCoro::Task<PagedResult<Song>> albumSongs(AlbumSongsQuery query);
    virtual QCoro::Task<PagedResult<Song>> playlistSongs(PlaylistSongsQuery query);
    // The base answers an empty list.
    virtual QCoro::Task<QList<Song>> similarSongs(QString songId);
    virtual QCoro::Task<SearchResult> search(SearchQuery query);
    virtual QCoro::Task<QList<Genre>> genres();
    virtual QCoro::Task<PagedResult<Playlist>> playlists(qint64 size = 20);
    virtual QCoro::Task<PagedResult<FolderEntry>> folders(FolderQuery query);
    virtual QCoro::Task<PagedResult<RadioStation>> radioStations(RadioStationQuery query);
    virtual QCoro::Task<QList<MSSection>> librarySections(bool forceRefresh = false);
    virtual QCoro::Task<std::optional<Song>> songInfo(QString songId);
    virtual QCoro::Task<std::optional<Album>> albumDetail(QString albumId);
    virtual QCoro::Task<std::optional<Artist>> artistDetail(QString artistId);
    virtual QCoro::Task<std::optional<Playlist>> playlistInfo(QString playlistId);
    // The song at which an audiobook album resumes; the base answers none.
    virtual QCoro::Task<std::optional<Song>> audiobookNextUp(QString albumId);
    virtual QCoro::Task<QList<LyricsInfo>> lyrics(LyricsQuery query);
    virtual QCoro::Task<std::optional<QString>> coverUrl(CoverUrlQuery query);
    virtual QCoro::Task<QString> streamUrl(StreamUrlQuery query);
    virtual QCoro::Task<bool> star(ItemTarget target);
    virtual QCoro::Task<bool> unstar(ItemTarget target);
    virtual QCoro::Task<bool> setRating(int rating, ItemTarget target);
    virtual QCoro::Task<std::optional<QString>> createPlaylist(CreatePlaylistRequest request);
    virtual QCoro::Task<bool> changePlaylistItems(PlaylistChange change);
    virtual QCoro::Task<bool> deletePlaylist(QString playlistId);
    virtual QCoro::Task<bool> deleteSongs(QList<QString> songIds);
    // The base sends nothing.
    virtual QCoro::Task<void> reportPlayState(PlayStateReport report);
    // Metadata matching of artists; the base has no agents, no candidates and takes no match.
    virtual QCoro::Task<QList<MetadataAgent>> metadataAgents();
    virtual QCoro::Task<QList<MatchCandidate>> matchCandidates(QString agent, QString itemId);
    virtual QCoro::Task<bool> applyMatch(QString guid, QString itemId, QString name);

    // --- Host selection ---
    // Picks a reachable line: the mobile-data preference, the line in use while it answers,
    // else the first line to answer 200 in a race. Answers its address or none.
    QCoro::Task<std::optional<QString>> selectHost();
    // Never fails; a failing probe with a minimum lasts at least that long.
    QCoro::Task<HostProbeResult> probeHost(
        int index, QString address, std::optional<std::chrono::milliseconds> minimum);
    // Probes of the race do not fail before this has passed since they started.
    static constexpr std::chrono::milliseconds raceMinimum{5000};

protected:
    // The answer of an operation this kind does not offer: the task fails with
    // UnsupportedOperationError when awaited.
    template <typename T> static QCoro::Task<T> unsupported()
    {
        throw UnsupportedOperationError();
        co_return T{};
    }
    // Tells the settings that this service's configuration changed (they save it).
    void settingsChanged();
    // Keeps the server information in the configuration ("info") and saves it.
    void storeServerInfo(const MusicServerInfo &info);

    // Runs `login` once for all concurrent callers: while one runs, later callers get the
    // same pending result. Cleared when the login ends, successfully or not.
    QCoro::Task<ReloginResult> sharedRelogin(std::function<QCoro::Task<ReloginResult>()> login);
    bool reloginInFlight() const { return bool(m_reloginCompleter); }

private:
    bool m_loggedIn = false;
    // Detached copy; the live configuration is looked up in the settings by id.
    ServerConfig m_config;
    MusicServiceClients m_clients;
    std::optional<MSUser> m_user;
    std::shared_ptr<AsyncCompletion<ReloginResult>> m_reloginCompleter;
    int m_hostIndex = 0;
    std::optional<QDateTime> m_sessionExpiry;
    std::shared_ptr<const bool> m_lifetime = std::make_shared<const bool>(true);
};

// The settings group a credential's configuration belongs to (defaults without one).
const MusicServerSettings &settingsOf(const ServerCredential &credential);
// A credential header value: a line break would start a header of its own, so it becomes a
// blank.
QByteArray credentialHeaderValue(const QString &value);

// The extra keys of the request description.
namespace RequestDescription {
inline constexpr auto type = "type";
inline constexpr auto tokenRefresh = "tokenRefresh";
inline constexpr auto credentialData = "credentialData";
inline constexpr auto credentialHeader = "credentialHeader";
// Set (true) on a Subsonic request whose answer's records the caller reads from its bytes: the
// interceptor then checks only the envelope's document element (peekSubsonicEnvelope).
inline constexpr auto subsonicRecords = "subsonicRecords";
// The kind name in the description of a request, or "" when it has none.
QString typeOf(const QVariantMap &extra);
} // namespace RequestDescription

// The factory: the configuration's service, created on first call by server type and stored in
// the configuration.
std::shared_ptr<MusicService> serviceFor(ServerConfig &config, const MusicServiceClients &clients);
