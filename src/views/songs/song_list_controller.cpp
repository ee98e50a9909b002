/*
 * Feeds a paged song list to a view while holding only part of the songs in memory. A small mark
 * stays for each row, but the records of pages not looked at lately are let go and read again when
 * the view asks for them. Loads run as coroutines that compare `m_generation` after waiting, so an
 * answer for a replaced list is dropped. Events, the player and row actions also change rows, and
 * such changes must keep marks, page starts, selection and the selectable count in step. For
 * playback the missing pages are fetched before the queue is built.
 */
#include "views/songs/song_list_controller.h"

#include "core/async/detached.h"
#include "core/async/error_text.h"
#include "core/log/app_logger.h"
#include "core/util/heap_trimmer.h"
#include "playback/audio_queue_manager.h"
#include "playback/mobile_data_prompt.h"
#include "playback/play_service_bloc.h"
#include "playback/player_manager.h"
#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "service/settings/app_settings.h"
#include "shell/route_event.h"
#include "store/local_music.h"
#include "views/dialog_host.h"
#include "views/playlists/playlist_actions.h"
#include "views/songs/audio_station_removal.h"
#include "views/songs/song_actions.h"
#include "views/songs/song_page_source.h"
#include "views/songs/song_row_texts.h"
#include "views/toast_host.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <stdexcept>

// g++ 12 may destroy temporaries of a co_await expression twice: every argument of an awaited
// call below is a named local.

LoadMoreFooterState loadMoreFooterFromStatus(PagedListStatus::Value status)
{
    LoadMoreFooterState state;
    // Two statuses count as busy and two as failed, one of each for an empty list and one for a
    // list that already has rows. The others leave both flags at their defaults.
    state.isBusy = status == PagedListStatus::fullScreenBusying
        || status == PagedListStatus::loadingMoreBusying;
    state.isError = status == PagedListStatus::fullScreenError || status == PagedListStatus::error;
    return state;
}

SongListController::SongListController(QObject *parent)
    : QAbstractListModel(parent)
{
    // Without a bus the list still loads and plays, but does not follow changes made elsewhere.
    if (CurrentInstance<AppEventBus>::find()) {
        m_changed = appEventBus().on<SongsChangedEvent>(this, [this](const SongsChangedEvent &e) {
            if (e.songs)
                updateSongs(*e.songs);
        });
        m_deleted = appEventBus().on<SongsDeletedEvent>(
            this, [this](const SongsDeletedEvent &e) { removeSongsByItemId(e.itemIds); });
    }
    if (PlayerManager *player = ::playerManager())
        followPlayer(*player);
    if (CurrentInstance<AppEventBus>::find()) {
        // Any change of route ends the selection. `toggleMultiSelect` also clears the selected
        // rows, so the mode has to be tested first or a route change would switch it on.
        m_routes = appEventBus().on<RouteEvent>(this, [this](const RouteEvent &) {
            if (m_selectionMode)
                toggleMultiSelect();
        });
    }
    // The list answers its own signal, so a menu only has to know the song's id. The hash finds
    // candidates cheaply; where the record is held the real id confirms it, and where its page was
    // let go the hash alone decides.
    connect(this, &SongListController::songAction, this, [this](int action, const QString &id) {
        const size_t hash = qHash(id);
        for (int row = 0; row < count(); ++row) {
            const SongRecord *song = record(row);
            if (m_marks[row].itemId == hash && (!song || song->id == id)) {
                handleRowAction(action, row);
                return;
            }
        }
        // The row may already be gone when the signal arrives, yet the list still has to be read
        // again; -1 says that there is no row.
        if (action == SongListAction::removeMissingFiles)
            handleRowAction(action, -1);
    });
}

SongListController::~SongListController() = default;

int SongListController::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

// What has to be known about a row even while its record is not held. Hashes stand in for the two
// ids to keep a mark small: `key` comes from `_id`, `itemId` from `id`. Whenever a record changes,
// its mark must be made again here.
SongListController::RowMark SongListController::markOf(const SongRecord &song)
{
    return RowMark{qHash(song._id), qHash(song.id), song.missing, song.playCount >= 1};
}

int SongListController::pageIndexOf(int row) const
{
    // With pages starting at 0, 50 and 100, row 70 finds the page at 100 as the first one beyond
    // it and steps back to index 1. With starts 0, 50 and 50, row 50 gives the last page, because
    // the one before it is empty.
    if (row < 0 || row >= count())
        return -1;
    // The last page that starts at or before the row (an emptied page starts where the next
    // one does).
    const auto after = std::upper_bound(m_pages.cbegin(), m_pages.cend(), row,
        [](int r, const Page &page) { return r < page.first; });
    return int(after - m_pages.cbegin()) - 1;
}

int SongListController::pageIndexBySerial(quint64 serial) const
{
    // Serials go on counting when the rows are cleared, so a serial remembered from before a
    // reload matches no page. That is why coroutines carry a serial over an await and not an
    // index.
    for (int i = 0; i < int(m_pages.size()); ++i) {
        if (m_pages[i].serial == serial)
            return i;
    }
    return -1;
}

// Null has two meanings: the row does not exist, or its page was let go. Callers that care must
// look at the mark. The pointer leads into the page's own list, so it must not be kept over an
// await or over a change to the rows.
const SongRecord *SongListController::record(int row) const
{
    const int index = pageIndexOf(row);
    if (index < 0)
        return nullptr;
    const Page &page = m_pages[index];
    const int offset = row - page.first;
    if (!page.loaded || offset < 0 || offset >= page.rows.size())
        return nullptr;
    return &page.rows.at(offset);
}

const SongRecord &SongListController::song(int row) const
{
    // A static empty record lets the method return a reference when nothing is held; it has to
    // outlive the call.
    static const SongRecord none;
    const SongRecord *found = record(row);
    return found ? *found : none;
}

// Skips pages that were let go, so the answer can be shorter than `count()`. `buildQueue` relies
// on that difference to see that it has to read again.
QList<SongRecord> SongListController::songs() const
{
    QList<SongRecord> all;
    all.reserve(loadedCount());
    for (const Page &page : m_pages) {
        if (page.loaded)
            all << page.rows;
    }
    return all;
}

