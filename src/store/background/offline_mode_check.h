#pragma once

#include "core/net/network_type.h"
#include "core/util/time_source.h"
#include "store/background/background_task.h"

#include <QCoroTask>
#include <QDateTime>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class MusicServerSettings;
class MusicService;

// The state of the connection checks of one BackgroundTaskBloc.
struct OfflineCheckState
{
    // A check is in progress; a running check also reads it to learn it is still wanted.
    bool checking = false;
    // Start of the last check that got as far as adding its entry.
    std::optional<QDateTime> lastCheckTime;
    // After the last successful check the service used an address other than its first.
    bool useBakHost = false;
};

// What the check reads of the rest of the app; the defaults are the app's own.
struct OfflineCheckEnvironment
{
    std::function<NetworkType()> networkType;
    std::function<MusicServerSettings *()> serverSettings;
    std::function<std::shared_ptr<MusicService>()> currentService;
    std::shared_ptr<TimeSource> timers;

    static OfflineCheckEnvironment app();
};

// Decides whether the current server answers, optionally moving its service to a reachable
// address first. Runs on the UI loop; its only waits are the network waits and the requests.
class OfflineModeCheck
{
public:
    static constexpr std::chrono::seconds minimumSpacing{720};
    static constexpr int maxNetworkWaits = 4;
    static constexpr std::chrono::milliseconds networkWait{1000};

    explicit OfflineModeCheck(OfflineCheckEnvironment environment = OfflineCheckEnvironment::app());

    QCoro::Task<void> run(std::shared_ptr<OfflineCheckState> state, ReportFunction report,
        bool autoSwitch, bool force);
    static void reset(OfflineCheckState &state);

    const OfflineCheckEnvironment &environment() const { return m_env; }

private:
    OfflineCheckEnvironment m_env;
};
