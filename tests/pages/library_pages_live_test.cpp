// The library list and a library's page on the real supysonic of the test fixture: two
// configured libraries, switching, the section rule, alias and password, and deleting a
// library while its sync runs against a real store file; each page loaded offscreen.
#include "core/async/error_text.h"
#include "core/http/http_request_client.h"
#include "core/i18n/app_locale.h"
#include "pages/library/libraries/library_info_controller.h"
#include "pages/library/libraries/library_list_controller.h"
#include "pages/library/libraries/library_services.h"
#include "pages/settings/connection_lines_controller.h"
#include "service/config/music_server_settings.h"
#include "service/music_service.h"
#include "service/music_service_hub.h"
#include "service/service_test_support.h"
#include "service/settings/app_settings.h"
#include "shell/login_page_switch.h"
#include "shell/route_table.h"
#include "shell/router.h"
#include "shell/theme.h"
#include "store/background/background_task_bloc.h"
#include "store/library_database.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/manual_clock.h"
#include "support/qml_harness.h"
#include "support/supysonic_peer.h"
#include "support/temp_dir.h"
#include "views/dialog_host.h"
#include "views/toast_host.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Runs a task that talks to the live server on the test's event loop, for up to 60 seconds, and
// hands back its value. An exception thrown inside the task is rethrown here, in the caller, so a
// test or SetUp can catch it or fail with it.
template <typename T> T awaitLive(QCoro::Task<T> task)
{
    auto outcome = start(std::move(task));
    EXPECT_TRUE(spinUntil([&] { return outcome->done; }, 60000));
    // The error is looked at before the value, so a failed task leaves through the exception and
    // never reaches the value.
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return *outcome->value;
}

