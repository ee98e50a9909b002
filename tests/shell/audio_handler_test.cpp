/*
 * These tests check how player state becomes what the system shows, and how system commands become
 * calls on a playback back end. The first two use static functions alone, turning a queue or a
 * track into controls and a media item. The rest share the fixture's handler, manager, back ends
 * and clock. For the status bar, a new queue, a play state change or a lyric line fired on the
 * event bus ends up as channel calls, which the fixture class records as strings in order. Those
 * deliveries are queued, so the event loop has to run before a test looks at the record.
 */
#include "media_controls_fixture.h"

#include "core/event_bus/app_event_bus.h"
#include "core/util/current_instance.h"
#include "lyrics/current_lyrics_bloc.h"
#include "shell/mac_status_bar_channels.h"
#include "support/log_capture.h"

#include <QSignalSpy>

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// Overwrites the length of each generated item, so cases differ only in count and duration; a
// count of 0 gives an empty list.
QList<AudioInfo> itemsLasting(int count, seconds duration)
{
    QList<AudioInfo> items = audioItems(count);
    for (AudioInfo &item : items)
        item.duration = duration;
    return items;
}

TEST(AudioHandlerControls, FollowTheQueueAndTheLengthOfTheTrack)
{
    using C = MediaControl;
    struct Case
    {
        const char *name;
        int count;
        seconds duration;
        bool playing;
        QList<C> controls;
        // Indexes into the controls list, not controls themselves: {0, 1} for a long track keeps
        // rewind and play or pause and leaves out fast forward.
        QList<int> compact;
    };
    // The limit is the 7 minutes passed to controlsFor below, and it is inclusive: 420 s gets the
    // seek buttons, 419 s still gets the skip buttons. The single-item cases show that skipping is
    // offered even when there is no other track.
    const Case cases[] = {
        {"6-minute song, first of three (previous wraps)", 3, seconds(360), false,
            {C::skipToPrevious, C::play, C::skipToNext}, {0, 1, 2}},
        {"playing shows pause", 3, seconds(360), true, {C::skipToPrevious, C::pause, C::skipToNext},
            {0, 1, 2}},
        {"8-minute chapter seeks instead", 3, seconds(480), false,
            {C::rewind, C::play, C::fastForward}, {0, 1}},
        {"exactly 7:00 counts as long audio", 1, seconds(420), true,
            {C::rewind, C::pause, C::fastForward}, {0, 1}},
        {"6:59 does not", 1, seconds(419), false, {C::skipToPrevious, C::play, C::skipToNext},
            {0, 1, 2}},
        {"empty queue", 0, seconds(200), false, {}, {}},
    };
    for (const Case &c : cases) {
        const QList<AudioInfo> items = itemsLasting(c.count, c.duration);
        // An empty queue has no valid index, so it is created with no current item instead of
        // index 0.
        const PlayQueue queue
            = PlayQueue::create(items, c.count ? std::optional<qsizetype>(0) : std::nullopt,
                QStringLiteral("q"), PlayMode::all);
        const std::optional<AudioInfo> current = queue.currentItem();
        const QList<C> controls = AudioHandler::controlsFor(queue, current, c.playing, 7);
        EXPECT_EQ(controls, c.controls) << c.name;
        EXPECT_EQ(AudioHandler::compactControlsOf(controls), c.compact) << c.name;
    }
    // Having no queue at all is a separate input from the empty queue in the table, and it also
    // yields no controls.
    EXPECT_TRUE(AudioHandler::controlsFor(std::nullopt, std::nullopt, false, 7).isEmpty());
}

TEST(AudioHandlerMediaItem, CarriesOnlyALocalCoverAndTheSongsIds)
{
    AudioInfo item = audioItems(1).constFirst();
    item.starred = true;
    item.artwork.coverUri = QUrl::fromLocalFile(QStringLiteral("/cache/covers/s0.jpg"));
    MediaItem media = AudioHandler::mediaItemOf(item);
    // The media id comes from the item's own id, while itemId travels separately in the extras as
    // "s0".
    EXPECT_EQ(media.id, item.id);
    EXPECT_EQ(media.title, QStringLiteral("Song 0"));
    EXPECT_EQ(media.artist, QStringLiteral("A/B"));
    EXPECT_EQ(media.album, QStringLiteral("Album"));
    EXPECT_EQ(media.artUri, QUrl(QStringLiteral("file:///cache/covers/s0.jpg")));
    EXPECT_EQ(media.extras.value("itemId").toString(), QStringLiteral("s0"));
    EXPECT_TRUE(media.extras.value("starred").toBool());

    // A remote address carries the server's credentials in its query: it never leaves the app.
    item.artwork.coverUri
        = QUrl(QStringLiteral("http://127.0.0.1:4533/rest/getCoverArt?id=1&u=me&t=abc&s=salt"));
    EXPECT_FALSE(AudioHandler::mediaItemOf(item).artUri.has_value());
}

