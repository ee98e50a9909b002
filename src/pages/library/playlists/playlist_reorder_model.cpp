/*
 * Keeps the playlists as a flat list model that can be reordered by dragging. Loading reads the
 * current server's records, fills in missing local places and sorts them before the rows are
 * replaced in one reset. Moves change only the rows in memory; finishing the drag passes the whole
 * order to the store and then updates the places held in the rows.
 */
#include "pages/library/playlists/playlist_reorder_model.h"

#include "core/async/detached.h"
#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "views/playlists/playlist_actions.h"
#include "views/toast_host.h"

#include <QPointer>

#include <algorithm>

int PlaylistReorderModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant PlaylistReorderModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const PlaylistRecord &p = m_items.at(index.row());
    if (role == NameRole)
        return p.playlist.name;
    if (role == KeyRole)
        return p._id;
    return {};
}

QHash<int, QByteArray> PlaylistReorderModel::roleNames() const
{
    return {{NameRole, "name"}, {KeyRole, "key"}};
}

void PlaylistReorderModel::load()
{
    runDetached(this, loadNow());
}

QCoro::Task<void> PlaylistReorderModel::loadNow()
{
    QPointer<PlaylistReorderModel> self(this);
    QList<PlaylistRecord> list;
    const std::shared_ptr<MusicService> service = currentMusicService();
    if (service) {
        const QString serverId = service->config().id;
        const std::optional<QString> section = service->config().selectedSectionKey;
        list = co_await playlistRecordsOfServer(section, serverId);
        for (PlaylistRecord &p : list) {
            // Only records that came without a local place cost an extra lookup.
            if (!p.localOrder) {
                const QString id = p._id;
                p.localOrder = co_await findLocalPlaylist(id);
            }
        }
        // Stable, so playlists that compare equal keep the order in which the store returned them.
        std::stable_sort(list.begin(), list.end(), comparePlaylistOrder);
    }
    // The model may have been destroyed during the lookups. With no service the list is empty, yet
    // the model still resets and counts as loaded.
    if (!self)
        co_return;
    beginResetModel();
    m_items = list;
    endResetModel();
    m_loaded = true;
    Q_EMIT loadedChanged();
}

void PlaylistReorderModel::move(int from, int to)
{
    // Qt rejects a move of a row onto itself, and an index out of range would break the list.
    if (from == to || from < 0 || to < 0 || from >= m_items.size() || to >= m_items.size())
        return;
    // Qt counts the destination before the move: one further when moving down.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    // With A, B, C, moving 0 to 2 gives B, C, A and announces destination 3; moving 2 to 0 gives
    // C, A, B and announces 0.
    m_items.move(from, to);
    endMoveRows();
}

void PlaylistReorderModel::finish()
{
    runDetached(this, finishNow());
}

QCoro::Task<void> PlaylistReorderModel::finishNow()
{
    QPointer<PlaylistReorderModel> self(this);
    // A copy, so a drag during the wait can't change the list being saved.
    const QList<PlaylistRecord> order = m_items;
    co_await PlaylistActions::saveOrder(order);
    if (!self)
        co_return;
    // Places start at 1, so three rows get 1, 2 and 3.
    for (qsizetype j = 0; j < m_items.size(); ++j)
        m_items[j].localOrder = LocalPlaylistRecord{m_items.at(j)._id, j + 1};
}

void PlaylistReorderModel::showTips() const
{
    showNotice(tr("This operation only takes effect locally"));
}