int SongListController::loadedCount() const
{
    int held = 0;
    for (const Page &page : m_pages) {
        if (page.loaded)
            held += int(page.rows.size());
    }
    return held;
}

int SongListController::firstUnplayedRow() const
{
    // Works on the marks alone, so an unplayed song is found even in a page whose records are not
    // in memory, and nothing has to be read.
    for (int row = 0; row < count(); ++row) {
        if (!m_marks[row].played)
            return row;
    }
    return -1;
}

// Sends no signals and leaves the paging state alone: it belongs between `beginResetModel` and
// `endResetModel`, and the caller sets total, page number and status itself.
void SongListController::clearRows()
{
    m_marks.clear();
    m_pages.clear();
    m_requested.clear();
    m_selectable = 0;
    m_selected.clear();
}

void SongListController::appendPage(
    QList<SongRecord> rows, qint64 number, qint64 size, bool readable)
{
    // The caller announces the new rows to the view. `first` is taken before the marks are added,
    // while `count()` still is the end of the old list. The rows are moved in last, since the
    // count, the marks and the selectable number are read from them.
    Page page;
    page.serial = m_nextSerial++;
    page.number = number;
    page.size = size;
    page.first = count();
    page.count = int(rows.size());
    // False for rows that were handed over directly: they have no page to be read from again, so
    // `releaseFarPages` must keep them.
    page.readable = readable;
    // A new page counts as just read; otherwise it could be let go before the view has looked at
    // it.
    page.lastRead = m_reads;
    m_marks.reserve(m_marks.size() + rows.size());
    for (const SongRecord &song : std::as_const(rows))
        m_marks.push_back(markOf(song));
    m_selectable += countSelectable(rows);
    page.rows = std::move(rows);
    m_pages.push_back(std::move(page));
}

void SongListController::requestPage(int pageIndex) const
{
    // Called for role after role while a page is missing, so a page that is held, being read or
    // already asked for is passed over at once.
    const Page &page = m_pages[pageIndex];
    if (page.loaded || page.reading || m_requested.contains(page.serial))
        return;
    // One queued call serves all pages asked for until it runs. Further pages only join the list,
    // and their reads start together.
    m_requested << page.serial;
    if (m_readScheduled)
        return;
    // Not from within data(): the read may end at once and change the rows the view reads.
    m_readScheduled = true;
    auto *self = const_cast<SongListController *>(this);
    QMetaObject::invokeMethod(
        self, [self] { self->startRequestedReads(); }, Qt::QueuedConnection);
}

void SongListController::startRequestedReads()
{
    m_readScheduled = false;
    // Takes the whole list out before any read starts, so a request that comes in meanwhile goes
    // into a fresh list and schedules its own call.
    const QList<quint64> serials = std::exchange(m_requested, {});
    for (quint64 serial : serials) {
        const int index = pageIndexBySerial(serial);
        if (index < 0 || m_pages[index].loaded || m_pages[index].reading)
            continue;
        // Set before the coroutine starts, so the view can ask for the page as often as it likes
        // without a second read. `readPageAgain` clears it when the answer comes.
        m_pages[index].reading = true;
        runDetached(this, readPageAgain(this, m_generation, serial));
    }
}

namespace {

// One page through `loader`; nothing (and a warning in the log) when it fails.
QCoro::Task<std::optional<PagedResult<SongRecord>>> readSongPage(
    SongListController::PageLoader loader, qint64 page, qint64 size)
{
    // Turns an exception into an empty answer, so the callers have one path on which they reset
    // their flags.
    try {
        co_return co_await loader(page, size);
    } catch (...) {
        logWarning(QStringLiteral("SongListController"),
            QStringLiteral("加载歌曲失败：") + errorText(std::current_exception()));
    }
    co_return std::nullopt;
}

} // namespace

QCoro::Task<void> SongListController::readPageAgain(
    QPointer<SongListController> self, int generation, quint64 serial)
{
    // Number and size are copied before the await because the page may be gone afterwards. The
    // size is the one the page was first read with: page 3 at 50 rows is another slice than page 3
    // at 100, so the list's present page size would bring the wrong songs.
    const int index = self->pageIndexBySerial(serial);
    const qint64 number = self->m_pages[index].number;
    const qint64 size = self->m_pages[index].size;
    // The copy keeps the loader's captures alive even if `setSource` replaces `m_loader` during
    // the read.
    PageLoader loader = self->m_loader;
    std::optional<PagedResult<SongRecord>> result = co_await readSongPage(loader, number, size);
    // `self` is tested before it is used: the list may have been destroyed while the read was
    // waiting. A different generation means the rows were replaced, and the answer no longer fits
    // them.
    if (!self || self->m_generation != generation)
        co_return;
    const int now = self->pageIndexBySerial(serial);
    if (now < 0)
        co_return;
    self->m_pages[now].reading = false;
    // A failed read leaves the rows empty; the view's next look at them asks again.
    if (result)
        self->takePageAgain(now, std::move(result->items));
}

void SongListController::takePageAgain(int pageIndex, QList<SongRecord> rows)
{
    // The store may have changed since the page was first read: rows it no longer answers go,
    // rows it answers beyond the old count come in at the page's end.
    const int had = m_pages[pageIndex].count;
    const int first = m_pages[pageIndex].first;
    const int got = int(rows.size());
    if (got < had) {
        // From the back, so the rows still to be removed keep their numbers. A page at 100 that
        // had 50 rows and now gets 47 loses 149, 148 and 147.
        for (int row = first + had - 1; row >= first + got; --row)
            removeRowAt(row);
    } else if (got > had) {
        // Only the surplus goes in: had 50, got 52 inserts the last two songs at the old end of
        // the page.
        insertRowsAt(first + had, pageIndex, rows.mid(had));
    }
    Page &page = m_pages[pageIndex];
    page.rows = std::move(rows);
    page.loaded = true;
    page.lastRead = m_reads;
    for (int i = 0; i < page.count; ++i) {
        RowMark &mark = m_marks[page.first + i];
        // Compares the old mark with the new record, so it must run before the mark is
        // overwritten. A row that was missing and is back adds 1, one that went missing takes 1
        // away; rows just inserted have matching marks and add 0.
        m_selectable += int(mark.missing) - int(page.rows.at(i).missing);
        mark = markOf(page.rows.at(i));
    }
    if (page.count > 0)
        rowsDataChanged(page.first, page.first + page.count - 1);
    if (got != had) {
        Q_EMIT rowsChanged();
        Q_EMIT selectionChanged();
    }
    // Comes last, when the page has its records and a fresh `lastRead`, so making room for it does
    // not let go of this same page.
    releaseFarPages();
}

