/*
 * Loads artists into a list model and fills in song counts and duplicate marks afterwards.
 * reloadNow() asks the service with the current filter and search text, setRows() swaps the rows
 * in, and displayedRowsWanted() then asks the view which rows it shows. Its answer goes through
 * setDisplayedRows() and a timer to loadDetailsNow(), and applyDetails() writes the results both
 * to the row and to m_details, from which later reloads take them. Rows may be replaced during
 * either wait, so lists are matched by generation and details by item id, not by row number.
 */
#include "pages/library/artists/artists_page_controller.h"

#include "core/async/detached.h"
#include "core/async/error_text.h"
#include "core/log/app_logger.h"
#include "playback/audio_queue_manager.h"
#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "service/settings/app_settings.h"
#include "store/artist_song_stats.h"
#include "store/local_music.h"
#include "store/music_service_ext.h"
#include "views/actions/shared_actions.h"
#include "views/songs/music_kit_provider.h"
#include "views/songs/song_list_controller.h"

#include <QCoreApplication>

// g++ 12 may destroy temporaries of a co_await expression twice: every argument of an awaited
// call below is a named local.

namespace {

const QString kArtistsTag = QStringLiteral("ArtistsPage");

AppSettings *artistsSettings()
{
    return CurrentInstance<AppSettings>::find();
}

} // namespace

ArtistsPageController::ArtistsPageController(QObject *parent)
    : QAbstractListModel(parent)
    , m_detailTimer(std::make_unique<QtTimer>())
{
    // Without an event bus the page still works, but does not follow changed or deleted songs.
    if (CurrentInstance<AppEventBus>::find()) {
        m_changed = appEventBus().on<SongsChangedEvent>(this, [this](const SongsChangedEvent &e) {
            if (!e.artist)
                return;
            const int row = rowOfItem(e.artist->artist.itemId);
            if (row < 0)
                return;
            // The whole record is replaced, so dataChanged names no roles and the view reads them
            // all again. The row's duplicate mark and load state stay.
            m_rows[row].record = *e.artist;
            const QModelIndex at = index(row);
            Q_EMIT dataChanged(at, at);
        });
        m_deleted = appEventBus().on<SongsDeletedEvent>(this, [this](const SongsDeletedEvent &) {
            // The counts and marks are no longer what the store holds.
            m_details.clear();
            // Passing false leaves the old rows in place until the answer arrives, instead of
            // emptying the list first.
            runDetached(this, reloadNow(false));
        });
    }
}

ArtistsPageController::~ArtistsPageController() = default;

int ArtistsPageController::rowCount(const QModelIndex &parent) const
{
    // The model is flat: a valid parent is an artist row, which has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ArtistsPageController::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Row &row = m_rows.at(index.row());
    const Artist &a = row.record.artist;
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return a.name;
    case PlaceholderRole:
        return ArtistsPageRules::placeholderOf(a.name);
    case SubtitleRole: {
        // A missing count is shown as 0; the number also picks the plural form of the translated
        // phrase.
        const int songs = int(a.songCount.value_or(0));
        return QCoreApplication::translate("ArtistsPage", "%n songs", nullptr, songs);
    }
    case ItemIdRole:
        return a.itemId;
    case ServerIdRole:
        return a.serverId;
    case ImageUrlRole:
        return a.artistImageUrl.value_or(QString());
    case SongCountRole:
        return qlonglong(a.songCount.value_or(0));
    case HasDuplicatesRole:
        // The view sees an unknown mark as false; hasDuplicates(row) keeps "not known yet" apart
        // from "no".
        return row.hasDuplicates.value_or(false);
    case IndexLetterRole:
        return a.indexLetter;
    default:
        return {};
    }
}

QHash<int, QByteArray> ArtistsPageController::roleNames() const
{
    return {{NameRole, "name"}, {PlaceholderRole, "placeholder"}, {SubtitleRole, "subtitle"},
        {ItemIdRole, "itemId"}, {ServerIdRole, "serverId"}, {ImageUrlRole, "imageUrl"},
        {SongCountRole, "songCount"}, {HasDuplicatesRole, "hasDuplicates"},
        {IndexLetterRole, "indexLetter"}};
}

void ArtistsPageController::setAlbumArtist(bool on)
{
    if (m_albumArtist == on)
        return;
    // Changes the title but loads nothing: the next reloadNow() passes the flag to the query.
    m_albumArtist = on;
    Q_EMIT pageChanged();
}

QString ArtistsPageController::title() const
{
    return m_albumArtist ? QCoreApplication::translate("ArtistsPage", "Album Artist")
                         : QCoreApplication::translate("ArtistsPage", "Artists");
}

