/*
 * Keeps secrets in the system keychain through QtKeychain jobs, or in a JSON file when the
 * keychain does not answer. Reads and writes are coroutines that try the keychain first; an
 * unavailable answer sets m_fallback, and from then on the file serves them until useKeychain
 * resets the flag. The first usable answer instead triggers one move of an existing file's entries
 * into the keychain, and calls that start during the move wait for it. m_entries caches the file,
 * and m_loaded tells whether that cache is current.
 */
#include "core/secrets/secret_store.h"

#include "core/log/app_logger.h"
#include "core/settings/preferences_store.h"
#include "core/util/own_files.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QUrl>

#include <qt6keychain/keychain.h>

#include <memory>
#include <utility>

namespace {

const QString serviceName = QStringLiteral("Tonvale");
constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

struct JobDeleter
{
    // Deferred deletion, because the awaiting coroutine can resume and drop the job while the job
    // is still emitting finished.
    void operator()(QKeychain::Job *job) const { job->deleteLater(); }
};

template <typename J> std::unique_ptr<J, JobDeleter> makeJob()
{
    std::unique_ptr<J, JobDeleter> job(new J(serviceName));
    // The job would otherwise delete itself after finishing, while its error and text are still to
    // be read and the unique_ptr still owns it.
    job->setAutoDelete(false);
    return job;
}

class SystemKeychain final : public Keychain
{
public:
    QCoro::Task<Answer> read(QString key) override
    {
        auto job = makeJob<QKeychain::ReadPasswordJob>();
        job->setKey(key);
        job->start();
        co_await qCoro(job.get(), &QKeychain::Job::finished);
        co_return answerOf(*job, job->error() == QKeychain::NoError ? job->textData() : QString());
    }

    QCoro::Task<Answer> write(QString key, QString value) override
    {
        auto job = makeJob<QKeychain::WritePasswordJob>();
        job->setKey(key);
        job->setTextData(value);
        job->start();
        co_await qCoro(job.get(), &QKeychain::Job::finished);
        co_return answerOf(*job, QString());
    }

    QCoro::Task<Answer> remove(QString key) override
    {
        auto job = makeJob<QKeychain::DeletePasswordJob>();
        job->setKey(key);
        job->start();
        co_await qCoro(job.get(), &QKeychain::Job::finished);
        co_return answerOf(*job, QString());
    }

private:
    // Sorts a finished job into three outcomes. A missing entry is a normal answer from a working
    // keychain; any other error, a denied access included, counts as unavailable and makes the
    // store turn to its file.
    static Answer answerOf(const QKeychain::Job &job, QString value)
    {
        switch (job.error()) {
        case QKeychain::NoError:
            return {Status::ok, std::move(value), {}};
        case QKeychain::EntryNotFound:
            return {Status::notFound, {}, {}};
        default:
            return {Status::unavailable, {}, job.errorString()};
        }
    }
};

} // namespace

std::shared_ptr<Keychain> Keychain::system()
{
    return std::make_shared<SystemKeychain>();
}

SecretStore *&SecretStore::currentSlot()
{
    // Returned by reference, so the owner can register its store by assigning to the slot; null
    // until then.
    static SecretStore *current = nullptr;
    return current;
}

// Builds the entry name as three encoded parts joined by slashes. Since a slash inside a part
// becomes %2F, configId "c1", user "a/b" and field "token" give "c1/a%2Fb/token".
QString SecretStore::entryKey(
    const QString &configId, const QString &username, const QString &field)
{
    // Percent-encoding keeps the three parts apart whatever characters a user name holds.
    return QString::fromLatin1(QUrl::toPercentEncoding(configId) + '/'
        + QUrl::toPercentEncoding(username) + '/' + QUrl::toPercentEncoding(field));
}

QString SecretStore::fallbackPath() const
{
    if (!m_fallbackPath.isEmpty())
        return m_fallbackPath;
    return QFileInfo(PreferencesStore::defaultPath())
        .absoluteDir()
        .filePath(QStringLiteral("secrets.json"));
}

void SecretStore::useFallbackOnly(const QString &path)
{
    m_fallback = true;
    m_warned = true; // chosen on purpose: nothing to warn about
    m_fallbackPath = path;
    // Makes the next loadFallback read the file at the new path.
    m_loaded = false;
    m_entries.clear();
}

void SecretStore::useKeychain(std::shared_ptr<Keychain> keychain, const QString &fallbackPath)
{
    m_keychain = std::move(keychain);
    m_fallback = false;
    // The first usable answer of the new keychain looks for a fallback file again.
    m_fallbackChecked = false;
    m_moved.reset();
    m_warned = false;
    m_fallbackPath = fallbackPath;
    m_loaded = false;
    m_entries.clear();
}

void SecretStore::switchToFallback(const QString &reason)
{
    m_fallback = true;
    if (!m_warned) {
        m_warned = true;
        logWarning(QStringLiteral("SecretStore"),
            QStringLiteral("keychain unavailable (") + reason
                + QStringLiteral("), secrets are kept in ") + fallbackPath());
    }
}

