/*
 * Reads one page of songs for a list described by a PageInfo. query maps the page type to filters,
 * a sort order and a kind of source, then awaits the one call for that kind; folderQuery serves
 * folders and also fills m_folders with the subfolders that go with the songs. The keyword, filter
 * and forceRemote fields are inputs, to be set before a query. Both coroutines hold the source by
 * shared_ptr, so it stays alive until the answer is in.
 */
#include "views/songs/song_page_source.h"

#include "core/async/error_text.h"
#include "core/log/app_logger.h"
#include "core/util/utils.h"
#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "service/settings/app_settings.h"
#include "store/local_music.h"
#include "store/music_service_ext.h"
#include "store/song_filters.h"
#include "store/song_queries.h"

#include <QCoreApplication>

#include <stdexcept>

// g++ 12 may destroy temporaries of a co_await expression twice: every argument of an awaited
// call below is a named local.

namespace {

SortSettings sortSettings()
{
    const AppSettings *settings = CurrentInstance<AppSettings>::find();
    return settings ? settings->sort : SortSettings{};
}

std::optional<QString> filterText(const QList<ListFilter> &filters, FilterType type)
{
    for (const ListFilter &f : filters) {
        if (f.type == type)
            return f.text();
    }
    return std::nullopt;
}

QList<ListFilter> withoutTypes(QList<ListFilter> filters, std::initializer_list<FilterType> types)
{
    filters.removeIf([&](const ListFilter &f) {
        return std::find(types.begin(), types.end(), f.type) != types.end();
    });
    return filters;
}

} // namespace

// pageSize reads the parameter that m_pageInfo moves from. Members are initialised in declaration
// order, so pageSize must stay declared ahead of m_pageInfo, or the type could be read after the
// move.
SongPageSource::SongPageSource(PageInfo pageInfo)
    : pageSize(defaultPageSize(pageInfo.type))
    , m_pageInfo(std::move(pageInfo))
{
}

qint64 SongPageSource::defaultPageSize(const QString &type)
{
    if (type == u"folder")
        return 1000;
    if (type == u"genre")
        return 200;
    return 100;
}

// Adds up only the songs passed in; one without local info or a cached size counts as 0, so sizes
// of 1000, none and 500 give 1500 bytes.
QString SongPageSource::spaceText(const QList<SongRecord> &songs)
{
    double bytes = 0;
    for (const SongRecord &song : songs) {
        if (song.localInfo)
            bytes += double(song.localInfo->cachedFileSize.value_or(0));
    }
    return QCoreApplication::translate("SongPageSource", "Total space occupied: %1")
        .arg(formatFileSize(bytes, 2));
}

// Throws when no music service is current and returns nullopt for a page type it doesn't know.
QCoro::Task<std::optional<PagedResult<SongRecord>>> SongPageSource::query(
    std::shared_ptr<SongPageSource> self, qint64 page, qint64 size, bool random)
{
    // Every local of this coroutine lives at its top level (g++ 12).
    const std::shared_ptr<MusicService> service = currentMusicService();
    if (!service)
        throw std::runtime_error("no current music service");
    QList<SortType> sorts;
    // Goes in front of the sort added by type. Only the playlist and songs calls receive this
    // list; the local and folder calls take their own sort setting.
    if (random)
        sorts << SortType::random;
    QList<ListFilter> filters;
    if (!self->keyword.isEmpty())
        filters << ListFilter{FilterType::keyword, self->keyword};
    if (self->filter)
        filters << *self->filter;
    const SortSettings sort = sortSettings();
    const AppSettings *settings = CurrentInstance<AppSettings>::find();
    const qint64 maxDuration = (settings ? settings->player.longAudioMinDuration : 7) * 60;
    const qint64 count = settings ? settings->dataFetch.suggestionSize : 50;
    const QString stamp = settings ? settings->dataFetch.suggestionListId : QString();
    const PageInfo info = self->m_pageInfo;
    const QString type = info.type;
    bool forced = self->forceRemote;
    // The branches only choose; the awaits follow in one switch, so that the arguments of each
    // call are locals declared at the top level.
    enum class Query { none, local, suggest, playlist, folder, songs } kind = Query::none;
    if (type == u"local_music") {
        kind = Query::local;
    } else if (type == u"suggest") {
        kind = Query::suggest;
    } else if (type == u"song_list") {
        kind = Query::playlist;
        sorts << sort.songListSongSortType;
    } else if (type == u"folder") {
        kind = Query::folder;
        // An empty id adds no filter, which folderQuery takes to mean the root folder.
        if (!info.id.isEmpty())
            filters << ListFilter{FilterType::folder, info.id};
    } else if (type == u"artist_song") {
        kind = Query::songs;
        sorts << SortType::ratingDesc;
        filters << ListFilter{FilterType::artist, info.id};
    } else if (type == u"all_music") {
        kind = Query::songs;
        sorts << sort.allSongSortType;
    } else if (type == u"starred_music") {
        kind = Query::songs;
        sorts << sort.starredSongSortType;
        filters << ListFilter{FilterType::favorite, std::monostate{}};
    } else if (type == u"album") {
        kind = Query::songs;
        sorts << sort.albumSongSortType;
        filters << ListFilter{FilterType::album, info.id}
                << ListFilter{FilterType::albumName, info.pageTitle};
    } else if (type == u"genre") {
        kind = Query::songs;
        sorts << sort.genreSortType;
        filters << ListFilter{FilterType::genre, info.id};
        forced = true; // genres always come from the server
    }
    const SortType localSort = sort.localSongSortType;
    const QString id = info.id;
    const QString title = info.pageTitle;
    std::optional<PagedResult<SongRecord>> answer;
    switch (kind) {
    case Query::none:
        break;
    case Query::local:
        answer = co_await cachedSongsPage(service, filters, page, size, localSort);
        // The subtitle follows the page just read, not the whole local list.
        self->m_pageInfo.pageSubTitle = spaceText(answer->items);
        break;
    case Query::suggest:
        answer = co_await dailyRecommendations(service, maxDuration, count, stamp, false, filters);
        break;
    case Query::playlist:
        answer = co_await MusicServiceExt::songsInPlaylist(service, id, title, size, sorts, page);
        break;
    case Query::folder:
        answer = co_await folderQuery(self, service, filters, page, size);
        break;
    case Query::songs:
        answer = co_await MusicServiceExt::songs(service, size, filters, forced, page, sorts);
        break;
    }
    // The flag lasts for one successful query: an exception above skips this line, so a retry
    // still sees it.
    self->forceRemote = false;
    co_return answer;
}

