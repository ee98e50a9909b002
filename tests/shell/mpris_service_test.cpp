// The media controls on a private session bus, driven by playerctl and gdbus as the desktop
// drives them.
#include "media_controls_fixture.h"

#include "shell/mpris_service.h"
#include "support/log_capture.h"
#include "support/private_session_bus.h"

#include <QDBusArgument>

namespace {

using std::chrono::milliseconds;

// PropertiesChanged names the interface it speaks for in its first argument; this value picks out
// the player's changes.
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");

// Puts the service and a listening client on a bus of their own, over the player manager and audio
// handler of the base fixture. Commands come from other processes, so their effects are mostly
// awaited with spinUntil rather than read at once.
class MprisServiceTest : public MediaControlsTest
{
protected:
    void SetUp() override
    {
        MediaControlsTest::SetUp();
        ASSERT_TRUE(bus.isRunning()) << "dbus-daemon did not start";
        mpris = std::make_unique<MprisService>(*handler, [this] { ++raised; });
        ASSERT_TRUE(mpris->exportOn(bus.connect(QStringLiteral("service"))));
        // A second connection, so the recorder sees what another bus client would receive.
        client.emplace(bus.connect(QStringLiteral("client")));
        for (const char *member : {"PropertiesChanged", "Seeked"}) {
            // Empty service and interface names match any sender and interface. That lets one slot
            // record both PropertiesChanged, from the standard properties interface, and Seeked,
            // from the player interface.
            client->connect(QString(), QStringLiteral("/org/mpris/MediaPlayer2"), QString(),
                QString::fromLatin1(member), &signals_, SLOT(record(QDBusMessage)));
        }
    }
    void TearDown() override
    {
        // The service was built on the handler, which the base TearDown destroys, so it has to go
        // first.
        mpris.reset();
        client.reset();
        MediaControlsTest::TearDown();
    }
    PrivateSessionBus::ToolRun playerctl(QStringList arguments)
    {
        // Prepended in reverse: "status" becomes "-p tonvale status", which keeps the command to
        // this one player.
        arguments.prepend(QStringLiteral("tonvale"));
        arguments.prepend(QStringLiteral("-p"));
        return bus.run(QStringLiteral("playerctl"), arguments);
    }
    QString format(const QString &format)
    {
        return playerctl({QStringLiteral("metadata"), QStringLiteral("--format"), format}).output;
    }
    // The properties the last PropertiesChanged signals carried for the player interface.
    QVariantMap changedPlayerProperties() const
    {
        // Merges the signals in the order of arrival, a later value replacing an earlier one:
        // Paused followed by Playing reads as Playing. Nothing is cleared between calls, so a
        // property keeps its last announced value.
        QVariantMap all;
        for (const QDBusMessage &message : signals_.named(QStringLiteral("PropertiesChanged"))) {
            if (message.arguments().value(0).toString() != kPlayer)
                continue;
            // The nested map arrives still marshalled as a QDBusArgument and has to be cast before
            // its keys can be read.
            const QVariantMap changed
                = qdbus_cast<QVariantMap>(message.arguments().value(1).value<QDBusArgument>());
            all.insert(changed);
        }
        return all;
    }
    // Calls a method through gdbus (another process, as a desktop applet calls it).
    int gdbusCall(const QString &method)
    {
        return bus
            .run(QStringLiteral("gdbus"),
                {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                    QString::fromLatin1(MprisService::serviceName), QStringLiteral("--object-path"),
                    QStringLiteral("/org/mpris/MediaPlayer2"), QStringLiteral("--method"), method})
            .exitCode;
    }
    // Publishes the current item again with a cached cover, as the queue does once the cover
    // is on disk.
    void publishWithCover(const QString &coverFile)
    {
        // Needs a current item, so a queue must be playing. Only the signal carries the changed
        // copy; the manager's own item is not replaced.
        AudioInfo item = *manager->currentItem();
        item.artwork.coverUri = QUrl::fromLocalFile(coverFile);
        Q_EMIT manager->currentItemChanged(item);
    }

