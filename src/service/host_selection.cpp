// Host selection of every service: which of a configuration's lines a service uses.

#include "core/async/detached.h"
#include "core/async/error_text.h"
#include "core/redact.h"
#include "service/config/music_server_settings.h"
#include "service/music_service.h"
#include "service/service_log.h"

namespace {

void announceHostChange(const ServerConfig &config, bool isFirst)
{
    if (config.settings && config.settings->onHostChanged)
        config.settings->onHostChanged(OnHostChangedEvent{isFirst});
}

QString hostsText(const std::vector<HostInfo> &hosts)
{
    QStringList parts;
    for (const HostInfo &host : hosts)
        parts.append(host.toString());
    return QLatin1Char('[') % parts.join(QStringLiteral(", ")) % QLatin1Char(']');
}

// One probe of the race; whichever finishes first completes the shared result. The service is
// kept alive (when shared) until the probe has ended, since probes outlive the race.
QCoro::Task<void> raceProbe(MusicService *service, std::shared_ptr<MusicService> keepAlive,
    std::shared_ptr<AsyncCompletion<HostProbeResult>> first, int index, QString address)
{
    const HostProbeResult result
        = co_await service->probeHost(index, address, MusicService::raceMinimum);
    first->complete(result);
    (void)keepAlive;
}

} // namespace

QCoro::Task<HostProbeResult> MusicService::probeHost(
    int index, QString address, std::optional<std::chrono::milliseconds> minimum)
{
    const std::shared_ptr<TimeSource> clock = timers();
    const qint64 start = clock->nowMs();
    HostProbeResult result{index, false};

    const PingRequest ping = pingRequest();
    HttpRequestOptions options;
    options.method = "GET";
    QString path = ping.path;
    HttpQuery query = ping.query.value_or(HttpQuery{});
    // A ping path may carry a query of its own; it goes out as parameters so nothing of it
    // is encoded twice.
    if (const auto mark = path.indexOf(QLatin1Char('?')); mark >= 0) {
        HttpQuery own;
        for (const QString &pair : path.mid(mark + 1).split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
            const auto eq = pair.indexOf(QLatin1Char('='));
            own.append(
                eq < 0 ? qMakePair(pair, QString()) : qMakePair(pair.left(eq), pair.mid(eq + 1)));
        }
        query = own + query;
        path = path.left(mark);
    }
    options.path = address + path;
    options.query = query;
    // Audio Station lines come from a lookup and are probed before one is known to be the
    // server (some over the internet): they get no session cookie.
    if (serverType() != MusicServerType::audioStation)
        options.headers = authHeaders();
    options.extra = toJson();
    options.responseType = HttpResponseType::text;

    std::optional<QString> failureText;
    try {
        const HttpResponse response = co_await client()->request(options);
        result.ok = response.statusCode == 200;
    } catch (...) {
        failureText = errorText(std::current_exception());
    }
    if (failureText)
        serviceLog(LogLevel::error,
            QStringLiteral("host ") % redactUrl(address) % QStringLiteral(" test error: ")
                % *failureText);

    if (!result.ok && minimum) {
        const qint64 elapsed = clock->nowMs() - start;
        if (elapsed < minimum->count())
            co_await clock->sleep(std::chrono::milliseconds(minimum->count() - elapsed));
    }
    co_return result;
}

QCoro::Task<std::optional<QString>> MusicService::selectHost()
{
    if (config().hosts.empty() || !credential())
        co_return std::nullopt;
    if (config().hosts.size() == 1)
        // A copy: co_return of an lvalue moves it into the task's result, which would empty
        // the configuration's line.
        co_return QString(config().hosts.front().url);

    // On mobile data a backup line marked as preferred wins without a probe.
    const MusicServerSettings *settings = config().settings;
    if (settings && settings->onCellular) {
        const auto &hosts = config().hosts;
        for (size_t i = 1; i < hosts.size(); ++i) {
            if (!hosts[i].cellularPreferred)
                continue;
            serviceLog(
                LogLevel::info, QStringLiteral("蜂窝网络下直接使用偏好线路：") % hosts[i].url);
            setHostIndex(static_cast<int>(i));
            announceHostChange(config(), false);
            setLoggedIn(true);
            co_return QString(hosts[i].url);
        }
    }

    if (loggedIn()) {
        const HostProbeResult current = co_await probeHost(0, baseUrl(), std::nullopt);
        if (current.ok) {
            serviceLog(LogLevel::debug, QStringLiteral("主线路连接成功，直接使用主线路"));
            announceHostChange(config(), hostIndex() == 0);
            co_return baseUrl();
        }
    }

    // The race: every line at once. A failing probe lasts at least the minimum, so the first
    // to finish is a live line whenever one answers in time, whatever its position.
    auto first = AsyncCompletion<HostProbeResult>::create();
    const std::shared_ptr<MusicService> keepAlive = weak_from_this().lock();
    const std::vector<HostInfo> hosts = config().hosts;
    for (size_t i = 0; i < hosts.size(); ++i)
        runDetached(keepAlive, raceProbe(this, keepAlive, first, static_cast<int>(i), hosts[i].url));
    const HostProbeResult winner = co_await wait(first);

    if (winner.ok) {
        serviceLog(LogLevel::debug,
            QStringLiteral("线路测试成功，切换至线路 ") % QString::number(winner.index));
        setHostIndex(winner.index);
        announceHostChange(config(), winner.index == 0);
        setLoggedIn(true);
        co_return baseUrl();
    }
    setLoggedIn(false);
    serviceLog(LogLevel::debug, QStringLiteral("No available host: ") % hostsText(config().hosts));
    co_return std::nullopt;
}
