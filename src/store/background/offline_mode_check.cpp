/*
 * Checks whether the current server answers and notes whether an address other than the first is
 * in use. A call first passes the guards for a running check, the spacing and a configured
 * service; only then does it report an entry, wait for a network, select a host if asked, and
 * connect. The outcome is left in the shared OfflineCheckState, whose flag is read again after
 * waits so that reset() can stop a check.
 */
#include "store/background/offline_mode_check.h"
#include "core/async/error_text.h"

#include "core/log/app_logger.h"
#include "service/config/music_server_settings.h"
#include "service/music_service.h"
#include "service/music_service_hub.h"

#include <exception>

namespace {
const QString kTag = QStringLiteral("OfflineModeCheck");

} // namespace

// The functions ask the hub anew on each call, so a change of server or settings is seen without
// building a new environment.
OfflineCheckEnvironment OfflineCheckEnvironment::app()
{
    OfflineCheckEnvironment env;
    env.networkType = [] { return currentNetworkType(); };
    env.serverSettings = [] { return MusicServiceHub::instance().settings(); };
    env.currentService = [] { return MusicServiceHub::instance().currentService(); };
    env.timers = TimeSource::system();
    return env;
}

OfflineModeCheck::OfflineModeCheck(OfflineCheckEnvironment environment)
    : m_env(std::move(environment))
{
}

void OfflineModeCheck::reset(OfflineCheckState &state)
{
    state.checking = false;
    state.lastCheckTime.reset();
}

QCoro::Task<void> OfflineModeCheck::run(
    std::shared_ptr<OfflineCheckState> state, ReportFunction report, bool autoSwitch, bool force)
{
    // The check reads its own copy: its owner may go while it waits.
    const OfflineCheckEnvironment env = m_env;
    // Host selection prefers the cellular lines while on mobile data, so the flag follows the
    // network on every call, also when the check itself is skipped.
    if (MusicServerSettings *settings = env.serverSettings())
        settings->onCellular = env.networkType() == NetworkType::mobile;

    if (state->checking) {
        logDebug(kTag, QStringLiteral("正在连接服务器，跳过检测"));
        co_return;
    }
    // With 720 seconds of spacing, an unforced call 719 seconds after the last start returns here,
    // and one at 720 goes on.
    const QDateTime now = env.timers->now();
    if (!force && state->lastCheckTime
        && state->lastCheckTime->secsTo(now) < qint64(minimumSpacing.count()))
        co_return;
    // Returns before anything is recorded, so a call made after a server is set up is not held
    // back by the spacing.
    std::shared_ptr<MusicService> service = env.currentService();
    if (!service) {
        logWarning(kTag, QStringLiteral("未检测到已配置的媒体服务器"));
        co_return;
    }

    report(AddBackgroundTaskEvent{BackgroundTask::connectServer()});
    // Set before the first wait, so that a call arriving during it is turned away above.
    state->checking = true;
    state->lastCheckTime = now;

    try {
        int attempt = 1;
        while (true) {
            if (env.networkType() == NetworkType::none) {
                logWarning(kTag, QStringLiteral("当前无网络连接"));
                // Attempts 1 to 4 each sleep one second; the fifth look without a network gives
                // up.
                if (!state->checking || attempt > maxNetworkWaits)
                    break;
                co_await env.timers->sleep(networkWait);
                ++attempt;
                continue;
            }
            if (autoSwitch) {
                const std::optional<QString> address = co_await service->selectHost();
                logDebug(kTag,
                    QStringLiteral("自动切换服务器: ") + address.value_or(QStringLiteral("null")));
                // Without a selected address no connection is tried, and useBakHost keeps its
                // earlier value, as it does when connect() fails.
                if (!address)
                    break;
            }
            const bool ok = co_await service->connect();
            logDebug(kTag,
                QStringLiteral("网络测试结果: ")
                    + (ok ? QStringLiteral("true") : QStringLiteral("false")));
            if (!ok || !state->checking)
                break;
            // Asked for again because the current service may have changed during the waits. Index
            // 0 is the first address, so index 1 sets the flag.
            const std::shared_ptr<MusicService> current = env.currentService();
            state->useBakHost = current && current->hostIndex() > 0;
            break;
        }
    } catch (...) {
        logError(kTag, QStringLiteral("ping server error: ") + errorText(std::current_exception()));
    }

    // Also reached after a caught exception: a flag left set would turn away later calls until a
    // reset().
    if (state->checking) {
        state->checking = false;
        report(RemoveBackgroundTaskEvent{BackgroundTaskType::connectServer});
    }
}
