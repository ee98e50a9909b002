/*
 * Shows a library's albums as a list model that is read page by page from the current music
 * service, either the whole library with one filter, a keyword and a saved sort, or the albums of
 * one genre. A change of search, filter or sort goes through reload(), which starts a new
 * generation at page 1, while loadMore() asks for the page after the last one that arrived. Both
 * end in loadPage(), which drops the answer of an outdated generation before it touches rows or
 * status. The album menu starts separate coroutines that play, queue, download or star a copy of
 * the album.
 */
#include "pages/library/albums/albums_page_controller.h"

#include "core/async/detached.h"
#include "core/async/error_text.h"
#include "core/log/app_logger.h"
#include "playback/audio_queue_manager.h"
#include "playback/player_manager.h"
#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "service/settings/app_settings.h"
#include "store/music_service_ext.h"
#include "views/dialog_host.h"
#include "views/download/download_services.h"
#include "views/menus/context_menu.h"
#include "views/songs/song_actions.h"
#include "views/songs/song_list_controller.h"
#include "views/toast_host.h"

#include <QCoreApplication>
#include <QDate>
#include <QTimer>

// g++ 12 may destroy temporaries of a co_await expression twice: every argument of an awaited
// call below is a named local.

namespace {

const QString kTag = QStringLiteral("AlbumsPage");

// May be null, so callers bring their own fallback: play mode "all", newest added first, or no
// change of sort.
AppSettings *settings()
{
    return CurrentInstance<AppSettings>::find();
}

// The page loader that the constructor stores in m_loader. The service takes a list of sorts, so
// the page's one sort is wrapped in a list of one.
QCoro::Task<PagedResult<AlbumRecord>> readAlbums(std::shared_ptr<MusicService> service,
    QList<ListFilter> filters, bool force, qint64 page, SortType sort)
{
    const QList<SortType> sorts{sort};
    co_return co_await MusicServiceExt::albumsExt(
        service, filters, force, page, sorts, AlbumsPageController::pageSize);
}

// Opens a choice sheet and waits for the chosen index.
QCoro::Task<std::optional<int>> choose(QString title, QVariantList options)
{
    DialogHost *host = DialogHost::currentSlot();
    if (!host)
        co_return std::nullopt;
    DialogHost::Result result = host->show(DialogContent{QStringLiteral("OptionListSheet"),
        {{QStringLiteral("title"), title}, {QStringLiteral("options"), options}}});
    const QVariant answer = co_await wait(result);
    const QVariantMap map = answer.toMap();
    // The key is tested first because toInt() on a missing value gives 0, which would pass a
    // dismissed sheet off as a choice of the first option.
    if (!map.contains(QStringLiteral("index")))
        co_return std::nullopt;
    co_return map.value(QStringLiteral("index")).toInt();
}

// One row of the choice sheet. The value is the row's position in the caller's list, and the
// "trailing" key is present only on the checked row.
QVariantMap option(const QString &label, bool checked, bool enabled, int value)
{
    QVariantMap map{{QStringLiteral("label"), label}, {QStringLiteral("value"), value},
        {QStringLiteral("enabled"), enabled}};
    if (checked)
        map.insert(QStringLiteral("trailing"), QStringLiteral("check"));
    return map;
}

// The song list of an album, as its songs page reads it (not loaded until asked).
std::unique_ptr<SongListController> albumSongList(const AlbumRecord &album)
{
    auto list = std::make_unique<SongListController>();
    const PlayMode mode = settings() ? settings()->playMode.albumSong : PlayMode::all;
    list->setPageInfo(AlbumsPageRules::albumPageInfo(album.album), mode, false, false);
    return list;
}

// Borrows the "SongListPage" translation context; the context is part of the lookup key, so
// changing it here would lose the translated text.
QString operationFailedText()
{
    return QCoreApplication::translate("SongListPage", "Operation failed");
}

} // namespace

// Constructing reads nothing from the service; the first page is fetched once reload() is called.
AlbumsPageController::AlbumsPageController(QObject *parent)
    : QAbstractListModel(parent)
    , m_loader(readAlbums)
{
}

AlbumsPageController::~AlbumsPageController() = default;

