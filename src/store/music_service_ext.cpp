/*
 * Answers requests for songs, albums, artists, playlists, folders and searches by asking the music
 * server, writing its answer into the local store and handing back the resulting records. Most
 * calls follow one path: fill an optional inside a try block, log when that throws, return the
 * optional if it is set, and otherwise read the same question from the store. In the list and
 * detail calls that take `force`, the server is asked only in direct mode or when forced. Server
 * pages become records, get their folder ids and are saved before they are returned, so a later
 * store read can find the same rows. The playlist sync runs several reads and one write side by
 * side and may stop the song indexes while it does.
 */
#include "store/music_service_ext.h"

#include "core/async/error_text.h"
#include "core/event_bus/app_event_bus.h"
#include "core/event_bus/warning_notice.h"
#include "core/http/http_failure.h"
#include "core/log/app_logger.h"
#include "core/util/pinyin.h"
#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "store/library_database.h"
#include "store/library_store.h"
#include "store/list_clauses.h"
#include "store/song_queries.h"
#include "store/sync/sync_store.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <deque>
#include <functional>
#include <stdexcept>

// g++ 12 may destroy temporaries of a co_await expression twice: every argument of an awaited
// call below is a named local. co_await is not allowed in a catch block: each guarded block
// only records that it failed, and the store answer follows it.

namespace {

const QString kTag = QStringLiteral("MusicServiceExt");
constexpr qint64 kAllPagesSize = 500;

void logFailure(const QString &operation, std::exception_ptr error)
{
    logError(kTag, operation + QStringLiteral(" error: ") + errorText(error));
}

// The section picked in the service's configuration, empty when none is picked. The store queries
// that take a section argument use this value, while `withServerFilters` takes its section from
// `sectionId()`.
std::optional<QString> sectionKey(const MusicService &service)
{
    return service.config().selectedSectionKey;
}

QString serverIdOf(const MusicService &service)
{
    return service.config().id;
}

// Turns a filter's star count into the server's own rating scale: 4 stars stay 4 on a server that
// rates up to 5 and become 8 on one that rates up to 10. A value that is no integer throws. The
// callers run this inside their guarded block, so such a filter leads to the store answer.
double starsForServer(const ListFilter &filter, MusicServerType type)
{
    const std::optional<qint64> stars = filter.integer();
    if (!stars)
        throw std::invalid_argument("stars filter value is not an integer");
    return double(*stars) * (maxRatingFor(type) == 10 ? 2.0 : 1.0);
}

QList<SortOption> sortOptions(const QList<SortType> &sorts)
{
    QList<SortOption> options;
    for (SortType t : sorts)
        options << SortOption::fromSortType(t);
    return options;
}

// What tells two items of a paged read apart: a playlist entry by its own id (one song may
// stand twice in a playlist), a song by its id, an artist by its id.
QString pagedItemKey(const Song &song)
{
    // The prefixes keep the two kinds of id apart: an entry with id 7 gives "e:7" and a song with
    // id 7 gives "s:7", so neither hides the other in the set of seen keys.
    return song.removeId ? QStringLiteral("e:") + *song.removeId : QStringLiteral("s:") + song.id;
}

QString pagedItemKey(const ArtistRecord &artist)
{
    return artist.artist.itemId;
}

// Pages of 500 from page 1 until one of the stop rules holds; `enough` ends the reading early.
// Each item is kept once. A page that brings no item not seen before ends the reading too: a
// server that answers every page with the same or a reshuffled list (a random order without a
// total) would otherwise be read for ever.
template <typename T>
QCoro::Task<QList<T>> readAllPages(std::function<QCoro::Task<PagedResult<T>>(qint64)> fetch,
    std::function<bool(const QList<T> &)> enough = {}, std::function<bool(const T &)> take = {})
{
    QList<T> all;
    QSet<QString> seen;
    for (qint64 page = 1;; ++page) {
        // A page that throws ends the whole read and the pages gathered so far are dropped with
        // it. The caller gets a full list or an exception, not a silent part of the list.
        const PagedResult<T> result = co_await fetch(page);
        if (result.answered() == 0)
            break;
        // Counts the new items before `take` has its say. A page of 500 new songs that are all
        // refused still counts 500, so the reading goes on to the next page instead of ending as
        // if the server repeated itself.
        qsizetype added = 0;
        for (const T &item : result.items) {
            if (seen.contains(pagedItemKey(item)))
                continue;
            seen.insert(pagedItemKey(item));
            ++added;
            if (!take || take(item))
                all << item;
        }
        // Tested once per page, after the page is taken whole, so the list can grow past what the
        // caller wanted. With a limit of 100 and 480 matching songs on the first page, 480 come
        // back and the caller cuts them.
        if (enough && enough(all))
            break;
        // A page of only unreadable items says nothing new either, unless a total bounds the
        // reading.
        if (added == 0 && !(result.items.isEmpty() && result.total))
            break;
        if (!result.hasMore())
            break;
    }
    co_return all;
}

// Songs of a server answer as records with their folder ids, written, with their local info.
QCoro::Task<QList<SongRecord>> storeSongs(QList<Song> songs, bool withLocalInfo)
{
    QList<SongRecord> records;
    for (const Song &song : songs) {
        records << songRecordFromSong(song);
        // The store's orders read the sort keys from the row.
        if (!records.last().titleAlpha)
            computeSongRecordSortKeys(records.last());
    }
    // The folders are saved first because the call hands back the records with their folder ids.
    // The song rows written next have to carry those ids.
    records = co_await saveFoldersOfSongs(records);
    co_await saveSongRecords(records);
    if (!withLocalInfo)
        co_return records;
    QStringList ids;
    for (const SongRecord &r : records)
        ids << r._id;
    const QList<LocalSongInfo> infos = co_await localSongInfosByIds(ids);
    // One query fetches the local info of the whole list and the hash hands it out by id, which
    // spares a query per song and keeps the order of the records.
    QHash<QString, LocalSongInfo> byId;
    for (const LocalSongInfo &info : infos)
        byId.insert(info._id, info);
    for (SongRecord &r : records) {
        LocalSongInfo info;
        info._id = r._id;
        // A song without a stored local row gets an empty info that bears its own id, so
        // `localInfo` is set on each record returned from here.
        r.localInfo = byId.value(r._id, info);
    }
    co_return records;
}

// The song-list arguments of the filters and sorts for the server.
QCoro::Task<SongListQuery> songQueryFor(
    std::shared_ptr<MusicService> service, QList<ListFilter> filters, QList<SortType> sorts)
{
    const MusicServerType type = service->serverType();
    const bool audioStation = type == MusicServerType::audioStation;
    const QString serverId = serverIdOf(*service);
    SongListQuery q;
    q.sorts = sortOptions(sorts);
    q.random = sorts.contains(SortType::random);
    // Each filter fills its own field of the query. When two filters write the same field, the
    // later one in the list wins; on Audio Station both the album and the artist filter write
    // `artistId`.
    for (const ListFilter &f : filters) {
        switch (f.type) {
        case FilterType::keyword:
            q.keyword = f.text();
            break;
        case FilterType::favorite:
            q.starred = true;
            break;
        case FilterType::stars:
            q.rating = int(starsForServer(f, type));
            break;
        case FilterType::fileType:
            // The suffix is sent in lower case, so a filter for "FLAC" asks for "flac". A filter
            // without text gives an empty string, not an absent value.
            q.suffix = f.text().value_or(QString()).toLower();
            break;
        case FilterType::decade:
            q.years = f.decade();
            break;
        case FilterType::genre:
            q.genre = f.text();
            break;
        case FilterType::album:
            if (audioStation) {
                // Audio Station finds songs by names: the album's first album artist.
                const QString itemId = f.text().value_or(QString());
                const std::optional<AlbumRecord> album
                    = co_await albumDao().findByItemId(itemId, serverId);
                if (album && !album->album.albumArtists.isEmpty())
                    q.artistId = album->album.albumArtists.first();
            } else {
                q.albumId = f.text();
            }
            break;
        // Only Audio Station takes this filter, and there `albumId` carries the album's name. For
        // the other servers the id from the album filter is enough, so the name is passed over.
        case FilterType::albumName:
            if (audioStation)
                q.albumId = f.text();
            break;
        case FilterType::artist:
            if (audioStation) {
                const QString itemId = f.text().value_or(QString());
                const std::optional<ArtistRecord> artist
                    = co_await artistRecordByItemId(itemId, serverId);
                // The filter holds an item id, but the name is what gets sent, so the artist is
                // looked up in the store first. An artist the store does not hold leaves the field
                // empty.
                q.artistId = artist ? std::optional<QString>(artist->artist.name) : std::nullopt;
            } else {
                q.artistId = f.text();
            }
            break;
        // Filters with no counterpart in the query are not sent. The not-played filter is one of
        // them: `songs` applies it itself while it reads the pages.
        default:
            break;
        }
    }
    co_return q;
}

// In direct mode the server is asked each time. Otherwise the store is the normal source and
// `force` is the way past it.
bool asksServer(const MusicService &service, bool force)
{
    return service.directMode() || force;
}

} // namespace

