#pragma once

#include "service/model/list_filter.h"
#include "service/model/results.h"
#include "store/store_records.h"

#include <QCoroTask>

#include <memory>
#include <optional>

class MusicService;

// A search answer as store records; each list sorted by relevance to the keyword.
struct MergedSearchResult
{
    QList<SongRecord> songs;
    QList<AlbumRecord> albums;
    QList<ArtistRecord> artists;

    // Whether more matches of a kind follow these (a paged search).
    bool moreSongs = false;
    bool moreAlbums = false;
    bool moreArtists = false;

    static MergedSearchResult fromLists(const SearchResult &result);
    // Ascending by the length of the name beyond the keyword; a name that does not hold the
    // keyword (case-sensitive) last.
    void sortByRelevance(const QString &keyword);
    bool operator==(const MergedSearchResult &) const = default;
};

// Which page of each kind a paged search reads: `offset` matches skipped, at most `limit` read
// (0: that kind is not read).
struct SearchPaging
{
    qint64 songOffset = 0;
    qint64 songLimit = 50;
    qint64 albumOffset = 0;
    qint64 albumLimit = 30;
    qint64 artistOffset = 0;
    qint64 artistLimit = 30;
};

// The filters with a serverId filter (the service's server) and a sectionId filter (its current
// section) appended when the list has none. Changes `filters` itself and returns it.
QList<ListFilter> &withServerFilters(const MusicService &service, QList<ListFilter> &filters);

// The lists and details that pages read: from the server (direct mode, forced, or always for
// some operations), written into the store and answered with the songs' local info; from the
// store when the server is not asked or fails (logged under "MusicServiceExt"; the store answer
// applies the same filters). A failure of the store answer itself reaches the caller.
//
// Static operations on a shared service: a coroutine never outlives what it works on.
// One page of a folder as the server lists it: its sub-folders and its songs.
struct FolderContents
{
    QList<Folder> folders;
    PagedResult<SongRecord> songs;
};

struct MusicServiceExt
{
    using Service = std::shared_ptr<MusicService>;

    // One page of a server folder (none: the top level), its songs and their folders written
    // into the store. A server failure reaches the caller.
    static QCoro::Task<FolderContents> folderContents(Service service,
        std::optional<QString> folderId, qint64 page, qint64 size, QList<SortType> sorts);

    // A genre filter the server does not answer fails: the store knows no genres, and its
    // answer would be every song (or artist) of the library.
    static QCoro::Task<PagedResult<SongRecord>> songs(Service service, qint64 limit,
        QList<ListFilter> filters = {}, bool force = false, qint64 page = 1,
        QList<SortType> sorts = {SortType::addTimeDesc});
    // `sorts` must not be empty (std::invalid_argument before anything is asked).
    static QCoro::Task<PagedResult<SongRecord>> songsInPlaylist(Service service, QString playlistId,
        QString playlistName, qint64 limit, QList<SortType> sorts, qint64 page = 1);
    // The store cannot answer for a genre filter: that fails (not every album of the library).
    static QCoro::Task<PagedResult<AlbumRecord>> albumsExt(Service service,
        QList<ListFilter> filters = {}, bool force = false, qint64 page = 1,
        QList<SortType> sorts = {SortType::addTimeDesc}, qint64 size = 20);
    static QCoro::Task<QList<ArtistRecord>> artistsExt(
        Service service, QList<ListFilter> filters, bool force = false, bool albumArtists = false);
    static QCoro::Task<QList<PlaylistRecord>> playlistsExt(Service service);
    // The entries of every playlist into the store (a playlist the server fails on keeps its
    // stored entries); stops when another server becomes the current one. Expected to write
    // `newSongsToStopIndexes` new songs or more, it writes them with the song indexes stopped
    // and makes them again at its end, however it ends.
    static constexpr qint64 kNewSongsToStopIndexes = 10'000;
    static QCoro::Task<void> syncPlaylistSongs(Service service, QList<PlaylistRecord> playlists,
        qint64 newSongsToStopIndexes = kNewSongsToStopIndexes);
    static QCoro::Task<MergedSearchResult> search(Service service, QString keyword);
    // One page of each kind of the search. In direct mode a Subsonic server answers each page
    // itself (search3's offsets, the page ranked on its own, its rows written into the store);
    // on the other servers the first pages are the server's whole answer (more is false) and
    // the store answers the rest. The store answers in the order of the whole answer, and
    // every page when the server fails.
    static QCoro::Task<MergedSearchResult> searchPage(
        Service service, QString keyword, SearchPaging paging);
    static QCoro::Task<std::optional<SongRecord>> songDetailExt(
        Service service, QString itemId, bool force = false);
    static QCoro::Task<std::optional<AlbumRecord>> albumDetailExt(
        Service service, QString albumId, bool force = false);
    static QCoro::Task<std::optional<ArtistRecord>> artistDetailExt(
        Service service, QString artistId, QString artistName);
    static QCoro::Task<std::optional<PlaylistRecord>> playlistDetailExt(
        Service service, QString playlistId);
};

// The song as the current service knows it now, or the given one (no current service, or the
// server no longer knows it).
QCoro::Task<SongRecord> refreshStoredSong(SongRecord song);
