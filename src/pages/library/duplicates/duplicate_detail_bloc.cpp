/*
 * Shows the copies of one song with their tags and delete commands, and runs the actions on them.
 * setSongIds() starts load(), which reads the songs and their playlist counts from the store and
 * builds `m_items`; itemRows() turns these into rows for QML. Deleting goes through dialogs that
 * announce their result on the event bus, and dropDeleted() then removes the rows without another
 * read. Actions that wait note the row's key first, because row numbers may shift in the meantime.
 */
#include "pages/library/duplicates/duplicate_detail_bloc.h"

#include "core/async/detached.h"
#include "core/log/app_logger.h"
#include "core/util/utils.h"
#include "pages/library/duplicates/delete_duplicate_file_dialog.h"
#include "playback/player_manager.h"
#include "service/music_service_hub.h"
#include "store/library_database.h"
#include "store/local_music.h"
#include "store/tables/playlist_table.h"
#include "store/tables/song_table.h"
#include "views/actions/shared_actions.h"
#include "views/dialog_host.h"
#include "views/songs/delete_file_dialog.h"
#include "views/songs/song_actions.h"
#include "views/songs/song_list_controller.h"

#include <QPointer>

namespace {
const QString kDetailBlocTag = QStringLiteral("DuplicateDetailBloc");

// Gives an empty text when there is no hub or no current server, so the store reads below get a
// plain string in any case.
QString currentServerIdText()
{
    if (const MusicServiceHub *hub = CurrentInstance<MusicServiceHub>::find())
        return hub->currentServerId().value_or(QString());
    return QString();
}
} // namespace

// The copies are read in one go, so there is no next page for the footer to offer.
int DuplicateDetailBloc::footerStatus()
{
    return PagedListStatus::noMoreLoad;
}

DuplicateDetailBloc::DuplicateDetailBloc(QObject *parent)
    : QObject(parent)
{
    // The subscription is made only if the bus exists at this moment; a bus created later would
    // not be noticed.
    if (CurrentInstance<AppEventBus>::find()) {
        m_deleted = appEventBus().on<SongsDeletedEvent>(
            this, [this](const SongsDeletedEvent &e) { dropDeleted(e.itemIds); });
    }
}

void DuplicateDetailBloc::setSongIds(const QStringList &ids)
{
    // The same ids are accepted again as long as nothing has been loaded, which lets a page repeat
    // a load that has not finished.
    if (ids == m_songIds && m_loaded)
        return;
    m_songIds = ids;
    Q_EMIT songIdsChanged();
    if (!m_songIds.isEmpty())
        runDetached(this, load());
}

QVariantList DuplicateDetailBloc::itemRows() const
{
    // Keeps one entry per item, empty where there is no command, so that `commands`, `parts` and
    // `m_items` can be read with the same index below.
    QStringList commands;
    for (const DuplicateItem &item : m_items)
        commands << duplicateDeleteCommand(item.path).value_or(QString());
    const QList<CommandHighlight> parts = highlightCommands(commands);
    QVariantList rows;
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const DuplicateItem &item = m_items.at(i);
        QStringList tags;
        for (const DuplicateTag tag : item.tags)
            tags << duplicateTagLabel(tag, item.playlistCount);
        rows << QVariantMap{{QStringLiteral("heading"), joinWithDash(item.title, item.album)},
            {QStringLiteral("created"), item.createTime ? formatDate(*item.createTime) : QString()},
            {QStringLiteral("tags"), tags}, {QStringLiteral("command"), commands.at(i)},
            {QStringLiteral("head"), parts.at(i).head},
            {QStringLiteral("marked"), parts.at(i).marked},
            {QStringLiteral("tail"), parts.at(i).tail},
            {QStringLiteral("copied"), m_copied.contains(item.itemId)},
            {QStringLiteral("canDelete"), item.canDelete}, {QStringLiteral("itemId"), item.itemId}};
    }
    return rows;
}

QCoro::Task<void> DuplicateDetailBloc::load()
{
    // Every local of this coroutine lives at its top level (g++ 12).
    QPointer<DuplicateDetailBloc> self(this);
    // Copied before the waits, so a later setSongIds() cannot change the list under this load.
    const QStringList ids = m_songIds;
    logTrace(kDetailBlocTag, QStringLiteral("LoadDuplicateDetailEvent ") + ids.join(u','));
    QList<SongRecord> songs;
    QHash<QString, qint64> counts;
    qint64 count = 0;
    qsizetype i = 0;
    // Without a database there is nothing to read; the load then ends normally with an empty list.
    if (libraryDatabase())
        songs = co_await songRecordsByItemIds(ids, currentServerIdText());
    for (i = 0; i < songs.size(); ++i) {
        // Counted one song after another and stored by row key, the key under which
        // duplicateItemsOf() is handed the counts. The loop uses locals only, so a single check of
        // `self` after it is enough.
        count = co_await playlistCountOfSong(songs.at(i)._id);
        counts.insert(songs.at(i)._id, count);
    }
    if (!self)
        co_return;
    self->m_items = duplicateItemsOf(songs, counts);
    self->m_loaded = true;
    Q_EMIT self->itemsChanged();
}