// Adds a recorder on the host side of the status bar channel to the shared media controls fixture.
class AudioHandlerTest : public MediaControlsTest
{
protected:
    void TearDown() override
    {
        // The recording handler captures this and appends to pushes. The channel is reached by
        // name and is not owned by the fixture, so the handler must be taken off before the
        // fixture is destroyed, or a later call would write into a dead object.
        channelsSlot.reset();
        statusBar().setHandler(MethodChannel::Side::host, {});
        MediaControlsTest::TearDown();
    }
    static MethodChannel &statusBar()
    {
        return MethodChannel::named(QString::fromLatin1(MacStatusBarChannels::channelName));
    }
    // Records what reaches the host's status-bar item.
    void recordStatusBar()
    {
        channelsSlot.emplace(channels);
        // Each call becomes one string, the method name followed by its lyric or its comma-joined
        // buttons, for example "showStatusItems previous,play,next,love". Other methods are
        // recorded by name alone.
        statusBar().setHandler(MethodChannel::Side::host, [this](QString method, QVariantMap args) {
            QString entry = method;
            if (method == QLatin1String("updateLyrics"))
                entry += QLatin1Char(' ') + args.value("lyric").toString();
            else if (method == QLatin1String("showStatusItems")
                || method == QLatin1String("updateStatusButtons"))
                entry += QLatin1Char(' ') + args.value("buttons").toStringList().join(',');
            // The reply comes from a lambda coroutine that is invoked on the spot. It captures
            // nothing, so it does not depend on the temporary lambda object, which is gone once
            // the statement ends.
            pushes << entry;
            return []() -> QCoro::Task<QVariant> { co_return QVariant(); }();
        });
    }
    // Fires a lyric line for the song now playing, with nullopt meaning that no line is current.
    // The current item is dereferenced for its id, so a queue must be playing first.
    void fireLine(std::optional<QString> line)
    {
        LyricsLines lines;
        lines.songId = manager->currentItem()->id;
        lines.currentLine = std::move(line);
        appEventBus().fire(lines);
        drain();
    }
    // Lets queued deliveries (the event bus, the channel) run.
    static void drain()
    {
        // One delivery can queue another, such as a bus event that leads to a channel call, hence
        // several passes. The number is fixed and no condition is checked; tests that need a
        // certain push use spinUntil.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    MacStatusBarChannels channels;
    // Declared after channels, so it is destroyed before the object it refers to. It stays empty
    // in tests that do not record.
    std::optional<CurrentInstance<MacStatusBarChannels>> channelsSlot;
    QStringList pushes;
};

TEST_F(AudioHandlerTest, TheWindowTitleFollowsThePlayState)
{
    // A handler that has been given no player state shows the bare application name, while the
    // fixture's handler already reports a paused state without a song.
    AudioHandler fresh(clock);
    EXPECT_EQ(fresh.windowTitle(), QStringLiteral("Tonvale"));
    EXPECT_EQ(handler->windowTitle(), QStringLiteral("Paused - Tonvale"));

    QSignalSpy changed(handler.get(), &AudioHandler::windowTitleChanged);
    playQueue(3, 0); // the back end plays the new queue
    EXPECT_EQ(handler->windowTitle(), QStringLiteral("Playing - Song 0"));
    setPlaying(false);
    EXPECT_EQ(handler->windowTitle(), QStringLiteral("Paused - Song 0"));
    setPlaying(true);
    EXPECT_EQ(handler->windowTitle(), QStringLiteral("Playing - Song 0"));
    // A lower bound, because the three state changes may pass through further titles on the way.
    EXPECT_GE(changed.count(), 3);
}

TEST_F(AudioHandlerTest, RepeatAndShuffleFollowThePlayMode)
{
    struct Case
    {
        PlayMode mode;
        MediaRepeatMode repeat;
        MediaShuffleMode shuffle;
    };
    // One play mode sets both system values: shuffle turns repeat off, and the other two modes
    // turn shuffle off.
    const Case cases[] = {
        {PlayMode::all, MediaRepeatMode::all, MediaShuffleMode::none},
        {PlayMode::shuffle, MediaRepeatMode::none, MediaShuffleMode::all},
        {PlayMode::one, MediaRepeatMode::one, MediaShuffleMode::none},
    };
    EXPECT_EQ(handler->playbackState().repeatMode, MediaRepeatMode::all) << "no queue";
    playQueue(3, 0);
    for (const Case &c : cases) {
        wait(handler->setPlayMode(c.mode));
        settleRefresh();
        EXPECT_EQ(handler->playbackState().repeatMode, c.repeat) << int(c.mode);
        EXPECT_EQ(handler->playbackState().shuffleMode, c.shuffle) << int(c.mode);
        EXPECT_EQ(handler->playMode(), c.mode);
    }
}

TEST_F(AudioHandlerTest, SystemCommandsReachTheActiveBackEnd)
{
    LogCapture log;
    playQueue(3, 0);
    // Starting the queue already makes calls on the back end; they are dropped so that the list
    // below can be compared exactly, order included.
    local->clearCalls();
    wait(handler->play());
    wait(handler->pause());
    wait(handler->seek(milliseconds(12500)));
    wait(handler->setSpeed(1.5));
    wait(handler->stop());
    EXPECT_EQ(
        local->calls(), QStringList({"play", "pause", "seek(12500)", "setSpeed(1.5)", "stop"}));
    EXPECT_EQ(handler->playbackState().processingState, MediaProcessingState::idle);
    // The seek position is logged as hours, minutes and seconds with six decimals, so 12500 ms
    // reads 0:00:12.500000.
    for (const char *line : {"[AudioHandler] 系统指令：播放", "[AudioHandler] 系统指令：暂停",
             "[AudioHandler] 跳转到指定位置：0:00:12.500000", "[AudioHandler] 设置播放速度：1.5"})
        EXPECT_TRUE(log.contains(QString::fromUtf8(line))) << line;

    wait(handler->skipToNext());
    settleRefresh();
    EXPECT_EQ(manager->currentItem()->itemId, QStringLiteral("s1"));
    wait(handler->skipToPrevious());
    settleRefresh();
    EXPECT_EQ(manager->currentItem()->itemId, QStringLiteral("s0"));
    EXPECT_TRUE(log.contains(QStringLiteral("[AudioHandler] 切换到下一首歌曲")));
    EXPECT_TRUE(log.contains(QStringLiteral("[AudioHandler] 切换到上一首歌曲")));
    // Only the last call is compared, so whatever the back end was told earlier during the skips
    // does not matter.
    EXPECT_EQ(local->calls().mid(local->calls().size() - 1), QStringList{"play"});

    // The renderer has no speed of its own and is paused rather than stopped.
    wait(manager->switchPlayer(OutputDevice{PlayerType::dlna, ConnectingState::disconnected,
        QStringLiteral("r1"), QStringLiteral("Renderer")}));
    // Cleared after the switch, so calls made while changing players are not counted.
    dlna->clearCalls();
    wait(handler->setSpeed(2.0));
    wait(handler->stop());
    EXPECT_EQ(dlna->calls(), QStringList{"pause"});
    // Neither the 2.0 just requested nor the 1.5 set earlier on the local player shows up here.
    EXPECT_EQ(handler->playbackState().speed, 1.0);
}

TEST_F(AudioHandlerTest, RewindAndFastForwardStepAndReportASeek)
{
    AppSettings::instance().personalization.rewindSeconds = 15;
    playQueue(1, 0, PlayMode::all, seconds(600));
    local->setDuration(milliseconds(600000));
    local->setPosition(milliseconds(60000));
    QSignalSpy seeked(handler.get(), &AudioHandler::seeked);
    local->clearCalls();
    wait(handler->rewind());
    // Moves the fake player to where the rewind landed (60000 - 15000 = 45000). Fast forward then
    // starts from there and reaches 75000, a step of 30 s, so it does not use the rewind setting.
    local->setPosition(milliseconds(45000));
    wait(handler->fastForward());
    EXPECT_EQ(local->calls(), QStringList({"seek(45000)", "seek(75000)"}));
    EXPECT_EQ(seeked.count(), 2);
}

TEST_F(AudioHandlerTest, APositionJumpIsASeekAndPlayingOnIsNot)
{
    playQueue(3, 0);
    setPlaying(true);
    QSignalSpy seeked(handler.get(), &AudioHandler::seeked);
    // Reports a position as the back end would. The handler judges it against the time passed on
    // the test clock, so each report after the first follows a clock advance.
    const auto position = [this](qint64 ms) {
        Q_EMIT local->positionChanged(
            DurationStateEvent{milliseconds(ms), {}, milliseconds(200000)});
    };
    position(1000);
    clock.advanceMs(1000);
    position(2000);
    clock.advanceMs(1000);
    // 1100 ms of progress in 1000 ms of clock time: a small drift must not count as a seek.
    position(3100);
    EXPECT_EQ(seeked.count(), 0);
    clock.advanceMs(1000);
    // About 4100 would be expected after one more second, so 90000 is a jump. The signal carries
    // the new position, not the distance.
    position(90000);
    ASSERT_EQ(seeked.count(), 1);
    EXPECT_EQ(seeked.at(0).at(0).value<milliseconds>(), milliseconds(90000));
    clock.advanceMs(1000);
    position(10000); // back
    EXPECT_EQ(seeked.count(), 2);
    // A new song starts at its beginning: that is no seek.
    wait(handler->skipToNext());
    settleRefresh();
    // Going from 10000 to 0 within one song would be a backward jump; the change of song is what
    // makes it ordinary.
    position(0);
    EXPECT_EQ(seeked.count(), 2);
}

TEST_F(AudioHandlerTest, StatusBarGetsTheSongOnceAndTheButtonsOnEveryChange)
{
    AppSettings::instance().player.enableStatusBarLyric = true;
    recordStatusBar();
    playQueue(3, 0);
    // Waits for the first push, then drains the rest. Only the first and last entries are checked,
    // so pushes in between are free to vary.
    spinUntil([this] { return !pushes.isEmpty(); });
    drain();
    EXPECT_EQ(pushes.first(), QStringLiteral("updateLyrics Song 0 - A/B"));
    EXPECT_EQ(pushes.last(), QStringLiteral("showStatusItems previous,pause,next,love"));
    pushes.clear();

    setPlaying(false);
    spinUntil([this] { return !pushes.isEmpty(); });
    drain();
    EXPECT_EQ(pushes, QStringList{"showStatusItems previous,play,next,love"})
        << "the same song sends no new text";

    pushes.clear();
    fireLine(QStringLiteral("第一行"));
    EXPECT_TRUE(spinUntil([this] {
        return pushes.contains(QStringLiteral("updateLyrics 第一行"));
    })) << pushes.join('\n').toStdString();
    pushes.clear();
    // With no current line the text falls back to the song and artist, although the song itself
    // has not changed.
    fireLine(std::nullopt);
    EXPECT_TRUE(
        spinUntil([this] { return pushes.contains(QStringLiteral("updateLyrics Song 0 - A/B")); }));

    // The lyric switch off: the tray's buttons still follow, the lyric does not.
    AppSettings::instance().player.enableStatusBarLyric = false;
    // Lets pushes still under way arrive before the record is cleared, so they are not taken for
    // results of the next steps.
    drain();
    pushes.clear();
    setPlaying(true);
    fireLine(QStringLiteral("第二行"));
    drain();
    // With the lyric switch off the buttons travel under another method name, and the fired line
    // leaves no entry.
    EXPECT_EQ(pushes, QStringList{"updateStatusButtons previous,pause,next,love"})
        << pushes.join('\n').toStdString();
}

TEST_F(AudioHandlerTest, ARadioStationGetsNoLoveButton)
{
    QList<SongRecord> songs = songRecords(1);
    songs[0].type = QStringLiteral("live-radio");
    songs[0].directUrl = QStringLiteral("http://127.0.0.1:8000/stream");
    AppSettings::instance().player.enableStatusBarLyric = true;
    recordStatusBar();
    QList<AudioInfo> items;
    items << AudioInfo::fromSong(songs[0]);
    wait(manager->playQueue(PlayQueue::create(items, 0, QStringLiteral("radio"), PlayMode::all)));
    settleRefresh();
    spinUntil([this] { return !pushes.isEmpty(); });
    drain();
    // Proves that buttons did arrive, so that the missing love button in the loop below means
    // something.
    ASSERT_TRUE(pushes.last().startsWith(QStringLiteral("showStatusItems previous,")));
    // Checks the whole record, since a love button that appeared and was then replaced would also
    // be wrong.
    for (const QString &push : pushes)
        EXPECT_FALSE(push.contains(QStringLiteral("love"))) << push.toStdString();
}

TEST_F(AudioHandlerTest, LyricLinesGoIntoTheMediaItemAsTheSettingsSay)
{
    PlayerSettings &settings = AppSettings::instance().player;
    playQueue(3, 0);
    ASSERT_TRUE(handler->mediaItem());

    fireLine(QStringLiteral("第一行"));
    EXPECT_EQ(handler->mediaItem()->title, QStringLiteral("Song 0"));
    EXPECT_FALSE(handler->mediaItem()->extras.contains("current_lyrics"));

    settings.enableLockLyric = true;
    settings.enableSystemStatusBarLyric = true;
    // The same line is sent again after the switches change, so the result does not rest on the
    // settings change alone causing an update.
    fireLine(QStringLiteral("第一行"));
    EXPECT_EQ(handler->mediaItem()->title, QStringLiteral("第一行"));
    // The line takes over the title, so song and artist move together into the artist field.
    EXPECT_EQ(handler->mediaItem()->artist, QStringLiteral("Song 0 - A/B"));
    EXPECT_EQ(
        handler->mediaItem()->extras.value("current_lyrics").toString(), QStringLiteral("第一行"));

    fireLine(std::nullopt);
    EXPECT_EQ(handler->mediaItem()->title, QStringLiteral("Song 0"));
    EXPECT_EQ(handler->mediaItem()->artist, QStringLiteral("A/B"));
    // The extra is not removed when the line ends; it falls back to the song text.
    EXPECT_EQ(handler->mediaItem()->extras.value("current_lyrics").toString(),
        QStringLiteral("Song 0 - A/B"));
    // The settings are reached through a shared instance, so both switches are turned off again
    // for whatever runs next.
    settings.enableLockLyric = false;
    settings.enableSystemStatusBarLyric = false;
}

TEST_F(AudioHandlerTest, StatusBarButtonsActOnThePlayer)
{
    playQueue(3, 0);
    QList<std::pair<bool, QStringList>> favourites;
    handler->setFavouriteSetter([&favourites](bool starred, QStringList ids) -> QCoro::Task<bool> {
        favourites.append({starred, ids});
        co_return true;
    });
    channels.setControls(handler.get());
    channels.registerStatusBarHandler();
    // Plays the part of the host's menu by invoking the channel from that side. The type is taken
    // by value, so the coroutine owns it across its suspension.
    const auto press = [](QString type) -> QCoro::Task<void> {
        QVariantMap args;
        args.insert(QStringLiteral("type"), type);
        co_await statusBar().invoke(MethodChannel::Side::host, QStringLiteral("playControl"), args);
    };
    local->clearCalls();
    wait(press(QStringLiteral("play")));
    // The play button is passed on as a toggle, not as a plain play call.
    EXPECT_EQ(local->calls(), QStringList{"toggle"});
    wait(press(QStringLiteral("next")));
    // The press may finish before the queue has moved on, so the test waits for the new current
    // item before it goes on to the favourite button.
    spinUntil([this] { return manager->currentItem()->itemId == QStringLiteral("s1"); });
    settleRefresh();
    EXPECT_EQ(manager->currentItem()->itemId, QStringLiteral("s1"));
    wait(press(QStringLiteral("unlove")));
    QCoreApplication::processEvents();
    ASSERT_EQ(favourites.size(), 1);
    EXPECT_TRUE(favourites[0].first) << "the stored flag decides: s1 is not starred";
    EXPECT_EQ(favourites[0].second, QStringList{"s1"});
    // The class's TearDown clears the host side itself, so the app side registered here is cleared
    // in the test.
    statusBar().setHandler(MethodChannel::Side::app, {});
}

} // namespace