    // Declared before the client and the service, so it is destroyed after both even when SetUp
    // stops early.
    PrivateSessionBus bus;
    std::optional<QDBusConnection> client;
    DBusSignalRecorder signals_;
    std::unique_ptr<MprisService> mpris;
    int raised = 0;
};

TEST_F(MprisServiceTest, PlayerctlShowsThePlayingSong)
{
    playQueue(3, 0);
    // The space in the file name is deliberate input: the art URL must come out percent-encoded,
    // with %20 in its place.
    const QString cover = dir.filePath(QStringLiteral("covers/s0 cover.jpg"));
    publishWithCover(cover);
    // MPRIS gives lengths in microseconds, so the fixture's 200 seconds read as 200000000.
    EXPECT_EQ(format("{{xesam:title}}|{{xesam:artist}}|{{xesam:album}}|{{mpris:length}}"),
        QStringLiteral("Song 0|A, B|Album|200000000"));
    EXPECT_EQ(format("{{mpris:artUrl}}"), QUrl::fromLocalFile(cover).toString(QUrl::FullyEncoded));
    const QString trackId = format("{{mpris:trackid}}");
    EXPECT_TRUE(trackId.contains("/cn/plovik/tonvale/track/")) << trackId.toStdString();
    EXPECT_EQ(playerctl({QStringLiteral("status")}).output, QStringLiteral("Playing"));
    setPlaying(false);
    EXPECT_EQ(playerctl({QStringLiteral("status")}).output, QStringLiteral("Paused"));
}

TEST_F(MprisServiceTest, NoServerAddressEverReachesTheBus)
{
    playQueue(3, 0);
    AudioInfo item = *manager->currentItem();
    item.artwork.coverUri
        = QUrl(QStringLiteral("http://127.0.0.1:4533/rest/getCoverArt?id=al1&u=me&t=tok&s=salt"));
    Q_EMIT manager->currentItemChanged(item);
    const QString all = playerctl({QStringLiteral("metadata")}).output;
    // Shows that metadata did arrive; with empty output the two checks below would pass without
    // proving anything.
    EXPECT_TRUE(all.contains(QStringLiteral("Song 0"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("http"))) << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("tok"))) << all.toStdString();
}

TEST_F(MprisServiceTest, PlayerctlCommandsActOnThePlayer)
{
    playQueue(3, 0);
    local->setDuration(milliseconds(200000));
    local->clearCalls();

    // The new queue plays: the media key pauses it, and the next press plays again.
    ASSERT_EQ(playerctl({QStringLiteral("play-pause")}).exitCode, 0);
    // The tool can exit before the command has reached the back end, so the recorded call is
    // waited for.
    spinUntil([this] { return !local->calls().isEmpty(); });
    EXPECT_EQ(local->calls(), QStringList{"pause"});
    // Reports the stop as the engine would. The test then waits until the bus has announced
    // Paused, because the same command is expected to mean play on its second use.
    setPlaying(false);
    EXPECT_TRUE(spinUntil([this] {
        return changedPlayerProperties().value("PlaybackStatus").toString() == "Paused";
    }));
    ASSERT_EQ(playerctl({QStringLiteral("play-pause")}).exitCode, 0);
    // The calls are not cleared in between, so the second press is the second entry of the list.
    spinUntil([this] { return local->calls().size() == 2; });
    EXPECT_EQ(local->calls(), QStringList({"pause", "play"}));
    setPlaying(true);
    EXPECT_TRUE(spinUntil([this] {
        return changedPlayerProperties().value("PlaybackStatus").toString() == "Playing";
    }));

    ASSERT_EQ(playerctl({QStringLiteral("next")}).exitCode, 0);
    EXPECT_TRUE(spinUntil([this] { return manager->currentItem()->itemId == "s1"; }));
    settleRefresh();
    // Runs the tool again on each pass until the bus shows the new title, which may lag behind the
    // manager's current item.
    EXPECT_TRUE(spinUntil([this] { return format("{{xesam:title}}") == "Song 1"; }));
    ASSERT_EQ(playerctl({QStringLiteral("previous")}).exitCode, 0);
    EXPECT_TRUE(spinUntil([this] { return manager->currentItem()->itemId == "s0"; }));
    // Lets the song change finish before the recorded calls are cleared for the seek check.
    settleRefresh();

    local->clearCalls();
    // One position in three units: the tool takes 10 seconds, the back end gets 10000 milliseconds
    // and Seeked carries 10000000 microseconds.
    ASSERT_EQ(playerctl({QStringLiteral("position"), QStringLiteral("10")}).exitCode, 0);
    EXPECT_TRUE(spinUntil([this] { return local->calls().contains("seek(10000)"); }))
        << local->calls().join(',').toStdString();
    EXPECT_TRUE(spinUntil([this] { return !signals_.named("Seeked").isEmpty(); }));
    EXPECT_EQ(signals_.named("Seeked").last().arguments().value(0).toLongLong(), 10000000);

    ASSERT_EQ(playerctl({QStringLiteral("loop"), QStringLiteral("Track")}).exitCode, 0);
    EXPECT_TRUE(spinUntil([this] { return handler->playMode() == PlayMode::one; }));
    EXPECT_TRUE(spinUntil(
        [this] { return changedPlayerProperties().value("LoopStatus").toString() == "Track"; }));
    EXPECT_EQ(playerctl({QStringLiteral("loop")}).output, QStringLiteral("Track"));
}