void SongListController::releaseFarPages()
{
    // Without a loader nothing could be read again, so all records stay.
    if (!m_loader)
        return;
    int held = loadedCount();
    if (held <= kHeldRows)
        return;
    // Never one of the last pages the view read: what it shows stays, whatever else it reads.
    QList<int> old;
    for (int i = 0; i < int(m_pages.size()); ++i) {
        const Page &page = m_pages[i];
        // A page qualifies only if it holds rows, can be read again and was last read long enough
        // ago. `lastRead` is a past value of `m_reads`, so the unsigned difference cannot wrap: 40
        // reads now and 33 then give 7.
        if (page.loaded && page.readable && page.count > 0
            && m_reads - page.lastRead >= quint64(kRecentPages))
            old << i;
    }
    // Oldest reads first, and the loop below stops as soon as the limit is met, so no more pages
    // go than needed.
    std::sort(old.begin(), old.end(),
        [this](int a, int b) { return m_pages[a].lastRead < m_pages[b].lastRead; });
    bool released = false;
    for (int i : std::as_const(old)) {
        if (held <= kHeldRows)
            break;
        Page &page = m_pages[i];
        held -= int(page.rows.size());
        // Assigning a new list gives the buffer back, whereas `clear()` may keep its capacity.
        // Count and marks stay, so row numbers, selection and scroll position are not affected and
        // the view needs no signal.
        page.rows = QList<SongRecord>();
        page.loaded = false;
        released = true;
    }
    if (released)
        requestHeapTrim(); // the songs' strings lie spread over the heap
}

// Keeps everything that counts rows in step: the page's rows and count, the starts of later pages,
// the selectable number, the marks and the selection. Total and `rowsChanged` are left to the
// caller, which may remove several rows in a run.
void SongListController::removeRowAt(int row)
{
    const int index = pageIndexOf(row);
    if (index < 0)
        return;
    beginRemoveRows({}, row, row);
    Page &page = m_pages[index];
    if (page.loaded)
        page.rows.removeAt(row - page.first);
    --page.count;
    // Later pages now start one row earlier; without this `pageIndexOf` would look into the wrong
    // page.
    for (int i = index + 1; i < int(m_pages.size()); ++i)
        --m_pages[i].first;
    // Has to read the mark before it is erased in the next step.
    if (!m_marks[row].missing)
        --m_selectable;
    m_marks.erase(m_marks.begin() + row);
    endRemoveRows();
    // The selection holds row numbers, so it shifts as well: with 2, 5 and 8 selected, removing
    // row 5 leaves 2 and 7.
    m_selected.removeOne(row);
    for (int &selected : m_selected) {
        if (selected > row)
            --selected;
    }
}

// `row` must be the end of page `pageIndex`: the records are appended to that page, and only the
// pages after it are moved.
void SongListController::insertRowsAt(int row, int pageIndex, const QList<SongRecord> &rows)
{
    if (rows.isEmpty())
        return;
    const int n = int(rows.size());
    beginInsertRows({}, row, row + n - 1);
    std::vector<RowMark> marks;
    for (const SongRecord &song : rows)
        marks.push_back(markOf(song));
    m_marks.insert(m_marks.begin() + row, marks.cbegin(), marks.cend());
    m_selectable += countSelectable(rows);
    Page &page = m_pages[pageIndex];
    if (page.loaded)
        page.rows.append(rows);
    page.count += n;
    for (int i = pageIndex + 1; i < int(m_pages.size()); ++i)
        m_pages[i].first += n;
    endInsertRows();
    // Rows at or beyond the insertion point move down: with three rows inserted at 150, a selected
    // 150 becomes 153 and 149 stays.
    for (int &selected : m_selected) {
        if (selected >= row)
            selected += n;
    }
}

QVariant SongListController::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const int row = index.row();
    const int pageIndex = pageIndexOf(row);
    // Counts changes from one page to another, not calls, because a view asks for many roles of
    // the same page in a row. Looking at pages A, A, B, A counts as three reads, which makes
    // `lastRead` a measure of how many page changes ago a page was seen.
    if (m_pages[pageIndex].serial != m_lastRead) {
        m_lastRead = m_pages[pageIndex].serial;
        ++m_reads;
    }
    m_pages[pageIndex].lastRead = m_reads;
    const RowMark &mark = m_marks[row];
    // Compared by hash so that it also works for a page that was let go. The empty test keeps rows
    // from being shown as current while nothing plays.
    const bool current = !m_currentSongId.isEmpty() && mark.key == qHash(m_currentSongId);
    const SongRecord *held = record(row);
    if (!held) {
        // A page let go: read again, empty until then.
        requestPage(pageIndex);
        // Whatever the mark, the player state and the selection can tell is answered correctly
        // even now. The other named roles get an empty value of their usual type, so a QML binding
        // to a string or bool does not receive an undefined value.
        switch (role) {
        case MissingRole:
            return mark.missing;
        case PlayedRole:
            return mark.played;
        case CurrentRole:
            return current;
        case PlayingRole:
            return current && m_playing;
        case SelectedRole:
            return m_selected.contains(row);
        case DiscRole:
            return 0;
        case FavouriteRole:
        case DownloadedRole:
        case UnknownDurationRole:
            return false;
        case LabelRole:
            // A plain list's label can be made from the row number with an empty record; in album
            // mode it stays blank until the real one is back.
            return m_albumMode ? QString() : songRowLabel(SongRecord{}, row, false);
        case Qt::DisplayRole:
        case TitleRole:
        case SubtitleRole:
        case BadgeRole:
        case ArtistsAlbumRole:
        case ItemIdRole:
        case RowKeyRole:
        case DurationRole:
            return QString();
        default:
            return {};
        }
    }
    const SongRecord &song = *held;
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return song.title;
    case SubtitleRole:
        return song.subtitle.value_or(QString());
    case LabelRole:
        return songRowLabel(song, row, m_albumMode);
    case DiscRole:
        // 0 stands for no disc: outside album mode, without a disc number, or with one that is not
        // positive.
        return m_albumMode && song.discNumber && *song.discNumber > 0 ? int(*song.discNumber) : 0;
    case BadgeRole:
        return songInfoBadgeText(song, m_localMode);
    case ArtistsAlbumRole:
        return songArtistsAlbumText(song);
    case FavouriteRole:
        return m_showFavouriteMark && song.starred.has_value();
    case DownloadedRole:
        return songHasLocalFile(song);
    case MissingRole:
        return song.missing;
    case UnknownDurationRole:
        return songHasUnknownDuration(song);
    case PlayedRole:
        return song.playCount >= 1;
    case CurrentRole:
        return current;
    case PlayingRole:
        return current && m_playing;
    case SelectedRole:
        return m_selected.contains(row);
    case ItemIdRole:
        return song.id;
    case RowKeyRole:
        return song._id;
    case DurationRole:
        return songDurationText(song);
    default:
        return {};
    }
}

