#pragma once

#include "service/model/song_record.h"

#include <QCoroTask>
#include <QDateTime>

#include <optional>

// Counts one play of the stored song `rowId` at `when`: its play count goes up by one and its
// last play time becomes `when`. The count is raised inside the one statement, so a change
// that reaches the row meanwhile (a star, a sync) is neither lost nor able to lose the play.
// Answers the song as stored afterwards, or none when no such row exists.
QCoro::Task<std::optional<SongRecord>> countSongPlay(QString rowId, QDateTime when);