// Two libraries, a real music service, a database in a temporary folder and the sync bloc, joined
// by lambdas that read the fixture's fields at call time. A page changes servers or calls a
// services hook; the hooks only record into stops, restarts and loginShown, so a test can check
// what a page asked for without playback, a restart or a login page really happening.
class LibraryPagesLive : public ::testing::Test
{
protected:
    // The order matters: the libraries must be in servers before the hub is initialised with them,
    // and the database and the hub must exist before the bloc whose lambdas reach them. A failed
    // assertion returns early and leaves bloc null, which TearDown allows for.
    void SetUp() override
    {
        peer = SupysonicPeer::running();
        ASSERT_TRUE(peer) << "the supysonic fixture is not running";
        wait(http->init({}, QStringLiteral("tonvale-test")));
        db = wait(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db"))));
        library.emplace(db);

        servers.clientName = QStringLiteral("tonvale-live");
        first = add(QStringLiteral("Home"), *peer);
        // Both libraries point at the same server unless a derived fixture has filled secondPeer
        // beforehand. The missing nickname is deliberate: such a library is titled "Subsonic",
        // which the list and alias tests rely on.
        second = add(std::nullopt, secondPeer ? *secondPeer : *peer);
        servers.currentServerId = first;
        // Assigned after both libraries were added and one was made current, so the set-up itself
        // neither counts as a save nor fires the event. The event is how other open controllers
        // learn of a change.
        servers.onChanged = [this] {
            ++saves;
            appEventBus().fire(MusicServerSettingsSavedEvent{});
        };
        // Both the hub's start and the login can throw; the catch turns that into a fatal failure
        // with a readable message, which also keeps the test body from running.
        try {
            wait(hub->init(&servers));
            ASSERT_TRUE(awaitLive(servers.server(first)->service->connect()));
        } catch (...) {
            FAIL() << errorText(std::current_exception()).toStdString();
        }

        // Service, settings and database are looked up through lambdas on each use, so after a
        // switch of library the next sync works for the new one without rebuilding the bloc.
        // Incremental sync is off throughout.
        SyncEnvironment syncEnv;
        syncEnv.serverSettings = [this] { return &servers; };
        syncEnv.currentService = [this] { return hub->currentService(); };
        syncEnv.currentServerType = [] { return MusicServerType::subsonic; };
        syncEnv.incrementalSync = [] { return false; };
        syncEnv.database = [this] { return db; };
        OfflineCheckEnvironment checkEnv;
        checkEnv.networkType = [] { return NetworkType::wifi; };
        checkEnv.serverSettings = [this] { return &servers; };
        checkEnv.currentService = [this] { return hub->currentService(); };
        // A clock of its own, apart from the one behind toasts and dialogs: the tests'
        // timers.fireAll() must not set off the offline check as well.
        checkEnv.timers = serviceTimers;
        bloc = std::make_unique<BackgroundTaskBloc>(
            std::make_shared<SyncServerDataRepository>(syncEnv), OfflineModeCheck(checkEnv),
            [this] { return servers.currentServerId; }, appEventBus());

        // The page reaches the bloc through this hook, so it deletes, syncs and cancels on the
        // same repository the test watches.
        services->backgroundTasks = [this] { return bloc.get(); };
        services->stopPlayback = [this] { ++stops; };
        services->restartApp = [this](const std::optional<QString> &old) { restarts << old; };
        services->showLogin = [this] { ++loginShown; };
    }
    // GoogleTest calls this even when SetUp failed, so each step has to cope with a fixture that
    // is only partly built.
    void TearDown() override
    {
        // Whatever a test started must have ended with it: a sync or a dialog still running
        // here would resume in the next test, on this one's freed parts.
        for (const QString &id : {first, second}) {
            // A null handle means no run for that library. A leftover run is reported as a failure
            // and then ended all the same, so that one faulty test doesn't bring down the
            // following ones.
            const std::shared_ptr<SyncRunHandle> run
                = bloc ? bloc->syncRepository().handle(id) : nullptr;
            if (!run)
                continue;
            ADD_FAILURE() << "a sync of " << id.toStdString() << " still runs";
            endSync(id);
        }
        EXPECT_FALSE(dialogs->isOpen()) << "a dialog is still open";
        dialogs->close();
        // Runs what closing the dialog may have left on the manual clock, while the objects it
        // concerns are still alive.
        timers.fireAll();
        // The bloc goes before the hub is emptied and the library parts are reset, because its
        // lambdas reach the current service and the database.
        bloc.reset();
        wait(hub->init(nullptr));
        library.reset();
    }
    // Cancels the library's sync and waits until it has ended.
    void endSync(const QString &id)
    {
        // Holding the shared handle keeps the run's end observable even after the repository has
        // let go of it.
        const std::shared_ptr<SyncRunHandle> run = bloc->syncRepository().handle(id);
        if (!run)
            return;
        bloc->add(CancelServerDataSyncEvent{id});
        // Two waits, as the run finishing and the repository no longer listing it are separate
        // facts; a caller that goes on after the first alone could still see isRunning() as true.
        EXPECT_TRUE(spinUntil([&] { return run->finished()->isDone(); }, 60000));
        EXPECT_TRUE(spinUntil([&] { return !bloc->syncRepository().isRunning(id); }, 5000));
    }
    // Syncs the current library and waits for the end.
    bool syncAndWait()
    {
        bloc->add(StartServerDataSyncEvent{true, std::nullopt});
        // Copied before the waiting starts, so both waits below ask about the same library even if
        // the current one changes meanwhile.
        const QString id = *servers.currentServerId;
        // The start has to be seen first: right after the event isRunning() can still be false,
        // and the second wait alone would then succeed before anything was synced. A timeout in
        // either wait gives false.
        return spinUntil([&] { return bloc->syncRepository().isRunning(id); }, 5000)
            && spinUntil([&] { return !bloc->syncRepository().isRunning(id); }, 60000);
    }

    // Waits for the loads a page started (its totals ask the server).
    static void settle(const LibraryInfoController &page)
    {
        EXPECT_TRUE(spinUntil([&] { return !page.loading(); }, 60000)) << "the load never ends";
    }
    static void settle(QQuickItem *page)
    {
        // A page loaded from QML creates its controllers itself, so they are searched for in its
        // object tree. A page without one counts as settled at once.
        for (const auto *controller : page->findChildren<LibraryInfoController *>())
            settle(*controller);
    }
    QString add(std::optional<QString> nickname, const SupysonicPeer &server)
    {
        ServerCredential credential;
        credential.username = server.user;
        credential.password = server.password;
        // A second login of the same server that no test uses to connect. The password test checks
        // that this entry keeps its password when the current user's is changed.
        ServerCredential other;
        other.username = QStringLiteral("someone-else");
        other.password = QStringLiteral("their-password");
        ServerConfigOptions options;
        // The user name picks which of the two credentials is the current one.
        options.username = server.user;
        // The slash is added here, so a page's base URL is the peer's URL plus "/", as the totals
        // test expects.
        ServerConfig config = ServerConfig::init({credential, other},
            {HostInfo{server.baseUrl + "/"}}, MusicServerType::subsonic, options);
        config.nickname = nickname;
        return servers.putServer(config).id;
    }
    qint64 rowsOf(const QString &table, const QString &serverId)
    {
        // A table name can't be a bound parameter in SQL, so it is spliced into the text; callers
        // must pass only fixed names. The server id is bound.
        return wait(
            db->query(QStringLiteral("SELECT count(*) FROM %1 WHERE server_id = ?").arg(table),
                {serverId}))
            .first()
            .value(0)
            .toLongLong();
    }
    static QStringList column(const QVariantList &rows, const char *key)
    {
        QStringList values;
        // Values are compared as text, so a boolean such as "using" comes out as "true" or
        // "false", and a key absent from a row as an empty string.
        for (const QVariant &row : rows)
            values << row.toMap().value(QLatin1String(key)).toString();
        return values;
    }

    std::optional<SupysonicPeer> peer;
    // The second library's server when it is not the shared one.
    std::optional<SupysonicPeer> secondPeer;
    HttpParts http;
    SettingsParts parts;
    TempDir dir;
    std::shared_ptr<Database> db;
    std::optional<LibraryParts> library;
    // Drives the toasts and dialogs below and is declared before them because they take their
    // timer factory from it. Time stands still until a test calls fireAll().
    ManualClock timers;
    // Serves only the offline check; no test advances it.
    std::shared_ptr<ManualClock> serviceTimers = std::make_shared<ManualClock>();
    Registered<ToastHost> toasts{timers.factory()};
    Registered<DialogHost> dialogs{timers.factory()};
    Registered<Theme> theme{nullptr};
    Registered<LibraryServices> services;
    MusicServerSettings servers;
    Registered<MusicServiceHub> hub;
    std::unique_ptr<BackgroundTaskBloc> bloc;
    QString first;
    QString second;
    // Counts the calls of servers.onChanged. Tests compare it with an earlier reading, since one
    // action may save more than once.
    int saves = 0;
    int stops = 0;
    int loginShown = 0;
    // One entry for each restart asked for, holding the id of the library that was left or
    // deleted: switching from first to second adds first.
    QList<std::optional<QString>> restarts;
};

// The second library on a supysonic of this test alone (its own port), whose password the
// test changes.
class LibraryPagesTwoServers : public LibraryPagesLive
{
protected:
    // The private server must be up and secondPeer filled before the base SetUp runs, because that
    // is where the second library is created from it.
    void SetUp() override
    {
        script = QStringLiteral(TONVALE_TEST_SOURCE_DIR)
            + QStringLiteral("/support/peers/supysonic.sh");
        ASSERT_EQ(run(QStringLiteral("sh"), {script, QStringLiteral("start"), own.path()}), 0);
        secondPeer = SupysonicPeer::fromEnvFile(own.filePath(QStringLiteral("env")));
        ASSERT_TRUE(secondPeer);
        LibraryPagesLive::SetUp();
    }
    // The base goes first, so that a sync still running can be cancelled and waited for while its
    // server still answers; only then is the server stopped.
    void TearDown() override
    {
        LibraryPagesLive::TearDown();
        run(QStringLiteral("sh"), {script, QStringLiteral("stop"), own.path()});
    }
    // Runs a command to its end and returns its exit code, or -1 when it didn't start, crashed or
    // took longer than 60 seconds. Its error output goes straight to the test's own.
    int run(const QString &program, const QStringList &arguments, const QString &folder = {})
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // With a folder given, both the working directory and HOME point into it, so a tool that
        // looks for its files in either place finds those of the private server and not the
        // user's.
        if (!folder.isEmpty()) {
            process.setWorkingDirectory(folder);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("HOME"), folder);
            env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
            process.setProcessEnvironment(env);
        }
        process.start(program, arguments);
        if (!process.waitForFinished(60000))
            return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    QString script;
    // The folder of the private server: the script gets it for start and stop, and the env file
    // read in SetUp lies in it.
    TempDir own;
};

} // namespace