int AlbumsPageController::rowCount(const QModelIndex &parent) const
{
    // A flat list: the rows hang under the invalid root index, and a row has no children of its
    // own.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant AlbumsPageController::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Album &a = m_rows.at(index.row()).album;
    // An album without a year gives an empty string here, which the subtitle below relies on to
    // leave out the separator.
    const QString year = a.year ? QString::number(*a.year) : QString();
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return a.title;
    case ArtistRole:
        return AlbumsPageRules::albumArtistText(a);
    case YearRole:
        return year;
    // Joins artists and year, for example "Some Artist · 1999". With one of them missing the other
    // stands alone without the dot, and with both missing the text is empty.
    case SubtitleRole: {
        const QString artists = AlbumsPageRules::albumArtistText(a);
        if (year.isEmpty())
            return artists;
        return artists.isEmpty() ? year : artists + QStringLiteral(" · ") + year;
    }
    case CoverArtIdRole:
        return a.coverArtId.value_or(QString());
    case ItemIdRole:
        return a.id;
    case ServerIdRole:
        return a.serverId;
    case SongCountRole:
        return a.songCount;
    case StarredRole:
        // The favourite flag is stored as an optional time: having a time at all means starred.
        return a.starred.has_value();
    default:
        return {};
    }
}

QHash<int, QByteArray> AlbumsPageController::roleNames() const
{
    return {{TitleRole, "title"}, {ArtistRole, "artist"}, {YearRole, "year"},
        {SubtitleRole, "subtitle"}, {CoverArtIdRole, "coverArtId"}, {ItemIdRole, "itemId"},
        {ServerIdRole, "serverId"}, {SongCountRole, "songCount"}, {StarredRole, "starred"}};
}

// No genre reads as an invalid value. Otherwise the map has the same keys that setGenreValue()
// takes, so a value read here can be passed on to another page.
QVariant AlbumsPageController::genreValue() const
{
    if (!m_genre)
        return {};
    return QVariantMap{
        {QStringLiteral("itemId"), m_genre->itemId}, {QStringLiteral("title"), m_genre->title}};
}

void AlbumsPageController::setGenreValue(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    // A value that doesn't convert to a map gives an empty one, so it clears the genre just as
    // null does.
    if (!value.isValid() || value.isNull() || map.isEmpty()) {
        setGenre(std::nullopt);
        return;
    }
    Genre g;
    // "id" is used only when the "itemId" key is absent: {"id": "7"} gives 7, but an "itemId" that
    // is present and empty stays empty.
    g.itemId = map.value(QStringLiteral("itemId"), map.value(QStringLiteral("id"))).toString();
    g.title = map.value(QStringLiteral("title")).toString();
    setGenre(g);
}

// Changes the heading and what later loads ask for, but doesn't load; rows already shown stay
// until the next reload().
void AlbumsPageController::setGenre(std::optional<Genre> genre)
{
    m_genre = std::move(genre);
    Q_EMIT pageChanged();
}

// A genre without a title still gets its own heading, so its page isn't mistaken for the full
// album list.
QString AlbumsPageController::title() const
{
    if (!m_genre)
        return QCoreApplication::translate("AlbumsPage", "Album");
    return m_genre->title.isEmpty() ? QCoreApplication::translate("AlbumsPage", "Unknown Genre")
                                    : m_genre->title;
}

// Asked of the current service on every call and not cached, so menus and availability checks
// follow a change of server.
SongPageServer AlbumsPageController::server() const
{
    const std::shared_ptr<MusicService> service = currentMusicService();
    if (!service)
        return {};
    return SongPageServer{service->serverType(), service->directMode()};
}

bool AlbumsPageController::searchAvailable() const
{
    return AlbumsPageRules::searchAvailable(server(), m_genre.has_value());
}

bool AlbumsPageController::filterAvailable() const
{
    return AlbumsPageRules::filterAvailable(server(), m_genre.has_value());
}

bool AlbumsPageController::sortMenuShown() const
{
    return !m_genre && server().server.has_value();
}

// A genre's albums are in name order whatever the saved sort is; chooseSort() refuses changes
// there for the same reason.
SortType AlbumsPageController::sortType() const
{
    if (m_genre)
        return SortType::nameAsc;
    return settings() ? settings()->sort.albumSortType : SortType::addTimeDesc;
}

