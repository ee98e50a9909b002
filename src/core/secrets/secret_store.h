#pragma once

#include "core/async/async_primitives.h"
#include "core/util/current_instance.h"

#include <QCoroTask>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>

// Secrets (passwords, tokens, cookies, keys) live in the system keychain, one entry per
// secret, never in the preferences. Keychain calls are asynchronous: an unlock prompt may stay
// open for minutes and must not freeze the window.
//
// Without a keychain service (headless machines, CI) the secrets go to "secrets.json" beside
// the preferences instead: owner-only, written through a temporary file and renamed, with one
// warning per run. Once a keychain answers again, the secrets of such a file move into it and
// the file is removed.

// The system keychain as the store sees it: one text per key, asynchronous.
class Keychain
{
public:
    enum class Status { ok, notFound, unavailable };
    struct Answer
    {
        Status status = Status::unavailable;
        QString value; // the secret read, when ok
        QString error; // why the keychain is unavailable
    };

    virtual ~Keychain() = default;
    virtual QCoro::Task<Answer> read(QString key) = 0;
    virtual QCoro::Task<Answer> write(QString key, QString value) = 0;
    virtual QCoro::Task<Answer> remove(QString key) = 0;

    // The Secret Service through QtKeychain.
    static std::shared_ptr<Keychain> system();
};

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
    // Another keychain (tests), secrets kept at `fallbackPath` when it is unavailable; resets
    // what was cached as `useFallbackOnly` does, but the keychain is tried first again.
    void useKeychain(std::shared_ptr<Keychain> keychain, const QString &fallbackPath = QString());

private:
    void switchToFallback(const QString &reason);
    void loadFallback();
    void saveFallback();
    // Once the keychain answers: the secrets of a fallback file left by an earlier run move
    // into it (except `written`, which the caller has just stored) and the file goes.
    QCoro::Task<void> moveFallbackIntoKeychain(QString written = QString());

    // Waits while the secrets of a fallback file are moving into the keychain.
    QCoro::Task<void> afterMove();

    std::shared_ptr<Keychain> m_keychain = Keychain::system();
    bool m_fallbackChecked = false;
    std::shared_ptr<AsyncCompletion<bool>> m_moved;
    bool m_fallback = false;
    bool m_warned = false;
    bool m_loaded = false;
    QString m_fallbackPath;
    QHash<QString, QString> m_entries;
};
