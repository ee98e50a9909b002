#include "views/songs/song_list_controller.h"

#include "core/async/detached.h"
#include "core/async/error_text.h"
#include "core/log/app_logger.h"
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
    if (CurrentInstance<AppEventBus>::find()) {
        m_routes = appEventBus().on<RouteEvent>(this, [this](const RouteEvent &) {
            if (m_selectionMode)
                toggleMultiSelect();
        });
    }
    connect(this, &SongListController::songAction, this, [this](int action, const QString &id) {
        for (int row = 0; row < m_rows.size(); ++row) {
            if (m_rows.at(row).id == id) {
                handleRowAction(action, row);
                return;
            }
        }
        if (action == SongListAction::removeMissingFiles)
            handleRowAction(action, -1);
    });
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
    case DurationRole:
        return songDurationText(song);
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
        {DurationRole, "durationText"},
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
        runDetached(this, loadPage(this, m_generation));
}

void SongListController::loadMore()
{
    if (m_loader && !m_loading && (m_hasMore || m_rows.isEmpty()))
        runDetached(this, loadPage(this, m_generation));
}

void SongListController::setRows(QList<SongRecord> rows)
{
    ++m_generation;
    m_loader = {};
    m_loading = false;
    beginResetModel();
    m_rows = std::move(rows);
    m_selectable = countSelectable(m_rows);
    m_selected.clear();
    endResetModel();
    m_total = m_rows.size();
    m_hasMore = false;
    setStatus(PagedListStatus::noMoreLoad);
    Q_EMIT rowsChanged();
    Q_EMIT selectionChanged();
}

void SongListController::setFirstPage(QList<SongRecord> rows, PageLoader loader, qint64 pageSize)
{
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
    m_rows.clear();
    m_selectable = 0;
    m_selected.clear();
    endResetModel();
    Q_EMIT rowsChanged();
    Q_EMIT selectionChanged();
    m_loading = false;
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
        self->m_selectable += countSelectable(result->items);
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

int SongListController::countSelectable(const QList<SongRecord> &rows)
{
    return int(
        std::count_if(rows.cbegin(), rows.cend(), [](const SongRecord &s) { return !s.missing; }));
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
        // A list of a kind marks its row only while the running queue is its own.
        const std::optional<PlayQueue> &queue = guard->queueManager()->queue();
        const bool ours = !m_source || (queue && queue->id == queryPair(m_source->pageInfo()));
        setCurrent(item && ours ? item->id : QString(), m_playing);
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
        m_selectable += int(m_rows.at(row).missing) - int(merged.missing);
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
        if (!m_rows.at(row).missing)
            --m_selectable;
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
    setAlbumMode(type == u"album");
    setLocalMode(type == u"local_music");
    setShowFavouriteMark(type != u"starred_music");
    setRemovable(type == u"song_list" && !pageInfo.isSmartPlaylist);
    Q_EMIT playModeChanged();
    if (startLoading) {
        QPointer<SongListController> self(this);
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
    if (mode >= int(PlayMode::all) && mode <= int(PlayMode::one))
        setPlayMode(PlayMode(mode));
}

void SongListController::play(int row)
{
    runDetached(this, playList(row < 0 ? std::nullopt : std::optional<int>(row)));
}

QCoro::Task<void> SongListController::playList(std::optional<int> row)
{
    QPointer<SongListController> self(this);
    if (m_rows.isEmpty() && (!m_source || m_source->folders().isEmpty()))
        co_return;
    MobileDataPrompt *prompt = CurrentInstance<MobileDataPrompt>::find();
    bool goOn = true;
    if (pageInfo().type != u"local_music" && MobileDataPrompt::isNeeded()) {
        goOn = false;
        if (prompt)
            goOn = co_await prompt->ask();
    }
    if (!goOn || !self)
        co_return;
    // Audio and notification permissions are always granted on the desktop.
    const PageInfo info = pageInfo();
    const QString key = queryPair(info);
    const PlayMode mode = m_playMode;
    const bool loadAll = m_hasMore;
    std::optional<PlayQueue> queue = co_await buildQueue(loadAll, row, info, mode, key);
    if (!self)
        co_return;
    PlayerManager *player = ::playerManager();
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
    const QList<SongRecord> songs = m_rows;
    PlayServiceBloc *service = PlayServiceBloc::currentSlot();
    if ((songs.isEmpty() && !loadAll) || !service)
        co_return std::nullopt;
    showLoading();
    std::optional<SongRecord> start;
    if (!songs.isEmpty()) {
        if (!index)
            start = songs.first();
        else if (*index >= 0 && *index < songs.size())
            start = songs.at(*index);
        else
            start = songs.first(); // a row outside the list starts at the first song
    }
    // More pages than are loaded: the whole list (at most 500 songs for the big kinds and in
    // shuffle, where the server's random order comes first).
    QList<SongRecord> list = songs;
    const bool shuffle = playMode == PlayMode::shuffle;
    const qint64 size = shuffle || !playsWholeList(pageInfo) ? 500 : 0;
    std::optional<QList<SongRecord>> all;
    if (loadAll)
        all = co_await reloadAll(size, shuffle);
    if (!self) {
        dismissLoading();
        co_return std::nullopt;
    }
    if (all && !all->isEmpty())
        list = *all;
    if (list.isEmpty()) {
        dismissLoading();
        co_return std::nullopt;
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

void SongListController::handleRowAction(int action, int row)
{
    if (action == SongListAction::removeFromSongList) {
        if (row >= 0 && row < m_rows.size())
            runDetached(this, removeFromPlaylist({m_rows.at(row)}));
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
    if (!outcome.confirmed || !self)
        co_return false;
    PlaylistChange change;
    change.playlistId = pageInfo().id;
    for (const SongRecord &song : std::as_const(songs)) {
        if (!song.removeId)
            continue;
        change.entryIdsToRemove << *song.removeId;
        bool ok = false;
        const qint64 position = song.removeId->toLongLong(&ok);
        if (ok)
            change.indexesToRemove << position;
    }
    showLoading();
    bool done = false;
    try {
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
