/*
 * Runs OfflineModeCheck against a world the fixture controls: network type, settings, current
 * service and timers reach the check through lambdas and shared pointers, so a test changes a
 * field and the next read sees it. Nothing waits on real network delays; a suspended check goes on
 * when a test fires its timer. Outcomes are read from the shared state, the collected task reports
 * and the captured log lines.
 */
#include "store/background/offline_mode_check.h"

#include "service/config/music_server_settings.h"
#include "service/music_service_hub.h"
#include "service/service_log.h"
#include "service/service_test_support.h"
#include "support/log_capture.h"

#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

// Port 0 lets the system pick a free port; closing the server again leaves an address with no
// listener, so a connection to it is refused at once.
QString refusingUrl()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    // The port is read before close(), because a server that is not listening reports port 0.
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1/").arg(port);
}

// A service whose reachability and host choice the test sets.
class CheckedService : public MusicService
{
public:
    explicit CheckedService(const ServerConfig &config)
        : MusicService(config, MusicServiceClients{})
    {
    }
    MusicServerType serverType() const override { return MusicServerType::jellyfin; }
    PingRequest pingRequest() const override { return {}; }
    QCoro::Task<bool> connect(std::optional<QString>) override
    {
        ++connectCalls;
        co_return reachable;
    }
    int connectCalls = 0;
    bool reachable = true;
};

class OfflineCheckTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Three addresses make host indexes 0 to 2 valid, as the backup address test needs. The
        // overridden connect() opens no socket, so these ports are not contacted through
        // CheckedService.
        ServerConfig config = configOf(MusicServerType::jellyfin,
            {QStringLiteral("http://127.0.0.1:9"), QStringLiteral("http://127.0.0.1:10"),
                QStringLiteral("http://127.0.0.1:11")});
        service = std::make_shared<CheckedService>(config);
        timers = std::make_shared<ManualClock>();
        OfflineCheckEnvironment env;
        env.networkType = [this] { return network; };
        env.serverSettings = [this] { return &settings; };
        env.currentService = [this] { return hasService ? service : nullptr; };
        env.timers = timers;
        check = std::make_unique<OfflineModeCheck>(env);
    }

    // Runs one check to its end, firing the network waits as they come.
    void runCheck(bool autoSwitch, bool force)
    {
        auto outcome = start(runAndFlag(autoSwitch, force));
        ASSERT_TRUE(spinUntil([&] {
            for (auto *timer : timers->active()) {
                ++waits;
                timer->fire();
            }
            return outcome->done;
        }));
    }
    // The coroutine's frame keeps report alive until the check ends, and the returned flag gives
    // start() a value to wait for.
    QCoro::Task<bool> runAndFlag(bool autoSwitch, bool force)
    {
        ReportFunction report = [this](const BackgroundTaskReport &r) { reports << r; };
        co_await check->run(state, report, autoSwitch, force);
        co_return true;
    }

    MusicServerSettings settings;
    std::shared_ptr<CheckedService> service;
    std::shared_ptr<ManualClock> timers;
    std::unique_ptr<OfflineModeCheck> check;
    std::shared_ptr<OfflineCheckState> state = std::make_shared<OfflineCheckState>();
    NetworkType network = NetworkType::wifi;
    bool hasService = true;
    int waits = 0;
    QList<BackgroundTaskReport> reports;
};

// Each step's seconds count from the step before: 600 is under 720 and held back, 600 + 120 = 720
// runs, so the limit itself is enough. Three checks run with two reports each, which gives the 6
// at the end.
TEST_F(OfflineCheckTest, UnforcedChecksKeep720SecondsApartAndAForcedOneIgnoresTheSpacing)
{
    struct Step
    {
        qint64 afterSeconds;
        bool force;
        int connectsSoFar;
    };
    const Step steps[] = {
        {0, false, 1}, // first check
        {600, false, 1}, // 10 minutes later: held back
        {120, false, 2}, // 12 minutes after the first
        {1, true, 3}, // forced
    };
    for (const Step &step : steps) {
        timers->advanceMs(step.afterSeconds * 1000);
        runCheck(false, step.force);
        EXPECT_EQ(service->connectCalls, step.connectsSoFar);
        // A flag left set would make the next step be skipped as already running, whatever the
        // spacing.
        EXPECT_FALSE(state->checking);
    }
    // Each check that ran added and removed its entry.
    EXPECT_EQ(reports.size(), 6);
    EXPECT_TRUE(std::holds_alternative<RemoveBackgroundTaskEvent>(reports.last()));
}

// The waits lie between the looks, so five looks need 5 - 1 = 4 timers. The entry is added and
// removed even though no connection is tried.
TEST_F(OfflineCheckTest, NoNetworkLooksFiveTimesWaitsFourTimesThenEnds)
{
    LogCapture log;
    network = NetworkType::none;
    runCheck(false, false);
    EXPECT_EQ(log.count(QStringLiteral("当前无网络连接")), 5);
    EXPECT_EQ(waits, 4);
    EXPECT_EQ(service->connectCalls, 0);
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(std::get<RemoveBackgroundTaskEvent>(reports.at(1)).taskType,
        BackgroundTaskType::connectServer);
}