QHash<int, QByteArray> SongListController::roleNames() const
{
    // These names are what delegates bind to, so renaming one breaks QML without a compile error.
    // They replace the base class's names, which leaves Qt::DisplayRole without one in QML.
    return {
        {TitleRole, "title"},
        {SubtitleRole, "subtitle"},
        {LabelRole, "label"},
        {DiscRole, "disc"},
        {BadgeRole, "badge"},
        {ArtistsAlbumRole, "artistsAlbum"},
        {FavouriteRole, "favourite"},
        {DownloadedRole, "downloaded"},
        {MissingRole, "missing"},
        {UnknownDurationRole, "unknownDuration"},
        {PlayedRole, "played"},
        {CurrentRole, "current"},
        {PlayingRole, "playing"},
        {SelectedRole, "selected"},
        {ItemIdRole, "itemId"},
        {RowKeyRole, "rowKey"},
        {DurationRole, "durationText"},
    };
}

bool SongListController::canFetchMore(const QModelIndex &parent) const
{
    // A failed load stops the automatic paging, otherwise a view standing at its end would repeat
    // the failing request again and again. `loadMore` does not look at the status and so serves as
    // the retry.
    return !parent.isValid() && m_loader && m_hasMore && !m_loading
        && m_status != PagedListStatus::error && m_status != PagedListStatus::fullScreenError;
}

void SongListController::fetchMore(const QModelIndex &parent)
{
    if (canFetchMore(parent))
        runDetached(this, loadPage(this, m_generation));
}

void SongListController::loadMore()
{
    // An empty list may try again even when `m_hasMore` is false.
    if (m_loader && !m_loading && (m_hasMore || m_marks.empty()))
        runDetached(this, loadPage(this, m_generation));
}

void SongListController::setRows(QList<SongRecord> rows)
{
    // A load still running will see the new number and drop its answer without touching
    // `m_loading`, which is why the flag has to be reset here.
    ++m_generation;
    m_loader = {};
    m_loading = false;
    beginResetModel();
    clearRows();
    const qint64 size = rows.size();
    appendPage(std::move(rows), 1, size, false);
    endResetModel();
    m_total = count();
    m_hasMore = false;
    setStatus(PagedListStatus::noMoreLoad);
    Q_EMIT rowsChanged();
    Q_EMIT selectionChanged();
}

void SongListController::setFirstPage(QList<SongRecord> rows, PageLoader loader, qint64 pageSize)
{
    // Must come first, as `setRows` clears the loader and marks the list as complete. The given
    // rows count as page 1, so paging goes on at 2. They stay in memory, having been added as not
    // readable.
    setRows(std::move(rows));
    m_loader = std::move(loader);
    m_pageSize = pageSize;
    m_page = 2;
    m_total.reset();
    m_hasMore = true;
    setStatus(PagedListStatus::idle);
    Q_EMIT rowsChanged();
}

void SongListController::setSource(PageLoader loader, qint64 pageSize)
{
    // Changes only where the songs come from. The old rows and the page number remain until
    // `reload` starts the list again.
    ++m_generation;
    m_loader = std::move(loader);
    m_pageSize = pageSize;
    m_loading = false;
}

QCoro::Task<void> SongListController::reload()
{
    const int generation = ++m_generation;
    // The paging starts again before the view hears of the empty list: a view that asks for
    // more while the rows go (it is at its end then) would otherwise load the old next page
    // under the new keyword or filter, and this reload would find a load running.
    m_page = 1;
    m_total.reset();
    m_hasMore = bool(m_loader);
    m_loading = true;
    beginResetModel();
    clearRows();
    endResetModel();
    Q_EMIT rowsChanged();
    Q_EMIT selectionChanged();
    // `loadPage` returns at once while `m_loading` is set, so the block that held off the view
    // during the reset has to be lifted before it is called.
    m_loading = false;
    if (!m_loader) {
        setStatus(PagedListStatus::noMoreLoad);
        co_return;
    }
    co_await loadPage(this, generation);
}

QCoro::Task<void> SongListController::loadPage(QPointer<SongListController> self, int generation)
{
    // The list comes in as a guarded pointer instead of `this`, so it can be tested after the
    // await. The `m_loading` test allows one page load at a time.
    if (!self || !self->m_loader || self->m_loading)
        co_return;
    self->m_loading = true;
    // Decides between the full-screen and the footer form of the busy and error statuses. It is
    // kept from before the read so both fit the same view.
    const bool first = self->m_marks.empty();
    self->setStatus(
        first ? PagedListStatus::fullScreenBusying : PagedListStatus::loadingMoreBusying);
    const qint64 page = self->m_page;
    const qint64 size = self->m_pageSize;
    PageLoader loader = self->m_loader; // the list may change its source meanwhile
    // If the generation differs afterwards, nothing is touched, `m_loading` included: whoever
    // raised it has already reset the flag, and a newer load may own it by now.
    std::optional<PagedResult<SongRecord>> result = co_await readSongPage(loader, page, size);
    // A reload or another source since this page was asked for: it is not this list's any more.
    if (!self || self->m_generation != generation)
        co_return;
    // `m_page` has not moved yet, so the next try asks for the same page again.
    if (!result) {
        self->m_loading = false;
        self->setStatus(first ? PagedListStatus::fullScreenError : PagedListStatus::error);
        co_return;
    }
    // The paging state moves on before the rows go in: a view that asks for more while it
    // takes them in asks for the next page, never this one again.
    self->m_total = result->total;
    self->m_hasMore = result->hasMore();
    self->m_page = page + 1;
    if (!result->items.isEmpty()) {
        // An empty page must skip this, because `beginInsertRows` needs a range of at least one
        // row. With 50 rows held and 50 new ones the range is 50 to 99.
        const int from = self->count();
        self->beginInsertRows({}, from, from + int(result->items.size()) - 1);
        self->appendPage(std::move(result->items), page, size, true);
        self->endInsertRows();
        self->releaseFarPages();
    }
    self->m_loading = false;
    self->setStatus(self->m_hasMore ? PagedListStatus::idle : PagedListStatus::noMoreLoad);
    Q_EMIT self->rowsChanged();
    Q_EMIT self->selectionChanged(); // the all-selected flag counts the rows
}

