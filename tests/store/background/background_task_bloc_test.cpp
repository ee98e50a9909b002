/*
 * Drives the background task state machine with events and checks the states it emits, against a
 * real database file in a temporary directory and a fake library service. Events are added to the
 * bloc and handled as the event loop turns; a listener collects the emitted states in one list,
 * which the tests poll until the expected state appears. Network and lifecycle notices take
 * another way in, over the application's event bus. No server is current after the set-up, so a
 * test that needs a real sync or check sets the current id before it adds its event.
 */
#include "store/background/background_task_bloc.h"

#include "core/lifecycle/app_lifecycle.h"
#include "service/service_test_support.h"
#include "store/library_database.h"
#include "store/library_store.h"
#include "store/sync/fake_library_service.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// The kind of a state as its name.
QString kindOf(const BackgroundTaskState &state)
{
    // Indexed by the state variant's alternative, so the names must keep the order of the
    // alternatives: index 2 gives ConnectServerTaskFinished. A new alternative needs its name at
    // the same position.
    static const char *names[] = {"BackgroundTaskInitial", "BackgroundTaskUpdated",
        "ConnectServerTaskFinished", "SyncServerDataTaskFinished", "SyncServerDataTaskCanceled"};
    return QString::fromLatin1(names[state.index()]);
}