TEST_F(OfflineCheckTest, AutoSwitchWithoutAReachableAddressDoesNotConnect)
{
    LogCapture log;
    setMusicServiceLogger(&appLogger());
    // A real service whose every line is a closed loopback port: host selection finds none.
    MusicServiceHub hub{timers};
    ServerConfig &config
        = settings.putServer(configOf(MusicServerType::jellyfin, {refusingUrl(), refusingUrl()}));
    std::shared_ptr<MusicService> real = hub.createService(config);
    // Only the service is swapped; the copied environment keeps the fixture's network, settings
    // and clock.
    OfflineCheckEnvironment env = check->environment();
    env.currentService = [real] { return real; };
    check = std::make_unique<OfflineModeCheck>(env);
    // Set beforehand, so that the check at the end can tell an untouched flag from one overwritten
    // with false.
    state->useBakHost = true;
    // Not runCheck(), because the clock has to move along with the fired timers here while real
    // sockets are being refused.
    auto outcome = start(runAndFlag(true, false));
    ASSERT_TRUE(spinUntil(
        [&] {
            timers->advanceMs(1000);
            for (auto *timer : timers->active())
                timer->fire();
            return outcome->done;
        },
        30000));
    EXPECT_TRUE(log.contains(QStringLiteral("自动切换服务器: null")));
    EXPECT_FALSE(log.contains(QStringLiteral("网络测试结果")));
    EXPECT_TRUE(state->useBakHost);
    EXPECT_TRUE(std::holds_alternative<RemoveBackgroundTaskEvent>(reports.last()));
}

TEST_F(OfflineCheckTest, ASuccessfulCheckOnTheThirdAddressMarksTheBackupAddress)
{
    LogCapture log;
    service->setHostIndex(2);
    runCheck(false, false);
    EXPECT_TRUE(state->useBakHost);
    EXPECT_TRUE(log.contains(QStringLiteral("网络测试结果: true")));
    service->setHostIndex(0);
    // Forced, because the clock has not moved since the first check and the spacing would hold
    // this one back.
    runCheck(false, true);
    EXPECT_FALSE(state->useBakHost);
}

// Index 0 would clear the flag after a successful check, so the flag staying true shows that a
// failed one does not write it.
TEST_F(OfflineCheckTest, ARefusedConnectionKeepsTheBackupFlagAndEndsTheEntry)
{
    state->useBakHost = true;
    service->reachable = false;
    service->setHostIndex(0);
    runCheck(false, false);
    EXPECT_TRUE(state->useBakHost);
    EXPECT_EQ(reports.size(), 2);
}

TEST_F(OfflineCheckTest, TheCellularFlagFollowsTheNetworkAlsoWhenTheCheckIsSkipped)
{
    LogCapture log;
    hasService = false;
    network = NetworkType::mobile;
    runCheck(false, false);
    EXPECT_TRUE(settings.onCellular);
    EXPECT_TRUE(log.contains(QStringLiteral("未检测到已配置的媒体服务器")));
    EXPECT_TRUE(reports.isEmpty());

    // There is still no service, yet the expected message is the one for a check already running.
    state->checking = true; // another check runs
    network = NetworkType::wifi;
    runCheck(false, false);
    EXPECT_FALSE(settings.onCellular);
    EXPECT_TRUE(log.contains(QStringLiteral("正在连接服务器，跳过检测")));
}

TEST_F(OfflineCheckTest, ResetDuringACheckLeavesItsEntryInPlace)
{
    network = NetworkType::none;
    auto outcome = start(runAndFlag(false, false));
    // One active timer proves that the check is suspended in its first network wait when reset()
    // comes.
    ASSERT_EQ(timers->active().size(), 1u);
    OfflineModeCheck::reset(*state);
    EXPECT_FALSE(state->lastCheckTime.has_value());
    // No later timer is fired, so the check must end right after this wait although the network is
    // still missing. Its removal report is not sent, which leaves the added entry as the only one.
    timers->active().front()->fire();
    ASSERT_TRUE(spinUntil([&] { return outcome->done; }));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(std::holds_alternative<AddBackgroundTaskEvent>(reports.first()));
}

// After the owner is destroyed the coroutine may use only what it holds itself; the fixture still
// owns the state, service and timers.
TEST_F(OfflineCheckTest, ACheckWhoseOwnerIsGoneRunsToItsEndOnWhatItRead)
{
    network = NetworkType::none;
    auto outcome = start(runAndFlag(false, false));
    ASSERT_EQ(timers->active().size(), 1u);
    // The check's owner goes while the check waits for the network.
    check.reset();
    // The next look finds a network, so a single fired timer is enough to reach connect().
    network = NetworkType::wifi;
    timers->active().front()->fire();
    ASSERT_TRUE(spinUntil([&] { return outcome->done; }));
    EXPECT_EQ(service->connectCalls, 1);
    EXPECT_FALSE(state->checking);
}

} // namespace
