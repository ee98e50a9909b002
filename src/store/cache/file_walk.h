#pragma once

#include <QCoroTask>
#include <QFileInfo>
#include <QList>
#include <QString>

// Regular files under `directory` (with its subfolders when `recursive`). Symbolic links are
// neither listed nor followed, so a link placed in a cache folder never leads a measurement or
// a clean-up out of it (and a link loop cannot trap the walk).
//
// The walk runs on the calling thread's event loop in slices: the directory is read lazily
// and the coroutine yields a loop turn after every `sliceSize` entries, so a cache of many
// thousand files never freezes the window. A missing folder gives an empty list.
QCoro::Task<QList<QFileInfo>> listFilesInSlices(
    QString directory, bool recursive = true, int sliceSize = 200);

// True when `path` is `directory` itself or lies inside it (whole path components: the
// folder "songs" does not contain "songs2/a").
bool pathIsWithin(const QString &path, const QString &directory);
