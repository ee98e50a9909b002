#pragma once

#include <QFileDevice>
#include <QString>

// The app's own files (preferences, secrets, the library database, logs, caches) are readable
// by their owner only, and the folders the app makes for them are the owner's alone. Files the
// user saves into a folder of their choice keep the user's usual mode.

inline constexpr QFileDevice::Permissions ownerOnlyFile
    = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Creates the missing folders of `path` with mode 0700; folders that exist stay as they are.
// True when the folder exists afterwards.
bool makeOwnFolder(const QString &path);

// Creates the file with mode 0600 when it does not exist yet (an existing file is left alone),
// so that what writes it afterwards keeps that mode.
void createOwnerOnlyFile(const QString &path);
