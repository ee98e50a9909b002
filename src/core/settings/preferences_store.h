#pragma once

#include "core/util/current_instance.h"

#include <QString>
#include <QVariant>

#include <memory>

class QSettings;

// The platform's key-value preferences store: QSettings over the INI file "preferences.ini"
// in the app's config folder. Every group is one text entry; "version" is an integer entry.
// The file holds no secret, but it is still created and kept owner-only (0600): QSettings
// rewrites it through a temporary file, so the mode is set again after every write.
class PreferencesStore
{
public:
    PreferencesStore();
    ~PreferencesStore();
    PreferencesStore(const PreferencesStore &) = delete;
    PreferencesStore &operator=(const PreferencesStore &) = delete;

    // The store that the app's owner registered.
    static PreferencesStore &instance() { return CurrentInstance<PreferencesStore>::get(); }
    static PreferencesStore *&currentSlot();

    // Opens the store at its default place; true when it is usable.
    bool openDefault();
    // Opens (creating) the store at `path`; an empty path closes it. Tests point it at a
    // fresh file.
    bool open(const QString &path);
    void close();

    bool isAvailable() const { return m_settings != nullptr; }
    QString path() const { return m_path; }
    static QString defaultPath();

    // The raw value, or an invalid variant when the key holds nothing or the store is closed.
    QVariant value(const QString &key) const;
    void setText(const QString &key, const QString &text);
    void setInt(const QString &key, qint64 value);
    void remove(const QString &key);
    // Re-reads the file (tests that write fixtures through another QSettings).
    void reload();

private:
    void commit();

    std::unique_ptr<QSettings> m_settings;
    QString m_path;
};