int SongListController::totalCount() const
{
    // A total from the server counts only while it is larger than the rows here: 120 with 50 rows
    // gives 120, 40 with 50 rows gives 50. Without one the rows are the total.
    return int(m_total && *m_total > count() ? *m_total : count());
}

int SongListController::rowOfSong(const QString &rowKey) const
{
    if (rowKey.isEmpty())
        return -1;
    // The hash goes first because it is there for every row; the real key confirms it where the
    // record is held. For a page that was let go the hash has to do. The first match wins.
    const size_t hash = qHash(rowKey);
    for (int i = 0; i < count(); ++i) {
        if (m_marks[i].key != hash)
            continue;
        const SongRecord *song = record(i);
        if (!song || song->_id == rowKey)
            return i;
    }
    return -1;
}

QList<SongRecord> SongListController::selectedSongs() const
{
    // Gives only the songs in memory, in the order they were selected. A caller that needs the
    // whole selection has to await `readSelectedSongs`.
    QList<SongRecord> songs;
    for (int row : m_selected) {
        if (const SongRecord *song = record(row))
            songs << *song;
    }
    return songs;
}

QCoro::Task<QList<SongRecord>> SongListController::readSelectedSongs()
{
    QPointer<SongListController> self(this);
    const int generation = m_generation;
    // The pages let go that hold a selected row, read again without being held.
    QList<quint64> serials;
    // Two selected rows of the same page need one read, so each serial is noted once.
    for (int row : std::as_const(m_selected)) {
        const int index = pageIndexOf(row);
        if (index >= 0 && !m_pages[index].loaded && !serials.contains(m_pages[index].serial))
            serials << m_pages[index].serial;
    }
    QHash<quint64, QList<SongRecord>> read;
    PageLoader loader = m_loader;
    for (quint64 serial : std::as_const(serials)) {
        const int index = self->pageIndexBySerial(serial);
        if (index < 0 || !loader)
            continue;
        const qint64 number = self->m_pages[index].number;
        const qint64 size = self->m_pages[index].size;
        std::optional<PagedResult<SongRecord>> result = co_await readSongPage(loader, number, size);
        // After a reload the selected row numbers belong to other songs, so an empty list is
        // answered rather than wrong ones.
        if (!self || self->m_generation != generation)
            co_return {};
        if (result)
            read.insert(serial, result->items);
    }
    QList<SongRecord> songs;
    // Walks the selection as it is now, not as it was before the reads. A record that came back
    // meanwhile is preferred to the separate read.
    for (int row : std::as_const(self->m_selected)) {
        if (const SongRecord *song = self->record(row)) {
            songs << *song;
            continue;
        }
        const int index = self->pageIndexOf(row);
        if (index < 0)
            continue;
        const QList<SongRecord> rows = read.value(self->m_pages[index].serial);
        const int offset = row - self->m_pages[index].first;
        // A page that failed or now answers fewer rows has nothing at this offset and the song is
        // left out, so the answer can be shorter than the selection.
        if (offset < rows.size())
            songs << rows.at(offset);
    }
    co_return songs;
}

void SongListController::toggleMultiSelect()
{
    m_selectionMode = !m_selectionMode;
    // The rows are redrawn only if some were selected. Entering the mode changes no row, just the
    // mode itself.
    if (!m_selectionMode && !m_selected.isEmpty()) {
        m_selected.clear();
        allRowsChanged({SelectedRole});
    }
    Q_EMIT selectionChanged();
}

void SongListController::toggleRow(int row)
{
    // Missing songs cannot be selected, the same rule `selectAll` and the selectable count follow;
    // breaking it would upset the all-selected comparison.
    if (row < 0 || row >= count() || m_marks[row].missing)
        return;
    // `removeOne` tells whether the row was selected, so one call both tests and deselects.
    if (!m_selected.removeOne(row))
        m_selected << row;
    rowsDataChanged(row, row, {SelectedRole});
    Q_EMIT selectionChanged();
}

int SongListController::countSelectable(const QList<SongRecord> &rows)
{
    return int(
        std::count_if(rows.cbegin(), rows.cend(), [](const SongRecord &s) { return !s.missing; }));
}

void SongListController::selectAll()
{
    // Works as a switch: of 10 rows with 2 missing, 8 can be selected. If 8 are, the selection is
    // cleared, otherwise it is built anew from those 8, in row order.
    if (m_selected.size() == selectableCount()) {
        m_selected.clear();
    } else {
        m_selected.clear();
        for (int i = 0; i < count(); ++i) {
            if (!m_marks[i].missing)
                m_selected << i;
        }
    }
    allRowsChanged({SelectedRole});
    Q_EMIT selectionChanged();
}

bool SongListController::isAllSelected() const
{
    const int selectable = selectableCount();
    // Without the first test a list with nothing to select would count as fully selected, since 0
    // equals 0.
    return selectable > 0 && m_selected.size() == selectable;
}

void SongListController::setMode(bool &field, bool on, const QList<int> &roles)
{
    // Setting the same value again sends no signal. `field` is the member itself, passed by
    // reference, and `roles` are those whose values depend on it; an empty list means that no row
    // has to be redrawn.
    if (field == on)
        return;
    field = on;
    if (!roles.isEmpty())
        allRowsChanged(roles);
    Q_EMIT modeChanged();
}

