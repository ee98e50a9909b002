/*
 * Keeps a list of a server's addresses in step with the hosts in its configuration, the service's
 * base URL and the service's index into those hosts. Adding, editing and deleting look up the
 * configuration afresh, change its hosts, run saved() and emit changed() so that the page reads
 * the rows again. A drag has two stages: moveLine reorders m_lines alone, then applyOrder copies
 * that order into the configuration. A switch runs from switchToLine through the coroutines
 * runSwitch and switchTo, and connects to an address not yet in use before it touches the
 * configuration.
 */
#include "pages/settings/connection_lines_controller.h"

#include "core/async/detached.h"
#include "service/config/music_server_settings.h"
#include "service/host_address.h"
#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "store/download/download_task.h"
#include "views/toast_host.h"

#include <QCoreApplication>
#include <QDebug>
#include <QPointer>

namespace {

// The source text arrives as a runtime pointer, so callers mark their literals with
// QT_TRANSLATE_NOOP for Qt's string extraction; the context there must match the one used here.
QString text(const char *source)
{
    return QCoreApplication::translate("ConnectionLines", source);
}

MusicServerSettings *appServerSettings()
{
    const MusicServiceHub *hub = CurrentInstance<MusicServiceHub>::find();
    return hub ? hub->settings() : nullptr;
}

} // namespace

// With an empty server id, config() gives null and the list stays empty until setServerId is
// called.
ConnectionLinesController::ConnectionLinesController(QObject *parent)
    : ConnectionLinesController(QString(), nullptr, parent)
{
}

ConnectionLinesController::ConnectionLinesController(
    const QString &serverId, MusicServerSettings *settings, QObject *parent)
    : QObject(parent)
    , m_serverId(serverId)
    , m_settings(settings)
{
    // A host change elsewhere alters which row is in use, not the rows themselves, so it only
    // emits changed() and leaves m_lines as it is.
    if (AppEventBus *bus = CurrentInstance<AppEventBus>::find())
        m_hostChanged = bus->on<OnHostChangedEvent>(
            this, [this](const OnHostChangedEvent &) { Q_EMIT changed(); });
    reload();
}

ConnectionLinesController::~ConnectionLinesController() = default;

void ConnectionLinesController::setServerId(const QString &id)
{
    if (id == m_serverId)
        return;
    m_serverId = id;
    reload();
    Q_EMIT changed();
}

void ConnectionLinesController::reload()
{
    // Rebuilding makes each key equal to its url again and drops an order that a drag has not yet
    // applied. An unknown server leaves the list empty.
    m_lines.clear();
    if (const ServerConfig *server = config())
        for (const HostInfo &host : server->hosts)
            m_lines.append(Line{host.url, host.url});
}

ServerConfig *ConnectionLinesController::config() const
{
    // Settings given to the constructor win over the app's own. The result is null without
    // settings, with an empty id, or when the settings have no such server, so callers check it.
    MusicServerSettings *settings = m_settings ? m_settings : appServerSettings();
    return settings && !m_serverId.isEmpty() ? settings->server(m_serverId) : nullptr;
}

std::shared_ptr<MusicService> ConnectionLinesController::service() const
{
    const ServerConfig *server = config();
    return server ? server->service : nullptr;
}

QString ConnectionLinesController::urlInUse() const
{
    const std::shared_ptr<MusicService> current = service();
    return current ? current->baseUrl() : QString();
}

HostInfo *ConnectionLinesController::hostOf(const QString &url) const
{
    // The pointer leads into the server's host vector, so it must not be kept across a change of
    // that vector. With equal urls the first host is found.
    ServerConfig *server = config();
    if (!server)
        return nullptr;
    for (HostInfo &host : server->hosts)
        if (host.url == url)
            return &host;
    return nullptr;
}

void ConnectionLinesController::saved()
{
    // Runs the settings' onChanged callback if one is set. Callers change the configuration first,
    // so that the callback sees the new state.
    ServerConfig *server = config();
    if (server && server->settings && server->settings->onChanged)
        server->settings->onChanged();
}

