/*
 * Searches the current server's songs, albums, artists and playlists for one text and keeps the
 * answer for the page's tiles and song list. A run takes the text set by the route or a history
 * chip, calls m_searcher and, if something was found and no newer run has begun, gives the songs
 * to the song list and stores the answer in m_result. Later pages come through m_pager: artists
 * and albums are appended to m_result, songs are pulled by the list, and playlists, already
 * fetched whole, are revealed in steps. m_run ties a later page to the run it continues. The
 * keyword history lives in the app settings.
 */
#include "pages/library/search/search_page_controller.h"

#include "core/async/detached.h"
#include "core/async/error_text.h"
#include "core/log/app_logger.h"
#include "pages/library/albums/albums_page_rules.h"
#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "service/settings/app_settings.h"
#include "shell/router.h"
#include "shell/sidebar/sidebar.h"
#include "store/tables/playlist_table.h"
#include "views/actions/shared_actions.h"
#include "views/songs/song_actions.h"
#include "views/songs/song_list_controller.h"
#include "views/toast_host.h"

#include <QCoreApplication>

#include <algorithm>

// g++ 12 may destroy temporaries of a co_await expression twice: every argument of an awaited
// call below is a named local.

namespace {

const QString kTag = QStringLiteral("SearchPage");

AppSettings *settings()
{
    return CurrentInstance<AppSettings>::find();
}

// Null when there is no hub, so callers test the result before any request.
std::shared_ptr<MusicService> currentService()
{
    const MusicServiceHub *hub = CurrentInstance<MusicServiceHub>::find();
    return hub ? hub->currentService() : nullptr;
}

// An error of the library search leaves this coroutine and fails the run, while a failed playlist
// read is only logged: the songs, albums and artists are still returned, without playlists.
QCoro::Task<SearchPageController::Found> searchLibrary(
    std::shared_ptr<MusicService> service, QString keyword)
{
    SearchPageController::Found found;
    const SearchPaging paging = SearchPageController::kFirstPages;
    found.lists = co_await MusicServiceExt::searchPage(service, keyword, paging);
    try {
        // The server's list in direct mode; else the stored one, nothing asked of the server.
        QList<PlaylistRecord> all;
        if (service->directMode()) {
            all = co_await MusicServiceExt::playlistsExt(service);
        } else {
            const std::optional<QString> section = service->config().selectedSectionKey;
            const QString serverId = service->config().id;
            all = co_await playlistRecordsOfServer(section, serverId);
        }
        found.playlists = SearchPageController::matchingPlaylists(std::move(all), keyword);
    } catch (...) {
        logWarning(kTag, QStringLiteral("playlists: ") + errorText(std::current_exception()));
    }
    co_return found;
}

// The change works on a copy of the library settings, which is then set back as a whole and saved.
// Without app settings nothing is changed and the sidebar gets no signal.
void changeHistory(const std::function<void(QStringList &)> &change)
{
    AppSettings *app = settings();
    if (!app)
        return;
    LibrarySettings library = app->library.value();
    change(library.searchHistory);
    app->library.setValue(library);
    app->saveLibrarySettings();
    // The sidebar's search bar offers the same history.
    if (Sidebar *sidebar = Sidebar::currentSlot())
        Q_EMIT sidebar->searchHistoryChanged();
}

} // namespace

SearchPageController::SearchPageController(QObject *parent)
    : QObject(parent)
    , m_list(std::make_unique<SongListController>())
    , m_searcher(searchLibrary)
    , m_pager(MusicServiceExt::searchPage)
{
    PageInfo info;
    info.type = QStringLiteral("search");
    // The page info has no id yet: run() writes the searched keyword into it once something was
    // found.
    m_list->setPageInfo(info, PlayMode::all, false, false);
    m_list->setRows({});
    // Removing missing files makes the shown answer stale. The keyword is still the same then, so
    // the new run has to be forced or run() would skip it.
    connect(
        m_list.get(), &SongListController::songAction, this, [this](int action, const QString &) {
            if (action == SongListAction::removeMissingFiles)
                runDetached(this, runSearch(true));
        });
}

SearchPageController::~SearchPageController() = default;

// Stores the keyword and makes it the current text, but searches nothing: that takes start() or
// runSearch(). An equal keyword is ignored, so a text set by a history chip is kept.
void SearchPageController::setKeyword(const QString &keyword)
{
    if (m_keyword == keyword)
        return;
    m_keyword = keyword;
    m_text = keyword;
    Q_EMIT keywordChanged();
    Q_EMIT stateChanged();
}