class BlocTest : public ::testing::Test
{
protected:
    // The database is opened first because the library parts and the sync environment both use it.
    // The bloc comes last, once everything its environments refer to is there.
    void SetUp() override
    {
        db = wait(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db"))));
        library.emplace(db);
        ServerConfig config
            = configOf(MusicServerType::jellyfin, {QStringLiteral("http://127.0.0.1:9")});
        config.id = QStringLiteral("srv1");
        ServerConfig &stored = settings.putServer(config);
        service = std::make_shared<FakeLibraryService>(stored, MusicServerType::jellyfin);
        // The settings entry and the fixture share one fake, so a test can change its songs, hooks
        // or host index while the bloc works with it.
        stored.service = service;
        service->generate(300);

        SyncEnvironment syncEnv;
        // These callbacks read the fixture when they are called, so a current server id set later
        // by a test takes effect without building the bloc again.
        syncEnv.serverSettings = [this] { return &settings; };
        syncEnv.currentService = [this] { return current(); };
        syncEnv.currentServerType = [] { return MusicServerType::jellyfin; };
        syncEnv.incrementalSync = [] { return true; };
        syncEnv.database = [this] { return db; };
        OfflineCheckEnvironment checkEnv;
        checkEnv.networkType = [] { return NetworkType::wifi; };
        checkEnv.serverSettings = [this] { return &settings; };
        checkEnv.currentService = [this] { return current(); };
        checkEnv.timers = timers;
        bloc = std::make_unique<BackgroundTaskBloc>(
            std::make_shared<SyncServerDataRepository>(syncEnv), OfflineModeCheck(checkEnv),
            [this] { return settings.currentServerId; }, appEventBus());
        // Attached before any test adds an event, so no emitted state is missed. The initial state
        // is not among them: three adds make exactly three entries.
        bloc->listen(&context, [this](const BackgroundTaskState &s) { states << s; });
    }
    // The bloc has to go before the library it works on. Its listener also writes to the states
    // list, which is declared after the bloc and would otherwise be destroyed before it.
    void TearDown() override
    {
        bloc.reset();
        library.reset();
    }
    // Null while no server is current; otherwise the one fake, whatever the id says.
    std::shared_ptr<MusicService> current()
    {
        return settings.currentServerId ? std::static_pointer_cast<MusicService>(service) : nullptr;
    }
    QStringList kinds() const
    {
        QStringList result;
        for (const auto &s : states)
            result << kindOf(s);
        return result;
    }
    // Gives false when the condition is still unmet at the time limit, so callers assert the
    // result before they read the states.
    bool settle(std::function<bool()> done) { return spinUntil(std::move(done), 30000); }

    TempDir dir;
    std::shared_ptr<Database> db;
    std::optional<LibraryParts> library;
    MusicServerSettings settings;
    std::shared_ptr<FakeLibraryService> service;
    std::shared_ptr<ManualClock> timers = std::make_shared<ManualClock>();
    QObject context;
    std::unique_ptr<BackgroundTaskBloc> bloc;
    QList<BackgroundTaskState> states;
};

// An entry of the same type is replaced and not added: album 0, download 7 and album 2000 leave
// two entries, with the newer album one in front.
TEST_F(BlocTest, AddingReplacesTheEntryOfItsTypeAtTheFrontAndRemovingEmitsTheTypesState)
{
    bloc->add(AddBackgroundTaskEvent{BackgroundTask::loadingAlbum(0)});
    bloc->add(AddBackgroundTaskEvent{BackgroundTask::downloadAudio(true, 7)});
    bloc->add(AddBackgroundTaskEvent{BackgroundTask::loadingAlbum(2000)});
    ASSERT_TRUE(settle([&] { return states.size() == 3; }));
    const BackgroundTaskFields &fields = fieldsOf(bloc->state());
    ASSERT_EQ(fields.tasks.size(), 2);
    EXPECT_EQ(fields.tasks.at(0).message, QStringLiteral("Syncing album data (2000)"));
    EXPECT_EQ(fields.tasks.at(1).type, BackgroundTaskType::downloadAudio);
    EXPECT_EQ(fields.downloadCount, 7);

    struct Case
    {
        BackgroundTaskType type;
        const char *kind;
    };
    // The type alone picks the emitted state, whether or not it had an entry. Only the download is
    // really in the list, so the album entry remains after all three removals.
    const Case cases[] = {
        {BackgroundTaskType::downloadAudio, "BackgroundTaskUpdated"},
        {BackgroundTaskType::connectServer, "ConnectServerTaskFinished"}, // no such entry
        {BackgroundTaskType::loadingData, "SyncServerDataTaskFinished"},
    };
    for (const Case &c : cases) {
        states.clear();
        bloc->add(RemoveBackgroundTaskEvent{c.type});
        ASSERT_TRUE(settle([&] { return !states.isEmpty(); }));
        EXPECT_EQ(kindOf(states.last()), QString::fromLatin1(c.kind));
    }
    EXPECT_EQ(fieldsOf(bloc->state()).downloadCount, 0);
    EXPECT_EQ(fieldsOf(bloc->state()).tasks.size(), 1);

    // Removing again an absent type: the same state is not emitted twice.
    states.clear();
    bloc->add(RemoveBackgroundTaskEvent{BackgroundTaskType::loadingData});
    // An emission that must not happen cannot be waited for, so a second event that does emit
    // follows; a state from the removal would show up before its BackgroundTaskUpdated.
    bloc->add(AddBackgroundTaskEvent{BackgroundTask::connectServer()});
    ASSERT_TRUE(settle([&] { return !states.isEmpty(); }));
    EXPECT_EQ(kinds(), QStringList{"BackgroundTaskUpdated"});
}

TEST_F(BlocTest, EntriesWithEqualTypeRunningCountAndMessageAreEqual)
{
    BackgroundTask a = BackgroundTask::loadingSong(500);
    BackgroundTask b = a;
    // These two fields are left out of the comparison, so entries that differ only in them count
    // as equal; the message changed below is part of it.
    b.showInDialog = false;
    b.route = QStringLiteral("/elsewhere");
    EXPECT_EQ(a, b);
    b.message = QStringLiteral("other");
    EXPECT_NE(a, b);
}

TEST_F(BlocTest, ASyncShowsItsEntriesAndEndsWithSyncFinished)
{
    LogCapture log;
    settings.currentServerId = QStringLiteral("srv1");
    // Collects each type once, in the order of first appearance, since an entry shows up again in
    // every state emitted while it is in the list.
    QList<BackgroundTaskType> seen;
    bloc->listen(&context, [&](const BackgroundTaskState &s) {
        for (const BackgroundTask &t : fieldsOf(s).tasks)
            if (!seen.contains(t.type))
                seen << t.type;
    });
    // Without a server id the event falls back to the current server, here srv1.
    bloc->add(StartServerDataSyncEvent{false, std::nullopt});
    ASSERT_TRUE(settle([&] {
        return !states.isEmpty() && kindOf(states.last()) == "SyncServerDataTaskFinished";
    }));
    EXPECT_EQ(seen,
        (QList<BackgroundTaskType>{BackgroundTaskType::loadingData, BackgroundTaskType::loadingSong,
            BackgroundTaskType::loadingAlbum, BackgroundTaskType::loadingArtist}));
    EXPECT_TRUE(fieldsOf(bloc->state()).tasks.isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("同步任务完成")));
    EXPECT_TRUE(log.contains(
        QStringLiteral("[BackgroundTaskBloc] StartServerDataSyncEvent { force: false")));
    EXPECT_EQ(
        wait(db->query(QStringLiteral("SELECT count(*) FROM song"))).first().value(0).toInt(), 300);
    EXPECT_FALSE(bloc->syncRepository().isRunning(QStringLiteral("srv1")));
}

TEST_F(BlocTest, ASyncWithoutAnyServerUsesTheEmptyIdAndItsEntryComesAndGoes)
{
    LogCapture log;
    // With no current server the service is null, yet the run still adds its entry and removes it
    // again, so nothing stays behind in the list or as running under the empty id.
    bloc->add(StartServerDataSyncEvent{false, std::nullopt});
    ASSERT_TRUE(settle([&] { return kinds().contains("SyncServerDataTaskFinished"); }));
    EXPECT_EQ(kinds(), (QStringList{"BackgroundTaskUpdated", "SyncServerDataTaskFinished"}));
    EXPECT_TRUE(log.contains(QStringLiteral("未选择服务器或服务器未连接")));
    EXPECT_FALSE(bloc->syncRepository().isRunning(QString()));
}