void DuplicateDetailBloc::copyCommand(int row)
{
    if (!validRow(row))
        return;
    // Worked out from the path again; a row without a command is neither marked as copied nor put
    // on the clipboard.
    const std::optional<QString> command = duplicateDeleteCommand(m_items.at(row).path);
    if (!command)
        return;
    logTrace(kDetailBlocTag, QStringLiteral("CommandCopiedEvent ") + m_items.at(row).itemId);
    // Remembered by item id, not by row, so the mark stays with its song when rows are removed or
    // loaded again.
    m_copied.insert(m_items.at(row).itemId);
    Q_EMIT itemsChanged();
    SharedActions::copyToClipboard(*command);
}

void DuplicateDetailBloc::play(int row) const
{
    if (!validRow(row))
        return;
    if (PlayerManager *player = playerManager())
        runDetached(this, player->playSong(m_items.at(row).rowId));
}

void DuplicateDetailBloc::addToPlaylist(int row)
{
    runDetached(this, addToPlaylistNow(row));
}

QCoro::Task<void> DuplicateDetailBloc::addToPlaylistNow(int row)
{
    QPointer<DuplicateDetailBloc> self(this);
    DialogHost *host = DialogHost::currentSlot();
    if (!validRow(row) || !host)
        co_return;
    // The item id is taken before the dialog opens, while the row number is still known to be
    // right.
    const QStringList ids{m_items.at(row).itemId};
    const QVariantMap properties{{QStringLiteral("songIds"), ids}};
    const DialogContent content{QStringLiteral("AddToPlaylistDialog"), properties};
    co_await wait(host->show(content));
    // The playlist counts and their tags follow.
    if (self)
        co_await self->load();
}

void DuplicateDetailBloc::deleteCopy(int row) const
{
    runDetached(this, deleteCopyNow(row));
}

QCoro::Task<void> DuplicateDetailBloc::deleteCopyNow(int row) const
{
    DialogHost *host = DialogHost::currentSlot();
    if (!validRow(row) || !m_items.at(row).canDelete || !host)
        co_return;
    // Only the row key is carried over the wait; `m_items` may have changed by the time the song
    // is read.
    const QString rowId = m_items.at(row).rowId;
    DeleteFileDialog dialog;
    const std::optional<SongRecord> song = co_await songRecordById(rowId);
    // The song may have left the store, and the dialog host may have gone during the read, so both
    // are checked before asking.
    if (!song || !DialogHost::currentSlot())
        co_return;
    dialog.songs << *song;
    co_await dialog.show(*DialogHost::currentSlot());
}

void DuplicateDetailBloc::keep(int row) const
{
    runDetached(this, keepNow(row));
}

QCoro::Task<void> DuplicateDetailBloc::keepNow(int row) const
{
    if (!validRow(row) || !m_items.at(row).canDelete || !DialogHost::currentSlot())
        co_return;
    const QString rowId = m_items.at(row).rowId;
    qsizetype keepIndex = -1;
    DialogHost *host = nullptr;
    DeleteDuplicateFileDialog dialog;
    const QList<SongRecord> songs = co_await songRecordsByItemIds(m_songIds, currentServerIdText());
    // The position is searched in the list just read, because its order need not match the rows on
    // screen. If the chosen song is now second in `songs`, `keepIndex` becomes 1 whatever row was
    // tapped.
    for (qsizetype i = 0; i < songs.size(); ++i)
        if (songs.at(i)._id == rowId)
            keepIndex = i;
    host = DialogHost::currentSlot();
    // A `keepIndex` still at -1 means the chosen song is no longer in the store. Going on would
    // offer all the remaining copies for deletion, so the action ends here.
    if (songs.isEmpty() || keepIndex < 0 || !host)
        co_return;
    dialog.songs = songs;
    dialog.keepIndex = keepIndex;
    co_await dialog.show(*host);
}

void DuplicateDetailBloc::openInfo(int row) const
{
    // Opens by item id, while play() needs the row key.
    if (validRow(row))
        SongActions::openSongInfo(m_items.at(row).itemId);
}

void DuplicateDetailBloc::dropDeleted(const QStringList &itemIds)
{
    logTrace(kDetailBlocTag, QStringLiteral("DuplicateDetailChangedEvent"));
    // A set makes each lookup cheap. Ids that are not shown here match nothing, so deletions made
    // elsewhere in the app do no harm to the rows.
    const QSet<QString> gone(itemIds.cbegin(), itemIds.cend());
    m_items.removeIf([&](const DuplicateItem &item) { return gone.contains(item.itemId); });
    Q_EMIT itemsChanged();
}