void SongListController::setAlbumMode(bool on)
{
    setMode(m_albumMode, on, {LabelRole, DiscRole});
}

void SongListController::setLocalMode(bool on)
{
    setMode(m_localMode, on, {BadgeRole});
}

void SongListController::setShowFavouriteMark(bool on)
{
    setMode(m_showFavouriteMark, on, {FavouriteRole});
}

void SongListController::setRemovable(bool on)
{
    setMode(m_removable, on, {});
}

void SongListController::setCurrent(const QString &rowKey, bool playing)
{
    if (m_currentSongId == rowKey && m_playing == playing)
        return;
    // The old row must be looked up before the key is replaced. Only the old and the new row are
    // redrawn, and one row that is both is redrawn once.
    const int before = rowOfSong(m_currentSongId);
    m_currentSongId = rowKey;
    m_playing = playing;
    const int after = rowOfSong(rowKey);
    const QList<int> roles{CurrentRole, PlayingRole};
    if (before >= 0)
        rowsDataChanged(before, before, roles);
    if (after >= 0 && after != before)
        rowsDataChanged(after, after, roles);
    Q_EMIT currentChanged();
}

void SongListController::followPlayer(PlayerManager &player)
{
    // Dropping the earlier connections lets the list move to another player without hearing two of
    // them.
    disconnect(m_playerItem);
    disconnect(m_playerPlaying);
    QPointer<PlayerManager> guard(&player);
    auto update = [this, guard] {
        if (!guard)
            return;
        const std::optional<AudioInfo> item = guard->currentItem();
        // A list of a kind marks its row only while the running queue is its own.
        const std::optional<PlayQueue> &queue = guard->queueManager()->queue();
        // `playList` gives its queue the same `queryPair` key, so the comparison tells whether
        // this list started the queue. A list without a source has no kind to compare and marks
        // the song wherever it was started.
        const bool ours = !m_source || (queue && queue->id == queryPair(m_source->pageInfo()));
        setCurrent(item && ours ? item->id : QString(), m_playing);
    };
    m_playerItem = connect(&player, &PlayerManager::currentItemChanged, this, update);
    // Only the play state changes here, so the key already set is passed again. The call to
    // `update` at the end catches up with a song that was playing before the list connected.
    m_playerPlaying = connect(&player, &PlayerManager::playingChanged, this,
        [this](bool playing) { setCurrent(m_currentSongId, playing); });
    update();
}

void SongListController::updateSongs(const QList<SongRecord> &songs)
{
    for (const SongRecord &changed : songs) {
        // Records this list does not show are ignored, so an event can go to every open list.
        const int row = rowOfSong(changed._id);
        if (row < 0)
            continue;
        const SongRecord *held = record(row);
        RowMark &mark = m_marks[row];
        // Needs the old mark, so it comes before the new one is made. Mark and count are updated
        // even when the record is not held, because no later step would do it until the page is
        // read.
        m_selectable += int(mark.missing) - int(changed.missing);
        mark = markOf(changed);
        if (!held)
            continue; // its page is read again from the store when shown
        SongRecord merged = changed;
        // A changed row read without its local row keeps the one shown.
        if (!merged.localInfo)
            merged.localInfo = held->localInfo;
        if (!merged.cachedFilePath)
            merged.cachedFilePath = held->cachedFilePath;
        if (!merged.cachedFileExtension)
            merged.cachedFileExtension = held->cachedFileExtension;
        const int index = pageIndexOf(row);
        m_pages[index].rows[row - m_pages[index].first] = merged;
        rowsDataChanged(row, row);
    }
}

void SongListController::removeSongsByItemId(const QStringList &itemIds)
{
    const QSet<QString> ids(itemIds.cbegin(), itemIds.cend());
    QSet<size_t> hashes;
    for (const QString &id : ids)
        hashes.insert(qHash(id));
    bool removed = false;
    // Backwards, so that removing a row does not move those still to be looked at.
    for (int row = count() - 1; row >= 0; --row) {
        const SongRecord *song = record(row);
        // Where the record is held its real id decides; otherwise the hash stored in the mark
        // does.
        if (song ? !ids.contains(song->id) : !hashes.contains(m_marks[row].itemId))
            continue;
        removeRowAt(row);
        // The total follows each removed row but does not go below 0; a total not yet known stays
        // unknown.
        if (m_total && *m_total > 0)
            --*m_total;
        removed = true;
    }
    if (!removed)
        return;
    // The labels count the rows.
    allRowsChanged({LabelRole});
    Q_EMIT rowsChanged();
    Q_EMIT selectionChanged();
}

