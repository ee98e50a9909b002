/*
 * Lists the songs that have a file on disk, keeps a set of daily recommendations, and deletes
 * songs with their files. Each public function is a coroutine that takes its arguments by value,
 * so they live across the awaits. The listing and the deletion share a convention: a song found
 * through the cache folder carries the path in its own cachedFilePath, while for other songs the
 * path is looked up in their local row.
 */
#include "store/local_music.h"

#include "core/http/http_failure.h"
#include "core/log/app_logger.h"
#include "service/music_service.h"
#include "store/library_store.h"
#include "store/music_service_ext.h"
#include "store/song_filters.h"
#include "store/song_queries.h"
#include "store/store_folders.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

// g++ 12 may destroy temporaries of a co_await expression twice: every argument of an awaited
// call below is a named local.

namespace {

QString extensionOf(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : path.mid(dot + 1);
}

void sortLocal(QList<SongRecord> &songs, SortType type)
{
    // One reading of the clock serves the whole sort: songs without a create time count as equally
    // new, where a fresh reading in each comparison could give contradicting answers.
    const QDateTime now = QDateTime::currentDateTime();
    auto created = [&](const SongRecord &s) { return s.createTime.value_or(now); };
    auto artists = [](const SongRecord &s) { return s.artists.join(QLatin1Char('/')); };
    std::function<bool(const SongRecord &, const SongRecord &)> less;
    switch (type) {
    case SortType::addTimeAsc:
        less = [&](const SongRecord &a, const SongRecord &b) { return created(a) < created(b); };
        break;
    case SortType::nameAsc:
        less = [](const SongRecord &a, const SongRecord &b) { return a.title < b.title; };
        break;
    case SortType::nameDesc:
        less = [](const SongRecord &a, const SongRecord &b) { return a.title > b.title; };
        break;
    case SortType::artistAsc:
        less = [&](const SongRecord &a, const SongRecord &b) { return artists(a) < artists(b); };
        break;
    case SortType::artistDesc:
        less = [&](const SongRecord &a, const SongRecord &b) { return artists(a) > artists(b); };
        break;
    case SortType::albumAsc:
        less = [](const SongRecord &a, const SongRecord &b) { return a.album < b.album; };
        break;
    case SortType::albumDesc:
        less = [](const SongRecord &a, const SongRecord &b) { return a.album > b.album; };
        break;
    default: // addTimeDesc and every type without a local order
        less = [&](const SongRecord &a, const SongRecord &b) { return created(a) > created(b); };
        break;
    }
    std::stable_sort(songs.begin(), songs.end(), less);
}

} // namespace

QCoro::Task<PagedResult<SongRecord>> cachedSongsPage(std::shared_ptr<MusicService> service,
    QList<ListFilter> filters, qint64 page, qint64 size, SortType sortType)
{
    const std::optional<QString> section = service->config().selectedSectionKey;
    const QString serverId = service->config().id;
    // First pass: rows that know their file. The loop reads localInfo without a check, so it
    // relies on songsWithCachedFile filling it.
    const QList<SongRecord> downloaded = co_await songsWithCachedFile(section, serverId);
    QList<SongRecord> songs;
    QSet<QString> listed;
    for (SongRecord song : downloaded) {
        const QString stored = song.localInfo->cachedFilePath.value_or(QString());
        const QFileInfo file(resolveMusicFile(stored));
        // A row whose file is gone is skipped before its id is noted, so the folder pass below can
        // still find the song by another file.
        if (!file.isFile())
            continue;
        song.localInfo->cachedFileSize = file.size();
        song.cachedFileExtension = extensionOf(stored);
        listed.insert(song._id);
        songs << song;
    }
    const QDir cache(storeFolders().songCacheDirectory);
    const QFileInfoList entries
        = cache.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Unsorted);
    // Second pass: files in the cache folder whose song is not listed yet, so a song with both a
    // stored path and a cache file appears once.
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (entry.size() < 1 || name.endsWith(QLatin1String(".part"))
            || name.endsWith(QLatin1String(".mime")))
            continue;
        // The name up to its first dot is taken as the song's id: "ab12.flac" looks up "ab12". A
        // file whose id has no song row is passed over.
        const QString id = name.section(QLatin1Char('.'), 0, 0);
        if (listed.contains(id))
            continue;
        std::optional<SongRecord> song = co_await songRecordById(id);
        if (!song)
            continue;
        if (!song->localInfo) {
            song->localInfo = LocalSongInfo();
            song->localInfo->_id = song->_id;
        }
        song->localInfo->cachedFileSize = entry.size();
        // deleteSongsAndFiles removes this path directly and does not look up the local row of
        // such a song.
        song->cachedFilePath = entry.absoluteFilePath();
        QString path = entry.absoluteFilePath();
        if (path.endsWith(QLatin1String(".part")))
            path.chop(5);
        song->cachedFileExtension = extensionOf(path);
        listed.insert(id);
        songs << *song;
    }
    songs = applySongFilters(service->serverType(), filters, songs);
    sortLocal(songs, sortType);
    // Every match goes back at once: page and size are handed through and cut nothing from the
    // list.
    co_return PagedResult<SongRecord>{songs, 0, page, size};
}