// Follows one library through its whole life on a second server. Both libraries are synced first,
// so the final counts show that the deletion removed real rows of one and spared those of the
// other.
TEST_F(LibraryPagesTwoServers, SwitchChangeThePasswordResyncAndDeleteWhileSyncing)
{
    // With equal URLs the password change below would hit the shared server, which the other tests
    // log in to.
    ASSERT_NE(secondPeer->baseUrl, peer->baseUrl);
    ASSERT_TRUE(syncAndWait());
    const qint64 firstSongs = rowsOf(QStringLiteral("song"), first);
    ASSERT_GT(firstSongs, 0);

    LibraryInfoController page(second, &servers);
    page.useLibrary();
    ASSERT_EQ(servers.currentServerId, second);
    // The switch alone is not relied on for a login; the second library's service is connected
    // before its first sync.
    ASSERT_TRUE(awaitLive(servers.server(second)->service->connect()));
    ASSERT_TRUE(syncAndWait());
    EXPECT_GT(rowsOf(QStringLiteral("song"), second), 0);

    // The server's password changes; the app learns the new one through the page.
    const QString changed = QStringLiteral("changed-pw");
    ASSERT_EQ(run(QStringLiteral("supysonic-cli"),
                  {"user", "changepass", secondPeer->user, "-p", changed}, own.path()),
        0);
    // This password was right until the command above and is still the stored one, so the refusal
    // shows that the page asks the server rather than comparing with what is stored.
    EXPECT_FALSE(awaitLive(page.changePassword(secondPeer->password)));
    EXPECT_TRUE(awaitLive(page.changePassword(changed)));
    EXPECT_EQ(servers.server(second)->currentCredential()->password, changed);

    // A resync with the new password, deleted while it runs: nothing of the second library
    // stays, the first keeps its rows and becomes current.
    bloc->add(StartServerDataSyncEvent{true, std::nullopt});
    // Deleting only makes sense here once the sync is under way; otherwise the test would pass
    // without the two overlapping.
    ASSERT_TRUE(spinUntil([&] { return bloc->syncRepository().isRunning(second); }, 5000));
    EXPECT_TRUE(awaitLive(page.deleteLibrary()));
    EXPECT_FALSE(bloc->syncRepository().isRunning(second));
    for (const char *table : {"song", "album", "artist", "folder"})
        EXPECT_EQ(rowsOf(QString::fromLatin1(table), second), 0) << table;
    EXPECT_EQ(rowsOf(QStringLiteral("song"), first), firstSongs);
    EXPECT_EQ(servers.currentServerId, first);
    // The last entry is checked, not the whole list, because useLibrary() has already recorded the
    // switch away from first.
    EXPECT_EQ(restarts.back(), second);
}

