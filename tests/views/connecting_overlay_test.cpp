#include "support/event_loop.h"
#include "support/manual_clock.h"
#include "views/connecting_overlay.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

// Stands in for the app's background state machine: records the events it gets and publishes
// the states the test chooses.
class StandInBackgroundTaskBloc : public Bloc<BackgroundTaskEvent, BackgroundTaskState>
{
public:
    StandInBackgroundTaskBloc()
        : Bloc(QStringLiteral("BackgroundTaskBloc"), BackgroundTaskInitial{})
    {
    }
    void publish(BackgroundTaskState state) { emitState(std::move(state)); }
    QStringList events;

protected:
    void onEvent(const BackgroundTaskEvent &event) override
    {
        // The event is a variant; keeping its text lets tests compare the type and the arguments
        // in one string.
        events << std::visit([](const auto &e) { return e.toString(); }, event);
    }
};

// Each state differs from the one before, as the real machine's do (their task lists differ).
template <typename S> S state(int downloads)
{
    S s;
    s.downloadCount = downloads;
    return s;
}

struct Fixture : ::testing::Test
{
    StandInBackgroundTaskBloc bloc;
    AppBloc appBloc;
    // Points into the environment the overlay owns, so it is valid only as long as the overlay
    // lives.
    ManualTimer *timeLimit = nullptr;
    QStringList calls;
    // Read through the callback at the time of the question, so a test can change it after SetUp.
    bool hasService = true;
    std::unique_ptr<ConnectingOverlay> overlay;
    // Declared after the overlay and so destroyed before it, as the listeners registered with it
    // call into the overlay.
    QObject context;
    // Counts up with each publish, so that two states of the same type in a row still differ.
    int step = 0;

    void SetUp() override
    {
        ConnectingOverlay::Environment env;
        env.sendBackgroundTask = [this](const BackgroundTaskEvent &e) { bloc.add(e); };
        env.hasCurrentService = [this] { return hasService; };
        env.registerSystemHotkeys = [this] { calls << "hotkeys"; };
        env.fetchLatestVersion = [this] { calls << "version"; };
        env.startPlaybackService = [this] { calls << "playback"; };
        env.clearHomeData = [this] { calls << "clearHome"; };
        env.loadHomeData = [this] { calls << "loadHome"; };
        env.refreshLibraryInfo = [this] { calls << "library"; };
        env.resetHostIndex = [this] { calls << "host0"; };
        env.goHome = [this] { calls << "home"; };
        env.showLoading = [this](const std::optional<QString> &m) {
            calls << QStringLiteral("loading:") + m.value_or(QString());
        };
        env.dismissLoading = [this] { calls << "dismiss"; };
        env.showError = [this](const QString &) { calls << "error"; };
        auto timer = std::make_unique<ManualTimer>();
        // The pointer has to be taken before the timer is moved into the environment.
        timeLimit = timer.get();
        env.timeLimit = std::move(timer);
        overlay = std::make_unique<ConnectingOverlay>(std::move(env));
        bloc.listen(
            &context, [this](const BackgroundTaskState &s) { overlay->onBackgroundTaskState(s); });
        appBloc.listen(&context, [this](const AppState &s) { overlay->onAppState(s); });
    }
    template <typename S> void publish()
    {
        bloc.publish(state<S>(++step));
        QCoreApplication::processEvents();
    }
    QStringList takeCalls() { return std::exchange(calls, {}); }
    QStringList takeEvents()
    {
        // Events are handled after they are added, so the loop gets a few turns before the list is
        // read.
        settle(3);
        return std::exchange(bloc.events, {});
    }
};

