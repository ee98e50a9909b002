#pragma once

#include <QCoroTask>
#include <QString>

// The names the song cache gives its files: "<song>.<suffix>" for a cached song, with ".part"
// (a song being streamed), ".mime" (its content type) or ".temp" (a copy of the next song)
// after it. Only such files are moved or trimmed; anything else in a cache folder is left alone.
bool isCachedAudioFileName(const QString &name);

// The song part of a cache name ("abc" of "abc.flac.part"), empty for other names.
QString cachedAudioSongName(const QString &name);

struct CachedAudioMove
{
    int moved = 0;
    int left = 0; // cache files that could be neither renamed nor copied (they stay)
};

// Moves the cache files directly in `source` (not its subfolders) into `target`, creating it.
// A rename that fails (another file system) is followed by copy and delete for that file and
// every later one; a file is deleted only after its copy was written whole, and a file whose
// name is taken in the target stays where it is. Yields a loop turn after every file, so a
// large cache never freezes the window.
QCoro::Task<CachedAudioMove> moveCachedAudioFiles(QString source, QString target);