QString SearchPageController::titlePrefix() const
{
    return QCoreApplication::translate("SearchPage", "Search") + QStringLiteral(": ");
}

bool SearchPageController::historyShown() const
{
    return m_text.isEmpty() && !m_loading && !history().isEmpty();
}

QStringList SearchPageController::history() const
{
    const AppSettings *app = settings();
    return app ? app->library.value().searchHistory : QStringList();
}

QVariantList SearchPageController::artists() const
{
    QVariantList list;
    if (!m_result)
        return list;
    for (const ArtistRecord &r : m_result->lists.artists) {
        list << QVariantMap{{QStringLiteral("name"), r.artist.name},
            {QStringLiteral("itemId"), r.artist.itemId},
            {QStringLiteral("serverId"), r.artist.serverId},
            {QStringLiteral("coverArtId"), r.artist.itemId}};
    }
    return list;
}

QVariantList SearchPageController::albums() const
{
    QVariantList list;
    if (!m_result)
        return list;
    for (const AlbumRecord &r : m_result->lists.albums) {
        list << QVariantMap{{QStringLiteral("title"), r.album.title},
            {QStringLiteral("subtitle"), r.album.artists.join(QLatin1Char('/'))},
            {QStringLiteral("itemId"), r.album.id}, {QStringLiteral("serverId"), r.album.serverId},
            {QStringLiteral("coverArtId"), r.album.coverArtId.value_or(QString())}};
    }
    return list;
}

// Only the first m_playlistsShown matches become tiles, and the minimum keeps first() inside the
// list. With 70 matches the page shows 30, then 60, then 70, although the counter has gone on to
// 90.
QVariantList SearchPageController::playlists() const
{
    QVariantList list;
    if (!m_result)
        return list;
    for (const PlaylistRecord &r :
        m_result->playlists.first(std::min(m_playlistsShown, m_result->playlists.size()))) {
        list << QVariantMap{{QStringLiteral("name"), r.playlist.name},
            {QStringLiteral("itemId"), r.playlist.itemId},
            {QStringLiteral("serverId"), r.playlist.serverId},
            {QStringLiteral("coverArtId"), r.playlist.coverArtId.value_or(QString())}};
    }
    return list;
}

QList<PlaylistRecord> SearchPageController::matchingPlaylists(
    QList<PlaylistRecord> all, const QString &keyword)
{
    QList<PlaylistRecord> found;
    // An empty keyword has to be ruled out by itself, because contains() is true for an empty text
    // and every playlist would match.
    for (PlaylistRecord &r : all) {
        if (!keyword.isEmpty() && r.playlist.name.contains(keyword, Qt::CaseInsensitive))
            found << std::move(r);
    }
    // Short names are the closest matches: for "rock", "Rock" (4) comes before "Rock 90s" (8) and
    // "Hard rock" (9). Names of equal length keep the order they came in.
    std::stable_sort(
        found.begin(), found.end(), [](const PlaylistRecord &a, const PlaylistRecord &b) {
            return a.playlist.name.size() < b.playlist.name.size();
        });
    return found;
}

// Hands the controller over as a QPointer, which the static coroutine can test after a wait; a
// plain this would dangle if the page closed meanwhile.
QCoro::Task<void> SearchPageController::runSearch(bool force)
{
    return run(this, force);
}

QCoro::Task<void> SearchPageController::run(QPointer<SearchPageController> self, bool force)
{
    const QString text = self->m_text;
    // An empty text starts no search; with both flags off, historyShown() can offer the history
    // instead.
    if (text.isEmpty()) {
        self->m_loading = false;
        self->m_searched = false;
        Q_EMIT self->stateChanged();
        co_return;
    }
    if (text == self->m_lastKeyword && !force)
        co_return;
    std::shared_ptr<MusicService> service = currentService();
    if (!service)
        co_return;
    // Set only once a service exists, so a run that found no server does not stop a later one with
    // the same keyword.
    self->m_lastKeyword = text;
    // The new number outdates pages still being read for the run before. Those return without
    // touching m_loadingMore, so it is cleared here to let this run read its own pages.
    const int runNumber = ++self->m_run;
    self->m_loadingMore.clear();
    self->m_loading = true;
    self->m_searched = false;
    self->m_result.reset();
    Q_EMIT self->stateChanged();
    // A local copy keeps the function and its captures alive during the wait, even if the
    // controller is destroyed or given another searcher.
    Searcher searcher = self->m_searcher;
    std::optional<Found> found;
    try {
        found = co_await searcher(service, text);
    } catch (...) {
        // The page ends its busy state and shows what it found: nothing.
        logWarning(kTag, QStringLiteral("search error: ") + errorText(std::current_exception()));
    }
    if (!self)
        co_return;
    self->m_loading = false;
    self->m_searched = true;
    const bool any = found
        && (!found->lists.songs.isEmpty() || !found->lists.albums.isEmpty()
            || !found->lists.artists.isEmpty() || !found->playlists.isEmpty());
    // An empty answer is not stored: m_result stays unset and noData() turns true. The run number
    // is compared as well as the keyword because two forced runs of one keyword differ only in the
    // number.
    if (any && text == self->m_lastKeyword && runNumber == self->m_run) {
        self->m_list->pageInfo().id = text;
        self->m_playlistsShown = std::min<qsizetype>(kPlaylistPage, found->playlists.size());
        // Reads the songs out of found, so it has to come before the move into m_result.
        self->showSongs(found->lists.songs, found->lists.moreSongs);
        self->m_result = std::move(found);
    }
    Q_EMIT self->stateChanged();
}

