/*
 * Builds the confirmation, waits for the answer and runs the deletion under the loading overlay.
 * The deletion itself is done by deleteSongsAndFiles; this code chooses its inputs, then refreshes
 * the player, fires the event and shows the toast according to its result. Each way out of the
 * deletion closes the overlay before its toast appears.
 */
#include "views/songs/delete_file_dialog.h"

#include "core/async/error_text.h"
#include "core/event_bus/app_event_bus.h"
#include "core/log/app_logger.h"
#include "playback/audio_queue_manager.h"
#include "playback/player_manager.h"
#include "service/music_service_hub.h"
#include "store/local_music.h"
#include "views/toast_host.h"

#include <QCoreApplication>

#include <algorithm>
#include <exception>

namespace {
} // namespace

QString deleteSuccessText()
{
    return QCoreApplication::translate("DeleteFileDialog", "Delete Success");
}

QString deleteFailedText()
{
    return QCoreApplication::translate("DeleteFileDialog", "Delete failed");
}

// One song is named by its title, several are given as a number. The option label is set only when
// at least one song has canDelete; left unset, it tells show() that no server deletion was
// offered.
ConfirmDialog DeleteFileDialog::dialog() const
{
    ConfirmDialog d;
    d.type = DialogType::warning;
    d.title = QCoreApplication::translate("DeleteFileDialog", "Warning");
    if (songs.size() == 1) {
        d.message = QCoreApplication::translate(
            "DeleteFileDialog", "Are you sure you want to delete the local file: %1?")
                        .arg(songs.first().title);
    } else {
        d.message = QCoreApplication::translate(
            "DeleteFileDialog", "Are you sure you want to delete %1 local files?")
                        .arg(songs.size());
    }
    d.confirmText = QCoreApplication::translate("DeleteFileDialog", "Confirm");
    d.cancelText = QCoreApplication::translate("DeleteFileDialog", "Cancel");
    const bool deletable = std::any_of(
        songs.cbegin(), songs.cend(), [](const SongRecord &song) { return song.canDelete; });
    if (deletable)
        d.optionLabel = QCoreApplication::translate("DeleteFileDialog", "Also delete from server");
    return d;
}

QCoro::Task<void> DeleteFileDialog::show(DialogHost &host) const
{
    if (songs.isEmpty())
        co_return;
    // Taken before the wait, so the songs deleted are the ones the dialog asked about.
    const QList<SongRecord> chosen = songs;
    const bool offered = dialog().optionLabel.has_value();
    const ConfirmOutcome outcome = co_await confirm(host, dialog());
    if (!outcome.confirmed)
        co_return;
    // Without the box nothing may reach the server, whatever the dialog answered.
    co_await deleteSelected(chosen, offered && outcome.optionChecked);
}

QCoro::Task<void> DeleteFileDialog::deleteSelected(QList<SongRecord> songs, bool alsoFromServer)
{
    showLoading();
    // Stays null when the server is not wanted or no hub exists; deleteSongsAndFiles then gets no
    // service to delete on.
    std::shared_ptr<MusicService> service;
    if (alsoFromServer) {
        if (const MusicServiceHub *hub = CurrentInstance<MusicServiceHub>::find())
            service = hub->currentService();
    }
    PlayerManager *player = ::playerManager();
    // Passed along so that the deletion can relate its songs to the one playing; it stays empty
    // while the player is not ready or has no current item.
    std::optional<QString> playingId;
    if (player && player->isReady()) {
        if (const std::optional<AudioInfo> item = player->currentItem())
            playingId = item->id;
    }
    SongDeletion deletion;
    try {
        deletion = co_await deleteSongsAndFiles(songs, service, playingId);
    } catch (...) {
        // A store step that fails must not leave the overlay over the window.
        logError(QStringLiteral("DeleteFileDialog"),
            QStringLiteral("删除歌曲失败 ") + errorText(std::current_exception()));
        dismissLoading();
        showErrorToast(deleteFailedText());
        co_return;
    }
    // Looked up again because the player may have changed or gone during the wait. The refresh
    // comes before the result is tested, so it also runs when the server refused and the current
    // song was still affected.
    player = ::playerManager();
    if (!deletion.currentSongIds.isEmpty() && player)
        co_await player->queueManager()->refreshCurrentItem();
    if (deletion.result == SongDeletionResult::serverFailed) {
        dismissLoading();
        showErrorToast(deleteFailedText());
        co_return;
    }
    // The event needs both deleted ids and an existing bus; the find() test keeps appEventBus()
    // from being called without one. Deleting only local files can still end in the success toast
    // with no event fired.
    if (!deletion.deletedItemIds.isEmpty() && CurrentInstance<AppEventBus>::find())
        appEventBus().fire(SongsDeletedEvent{deletion.deletedItemIds});
    dismissLoading();
    showSuccessToast(deleteSuccessText());
}
