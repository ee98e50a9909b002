// The read side of the Plex client: sections, lists, details, search and the server's state.
#include "service/plex/plex_readers.h"
#include "service/plex/plex_service.h"

#include <QRandomGenerator>
#include <QStringBuilder>

#include <algorithm>
#include <random>

namespace {

// Adds the slash before the last part itself, so callers pass it bare: key "3" with "all" gives
// library/sections/3/all.
QString sectionPath(const QString &key, const char *rest)
{
    return QStringLiteral("library/sections/") % pathSegment(key) % QLatin1Char('/')
        % QLatin1String(rest);
}

// Unlike in sectionPath, the last part is appended as it stands and must bring its own slash: id
// "42" with "/children" gives library/metadata/42/children. Left out, the path names the item
// itself.
QString metadataPath(const QString &id, const char *rest = "")
{
    return QStringLiteral("library/metadata/") % pathSegment(id) % QLatin1String(rest);
}

QString playlistPath(const QString &id, const char *rest = "")
{
    return QStringLiteral("playlists/") % pathSegment(id) % QLatin1String(rest);
}

} // namespace

// An answer without totalSize counts as 0, the same as an empty list. The loop in sectionAnswers
// then stops after its current page.
qint64 PlexService::Answer::total() const
{
    return read([&] { return PlexXml::integer(root, u"totalSize", 0); });
}

QCoro::Task<PlexService::Answer> PlexService::fetch(HttpRequestOptions options)
{
    // The answer keeps its own copy of the options, because the next line moves them into send()
    // and plexDocument still needs the request afterwards.
    Answer answer{XmlElement(), options};
    const HttpResponse response = co_await send(std::move(options));
    answer.root = plexDocument(answer.request, response.body);
    co_return answer;
}

QCoro::Task<PlexService::Answer> PlexService::fetchXml(QString path, HttpQuery query)
{
    co_return co_await fetch(request("GET", std::move(path), std::move(query)));
}

// Answers from the configuration while it holds a non-empty list, and otherwise, or when forced,
// asks the server and stores what it finds. A stored empty list counts as unknown and is asked for
// again. Besides returning the sections it may change selectedSectionKey, which selectedSection()
// and serverInfo() depend on.
QCoro::Task<QList<MSSection>> PlexService::librarySections(bool forceRefresh)
{
    if (!forceRefresh && config().sections) {
        const QList<MSSection> known = MSSection::listFromJson(*config().sections);
        if (!known.isEmpty())
            co_return known;
    }
    const Answer answer = co_await fetchXml(QStringLiteral("library/sections"));
    // Copied after the request has finished. Nothing suspends between here and the store below, so
    // a selection changed while the request was running is the one compared.
    const std::optional<QString> selected = config().selectedSectionKey;
    // Tells whether the chosen section is still among the music sections. With "3" chosen and only
    // "1" and "2" listed it stays false, and the choice falls back to "1", the first one.
    bool selectedKept = false;
    const QList<MSSection> kept = answer.read([&] {
        QList<MSSection> music;
        for (const XmlElement *directory : answer.root.childrenNamed(u"Directory")) {
            if (directory->attribute(u"type") != QStringLiteral("artist"))
                continue;
            music.append(sectionFromPlex(*directory));
            selectedKept = selectedKept || (selected && music.last().key == *selected);
        }
        return music;
    });
    // Without a music section in the answer, the stored list and selection stay as they were and
    // settingsChanged() is not called.
    if (kept.isEmpty())
        co_return kept;
    Json list = Json::array();
    for (const MSSection &section : kept)
        list.push_back(section.toJson());
    ServerConfig &stored = config();
    stored.sections = list;
    if (!selectedKept)
        stored.selectedSectionKey = kept.first().key;
    settingsChanged();
    co_return kept;
}

QCoro::Task<std::optional<QString>> PlexService::selectedSection()
{
    // Called for its side effect: when no sections are stored yet, it fetches them and picks a
    // selection, so the key must be read after it. The key can still be empty, for instance when
    // the server has no music section, and callers then answer with an empty page.
    co_await librarySections();
    // A copy: QCoro moves from an lvalue that is co_returned.
    const std::optional<QString> key = config().selectedSectionKey;
    co_return key;
}

