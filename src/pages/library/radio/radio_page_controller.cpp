/*
 * Loads radio stations page by page into a list model, searches them, and turns them into songs
 * for the play queue. Scrolling and refreshing both end in loadPageOf, which alone adds rows and
 * moves the page index on. A generation number, raised by each refresh, marks the answers of
 * earlier loads as stale. Playing a row queues the loaded stations that have a web address, after
 * a mobile data question where one is needed. Stream and home page addresses pass the same check
 * before use.
 */
#include "pages/library/radio/radio_page_controller.h"

#include "core/async/detached.h"
#include "core/async/error_text.h"
#include "core/log/app_logger.h"
#include "playback/mobile_data_prompt.h"
#include "playback/play_service_bloc.h"
#include "playback/player_manager.h"
#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "service/settings/app_settings.h"
#include "views/actions/shared_actions.h"
#include "views/menus/context_menu.h"
#include "views/songs/song_list_controller.h"
#include "views/toast_host.h"

#include <QCoreApplication>
#include <QDesktopServices>

// g++ 12 may destroy temporaries of a co_await expression twice: every argument of an awaited
// call below is a named local.

namespace {

const QString kRadioTag = QStringLiteral("RadioPage");

QCoro::Task<PagedResult<RadioStation>> readStations(
    std::shared_ptr<MusicService> service, std::optional<QString> keyword, qint64 page, qint64 size)
{
    RadioStationQuery query;
    query.keyword = keyword;
    query.page = page;
    query.size = size;
    co_return co_await service->radioStations(query);
}

bool openInBrowser(const QUrl &url)
{
    return QDesktopServices::openUrl(url);
}

QString unplayableText()
{
    return QCoreApplication::translate("RadioPage", "Unsupported stream address");
}

} // namespace

// The loader and the opener are held as members, so pages and links go through replaceable
// functions; these are the defaults.
RadioPageController::RadioPageController(QObject *parent)
    : QAbstractListModel(parent)
    , m_loader(readStations)
    , m_opener(openInBrowser)
{
}

RadioPageController::~RadioPageController() = default;

int RadioPageController::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_stations.size());
}

