#pragma once

#include <QString>

#include <functional>
#include <optional>

// The folders of the app that the store reads songs from and deletes files in. Until the caches
// set them up these are the default places; the caches replace the provider with their own.
struct StoreFolders
{
    QString musicSaveDirectory; // "songs" in the application-support directory
    QString songCacheDirectory; // "tn_caches/songs" under the temporary directory
    std::optional<QString> downloadDirectory; // a download folder the user chose
};

StoreFolders storeFolders();
void setStoreFoldersProvider(std::function<StoreFolders()> provider); // {} restores the default

// A stored cached file path joined to the music save directory (an absolute path stands for
// itself).
QString resolveMusicFile(const QString &storedPath);
// True when the path lies inside one of the app's own song folders, links resolved: only such
// files are ever deleted.
bool isInsideAppSongFolders(const QString &path);
// Deletes the file when it exists and lies inside the app's folders; answers whether it did.
bool deleteAppSongFile(const QString &path);
