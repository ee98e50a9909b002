#pragma once

#include "service/model/model_read_error.h"
#include "service/model/xml_element.h"
#include "service/music_service.h"
#include "service/plex/plex_queries.h"
#include "service/plex/plex_records.h"

#include <type_traits>

#include <optional>

// The root element of a Plex answer; throws a parse failure of `request` for text that is not
// XML or has no root element ("Empty XML document").
XmlElement plexDocument(const HttpRequestOptions &request, const QByteArray &body);
// Runs `read` and turns a reader's ModelReadError into the parse failure of `request`.
template <typename Read>
auto readPlexAnswer(const HttpRequestOptions &request, Read read) -> decltype(read());
HttpFailure plexParseFailure(const HttpRequestOptions &request, const QString &detail);

template <typename Read>
auto readPlexAnswer(const HttpRequestOptions &request, Read read) -> decltype(read())
{
    try {
        return read();
    } catch (const ModelReadError &error) {
        throw plexParseFailure(request, QString::fromUtf8(error.what()));
    }
}

template <typename T> struct IsOptional : std::false_type
{
};
template <typename T> struct IsOptional<std::optional<T>> : std::true_type
{
};

// The account service every Plex sign-in goes to; the "music_server" settings group may name
// another (tests do).
inline constexpr auto plexAccountBase = "https://plex.tv";

// The client of Plex servers. A Plex configuration starts from an account: the sign-in at the
// account service lists the media servers ("resources") the account may use, the user picks one,
// and that server's connections become the configuration's lines.
//
// Two tokens are involved and never mixed: the account token goes only to the account service;
// each media server gets the access token of its own resource.
class PlexService : public MusicService
{
public:
    PlexService(const ServerConfig &config, MusicServiceClients clients);

    MusicServerType serverType() const override { return MusicServerType::plex; }
    // Host selection probes the address itself.
    PingRequest pingRequest() const override { return {QString(), std::nullopt}; }
    // The X-Plex headers for the selected media server: its own token, never the account's.
    HttpHeaders authHeaders() override;
    // The X-Plex client identity and, where it holds one, the credential's token.
    HttpHeaders credentialHeaders(const ServerCredential &credential) const override;
    // The sign-in body: "login", "password", "rememberMe" and the one-time code.
    QVariantMap credentialData(const ServerCredential &credential) const override;

    // The sign-in: true for a configured server signing in again; a first sign-in stores the
    // account's media servers, preselects the first and fails with pleaseSelectPlexServer.
    QCoro::Task<bool> loginStep() override;
    QCoro::Task<bool> signIn() { return loginStep(); }
    QCoro::Task<bool> connect(std::optional<QString> url = std::nullopt) override;
    // Signs in again with the stored password and renews the selected server's token; one at a
    // time per service.
    QCoro::Task<ReloginResult> refreshToken() override;

    // The stored media servers of the account.
    QList<PlexResource> resources() const;
    // The resource of the selected name, or none.
    std::optional<PlexResource> selectedResource() const;
    // The base addresses of the selected resource, each ending in "/": local, remote, relay;
    // https before http. Throws NullValueError without a selected resource.
    QStringList connectionCandidates() const;

    // The account of the last sign-in (memory only).
    const std::optional<PlexUser> &account() const { return m_account; }