// --- search results ------------------------------------------------------------------------

MergedSearchResult MergedSearchResult::fromLists(const SearchResult &result)
{
    MergedSearchResult merged;
    for (const Song &s : result.songs)
        merged.songs << songRecordFromSong(s);
    for (const Album &a : result.albums)
        merged.albums << AlbumRecord::fromAlbum(a);
    for (const Artist &a : result.artists)
        merged.artists << ArtistRecord::fromArtist(a);
    return merged;
}

namespace {
// Orders items by how many characters their name has beyond the keyword. For "love", the name
// "love" gets 0, "lovely" 2 and "my love" 3, so the closest match comes first. The match is
// case-sensitive: "Love" counts as no match and gets 99999. The sort is stable, so items with
// equal keys, among them those that do not match, keep the order they came in.
template <typename T, typename Name>
void sortByKey(QList<T> &items, const QString &keyword, Name name)
{
    auto key = [&](const T &item) -> qint64 {
        const QString n = name(item);
        // The test for an empty name matters when the keyword is empty too: any string contains an
        // empty one, and a nameless item would otherwise get key 0 and come first instead of last.
        if (n.isEmpty() || !n.contains(keyword))
            return 99999;
        return n.size() - keyword.size();
    };
    std::stable_sort(
        items.begin(), items.end(), [&](const T &a, const T &b) { return key(a) < key(b); });
}
} // namespace

// Ranks the three lists separately and leaves the flags that tell whether more rows follow as they
// are. It sees only the rows at hand, so whoever ranks before cutting a page gets another result
// than whoever cuts first.
void MergedSearchResult::sortByRelevance(const QString &keyword)
{
    sortByKey(songs, keyword, [](const SongRecord &s) { return s.title; });
    sortByKey(albums, keyword, [](const AlbumRecord &a) { return a.album.title; });
    sortByKey(artists, keyword, [](const ArtistRecord &a) { return a.artist.name; });
}

// Ties a store query to this service's server and section. The list is changed in place and
// returned by reference. A server or section filter the caller has already set is kept, so no
// second one is added beside it.
QList<ListFilter> &withServerFilters(const MusicService &service, QList<ListFilter> &filters)
{
    if (!hasFilter(filters, FilterType::serverId))
        filters << ListFilter{FilterType::serverId, serverIdOf(service)};
    if (!hasFilter(filters, FilterType::sectionId))
        filters << ListFilter{FilterType::sectionId, service.sectionId()};
    return filters;
}

// --- lists ---------------------------------------------------------------------------------

