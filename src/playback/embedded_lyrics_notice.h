#pragma once

#include <QCoroTask>
#include <QString>

// Reads the lyric embedded in a song's audio file and posts it as a LyricsUpdateEvent (not
// forced) when there is one; a file that cannot be read is logged under `tag`. Never throws.
QCoro::Task<void> postEmbeddedLyrics(QString songId, QString file, QString tag);
