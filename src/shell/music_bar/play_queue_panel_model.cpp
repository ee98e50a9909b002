/*
 * Presents the play queue as list rows and turns taps on them into player calls. A notice from the
 * bloc reloads all rows in a model reset, while a change of the current item only refreshes the
 * role that marks it. The current row, the playing flag and the play mode are read from the player
 * at each call and not stored. Playing, removing and switching the mode run as detached
 * coroutines, whose errors go to the log.
 */
#include "shell/music_bar/play_queue_panel_model.h"

#include "core/async/detached.h"
#include "core/log/app_logger.h"
#include "playback/audio_player.h"
#include "playback/audio_queue_manager.h"
#include "playback/play_service_bloc.h"
#include "playback/player_manager.h"
#include "shell/hotkeys/menu_bar_controller.h"

PlayQueuePanelModel::PlayQueuePanelModel(QObject *parent)
    : PlayQueuePanelModel(playerManager(), PlayQueueBloc::currentSlot(), parent)
{
}

PlayQueuePanelModel::PlayQueuePanelModel(
    PlayerManager *player, PlayQueueBloc *bloc, QObject *parent)
    : QAbstractListModel(parent)
    , m_player(player)
    , m_bloc(bloc)
{
    // Either source may be null: without a bloc the rows are the player's queue as read below,
    // without a player no row is current.
    if (m_bloc)
        m_connections << m_bloc->listen(this, [this](const PlayQueueState &) { readQueue(); });
    if (m_player) {
        m_connections << connect(m_player, &PlayerManager::currentItemChanged, this, [this] {
            // The row that was current before is not known here, so the whole range is announced;
            // naming the one role spares views the other texts. An empty list has no last row to
            // name.
            if (!m_items.isEmpty())
                Q_EMIT dataChanged(index(0), index(int(m_items.size()) - 1), {CurrentRole});
            // The currentIndex property notifies through this signal, so dataChanged alone would
            // leave its bindings stale.
            Q_EMIT queueChanged();
        });
        m_connections << connect(
            m_player, &PlayerManager::playingChanged, this, &PlayQueuePanelModel::playingChanged);
        // A change of the mode alone leaves the entries as they are.
        m_connections << connect(m_player->queueManager(), &AudioQueueManager::queueChanged, this,
            &PlayQueuePanelModel::queueChanged);
    }
    readQueue();
}

PlayQueuePanelModel::~PlayQueuePanelModel()
{
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
}

void PlayQueuePanelModel::readQueue()
{
    // The rows are swapped between begin and end of the reset, so views drop their old indexes.
    // The signal follows after it, when count and currentIndex already answer for the new rows.
    beginResetModel();
    // The queue restored at start is not published: until the first change the bloc holds
    // nothing, and the player's queue is the one shown.
    if (m_bloc && std::holds_alternative<PlayQueueUpdated>(m_bloc->state()))
        m_items = m_bloc->queue();
    else
        m_items = m_player ? m_player->queueItems() : QList<AudioInfo>();
    endResetModel();
    Q_EMIT queueChanged();
}

int PlayQueuePanelModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invalid root index has rows, an entry has no children.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant PlayQueuePanelModel::data(const QModelIndex &index, int role) const
{
    // Turns away indexes of another model and rows past the end, so the at() below stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const AudioInfo &item = m_items.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return item.title;
    case ArtistsRole:
        return item.artists;
    case CurrentRole:
        return index.row() == currentIndex();
    case StoreIdRole:
        return item.id;
    case RoamingRole:
        return item.addedByRoaming;
    case AlbumRole:
        return item.album.value_or(QString());
    case AlbumIdRole:
        return item.albumId.value_or(QString());
    case YearRole:
        return item.year;
    case ItemIdRole:
        return item.itemId;
    case ServerIdRole:
        return item.serverId;
    case CoverArtIdRole:
        return item.coverArtId;
    default:
        return {};
    }
}

QHash<int, QByteArray> PlayQueuePanelModel::roleNames() const
{
    return {{TitleRole, "title"}, {ArtistsRole, "artists"}, {CurrentRole, "current"},
        {StoreIdRole, "storeId"}, {RoamingRole, "addedByRoaming"}, {AlbumRole, "album"},
        {AlbumIdRole, "albumId"}, {YearRole, "year"}, {ItemIdRole, "itemId"},
        {ServerIdRole, "serverId"}, {CoverArtIdRole, "coverArtId"}};
}