QCoro::Task<PagedResult<SongRecord>> MusicServiceExt::songs(Service service, qint64 limit,
    QList<ListFilter> filters, bool force, qint64 page, QList<SortType> sorts)
{
    if (asksServer(*service, force)) {
        // Still empty after the guarded block when anything in it threw, be it the request, a
        // filter value or a store write. That is the sign to go on to the store.
        std::optional<PagedResult<SongRecord>> answer;
        try {
            const SongListQuery base = co_await songQueryFor(service, filters, sorts);
            // The query sent to the server cannot say "not played", so those songs are picked out
            // on this side while reading page after page from page 1. The `page` argument has no
            // effect then.
            const bool notPlayed = hasFilter(filters, FilterType::notPlayed)
                && service->serverType() != MusicServerType::audioStation;
            QList<Song> fetched;
            // These values mark a whole list: total 0, page 1, size 0. Only the branch that asks
            // for a single page replaces them with what the server reported.
            PagedResult<SongRecord> result{{}, 0, 1, 0};
            if (notPlayed || limit < 1) {
                // This lambda is itself a coroutine: its captures live in the closure object and
                // not in the coroutine frame. The function object therefore has to stay alive
                // while a page is awaited, which holds here because `readAllPages` takes it by
                // value and keeps it until the last page.
                std::function<QCoro::Task<PagedResult<Song>>(qint64)> fetch
                    = [service, base](qint64 p) -> QCoro::Task<PagedResult<Song>> {
                    SongListQuery q = base;
                    q.page = p;
                    q.size = kAllPagesSize;
                    co_return co_await service->songList(q);
                };
                std::function<bool(const QList<Song> &)> enough;
                std::function<bool(const Song &)> take;
                if (notPlayed) {
                    take = [](const Song &s) { return isNotPlayed(s); };
                    // A limit below 1 keeps every not-played song instead of none.
                    if (limit >= 1)
                        enough
                            = [limit](const QList<Song> &taken) { return taken.size() >= limit; };
                }
                fetched = co_await readAllPages<Song>(fetch, enough, take);
                // The reading stops at page borders, so up to a page more than wanted may have
                // come in. The surplus is cut before anything is stored.
                if (notPlayed && limit >= 1 && fetched.size() > limit)
                    fetched = fetched.mid(0, limit);
            } else {
                SongListQuery q = base;
                q.page = page;
                q.size = limit;
                const PagedResult<Song> one = co_await service->songList(q);
                fetched = one.items;
                result.total = one.total;
                result.page = one.page;
                result.pageSize = one.pageSize;
            }
            result.items = co_await storeSongs(fetched, true);
            answer = result;
        } catch (...) {
            logFailure(QStringLiteral("songs"), std::current_exception());
        }
        if (answer)
            co_return *answer;
    }
    // The store knows no genres: its answer would be every song of the library.
    if (hasFilter(filters, FilterType::genre))
        throw std::runtime_error("songs of a genre are not in the store");
    // Added only now because the server request reads the same list and needs neither filter.
    // `filters` is this coroutine's own copy, so the caller's list does not change.
    withServerFilters(*service, filters);
    const MusicServerType scale = service->serverType();
    co_return co_await querySongPage(filters, page, limit, sorts, scale);
}

QCoro::Task<FolderContents> MusicServiceExt::folderContents(Service service,
    std::optional<QString> folderId, qint64 page, qint64 size, QList<SortType> sorts)
{
    // Every local of this coroutine lives at its top level (g++ 12).
    FolderQuery query;
    // There is no store answer for folders: if the request or the saving of the songs fails, the
    // exception goes to the caller.
    query.page = page;
    query.folderId = folderId;
    query.size = size;
    query.sorts = sortOptions(sorts);
    const PagedResult<FolderEntry> answer = co_await service->folders(query);
    FolderContents contents;
    QList<Song> songs;
    for (const FolderEntry &entry : answer.items) {
        // One answer mixes songs and folders. Songs are collected to be stored together after the
        // loop, folders are turned into records on the spot and are only returned, not saved here.
        if (const auto *song = std::get_if<Song>(&entry)) {
            songs << *song;
            continue;
        }
        const MediaFolder &media = std::get<MediaFolder>(entry);
        Folder folder;
        folder._id = media.id;
        folder.serverId = service->config().id;
        folder.serverType = enumName(service->serverType());
        folder.sectionId = service->sectionId();
        folder.folderName = media.title;
        folder.folderNameAlpha = shortPinyin(media.title).toLower();
        folder.folderPath = media.path;
        // The folder that was asked for becomes the parent of each folder found in it. At the top
        // level no folder is given and the parent stays empty.
        folder.parentId = folderId;
        contents.folders << folder;
    }
    const QList<SongRecord> records = co_await storeSongs(songs, true);
    // The total is that of the mixed answer, folders and songs together, so it can be larger than
    // the number of songs there are to show. Page and size are the ones asked for.
    contents.songs = PagedResult<SongRecord>{records, answer.total, page, size};
    co_return contents;
}

