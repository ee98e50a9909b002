#pragma once

#include "service/audio_station/quick_connect_server_info.h"
#include "service/music_service.h"

#include <QJsonObject>

#include <optional>

// Where the QuickConnect service is asked: its global host, over HTTPS. The port is the HTTPS
// default unless set (loopback fakes).
struct QuickConnectEndpoint
{
    QString globalHost = QStringLiteral("global.quickconnect.to");
    std::optional<int> port;
};

// The login form in the order the server documents it. The device token of an earlier
// two-factor login replaces the password. Holds a secret: never log it.
HttpQuery audioStationLoginFields(const ServerCredential &credential);

// The client of a Synology DiskStation with the Audio Station package, through the
// DiskStation's web API under "webapi/": API paths from "SYNO.API.Info", a session from
// "SYNO.API.Auth" (cookie "id", device token "did", two-step verification), and a server given
// by its bare QuickConnect id found through the QuickConnect service.
class AudioStationService : public MusicService
{
public:
    // Counted from the last successful login; then the keep-alive logs in again.
    static constexpr std::chrono::seconds sessionLength{600};
    // A lookup follows at most this many "sites" redirections.
    static constexpr int maxSiteHops = 3;
    // Window of songs read for an album at once.
    static constexpr qint64 albumSongLimit = 100000;

    AudioStationService(const ServerConfig &config, MusicServiceClients clients);

    MusicServerType serverType() const override { return MusicServerType::audioStation; }
    // Host selection sends it without the session cookie (host_selection.cpp).
    PingRequest pingRequest() const override;
    // The session cookie (with the device token's "did") and the form content type.
    HttpHeaders credentialHeaders(const ServerCredential &credential) const override;
    // The login fields (audioStationLoginFields) as a map.
    QVariantMap credentialData(const ServerCredential &credential) const override;

    void setQuickConnectEndpoint(QuickConnectEndpoint endpoint)
    {
        m_endpoint = std::move(endpoint);
    }

    // --- Session ---
    QCoro::Task<bool> connect(std::optional<QString> url = std::nullopt) override;
    // The QuickConnect lookup when the server is known only by its id, then the login; after a
    // network failure the line is chosen again and the login repeated once.
    QCoro::Task<bool> loginStep() override;
    QCoro::Task<ReloginResult> refreshToken() override;
    QCoro::Task<bool> loginRequest();
    // The path of an API, none when the server does not list it. The API map is asked once per
    // service object.
    QCoro::Task<std::optional<QString>> apiPath(QString name);

    // --- QuickConnect ---
    // A new lookup of the credential's QuickConnect id merged into the lines, then host
    // selection over them. True when a line was chosen.
    QCoro::Task<bool> resolveQuickConnect();
    QCoro::Task<std::optional<QuickConnectServerInfo>> quickConnectLookup(
        QString id, std::optional<QString> host = std::nullopt);
    QCoro::Task<std::optional<QuickConnectServerInfo>> requestTunnel(
        QString id, QString controlHost);

    // --- Library ---
    QCoro::Task<MusicServerInfo> serverInfo() override;
    QCoro::Task<PagedResult<Album>> albums(AlbumListQuery query) override;
    QCoro::Task<PagedResult<Artist>> artists(ArtistListQuery query) override;
    QCoro::Task<PagedResult<Song>> songList(SongListQuery query) override;
    // `albumId` is the album's name. (The store's album pages read an album's songs through
    // songList, which sends the album artist as well.)
    QCoro::Task<PagedResult<Song>> albumSongs(AlbumSongsQuery query) override;
    QCoro::Task<PagedResult<Song>> playlistSongs(PlaylistSongsQuery query) override;
    QCoro::Task<SearchResult> search(SearchQuery query) override;
    QCoro::Task<QList<Genre>> genres() override;
    QCoro::Task<PagedResult<Playlist>> playlists(qint64 size = 20) override;
    QCoro::Task<PagedResult<FolderEntry>> folders(FolderQuery query) override;
    QCoro::Task<std::optional<Song>> songInfo(QString songId) override;
    // Albums and artists are looked up by name.
    QCoro::Task<std::optional<Album>> albumDetail(QString albumName) override;
    QCoro::Task<std::optional<Artist>> artistDetail(QString artistName) override;
    QCoro::Task<std::optional<Playlist>> playlistInfo(QString playlistId) override;
    QCoro::Task<QList<LyricsInfo>> lyrics(LyricsQuery query) override;
    QCoro::Task<std::optional<QString>> coverUrl(CoverUrlQuery query) override;
    QCoro::Task<QString> streamUrl(StreamUrlQuery query) override;
    // Rating 5 is the favourite mark.
    QCoro::Task<bool> star(ItemTarget target) override;
    QCoro::Task<bool> unstar(ItemTarget target) override;
    QCoro::Task<bool> setRating(int rating, ItemTarget target) override;
    QCoro::Task<std::optional<QString>> createPlaylist(CreatePlaylistRequest request) override;
    // `indexesToRemove` is a window [offset, count] of places replaced by the songs to add.
    // A change with no window, no song and no name sends nothing and answers false.
    QCoro::Task<bool> changePlaylistItems(PlaylistChange change) override;
    QCoro::Task<bool> deletePlaylist(QString playlistId) override;

    // The plain artist list, through the search API with an empty keyword.
    QCoro::Task<PagedResult<Artist>> allArtists(qint64 page, qint64 size);

    struct SongsPage
    {
        qint64 end = 0;
        qint64 start = 0;
        QString sortBy = QStringLiteral("title");
        QString direction = QStringLiteral("ASC");
        std::optional<QString> album;
        std::optional<QString> albumArtist;
        std::optional<qint64> ratingFilter;
        std::optional<QString> keyword;
        std::optional<QString> genre;
    };
    // The "data" of one Song.list window; failures are logged and answered with none.
    QCoro::Task<std::optional<QJsonObject>> songsPage(SongsPage page);
    QCoro::Task<QList<LyricsInfo>> searchLyrics(QString title, QString artist, qint64 limit);

private:
    struct Call
    {
        QString api;
        QString method;
        QString version;
        HttpQuery parameters;
        bool post = true;
        bool library = true; // sends "library" "all"
    };
    struct Answer
    {
        HttpRequestOptions request;
        QJsonObject data;
    };

    ServerCredential &requireCredential();
    // One web API call in the common form; none when the server does not list the API. A
    // session the server reports as ended (106, 107, 119) is renewed and the call repeated once.
    QCoro::Task<std::optional<Answer>> call(Call call);
    QCoro::Task<HttpResponse> send(HttpRequestOptions options);
    // Stores the session of a login answer: record, cookies, token; saves when cookies came.
    void storeSession(const HttpResponse &response, const QJsonObject &data);
    QCoro::Task<bool> ping(QString base);
    QCoro::Task<std::optional<QuickConnectServerInfo>> lookup(QString id, QString host, int hops);
    QString quickConnectAddress(const QString &host) const;
    QString knownPath(const char *api, const char *fallback) const;
    // The readers over a list, each entry skipped with one log line when it cannot be read.
    QList<Song> readSongs(const QJsonValue &list, qint64 offset);

    std::optional<QJsonObject> m_apiMap;
    QuickConnectEndpoint m_endpoint;
};
