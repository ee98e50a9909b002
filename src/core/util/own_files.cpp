/*
 * Creates folders and files for their owner alone by giving the mode to the system call that makes
 * them, so they never exist with wider permissions first.
 */
#include "core/util/own_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

bool makeOwnFolder(const QString &path)
{
    if (path.isEmpty())
        return false;
    QString folder = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QStringList missing;
    while (!QFileInfo(folder).exists()) {
        missing.prepend(folder);
        const QString parent = QFileInfo(folder).path();
        if (parent == folder)
            break;
        folder = parent;
    }
    // Outermost first, because mkdir makes one level at a time. EEXIST is accepted: another
    // process may have made the folder since the check.
    for (const QString &step : std::as_const(missing)) {
        if (::mkdir(QFile::encodeName(step).constData(), S_IRWXU) != 0 && errno != EEXIST)
            return false;
    }
    return QFileInfo(path).isDir();
}

void createOwnerOnlyFile(const QString &path)
{
    const QByteArray native = QFile::encodeName(path);
    // Without O_TRUNC an existing file keeps its content.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0)
        ::close(fd);
}