QVariant RadioPageController::data(const QModelIndex &index, int role) const
{
    // Rejects invalid, out-of-range and child indexes, so the row below can be used unchecked.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const RadioStation &station = m_stations.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return station.name;
    case StreamUrlRole:
        return station.streamUrl;
    case HomePageUrlRole:
        return station.homePageUrl;
    case ItemIdRole:
        return station.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> RadioPageController::roleNames() const
{
    return {{NameRole, "name"}, {StreamUrlRole, "streamUrl"}, {HomePageUrlRole, "homePageUrl"},
        {ItemIdRole, "itemId"}};
}

bool RadioPageController::searchAvailable() const
{
    const std::shared_ptr<MusicService> service = currentMusicService();
    return service && service->serverType() != MusicServerType::subsonic;
}

bool RadioPageController::isWebAddress(const QString &address)
{
    const QUrl url(address.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        && !url.host().isEmpty();
}

SongRecord RadioPageController::stationToSong(const RadioStation &station)
{
    Song song;
    song.serverType = station.serverType;
    song.serverId = station.serverId;
    song.sectionId = station.sectionId;
    song.id = station.id;
    song.title = station.name;
    song.type = QStringLiteral("live-radio");
    // A station's key of its own: a station id may be a song id of the same server.
    const QString rowKey = QStringLiteral("radio_")
        + defaultRowKey(station.serverType, station.serverId, station.id);
    // The address is trimmed because isWebAddress accepts surrounding spaces that the stored one
    // may still have.
    return SongRecord(song, rowKey, std::nullopt, std::nullopt, station.streamUrl.trimmed());
}

PageInfo RadioPageController::radioPageInfo()
{
    PageInfo info;
    info.type = QStringLiteral("radio");
    return info;
}

void RadioPageController::setStatus(int status)
{
    // Signals only a real change; loadPageOf and refresh emit the signal themselves where it must
    // go out even if the status stayed the same.
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

void RadioPageController::loadMore()
{
    if (m_loading || !hasMore())
        return;
    runDetached(this, loadPage());
}

QCoro::Task<bool> RadioPageController::loadPage()
{
    if (m_loading || !hasMore())
        co_return false;
    // Taken without raising it, so a refresh started during this load makes its answer stale.
    const int generation = m_generation;
    co_return co_await loadPageOf(this, generation);
}

QCoro::Task<bool> RadioPageController::refresh(bool notify)
{
    // A new generation: the answer of a load still running is no longer this list's.
    const int generation = ++m_generation;
    // A stale load returns before clearing this flag, so it has to be cleared here or loading
    // would stay blocked.
    m_loading = false;
    m_hasMore = true;
    m_pageIndex = 1;
    // Set only for a quiet refresh; a successful load clears it, and the code after the wait does
    // so after a failure.
    m_forceRefresh = !notify;
    // A notifying refresh empties the list at once, so the full-screen busy state shows. A quiet
    // one keeps the old rows until page 1 replaces them.
    if (notify && !m_stations.isEmpty()) {
        beginResetModel();
        m_stations.clear();
        endResetModel();
        Q_EMIT rowsChanged();
    }
    QPointer<RadioPageController> self(this);
    const bool loaded = co_await loadPageOf(self, generation);
    // A newer refresh owns the flag and the status by now if the generation has moved on.
    if (self && self->m_generation == generation) {
        self->m_forceRefresh = false;
        Q_EMIT self->statusChanged();
    }
    co_return loaded;
}

// Works through `self` and not `this`, because the controller can be destroyed while the page is
// being fetched. Returns true only when the page was applied to the rows.
QCoro::Task<bool> RadioPageController::loadPageOf(
    QPointer<RadioPageController> self, int generation)
{
    // Every local of this coroutine lives at its top level (g++ 12).
    const std::shared_ptr<MusicService> service = currentMusicService();
    if (!self)
        co_return false;
    if (!service) {
        self->setStatus(PagedListStatus::error);
        co_return false;
    }
    const qint64 page = self->m_pageIndex;
    // Page 1 replaces the rows, which also removes those kept by a quiet refresh; later pages are
    // appended.
    const bool replacing = page == 1;
    self->m_loading = true;
    self->setStatus(self->m_stations.isEmpty() ? PagedListStatus::fullScreenBusying
                                               : PagedListStatus::loadingMoreBusying);
    const std::optional<QString> keyword = self->m_keyword;
    // The copy keeps the function alive in the coroutine even if the controller goes away during
    // the call.
    PageLoader loader = self->m_loader;
    const qint64 size = pageSize;
    // Still empty after the call means the loader threw; an empty page is a result and counts as
    // success.
    std::optional<PagedResult<RadioStation>> result;
    try {
        result = co_await loader(service, keyword, page, size);
    } catch (...) {
        logWarning(
            kRadioTag, QStringLiteral("加载电台失败：") + errorText(std::current_exception()));
    }
    // A stale answer is dropped without touching the loading flag, which may now belong to a newer
    // load.
    if (!self || self->m_generation != generation)
        co_return false;
    self->m_loading = false;
    // The page index and the rows stay as they were, so the next attempt asks for the same page.
    // The error takes the full screen only when there are no rows to show.
    if (!result) {
        self->setStatus(
            self->m_stations.isEmpty() ? PagedListStatus::fullScreenError : PagedListStatus::error);
        Q_EMIT self->statusChanged();
        co_return false;
    }
    if (replacing) {
        self->beginResetModel();
        self->m_stations = result->items;
        self->endResetModel();
    } else if (!result->items.isEmpty()) {
        const int from = int(self->m_stations.size());
        // The last row is inclusive: 20 stations added to 50 rows announce 50 to 69. An empty page
        // is skipped above because its range would be invalid.
        self->beginInsertRows({}, from, from + int(result->items.size()) - 1);
        self->m_stations.append(result->items);
        self->endInsertRows();
    }
    self->m_pageIndex = page + 1;
    // Compared after the rows were added: a total of 120 with 50 rows means more to load, with 120
    // rows none. A missing total counts as 0 and ends paging.
    self->m_hasMore = result->total.value_or(0) > self->m_stations.size();
    self->m_forceRefresh = false;
    self->setStatus(self->m_hasMore ? PagedListStatus::idle : PagedListStatus::noMoreLoad);
    Q_EMIT self->statusChanged();
    Q_EMIT self->rowsChanged();
    co_return true;
}

void RadioPageController::search(const QString &text)
{
    const std::optional<QString> keyword
        = text.isEmpty() ? std::nullopt : std::optional<QString>(text);
    // An index above 1 means the first page has arrived, so repeating the same search does
    // nothing; if that page failed or is still loading, the search runs again.
    if (keyword == m_keyword && m_pageIndex > 1)
        return;
    m_keyword = keyword;
    runDetached(this, refresh(true));
}

void RadioPageController::playStation(int row)
{
    runDetached(this, playStationNow(row));
}

QCoro::Task<void> RadioPageController::playStationNow(int row)
{
    // Every local of this coroutine lives at its top level (g++ 12).
    QPointer<RadioPageController> self(this);
    if (row < 0 || row >= m_stations.size())
        co_return;
    // The chosen station must itself be playable; otherwise nothing is queued, not even its
    // playable neighbours.
    if (!isWebAddress(m_stations.at(row).streamUrl)) {
        logWarning(kRadioTag, QStringLiteral("电台地址不可播放：") + m_stations.at(row).name);
        showErrorToast(unplayableText());
        co_return;
    }
    // Every loaded station in list order; one whose address is not a web one is left out.
    QList<SongRecord> songs;
    qsizetype start = 0;
    for (int i = 0; i < m_stations.size(); ++i) {
        if (!isWebAddress(m_stations.at(i).streamUrl))
            continue;
        // The start is a position in the filtered queue, not the row: if row 0 is skipped and row
        // 2 was chosen, it becomes 1.
        if (i == row)
            start = songs.size();
        songs << stationToSong(m_stations.at(i));
    }
    MobileDataPrompt *prompt = CurrentInstance<MobileDataPrompt>::find();
    bool goOn = true;
    if (MobileDataPrompt::isNeeded()) {
        // A needed question that can't be asked counts as a refusal, so playback doesn't start.
        goOn = false;
        if (prompt)
            goOn = co_await prompt->ask();
    }
    PlayServiceBloc *service = PlayServiceBloc::currentSlot();
    // The controller may have gone while the question was open. From here on only locals are used,
    // so no further check is needed.
    if (!goOn || !self || !service)
        co_return;
    const AppSettings *settings = CurrentInstance<AppSettings>::find();
    // Without app settings the queue plays in the `all` mode.
    const PlayMode mode = settings ? settings->playMode.suggestSong : PlayMode::all;
    const PageInfo info = radioPageInfo();
    const QString key = queryPair(info);
    const std::optional<qsizetype> index = start;
    std::optional<PlayQueue> queue = co_await service->buildQueue(songs, index, info, mode, key);
    PlayerManager *player = ::playerManager();
    // An empty or failed queue leaves the player untouched.
    if (queue && !queue->items.isEmpty() && player)
        co_await player->playQueue(std::move(*queue));
}

bool RadioPageController::openHomePage(const RadioStation &station) const
{
    // The menu entry checks only for a blank address, so one that isn't a web address is caught
    // here and reported to the user.
    if (!isWebAddress(station.homePageUrl)) {
        logWarning(kRadioTag, QStringLiteral("电台首页地址不可打开：") + station.name);
        showErrorToast(QCoreApplication::translate("RadioPage", "Unsupported home page address"));
        return false;
    }
    const QUrl url(station.homePageUrl.trimmed(), QUrl::StrictMode);
    // A missing opener and one that reports failure are treated alike: logged, with no toast.
    if (!m_opener || !m_opener(url)) {
        logError(QStringLiteral("CommonUtil"), QStringLiteral("链接跳转失败：no handler"));
        return false;
    }
    return true;
}

ContextMenuModel *RadioPageController::stationMenu(int row)
{
    if (row < 0 || row >= m_stations.size())
        return nullptr;
    // A copy, since the rows may be reloaded while the menu is open and `row` could then mean
    // another station.
    const RadioStation station = m_stations.at(row);
    QPointer<RadioPageController> self(this);
    ContextMenuSubmenu root;
    // The flag is false for a home page address that is empty or only spaces.
    root.entries.push_back(ContextMenuAction{QCoreApplication::translate("RadioPage", "Home Page"),
        !station.homePageUrl.trimmed().isEmpty(), [self, station] {
            if (self)
                self->openHomePage(station);
        }});
    // Captures just the station, so copying works even after the controller is gone.
    root.entries.push_back(
        ContextMenuAction{QCoreApplication::translate("RadioPage", "Copy Stream URL"), true,
            [station] { SharedActions::copyToClipboard(station.streamUrl); }});
    return ContextMenuModel::build(root, nullptr);
}