TEST_F(LibraryPagesLive, TheListMarksTheLibraryInUseAndFollowsASwitch)
{
    LibraryListController list(&servers);
    EXPECT_EQ(column(list.rows(), "title"), (QStringList{"Home", "Subsonic"}));
    EXPECT_EQ(column(list.rows(), "using"), (QStringList{"true", "false"}));

    LibraryInfoController page(second, &servers);
    EXPECT_FALSE(page.isCurrent());
    EXPECT_FALSE(page.syncRowShown()) << "the sync row belongs to the current library";
    int listChanges = 0;
    // Connected after the list was built, so only rebuilds caused by the switch are counted. The
    // rebuild is waited for below, as it need not have happened when useLibrary() returns.
    QObject::connect(&list, &LibraryListController::changed, [&] { ++listChanges; });
    page.useLibrary();
    EXPECT_EQ(servers.currentServerId, second);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(restarts, (QList<std::optional<QString>>{first}));
    EXPECT_TRUE(spinUntil([&] { return listChanges >= 1; }, 5000))
        << "the list rebuilds on the save";
    EXPECT_EQ(column(list.rows(), "using"), (QStringList{"false", "true"}));
    EXPECT_TRUE(page.isCurrent());
    EXPECT_TRUE(page.syncRowShown());
}

TEST_F(LibraryPagesLive, TheTotalsComeFromTheServer)
{
    LibraryInfoController page(first, &servers);
    EXPECT_EQ(page.title(), QStringLiteral("Home"));
    EXPECT_EQ(page.username(), peer->user);
    wait(page.load());
    EXPECT_FALSE(page.loading());
    bool isNumber = false;
    page.songCount().toLongLong(&isNumber);
    // Whether a song count is available depends on the server's answer, so either a whole number
    // or the placeholder passes; an empty or half-formatted text does not.
    EXPECT_TRUE(isNumber || page.songCount() == QStringLiteral("Unknown"));
    EXPECT_TRUE(page.header().startsWith(QStringLiteral("Subsonic ")))
        << page.header().toStdString();
    EXPECT_EQ(page.baseUrl(), peer->baseUrl + "/");
    // Subsonic reports no further totals here.
    EXPECT_EQ(page.albumCount(), QStringLiteral("Unknown"));
    EXPECT_EQ(page.playlistCount(), QStringLiteral("Unknown"));
}

