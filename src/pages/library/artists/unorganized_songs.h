#pragma once

#include "service/model/song_record.h"

#include <QList>

// The songs of one artist whose files lie at another folder depth than most of the artist's
// songs. Fewer than 10 songs, or songs at one depth only, give none; songs without a path are
// left out; every depth whose group is the largest counts as the artist's own.
QList<SongRecord> findUnorganizedSongs(const QList<SongRecord> &songs);
