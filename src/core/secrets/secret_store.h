#pragma once

#include "core/util/current_instance.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <optional>

// Secrets (passwords, tokens, cookies, keys) live in the system keychain, one entry per
// secret, never in the preferences. Keychain calls are asynchronous: an unlock prompt may stay
// open for minutes and must not freeze the window.
//
// Without a keychain service (headless machines, CI) the secrets go to "secrets.json" beside
// the preferences instead: owner-only, written through a temporary file and renamed, with one
// warning per run.
class SecretStore
{
public:
    SecretStore() = default;
    SecretStore(const SecretStore &) = delete;
    SecretStore &operator=(const SecretStore &) = delete;

    // The store that the app's owner registered.
    static SecretStore &instance() { return CurrentInstance<SecretStore>::get(); }
    static SecretStore *&currentSlot();

    // The entry name of one secret of one user on one configured server.
    static QString entryKey(const QString &configId, const QString &username, const QString &field);

    // The stored secret, or none when there is none.
    QCoro::Task<std::optional<QString>> read(QString key);
    // Stores the secret; an empty value removes the entry.
    QCoro::Task<void> write(QString key, QString value);

    // Skips the keychain and uses the fallback file at `path` (tests; an empty path means the
    // default place). Resets what was cached of a previous file.
    void useFallbackOnly(const QString &path = QString());
    bool isUsingFallback() const { return m_fallback; }
    QString fallbackPath() const;

private:
    void switchToFallback(const QString &reason);
    void loadFallback();
    void saveFallback();

    bool m_fallback = false;
    bool m_warned = false;
    bool m_loaded = false;
    QString m_fallbackPath;
    QHash<QString, QString> m_entries;
};