SongPageServer ArtistsPageController::server() const
{
    const std::shared_ptr<MusicService> service = currentMusicService();
    if (!service)
        return {};
    return SongPageServer{service->serverType(), service->directMode()};
}

bool ArtistsPageController::searchAvailable() const
{
    return ArtistsPageRules::searchAvailable(server());
}

int ArtistsPageController::filterControlValue() const
{
    return int(ArtistsPageRules::filterControl(server()));
}

QString ArtistsPageController::filterKind() const
{
    if (!m_filter)
        return {};
    if (m_filter->type == FilterType::favorite)
        return QStringLiteral("favorite");
    // A filter that is not the favourite one is read as a rating: 3 gives "rated", while 0 or no
    // number gives "unrated".
    return m_filter->integer().value_or(0) > 0 ? QStringLiteral("rated")
                                               : QStringLiteral("unrated");
}

bool ArtistsPageController::grid() const
{
    const AppSettings *s = artistsSettings();
    return s && s->personalization.artistGrid;
}

QList<ArtistRecord> ArtistsPageController::artists() const
{
    QList<ArtistRecord> out;
    out.reserve(m_rows.size());
    for (const Row &row : m_rows)
        out << row.record;
    return out;
}

std::optional<bool> ArtistsPageController::hasDuplicates(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return std::nullopt;
    return m_rows.at(row).hasDuplicates;
}

// Silent when the status stays the same. `loading` shares the statusChanged signal, so m_loading
// is set before this is called.
void ArtistsPageController::setStatus(int status)
{
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

void ArtistsPageController::setRows(QList<ArtistRecord> artists)
{
    beginResetModel();
    m_rows.clear();
    m_rows.reserve(artists.size());
    for (ArtistRecord &record : artists) {
        Row row{std::move(record), std::nullopt, false, false};
        const auto known = m_details.constFind(row.record.artist.itemId);
        if (known != m_details.constEnd()) {
            // A learnt count fills only a missing or zero one. With 12 learnt, a record answering
            // 0 shows 12, while a record answering 15 keeps 15.
            if (known->songCount && row.record.artist.songCount.value_or(0) == 0)
                row.record.artist.songCount = known->songCount;
            row.hasDuplicates = known->hasDuplicates;
            // Counts as loaded, so scheduleDetails() does not ask for this artist again after a
            // reload.
            row.loaded = true;
        }
        m_rows << std::move(row);
    }
    endResetModel();
    // Has to follow the filling of m_rows, since artists() copies the records from there.
    m_letters = ArtistsPageRules::indexLetters(this->artists());
    // The old row numbers mean nothing in the new list and could lie past its end, where
    // scheduleDetails() and loadDetailsNow() would index m_rows. Clearing them also makes the
    // view's next report count as new even when it names the same rows.
    m_displayed.clear();
    Q_EMIT rowsChanged();
}

QCoro::Task<void> ArtistsPageController::reloadNow(bool reset)
{
    // Every local of this coroutine lives at its top level (g++ 12).
    QPointer<ArtistsPageController> self(this);
    const std::shared_ptr<MusicService> service = currentMusicService();
    if (!service)
        co_return;
    // Numbers this load. If load 1 is still waiting when a search starts load 2, the answer to
    // load 1 finds m_generation at 2 and is dropped, whether it succeeded or failed; load 2 alone
    // then ends the busy state.
    const int generation = ++m_generation;
    if (reset && !m_rows.isEmpty())
        setRows({});
    m_loading = true;
    setStatus(PagedListStatus::fullScreenBusying);
    const QList<ListFilter> filters = ArtistsPageRules::loadFilters(m_filter, m_searchText);
    const bool albumArtists = m_albumArtist;
    const bool force = false;
    // Stays empty when the call throws, which tells a failed load from a library without artists.
    std::optional<QList<ArtistRecord>> answer;
    try {
        answer = co_await MusicServiceExt::artistsExt(service, filters, force, albumArtists);
    } catch (...) {
        logWarning(
            kArtistsTag, QStringLiteral("加载歌手失败：") + errorText(std::current_exception()));
    }
    // The page may have been destroyed during the wait, so `self` is tested before any member is
    // read.
    if (!self || self->m_generation != generation)
        co_return;
    self->m_loading = false;
    if (!answer) {
        self->setRows({});
        self->setStatus(PagedListStatus::fullScreenError);
        Q_EMIT self->statusChanged();
        co_return;
    }
    self->setRows(std::move(*answer));
    self->setStatus(PagedListStatus::noMoreLoad);
    Q_EMIT self->statusChanged();
    // Comes after setRows(), which forgot the displayed rows; the view's fresh report is what
    // starts the details.
    Q_EMIT self->displayedRowsWanted();
}

void ArtistsPageController::search(const QString &text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    Q_EMIT pageChanged();
    reload();
}

QVariantList ArtistsPageController::filterMenuItems() const
{
    QVariantList items;
    const QList<ArtistsPageRules::FilterMenuEntry> entries = ArtistsPageRules::filterMenu(m_filter);
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const ArtistsPageRules::FilterMenuEntry &e = entries.at(i);
        // The index is the entry's position in filterMenu(m_filter). chooseFilterItem() builds the
        // menu again from m_filter, so the index holds as long as the filter has not changed in
        // between.
        items << QVariantMap{{QStringLiteral("index"), int(i)}, {QStringLiteral("label"), e.label},
            {QStringLiteral("enabled"), e.enabled},
            {QStringLiteral("title"), e.item == ArtistsPageRules::FilterItem::ratingTitle}};
    }
    return items;
}