void SearchPageController::showSongs(const QList<SongRecord> &firstPage, bool more)
{
    // A first page that already holds all the songs needs no loader.
    if (!more) {
        m_list->setRows(firstPage);
        return;
    }
    // The next pages as the list scrolls, of this keyword and this run only.
    QPointer<SearchPageController> self(this);
    const QString keyword = m_lastKeyword;
    const int runNumber = m_run;
    // The captures live in the lambda, not in the coroutine's frame, so after the wait only locals
    // and parameters are used.
    SongListController::PageLoader loader
        = [self, keyword, runNumber](
              qint64 page, qint64 size) -> QCoro::Task<PagedResult<SongRecord>> {
        std::shared_ptr<MusicService> service = currentService();
        // An outdated run or a lost service answers with no rows and a total of 0.
        if (!self || self->m_run != runNumber || !service)
            co_return PagedResult<SongRecord>{{}, 0, page, size};
        SearchPaging paging;
        // Pages count from 1: page 3 of 50 songs starts at offset 100. The zero limits leave
        // albums and artists out of the request.
        paging.songOffset = (page - 1) * size;
        paging.songLimit = size;
        paging.albumLimit = 0;
        paging.artistLimit = 0;
        Pager pager = self->m_pager;
        const MergedSearchResult next = co_await pager(service, keyword, paging);
        // Without a known total the list asks again while a page held rows.
        PagedResult<SongRecord> result{next.songs, std::nullopt, page, size};
        // The last page fixes the total: 20 songs at offset 100 make 120.
        if (!next.moreSongs)
            result.total = paging.songOffset + next.songs.size();
        co_return result;
    };
    m_list->setFirstPage(firstPage, std::move(loader), kFirstPages.songLimit);
}

QCoro::Task<void> SearchPageController::loadMoreOf(QString kind)
{
    return more(this, std::move(kind));
}

QCoro::Task<void> SearchPageController::more(QPointer<SearchPageController> self, QString kind)
{
    // A kind already being read is not asked for again; a second request would start at the same
    // offset and append the same rows twice.
    if (!self || !self->m_result || self->m_loadingMore.contains(kind))
        co_return;
    // The matches are all in memory, so this only raises the number shown and needs no service.
    if (kind == u"playlists") {
        if (self->morePlaylists()) {
            self->m_playlistsShown += kPlaylistPage;
            Q_EMIT self->stateChanged();
        }
        co_return;
    }
    const bool albums = kind == u"albums";
    // A kind with nothing more to load ends here, and so does an unknown one, since neither test
    // holds for it.
    if (!(albums ? self->moreAlbums() : kind == u"artists" && self->moreArtists()))
        co_return;
    std::shared_ptr<MusicService> service = currentService();
    if (!service)
        co_return;
    SearchPaging paging;
    paging.songLimit = 0;
    if (albums) {
        // The rows already held give the offset: with 30 albums the next page starts at 30. The
        // other kind's limit is set to 0 so that only this one is read.
        paging.albumOffset = self->m_result->lists.albums.size();
        paging.artistLimit = 0;
    } else {
        paging.artistOffset = self->m_result->lists.artists.size();
        paging.albumLimit = 0;
    }
    const int runNumber = self->m_run;
    const QString keyword = self->m_lastKeyword;
    self->m_loadingMore << kind;
    Pager pager = self->m_pager;
    std::optional<MergedSearchResult> next;
    try {
        next = co_await pager(service, keyword, paging);
    } catch (...) {
        logWarning(kTag,
            QStringLiteral("more ") + kind + QStringLiteral(": ")
                + errorText(std::current_exception()));
    }
    // A newer run has cleared m_loadingMore and may have entered this kind again, so an outdated
    // page must leave before the removal below.
    if (!self || self->m_run != runNumber || !self->m_result)
        co_return;
    // Done before the failure check, so a kind whose page failed can be asked for again.
    self->m_loadingMore.removeAll(kind);
    if (!next)
        co_return;
    MergedSearchResult &lists = self->m_result->lists;
    if (albums) {
        lists.albums += next->albums;
        // A page without rows ends the paging even if more is reported: the offset would not move
        // and the same page would be requested again.
        lists.moreAlbums = next->moreAlbums && !next->albums.isEmpty();
    } else {
        lists.artists += next->artists;
        lists.moreArtists = next->moreArtists && !next->artists.isEmpty();
    }
    Q_EMIT self->stateChanged();
}