TEST_F(LibraryPagesLive, ASectionChangeStopsPlaybackOnlyForTheCurrentLibrary)
{
    for (const QString &id : {first, second}) {
        // The second section has no title, and the page shows it as "All Sections". With the row
        // for no selection put in front, two sections give three rows: "All Sections", "Music",
        // "All Sections".
        servers.server(id)->sections = Json::parse(
            R"([{"key":"1","type":"music","title":"Music"},{"key":"2","type":"music","title":""}])");
    }
    struct Case
    {
        QString id;
        int stopsAfter;
    };
    // For second, which isn't current, stops stays 0; for first it becomes 1. The counter is set
    // back for each case.
    for (const Case &c : {Case{second, 0}, Case{first, 1}}) {
        SCOPED_TRACE(c.id.toStdString());
        stops = 0;
        LibraryInfoController page(c.id, &servers);
        EXPECT_EQ(column(page.sections(), "title"),
            (QStringList{"All Sections", "Music", "All Sections"}));
        EXPECT_EQ(page.sectionIndex(), 0);
        // Started but not awaited, because for the current library the change pauses on a
        // question. The checks that follow run without spinning the event loop, so key, index and
        // playback stop must all take effect before the first pause.
        const auto change = start(page.changeSection(1));
        EXPECT_EQ(servers.server(c.id)->selectedSectionKey, QStringLiteral("1"));
        EXPECT_EQ(page.sectionIndex(), 1);
        EXPECT_EQ(stops, c.stopsAfter);
        // The current library's question comes once the store has answered.
        EXPECT_TRUE(spinUntil([&] { return dialogs->isOpen() || change->done; }, 10000));
        // Answers no. If the change ended without a dialog, there is nothing to answer and the
        // wait below ends at once.
        dialogs->close(false);
        timers.fireAll();
        EXPECT_TRUE(spinUntil([&] { return change->done; }, 5000));
        settle(page);
        // Changing the section of the current library can start a sync, as nothing is stored yet;
        // TearDown would report it as left over.
        endSync(c.id);
    }
}

TEST_F(LibraryPagesLive, ASectionChangeSyncsOnlyASectionTheStoreHoldsNothingOf)
{
    servers.server(first)->sections
        = Json::parse(R"([{"key":"1","type":"music","title":"Music"}])");
    struct Case
    {
        const char *what;
        bool syncedBefore;
        int choice; // 0: all sections, 1: "Music"
        bool syncs;
    };
    // The order counts: the first case needs the empty store each test begins with, the second
    // fills it by a full sync.
    const Case cases[] = {
        {"nothing stored", false, 1, true},
        {"the library stored", true, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.syncedBefore) {
            // The first case left "Music" selected; clearing the key makes the sync below run
            // without a chosen section.
            servers.server(first)->selectedSectionKey.reset();
            ASSERT_TRUE(syncAndWait());
            ASSERT_GT(rowsOf(QStringLiteral("song"), first), 0);
        }
        LibraryInfoController page(first, &servers);
        // The listener is bound to this object and ends with the loop round, so it can't write to
        // variables of a round that is over.
        QObject context;
        bool synced = false;
        bloc->listen(&context, [&](const BackgroundTaskState &state) {
            // Remembers that a loading task was seen at any moment, since the sync may be finished
            // and its task gone when the dialog opens. Listening starts after syncAndWait(), so
            // that sync isn't mistaken for one the page started.
            for (const BackgroundTask &task : fieldsOf(state).tasks)
                synced = synced || task.type == BackgroundTaskType::loadingData;
        });
        const auto change = start(page.changeSection(c.choice));
        // The question comes after the store was asked and any sync was started.
        ASSERT_TRUE(spinUntil([&] { return dialogs->isOpen() || change->done; }, 10000));
        EXPECT_EQ(synced, c.syncs);
        dialogs->close(false);
        timers.fireAll();
        EXPECT_TRUE(spinUntil([&] { return change->done; }, 5000));
        settle(page);
        endSync(first);
    }
}

TEST_F(LibraryPagesLive, ABlankAliasRemovesIt)
{
    LibraryInfoController page(first, &servers);
    const struct
    {
        const char *typed;
        std::optional<QString> stored;
        const char *title;
    } cases[]
        = {{"  Office  ", QStringLiteral("Office"), "Office"}, {"   ", std::nullopt, "Subsonic"}};
    // The library's page under the alias page shows the new name when it is saved.
    LibraryInfoController below(first, &servers);
    int belowChanges = 0;
    QObject::connect(&below, &LibraryInfoController::changed, [&] { ++belowChanges; });
    for (const auto &c : cases) {
        belowChanges = 0;
        page.saveAlias(QString::fromUtf8(c.typed));
        EXPECT_EQ(servers.server(first)->nickname, c.stored);
        EXPECT_EQ(page.title(), QString::fromUtf8(c.title));
        // The other page isn't told directly; it hears of the save through the event, so its
        // change is waited for.
        EXPECT_TRUE(spinUntil([&] { return belowChanges > 0; })) << "the page below is stale";
        EXPECT_EQ(below.title(), QString::fromUtf8(c.title));
    }
    // Without an alias the two texts differ: nickname() says "Not Set" while title() still gives a
    // usable name.
    EXPECT_EQ(page.nickname(), QStringLiteral("Not Set"));
}

