#pragma once

#include "service/model/song_record.h"
#include "views/dialog_host.h"

#include <QCoroTask>
#include <QList>

// Asks before the local files of songs are deleted; offers to delete them on the server too
// when one of them may be deleted there. Confirming runs `deleteSelected`.
struct DeleteFileDialog
{
    QList<SongRecord> songs; // not empty

    ConfirmDialog dialog() const;
    // Shows the dialog (centred) through `host` and, when confirmed, deletes; done when the
    // dialog is closed and the deletion has run.
    QCoro::Task<void> show(DialogHost &host) const;
    // Removes the songs' local files and clears their cached paths; with `alsoFromServer` and a
    // current music service also deletes them on the server and, when it agrees, their rows,
    // then tells the lists (SongsDeletedEvent). Reports under the loading overlay with a toast.
    static QCoro::Task<void> deleteSelected(QList<SongRecord> songs, bool alsoFromServer);
};

QString deleteSuccessText();
QString deleteFailedText();
