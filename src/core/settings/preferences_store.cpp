/*
 * Wraps a QSettings INI file that is open exactly while m_settings is set. open prepares the
 * folder and file permissions before QSettings touches them, and the setters and remove go through
 * commit, which syncs at once and restores the file mode. On a closed store, reads give an invalid
 * variant and changes do nothing.
 */
#include "core/settings/preferences_store.h"

#include "core/log/app_logger.h"
#include "core/util/own_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace {

constexpr QFileDevice::Permissions ownerOnly = ownerOnlyFile;

} // namespace

PreferencesStore *&PreferencesStore::currentSlot()
{
    static PreferencesStore *current = nullptr;
    return current;
}

// Defined here, where QSettings is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
PreferencesStore::PreferencesStore() = default;
PreferencesStore::~PreferencesStore() = default;

QString PreferencesStore::defaultPath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return QDir(dir).filePath(QStringLiteral("preferences.ini"));
}

bool PreferencesStore::openDefault()
{
    return open(defaultPath());
}

bool PreferencesStore::open(const QString &path)
{
    // The old store is written out and closed first, so a failure below leaves the store closed,
    // not on the former file.
    close();
    if (path.isEmpty())
        return false;
    const QString folder = QFileInfo(path).absolutePath();
    if (!makeOwnFolder(folder))
        return false;
    // The folder of the preferences and the secrets is the app's own, also when it was there
    // before the first start.
    QFile::setPermissions(
        folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Owner-only before QSettings first writes it; QSettings' save keeps the permissions of an
    // existing file, so the file is never world-readable, not even briefly.
    createOwnerOnlyFile(path);
    QFile::setPermissions(path, ownerOnly);
    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    if (settings->status() != QSettings::NoError) {
        logError(QStringLiteral("AppSettings"),
            QStringLiteral("preferences store unavailable: ") + path);
        return false;
    }
    // The members are set only after the status check, so isAvailable stays false for a file that
    // QSettings could not use.
    m_settings = std::move(settings);
    m_path = path;
    return true;
}

void PreferencesStore::close()
{
    // Must run before the two resets, since commit uses both m_settings and m_path.
    if (m_settings)
        commit();
    m_settings.reset();
    m_path.clear();
}

QVariant PreferencesStore::value(const QString &key) const
{
    return m_settings ? m_settings->value(key) : QVariant();
}

void PreferencesStore::setText(const QString &key, const QString &text)
{
    if (!m_settings)
        return;
    m_settings->setValue(key, text);
    commit();
}

void PreferencesStore::setInt(const QString &key, qint64 value)
{
    if (!m_settings)
        return;
    m_settings->setValue(key, value);
    commit();
}

void PreferencesStore::remove(const QString &key)
{
    if (!m_settings)
        return;
    m_settings->remove(key);
    commit();
}

void PreferencesStore::reload()
{
    if (!m_settings)
        return;
    // A fresh QSettings on the same path replaces the old one. The setters sync at once, so the
    // old object normally has nothing left to write.
    const QString path = m_path;
    m_settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
}

// Needs an open store: m_settings is used without a check, so callers test it first.
void PreferencesStore::commit()
{
    m_settings->sync();
    QFile::setPermissions(m_path, ownerOnly);
}