QVariantList ConnectionLinesController::lineRows() const
{
    QVariantList rows;
    const QString inUse = urlInUse();
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const Line &line = m_lines[i];
        const HostInfo *host = hostOf(line.url);
        // The position comes from the list order: index 0 is "Main network", index 1 is "Backup
        // network 1", index 2 is "Backup network 2".
        const QString position = i == 0
            ? text(QT_TRANSLATE_NOOP("ConnectionLines", "Main network"))
            : text(QT_TRANSLATE_NOOP("ConnectionLines", "Backup network")) + QLatin1Char(' ')
                + QString::number(i);
        const QString quality = host && host->audioQuality
            ? audioQualityLabel(*host->audioQuality)
            : text(QT_TRANSLATE_NOOP("ConnectionLines", "Default"));
        // A line without a matching host still gets a row, with the default quality and its flags
        // off. The test for an empty inUse keeps a line with an empty url from being marked when
        // there is no service.
        rows << QVariantMap{{QStringLiteral("key"), line.key}, {QStringLiteral("url"), line.url},
            {QStringLiteral("subtitle"), QString(position + QStringLiteral(" | ") + quality)},
            {QStringLiteral("inUse"), bool(!inUse.isEmpty() && line.url == inUse)},
            {QStringLiteral("cellularPreferred"), bool(host && host->cellularPreferred)},
            {QStringLiteral("canModify"), bool(host && host->canModify)}};
    }
    return rows;
}

QString ConnectionLinesController::normalizedUrl(const QString &text) const
{
    return assembleAccessUrl(text);
}

bool ConnectionLinesController::addLine(const QString &url)
{
    ServerConfig *server = config();
    if (!server)
        return false;
    // The host count tells whether mergeHosts took the address: if it did not grow, nothing is
    // saved or added to the list, and the caller gets false.
    const size_t count = server->hosts.size();
    server->mergeHosts({HostInfo{url, true, false, std::nullopt}});
    if (server->hosts.size() <= count)
        return false;
    saved();
    m_lines.append(Line{url, url});
    Q_EMIT changed();
    return true;
}

bool ConnectionLinesController::editLine(const QString &oldUrl, const QString &newUrl)
{
    if (!config() || !service())
        return false;
    const auto line = std::find_if(
        m_lines.begin(), m_lines.end(), [&](const Line &l) { return l.url == oldUrl; });
    if (line == m_lines.end())
        return false;
    // The host is found by the old url, so it is renamed in place and keeps its other fields and
    // its position. The line's key stays unchanged, so a later switch or drag by that key still
    // finds it.
    if (HostInfo *host = hostOf(oldUrl))
        host->url = newUrl;
    line->url = newUrl;
    saved();
    Q_EMIT changed();
    return true;
}

bool ConnectionLinesController::deleteLine(const QString &url)
{
    ServerConfig *server = config();
    const std::shared_ptr<MusicService> current = service();
    // The last remaining host and the address in use cannot be deleted; without a service the
    // latter is unknown, so that is refused too.
    if (!server || !current || server->hosts.size() <= 1 || url == current->baseUrl())
        return false;
    // Requiring a modifiable host here also guarantees that the search in server->hosts below
    // finds an entry to erase.
    const auto line = std::find_if(m_lines.begin(), m_lines.end(), [&](const Line &l) {
        const HostInfo *host = hostOf(l.url);
        return l.url == url && host && host->canModify;
    });
    if (line == m_lines.end())
        return false;
    m_lines.erase(line);
    const auto host = std::find_if(server->hosts.begin(), server->hosts.end(),
        [&](const HostInfo &h) { return h.url == url; });
    // The line in use keeps being the one in use when a line before it goes.
    if (int(host - server->hosts.begin()) < current->hostIndex())
        current->setHostIndex(current->hostIndex() - 1);
    // The index is corrected before the erase, while the host's position can still be compared
    // with it. With hosts A, B, C and index 2, deleting A lowers the index to 1, which is C again;
    // deleting a host after the one in use leaves it alone.
    server->hosts.erase(host);
    saved();
    Q_EMIT changed();
    return true;
}

