#pragma once

#include "service/music_service.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

// The client of Navidrome servers. Navidrome answers two APIs on one address and this client
// uses both: the native web API ("auth/login", "api/...") with a bearer token in
// "x-nd-authorization", and the Subsonic API ("rest/...") authorised by the Subsonic token and
// salt that the native login hands out, always asking for JSON. The password goes only to
// "auth/login".
class NavidromeService : public MusicService
{
public:
    // The native session is renewed by a new login after this long.
    static constexpr std::chrono::minutes sessionLength{30};

    NavidromeService(const ServerConfig &config, MusicServiceClients clients);

    MusicServerType serverType() const override { return MusicServerType::navidrome; }
    // Host selection probes the address itself.
    PingRequest pingRequest() const override { return {QString(), std::nullopt}; }
    // The bearer token of the native login and the client id it came with.
    HttpHeaders credentialHeaders(const ServerCredential &credential) const override;
    QVariantMap credentialData(const ServerCredential &credential) const override;

    QCoro::Task<bool> connect(std::optional<QString> url = std::nullopt) override;
    QCoro::Task<bool> loginStep() override;
    QCoro::Task<ReloginResult> refreshToken() override;
    QCoro::Task<MusicServerInfo> serverInfo() override;

    QCoro::Task<PagedResult<Album>> albums(AlbumListQuery query) override;
    // The interface's artist list: role "artist".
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

    // The artist list with a role: "artist" for artists, "albumartist" for album artists (sent
    // only to servers from 0.55.0 on, which know roles).
    QCoro::Task<PagedResult<Artist>> artistsWithRole(ArtistListQuery query, QString role);
    QCoro::Task<PagedResult<Artist>> albumArtists(ArtistListQuery query) override;
    QCoro::Task<PagedResult<Song>> songsByGenre(QString genre, qint64 page, qint64 size);
    // Deletes the entries of songs whose files the server reports missing.
    QCoro::Task<bool> removeMissingFiles(QList<QString> songIds);

    // Playlist covers need 0.56.0 or later.
    bool supportsPlaylistCoverArt() const;

    const std::optional<PlayingSession> &playingSession() const { return m_session; }

private:
    struct NativeAnswer
    {
        HttpRequestOptions request;
        int status = 0;
        QJsonDocument body; // null for an empty body
        int totalHeaders = 0;
        QString totalText;

        // "X-Total-Count" as a whole number, 0 when absent; throws the parse failure for a
        // value that is not one or for a header sent twice.
        qint64 total() const;
    };

    enum class EmptyBody { fails, isEmptyList };
    // A page of a native list: GET `path` with `params` (its "_start" and "_end"), each item
    // read with `read` and this server's id, the total from "X-Total-Count". An empty body is a
    // parse failure or no items, as `empty` says.
    template <typename T>
    QCoro::Task<PagedResult<T>> nativeList(QString path, HttpQuery params, qint64 page, qint64 size,
        std::function<T(const QJsonObject &, const QString &)> read, EmptyBody empty);

    // The current credential; throws NullValueError without one.
    ServerCredential &requireCredential();
    QString versionText() const;
    HttpQuery subsonicAuth();
    // A request of the native API through the first client, with the bearer headers and the
    // request description; throws the parse failure for a body that is not JSON.
    QCoro::Task<NativeAnswer> native(QByteArray method, QString path, HttpQuery query = {},
        std::optional<QJsonDocument> body = std::nullopt);
    // A GET of the Subsonic API in this client's form; answers the "subsonic-response" object
    // (throws the parse failure without it) and the HTTP status.
    QCoro::Task<std::pair<int, QJsonObject>> subsonic(QString method, HttpQuery query);
    QCoro::Task<bool> loginRequest();
    void storeLogin(const NavidromeToken &token);
    QString subsonicAddress(const QString &method, const HttpQuery &query);

    std::optional<PlayingSession> m_session;
};

// The version number in a server version text ("0.56.1 (a1b2c3)" gives 0.56.1), or none.
std::optional<QString> extractVersionNumber(const std::optional<QString> &text);