    // --- Library ---
    QCoro::Task<QList<MSSection>> librarySections(bool forceRefresh = false) override;
    QCoro::Task<PagedResult<Album>> albums(AlbumListQuery query) override;
    QCoro::Task<PagedResult<Artist>> artists(ArtistListQuery query) override;
    QCoro::Task<PagedResult<Song>> songList(SongListQuery query) override;
    QCoro::Task<PagedResult<Song>> albumSongs(AlbumSongsQuery query) override;
    QCoro::Task<std::optional<Song>> songInfo(QString songId) override;
    QCoro::Task<std::optional<Album>> albumDetail(QString albumId) override;
    QCoro::Task<std::optional<Artist>> artistDetail(QString artistId) override;
    QCoro::Task<PagedResult<FolderEntry>> folders(FolderQuery query) override;
    QCoro::Task<QList<Genre>> genres() override;
    QCoro::Task<PagedResult<Playlist>> playlists(qint64 size = 20) override;
    QCoro::Task<std::optional<Playlist>> playlistInfo(QString playlistId) override;
    QCoro::Task<PagedResult<Song>> playlistSongs(PlaylistSongsQuery query) override;
    QCoro::Task<SearchResult> search(SearchQuery query) override;
    QCoro::Task<MusicServerInfo> serverInfo() override;
    // The capabilities of the server's root answer, once serverInfo has read them.
    const std::optional<PlexServerInfo> &plexServerInfo() const { return m_serverInfo; }

    // --- Addresses ---
    QCoro::Task<QString> streamUrl(StreamUrlQuery query) override;
    QCoro::Task<std::optional<QString>> coverUrl(CoverUrlQuery query) override;
    // The address of the stored file itself, or the transcoder's. Builds without a request.
    QString streamAddress(const StreamUrlQuery &query);
    std::optional<QString> coverAddress(const std::optional<QString> &coverTag);

    // --- Ratings and play state ---
    QCoro::Task<bool> setRating(int rating, ItemTarget target) override;
    QCoro::Task<bool> star(ItemTarget target) override;
    QCoro::Task<bool> unstar(ItemTarget target) override;
    QCoro::Task<void> reportPlayState(PlayStateReport report) override;
    // The state the last timeline report told the server.
    const std::optional<PlayingSession> &playingSession() const { return m_session; }

    // --- Changes ---
    // The new playlist holds the songs given (none: an empty playlist).
    QCoro::Task<std::optional<QString>> createPlaylist(CreatePlaylistRequest request) override;
    // Adds `songIdsToAdd` (in requests of playlistBatchSize), else removes the playlist entries
    // `entryIdsToRemove` (each song's removeId), else renames.
    QCoro::Task<bool> changePlaylistItems(PlaylistChange change) override;
    QCoro::Task<bool> deletePlaylist(QString playlistId) override;
    QCoro::Task<bool> deleteSongs(QList<QString> songIds) override;

    // --- Lyrics and matching ---
    QCoro::Task<QList<LyricsInfo>> lyrics(LyricsQuery query) override;
    // One lyric stream of a song; none when it has no text or cannot be fetched.
    QCoro::Task<std::optional<LyricsInfo>> lyricStream(
        QString streamId, std::optional<QString> title, std::optional<QString> artist);
    // The server's metadata agents for artists, without the ones of excludedAgents; fetched once.
    QCoro::Task<QList<PlexAgent>> agents();
    QCoro::Task<QList<PlexMatch>> matches(QString agent, QString itemId);
    QCoro::Task<bool> applyMatch(QString guid, QString itemId, QString name) override;
    QCoro::Task<QList<MetadataAgent>> metadataAgents() override;
    QCoro::Task<QList<MatchCandidate>> matchCandidates(QString agent, QString itemId) override;

    static constexpr qsizetype playlistBatchSize = 50;
    // The page size in which a list asked for whole (page size 0) is read.
    static constexpr qint64 wholeListPageSize = 1000;
    // The rating that clears a rating on the server.
    static constexpr int clearedRating = -1;
    static constexpr int favouriteRating = 10;

private:
    // The current credential; throws NullValueError without one.
    ServerCredential &requireCredential();
    QString accountBase() const;
    // The X-Plex headers for the account service: the account token.
    HttpHeaders accountHeaders();
    // POST "users/signin" on `client`; answers the account and the request it sent.
    QCoro::Task<PlexUser> signInRequest(
        std::shared_ptr<HttpRequestClient> client, QVariantMap description);
    // GET "resources" on `client`: the media servers of the account, in document order.
    QCoro::Task<QList<PlexResource>> fetchServers(
        std::shared_ptr<HttpRequestClient> client, QVariantMap description);

