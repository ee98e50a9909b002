#pragma once

#include "service/jellyfin/media_browser_readers.h"
#include "service/music_service.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>

#include <optional>

// The play session of one song: when it began and whether its last stream address asked the
// server to transcode. The play-state reports name the session and its play method.
struct PlaySessionEntry
{
    QDateTime createdAt;
    bool transcoded = false;

    bool operator==(const PlaySessionEntry &) const = default;
};

// The client of Jellyfin and Emby servers. Both speak the same media-browser REST dialect, so
// one class serves both; `isEmby` marks the few places where they differ (playlist requests,
// lyrics, the token in stream addresses). Every request carries the "MediaBrowser"
// authorization header.
class MediaBrowserService : public MusicService
{
public:
    // A stream address built within this time of the song's session start keeps the session.
    static constexpr std::chrono::seconds playSessionReuse{300};
    // Playlist entries are added or removed in requests of at most this many ids.
    static constexpr qsizetype playlistChunkSize = 50;

    MediaBrowserService(
        MusicServerType kind, const ServerConfig &config, MusicServiceClients clients);

    MusicServerType serverType() const override { return m_kind; }
    bool isEmby() const { return m_kind == MusicServerType::emby; }
    PingRequest pingRequest() const override
    {
        return {QStringLiteral("System/Ping"), std::nullopt};
    }
    // The "MediaBrowser" authorization header, with the credential's token once it has one.
    HttpHeaders credentialHeaders(const ServerCredential &credential) const override;
    // "Username" and "Pw".
    QVariantMap credentialData(const ServerCredential &credential) const override;

    QCoro::Task<bool> loginStep() override;
    QCoro::Task<bool> connect(std::optional<QString> url = std::nullopt) override;
    QCoro::Task<ReloginResult> refreshToken() override;

    QCoro::Task<QString> streamUrl(StreamUrlQuery query) override;
    QCoro::Task<std::optional<QString>> coverUrl(CoverUrlQuery query) override;

    QCoro::Task<void> reportPlayState(PlayStateReport report) override;
    QCoro::Task<bool> star(ItemTarget target) override;
    QCoro::Task<bool> unstar(ItemTarget target) override;

    QCoro::Task<std::optional<QString>> createPlaylist(CreatePlaylistRequest request) override;
    QCoro::Task<bool> changePlaylistItems(PlaylistChange change) override;
    QCoro::Task<bool> deletePlaylist(QString playlistId) override;
    QCoro::Task<QList<LyricsInfo>> lyrics(LyricsQuery query) override;

    QCoro::Task<MusicServerInfo> serverInfo() override;
    QCoro::Task<QList<MSSection>> librarySections(bool forceRefresh = false) override;
    QCoro::Task<PagedResult<Album>> albums(AlbumListQuery query) override;
    QCoro::Task<PagedResult<Artist>> artists(ArtistListQuery query) override;
    QCoro::Task<PagedResult<Artist>> albumArtists(ArtistListQuery query) override;
    QCoro::Task<PagedResult<Song>> songList(SongListQuery query) override;
    QCoro::Task<SearchResult> search(SearchQuery query) override;
    QCoro::Task<QList<Genre>> genres() override;
    QCoro::Task<PagedResult<Playlist>> playlists(qint64 size = 20) override;
    QCoro::Task<PagedResult<Song>> playlistSongs(PlaylistSongsQuery query) override;
    QCoro::Task<PagedResult<FolderEntry>> folders(FolderQuery query) override;

    QCoro::Task<PagedResult<Song>> albumSongs(AlbumSongsQuery query) override;
    QCoro::Task<std::optional<Song>> songInfo(QString songId) override;
    QCoro::Task<std::optional<Album>> albumDetail(QString albumId) override;
    QCoro::Task<std::optional<Playlist>> playlistInfo(QString playlistId) override;
    QCoro::Task<std::optional<Artist>> artistDetail(QString artistId) override;
    QCoro::Task<QList<Song>> similarSongs(QString songId) override;
    QCoro::Task<std::optional<Song>> audiobookNextUp(QString albumId) override;
    QCoro::Task<bool> deleteSongs(QList<QString> songIds) override;

    // Search gathers its songs and albums in pages of this size.
    static constexpr qint64 searchPageSize = 500;
    // Album artists come in pages of this size.
    static constexpr qint64 albumArtistPageSize = 500;
    // A shuffled playlist holds at most this many songs.
    static constexpr qint64 randomPlaylistSize = 300;

    // The id of a play session: its start as seventeen digits of local time down to the
    // millisecond.
    static QString playSessionId(const PlaySessionEntry &entry);
    const QHash<QString, PlaySessionEntry> &playSessions() const { return m_playSessions; }
    const std::optional<PlayingSession> &playingSession() const { return m_session; }
    // The body of the last "Sessions/Playing" report, until the listen is reported stopped.
    const std::optional<QJsonObject> &nowPlayingBody() const { return m_nowPlaying; }

private:
    enum class Description { full, reduced, typeOnly, none };

    // The current credential; throws NullValueError without one.
    ServerCredential &requireCredential();
    QString userId();
    // A request to base URL + `path` with the authorization header and the description.
    HttpRequestOptions request(QByteArray method, QString path, HttpQuery query = {},
        Description description = Description::full);
    QCoro::Task<HttpResponse> send(HttpRequestOptions options, bool retryClient = false);
    // The description of the playlist writes: Emby's are not renewed on 401.
    Description playlistDescription() const;

    QCoro::Task<bool> loginAttempt();
    // After a network failure with two or more lines, host selection may move to another line.
    bool mayChangeHost(const std::exception_ptr &error);
    // Host selection with the flag cleared meanwhile; true when a line answered.
    QCoro::Task<bool> switchHost();

    QCoro::Task<bool> setFavourite(QByteArray method, ItemTarget target);
    QCoro::Task<bool> renamePlaylist(QString playlistId, QString name);
    QCoro::Task<QList<LyricsInfo>> embyLyrics(LyricsQuery query);
    QCoro::Task<QList<LyricsInfo>> jellyfinLyrics(LyricsQuery query);
    std::optional<QString> serverVersion() const;

    // The context of the readers for an answer read now.
    MediaBrowserContext readContext();
    // "Users/{userId}/" followed by `rest`.
    QString userPath(const QString &rest = QString());
    QCoro::Task<QJsonObject> getObject(QString path, HttpQuery query, int *status = nullptr);
    QCoro::Task<PagedResult<Artist>> artistList(
        QString path, ArtistListQuery query, qint64 size, qint64 start);
    QCoro::Task<void> readScanStatus(ScanStatus &status);

    MusicServerType m_kind;
    QHash<QString, PlaySessionEntry> m_playSessions;
    std::optional<QDateTime> m_lastSessionStart;
    std::optional<PlayingSession> m_session;
    std::optional<QJsonObject> m_nowPlaying;
};

class JellyfinService : public MediaBrowserService
{
public:
    JellyfinService(const ServerConfig &config, MusicServiceClients clients)
        : MediaBrowserService(MusicServerType::jellyfin, config, std::move(clients))
    {
    }
};

class EmbyService : public MediaBrowserService
{
public:
    EmbyService(const ServerConfig &config, MusicServiceClients clients)
        : MediaBrowserService(MusicServerType::emby, config, std::move(clients))
    {
    }
};