// MPRIS has a loop status and a separate shuffle flag, while the player has one mode out of three.
// A write therefore has to be read against the current mode: loop None leaves single-song repeat
// for all, but keeps shuffle, which already reads as None. Likewise shuffle Off ends shuffle but
// leaves single-song repeat alone.
TEST_F(MprisServiceTest, LoopAndShuffleWritesMapToThePlayModes)
{
    struct Case
    {
        PlayMode from;
        const char *command;
        const char *value;
        PlayMode to;
    };
    const Case cases[] = {
        {PlayMode::all, "loop", "Track", PlayMode::one},
        {PlayMode::one, "loop", "Playlist", PlayMode::all},
        {PlayMode::one, "loop", "None", PlayMode::all},
        {PlayMode::shuffle, "loop", "None", PlayMode::shuffle},
        {PlayMode::all, "shuffle", "On", PlayMode::shuffle},
        {PlayMode::shuffle, "shuffle", "Off", PlayMode::all},
        {PlayMode::one, "shuffle", "Off", PlayMode::one},
    };
    playQueue(3, 0);
    for (const Case &c : cases) {
        wait(handler->setPlayMode(c.from));
        // Each case starts from a settled queue, so a refresh left by the previous mode change
        // cannot mix with the write under test.
        settleRefresh();
        ASSERT_EQ(
            playerctl({QString::fromLatin1(c.command), QString::fromLatin1(c.value)}).exitCode, 0);
        // Two cases expect the mode to stay as it was, and for them this wait succeeds at once.
        // The mode is therefore compared again after the refresh, to catch a change that comes
        // late.
        const bool reached
            = QTest::qWaitFor([this, &c] { return handler->playMode() == c.to; }, 1000);
        settleRefresh();
        EXPECT_TRUE(reached) << c.command << ' ' << c.value;
        EXPECT_EQ(handler->playMode(), c.to) << c.command << ' ' << c.value;
    }
    struct Read
    {
        PlayMode mode;
        const char *loop;
        const char *shuffle;
    };
    // The reading direction: every mode has its own pair of loop and shuffle values, so a client
    // can tell the three apart.
    for (const Read &r : {Read{PlayMode::all, "Playlist", "Off"},
             Read{PlayMode::one, "Track", "Off"}, Read{PlayMode::shuffle, "None", "On"}}) {
        wait(handler->setPlayMode(r.mode));
        settleRefresh();
        EXPECT_EQ(playerctl({QStringLiteral("loop")}).output, QString::fromLatin1(r.loop));
        EXPECT_EQ(playerctl({QStringLiteral("shuffle")}).output, QString::fromLatin1(r.shuffle));
    }
}