// Pages count from 1: page 3 of size 50 starts at item 100. A size of 0 or less ignores the page
// and collects the whole list, one answer for each request, which pageOf then joins.
QCoro::Task<QList<PlexService::Answer>> PlexService::sectionAnswers(
    QString key, PlexListRequest list, qint64 page, qint64 size)
{
    const QString path = sectionPath(key, "all");
    QList<Answer> answers;
    if (size > 0) {
        answers.append(co_await fetchXml(path, list.query(size * (page - 1), size)));
        co_return answers;
    }
    // The whole list, never capped.
    for (qint64 start = 0;; start += wholeListPageSize) {
        answers.append(co_await fetchXml(path, list.query(start, wholeListPageSize)));
        const Answer &last = answers.last();
        // A short page is the last one. The total saves a request when the list ends exactly on a
        // page boundary: with twice wholeListPageSize items, the second page is full but already
        // reaches the total, so no empty third page is fetched.
        if (last.root.children.size() < wholeListPageSize
            || start + wholeListPageSize >= last.total())
            break;
    }
    co_return answers;
}

QCoro::Task<PagedResult<Album>> PlexService::albums(AlbumListQuery query)
{
    const std::optional<QString> key = co_await selectedSection();
    if (!key)
        co_return PagedResult<Album>::empty(query.size);
    PlexListRequest list;
    list.type = PlexListRequest::albumType;
    list.sort = plexSortParameter(query.sorts);
    list.filters = plexListFilters(query.rating, query.starred, query.keyword);
    appendIfGiven(list.filters, QStringLiteral("artist.id"), query.artistId);
    appendIfGiven(list.filters, QStringLiteral("genre"), query.genre);
    const QList<Answer> answers = co_await sectionAnswers(*key, list, query.page, query.size);
    co_return pageOf(answers, reader(albumFromPlex), query.page, query.size);
}

QCoro::Task<PagedResult<Artist>> PlexService::artists(ArtistListQuery query)
{
    // Carries no total, but repeats the page and size that were asked for. The genre case returns
    // it before any request is made.
    const PagedResult<Artist> none{{}, std::nullopt, query.page, query.size};
    // Plex artists carry no genre to filter by.
    if (query.genre)
        co_return none;
    const std::optional<QString> key = co_await selectedSection();
    if (!key)
        co_return none;
    PlexListRequest list;
    list.type = PlexListRequest::artistType;
    list.filters = plexListFilters(query.rating, query.starred, query.keyword);
    const QList<Answer> answers = co_await sectionAnswers(*key, list, query.page, query.size);
    co_return pageOf(answers, reader(artistFromPlex), query.page, query.size);
}

QCoro::Task<PagedResult<Song>> PlexService::songList(SongListQuery query)
{
    // A genre filter gives an empty page without asking the server, rather than songs that ignore
    // the filter.
    if (query.genre)
        co_return PagedResult<Song>::empty(query.size);
    const std::optional<QString> key = co_await selectedSection();
    if (!key)
        co_return PagedResult<Song>::empty(query.size);
    PlexListRequest list;
    list.type = PlexListRequest::trackType;
    list.sort = plexSortParameter(query.sorts);
    list.filters = plexListFilters(query.rating, query.starred, query.keyword);
    appendIfGiven(list.filters, QStringLiteral("artist.id"), query.artistId);
    appendIfGiven(list.filters, QStringLiteral("album.id"), query.albumId);
    const QList<Answer> answers = co_await sectionAnswers(*key, list, query.page, query.size);
    co_return pageOf(answers, reader(listedSongFromPlex), query.page, query.size);
}

// Fetches the album's tracks in one request without paging, hence the fixed page 1 and size 0 in
// the result. Elements that the reader cannot turn into a song are counted in leftOut.
QCoro::Task<PagedResult<Song>> PlexService::albumSongs(AlbumSongsQuery query)
{
    const HttpQuery params{{QStringLiteral("excludeAllLeaves"), QStringLiteral("1")}};
    const Answer answer = co_await fetchXml(metadataPath(query.albumId, "/children"), params);
    qint64 leftOut = 0;
    QList<Song> songs = answer.items(reader(listedSongFromPlex), &leftOut);
    co_return PagedResult<Song>{std::move(songs), answer.total(), 1, 0, leftOut};
}