TEST_F(BlocTest, CancellingWaitsForTheRunThenEmitsCanceled)
{
    LogCapture log;
    settings.currentServerId = QStringLiteral("srv1");
    // Replaces the 300 songs of the set-up with far more, so that work is left when the cancel
    // arrives.
    service->generate(9000, 300);
    // Cancelling from within the fetch of page 1 puts the request in the middle of the run without
    // depending on timing.
    service->onSongPage = [this](qint64 page) {
        if (page == 1)
            bloc->add(CancelServerDataSyncEvent{QStringLiteral("srv1")});
    };
    bloc->add(StartServerDataSyncEvent{true, std::nullopt});
    ASSERT_TRUE(settle([&] { return kinds().contains("SyncServerDataTaskCanceled"); }));
    // The run's own end removed its entries before the cancel handler answered.
    const int finished = kinds().indexOf("SyncServerDataTaskFinished");
    // indexOf() gives -1 for a missing state, which would pass the order check on the next line,
    // so presence is checked first.
    EXPECT_GE(finished, 0);
    EXPECT_LT(finished, kinds().indexOf("SyncServerDataTaskCanceled"));
    EXPECT_TRUE(fieldsOf(bloc->state()).tasks.isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("同步任务已取消")));
    // SyncServerDataTaskFinished only says that the loading entry was removed; a cancelled run
    // emits it too, but does not log completion.
    EXPECT_FALSE(log.contains(QStringLiteral("同步任务完成")));
    EXPECT_FALSE(bloc->syncRepository().isRunning(QStringLiteral("srv1")));
}

// The second start is added while page 1 of the first run is fetched. One refusal and one
// completion in the log show that the first run went on to its end and no other took place.
TEST_F(BlocTest, ASecondStartForARunningServerIsRefusedWithoutTouchingTheRun)
{
    LogCapture log;
    settings.currentServerId = QStringLiteral("srv1");
    service->onSongPage = [this](qint64 page) {
        if (page == 1)
            bloc->add(StartServerDataSyncEvent{false, std::nullopt});
    };
    bloc->add(StartServerDataSyncEvent{false, std::nullopt});
    ASSERT_TRUE(settle([&] { return kinds().contains("SyncServerDataTaskFinished"); }));
    EXPECT_EQ(log.count(QStringLiteral("同步任务正在进行")), 1);
    EXPECT_EQ(log.count(QStringLiteral("同步任务完成")), 1);
}

TEST_F(BlocTest, NetworkNoticesStartOneCheckPerChangeAndOnlyResumedLifecycleChecks)
{
    LogCapture log;
    settings.currentServerId = QStringLiteral("srv1");
    service->setHostIndex(1);
    appEventBus().fire(NetworkType::wifi);
    // The same network type again is no change and must not start a second check.
    appEventBus().fire(NetworkType::wifi);
    ASSERT_TRUE(settle([&] { return kinds().contains("ConnectServerTaskFinished"); }));
    // Gives a wrongly queued second check the chance to reach the log before the counts are taken.
    QCoreApplication::processEvents();
    EXPECT_EQ(log.count(QStringLiteral("当前网络连接类型：WiFi")), 1);
    EXPECT_EQ(
        log.count(QStringLiteral("StartOfflineModeCheckEvent { force: true, autoSwitch: true }")),
        1);
    // The forced check may switch hosts, so it moves the service from index 1 back to 0.
    EXPECT_EQ(service->hostIndex(), 0);

    // Fired before the resumed notice, so a check started by the pause would raise the final count
    // to 3. The expected 2 are the network check and the resume check.
    appEventBus().fire(AppLifecycleEvent{QStringLiteral("AppLifecycleState.paused")});
    appEventBus().fire(AppLifecycleEvent{QStringLiteral("AppLifecycleState.resumed")});
    ASSERT_TRUE(settle([&] {
        return log.contains(
            QStringLiteral("StartOfflineModeCheckEvent { force: false, autoSwitch: false }"));
    }));
    EXPECT_EQ(log.count(QStringLiteral("StartOfflineModeCheckEvent")), 2);
}

TEST_F(BlocTest, AnOfflineCheckEndsWithConnectFinishedAndTheBackupFlag)
{
    settings.currentServerId = QStringLiteral("srv1");
    // The service starts on a backup host and the check may not switch by itself, so the backup
    // flag has to come out true.
    service->setHostIndex(2);
    bloc->add(StartOfflineModeCheckEvent{false, false});
    ASSERT_TRUE(settle([&] {
        return fieldsOf(bloc->state()).useBakHost && kinds().contains("ConnectServerTaskFinished");
    }));
    EXPECT_TRUE(bloc->offlineCheckState().useBakHost);

    // The true in this event clears the backup flag, in the emitted state and in the offline
    // check's own state alike; the two must not drift apart.
    bloc->add(OnHostChangedEvent{true});
    ASSERT_TRUE(settle([&] { return !fieldsOf(bloc->state()).useBakHost; }));
    EXPECT_FALSE(bloc->offlineCheckState().useBakHost);
}

} // namespace