void ArtistsPageController::chooseFilterItem(int index)
{
    const QList<ArtistsPageRules::FilterMenuEntry> entries = ArtistsPageRules::filterMenu(m_filter);
    if (index < 0 || index >= entries.size() || !entries.at(index).enabled)
        return;
    const ArtistsPageRules::FilterMenuEntry &e = entries.at(index);
    if (e.item == ArtistsPageRules::FilterItem::ratingTitle)
        return;
    setFilter(ArtistsPageRules::filterOf(e));
}

void ArtistsPageController::toggleFavourite()
{
    setFilter(ArtistsPageRules::toggledFavourite(m_filter));
}

void ArtistsPageController::setFilter(std::optional<ListFilter> filter)
{
    m_filter = std::move(filter);
    Q_EMIT pageChanged(); // the button's icon follows at once
    reload();
}

void ArtistsPageController::toggleLayout()
{
    AppSettings *s = artistsSettings();
    if (!s)
        return;
    s->personalization.artistGrid = !s->personalization.artistGrid;
    s->savePersonalization();
    // Forgets the old layout's rows, so a report of the same range after the switch is not taken
    // for a repeat in setDisplayedRows().
    m_displayed.clear();
    Q_EMIT layoutChanged();
    Q_EMIT displayedRowsWanted();
}

int ArtistsPageController::rowOfLetter(const QString &letter) const
{
    for (int row = 0; row < m_rows.size(); ++row)
        if (m_rows.at(row).record.artist.indexLetter == letter)
            return row;
    // The caller cannot tell a missing letter from a match in the first row: both give 0.
    return 0;
}

double ArtistsPageController::jumpOffset(
    int row, double rowHeight, double headerHeight, int columns) const
{
    return ArtistsPageRules::jumpOffset(row, rowHeight, headerHeight, columns);
}

int ArtistsPageController::rowOfItem(const QString &itemId) const
{
    for (int row = 0; row < m_rows.size(); ++row)
        if (m_rows.at(row).record.artist.itemId == itemId)
            return row;
    return -1;
}

void ArtistsPageController::setDisplayedRows(int first, int last)
{
    QSet<int> shown;
    // The range is cut to the existing rows: with 3 rows, -2 to 5 becomes {0, 1, 2}. A `last`
    // below `first` gives an empty set, so a pending timer then finds nothing to load.
    for (int row = std::max(0, first); row <= last && row < m_rows.size(); ++row)
        shown.insert(row);
    if (shown == m_displayed)
        return;
    m_displayed = shown;
    scheduleDetails();
}

QList<int> ArtistsPageController::displayedRows() const
{
    // QSet has no order, hence the sort.
    QList<int> rows(m_displayed.begin(), m_displayed.end());
    std::sort(rows.begin(), rows.end());
    return rows;
}

void ArtistsPageController::scheduleDetails()
{
    bool waiting = false;
    // Rows already loaded or being loaded do not start the timer. For two new rows reported at 0
    // ms and 300 ms, one load at about 500 ms serves both, provided they are still displayed.
    for (const int row : std::as_const(m_displayed))
        waiting = waiting || (!m_rows.at(row).loaded && !m_rows.at(row).loading);
    // The first report of a row starts the wait; later reports do not push it back.
    if (!waiting || m_detailTimer->isActive())
        return;
    QPointer<ArtistsPageController> self(this);
    m_detailTimer->startOnce(std::chrono::milliseconds(detailDelayMs), [self] {
        if (self)
            runDetached(self, self->loadDetailsNow());
    });
}