QCoro::Task<std::optional<QString>> SecretStore::read(QString key)
{
    co_await afterMove();
    if (!m_fallback) {
        // This copy keeps the keychain alive across the awaits, even if useKeychain replaces the
        // member meanwhile.
        const auto keychain = m_keychain;
        Keychain::Answer answer = co_await keychain->read(key);
        if (answer.status != Keychain::Status::unavailable && !m_fallbackChecked) {
            // The file of a run without a keychain goes first; this read sees its secrets.
            co_await moveFallbackIntoKeychain();
            // The move may itself have switched to the file. If not, the key is read again, since
            // the first answer dates from before the move and may be notFound for a secret that
            // has just arrived.
            if (!m_fallback)
                answer = co_await keychain->read(key);
        }
        if (!m_fallback) {
            if (answer.status == Keychain::Status::ok)
                co_return answer.value;
            if (answer.status == Keychain::Status::notFound)
                co_return std::nullopt;
            switchToFallback(answer.error);
        }
    }
    loadFallback();
    const auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<void> SecretStore::write(QString key, QString value)
{
    co_await afterMove();
    if (!m_fallback) {
        const auto keychain = m_keychain;
        Keychain::Answer answer;
        if (value.isEmpty())
            answer = co_await keychain->remove(key);
        else
            answer = co_await keychain->write(key, value);
        // notFound passes too: removing an entry that does not exist is a success.
        if (answer.status != Keychain::Status::unavailable) {
            // The key is passed on so that an older value in the file cannot overwrite the one
            // just stored, or bring back one just removed.
            if (!m_fallbackChecked)
                co_await moveFallbackIntoKeychain(key);
            co_return;
        }
        switchToFallback(answer.error);
    }
    // Reached when the file is the store, also right after the keychain failed, so the value of
    // this call still gets saved.
    loadFallback();
    // Worked out before the insert below, while the old value is still there. Storing "b" over
    // "b", or removing an absent key, leaves the file untouched.
    const bool changed = value.isEmpty()
        ? m_entries.remove(key) > 0
        : m_entries.value(key) != value || !m_entries.contains(key);
    if (!value.isEmpty())
        m_entries.insert(key, value);
    if (changed)
        saveFallback();
}

QCoro::Task<void> SecretStore::afterMove()
{
    // The local copy keeps the completion alive while waiting, even if m_moved is reset.
    if (const auto moved = m_moved; moved && !moved->isDone())
        co_await wait(moved);
}

QCoro::Task<void> SecretStore::moveFallbackIntoKeychain(QString written)
{
    // Set before the first suspension, so another call that resumes meanwhile does not start a
    // second move.
    m_fallbackChecked = true;
    const QString path = fallbackPath();
    if (!QFileInfo::exists(path))
        co_return;
    const auto moved = AsyncCompletion<bool>::create();
    m_moved = moved;
    // Completes the move on every way out of the coroutine, so waiting calls are released after a
    // failure too. By then switchToFallback has run, and they see m_fallback set.
    struct Done
    {
        std::shared_ptr<AsyncCompletion<bool>> moved;
        ~Done() { moved->complete(true); }
    } done{moved};
    m_loaded = false;
    loadFallback();
    // The loop walks its own hash, because m_entries may change during the awaits. The cache is
    // left empty and marked as not loaded, so a later fallback reads the file afresh.
    const QHash<QString, QString> entries = std::exchange(m_entries, {});
    m_loaded = false;
    const auto keychain = m_keychain;
    for (auto it = entries.constBegin(); it != entries.constEnd(); ++it) {
        if (it.key() == written)
            continue;
        const Keychain::Answer answer = co_await keychain->write(it.key(), it.value());
        if (answer.status == Keychain::Status::unavailable) {
            // The keychain went away meanwhile: the file stays the store.
            switchToFallback(answer.error);
            co_return;
        }
    }
    // Removed only after the loop has run through; the early return above leaves the file with all
    // its entries.
    QFile::remove(path);
    logInfo(QStringLiteral("SecretStore"),
        QStringLiteral("secrets moved from ") + path + QStringLiteral(" into the keychain"));
}

void SecretStore::loadFallback()
{
    if (m_loaded)
        return;
    // Set before opening, so a missing file counts as loaded and empty and is not tried again on
    // each call.
    m_loaded = true;
    m_entries.clear();
    QFile file(fallbackPath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
    if (!doc.isObject()) {
        logError(QStringLiteral("SecretStore"), QStringLiteral("unreadable ") + fallbackPath());
        return;
    }
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isString())
            m_entries.insert(it.key(), it.value().toString());
    }
}

// Writes the whole of m_entries over the file, so loadFallback must have run before; otherwise
// entries known only to the file would be lost.
void SecretStore::saveFallback()
{
    const QString path = fallbackPath();
    makeOwnFolder(QFileInfo(path).absolutePath());
    // The file exists owner-only before the first write, and the saved copy keeps that mode.
    createOwnerOnlyFile(path);
    QFile::setPermissions(path, ownerOnly);

    QJsonObject object;
    for (auto it = m_entries.constBegin(); it != m_entries.constEnd(); ++it)
        object.insert(it.key(), it.value());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        logError(QStringLiteral("SecretStore"), QStringLiteral("cannot write ") + path);
        return;
    }
    file.write(QJsonDocument(object).toJson(QJsonDocument::Compact));
    // The rename happens here. If it fails, the previous file stays in place; an earlier write
    // error also makes commit return false.
    if (!file.commit())
        logError(QStringLiteral("SecretStore"), QStringLiteral("cannot write ") + path);
    QFile::setPermissions(path, ownerOnly);
}