    // A request to the selected server: base URL + `path`, the X-Plex headers with the
    // server's token and the full description. Throws NullValueError without a credential.
    HttpRequestOptions request(QByteArray method, QString path, HttpQuery query = {});
    QCoro::Task<HttpResponse> send(HttpRequestOptions options);

    // An XML answer with the request it answers (whose failure a reader's error becomes).
    struct Answer
    {
        XmlElement root;
        HttpRequestOptions request;

        // Runs `read`; a reader's error fails the request as a parse failure.
        template <typename Read> auto read(Read read) const
        {
            return readPlexAnswer(request, read);
        }
        // Every element child of the root by `read`, in answer order. A reader that answers
        // an optional leaves out the items it answers none for; `leftOut` counts them.
        template <typename Read> auto items(Read read, qint64 *leftOut = nullptr) const
        {
            using Value = decltype(read(root));
            if constexpr (IsOptional<Value>::value) {
                return readPlexAnswer(request, [&] {
                    QList<typename Value::value_type> all;
                    all.reserve(root.children.size());
                    for (const XmlElement &item : root.children) {
                        if (Value value = read(item))
                            all.append(std::move(*value));
                        else if (leftOut)
                            ++*leftOut;
                    }
                    return all;
                });
            } else {
                return readPlexAnswer(request, [&] {
                    QList<Value> all;
                    all.reserve(root.children.size());
                    for (const XmlElement &item : root.children)
                        all.append(read(item));
                    return all;
                });
            }
        }
        // "totalSize", 0 when missing.
        qint64 total() const;
    };
    QCoro::Task<Answer> fetch(HttpRequestOptions options);
    // GET of `path`.
    QCoro::Task<Answer> fetchXml(QString path, HttpQuery query = {});
    // The first item of an answer by `read`, none without one.
    template <typename Read>
    static auto firstItem(const Answer &answer, Read read)
        -> std::optional<std::invoke_result_t<Read, const XmlElement &>>
    {
        if (answer.root.children.isEmpty())
            return std::nullopt;
        return answer.read([&] { return std::make_optional(read(answer.root.children.first())); });
    }
    // A reader of entities of this server and section.
    template <typename T>
    auto reader(T (*read)(const XmlElement &, const QString &, const QString &))
    {
        return [read, section = sectionId(), server = config().id](
                   const XmlElement &e) { return read(e, section, server); };
    }
    // The token of the selected server (none without one).
    std::optional<QString> serverToken();
    // "server://{machineIdentifier}/com.plexapp.plugins.library/library/metadata/" + ids.
    QCoro::Task<QString> playlistItemUri(QStringList songIds);
    // The selected section key after librarySections, or none.
    QCoro::Task<std::optional<QString>> selectedSection();
    // The answers of a page of a section's items; page size 0 reads the whole list, page after
    // page until the server's total.
    QCoro::Task<QList<Answer>> sectionAnswers(
        QString key, PlexListRequest list, qint64 page, qint64 size);
    // The page those answers make, each item by `read`.
    template <typename Read>
    static auto pageOf(const QList<Answer> &answers, Read read, qint64 page, qint64 size)
    {
        using Value = std::invoke_result_t<Read, const XmlElement &>;
        using Item = typename std::conditional_t<IsOptional<Value>::value, Value,
            std::optional<Value>>::value_type;
        PagedResult<Item> result;
        result.page = size > 0 ? page : 1;
        result.pageSize = size;
        result.total = 0;
        for (const Answer &answer : answers) {
            result.items += answer.items(read, &result.leftOut);
            result.total = answer.total();
        }
        return result;
    }

    std::optional<PlexUser> m_account;
    std::optional<PlexServerInfo> m_serverInfo;
    std::optional<PlayingSession> m_session;
    std::optional<QList<PlexAgent>> m_agents;
};