// Changes only the text; m_keyword, which copyKeyword() copies, stays the route's. The run is not
// forced, so the chip of the keyword searched last starts no new search.
void SearchPageController::searchHistoryEntry(const QString &keyword)
{
    m_text = keyword;
    Q_EMIT stateChanged();
    runDetached(this, runSearch(false));
}

void SearchPageController::addHistoryEntry(const QString &keyword)
{
    if (keyword.isEmpty())
        return;
    // The rules for adding a keyword belong to LibrarySettings, so a temporary one carries the
    // list in and out.
    changeHistory([&keyword](QStringList &list) {
        LibrarySettings library;
        library.searchHistory = list;
        library.addToSearchHistory(keyword);
        list = library.searchHistory;
    });
    Q_EMIT historyChanged();
    // historyShown depends on the history but is announced by stateChanged, so both signals are
    // needed.
    Q_EMIT stateChanged();
}

void SearchPageController::removeHistoryEntry(const QString &keyword)
{
    changeHistory([&keyword](QStringList &list) {
        const qsizetype at = list.indexOf(keyword);
        if (at >= 0)
            list.removeAt(at);
    });
    Q_EMIT historyChanged();
    Q_EMIT stateChanged();
    showSuccessToast(QCoreApplication::translate("SearchPage", "Delete Success"));
}

void SearchPageController::clearHistory()
{
    changeHistory([](QStringList &list) { list.clear(); });
    Q_EMIT historyChanged();
    Q_EMIT stateChanged();
}

void SearchPageController::copyKeyword() const
{
    SharedActions::copyToClipboard(m_keyword);
}

void SearchPageController::leaveMultiSelect()
{
    // The call below is a toggle: without this test it would switch multi-select on.
    if (m_list->selectionMode())
        m_list->toggleMultiSelect();
}

void SearchPageController::openArtist(int index)
{
    if (!m_result || index < 0 || index >= m_result->lists.artists.size())
        return;
    leaveMultiSelect();
    const Artist &artist = m_result->lists.artists.at(index).artist;
    if (Router *router = Router::currentSlot()) {
        router->pushNamed(QStringLiteral("artistInfo"), {}, {},
            QVariantMap{{QStringLiteral("itemId"), artist.itemId},
                {QStringLiteral("name"), artist.name},
                {QStringLiteral("serverId"), artist.serverId}});
    }
}

void SearchPageController::openAlbum(int index)
{
    if (!m_result || index < 0 || index >= m_result->lists.albums.size())
        return;
    leaveMultiSelect();
    SongActions::openSongsPage(
        AlbumsPageRules::albumPageInfo(m_result->lists.albums.at(index).album));
}

void SearchPageController::openPlaylist(int index)
{
    // The index of a shown tile also fits the full list, because the tiles are its first entries
    // in the same order.
    if (!m_result || index < 0 || index >= m_result->playlists.size())
        return;
    leaveMultiSelect();
    const Playlist &playlist = m_result->playlists.at(index).playlist;
    PageInfo info;
    info.type = QStringLiteral("song_list");
    info.pageTitle = playlist.name;
    info.id = playlist.itemId;
    // Having rules is what marks a playlist as smart.
    info.isSmartPlaylist = playlist.rules.has_value();
    info.playlistVisible = playlist.isPublic;
    info.playlistComment = playlist.comment.value_or(QString());
    SongActions::openSongsPage(info);
}

void SearchPageController::handleRowAction(int action, int row)
{
    m_list->handleRowAction(action, row);
    // Forced, since the keyword is unchanged and a plain run would return at once.
    if (action == SongListAction::removeMissingFiles)
        runDetached(this, runSearch(true));
}
