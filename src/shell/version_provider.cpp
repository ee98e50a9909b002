/*
 * Holds the outcome of a version check and tells QML when something derived from it changes.
 * fetchLatest() awaits the website service and hands the result to setLatest(), which stores it
 * and emits changed(). The same signal is sent on a language change, because releaseNotes() picks
 * its list from the current locale at each read. Whether an update exists is computed on demand
 * from the stored release and the own build string.
 */
#include "shell/version_provider.h"

#include "core/i18n/app_locale.h"
#include "core/log/app_logger.h"
#include "core/util/utils.h"
#include "service/custom/custom_music_service.h"
#include "shell/product_links.h"
#include "shell/qml_singleton.h"
#include "shell/web_page_link.h"

#include <QPointer>

#include <QLocale>

QString VersionProvider::buildVersionFileAddress()
{
    return ProductLinks::fromBuild().versionFile();
}

QString VersionProvider::buildNumber()
{
    return QStringLiteral(TONVALE_BUILD_NUMBER);
}

VersionProvider::VersionProvider(QObject *parent)
    : VersionProvider(buildVersionFileAddress(), buildNumber(), parent)
{
}

VersionProvider::VersionProvider(QString versionFileAddress, QString ownBuild, QObject *parent)
    : QObject(parent)
    , m_address(std::move(versionFileAddress))
    , m_ownBuild(std::move(ownBuild))
{
    // The notes follow the language.
    if (AppEventBus *bus = CurrentInstance<AppEventBus>::find())
        m_languageChanged = bus->on<LanguageChangedEvent>(
            this, [this](const LanguageChangedEvent &) { Q_EMIT changed(); });
}

QCoro::Task<void> VersionProvider::fetchLatest()
{
    // A build without a file host checks nothing.
    if (m_address.isEmpty())
        co_return;
    // The provider may be destroyed while the request is awaited; the pointer then turns null and
    // the coroutine ends without touching members.
    QPointer<VersionProvider> self(this);
    std::optional<VersionInfo> latest
        = co_await OfficialWebsiteServiceImpl().fetchLatestVersion(m_address);
    if (!self)
        co_return;
    // Logged before the move below, which would leave nothing dependable to read.
    logInfo(QStringLiteral("VersionProvider"),
        QStringLiteral("最新版本: ") + (latest ? latest->version : QStringLiteral("null")));
    setLatest(std::move(latest));
}

void VersionProvider::setLatest(std::optional<VersionInfo> latest)
{
    // Replaces the earlier result even with none, so a failed check also clears a release found
    // before.
    m_latest = std::move(latest);
    Q_EMIT changed();
}

QStringList VersionProvider::releaseNotes() const
{
    if (!m_latest)
        return {};
    return QLocale().language() == QLocale::Chinese ? m_latest->list : m_latest->enList;
}

void VersionProvider::openVersionNotes() const
{
    const QString notes = ProductLinks::fromBuild().versionNotes();
    if (notes.isEmpty()) {
        logWarning(QStringLiteral("VersionProvider"), QStringLiteral("no website to open"));
        return;
    }
    openWebPageLink(notes);
}

bool VersionProvider::updateAvailable(
    const std::optional<VersionInfo> &latest, const QString &ownBuild)
{
    // toInt() clears the flag for text that is no integer, so "dev" never reports an update. With
    // latest build 42, " 41 " gives true, while "42" and "0" give false. latest is tested first,
    // which keeps latest->build from being read when empty.
    bool whole = false;
    const int own = ownBuild.trimmed().toInt(&whole);
    return latest && whole && own >= 1 && own < latest->build;
}

VersionProvider *&VersionProvider::currentSlot()
{
    // Handed out by reference so that callers can set the pointer as well as read it.
    static VersionProvider *slot = nullptr;
    return slot;
}

VersionProvider *VersionProvider::create(QQmlEngine *engine, QJSEngine *)
{
    return appOwnedSingleton<VersionProvider>(engine);
}