QCoro::Task<PagedResult<SongRecord>> dailyRecommendations(std::shared_ptr<MusicService> service,
    qint64 maxDuration, qint64 count, QString stamp, bool force, QList<ListFilter> filters)
{
    const std::optional<QString> section = service->config().selectedSectionKey;
    const QString serverId = service->config().id;
    QList<SongRecord> stamped = co_await songsRecommendedOn(stamp, section, serverId);
    // Calls with one stamp start from the same songs while enough of them carry it; only a
    // shortfall or force draws anew.
    if (stamped.size() < count || force) {
        // Old dates must go before the new ones are saved: cleared afterwards, the new stamps
        // would be lost, and left in place, songs stamped earlier could mix with the fresh draw.
        co_await clearRecommendDates(section, serverId);
        const QList<ListFilter> drawFilters{ListFilter{FilterType::maxDuration, maxDuration}};
        const QList<SortType> random{SortType::random};
        const PagedResult<SongRecord> drawn
            = co_await MusicServiceExt::songs(service, count, drawFilters, false, 1, random);
        // The local rows of the drawn songs in one reading (a new row for a song without one).
        QStringList withoutInfo;
        for (const SongRecord &song : drawn.items)
            if (!song.localInfo)
                withoutInfo << song._id;
        const QList<LocalSongInfo> infos = co_await localSongInfosByIds(withoutInfo);
        QHash<QString, LocalSongInfo> infoById;
        for (const LocalSongInfo &info : infos)
            infoById.insert(info._id, info);
        // The drawn songs are stored rows already (read from the store, or stored as the
        // server gave them): only their local rows take the stamp. Writing the song rows again
        // changed nothing in them but dropped every count and page kept for the song lists.
        QList<LocalSongInfo> toSave;
        for (SongRecord song : drawn.items) {
            if (!song.localInfo) {
                LocalSongInfo fresh;
                fresh._id = song._id;
                // A local row that exists is reused and only its date changes, so saving it keeps
                // what else it holds.
                song.localInfo = infoById.value(song._id, fresh);
            }
            song.localInfo->recommendDate = stamp;
            toSave << *song.localInfo;
        }
        co_await saveLocalSongInfos(toSave);
        stamped = co_await songsRecommendedOn(stamp, section, serverId);
    }
    // All or nothing: with a count of 30 and only 12 stamped songs the result is empty, and the
    // next call draws again. The check comes before the filters, so a filter that leaves 5 of 30
    // still returns those 5.
    if (stamped.size() < count)
        stamped.clear();
    stamped = applySongFilters(service->serverType(), filters, stamped);
    co_return PagedResult<SongRecord>{stamped, stamped.size(), 1, count};
}

// Works from local to remote: files and local rows first, then the server, and the song rows last.
// With a null alsoFromServer it stops after the local part, and the songs stay in the library.
QCoro::Task<SongDeletion> deleteSongsAndFiles(QList<SongRecord> songs,
    std::shared_ptr<MusicService> alsoFromServer, std::optional<QString> playingId)
{
    SongDeletion outcome;
    QStringList noted;
    for (const SongRecord &song : songs) {
        if (song.cachedFilePath)
            deleteAppSongFile(*song.cachedFilePath); // a copy in the song cache
        else
            noted << song._id;
    }
    QList<LocalSongInfo> infos = co_await localSongInfosByIds(noted);
    for (LocalSongInfo &info : infos) {
        if (info.cachedFilePath) {
            // A stored path outside the app's folders is left on disk; the path is cleared.
            deleteAppSongFile(resolveMusicFile(*info.cachedFilePath));
        }
        info.cachedFilePath.reset();
        if (playingId && *playingId == info._id)
            outcome.currentSongIds << info._id;
    }
    // Saved before the server is asked, so the cleared paths hold even when the server refuses.
    co_await saveLocalSongInfos(infos);

    if (!alsoFromServer)
        co_return outcome;
    QStringList itemIds, rowIds;
    for (const SongRecord &song : songs) {
        itemIds << song.id;
        rowIds << song._id;
    }
    // Stays false when the call throws, so an exception and a refusal both end as serverFailed.
    bool deleted = false;
    try {
        deleted = co_await alsoFromServer->deleteSongs(itemIds);
    } catch (const HttpFailure &failure) {
        logError(QStringLiteral("DeleteFileDialog"),
            QStringLiteral("删除歌曲失败 ") + failure.toString());
    } catch (const std::exception &e) {
        logError(QStringLiteral("DeleteFileDialog"),
            QStringLiteral("删除歌曲失败 ") + QString::fromUtf8(e.what()));
    }
    if (!deleted) {
        outcome.result = SongDeletionResult::serverFailed;
        co_return outcome;
    }
    // Reached only once the server has confirmed. After a failure the song rows and their
    // relations stay, although the local files have already been handled.
    co_await deleteSongsByIds(rowIds);
    co_await deleteLocalSongInfos(rowIds);
    co_await deleteRelationsOfSongs(rowIds);
    outcome.deletedItemIds = itemIds;
    co_return outcome;
}