// Asks the server for its own folders where that is possible, and otherwise walks the folders in
// the store. Both ways can update m_folders as a side effect; the return value carries only the
// songs.
QCoro::Task<PagedResult<SongRecord>> SongPageSource::folderQuery(
    std::shared_ptr<SongPageSource> self, std::shared_ptr<MusicService> service,
    QList<ListFilter> filters, qint64 page, qint64 size)
{
    // Every local of this coroutine lives at its top level (g++ 12).
    const std::optional<QString> keyword = filterText(filters, FilterType::keyword);
    QString folderId = filterText(filters, FilterType::folder).value_or(QString());
    // The walk handles the folder and folderSongs the keyword, so only the remaining filters are
    // applied in memory afterwards.
    const QList<ListFilter> memoryFilters
        = withoutTypes(filters, {FilterType::keyword, FilterType::folder});
    const QList<ListFilter> songFilters = keyword
        ? QList<ListFilter>{ListFilter{FilterType::keyword, *keyword}}
        : QList<ListFilter>{};
    const QList<ListFilter> noFilters;
    const SortType folderSort = sortSettings().folderSortType;
    const QString serverId = service->config().id;
    const QString sectionId = service->sectionId();
    const MusicServerType scale = service->serverType();
    QList<Folder> roots;
    QList<ListFilter> under;
    QList<SongRecord> inFolder;
    std::optional<Folder> folder;
    QList<Folder> children;
    QList<SongRecord> songs;
    std::optional<FolderContents> remote;
    const MusicServerType kind = service->serverType();
    const std::optional<QString> remoteFolder
        = folderId.isEmpty() ? std::nullopt : std::optional<QString>(folderId);
    const QList<SortType> remoteSorts{folderSort};
    // These servers list their own folders; the others' folders come from the song paths.
    if (service->directMode()
        && (kind == MusicServerType::emby || kind == MusicServerType::audioStation
            || kind == MusicServerType::plex)) {
        try {
            remote = co_await MusicServiceExt::folderContents(
                service, remoteFolder, page, size, remoteSorts);
        } catch (...) {
            // A failed call is only logged; remote stays empty and the store walk below takes
            // over.
            logError(QStringLiteral("MusicServiceExt"),
                QStringLiteral("foldersExt error: ") + errorText(std::current_exception()));
        }
    }
    if (remote) {
        // The first page starts the folder list anew and later pages extend it: 3 folders on page
        // 1 and 2 on page 2 make 5.
        if (page <= 1)
            self->m_folders = remote->folders;
        else
            self->m_folders << remote->folders;
        co_return remote->songs;
    }
    // A folder that holds one folder and nothing else opens that folder's content at once.
    for (int depth = 0; depth < 256; ++depth) {
        // If no root matches, folder stays empty and the loop ends with no children and no songs.
        // The depth bound ends the walk even if folders refer to each other in a circle.
        folder.reset();
        if (folderId.isEmpty()) {
            roots = co_await foldersUnder(noFilters);
            for (const Folder &f : std::as_const(roots)) {
                if (f.serverId == serverId && f.sectionId == sectionId) {
                    folder = f;
                    break;
                }
            }
        } else {
            folder = co_await folderById(folderId);
        }
        children.clear();
        songs.clear();
        if (!folder)
            break;
        under = {ListFilter{FilterType::folder, folder->_id}};
        children = co_await foldersUnder(under);
        inFolder = co_await folderSongs(folder->_id, songFilters, folderSort);
        songs = applySongFilters(scale, memoryFilters, inFolder);
        // Stops at a folder with songs, with no subfolder or with several. If A holds only B, and
        // B holds C and D, the walk goes from A to B and the list shows C and D. Songs are counted
        // after filtering.
        if (children.size() != 1 || !songs.isEmpty())
            break;
        folderId = children.first()._id;
    }
    // Applied after the walk, so the walk counts all subfolders, not just those whose name
    // matches. The match ignores case.
    if (keyword && !keyword->isEmpty()) {
        const QString lower = keyword->toLower();
        children.removeIf([&](const Folder &f) { return !f.folderName.toLower().contains(lower); });
    }
    // The walk reads all subfolders each time, so later pages have none to add.
    if (page <= 1)
        self->m_folders = children;
    co_return PagedResult<SongRecord>{songs, 0, page, size};
}
