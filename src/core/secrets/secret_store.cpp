#include "core/secrets/secret_store.h"

#include "core/log/app_logger.h"
#include "core/settings/preferences_store.h"

#include <QCoroSignal>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QUrl>

#include <qt6keychain/keychain.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {

const QString serviceName = QStringLiteral("Tonvale");
constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

struct JobDeleter
{
    void operator()(QKeychain::Job *job) const { job->deleteLater(); }
};

template <typename J> std::unique_ptr<J, JobDeleter> makeJob()
{
    std::unique_ptr<J, JobDeleter> job(new J(serviceName));
    job->setAutoDelete(false);
    return job;
}

} // namespace

SecretStore *&SecretStore::currentSlot()
{
    static SecretStore *current = nullptr;
    return current;
}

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
    if (!m_fallback) {
        auto job = makeJob<QKeychain::ReadPasswordJob>();
        job->setKey(key);
        job->start();
        co_await qCoro(job.get(), &QKeychain::Job::finished);
        if (job->error() == QKeychain::NoError)
            co_return job->textData();
        if (job->error() == QKeychain::EntryNotFound)
            co_return std::nullopt;
        switchToFallback(job->errorString());
    }
    loadFallback();
    const auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<void> SecretStore::write(QString key, QString value)
{
    if (!m_fallback) {
        if (value.isEmpty()) {
            auto job = makeJob<QKeychain::DeletePasswordJob>();
            job->setKey(key);
            job->start();
            co_await qCoro(job.get(), &QKeychain::Job::finished);
            if (job->error() == QKeychain::NoError || job->error() == QKeychain::EntryNotFound)
                co_return;
            switchToFallback(job->errorString());
        } else {
            auto job = makeJob<QKeychain::WritePasswordJob>();
            job->setKey(key);
            job->setTextData(value);
            job->start();
            co_await qCoro(job.get(), &QKeychain::Job::finished);
            if (job->error() == QKeychain::NoError)
                co_return;
            switchToFallback(job->errorString());
        }
    }
    loadFallback();
    const bool changed = value.isEmpty()
        ? m_entries.remove(key) > 0
        : m_entries.value(key) != value || !m_entries.contains(key);
    if (!value.isEmpty())
        m_entries.insert(key, value);
    if (changed)
        saveFallback();
}

void SecretStore::loadFallback()
{
    if (m_loaded)
        return;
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

void SecretStore::saveFallback()
{
    const QString path = fallbackPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The file exists owner-only before the first write, and the saved copy keeps that mode.
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0)
        ::close(fd);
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
    if (!file.commit())
        logError(QStringLiteral("SecretStore"), QStringLiteral("cannot write ") + path);
    QFile::setPermissions(path, ownerOnly);
}