namespace {
// Every entry of a playlist, page after page.
QCoro::Task<QList<Song>> allPlaylistSongs(
    std::shared_ptr<MusicService> service, PlaylistSongsQuery base)
{
    std::function<QCoro::Task<PagedResult<Song>>(qint64)> fetch
        = [service, base](qint64 p) -> QCoro::Task<PagedResult<Song>> {
        PlaylistSongsQuery q = base;
        q.page = p;
        q.size = kAllPagesSize;
        co_return co_await service->playlistSongs(q);
    };
    // No entry is filtered out, but repeats are judged by `pagedItemKey`: a song that stands twice
    // in the playlist comes back twice when its entries carry their own ids, and once when they do
    // not.
    co_return co_await readAllPages<Song>(fetch);
}

// The rows of the fetched entries of one playlist: its songs, and an entry per song the server
// can name for a removal, at its place.
PlaylistSongsWrite playlistSongsWrite(
    const QString &listKey, const QString &playlistName, const QList<Song> &fetched)
{
    PlaylistSongsWrite write;
    write.listKey = listKey;
    write.songs.reserve(fetched.size());
    // The index is the entry's place in the fetched list and counts entries without a removal id
    // as well. If the second of three entries has none, the relations get places 0 and 2, so the
    // gap keeps the order true.
    for (qsizetype j = 0; j < fetched.size(); ++j) {
        const SongRecord r = songRecordFromSong(fetched.at(j));
        write.songs << r;
        if (fetched.at(j).removeId)
            write.relations << PlaylistSongRelation{
                listKey, playlistName, r._id, r.title, qint64(j), *fetched.at(j).removeId};
    }
    return write;
}

// Awaits the playlist write in flight, if any; a failed write is logged (its playlists keep
// what the store held).
QCoro::Task<void> settlePlaylistWrite(std::optional<QCoro::Task<void>> &writing)
{
    // Has to run before another write is put into `writing`, since this is where the previous one
    // is waited for and its error picked up. With no write in flight it returns at once.
    if (!writing)
        co_return;
    try {
        co_await std::move(*writing);
    } catch (...) {
        logFailure(QStringLiteral("syncPlaylistSongs"), std::current_exception());
    }
    // The awaited task has been moved from and must not be awaited again. Clearing the optional
    // tells the next call that nothing is in flight.
    writing.reset();
}

// Playlists fetched while a write runs go in one transaction together, at most this many.
constexpr qsizetype kPlaylistsPerWrite = 50;
// Playlists whose entries are asked for at the same time.
constexpr qsizetype kPlaylistsInFlight = 8;
// A song that stands in several of the playlists appears once for each of them: the ids are not
// made unique.
QStringList songIdsOfWrites(const QList<PlaylistSongsWrite> &writes)
{
    QStringList ids;
    for (const PlaylistSongsWrite &write : writes) {
        for (const SongRecord &song : write.songs)
            ids << song._id;
    }
    return ids;
}
} // namespace

