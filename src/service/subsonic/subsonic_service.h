#pragma once

#include "service/music_service.h"
#include "service/subsonic/subsonic_record_reader.h"
#include "service/subsonic/subsonic_response_info.h"

#include <optional>

// The client of servers that speak the Subsonic REST API (1.15.0) with the OpenSubsonic
// additions. Subsonic keeps no session: every request carries its own authentication query,
// and "logging in" is a ping with this user's credentials.
class SubsonicService : public MusicService
{
public:
    SubsonicService(const ServerConfig &config, MusicServiceClients clients);

    MusicServerType serverType() const override { return MusicServerType::subsonic; }
    PingRequest pingRequest() const override;
    QVariantMap credentialData(const ServerCredential &credential) const override;

    QCoro::Task<bool> connect(std::optional<QString> url = std::nullopt) override;
    QCoro::Task<ReloginResult> refreshToken() override;
    QCoro::Task<MusicServerInfo> serverInfo() override;

    QCoro::Task<PagedResult<Album>> albums(AlbumListQuery query) override;
    QCoro::Task<PagedResult<Artist>> artists(ArtistListQuery query) override;
    QCoro::Task<PagedResult<Song>> songList(SongListQuery query) override;
    QCoro::Task<PagedResult<Song>> albumSongs(AlbumSongsQuery query) override;
    QCoro::Task<PagedResult<Song>> playlistSongs(PlaylistSongsQuery query) override;
    QCoro::Task<QList<Song>> similarSongs(QString songId) override;
    QCoro::Task<SearchResult> search(SearchQuery query) override;
    QCoro::Task<QList<Genre>> genres() override;
    QCoro::Task<PagedResult<Playlist>> playlists(qint64 size = 20) override;
    QCoro::Task<PagedResult<RadioStation>> radioStations(RadioStationQuery query) override;
    QCoro::Task<std::optional<Song>> songInfo(QString songId) override;
    QCoro::Task<std::optional<Album>> albumDetail(QString albumId) override;
    QCoro::Task<std::optional<Artist>> artistDetail(QString artistId) override;
    QCoro::Task<std::optional<Playlist>> playlistInfo(QString playlistId) override;
    QCoro::Task<QList<LyricsInfo>> lyrics(LyricsQuery query) override;
    QCoro::Task<std::optional<QString>> coverUrl(CoverUrlQuery query) override;
    QCoro::Task<QString> streamUrl(StreamUrlQuery query) override;
    QCoro::Task<bool> star(ItemTarget target) override;
    QCoro::Task<bool> unstar(ItemTarget target) override;
    QCoro::Task<bool> setRating(int rating, ItemTarget target) override;
    QCoro::Task<std::optional<QString>> createPlaylist(CreatePlaylistRequest request) override;
    QCoro::Task<bool> changePlaylistItems(PlaylistChange change) override;
    QCoro::Task<bool> deletePlaylist(QString playlistId) override;
    QCoro::Task<void> reportPlayState(PlayStateReport report) override;

    // The operations behind songList and lyrics.
    QCoro::Task<QList<Album>> artistAlbums(QString artistId);
    QCoro::Task<PagedResult<Song>> songsByGenre(QString genre, qint64 page, qint64 size);
    QCoro::Task<PagedResult<Song>> randomSongs(qint64 size);
    QCoro::Task<PagedResult<Song>> starredSongs();
    QCoro::Task<PagedResult<Song>> topSongs(QString artistId, qint64 page);
    QCoro::Task<QList<LyricsInfo>> lyricsBySongId(QString songId);

    // Addresses built without a request; the salt and token are those of the moment.
    QString coverAddress(const QString &id, CoverType type = CoverType::song);
    QString streamAddress(const QString &songId, AudioFormat format, AudioQuality quality);

    // The OpenSubsonic extensions the server offers: none until fetched once, then kept.
    const std::optional<QList<OpenSubsonicAbility>> &openSubsonicExtensions() const
    {
        return m_extensions;
    }
    // Starts a fetch of the extension list when it is absent (at most once in two seconds) and
    // does not wait for it.
    void ensureExtensions();
    QCoro::Task<void> fetchOpenSubsonicExtensions();

    const std::optional<PlayingSession> &playingSession() const { return m_session; }

private:
    // The authentication query of the current credential; throws NullValueError without one.
    HttpQuery auth() const;
    // GET base + "rest/" + method; answers the envelope (after the extension check), or none
    // when the answer is not one.
    QCoro::Task<std::optional<SubsonicResponseInfo>> call(
        QString method, HttpQuery query, QByteArray httpMethod = "GET");
    // The same for an answer of many records (a search3 page, a playlist): they are read from
    // the answer's bytes (SubsonicRecordReader), a long one on a worker thread. None when the
    // answer is not an envelope.
    QCoro::Task<std::optional<SubsonicRecordReader::Records>> callForRecords(
        QString method, HttpQuery query, QString songName, bool withAlbumsAndArtists);
    QCoro::Task<PagedResult<Song>> songsOf(
        QString method, HttpQuery query, qint64 page, std::optional<qint64> pageSize);
    QString address(const QString &method, const HttpQuery &query);

    std::optional<QList<OpenSubsonicAbility>> m_extensions;
    Throttle m_extensionThrottle;
    std::optional<PlayingSession> m_session;
};