TEST_F(LibraryPagesLive, APasswordIsStoredOnlyAfterATrialLoginAndLeavesTheLiveServiceAlone)
{
    ServerConfig &config = *servers.server(first);
    // Kept to compare identity later: the trial login must use another service object and leave
    // this one in place and logged in.
    const std::shared_ptr<MusicService> live = config.service;
    ASSERT_TRUE(live->loggedIn());
    LibraryInfoController page(first, &servers);
    const int savesBefore = saves;

    EXPECT_FALSE(awaitLive(page.changePassword(QStringLiteral("not-the-password"))));
    EXPECT_EQ(config.currentCredential()->password, peer->password) << "nothing stored";
    EXPECT_EQ(saves, savesBefore);
    EXPECT_TRUE(live->loggedIn()) << "the failed trial leaves the live service logged in";
    EXPECT_EQ(config.service, live);

    // The server's own password passes the trial; only the current user's entry changes.
    config.currentCredential()->password = QStringLiteral("stale");
    // The stored password was just made wrong by hand, past onChanged, so finding the right one
    // afterwards proves that the page wrote it, and the higher save count is the page's own.
    EXPECT_TRUE(awaitLive(page.changePassword(peer->password)));
    EXPECT_EQ(config.currentCredential()->password, peer->password);
    EXPECT_EQ(config.credentials.at(1).password, QStringLiteral("their-password"));
    EXPECT_GT(saves, savesBefore);
    EXPECT_EQ(config.service, live);
}

// Deletes both libraries in turn: the first while its sync runs, with another library to fall back
// on, then the last one, with none left.
TEST_F(LibraryPagesLive, DeletingTheCurrentLibraryWhileItsSyncRunsLeavesNothingOfIt)
{
    bloc->add(StartServerDataSyncEvent{true, std::nullopt});
    ASSERT_TRUE(spinUntil([&] { return bloc->syncRepository().isRunning(first); }, 5000))
        << "the sync is under way";

    LibraryInfoController page(first, &servers);
    bool closed = false;
    QObject::connect(&page, &LibraryInfoController::closeRequested, [&] { closed = true; });
    // The deletion has to end the sync itself before it removes rows; a run still writing would
    // put rows back for a library that no longer exists.
    EXPECT_TRUE(awaitLive(page.deleteLibrary()));
    // The run has ended before the rows went: nothing of it arrives afterwards.
    EXPECT_FALSE(bloc->syncRepository().isRunning(first));
    ASSERT_TRUE(spinUntil([&] { return !bloc->syncRepository().isRunning(first); }, 30000));
    for (const char *table : {"song", "album", "artist", "folder", "song_list"})
        EXPECT_EQ(rowsOf(QString::fromLatin1(table), first), 0) << table;
    EXPECT_EQ(servers.server(first), nullptr);
    EXPECT_EQ(servers.currentServerId, second) << "the first remaining library is current";
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(restarts, (QList<std::optional<QString>>{first}));
    EXPECT_EQ(loginShown, 0);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(toasts->loadingShown()) << "the overlay is dismissed";

    // The last library: the login page comes up, nothing restarts.
    LibraryInfoController last(second, &servers);
    EXPECT_TRUE(awaitLive(last.deleteLibrary()));
    EXPECT_TRUE(servers.servers().empty());
    EXPECT_EQ(servers.currentServerId, std::nullopt);
    EXPECT_EQ(loginShown, 1);
    // Still the single entry from the first deletion.
    EXPECT_EQ(restarts.size(), 1);
}

TEST_F(LibraryPagesLive, EveryLibraryPageLoadsWithoutWarnings)
{
    // The last location names a library that doesn't exist; its page must still load, with no
    // configuration behind it.
    const QStringList locations{QStringLiteral("/settings/libraries"),
        QStringLiteral("/settings/libraries/") + first,
        QStringLiteral("/settings/libraries/") + first + QStringLiteral("/nickname"),
        QStringLiteral("/settings/libraries/") + first + QStringLiteral("/password"),
        QStringLiteral("/settings/libraries/unknown-id")};
    for (const QString &location : locations) {
        SCOPED_TRACE(location.toStdString());
        // A fresh harness for each location, so a warning is blamed on the page that caused it.
        QmlHarness qml;
        const std::optional<RouteSettings> route = RouteTable::app().resolve(location);
        ASSERT_TRUE(route);
        ASSERT_TRUE(route->page.startsWith(QStringLiteral("library/Library")))
            << route->page.toStdString();
        QQuickItem *page = qml.showFilling(
            QStringLiteral("qrc:/Tonvale/Pages/qml/") + route->page + QStringLiteral(".qml"),
            {{QStringLiteral("route"), route->toMap()},
                {QStringLiteral("arguments"), route->arguments}});
        ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
        qml.window.resize(800, 600);
        page->setSize(qml.window.size());
        qml.window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&qml.window));
        // Warnings are read only after the loads have ended, because bindings run again when the
        // totals arrive.
        settle(page);
        EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    }
}

