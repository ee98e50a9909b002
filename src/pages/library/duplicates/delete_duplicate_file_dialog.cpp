/*
 * Deletes every copy of a song but one, after asking. show() puts the question and hands the
 * copies to deleteDuplicates(), which wraps deleteCopies() in the loading overlay and turns its
 * outcome into a toast and an event. deleteCopies() works in a fixed order: checks, server, saved
 * files, rows. It touches no dialog or toast itself and reports through DuplicateDeletion.
 */
#include "pages/library/duplicates/delete_duplicate_file_dialog.h"

#include "core/async/error_text.h"
#include "core/event_bus/app_event_bus.h"
#include "core/log/app_logger.h"
#include "playback/audio_queue_manager.h"
#include "playback/player_manager.h"
#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "store/local_music.h"
#include "store/tables/local_song_table.h"
#include "store/tables/playlist_table.h"
#include "store/tables/song_table.h"
#include "views/songs/delete_file_dialog.h"
#include "views/toast_host.h"

#include <QCoreApplication>

#include <algorithm>

namespace {
const QString kDuplicateDeleteTag = QStringLiteral("DeleteDuplicateFileDialog");
} // namespace

ConfirmDialog DeleteDuplicateFileDialog::dialog() const
{
    ConfirmDialog d;
    d.type = DialogType::warning;
    d.title = QCoreApplication::translate("DeleteDuplicateFileDialog", "Warning");
    // An index outside the list gives an empty title in the question instead of an invalid access.
    const QString title
        = keepIndex >= 0 && keepIndex < songs.size() ? songs.at(keepIndex).title : QString();
    d.message = QCoreApplication::translate("DeleteDuplicateFileDialog",
        "Are you sure you want to delete the duplicate songs of \"%1\" from the server?")
                    .arg(title);
    d.confirmText = QCoreApplication::translate("DeleteDuplicateFileDialog", "Confirm");
    d.cancelText = QCoreApplication::translate("DeleteDuplicateFileDialog", "Cancel");
    return d;
}

// Compares positions, not ids, so `keepIndex` has to point into `songs`; an index outside the list
// would keep no song back. DuplicateDetailBloc::keepNow() shows the dialog only after it has found
// the index.
QList<SongRecord> DeleteDuplicateFileDialog::copiesToDelete() const
{
    QList<SongRecord> copies;
    for (qsizetype i = 0; i < songs.size(); ++i)
        if (i != keepIndex)
            copies << songs.at(i);
    return copies;
}

QCoro::Task<void> DeleteDuplicateFileDialog::show(DialogHost &host) const
{
    const QList<SongRecord> copies = copiesToDelete();
    const ConfirmOutcome outcome = co_await confirm(host, dialog());
    // With a single song the question is still shown, but confirming it deletes nothing.
    if (!outcome.confirmed || copies.isEmpty())
        co_return;
    co_await deleteDuplicates(copies);
}

QCoro::Task<void> DeleteDuplicateFileDialog::deleteDuplicates(QList<SongRecord> copies)
{
    // From here on each way out has to call dismissLoading(), or the overlay stays over the
    // window.
    showLoading();
    std::shared_ptr<MusicService> service;
    if (const MusicServiceHub *hub = CurrentInstance<MusicServiceHub>::find())
        service = hub->currentService();
    PlayerManager *player = ::playerManager();
    std::optional<QString> playingId;
    // Stays empty when the player is not ready or has no current item; deleteCopies() then gets no
    // playing song to look out for.
    if (player && player->isReady()) {
        if (const std::optional<AudioInfo> item = player->currentItem())
            playingId = item->id;
    }
    DuplicateDeletion deletion;
    try {
        deletion = co_await deleteCopies(copies, service, playingId);
    } catch (...) {
        // A store step that fails must not leave the overlay over the window.
        logError(kDuplicateDeleteTag,
            QStringLiteral("删除歌曲失败 ") + errorText(std::current_exception()));
        dismissLoading();
        showErrorToast(deleteFailedText());
        co_return;
    }
    // Looked up again because the player may have changed or gone while the deletion was awaited.
    player = ::playerManager();
    // Needed only when the saved file of the playing song was removed, since the queue's current
    // item may still refer to that file.
    if (!deletion.currentSongIds.isEmpty() && player)
        co_await player->queueManager()->refreshCurrentItem();
    dismissLoading();
    switch (deletion.result) {
    case DuplicateDeletionResult::notConnected:
        showWarningToast(QCoreApplication::translate(
            "DeleteDuplicateFileDialog", "Not connected to the music service"));
        co_return;
    case DuplicateDeletionResult::notAllowed:
    case DuplicateDeletionResult::serverFailed:
        showErrorToast(deleteFailedText());
        co_return;
    case DuplicateDeletionResult::deleted:
        break;
    }
    // Fired only after a successful deletion, because the failing results have returned above.
    // DuplicateDetailBloc listens for this event and drops its rows by these item ids.
    if (!deletion.deletedItemIds.isEmpty() && CurrentInstance<AppEventBus>::find())
        appEventBus().fire(SongsDeletedEvent{deletion.deletedItemIds});
    showSuccessToast(deleteSuccessText());
}

QCoro::Task<DuplicateDeletion> DeleteDuplicateFileDialog::deleteCopies(QList<SongRecord> copies,
    std::shared_ptr<MusicService> service, std::optional<QString> playingId)
{
    // `result` starts as `deleted`, so each path that gives up has to set another value before it
    // returns.
    DuplicateDeletion outcome;
    if (!service) {
        outcome.result = DuplicateDeletionResult::notConnected;
        co_return outcome;
    }
    // All or nothing: if one of three copies may not be deleted, the server is not asked about the
    // other two either.
    if (!std::all_of(copies.cbegin(), copies.cend(),
            [](const SongRecord &song) { return song.canDelete; })) {
        outcome.result = DuplicateDeletionResult::notAllowed;
        co_return outcome;
    }
    // The server knows songs by item id, the local tables by row key, so both lists are collected.
    QStringList itemIds, rowIds;
    for (const SongRecord &song : copies) {
        itemIds << song.id;
        rowIds << song._id;
    }
    bool deleted = false;
    try {
        // An exception leaves `deleted` false, so a failed request ends the same way as a refusal
        // by the server.
        deleted = co_await service->deleteSongs(itemIds);
    } catch (...) {
        logError(kDuplicateDeleteTag,
            QStringLiteral("删除歌曲失败 ") + errorText(std::current_exception()));
    }
    if (!deleted) {
        // Nothing here is touched: the copies are still on the server.
        outcome.result = DuplicateDeletionResult::serverFailed;
        co_return outcome;
    }
    // Gone on the server: now their saved files (no server call), then their rows.
    const SongDeletion files = co_await deleteSongsAndFiles(copies, nullptr, playingId);
    outcome.currentSongIds = files.currentSongIds;
    // The rows go by their keys from the song table, the local song table and the playlist
    // relations. An exception in one of these steps is not caught here but reaches
    // deleteDuplicates(), which reports the failure.
    co_await deleteSongsByIds(rowIds);
    co_await deleteLocalSongInfos(rowIds);
    co_await deleteRelationsOfSongs(rowIds);
    outcome.deletedItemIds = itemIds;
    co_return outcome;
}
