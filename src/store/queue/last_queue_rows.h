#pragma once

#include "service/model/song_record.h"

#include <QCoroTask>
#include <QList>
#include <QStringList>

// The saved play queue's song list and play order, kept on the local rows of the queued
// songs: last_queue_order is a song's index in list order, last_queue_indices the play-order
// entry at that same index.

// Clears both columns on every row, then writes them on the rows of `ids` (the items' store
// ids in list order) with `order` (the play order), in one batch. Songs without a local row
// keep nothing.
QCoro::Task<void> saveLastQueueRows(QStringList ids, QList<qsizetype> order);

// The songs that have a saved list index, in list order, with their local rows.
QCoro::Task<QList<SongRecord>> lastQueueSongs();