TEST_F(LibraryPagesLive, TheLibraryPagesSpeakEveryLanguage)
{
    struct Case
    {
        // The setting is the name the translation is installed by; the file part only names the
        // screenshots.
        const char *setting;
        const char *file;
        const char *listTitle;
        const char *deleteRow;
        const char *inUse;
    };
    const Case cases[] = {
        {"en", "en", "Library List", "Delete Library", "Using"},
        {"zhCn", "zh", "资料库列表", "删除资料库", "使用中"},
        {"zhHant", "zh_Hant", "資料庫列表", "刪除資料庫", "使用中"},
        {"es", "es", "Lista de bibliotecas", "Eliminar biblioteca", "En uso"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setting);
        // Installed before the harness loads the page, so its texts are already in this language
        // when they are first evaluated.
        installAppTranslation(QString::fromLatin1(c.setting));
        QmlHarness qml;
        const std::optional<RouteSettings> route
            = RouteTable::app().resolve(QStringLiteral("/settings/libraries/") + first);
        ASSERT_TRUE(route);
        QQuickItem *page = qml.showFilling(
            QStringLiteral("qrc:/Tonvale/Pages/qml/") + route->page + QStringLiteral(".qml"),
            {{QStringLiteral("route"), route->toMap()},
                {QStringLiteral("arguments"), route->arguments}});
        ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
        qml.window.resize(800, 900);
        page->setSize(qml.window.size());
        auto *listButton = page->findChild<QObject *>(QStringLiteral("libraryListButton"));
        auto *deleteRow = page->findChild<QObject *>(QStringLiteral("deleteLibraryRow"));
        ASSERT_TRUE(listButton && deleteRow);
        EXPECT_EQ(listButton->property("text").toString(), QString::fromUtf8(c.listTitle));
        EXPECT_EQ(deleteRow->property("title").toString(), QString::fromUtf8(c.deleteRow));
        settle(page);
        qml.screenshot(QStringLiteral("library_page_") + QString::fromLatin1(c.file));
        EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();

        QmlHarness listQml;
        QQuickItem *list = listQml.showFilling(
            QStringLiteral("qrc:/Tonvale/Pages/qml/library/LibraryListPage.qml"), {});
        ASSERT_NE(list, nullptr) << listQml.warningText().toStdString();
        listQml.window.resize(800, 600);
        list->setSize(listQml.window.size());
        listQml.window.show();
        // The rows are the list's items, not its children.
        const std::function<QQuickItem *(QQuickItem *)> usingLabel = [&](QQuickItem *item) {
            // Visibility is part of the match, so a label that exists but is hidden in a row isn't
            // taken for the library in use.
            if (item->objectName() == QLatin1String("usingLabel") && item->isVisible())
                return item;
            for (QQuickItem *child : item->childItems())
                if (QQuickItem *found = usingLabel(child))
                    return found;
            // The cast gives every return the same type, which the lambda's deduced return type
            // requires; a bare nullptr wouldn't compile.
            return static_cast<QQuickItem *>(nullptr);
        };
        ASSERT_TRUE(spinUntil([&] { return usingLabel(list) != nullptr; }));
        EXPECT_EQ(usingLabel(list)->property("text").toString(), QString::fromUtf8(c.inUse));
        listQml.screenshot(QStringLiteral("library_list_") + QString::fromLatin1(c.file));
        EXPECT_TRUE(listQml.warnings.isEmpty()) << listQml.warningText().toStdString();
    }
    // The translation outlives this test, and others in the same process compare English texts
    // such as "Unknown" and "Not Set".
    installAppTranslation(QStringLiteral("en"));
}

