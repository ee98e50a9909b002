#pragma once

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
    void settingsChanged();

    QCoro::Task<bool> setFavourite(QByteArray method, ItemTarget target);
    QCoro::Task<bool> renamePlaylist(QString playlistId, QString name);
    QCoro::Task<QList<LyricsInfo>> embyLyrics(LyricsQuery query);
    QCoro::Task<QList<LyricsInfo>> jellyfinLyrics(LyricsQuery query);
    std::optional<QString> serverVersion() const;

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
