#pragma once

#include "service/model/list_filter.h"
#include "service/model/results.h"
#include "store/store_records.h"

#include <QCoroTask>

#include <memory>

class MusicService;

// The songs that play without the server: downloaded ones whose file is still there, then the
// complete copies in the song cache that belong to a stored song. Filtered in memory, sorted,
// whole (total 0, the given page and size).
QCoro::Task<PagedResult<SongRecord>> cachedSongsPage(std::shared_ptr<MusicService> service,
    QList<ListFilter> filters, qint64 page, qint64 size, SortType sortType);

// The songs stamped with `stamp`; drawn anew (random, no longer than `maxDuration` seconds) when
// fewer than `count` carry it or when forced. Fewer than `count` after a draw: empty. The
// filters act only on the stamped set.
QCoro::Task<PagedResult<SongRecord>> dailyRecommendations(std::shared_ptr<MusicService> service,
    qint64 maxDuration, qint64 count, QString stamp, bool force = false,
    QList<ListFilter> filters = {});

// Songs deleted on the server and from the store (their item ids); lists that show songs drop
// them.
struct SongsDeletedEvent
{
    QStringList itemIds;
};

// What deleting songs and their files came to.
enum class SongDeletionResult { success, serverFailed };
struct SongDeletion
{
    SongDeletionResult result = SongDeletionResult::success;
    QStringList deletedItemIds; // the songs deleted on the server and from the store
    QStringList currentSongIds; // row keys among `playingId` whose file was removed
};

// Removes the songs' local files (copies in the song cache, downloads) and clears their cached
// paths; with a service, also deletes them on the server and, when it agrees, their song, local
// and playlist rows, in that order. Only files inside the app's own folders are deleted; any
// other stored path stays on disk. `playingId` is the row key of the song the player is on.
QCoro::Task<SongDeletion> deleteSongsAndFiles(QList<SongRecord> songs,
    std::shared_ptr<MusicService> alsoFromServer, std::optional<QString> playingId = {});