QCoro::Task<void> MusicServiceExt::syncPlaylistSongs(
    Service service, QList<PlaylistRecord> playlists, qint64 newSongsToStopIndexes)
{
    const QString serverType = enumName(service->serverType());
    const QString serverId = serverIdOf(*service);
    // Holds at most one write. Each new write is started only after `settlePlaylistWrite` has
    // finished the one before, so two playlist writes do not overlap.
    std::optional<QCoro::Task<void>> writing;
    QList<PlaylistSongsWrite> pending;
    qint64 entries = 0;
    // The size of the whole job as the playlists state it. A negative count is taken as 0 so that
    // it cannot lower the sum.
    for (const PlaylistRecord &p : std::as_const(playlists))
        entries += std::max<qint64>(p.playlist.songCount, 0);
    // Decided at the first write, from the share of its songs the store does not hold.
    bool indexesDecided = false;
    bool indexesStopped = false;
    std::exception_ptr failure;
    // The songs the writes have stored: a song in many playlists is written once.
    const auto written = std::make_shared<PlaylistSongsWritten>();
    // The playlists asked for and not yet taken, in list order: as each answer is taken the next
    // playlist is asked for, so that a few are always on their way.
    std::deque<QCoro::Task<QList<Song>>> reads;
    // Index of the next playlist to ask for. At the top of the loop below it equals `i` plus the
    // number of reads in the queue, which is why the front read belongs to playlist `i`. With 20
    // playlists the first call asks for 0 to 7; taking the answer of playlist 0 then asks for
    // playlist 8.
    qsizetype asked = 0;
    const auto askAhead = [&] {
        while (asked < playlists.size() && qsizetype(reads.size()) < kPlaylistsInFlight) {
            PlaylistSongsQuery base;
            base.playlistId = playlists.at(asked).playlist.itemId;
            base.sorts = {SortOption::fromSortType(SortType::idAsc)};
            // A QCoro task starts running when it is called, not when it is awaited. Putting it in
            // the queue therefore sets the read going, and the await in the loop only collects its
            // result.
            reads.push_back(allPlaylistSongs(service, base));
            ++asked;
        }
    };
    try {
        askAhead();
        for (qsizetype i = 0; !reads.empty(); ++i) {
            // The read is taken out of the queue before `askAhead` runs, because that frees the
            // place the next playlist is asked for in.
            QCoro::Task<QList<Song>> read = std::move(reads.front());
            reads.pop_front();
            // Once another server is current, the reads on their way end and their answers go.
            const bool current = currentMusicService() == service;
            // After a change of server no further playlist is asked for, but the loop runs on
            // until the queue is empty, so each read already started is still awaited.
            if (current)
                askAhead();
            const PlaylistRecord &p = playlists.at(i);
            const QString listKey = defaultRowKey(serverType, serverId, p.playlist.itemId);
            try {
                const QList<Song> fetched = co_await std::move(read);
                if (current)
                    pending << playlistSongsWrite(listKey, p.playlist.name, fetched);
            } catch (...) {
                // A playlist the server fails on keeps its stored songs.
                logFailure(QStringLiteral("songsInPlaylist"), std::current_exception());
            }
            // The fetched playlists are written while the next ones are fetched, a few at a time.
            const bool busy = writing && !writing->isReady();
            // A write starts once 8 playlists are waiting and none is running. While one runs, the
            // fetched playlists pile up, and at 50 the loop stops to wait for it, which bounds the
            // memory held. If the first write takes playlists 1 to 8 and is slow, playlists 9 to
            // 58 gather before the loop waits.
            if (current && pending.size() >= kPlaylistsInFlight
                && (!busy || pending.size() >= kPlaylistsPerWrite)) {
                // Needed even when the write has already finished: its error still has to be
                // picked up and the slot emptied.
                co_await settlePlaylistWrite(writing);
                if (!indexesDecided) {
                    indexesDecided = true;
                    // The songs of this first batch serve as the sample for the decision and
                    // `entries` gives the size of the whole job. It has to be made before the
                    // write starts, since that write puts these songs into the store.
                    const QStringList firstSongs = songIdsOfWrites(pending);
                    indexesStopped = co_await stopSongIndexesForPlaylists(
                        firstSongs, entries, newSongsToStopIndexes);
                }
                // The write takes the batch and leaves an empty list for the playlists that
                // follow. It is not awaited here, so fetching goes on beside it.
                writing = savePlaylistSongs(std::exchange(pending, {}), written);
            }
        }
        co_await settlePlaylistWrite(writing);
        // Writes what the loop left over. A sync of fewer than 8 playlists is written only here,
        // and since no decision about the indexes was made in the loop, they stay in place. The
        // service is compared again because it may have changed during the waits.
        if (!pending.isEmpty() && currentMusicService() == service) {
            writing = savePlaylistSongs(std::exchange(pending, {}), written);
            co_await settlePlaylistWrite(writing);
        }
    } catch (...) {
        // Kept instead of thrown on, because the indexes have to be made again first and that
        // needs a co_await, which a catch block does not allow.
        failure = std::current_exception();
    }
    if (indexesStopped) {
        // However the step ended: the write in flight first, then the indexes made again.
        co_await settlePlaylistWrite(writing);
        // A failure here is only logged, so it cannot take the place of the error kept in
        // `failure`, which is thrown afterwards.
        try {
            const std::shared_ptr<Database> db = requireLibraryDatabase();
            co_await resumeSongIndexes(db);
        } catch (...) {
            logFailure(QStringLiteral("resumeSongIndexes"), std::current_exception());
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<PagedResult<SongRecord>> MusicServiceExt::songsInPlaylist(Service service,
    QString playlistId, QString playlistName, qint64 limit, QList<SortType> sorts, qint64 page)
{
    // Checked before any request: `first()` below needs at least one element. Unlike a failed
    // request, this reaches the caller as an exception.
    if (sorts.isEmpty())
        throw std::invalid_argument("songsInPlaylist needs a sort type");
    // A playlist is read in one order only. Random wins wherever it stands in the list, so idAsc
    // followed by random gives random; without it the first sort counts and the rest are dropped.
    const SortType sort = sorts.contains(SortType::random) ? SortType::random : sorts.first();
    const QString listKey
        = defaultRowKey(enumName(service->serverType()), serverIdOf(*service), playlistId);
    std::optional<PagedResult<SongRecord>> answer;
    try {
        PlaylistSongsQuery base;
        base.playlistId = playlistId;
        base.sorts = {SortOption::fromSortType(sort)};
        QList<Song> fetched;
        PagedResult<SongRecord> result{{}, 0, 1, 0};
        if (limit < 1) {
            fetched = co_await allPlaylistSongs(service, base);
        } else {
            PlaylistSongsQuery q = base;
            q.page = page;
            q.size = limit;
            const PagedResult<Song> one = co_await service->playlistSongs(q);
            fetched = one.items;
            result.total = one.total;
            result.page = one.page;
            result.pageSize = one.pageSize;
        }
        PlaylistSongsWrite write = playlistSongsWrite(listKey, playlistName, fetched);
        QList<SongRecord> records = std::move(write.songs);
        const QList<PlaylistSongRelation> relations = std::move(write.relations);
        // The old relations go only when limit 0 has read the playlist whole; after a single page,
        // the relations of the other pages have to stay. The deletion comes after the fetch, so a
        // failed request leaves them alone, and before the save, which would otherwise lose its
        // new rows.
        if (limit == 0)
            co_await deletePlaylistRelations(listKey);
        co_await savePlaylistRelations(relations);
        records = co_await saveFoldersOfSongs(records);
        co_await saveSongRecords(records);
        result.items = records;
        answer = result;
    } catch (...) {
        logFailure(QStringLiteral("songsInPlaylist"), std::current_exception());
    }
    if (answer)
        co_return *answer;
    const std::optional<QString> section = sectionKey(*service);
    const QString serverId = serverIdOf(*service);
    co_return co_await queryPlaylistSongPage(page, section, serverId, limit, listKey, sort);
}

QCoro::Task<PagedResult<AlbumRecord>> MusicServiceExt::albumsExt(Service service,
    QList<ListFilter> filters, bool force, qint64 page, QList<SortType> sorts, qint64 size)
{
    const MusicServerType type = service->serverType();
    const QString serverId = serverIdOf(*service);
    if (asksServer(*service, force)) {
        std::optional<PagedResult<AlbumRecord>> answer;
        try {
            AlbumListQuery q;
            q.size = size;
            q.page = page;
            q.sorts = sortOptions(sorts);
            for (const ListFilter &f : filters) {
                switch (f.type) {
                case FilterType::keyword:
                    q.keyword = f.text();
                    break;
                case FilterType::favorite:
                    q.starred = true;
                    break;
                case FilterType::stars:
                    q.rating = int(starsForServer(f, type));
                    break;
                case FilterType::decade:
                    q.years = f.decade();
                    break;
                case FilterType::genre:
                    q.genre = f.text();
                    break;
                case FilterType::artist:
                    q.artistId = f.text();
                    // The id set above stays as it is when the store does not know the artist.
                    // When it does, the name replaces the id, since that is what Audio Station
                    // searches by.
                    if (type == MusicServerType::audioStation) {
                        const QString itemId = f.text().value_or(QString());
                        const std::optional<ArtistRecord> artist
                            = co_await artistRecordByItemId(itemId, serverId);
                        if (artist)
                            q.artistId = artist->artist.name;
                    }
                    break;
                default:
                    break;
                }
            }
            const PagedResult<Album> result = co_await service->albums(q);
            QList<AlbumRecord> records;
            for (const Album &a : result.items)
                records << AlbumRecord::fromAlbum(a);
            co_await albumDao().saveAll(records);
            // `leftOut` is passed on with the server's own page numbers, because the records alone
            // do not show how many items of the page were left out.
            answer = PagedResult<AlbumRecord>{
                records, result.total, result.page, result.pageSize, result.leftOut};
        } catch (...) {
            logFailure(QStringLiteral("albumsExt"), std::current_exception());
        }
        if (answer)
            co_return *answer;
    }
    // The store knows no genres: its answer would be every album of the library.
    for (const ListFilter &f : filters) {
        if (f.type == FilterType::genre)
            throw std::runtime_error("albums of a genre are not in the store");
    }
    const std::optional<QString> section = sectionKey(*service);
    // These two orders have queries of their own that return a whole list. The filters, `page` and
    // `size` are not applied to it. If both sorts are given, the play time decides.
    if (sorts.contains(SortType::playTimeDesc) || sorts.contains(SortType::playCountDesc)) {
        QList<AlbumRecord> albums;
        if (sorts.contains(SortType::playTimeDesc))
            albums = co_await recentlyPlayedAlbums(section, serverId);
        else
            albums = co_await mostPlayedAlbums(section, serverId);
        co_return PagedResult<AlbumRecord>{albums, albums.size(), 1, albums.size()};
    }
    withServerFilters(*service, filters);
    co_return co_await queryAlbumPage(filters, page, size, sorts, type);
}

QCoro::Task<QList<ArtistRecord>> MusicServiceExt::artistsExt(
    Service service, QList<ListFilter> filters, bool force, bool albumArtists)
{
    const MusicServerType type = service->serverType();
    // For these three kinds of server, a request for album artists goes to the server even outside
    // direct mode and without `force`. For the others it follows the usual rule and may be
    // answered from the store.
    const bool albumArtistKind = type == MusicServerType::navidrome
        || type == MusicServerType::jellyfin || type == MusicServerType::emby;
    if (asksServer(*service, force) || (albumArtists && albumArtistKind)) {
        std::optional<QList<ArtistRecord>> answer;
        try {
            ArtistListQuery base;
            for (const ListFilter &f : filters) {
                if (f.type == FilterType::keyword)
                    base.keyword = f.text();
                else if (f.type == FilterType::favorite)
                    base.starred = true;
                else if (f.type == FilterType::stars)
                    base.rating = int(starsForServer(f, type));
                else if (f.type == FilterType::genre)
                    base.genre = f.text();
            }
            // Each page is saved as soon as it arrives. If a later page fails, the artists of the
            // earlier ones are already in the store and can be part of the answer read from there.
            std::function<QCoro::Task<PagedResult<ArtistRecord>>(qint64)> fetch =
                [service, base, albumArtists](qint64 p) -> QCoro::Task<PagedResult<ArtistRecord>> {
                ArtistListQuery q = base;
                q.page = p;
                q.size = kAllPagesSize;
                PagedResult<Artist> result;
                if (albumArtists)
                    result = co_await service->albumArtists(q);
                else
                    result = co_await service->artists(q);
                QList<ArtistRecord> records;
                for (const Artist &a : result.items)
                    records << ArtistRecord::fromArtist(a);
                co_await saveArtistRecords(records);
                co_return PagedResult<ArtistRecord>{
                    records, result.total, result.page, result.pageSize, result.leftOut};
            };
            QList<ArtistRecord> all = co_await readAllPages<ArtistRecord>(fetch);
            // Groups the artists by index letter. The sort is stable, so within a letter they keep
            // the order in which the server sent them.
            std::stable_sort(
                all.begin(), all.end(), [](const ArtistRecord &a, const ArtistRecord &b) {
                    return a.artist.indexLetter < b.artist.indexLetter;
                });
            answer = all;
        } catch (...) {
            logFailure(QStringLiteral("artistsExt"), std::current_exception());
        }
        if (answer)
            co_return *answer;
    }
    // The store knows no genres: its answer would be every artist of the library.
    if (hasFilter(filters, FilterType::genre))
        throw std::runtime_error("artists of a genre are not in the store");
    withServerFilters(*service, filters);
    co_return co_await queryArtists(filters, type);
}

QCoro::Task<QList<PlaylistRecord>> MusicServiceExt::playlistsExt(Service service)
{
    const std::optional<QString> section = sectionKey(*service);
    const QString serverId = serverIdOf(*service);
    std::optional<QList<PlaylistRecord>> answer;
    try {
        const PagedResult<Playlist> result = co_await service->playlists(0);
        // Clears the stored playlists of this server and section so that those deleted on the
        // server disappear here too. It has to follow the request: a server that does not answer
        // then leaves the stored list for the fallback below.
        co_await deletePlaylistsOfServer(serverId, section);
        QList<PlaylistRecord> records;
        for (const Playlist &p : result.items)
            records << PlaylistRecord::fromPlaylist(p);
        co_await savePlaylistRecords(records);
        answer = records;
    } catch (...) {
        logFailure(QStringLiteral("playlistsExt"), std::current_exception());
    }
    QList<PlaylistRecord> list;
    if (answer)
        list = *answer;
    else
        list = co_await playlistRecordsOfServer(section, serverId);
    // Fills in the missing local order one playlist at a time. This comes before the sort, as
    // `comparePlaylistOrder` can only go by what the records hold. It applies to the server's list
    // and the stored list alike.
    for (PlaylistRecord &p : list) {
        if (!p.localOrder) {
            const QString id = p._id;
            p.localOrder = co_await findLocalPlaylist(id);
        }
    }
    std::stable_sort(list.begin(), list.end(), comparePlaylistOrder);
    co_return list;
}

namespace {
// The rows of a server's search answer go to the store; the songs come back with their folders.
QCoro::Task<MergedSearchResult> storedSearchAnswer(MergedSearchResult merged)
{
    // A kind without results is skipped and causes no store call. The flags for further rows pass
    // through unchanged, so a caller may set them before or after.
    if (!merged.songs.isEmpty()) {
        merged.songs = co_await saveFoldersOfSongs(merged.songs);
        co_await saveSongRecords(merged.songs);
    }
    if (!merged.albums.isEmpty())
        co_await albumDao().saveAll(merged.albums);
    if (!merged.artists.isEmpty())
        co_await saveArtistRecords(merged.artists);
    co_return merged;
}
} // namespace

QCoro::Task<MergedSearchResult> MusicServiceExt::search(Service service, QString keyword)
{
    if (service->directMode()) {
        std::optional<MergedSearchResult> answer;
        try {
            SearchQuery q;
            q.query = keyword;
            q.allResults = true;
            const SearchResult result = co_await service->search(q);
            MergedSearchResult merged = MergedSearchResult::fromLists(result);
            merged = co_await storedSearchAnswer(std::move(merged));
            merged.sortByRelevance(keyword);
            answer = merged;
        } catch (...) {
            logFailure(QStringLiteral("search"), std::current_exception());
        }
        if (answer)
            co_return *answer;
    }
    const std::optional<QString> section = sectionKey(*service);
    const QString serverId = serverIdOf(*service);
    MergedSearchResult stored;
    stored.songs = co_await searchStoredSongs(keyword, section, serverId);
    const PagedResult<AlbumRecord> albums = co_await searchStoredAlbums(keyword, section, serverId);
    stored.albums = albums.items;
    // Audio Station's artists are taken through `artistsExt`, with the keyword as a filter. That
    // call decides for itself between server and store and has its own fallback.
    if (service->serverType() == MusicServerType::audioStation) {
        const QList<ListFilter> filters{ListFilter{FilterType::keyword, keyword}};
        stored.artists = co_await artistsExt(service, filters);
    } else {
        stored.artists = co_await searchStoredArtists(keyword, section, serverId);
    }
    stored.sortByRelevance(keyword);
    co_return stored;
}

QCoro::Task<MergedSearchResult> MusicServiceExt::searchPage(
    Service service, QString keyword, SearchPaging paging)
{
    // True only when all three kinds start at 0. As soon as one of them has moved on, a server
    // without paged search is no longer asked and the rows come from the store.
    const bool first
        = paging.songOffset == 0 && paging.albumOffset == 0 && paging.artistOffset == 0;
    if (service->directMode() && service->serverType() == MusicServerType::subsonic) {
        // The server's search pages itself (search3's offsets): each kind asks one row more
        // than its page, which tells whether more follow. Each page is ranked on its own.
        std::optional<MergedSearchResult> answer;
        try {
            SearchQuery q;
            q.query = keyword;
            // With a limit of 20 the server is asked for 21 songs: 21 in the answer mean that more
            // follow, 20 or fewer that this is the end. A limit of 0 asks for none, not for one.
            q.songCount = paging.songLimit > 0 ? paging.songLimit + 1 : 0;
            q.offset = paging.songOffset;
            q.albumCount = paging.albumLimit > 0 ? paging.albumLimit + 1 : 0;
            q.albumOffset = paging.albumOffset;
            q.artistCount = paging.artistLimit > 0 ? paging.artistLimit + 1 : 0;
            q.artistOffset = paging.artistOffset;
            const SearchResult result = co_await service->search(q);
            MergedSearchResult merged = MergedSearchResult::fromLists(result);
            // Reports whether the extra row came and removes it. It runs before the rows are
            // stored and ranked; ranking first could move the extra row into the page and drop one
            // that belongs there. A negative limit is treated as 0.
            auto cut = [](auto &items, qint64 limit) {
                const bool more = items.size() > std::max<qint64>(limit, 0);
                if (more)
                    items.resize(std::max<qint64>(limit, 0));
                return more;
            };
            merged.moreSongs = cut(merged.songs, paging.songLimit);
            merged.moreAlbums = cut(merged.albums, paging.albumLimit);
            merged.moreArtists = cut(merged.artists, paging.artistLimit);
            merged = co_await storedSearchAnswer(std::move(merged));
            merged.sortByRelevance(keyword);
            answer = merged;
        } catch (...) {
            logFailure(QStringLiteral("searchPage"), std::current_exception());
        }
        if (answer)
            co_return *answer;
    } else if (service->directMode() && first) {
        // The whole search is returned here, without regard to the limits. Since it also saves
        // what it finds, the later pages can be read from the store.
        co_return co_await search(service, keyword);
    }
    const std::optional<QString> section = sectionKey(*service);
    const QString serverId = serverIdOf(*service);
    MergedSearchResult stored;
    // A limit of 0 or less means this kind is not wanted: its query is left out and its list stays
    // empty. The same holds for albums and artists below.
    if (paging.songLimit > 0) {
        const SearchPage<SongRecord> songs = co_await searchStoredSongPage(
            keyword, section, serverId, paging.songOffset, paging.songLimit);
        stored.songs = songs.items;
        stored.moreSongs = songs.more;
    }
    if (paging.albumLimit > 0) {
        const SearchPage<AlbumRecord> albums = co_await searchStoredAlbumPage(
            keyword, section, serverId, paging.albumOffset, paging.albumLimit);
        stored.albums = albums.items;
        stored.moreAlbums = albums.more;
    }
    if (paging.artistLimit > 0) {
        if (service->serverType() == MusicServerType::audioStation) {
            // Audio Station's artists come whole from its own list: the page is cut from them.
            const QList<ListFilter> filters{ListFilter{FilterType::keyword, keyword}};
            MergedSearchResult all;
            all.artists = co_await artistsExt(service, filters);
            all.sortByRelevance(keyword);
            // An offset past the end is pulled back to the size of the list, which gives an empty
            // page. With 45 artists, offset 40 and limit 20, the page holds the last 5, and since
            // 60 is not below 45 no more follow.
            const qint64 from = std::clamp<qint64>(paging.artistOffset, 0, all.artists.size());
            stored.artists = all.artists.mid(from, paging.artistLimit);
            stored.moreArtists = from + paging.artistLimit < all.artists.size();
        } else {
            const SearchPage<ArtistRecord> artists = co_await searchStoredArtistPage(
                keyword, section, serverId, paging.artistOffset, paging.artistLimit);
            stored.artists = artists.items;
            stored.moreArtists = artists.more;
        }
    }
    co_return stored;
}

// --- details -------------------------------------------------------------------------------

QCoro::Task<std::optional<SongRecord>> MusicServiceExt::songDetailExt(
    Service service, QString itemId, bool force)
{
    if (itemId.isEmpty())
        co_return std::nullopt;
    const std::optional<QString> section = sectionKey(*service);
    const QString serverId = serverIdOf(*service);
    if (asksServer(*service, force)) {
        // Two levels of optional tell two cases apart: the outer one is empty when the server
        // could not be asked, the inner one when it answered that there is no such song. Only the
        // first case goes on to the store.
        std::optional<std::optional<SongRecord>> answer;
        try {
            const std::optional<Song> song = co_await service->songInfo(itemId);
            if (!song) {
                co_await deleteSongByItemId(itemId, section, serverId);
                // `emplace` sets the outer optional with an empty one inside. A plain assignment
                // of nullopt would clear the outer one, and the server's clear answer would look
                // like a failure.
                answer.emplace(std::nullopt);
            } else {
                const SongRecord record = songRecordFromSong(*song);
                co_await saveSongRecord(record);
                // The record made from the server's answer is completed with the local info before
                // it is returned, so callers get the same kind of record as from `songs`.
                const SongRecord withInfo = co_await loadLocalInfo(record);
                answer.emplace(withInfo);
            }
        } catch (...) {
            logFailure(QStringLiteral("songDetailExt"), std::current_exception());
        }
        if (answer)
            co_return *answer;
    }
    co_return co_await songRecordByItemId(serverId, itemId);
}

QCoro::Task<std::optional<AlbumRecord>> MusicServiceExt::albumDetailExt(
    Service service, QString albumId, bool force)
{
    const QString rowKey
        = defaultRowKey(enumName(service->serverType()), serverIdOf(*service), albumId);
    if (asksServer(*service, force)) {
        std::optional<std::optional<AlbumRecord>> answer;
        try {
            QString requestId = albumId;
            if (service->serverType() == MusicServerType::audioStation) {
                // Audio Station finds albums by name.
                const std::optional<AlbumRecord> stored = co_await albumDao().findById(rowKey);
                // Without a stored row or title there is no name to send, and the request goes out
                // with the id as given.
                if (stored && !stored->album.title.isEmpty())
                    requestId = stored->album.title;
            }
            const std::optional<Album> album = co_await service->albumDetail(requestId);
            if (!album) {
                // The server no longer has the album, so its row goes as well. The key is built
                // from the album id, not from the name that may have been sent.
                co_await albumDao().deleteById(rowKey);
                answer.emplace(std::nullopt);
            } else {
                const AlbumRecord record = AlbumRecord::fromAlbum(*album);
                co_await albumDao().save(record);
                answer.emplace(record);
            }
        } catch (...) {
            logFailure(QStringLiteral("albumDetailExt"), std::current_exception());
        }
        if (answer)
            co_return *answer;
    }
    co_return co_await albumDao().findById(rowKey);
}

QCoro::Task<std::optional<ArtistRecord>> MusicServiceExt::artistDetailExt(
    Service service, QString artistId, QString artistName)
{
    // The server is asked on each call and the store is not used as a fallback: an empty result
    // can mean an unknown artist as well as a failed request. Only a clear "not found" from the
    // server deletes the stored row; a failure leaves it.
    try {
        const QString requestId
            = service->serverType() == MusicServerType::audioStation ? artistName : artistId;
        const std::optional<Artist> artist = co_await service->artistDetail(requestId);
        if (!artist) {
            const QString rowKey
                = defaultRowKey(enumName(service->serverType()), serverIdOf(*service), artistId);
            co_await deleteArtistById(rowKey);
            co_return std::nullopt;
        }
        const ArtistRecord record = ArtistRecord::fromArtist(*artist);
        co_await saveArtistRecord(record);
        co_return record;
    } catch (...) {
        logFailure(QStringLiteral("artistDetailExt"), std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<PlaylistRecord>> MusicServiceExt::playlistDetailExt(
    Service service, QString playlistId)
{
    // As in `songDetailExt`, the outer optional tells whether the server answered and the inner
    // one whether the playlist exists. There is no `force` here: the server is asked on each call,
    // and the store is read only when that fails.
    std::optional<std::optional<PlaylistRecord>> answer;
    try {
        const std::optional<Playlist> playlist = co_await service->playlistInfo(playlistId);
        if (!playlist) {
            // The row key of the playlist on this server.
            const QString rowKey
                = defaultRowKey(enumName(service->serverType()), serverIdOf(*service), playlistId);
            co_await deletePlaylistRow(rowKey);
            answer.emplace(std::nullopt);
        } else {
            const PlaylistRecord record = PlaylistRecord::fromPlaylist(*playlist);
            co_await savePlaylistRecord(record);
            answer.emplace(record);
        }
    } catch (...) {
        logFailure(QStringLiteral("playlistDetailExt"), std::current_exception());
    }
    if (answer)
        co_return *answer;
    // The store answer belongs to the service asked, not to whichever service is current.
    const std::optional<QString> section = sectionKey(*service);
    const QString serverId = serverIdOf(*service);
    co_return co_await playlistRecordByItemId(playlistId, section, serverId);
}

QCoro::Task<SongRecord> refreshStoredSong(SongRecord song)
{
    const std::shared_ptr<MusicService> service = currentMusicService();
    // Without a service there is nothing to ask, so the user gets a warning and the caller its own
    // record back unchanged.
    if (!service) {
        appEventBus().fire(WarningNotice{
            QCoreApplication::translate("SongMenu", "Not connected to the music service")});
        co_return song;
    }
    const QString itemId = song.id;
    const std::optional<SongRecord> fresh
        = co_await MusicServiceExt::songDetailExt(service, itemId);
    // When no record comes back, which includes a song that no longer exists on the server, the
    // caller keeps the record it passed in. The result alone does not tell whether the song was
    // refreshed.
    co_return fresh ? *fresh : song;
}