// Reads through data(), so a key here and the delegate's role of the same name give the same
// value.
QVariantMap PlayQueuePanelModel::entry(int row) const
{
    QVariantMap map;
    if (row < 0 || row >= m_items.size())
        return map;
    const QModelIndex at = index(row);
    const QHash<int, QByteArray> names = roleNames();
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        map.insert(QString::fromLatin1(it.value()), data(at, it.key()));
    return map;
}

int PlayQueuePanelModel::currentIndex() const
{
    if (!m_player)
        return -1;
    const std::optional<qsizetype> current = m_player->currentIndex();
    // The player's index and m_items are updated by separate notices and can disagree for a
    // moment. With three rows, index 2 is returned as it is and index 3 gives -1.
    return current && *current < m_items.size() ? int(*current) : -1;
}

bool PlayQueuePanelModel::playing() const
{
    AudioPlayer *current = m_player ? m_player->currentPlayer() : nullptr;
    return current && current->isPlaying();
}

int PlayQueuePanelModel::playMode() const
{
    // Two things can be missing, the player and its queue; either way the mode reads as
    // PlayMode::all.
    const std::optional<PlayQueue> *queue = m_player ? &m_player->queueManager()->queue() : nullptr;
    return queue && *queue ? int((*queue)->playMode) : int(PlayMode::all);
}

QString PlayQueuePanelModel::playModeName() const
{
    return MenuBarController::playModeDisplayName(PlayMode(playMode()));
}

void PlayQueuePanelModel::playEntry(int row)
{
    playEntryAs(row, row == currentIndex());
}

void PlayQueuePanelModel::playEntryAs(int row, bool wasCurrent)
{
    if (!m_player || row < 0 || row >= m_items.size())
        return;
    runDetached(std::shared_ptr<void>(),
        playQueueEntry(m_player->queueManager(), row, wasCurrent, m_player->currentPlayer()),
        [](const QString &error) { logWarning(QStringLiteral("PlayQueuePanel"), error); });
}

// Static and without access to members, so a running switch does not depend on the panel model
// staying alive. The objects it uses may be deleted during any co_await, hence the guarded
// pointers and the repeated checks.
QCoro::Task<void> PlayQueuePanelModel::playQueueEntry(
    AudioQueueManager *queue, qsizetype index, bool wasCurrent, QPointer<AudioPlayer> player)
{
    // Guarded before the first co_await, because the raw pointer could dangle after it.
    QPointer<AudioQueueManager> manager(queue);
    if (wasCurrent) {
        // The local back end's toggle; a renderer's playing covers its transitioning state.
        if (player && player->isPlaying())
            co_await player->pause();
        else if (player)
            co_await player->play();
        co_return;
    }
    // Pausing first keeps the old entry from playing on while the switch is awaited.
    if (player)
        co_await player->pause();
    if (!manager)
        co_return;
    co_await manager->switchToIndex(index);
    // Tested again, since the back end may have gone while the switch ran.
    if (player)
        co_await player->play();
}

void PlayQueuePanelModel::removeEntry(int row)
{
    if (!m_player || row < 0 || row >= m_items.size())
        return;
    // The lambda takes its data as parameters, which are copied into the coroutine's frame.
    // Captures would live in the temporary lambda and dangle after the first suspension, as that
    // object is gone by then.
    runDetached(
        std::shared_ptr<void>(),
        [](QPointer<AudioQueueManager> queue, qsizetype position) -> QCoro::Task<void> {
            if (queue)
                co_await queue->removeAt(position);
        }(m_player->queueManager(), row),
        [](const QString &error) { logWarning(QStringLiteral("PlayQueuePanel"), error); });
}

void PlayQueuePanelModel::switchPlayMode()
{
    if (!m_player)
        return;
    // Nothing is emitted here: the panel learns of a new mode through the manager's queueChanged,
    // connected in the constructor.
    runDetached(std::shared_ptr<void>(), m_player->queueManager()->switchPlayMode(std::nullopt),
        [](const QString &error) { logWarning(QStringLiteral("PlayQueuePanel"), error); });
}