TEST_F(MprisServiceTest, RaiseShowsTheWindowAndTheStarredActionFlipsTheFlag)
{
    playQueue(3, 0);
    QList<std::pair<bool, QStringList>> favourites;
    // Stands in for the server and accepts every change, keeping the wanted flag and the song ids.
    handler->setFavouriteSetter([&favourites](bool starred, QStringList ids) -> QCoro::Task<bool> {
        favourites.append({starred, ids});
        co_return true;
    });
    EXPECT_EQ(gdbusCall(QStringLiteral("org.mpris.MediaPlayer2.Raise")), 0);
    // Read without waiting: the exit code 0 above already means that the service has answered the
    // call.
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(gdbusCall(QStringLiteral("cn.plovik.tonvale.Player.ToggleStarred")), 0);
    // The flag is changed through a coroutine, so the request may come after the bus reply.
    spinUntil([&favourites] { return !favourites.isEmpty(); });
    ASSERT_EQ(favourites.size(), 1);
    EXPECT_TRUE(favourites[0].first);
    EXPECT_EQ(favourites[0].second, QStringList{"s0"});
}

TEST_F(MprisServiceTest, LongAudioStepsThroughTheTrackWithTheSkipKeys)
{
    // Twenty minutes make this long audio, for which next means a jump within the track: from 100
    // seconds ahead by 30 to 130, seen as seek(130000). The queue holds a single song, so the seek
    // is the telling check and the unchanged id only supports it.
    playQueue(1, 0, PlayMode::all, std::chrono::seconds(1200));
    local->setDuration(milliseconds(1200000));
    local->setPosition(milliseconds(100000));
    local->clearCalls();
    ASSERT_EQ(playerctl({QStringLiteral("next")}).exitCode, 0);
    EXPECT_TRUE(spinUntil([this] { return local->calls().contains("seek(130000)"); }))
        << local->calls().join(',').toStdString();
    EXPECT_EQ(manager->currentItem()->itemId, QStringLiteral("s0"));
}

TEST(MprisServiceExport, NoBusLeavesOneLogLineAndATakenNameAnInstanceName)
{
    LogCapture log;
    // Never started on a player manager; exporting needs only the handler object.
    AudioHandler handler;
    {
        MprisService mpris(handler, {});
        // Nothing listens at this path, so the connection object exists but is not connected, and
        // the export must return false.
        const QDBusConnection none = QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none"));
        EXPECT_FALSE(mpris.exportOn(none));
        EXPECT_EQ(log.count(QStringLiteral("[MPRIS] no D-Bus session bus")), 1);
        // Qt keeps a connection under its name until it is disconnected by that name.
        QDBusConnection::disconnectFromBus(QStringLiteral("none"));
    }

    PrivateSessionBus bus;
    ASSERT_TRUE(bus.isRunning());
    MprisService first(handler, {});
    MprisService second(handler, {});
    ASSERT_TRUE(first.exportOn(bus.connect(QStringLiteral("first"))));
    // The plain name is already owned by the first service, so the second has to succeed under a
    // name with an instance suffix instead of failing.
    ASSERT_TRUE(second.exportOn(bus.connect(QStringLiteral("second"))));
    EXPECT_EQ(first.busName(), QStringLiteral("org.mpris.MediaPlayer2.tonvale"));
    EXPECT_TRUE(second.busName().startsWith("org.mpris.MediaPlayer2.tonvale.instance"));
    const QString players = bus.run(QStringLiteral("playerctl"), {QStringLiteral("-l")}).output;
    // The tool lists one player per line, so two parts mean that both services are visible at the
    // same time.
    EXPECT_EQ(players.split('\n').size(), 2) << players.toStdString();
}

} // namespace
