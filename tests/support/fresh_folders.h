// Fresh XDG folders and HOME for a run of the real app, given back at the end.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <utility>
#include <vector>

// Must be made before the app looks up its folders, since it works through the process
// environment. HOME, for example, becomes a folder named HOME under the temporary root.
class FreshFolders
{
public:
    FreshFolders()
    {
        for (const char *name :
            {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
            m_saved.emplace_back(name, qgetenv(name));
            const QString path = m_root.path() + QLatin1Char('/') + QString::fromLatin1(name);
            QDir().mkpath(path);
            // The XDG rules want the runtime folder open to its owner alone (0700); the others get
            // the same mode.
            QFile::setPermissions(
                path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            qputenv(name, QFile::encodeName(path));
        }
    }
    ~FreshFolders()
    {
        for (const auto &[name, value] : m_saved)
            qputenv(name, value);
    }
    FreshFolders(const FreshFolders &) = delete;
    FreshFolders &operator=(const FreshFolders &) = delete;

private:
    // Removed after the destructor's body, when the variables no longer point into it.
    QTemporaryDir m_root;
    std::vector<std::pair<const char *, QByteArray>> m_saved;
};
