/*
 * Lists a folder's regular files in slices between event-loop turns, and tells by cleaned absolute
 * paths whether one path lies within another.
 */
#include "store/cache/file_walk.h"

#include "core/async/next_turn.h"

#include <QDir>
#include <QDirIterator>

QCoro::Task<QList<QFileInfo>> listFilesInSlices(QString directory, bool recursive, int sliceSize)
{
    QList<QFileInfo> files;
    if (!QFileInfo(directory).isDir())
        co_return files;
    QDirIterator it(directory, QDir::Files | QDir::NoSymLinks | QDir::Hidden | QDir::System,
        recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    int inSlice = 0;
    while (it.hasNext()) {
        it.next();
        const QFileInfo info = it.fileInfo();
        if (info.isFile() && !info.isSymLink())
            files.append(info);
        // Skipped entries count too, so the pause depends on entries read: 450 entries at a slice
        // size of 200 yield twice, after 200 and 400.
        if (++inSlice >= sliceSize) {
            inSlice = 0;
            co_await nextTurn();
        }
    }
    co_return files;
}

bool pathIsWithin(const QString &path, const QString &directory)
{
    if (directory.isEmpty())
        return false;
    const QString cleanPath = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    const QString cleanDir = QDir::cleanPath(QFileInfo(directory).absoluteFilePath());
    if (cleanPath == cleanDir)
        return true;
    // The slash keeps "/c/songs2/a" out of "/c/songs". The root already ends in one, and a second
    // would match nothing.
    const QString prefix = cleanDir.endsWith(u'/') ? cleanDir : QString(cleanDir + u'/');
    return cleanPath.startsWith(prefix);
}