void ArtistsPageController::applyDetails(const QString &itemId, const Details &details)
{
    // Kept by item id even when the artist has no row now, so that setRows() can use it later.
    // Fields without a value leave what was known: {42, none} sets the count to 42 and does not
    // touch the mark.
    Details &known = m_details[itemId];
    if (details.songCount)
        known.songCount = details.songCount;
    if (details.hasDuplicates)
        known.hasDuplicates = details.hasDuplicates;
    const int row = rowOfItem(itemId);
    if (row < 0)
        return;
    Row &r = m_rows[row];
    // Same rule as in setRows(): a count other than zero that came with the record is not
    // overwritten.
    if (details.songCount && r.record.artist.songCount.value_or(0) == 0)
        r.record.artist.songCount = details.songCount;
    if (details.hasDuplicates)
        r.hasDuplicates = details.hasDuplicates;
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at, {SongCountRole, SubtitleRole, HasDuplicatesRole});
}

QCoro::Task<void> ArtistsPageController::loadDetailsNow()
{
    // Every local of this coroutine lives at its top level (g++ 12).
    QPointer<ArtistsPageController> self(this);
    const std::shared_ptr<MusicService> service = currentMusicService();
    // Leaves before any row is marked as loading, so a later report can try again.
    if (!service)
        co_return;
    QList<ArtistRecord> wanted;
    QList<int> rows(m_displayed.begin(), m_displayed.end());
    std::sort(rows.begin(), rows.end());
    for (const int row : std::as_const(rows)) {
        Row &r = m_rows[row];
        if (r.loaded || r.loading)
            continue;
        // Set before the first wait, so a load started meanwhile skips this row. The record is
        // copied because its row number may no longer fit once the wait is over.
        r.loading = true;
        wanted << r.record;
    }
    if (wanted.isEmpty())
        co_return;
    const bool direct = service->directMode();
    QHash<QString, Details> found;
    if (!direct) {
        // One pass over the stored songs for every row at once.
        QStringList ids;
        for (const ArtistRecord &a : std::as_const(wanted))
            ids << a.artist.itemId;
        const QString serverId = service->config().id;
        const QString sectionId = service->sectionId();
        try {
            // One query serves all the rows, so if it throws none of them gets details from this
            // run.
            const QHash<QString, ArtistSongStats> stats
                = co_await storedArtistSongStats(serverId, sectionId, ids);
            for (auto it = stats.constBegin(); it != stats.constEnd(); ++it)
                found.insert(it.key(), Details{it->songCount, it->hasDuplicates});
        } catch (...) {
            logWarning(kArtistsTag, errorText(std::current_exception()));
        }
    } else {
        // The server counts each artist whose count is not known (no duplicate marks).
        for (const ArtistRecord &a : std::as_const(wanted)) {
            // A known count needs no request; the row is still marked as loaded below.
            if (a.artist.songCount.value_or(0) != 0)
                continue;
            const QList<ListFilter> filters{ListFilter{FilterType::artist, a.artist.itemId},
                ListFilter{FilterType::artistName, a.artist.name}};
            const QList<SortType> sorts{SortType::ratingDesc};
            const bool force = false;
            const qint64 page = 1;
            const qint64 one = 1;
            try {
                // Only the total is used, so a single song is enough. The artists are asked one
                // after another, and a failure is logged without stopping the rest.
                const PagedResult<SongRecord> result
                    = co_await MusicServiceExt::songs(service, one, filters, force, page, sorts);
                if (result.total)
                    found.insert(a.artist.itemId, Details{*result.total, std::nullopt});
            } catch (...) {
                logWarning(kArtistsTag, errorText(std::current_exception()));
            }
            // Ends the remaining requests once the page is gone.
            if (!self)
                co_return;
        }
    }
    if (!self)
        co_return;
    for (const ArtistRecord &a : std::as_const(wanted)) {
        // Looked up again by id, since a reload may have moved or removed the artist. A row whose
        // lookup failed or found nothing is marked as loaded too, which keeps scheduleDetails()
        // from repeating the request until setRows() builds the rows anew.
        const int row = self->rowOfItem(a.artist.itemId);
        if (row >= 0) {
            self->m_rows[row].loading = false;
            self->m_rows[row].loaded = true;
        }
        const auto it = found.constFind(a.artist.itemId);
        if (it != found.constEnd())
            self->applyDetails(a.artist.itemId, *it);
    }
    // Rows shown meanwhile wait their turn.
    self->scheduleDetails();
}

void ArtistsPageController::openArtist(int row) const
{
    // A row number outside the current list is ignored, here and in copyName().
    if (row < 0 || row >= m_rows.size())
        return;
    MusicKitProvider::openArtistInfo(m_rows.at(row).record);
}

void ArtistsPageController::copyName(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return;
    SharedActions::copyToClipboard(m_rows.at(row).record.artist.name);
}
