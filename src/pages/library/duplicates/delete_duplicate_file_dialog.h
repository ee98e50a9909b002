#pragma once

#include "service/model/song_record.h"
#include "views/dialog_host.h"

#include <QCoroTask>
#include <QList>

#include <memory>
#include <optional>

class MusicService;

enum class DuplicateDeletionResult { deleted, notConnected, notAllowed, serverFailed };

struct DuplicateDeletion
{
    DuplicateDeletionResult result = DuplicateDeletionResult::deleted;
    QStringList deletedItemIds; // the copies deleted on the server, from disk and the store
    QStringList currentSongIds; // row keys among `playingId` whose saved file was removed
};

// Asks whether every copy of a song but the one at `keepIndex` shall be deleted; confirming
// deletes them on the server, then their saved files and their rows here.
struct DeleteDuplicateFileDialog
{
    QList<SongRecord> songs;
    qsizetype keepIndex = 0;

    ConfirmDialog dialog() const;
    // The copies to delete: every song but the kept one, in list order.
    QList<SongRecord> copiesToDelete() const;
    // Shows the question through `host` and, when confirmed, deletes; done when the dialog is
    // closed and the deletion has run.
    QCoro::Task<void> show(DialogHost &host) const;
    // The deletion under the loading overlay, reported by a toast; tells the lists
    // (SongsDeletedEvent) what went.
    static QCoro::Task<void> deleteDuplicates(QList<SongRecord> copies);
    // The deletion itself. Nothing is touched unless `service` exists and may delete every
    // copy; the server deletes first, and only when it agrees are the saved files and the
    // song, local and playlist rows removed. `playingId` is the row key the player is on.
    static QCoro::Task<DuplicateDeletion> deleteCopies(QList<SongRecord> copies,
        std::shared_ptr<MusicService> service, std::optional<QString> playingId);
};