void SongListController::setStatus(Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

void SongListController::rowsDataChanged(int first, int last, const QList<int> &roles)
{
    // In Qt an empty role list means that all roles may have changed.
    Q_EMIT dataChanged(index(first), index(last), roles);
}

void SongListController::allRowsChanged(const QList<int> &roles)
{
    // An empty list has no valid range to report: it would run from 0 to -1.
    if (!m_marks.empty())
        rowsDataChanged(0, count() - 1, roles);
}

namespace {
const PageInfo &noPageInfo()
{
    static const PageInfo none;
    return none;
}

// Kinds whose whole list is read before it plays; the others (and smart playlists) play at
// most 500 songs.
bool playsWholeList(const PageInfo &info)
{
    static const QStringList whole{QStringLiteral("local_music"), QStringLiteral("starred_music"),
        QStringLiteral("album"), QStringLiteral("artist_song"), QStringLiteral("suggest"),
        QStringLiteral("search"), QStringLiteral("radio")};
    return whole.contains(info.type) || (info.type == u"song_list" && !info.isSmartPlaylist);
}
} // namespace

void SongListController::setPageInfo(
    const PageInfo &pageInfo, PlayMode playMode, bool embedded, bool startLoading)
{
    m_source = std::make_shared<SongPageSource>(pageInfo);
    m_playMode = playMode;
    m_embedded = embedded;
    // The loader holds the source weakly, so replacing `m_source` really lets the old one go. Once
    // locked, the source stays alive until its query has answered.
    std::weak_ptr<SongPageSource> weak = m_source;
    setSource(
        [weak](qint64 page, qint64 size) -> QCoro::Task<PagedResult<SongRecord>> {
            std::shared_ptr<SongPageSource> source = weak.lock();
            if (!source)
                co_return PagedResult<SongRecord>{{}, 0, page, 0};
            std::optional<PagedResult<SongRecord>> answer
                = co_await SongPageSource::query(source, page, size);
            // A kind without a query ends the paging.
            co_return answer ? *answer : PagedResult<SongRecord>{{}, 0, page, 0};
        },
        m_source->pageSize);
    const QString &type = pageInfo.type;
    // The kind of list decides the modes: a list of favourites needs no favourite mark on each
    // row, and songs can be removed only from an ordinary playlist, not from a smart one.
    setAlbumMode(type == u"album");
    setLocalMode(type == u"local_music");
    setShowFavouriteMark(type != u"starred_music");
    setRemovable(type == u"song_list" && !pageInfo.isSmartPlaylist);
    Q_EMIT playModeChanged();
    if (startLoading) {
        QPointer<SongListController> self(this);
        // The first load starts 200 ms later from the event loop. With `this` as the timer's
        // context, a list destroyed before then never starts it.
        QTimer::singleShot(200, this, [self] {
            if (self)
                runDetached(self, self->reload());
        });
    }
}

const PageInfo &SongListController::pageInfo() const
{
    return m_source ? m_source->pageInfo() : noPageInfo();
}

PageInfo &SongListController::pageInfo()
{
    // Creates a source on first use so that a caller's changes have somewhere to go. It sets no
    // loader, so this alone does not make the list load.
    if (!m_source)
        m_source = std::make_shared<SongPageSource>(PageInfo{});
    return m_source->pageInfo();
}

void SongListController::setPlayMode(PlayMode mode)
{
    if (m_playMode == mode)
        return;
    m_playMode = mode;
    Q_EMIT playModeChanged();
}

void SongListController::setPlayModeValue(int mode)
{
    // The range is tested before the cast, so a number from QML outside the modes is ignored
    // instead of becoming an enum value that no code expects.
    if (mode >= int(PlayMode::all) && mode <= int(PlayMode::one))
        setPlayMode(PlayMode(mode));
}

void SongListController::play(int row)
{
    // A negative row asks for the whole list from its start, which differs from row 0: no song is
    // then named as the one to begin with.
    runDetached(this, playList(row < 0 ? std::nullopt : std::optional<int>(row)));
}

QCoro::Task<void> SongListController::playList(std::optional<int> row)
{
    QPointer<SongListController> self(this);
    // An empty list still goes on when its source has folders, since songs may come from those.
    if (m_marks.empty() && (!m_source || m_source->folders().isEmpty()))
        co_return;
    MobileDataPrompt *prompt = CurrentInstance<MobileDataPrompt>::find();
    bool goOn = true;
    // Local music needs no connection and is never asked about. If the question is needed but
    // there is no prompt to ask it, playing stops without a message.
    if (pageInfo().type != u"local_music" && MobileDataPrompt::isNeeded()) {
        goOn = false;
        if (prompt)
            goOn = co_await prompt->ask();
    }
    if (!goOn || !self)
        co_return;
    // Audio and notification permissions are always granted on the desktop.
    const PageInfo info = pageInfo();
    // Key, mode and page are copied before the next await, so a change to the list while the queue
    // is being built does not mix two lists.
    const QString key = queryPair(info);
    const PlayMode mode = m_playMode;
    const bool loadAll = m_hasMore;
    std::optional<PlayQueue> queue = co_await buildQueue(loadAll, row, info, mode, key);
    if (!self)
        co_return;
    PlayerManager *player = ::playerManager();
    // The warning below is for an empty result only; with a queue but no player nothing happens.
    if (queue && !queue->items.isEmpty()) {
        if (player)
            co_await player->playQueue(std::move(*queue));
        co_return;
    }
    showWarningToast(QCoreApplication::translate("SongListController", "No music to play"));
}

QCoro::Task<std::optional<QList<SongRecord>>> SongListController::reloadAll(
    qint64 pageSize, bool random)
{
    if (!m_source)
        co_return std::nullopt;
    std::shared_ptr<SongPageSource> source = m_source;
    std::optional<PagedResult<SongRecord>> answer;
    try {
        // Asks for everything as one first page of the given size. `buildQueue` passes 0 where it
        // wants the list without a limit.
        answer = co_await SongPageSource::query(source, 1, pageSize, random);
    } catch (...) {
        logWarning(QStringLiteral("SongListController"),
            QStringLiteral("加载歌曲失败：") + errorText(std::current_exception()));
    }
    if (!answer)
        co_return std::nullopt;
    co_return answer->items;
}

QCoro::Task<std::optional<PlayQueue>> SongListController::buildQueue(
    bool loadAll, std::optional<int> index, PageInfo pageInfo, PlayMode playMode, QString key)
{
    QPointer<SongListController> self(this);
    const QList<SongRecord> songs = this->songs();
    // Pages let go: the rows are all in, but their songs are read again in one answer.
    const bool partial = songs.size() < count();
    PlayServiceBloc *service = PlayServiceBloc::currentSlot();
    // Tested before the loading display goes up; from there on each way out has to call
    // `dismissLoading`.
    if ((m_marks.empty() && !loadAll) || !service)
        co_return std::nullopt;
    showLoading();
    std::optional<SongRecord> start;
    std::optional<size_t> startKey; // the start row's key while its page is let go
    if (!m_marks.empty()) {
        int row = 0; // a row outside the list starts at the first song
        if (index && *index >= 0 && *index < count())
            row = *index;
        // Copied now, because the row may be gone after the read. If its page was let go, the key
        // hash is kept instead and the song is looked up in the fresh list.
        if (const SongRecord *song = record(row))
            start = *song;
        else
            startKey = m_marks[row].key;
    }
    // More pages than are loaded: the whole list (at most 500 songs for the big kinds and in
    // shuffle, where the server's random order comes first).
    QList<SongRecord> list = songs;
    const bool shuffle = playMode == PlayMode::shuffle;
    // An album played in order gives 0 and is read whole; the same album in shuffle, or a kind not
    // read whole, gives 500.
    const qint64 size = shuffle || !playsWholeList(pageInfo) ? 500 : 0;
    std::optional<QList<SongRecord>> all;
    if (loadAll)
        all = co_await reloadAll(size, shuffle);
    else if (partial)
        all = co_await reloadAll(0, false);
    if (!self) {
        dismissLoading();
        co_return std::nullopt;
    }
    // A failed or empty read falls back to the songs in memory, so playing still works with what
    // is there.
    if (all && !all->isEmpty())
        list = *all;
    if (list.isEmpty()) {
        dismissLoading();
        co_return std::nullopt;
    }
    // If the song is no longer in the fresh list, `start` stays empty and the queue is built
    // without a chosen song.
    if (!start && startKey) {
        const auto found = std::find_if(list.cbegin(), list.cend(),
            [&](const SongRecord &s) { return qHash(s._id) == *startKey; });
        if (found != list.cend())
            start = *found;
    }
    // The rest is the one rule of every list that plays: the start song's place in the list
    // (first when the list lacks it), then the play service's queue.
    std::optional<qsizetype> chosen;
    if (start) {
        const QString startKey = start->_id;
        const auto found = std::find_if(
            list.cbegin(), list.cend(), [&](const SongRecord &s) { return s._id == startKey; });
        if (found == list.cend())
            list.prepend(*start);
        chosen = found == list.cend() ? 0 : qsizetype(found - list.cbegin());
    }
    if (!index)
        chosen.reset(); // the whole list from its start: no current song asked for
    std::optional<PlayQueue> queue;
    try {
        queue = co_await service->buildQueue(list, chosen, pageInfo, playMode, key);
    } catch (...) {
        logWarning(QStringLiteral("SongListController"), errorText(std::current_exception()));
    }
    dismissLoading();
    co_return queue;
}

// Removing from a playlist needs the record, so it does nothing for row -1 or a page that was let
// go. A removed missing file makes the list load again, whatever the row, except on the search
// page.
void SongListController::handleRowAction(int action, int row)
{
    if (action == SongListAction::removeFromSongList) {
        if (const SongRecord *song = record(row))
            runDetached(this, removeFromPlaylist({*song}));
    } else if (action == SongListAction::removeMissingFiles) {
        if (pageInfo().type != u"search")
            runDetached(this, reload());
    }
}

QString removeFromPlaylistQuestion(const QList<SongRecord> &songs)
{
    QString names = songs.isEmpty() ? QString() : songs.first().title;
    if (songs.size() >= 2)
        names = QCoreApplication::translate(
            "SongListController", "%1 and %n more songs", nullptr, int(songs.size()))
                    .arg(names);
    return QCoreApplication::translate(
        "SongListController", "Are you sure you want to remove %1 from the playlist?")
        .arg(names);
}

QCoro::Task<bool> SongListController::removeFromPlaylist(QList<SongRecord> songs)
{
    QPointer<SongListController> self(this);
    const std::shared_ptr<MusicService> service = currentMusicService();
    if (!service) {
        showWarningToast(
            QCoreApplication::translate("SongMenu", "Not connected to the music service"));
        co_return false;
    }
    DialogHost *host = DialogHost::currentSlot();
    if (songs.isEmpty() || !host)
        co_return false;
    ConfirmDialog dialog;
    dialog.type = DialogType::warning;
    dialog.title = QCoreApplication::translate("SongSelection", "Warning");
    dialog.message = removeFromPlaylistQuestion(songs);
    dialog.confirmText = QCoreApplication::translate("SongListController", "Confirm");
    dialog.cancelText = QCoreApplication::translate("SongSelection", "Cancel");
    const ConfirmOutcome outcome = co_await confirm(*host, dialog);
    // `pageInfo()` below reads from this list, so the list must still exist after the dialog; a
    // closed page counts as a cancelled removal.
    if (!outcome.confirmed || !self)
        co_return false;
    PlaylistChange change;
    change.playlistId = pageInfo().id;
    for (const SongRecord &song : std::as_const(songs)) {
        // A song without a `removeId` cannot be named to the server and is left out of the change.
        if (!song.removeId)
            continue;
        change.entryIdsToRemove << *song.removeId;
        bool ok = false;
        // An id that reads as a number is also passed on as a position: "12" goes into both lists,
        // while "a12" goes only into the entry ids.
        const qint64 position = song.removeId->toLongLong(&ok);
        if (ok)
            change.indexesToRemove << position;
    }
    showLoading();
    bool done = false;
    try {
        // This kind of server gets a change worked out from the stored entries in place of the one
        // collected above. No answer there is thrown as an error, so it ends in the same failure
        // path as a refusal.
        if (service->serverType() == MusicServerType::audioStation) {
            const QString listKey = defaultRowKey(
                enumName(service->serverType()), service->config().id, change.playlistId);
            const std::optional<PlaylistChange> window
                = co_await audioStationRemoval(change.playlistId, listKey, change.indexesToRemove);
            if (!window)
                throw std::runtime_error("the stored entries do not cover the songs to remove");
            change = *window;
        }
        done = co_await service->changePlaylistItems(change);
        // A refusal without an error is a failure too.
        if (!done)
            throw std::runtime_error("the server refused the change");
    } catch (...) {
        // Only logs and shows the failure: C++ does not allow `co_await` inside a catch block, so
        // the refresh waits until after it, steered by `done`.
        logError(QStringLiteral("SongListController"),
            QStringLiteral("Remove songs from playlist failed: ")
                + errorText(std::current_exception()));
        showErrorToast(QCoreApplication::translate("SongListController", "Delete failed"));
    }
    dismissLoading();
    if (!done) {
        // A removal in several calls may have been done in part: show what the server holds.
        const QString playlistId = change.playlistId;
        co_await PlaylistActions::refreshPlaylistRecord(playlistId);
        // The stored playlist is refreshed even if this list is gone by now; only the reload needs
        // the list.
        if (self)
            co_await self->reload();
        co_return false;
    }
    // The playlist as the server now holds it: its count, the sidebar and every open list.
    const QString playlistId = change.playlistId;
    co_await PlaylistActions::refreshPlaylistRecord(playlistId);
    if (self)
        co_await self->reload();
    co_return done;
}