bool ConnectionLinesController::moveLine(const QString &draggedKey, const QString &targetKey)
{
    qDebug().noquote() << QStringLiteral("Reordering ") + draggedKey + QStringLiteral(" -> ")
            + targetKey;
    const auto keyIndex = [this](const QString &key) {
        for (qsizetype i = 0; i < m_lines.size(); ++i)
            if (m_lines[i].key == key)
                return i;
        // The explicit qsizetype matches the type of the loop index, since a lambda with a deduced
        // return type needs the same type in each return.
        return qsizetype(-1);
    };
    const qsizetype from = keyIndex(draggedKey);
    const qsizetype to = keyIndex(targetKey);
    if (from < 0 || to < 0)
        return false;
    // Only the working order changes, so a drag can call this many times without saving;
    // applyOrder must follow to store the result.
    m_lines.move(from, to);
    Q_EMIT changed();
    return true;
}

void ConnectionLinesController::applyOrder(const QString &draggedKey)
{
    const auto dragged = std::find_if(
        m_lines.begin(), m_lines.end(), [&](const Line &l) { return l.key == draggedKey; });
    qDebug().noquote() << QStringLiteral("Reordering finished for ")
            + (dragged != m_lines.end() ? dragged->url : draggedKey) + QStringLiteral("}");
    ServerConfig *server = config();
    const std::shared_ptr<MusicService> current = service();
    if (!server || !current)
        return;
    // The new index is found by address because positions have shifted. If A is in use and the
    // lines are now B, A, the hosts become B, A and the index becomes 1.
    const QString inUse = current->baseUrl();
    qsizetype position = -1;
    std::vector<HostInfo> ordered;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].url == inUse && position < 0)
            position = i;
        if (const HostInfo *host = hostOf(m_lines[i].url))
            ordered.push_back(*host);
    }
    // If the address in use is not listed, or the lines do not match the hosts in number, storing
    // this order could lose hosts or point the index at the wrong one, so the configuration stays
    // as it was.
    if (position < 0 || ordered.size() != server->hosts.size())
        return;
    server->hosts = std::move(ordered);
    current->setHostIndex(int(position));
    saved();
}

// The parameters are taken by value because the coroutine frame must own them across the wait;
// references could dangle by then.
QCoro::Task<bool> ConnectionLinesController::switchTo(
    std::shared_ptr<MusicService> service, QString lineKey, QList<Line> lines)
{
    qsizetype position = -1;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].key == lineKey)
            position = i;
    if (!service || position < 0)
        co_return false;
    const QString url = lines[position].url;
    if (url != service->baseUrl()) {
        // The coroutine does not keep the controller alive, so self is checked after the wait
        // before any member is used. An exception from connect counts as not reached.
        const QPointer<ConnectionLinesController> self(this);
        bool reached = false;
        try {
            reached = co_await service->connect(url);
        } catch (...) {
            reached = false;
        }
        if (!reached || !self)
            co_return false;
    }
    // The configuration is looked up only now, as a pointer taken before the wait might be stale.
    ServerConfig *server = config();
    if (!server)
        co_return false;
    std::vector<HostInfo> ordered;
    for (const Line &line : lines)
        if (const HostInfo *host = hostOf(line.url))
            ordered.push_back(*host);
    server->hosts = std::move(ordered);
    service->setHostIndex(int(position));
    // The event carries true when the chosen line is the first one, the main line.
    if (server->settings && server->settings->onHostChanged)
        server->settings->onHostChanged(OnHostChangedEvent{position == 0});
    saved();
    Q_EMIT changed();
    co_return true;
}

void ConnectionLinesController::switchToLine(const QString &key)
{
    runDetached(this, runSwitch(key));
}

QCoro::Task<void> ConnectionLinesController::runSwitch(QString key)
{
    const std::shared_ptr<MusicService> current = service();
    const auto line
        = std::find_if(m_lines.begin(), m_lines.end(), [&](const Line &l) { return l.key == key; });
    // Tapping the line in use or an unknown key ends here, before the loading display is shown.
    if (!current || line == m_lines.end() || line->url == current->baseUrl())
        co_return;
    showLoading(text(QT_TRANSLATE_NOOP("ConnectionLines", "Connecting...")));
    // m_lines is copied into the call, so edits during the wait do not shift the position. After
    // the wait no member is used, because the controller may be gone.
    const bool switched = co_await switchTo(current, key, m_lines);
    dismissLoading();
    if (!switched)
        showErrorToast(text(QT_TRANSLATE_NOOP("ConnectionLines", "Connect Failed")));
}