TEST_F(LibraryPagesLive, DirectModeOffOnTheCurrentLibraryOffersASync)
{
    struct Case
    {
        bool current;
        bool from;
        bool to;
        bool asks;
    };
    // Only one case asks: the current library going from direct mode to stored data. Turning it
    // on, or off for a library not in use, is saved without a question.
    const Case cases[] = {
        {true, true, false, true},
        {true, false, true, false},
        {false, true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.current << c.from << c.to);
        const QString id = c.current ? first : second;
        // Written straight into the configuration, so it isn't counted as a save; the increase
        // checked below comes from setDirectMode().
        servers.server(id)->directMode = c.from;
        LibraryInfoController page(id, &servers);
        const int savesBefore = saves;
        page.setDirectMode(c.to);
        EXPECT_EQ(servers.server(id)->directMode, c.to);
        EXPECT_GT(saves, savesBefore);
        EXPECT_EQ(dialogs->hasContent(), c.asks);
        if (!c.asks)
            continue;
        EXPECT_EQ(dialogs->contentProperties().value(QStringLiteral("message")).toString(),
            QStringLiteral("Need to sync data now?"))
            << dialogs->contentProperties().keys().join(',').toStdString();
        dialogs->close(true);
        EXPECT_TRUE(spinUntil([&] { return bloc->syncRepository().isRunning(first); }, 5000))
            << "the confirmed prompt starts a sync";
        timers.fireAll();
        // Lets the confirmed sync run out, so that TearDown doesn't find it still going.
        spinUntil([&] { return !bloc->syncRepository().isRunning(first); }, 60000);
    }
}

TEST_F(LibraryPagesLive, DeletingALibraryNotInUseLeavesPlaybackAndTheCurrentOne)
{
    LibraryInfoController page(second, &servers);
    bool closed = false;
    QObject::connect(&page, &LibraryInfoController::closeRequested, [&] { closed = true; });
    EXPECT_TRUE(awaitLive(page.deleteLibrary()));
    EXPECT_EQ(servers.server(second), nullptr);
    EXPECT_EQ(servers.currentServerId, first);
    // Together with the empty restarts and the untouched current id, this sets the case apart from
    // deleting the library in use, which stops playback and asks for a restart.
    EXPECT_EQ(stops, 0) << "playback goes on";
    EXPECT_TRUE(restarts.isEmpty());
    EXPECT_EQ(loginShown, 0);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(toasts->loadingShown());
    // A second delete of the same id does nothing.
    EXPECT_FALSE(awaitLive(page.deleteLibrary()));
}

TEST_F(LibraryPagesLive, ThePagesLeadToTheListTheLoginPageAndTheServersLines)
{
    // The router and the login switch exist before the page is loaded, so its click handlers have
    // something to act on.
    Registered<Router> router{nullptr};
    Registered<LoginPageSwitch> login{nullptr};
    QmlHarness qml;
    const std::optional<RouteSettings> route
        = RouteTable::app().resolve(QStringLiteral("/settings/libraries/") + first);
    ASSERT_TRUE(route);
    QQuickItem *page = qml.showFilling(
        QStringLiteral("qrc:/Tonvale/Pages/qml/") + route->page + QStringLiteral(".qml"),
        {{QStringLiteral("route"), route->toMap()},
            {QStringLiteral("arguments"), route->arguments}});
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    // Triggers the item's clicked signal by name, so neither a shown window nor mouse positions
    // are needed. A missing item fails here by name instead of on a null pointer.
    const auto click = [&](const char *name) {
        QObject *item = page->findChild<QObject *>(QString::fromLatin1(name));
        ASSERT_NE(item, nullptr) << name;
        QMetaObject::invokeMethod(item, "clicked");
    };

    click("serverUrlsRow");
    EXPECT_EQ(router->location(), QStringLiteral("/settings/libraries/hosts"));
    // The topmost route carries the controller as its "extra" argument; the lines page has no
    // library id in its location, so this is how it learns whose lines to show.
    const auto *lines = router->stack()
                            .constLast()
                            .arguments.value(QStringLiteral("extra"))
                            .value<ConnectionLinesController *>();
    ASSERT_NE(lines, nullptr) << "the lines page gets the library's lines";
    EXPECT_EQ(lines->serverId(), first);
    // The router only records where it was sent; the page under test stays loaded, so its rows can
    // be clicked one after another.
    click("aliasRow");
    EXPECT_EQ(router->location(), QStringLiteral("/settings/libraries/") + first + "/nickname");
    click("libraryListButton");
    EXPECT_EQ(router->location(), QStringLiteral("/settings/libraries"));
    // Checked before the click as well, so the login page appearing afterwards is due to the
    // button.
    EXPECT_FALSE(login->showLogin());
    click("addLibraryButton");
    EXPECT_TRUE(login->showLogin());
    EXPECT_TRUE(login->addingServer()) << "opened to add a further server";
    settle(page);
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
}