QCoro::Task<std::optional<Song>> PlexService::songInfo(QString songId)
{
    const Answer answer = co_await fetchXml(metadataPath(songId), plexIncludeFlags(false));
    co_return firstItem(answer, reader(songFromPlex));
}

QCoro::Task<std::optional<Album>> PlexService::albumDetail(QString albumId)
{
    const Answer answer = co_await fetchXml(metadataPath(albumId), plexIncludeFlags(true));
    co_return firstItem(answer, reader(albumFromPlex));
}

QCoro::Task<std::optional<Artist>> PlexService::artistDetail(QString artistId)
{
    const Answer answer = co_await fetchXml(metadataPath(artistId), plexIncludeFlags(true));
    // The section and server id are captured by value, so the reader does not look back into the
    // configuration. similarArtists is replaced only when the element has a related-artist hub.
    co_return firstItem(answer, [section = sectionId(), server = config().id](const XmlElement &e) {
        Artist artist = artistFromPlex(e, section, server);
        if (relatedArtistHub(e))
            artist.similarArtists = relatedArtistsFromPlex(e, section, server);
        return artist;
    });
}

QCoro::Task<PagedResult<FolderEntry>> PlexService::folders(FolderQuery query)
{
    // Reads the stored selection directly, so unlike albums() or songList() this never fetches the
    // sections first. Without a selection the result is empty with a total of 0.
    const std::optional<QString> key = config().selectedSectionKey;
    if (!key)
        co_return PagedResult<FolderEntry>{{}, 0, query.page, query.size};
    HttpQuery params
        = plexCommonListFlags() + plexPaging(query.size * (query.page - 1), query.size);
    appendIfGiven(params, QStringLiteral("parent"), query.folderId);
    const Answer answer = co_await fetchXml(sectionPath(*key, "folder"), params);
    const auto folder = reader(mediaFolderFromPlex);
    const auto song = reader(listedSongFromPlex);
    qint64 leftOut = 0;
    QList<FolderEntry> entries = answer.read([&] {
        QList<FolderEntry> read;
        for (const XmlElement &item : answer.root.children) {
            const std::optional<QString> type = item.attribute(u"type");
            // A missing type marks a folder and "track" a song. Elements of other types are
            // skipped without being counted; leftOut grows only for tracks that could not be read.
            if (!type) {
                read.append(folder(item));
            } else if (*type == QLatin1String("track")) {
                if (std::optional<Song> track = song(item))
                    read.append(std::move(*track));
                else
                    ++leftOut;
            }
        }
        return read;
    });
    co_return PagedResult<FolderEntry>{
        std::move(entries), answer.total(), query.page, query.size, leftOut};
}

QCoro::Task<QList<Genre>> PlexService::genres()
{
    const std::optional<QString> key = config().selectedSectionKey;
    // Needs a stored selection and a login; without either the list is empty and no request is
    // sent.
    if (!key || !loggedIn())
        co_return QList<Genre>{};
    // Asks for the genres of albums, the type for which albums() sends a genre filter.
    const HttpQuery params{
        {QStringLiteral("type"), QString::fromLatin1(PlexListRequest::albumType)}};
    const Answer answer = co_await fetchXml(sectionPath(*key, "genre"), params);
    co_return answer.items(reader(genreFromPlex));
}

QCoro::Task<PagedResult<Playlist>> PlexService::playlists(qint64 size)
{
    const QString owner = requireCredential().username;
    HttpQuery params{{QStringLiteral("playlistType"), QStringLiteral("audio")},
        {QStringLiteral("X-Plex-Container-Start"), QStringLiteral("0")}};
    // A size of 0 or less sends no container size, so the request itself sets no limit.
    if (size > 0)
        params.append({QStringLiteral("X-Plex-Container-Size"), QString::number(size)});
    const Answer answer = co_await fetchXml(QStringLiteral("playlists"), params);
    co_return PagedResult<Playlist>{
        answer.items([section = sectionId(), server = config().id, owner](const XmlElement &e) {
            return playlistFromPlex(e, section, server, owner);
        }),
        answer.total(), 1, size};
}

QCoro::Task<std::optional<Playlist>> PlexService::playlistInfo(QString playlistId)
{
    const QString owner = requireCredential().username;
    const Answer answer = co_await fetchXml(playlistPath(playlistId));
    co_return firstItem(
        answer, [section = sectionId(), server = config().id, owner](const XmlElement &e) {
            return playlistFromPlex(e, section, server, owner);
        });
}