// Silent when the status stays the same, so bindings aren't run again for nothing.
void AlbumsPageController::setStatus(int status)
{
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

// Returns before the page has arrived; code that needs the result has to await reloadNow().
void AlbumsPageController::reload()
{
    runDetached(this, reloadNow());
}

QCoro::Task<void> AlbumsPageController::reloadNow()
{
    // A new generation: an older load still running is no longer this grid's.
    const int generation = ++m_generation;
    co_await loadPage(this, 1, generation);
}

void AlbumsPageController::loadMore()
{
    runDetached(this, loadMoreNow());
}

QCoro::Task<void> AlbumsPageController::loadMoreNow()
{
    // While a load runs, a second request is ignored, or fast scrolling would append the same page
    // twice. This also holds back later pages while page 1 is being reloaded.
    if (m_loading || !m_hasMore || m_page < 1)
        co_return;
    // m_page moves on only when a page arrives. If page 3 fails, m_page is still 2 and the next
    // call asks for page 3 again.
    const qint64 next = m_page + 1;
    // Keeps the running generation instead of raising it: a further page belongs to the same list,
    // and a reload started meanwhile makes it stale.
    const int generation = m_generation;
    co_await loadPage(this, next, generation);
}

// Works through the QPointer and not through this, because the controller may be destroyed while
// the service is answering. After the await, self has to be checked before any member is used.
QCoro::Task<void> AlbumsPageController::loadPage(
    QPointer<AlbumsPageController> self, qint64 page, int generation)
{
    // Every local of this coroutine lives at its top level (g++ 12).
    const std::shared_ptr<MusicService> service = currentMusicService();
    if (!self || !service)
        co_return;
    self->m_loading = true;
    // Page 1 counts as a full-screen load even when old albums are still shown, since its answer
    // replaces them all.
    self->setStatus(self->m_rows.isEmpty() || page == 1 ? PagedListStatus::fullScreenBusying
                                                        : PagedListStatus::loadingMoreBusying);
    QList<ListFilter> filters;
    SortType sort = self->sortType();
    bool force = false;
    // On a genre page the chosen filter and the search text are left out of the request; the genre
    // is the only filter sent.
    if (self->m_genre) {
        filters << ListFilter{FilterType::genre, self->m_genre->itemId};
        force = true;
    } else {
        if (self->m_filter)
            filters << *self->m_filter;
        // Trimming is only for the test: three spaces send no keyword, while " abc " is sent with
        // its spaces as typed.
        if (!self->m_searchText.trimmed().isEmpty())
            filters << ListFilter{FilterType::keyword, self->m_searchText};
    }
    // A copy held by the coroutine, so the awaited callable doesn't vanish together with the
    // controller.
    PageLoader loader = self->m_loader;
    // Stays empty when the loader throws. The failure is handled after the generation check, so an
    // outdated load can't put its error on the screen.
    std::optional<PagedResult<AlbumRecord>> result;
    try {
        result = co_await loader(service, filters, force, page, sort);
    } catch (...) {
        logWarning(kTag, QStringLiteral("加载专辑失败：") + errorText(std::current_exception()));
    }
    // A newer search, filter or sort started page 1 meanwhile: this answer is not wanted.
    if (!self || self->m_generation != generation)
        co_return;
    // Cleared only after the check above: an outdated answer must not reset the flag that the
    // newer load has set.
    self->m_loading = false;
    if (!result) {
        if (page == 1 && !self->m_rows.isEmpty()) {
            // The grid shows none of an older keyword's albums under the new one.
            self->beginResetModel();
            self->m_rows.clear();
            self->endResetModel();
            Q_EMIT self->rowsChanged();
        }
        // Page 1 again (the footer's retry) starts over; a later page can be asked again.
        if (page == 1)
            self->m_hasMore = false;
        self->setStatus(page == 1 ? PagedListStatus::fullScreenError : PagedListStatus::error);
        Q_EMIT self->statusChanged();
        co_return;
    }
    self->m_page = page;
    self->m_hasMore = result->hasMore();
    // Page 1 replaces all rows with a model reset. Later pages are inserted at the end, so views
    // keep their existing delegates and scroll position.
    if (page == 1) {
        self->beginResetModel();
        self->m_rows = result->items;
        self->endResetModel();
    } else if (!result->items.isEmpty()) {
        const int from = int(self->m_rows.size());
        // The last row is inclusive: with 50 rows and 20 new ones this announces 50 to 69. An
        // empty page is skipped above because its last row would come before its first.
        self->beginInsertRows({}, from, from + int(result->items.size()) - 1);
        self->m_rows.append(result->items);
        self->endInsertRows();
    }
    self->setStatus(self->m_hasMore ? PagedListStatus::idle : PagedListStatus::noMoreLoad);
    Q_EMIT self->statusChanged();
    Q_EMIT self->rowsChanged();
}

// The same text again does nothing, so repeated signals from the search field don't restart the
// load; retrying a failed search goes through reload().
void AlbumsPageController::search(const QString &text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    Q_EMIT pageChanged();
    reload();
}

// Each "key" is the number of a FilterItem, which chooseFilterItem() casts back when the entry is
// tapped.
QVariantList AlbumsPageController::filterMenuItems() const
{
    QVariantList items;
    for (const AlbumsPageRules::FilterMenuEntry &e :
        AlbumsPageRules::filterMenu(server(), m_filter))
        items << QVariantMap{{QStringLiteral("key"), int(e.item)},
            {QStringLiteral("label"), e.label}, {QStringLiteral("enabled"), e.enabled}};
    return items;
}

// The page holds one filter at a time, so a new one replaces the last: choosing a decade drops a
// rating. It reloads even when the filter is the same as before.
void AlbumsPageController::setFilter(std::optional<ListFilter> filter)
{
    m_filter = std::move(filter);
    Q_EMIT pageChanged(); // the button's icon follows at once
    reload();
}

void AlbumsPageController::chooseFilterItem(int key)
{
    using F = AlbumsPageRules::FilterItem;
    // Favourites and clear need no further choice and apply at once; the other three first ask for
    // a value in a dialog.
    switch (F(key)) {
    case F::starred:
        setFilter(ListFilter{FilterType::favorite, std::monostate{}});
        break;
    case F::clear:
        setFilter(std::nullopt);
        break;
    case F::rating:
    case F::decade:
    case F::albumType: {
        // The dialog opens once the menu has closed.
        QPointer<AlbumsPageController> self(this);
        // With this as the timer's context, Qt drops the call if the controller is destroyed
        // within the 200 ms.
        QTimer::singleShot(200, this, [self, key] {
            if (self)
                runDetached(self, self->showFilterDialog(F(key)));
        });
        break;
    }
    }
}

// Builds two lists in step, the rows to show and the filters behind them, then uses the chosen
// index to find the filter. A row added to one list without the other would apply the wrong
// filter.
QCoro::Task<void> AlbumsPageController::showFilterDialog(AlbumsPageRules::FilterItem item)
{
    QPointer<AlbumsPageController> self(this);
    using F = AlbumsPageRules::FilterItem;
    QList<ListFilter> filters;
    QVariantList shown;
    QString title;
    if (item == F::albumType) {
        title = QCoreApplication::translate("AlbumsPage", "Filter by Album Type");
        for (const AlbumsPageRules::AlbumTypeOption &o :
            AlbumsPageRules::albumTypeOptions(server(), m_filter)) {
            // The size is read before the filter is appended, so it is that filter's index: the
            // third option gets 2 and is found again at filters.at(2).
            shown << option(o.label, o.checked, o.enabled, int(filters.size()));
            filters << o.filter;
        }
    } else {
        // Whatever isn't an album type or a rating is treated as a decade, so a new kind of filter
        // dialog needs its own branch here. The current year is passed in to build the decades.
        const QList<SongPageRules::FilterOption> options = item == F::rating
            ? SongPageRules::ratingOptions(m_filter)
            : SongPageRules::decadeOptions(QDate::currentDate().year(), m_filter);
        title = item == F::rating ? QCoreApplication::translate("SongListPage", "Filter by Rating")
                                  : QCoreApplication::translate("SongListPage", "Filter by Decade");
        for (const SongPageRules::FilterOption &o : options) {
            shown << option(o.label, o.checked, true, int(filters.size()));
            filters << o.filter;
        }
    }
    const std::optional<int> chosen = co_await choose(title, shown);
    // The sheet may have stayed open for long: the page can be gone by now, or the sheet dismissed
    // without a choice. Either way the current filter stays.
    if (!self || !chosen || *chosen < 0 || *chosen >= filters.size())
        co_return;
    // A disabled option is refused here too, whatever the sheet reports. Ratings and decades are
    // all built as enabled, so this concerns album types.
    if (!shown.at(*chosen).toMap().value(QStringLiteral("enabled")).toBool())
        co_return;
    self->setFilter(filters.at(*chosen));
}

QVariantList AlbumsPageController::sortMenuItems() const
{
    QVariantList items;
    for (const AlbumsPageRules::SortEntry &e : AlbumsPageRules::sortMenu(server(), sortType()))
        items << QVariantMap{{QStringLiteral("sort"), int(e.sort)},
            {QStringLiteral("label"), e.label}, {QStringLiteral("enabled"), e.enabled},
            {QStringLiteral("checked"), e.checked}};
    return items;
}

// Ignores the sort already in use, one the server doesn't offer, and any choice on a genre page.
void AlbumsPageController::chooseSort(int value)
{
    const SortType sort = SortType(value);
    AppSettings *s = settings();
    if (!s || m_genre || sort == s->sort.albumSortType
        || !AlbumsPageRules::sortAvailable(sort, server()))
        return;
    // Has to be set before reload(), because loadPage() reads the sort back through sortType(). It
    // is an app setting, so the choice also holds for album pages opened later.
    s->sort.albumSortType = sort;
    s->saveSortSettings();
    Q_EMIT pageChanged();
    reload();
}

// The row comes from the view and may be out of date after a reset, so one out of range is
// ignored.
void AlbumsPageController::openAlbum(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return;
    SongActions::openSongsPage(AlbumsPageRules::albumPageInfo(m_rows.at(row).album));
}

ContextMenuModel *AlbumsPageController::albumMenu(int row)
{
    if (row < 0 || row >= m_rows.size())
        return nullptr;
    // The actions keep a copy of the album and not its row: a reload while the menu is open could
    // put another album at that row.
    const AlbumRecord album = m_rows.at(row);
    QPointer<AlbumsPageController> self(this);
    ContextMenuSubmenu root;
    root.entries.push_back(
        ContextMenuAction{QCoreApplication::translate("AlbumsPage", "Play"), true, [self, album] {
                              if (self)
                                  runDetached(self, self->playAlbum(album));
                          }});
    root.entries.push_back(ContextMenuAction{
        QCoreApplication::translate("AlbumsPage", "Add to Queue"), true, [self, album] {
            if (self)
                runDetached(self, self->queueAlbum(album));
        }});
    const std::optional<MusicServerType> kind = server().server;
    // The favourite entry is left out when there is no server or when it is an Audio Station one.
    if (kind && *kind != MusicServerType::audioStation) {
        // Fixed when the menu is built, so the action does what its label said even if the album
        // changes while the menu is open.
        const bool starred = album.album.starred.has_value();
        root.entries.push_back(ContextMenuAction{starred
                ? QCoreApplication::translate("SongListPage", "Remove from Favorites")
                : QCoreApplication::translate("SongListPage", "Add to Favorites"),
            true, [self, album, starred] {
                if (self)
                    runDetached(self, self->setFavourite(album, !starred));
            }});
    }
    root.entries.push_back(ContextMenuSeparator{});
    root.entries.push_back(ContextMenuAction{
        QCoreApplication::translate("AlbumsPage", "Download"), true, [self, album] {
            if (self)
                runDetached(self, self->downloadAlbum(album));
        }});
    return ContextMenuModel::build(root, nullptr);
}

// Reads the album through a song list of its own, without opening a songs page. The coroutine owns
// that list, which must live until buildQueue() has finished.
QCoro::Task<void> AlbumsPageController::playAlbum(AlbumRecord album)
{
    // Every local of this coroutine lives at its top level (g++ 12).
    std::unique_ptr<SongListController> list = albumSongList(album);
    const PageInfo info = list->pageInfo();
    const QString key = queryPair(info);
    const PlayMode mode = list->playMode();
    // Left empty: no song was tapped, so no starting position is asked for.
    const std::optional<int> start;
    std::optional<PlayQueue> queue = co_await list->buildQueue(true, start, info, mode, key);
    PlayerManager *player = ::playerManager();
    if (queue && !queue->items.isEmpty()) {
        if (player)
            co_await player->playQueue(std::move(*queue));
        co_return;
    }
    showWarningToast(QCoreApplication::translate("SongListController", "No music to play"));
}

// Loads all the album's songs before the queue is touched, so an album that can't be read adds
// nothing.
QCoro::Task<void> AlbumsPageController::queueAlbum(AlbumRecord album)
{
    std::unique_ptr<SongListController> list = albumSongList(album);
    const std::optional<QList<SongRecord>> songs = co_await list->reloadAll(0, false);
    PlayerManager *player = ::playerManager();
    if (!songs || songs->isEmpty() || !player) {
        showWarningToast(QCoreApplication::translate("SongListController", "No music to play"));
        co_return;
    }
    // Each song is awaited before the next is added, which keeps the calls in album order; the
    // success message waits for the last one.
    for (const SongRecord &song : *songs) {
        const SongRecord one = song;
        co_await player->queueManager()->addSongToQueue(one, false);
    }
    showSuccessToast(QCoreApplication::translate("SongMenu", "Operation successful"));
}

// The loading indicator covers just the reading of the songs and is gone before the dialog opens.
// Without songs or a dialog host, the message about 0 songs is shown instead.
QCoro::Task<void> AlbumsPageController::downloadAlbum(AlbumRecord album)
{
    std::unique_ptr<SongListController> list = albumSongList(album);
    showLoading();
    const std::optional<QList<SongRecord>> songs = co_await list->reloadAll(0, false);
    dismissLoading();
    DialogHost *host = DialogHost::currentSlot();
    if (!songs || songs->isEmpty() || !host) {
        showSuccessToast(
            QCoreApplication::translate("SongListPage", "Added 0 songs to the download queue"));
        co_return;
    }
    showDownloadDialog(*host, *songs);
}

// Asks the server first, and only after it accepts changes the stored album and the row, so a
// refusal leaves both as they were. Gives true once the server has accepted.
QCoro::Task<bool> AlbumsPageController::setFavourite(AlbumRecord album, bool star)
{
    // Every local of this coroutine lives at its top level (g++ 12).
    QPointer<AlbumsPageController> self(this);
    const std::shared_ptr<MusicService> service = currentMusicService();
    if (!service)
        co_return false;
    // Subsonic servers star an album of the tag library by "albumId" ("id" names a song or a
    // folder there).
    ItemTarget target;
    const MusicServerType kind = service->serverType();
    if (kind == MusicServerType::subsonic || kind == MusicServerType::navidrome)
        target.albumId = album.album.id;
    else
        target.id = album.album.id;
    // Starts as false so that an exception and a refusal meet in the one check below.
    bool accepted = false;
    try {
        if (star)
            accepted = co_await service->star(target);
        else
            accepted = co_await service->unstar(target);
    } catch (...) {
        logError(kTag, QStringLiteral("收藏失败：") + errorText(std::current_exception()));
    }
    // A refusal (false) is a failure as much as an error is.
    if (!accepted) {
        showErrorToast(operationFailedText());
        co_return false;
    }
    // Changes this coroutine's own copy. The time is this device's current time, not one returned
    // by the server.
    album.album.starred
        = star ? std::optional<QDateTime>(QDateTime::currentDateTime()) : std::nullopt;
    // A failed save is only logged: the server has already accepted the change, so the message and
    // the row still follow it.
    try {
        co_await albumDao().save(album);
    } catch (...) {
        logWarning(kTag, errorText(std::current_exception()));
    }
    showSuccessToast(star
            ? QCoreApplication::translate("SongListPage", "Added to favorites successfully")
            : QCoreApplication::translate("SongListPage", "Successfully removed"));
    // The page may have been closed meanwhile; the change on the server and in the store holds
    // without it.
    if (self)
        self->replaceAlbum(album);
    co_return true;
}

// Finds the album by id, since rows may have moved or been replaced while the server was
// answering. An album no longer in the list is skipped, and the search stops at the first match.
void AlbumsPageController::replaceAlbum(const AlbumRecord &album)
{
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows.at(row).album.id == album.album.id) {
            m_rows[row] = album;
            const QModelIndex at = index(row);
            // The whole record is replaced but only the starred role is announced. A caller that
            // changes other fields has to add their roles, or views keep showing the old values.
            Q_EMIT dataChanged(at, at, {StarredRole});
            return;
        }
    }
}
