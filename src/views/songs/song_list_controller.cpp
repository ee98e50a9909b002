#include "views/songs/song_list_controller.h"

#include "core/async/error_text.h"
#include "core/log/app_logger.h"
#include "playback/audio_queue_manager.h"
#include "playback/player_manager.h"
#include "store/local_music.h"
#include "views/songs/song_row_texts.h"

#include <QPointer>
#include <QSet>

#include <exception>

LoadMoreFooterState loadMoreFooterFromStatus(PagedListStatus::Value status)
{
    LoadMoreFooterState state;
    state.isBusy = status == PagedListStatus::fullScreenBusying
        || status == PagedListStatus::loadingMoreBusying;
    state.isError = status == PagedListStatus::fullScreenError || status == PagedListStatus::error;
    return state;
}

SongListController::SongListController(QObject *parent)
    : QAbstractListModel(parent)
{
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
}

SongListController::~SongListController() = default;

int SongListController::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant SongListController::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const SongRecord &song = m_rows.at(index.row());
    const bool current = !m_currentSongId.isEmpty() && song._id == m_currentSongId;
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return song.title;
    case SubtitleRole:
        return song.subtitle.value_or(QString());
    case LabelRole:
        return songRowLabel(song, index.row(), m_albumMode);
    case DiscRole:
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
        return m_selected.contains(index.row());
    case ItemIdRole:
        return song.id;
    case RowKeyRole:
        return song._id;
    default:
        return {};
    }
}

QHash<int, QByteArray> SongListController::roleNames() const
{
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
    };
}

bool SongListController::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_loader && m_hasMore && !m_loading
        && m_status != PagedListStatus::error && m_status != PagedListStatus::fullScreenError;
}

void SongListController::fetchMore(const QModelIndex &parent)
{
    if (canFetchMore(parent))
        loadPage(this, m_generation);
}

void SongListController::loadMore()
{
    if (m_loader && !m_loading && (m_hasMore || m_rows.isEmpty()))
        loadPage(this, m_generation);
}

void SongListController::setRows(QList<SongRecord> rows)
{
    ++m_generation;
    m_loader = {};
    m_loading = false;
    beginResetModel();
    m_rows = std::move(rows);
    m_selected.clear();
    endResetModel();
    m_total = m_rows.size();
    m_hasMore = false;
    setStatus(PagedListStatus::noMoreLoad);
    Q_EMIT rowsChanged();
    Q_EMIT selectionChanged();
}

void SongListController::setSource(PageLoader loader, qint64 pageSize)
{
    ++m_generation;
    m_loader = std::move(loader);
    m_pageSize = pageSize;
    m_loading = false;
}

QCoro::Task<void> SongListController::reload()
{
    const int generation = ++m_generation;
    m_loading = false;
    beginResetModel();
    m_rows.clear();
    m_selected.clear();
    endResetModel();
    m_page = 1;
    m_total.reset();
    m_hasMore = bool(m_loader);
    Q_EMIT rowsChanged();
    Q_EMIT selectionChanged();
    if (!m_loader) {
        setStatus(PagedListStatus::noMoreLoad);
        co_return;
    }
    co_await loadPage(this, generation);
}

QCoro::Task<void> SongListController::loadPage(QPointer<SongListController> self, int generation)
{
    if (!self || !self->m_loader || self->m_loading)
        co_return;
    self->m_loading = true;
    const bool first = self->m_rows.isEmpty();
    self->setStatus(
        first ? PagedListStatus::fullScreenBusying : PagedListStatus::loadingMoreBusying);
    const qint64 page = self->m_page;
    const qint64 size = self->m_pageSize;
    PageLoader loader = self->m_loader; // the list may change its source meanwhile
    std::optional<PagedResult<SongRecord>> result;
    try {
        result = co_await loader(page, size);
    } catch (...) {
        logWarning(QStringLiteral("SongListController"),
            QStringLiteral("加载歌曲失败：") + errorText(std::current_exception()));
    }
    // A reload or another source since this page was asked for: it is not this list's any more.
    if (!self || self->m_generation != generation)
        co_return;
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
        const int from = int(self->m_rows.size());
        self->beginInsertRows({}, from, from + int(result->items.size()) - 1);
        self->m_rows.append(result->items);
        self->endInsertRows();
    }
    self->m_loading = false;
    self->setStatus(self->m_hasMore ? PagedListStatus::idle : PagedListStatus::noMoreLoad);
    Q_EMIT self->rowsChanged();
    Q_EMIT self->selectionChanged(); // the all-selected flag counts the rows
}

