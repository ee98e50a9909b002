/*
 * Answers which folders hold the app's songs, completes stored paths with them and deletes files
 * only inside them. The folders come from one shared provider, or from defaults while none is set,
 * and are asked for anew at each need, so a provider set later counts from the next call.
 */
#include "store/store_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
std::function<StoreFolders()> &provider()
{
    static std::function<StoreFolders()> p;
    return p;
}

// The canonical form of a folder (it may not exist yet: then its clean absolute form).
QString canonicalFolder(const QString &folder)
{
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}
} // namespace

StoreFolders storeFolders()
{
    if (provider())
        return provider()();
    StoreFolders f;
    f.musicSaveDirectory = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
        + QStringLiteral("/songs");
    f.songCacheDirectory = QDir::tempPath() + QStringLiteral("/tn_caches/songs");
    return f;
}

void setStoreFoldersProvider(std::function<StoreFolders()> p)
{
    provider() = std::move(p);
}

QString resolveMusicFile(const QString &storedPath)
{
    if (QDir::isAbsolutePath(storedPath))
        return storedPath;
    return QDir(storeFolders().musicSaveDirectory).filePath(storedPath);
}

bool isInsideAppSongFolders(const QString &path)
{
    // The file itself resolved (a link pointing out of the folders is outside).
    const QString file = QFileInfo(path).canonicalFilePath();
    // The canonical path of a missing file is empty, so such a file counts as outside.
    if (file.isEmpty())
        return false;
    const StoreFolders f = storeFolders();
    QStringList folders{f.musicSaveDirectory, f.songCacheDirectory};
    if (f.downloadDirectory && !f.downloadDirectory->isEmpty())
        folders << *f.downloadDirectory;
    for (const QString &folder : folders) {
        if (folder.isEmpty())
            continue;
        // The closing slash keeps a neighbour out: with the root /a/songs, /a/songs2/x.mp3 does
        // not match.
        const QString root = canonicalFolder(folder) + QLatin1Char('/');
        if (file.startsWith(root))
            return true;
    }
    return false;
}

bool deleteAppSongFile(const QString &path)
{
    // A directory or a missing path ends here; a relative path is not joined by resolveMusicFile
    // first.
    if (!QFileInfo(path).isFile() || !isInsideAppSongFolders(path))
        return false;
    return QFile::remove(path);
}