// Normally returns the page asked for. When the first sort is random, it picks a random window of
// consecutive entries and shuffles that window; a random sort in a later position has no effect.
// The total is the one the server reports for the list, not the window's length.
QCoro::Task<PagedResult<Song>> PlexService::playlistSongs(PlaylistSongsQuery query)
{
    qint64 start = query.size * (query.page - 1);
    const bool random = !query.sorts.isEmpty() && query.sorts.first().sort == Sort::random;
    if (random) {
        const std::optional<Playlist> playlist = co_await playlistInfo(query.playlistId);
        // The song count is needed to place the window, so a missing or empty playlist ends here,
        // with no total.
        if (!playlist || playlist->songCount <= 0)
            co_return PagedResult<Song>{{}, std::nullopt, query.page, query.size};
        // A random window of the playlist: every window that fits may come, the last one too.
        if (query.size > 0 && playlist->songCount > query.size)
            start = QRandomGenerator::global()->bounded(playlist->songCount - query.size + 1);
    }
    const HttpQuery params
        = HttpQuery{{QStringLiteral("type"), QString::fromLatin1(PlexListRequest::trackType)}}
        + plexPaging(start, query.size);
    const Answer answer = co_await fetchXml(playlistPath(query.playlistId, "/items"), params);
    qint64 leftOut = 0;
    QList<Song> songs = answer.items(reader(listedSongFromPlex), &leftOut);
    PagedResult<Song> result{std::move(songs), answer.total(), query.page, query.size, leftOut};
    if (random) {
        // The window alone would be a run of neighbouring entries, so its songs are mixed here. A
        // new seed for each call lets even the same window come out in a different order.
        std::mt19937 engine(QRandomGenerator::global()->generate());
        std::shuffle(result.items.begin(), result.items.end(), engine);
    }
    co_return result;
}

QCoro::Task<SearchResult> PlexService::search(SearchQuery query)
{
    const HttpQuery params{{QStringLiteral("query"), query.query},
        {QStringLiteral("searchTypes"), QStringLiteral("artist,album,track")},
        {QStringLiteral("limit"), QStringLiteral("100")},
        {QStringLiteral("includeExternalMedia"), QStringLiteral("1")},
        {QStringLiteral("includeCollections"), QStringLiteral("1")}};
    const Answer answer = co_await fetchXml(QStringLiteral("hubs/search"), params);
    co_return answer.read(
        [&] { return searchResultFromPlex(answer.root, sectionId(), config().id); });
}

// Asks for the server's root, then the sections, then the track count of the selected section. The
// results are stored only at the end, so if one of these requests throws, m_serverInfo keeps its
// earlier value.
QCoro::Task<MusicServerInfo> PlexService::serverInfo()
{
    const Answer rootAnswer = co_await fetchXml(QString());
    const PlexServerInfo server
        = rootAnswer.read([&] { return PlexServerInfo::fromXml(rootAnswer.root); });

    // Forced, because the scan state must come from the server and not from the stored list. It
    // has to run before the selection is read, since it may replace a selection that no longer
    // exists.
    const QList<MSSection> sections = co_await librarySections(true);
    const std::optional<QString> selected = config().selectedSectionKey;
    std::optional<MSSection> section;
    for (const MSSection &candidate : sections)
        if (selected && candidate.key == *selected)
            section = candidate;

    MusicServerInfo info;
    info.status = QStringLiteral("ok");
    info.type = QStringLiteral("Plex Media Server");
    info.serverVersion = server.version;
    ScanStatus scan;
    scan.scanning = section && section->refreshing;
    scan.folderCount = 0;
    // Without a matching section, scanning is false, the folder count is 0, and the last scan time
    // and track count are left unset.
    if (section) {
        scan.lastScan = section->scannedAt;
        HttpQuery count{{QStringLiteral("type"), QString::fromLatin1(PlexListRequest::trackType)}};
        // Only the total is wanted, so one track is requested: a section with 40,000 tracks still
        // answers with a single item, and totalSize gives the count.
        count += plexPaging(0, 1);
        const Answer counted = co_await fetchXml(sectionPath(section->key, "all"), count);
        scan.count = counted.total();
    }
    info.scanStatus = scan;
    m_serverInfo = server;
    storeServerInfo(info);
    co_return info;
}