int SongListController::totalCount() const
{
    return int(m_total && *m_total > m_rows.size() ? *m_total : m_rows.size());
}

int SongListController::rowOfSong(const QString &rowKey) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i)._id == rowKey)
            return i;
    }
    return -1;
}

QList<SongRecord> SongListController::selectedSongs() const
{
    QList<SongRecord> songs;
    for (int row : m_selected) {
        if (row >= 0 && row < m_rows.size())
            songs << m_rows.at(row);
    }
    return songs;
}

void SongListController::toggleMultiSelect()
{
    m_selectionMode = !m_selectionMode;
    if (!m_selectionMode && !m_selected.isEmpty()) {
        m_selected.clear();
        allRowsChanged({SelectedRole});
    }
    Q_EMIT selectionChanged();
}

void SongListController::toggleRow(int row)
{
    if (row < 0 || row >= m_rows.size() || m_rows.at(row).missing)
        return;
    if (!m_selected.removeOne(row))
        m_selected << row;
    rowsDataChanged(row, row, {SelectedRole});
    Q_EMIT selectionChanged();
}

int SongListController::selectableCount() const
{
    return int(std::count_if(
        m_rows.cbegin(), m_rows.cend(), [](const SongRecord &s) { return !s.missing; }));
}

void SongListController::selectAll()
{
    if (m_selected.size() == selectableCount()) {
        m_selected.clear();
    } else {
        m_selected.clear();
        for (int i = 0; i < m_rows.size(); ++i) {
            if (!m_rows.at(i).missing)
                m_selected << i;
        }
    }
    allRowsChanged({SelectedRole});
    Q_EMIT selectionChanged();
}

bool SongListController::isAllSelected() const
{
    const int selectable = selectableCount();
    return selectable > 0 && m_selected.size() == selectable;
}

void SongListController::setMode(bool &field, bool on, const QList<int> &roles)
{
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
    disconnect(m_playerItem);
    disconnect(m_playerPlaying);
    QPointer<PlayerManager> guard(&player);
    auto update = [this, guard] {
        if (!guard)
            return;
        const std::optional<AudioInfo> item = guard->currentItem();
        setCurrent(item ? item->id : QString(), m_playing);
    };
    m_playerItem = connect(&player, &PlayerManager::currentItemChanged, this, update);
    m_playerPlaying = connect(&player, &PlayerManager::playingChanged, this,
        [this](bool playing) { setCurrent(m_currentSongId, playing); });
    update();
}

void SongListController::updateSongs(const QList<SongRecord> &songs)
{
    for (const SongRecord &changed : songs) {
        const int row = rowOfSong(changed._id);
        if (row < 0)
            continue;
        SongRecord merged = changed;
        // A changed row read without its local row keeps the one shown.
        if (!merged.localInfo)
            merged.localInfo = m_rows.at(row).localInfo;
        if (!merged.cachedFilePath)
            merged.cachedFilePath = m_rows.at(row).cachedFilePath;
        if (!merged.cachedFileExtension)
            merged.cachedFileExtension = m_rows.at(row).cachedFileExtension;
        m_rows[row] = merged;
        rowsDataChanged(row, row);
    }
}

void SongListController::removeSongsByItemId(const QStringList &itemIds)
{
    const QSet<QString> ids(itemIds.cbegin(), itemIds.cend());
    bool removed = false;
    for (int row = int(m_rows.size()) - 1; row >= 0; --row) {
        if (!ids.contains(m_rows.at(row).id))
            continue;
        beginRemoveRows({}, row, row);
        m_rows.removeAt(row);
        endRemoveRows();
        m_selected.removeOne(row);
        for (int &selected : m_selected) {
            if (selected > row)
                --selected;
        }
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
    Q_EMIT dataChanged(index(first), index(last), roles);
}

void SongListController::allRowsChanged(const QList<int> &roles)
{
    if (!m_rows.isEmpty())
        rowsDataChanged(0, int(m_rows.size()) - 1, roles);
}