TEST_F(Fixture, ConnectStartsPlaybackOnceThenASwitchReconnectsAndGoesHome)
{
    overlay->onFirstFrame();
    overlay->onFirstFrame(); // once only
    EXPECT_EQ(takeEvents(),
        (QStringList{"StartOfflineModeCheckEvent { force: false, autoSwitch: false }"}));
    EXPECT_EQ(takeCalls(), (QStringList{"hotkeys", "version"}));

    publish<ConnectServerTaskFinished>();
    EXPECT_EQ(takeCalls(), (QStringList{"playback", "library"})) << "no loading, no going home";
    publish<ConnectServerTaskFinished>();
    EXPECT_EQ(takeCalls(), (QStringList{"library"})) << "playback starts once";
    publish<SyncServerDataTaskFinished>();
    EXPECT_EQ(takeCalls(), (QStringList{"loadHome"}));
    publish<SyncServerDataTaskCanceled>();
    EXPECT_TRUE(takeCalls().isEmpty()) << "a cancel nobody asked for is ignored";

    // Asks for a switch of server. The overlay first cancels the running work and reconnects only
    // when the cancel is reported, so nothing from the old server runs into the new connection.
    appBloc.add(RestartAppEvent{true, true, QStringLiteral("old")});
    settle(3);
    EXPECT_TRUE(overlay->waitingCancel());
    // Playback counts as not started again, which is why the next connection lists "playback" once
    // more.
    EXPECT_FALSE(overlay->started());
    EXPECT_EQ(takeCalls(), (QStringList{"loading:Cancel Current Tasks...", "clearHome"}));
    const QStringList cancels = takeEvents();
    // Fatal on a wrong count, since the lines below index the list.
    ASSERT_EQ(cancels.size(), 3);
    EXPECT_TRUE(cancels[0].startsWith("CancelServerDataSyncEvent")) << cancels[0].toStdString();
    EXPECT_TRUE(cancels[0].contains("old"));
    EXPECT_TRUE(cancels[1].startsWith("CancelOfflineModeCheckEvent"));
    EXPECT_TRUE(cancels[2].startsWith("CancelDownloadAudioEvent"));

    // The same state was ignored earlier; now the overlay is waiting for it, and it sets off the
    // reconnect.
    publish<SyncServerDataTaskCanceled>();
    EXPECT_EQ(takeCalls(), (QStringList{"loading:Connecting to the server", "host0"}));
    EXPECT_EQ(takeEvents(),
        (QStringList{"StartOfflineModeCheckEvent { force: true, autoSwitch: true }"}));

    publish<ConnectServerTaskFinished>();
    // Unlike the very first connection, this one has a loading notice to dismiss and goes back
    // home.
    EXPECT_EQ(takeCalls(), (QStringList{"playback", "dismiss", "home", "library"}));
    // The limit must end with the connection, or it would later report an error for a switch that
    // succeeded.
    EXPECT_FALSE(timeLimit->isActive());
}

TEST_F(Fixture, AConnectionThatNeverFinishesClosesTheOverlayWithAnError)
{
    overlay->onFirstFrame();
    publish<ConnectServerTaskFinished>();
    appBloc.add(RestartAppEvent{true, true, QStringLiteral("old")});
    settle(3);
    publish<SyncServerDataTaskCanceled>();
    takeCalls();
    takeEvents();
    // The limit is now the one for connecting, since the cancel has already been reported.
    ASSERT_TRUE(timeLimit->isActive());
    EXPECT_EQ(timeLimit->delayMs(), ConnectingOverlay::connectTimeLimitMs);
    timeLimit->fire();
    EXPECT_EQ(takeCalls(), (QStringList{"dismiss", "error"})) << "the window is usable again";
    // A late connection still starts playback, without a loading overlay to dismiss.
    publish<ConnectServerTaskFinished>();
    // The timeout has closed the notice, so "dismiss" is absent, but the rest of the switch is
    // still carried out.
    EXPECT_EQ(takeCalls(), (QStringList{"playback", "home", "library"}));
}

TEST_F(Fixture, AMissingCancelNoticeStillReconnects)
{
    overlay->onFirstFrame();
    publish<ConnectServerTaskFinished>();
    appBloc.add(RestartAppEvent{true, true, std::nullopt});
    settle(3);
    takeCalls();
    takeEvents();
    // One timer guards both waits. Fired during the first, it stands for the missing notice and
    // leads on to the reconnect, not to an error.
    timeLimit->fire(); // no SyncServerDataTaskCanceled came
    EXPECT_EQ(takeCalls(), (QStringList{"loading:Connecting to the server", "host0"}));
    EXPECT_EQ(takeEvents(),
        (QStringList{"StartOfflineModeCheckEvent { force: true, autoSwitch: true }"}));
    // Armed again for the second wait, so the connection attempt has a limit of its own.
    EXPECT_TRUE(timeLimit->isActive());
}

TEST_F(Fixture, WithoutAServerThePlayerSideStartsAtTheFirstFrame)
{
    // Set before the first frame, which is when the overlay asks. With no server there is no
    // connection to wait for, so playback starts at once.
    hasService = false;
    overlay->onFirstFrame();
    EXPECT_EQ(takeCalls(), (QStringList{"hotkeys", "version", "playback"}));
    EXPECT_TRUE(overlay->started());
}

} // namespace
