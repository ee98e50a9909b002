// The speed and sleep timer dialogs loaded for real (offscreen) over a player with real libmpv
// (ao=null) playing a cached tone: the speed read back from mpv, the sleep timer stopping the
// player on a hand-moved clock, and the song menu's entries opening both.
#include "core/async/detached.h"
#include "core/event_bus/app_event_bus.h"
#include "core/settings/preferences_store.h"
#include "core/util/current_instance.h"
#include "playback/long_audio.h"
#include "playback/mpv/mpv_audio_player.h"
#include "playback/native_library.h"
#include "playback/player_manager.h"
#include "playback/suggestion_bloc.h"
#include "service/settings/app_settings.h"
#include "shell/theme.h"
#include "shell/theme/theme_colors.h"
#include "shell/tv_mode.h"
#include "store/cache/custom_cache_manager.h"
#include "support/manual_clock.h"
#include "support/qml_harness.h"
#include "support/song_library_fixture.h"
#include "views/now_playing/auto_play_prompt.h"
#include "views/now_playing/sleep_timer_dialog.h"
#include "views/now_playing/speed_dialog.h"
#include "views/now_playing/suggestion_list.h"
#include "views/songs/song_list_controller.h"
#include "views/songs/song_menu_panel.h"

#include <QCoroTimer>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QProcess>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

// The press and release go straight to the window at the item's centre in scene coordinates, so
// the item must already be laid out. The release reports no held button, since by then the left
// one is up. A null item records a fatal failure that ends only this helper, and the calling test
// runs on.
void clickItem(QQuickWindow &window, QQuickItem *item)
{
    ASSERT_NE(item, nullptr);
    const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons buttons
            = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, window.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier,
            QPointingDevice::primaryPointingDevice());
        QCoreApplication::sendEvent(&window, &event);
    }
}

// Searched through the visual tree: the delegates of views and repeaters are found too.
QQuickItem *named(QQuickItem *root, const QString &name)
{
    // Depth first, with the root itself tested before its children, so the first match in child
    // order wins. Null means that no item in the tree has the name.
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = named(child, name))
            return found;
    return nullptr;
}

// A player with real libmpv playing the first album song from a one-minute cached tone.
class NowPlayingDialogs : public ::testing::Test, public SongLibraryFixture
{
protected:
    void SetUp() override
    {
        // SetUp runs before each test, while the native library is set up once for the whole
        // process.
        if (!NativeLibrary::isInitialized())
            NativeLibrary::init();
        applyThemeSettings(*theme, ThemeSettings{}, true);
        // The cache path is pointed at the temporary folder before the cache directory is asked
        // for below, and TearDown resets it.
        parts.settings().transform.songCachePath = cacheRoot.path();
        parts.settings().personalization.autoOpenPlayingPage = false;
        const QString cacheDir = CustomCacheManager::instance().songCacheDirectory();
        QDir().mkpath(cacheDir);
        QProcess ffmpeg;
        // The tone is named after the first stored song's id with an .mp3 ending, yet it holds
        // FLAC. The second "-f" is what forces this, as ffmpeg would otherwise pick the format
        // from the file name. "-nostdin" keeps ffmpeg off the terminal and "-y" overwrites without
        // asking.
        ffmpeg.start(QStringLiteral("ffmpeg"),
            {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=60"),
                QStringLiteral("-f"), QStringLiteral("flac"),
                QDir(cacheDir).filePath(stored.at(0)._id + QStringLiteral(".mp3"))});
        // waitForFinished is also false when ffmpeg could not be started, so the exit code is read
        // only after a real run. A fatal failure in SetUp skips the test body, but TearDown still
        // runs.
        ASSERT_TRUE(ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0);

        PlayerManager::Options options;
        // Only the local type gets a player; the factory answers null for the others. The manager
        // takes ownership, and "engine" keeps a borrowed pointer so that the tests can question
        // the real player.
        options.playerFactory = [this](PlayerType type, AudioQueueManager *queue,
                                    StopTimer *) -> std::unique_ptr<AudioPlayer> {
            if (type != PlayerType::local)
                return nullptr;
            MpvAudioPlayer::Options mpv;
            // The null output makes no sound. With "untimed" off it still keeps the pace of a real
            // device, so the one-minute tone lasts about a minute instead of being decoded as fast
            // as possible and ending during a test.
            mpv.engineOptions = {{"ao", "null"}, {"ao-null-untimed", "no"}};
            auto player = std::make_unique<MpvAudioPlayer>(queue, false, false, std::move(mpv));
            engine = player.get();
            return player;
        };
        manager = std::make_unique<PlayerManager>(std::move(options));
        managerSlot.emplace(*manager);
        ASSERT_TRUE(wait(manager->init()));
        ASSERT_NE(engine, nullptr);
        wait(engine->setProperty(QStringLiteral("ao"), QStringLiteral("null")));
        // The raw pointer is taken before the timer moves into the stop timer, as it is the tests'
        // only handle for firing a tick. Together with the manual clock it makes sleep times pass
        // without real waiting.
        auto tick = std::make_unique<ManualTimer>();
        ticker = tick.get();
        manager->stopTimer().setTiming(&clock, std::move(tick));
        // The album's first song, as its list plays it.
        SongListController album;
        PageInfo info;
        info.type = QStringLiteral("album");
        info.id = QStringLiteral("al1");
        info.pageTitle = QStringLiteral("Album A");
        album.setPageInfo(info, PlayMode::all, false, false);
        wait(album.reload());
        album.play(0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return engine->isPlaying(); }, 15000));
    }
    void TearDown() override
    {
        // The slot goes first, so the current instance never refers to a destroyed manager. The
        // manager has to go here too and not with the members: its stop timer was given the
        // address of "clock", which is declared later and would be destroyed earlier. Both resets
        // also work when SetUp stopped half way.
        managerSlot.reset();
        manager.reset();
        parts.settings().transform.songCachePath.reset();
    }
    // mpv's own value of the speed, not the player's copy.
    double mpvSpeed() { return engine->engine()->property("speed").value_or("-").toDouble(); }

    Registered<Theme> theme{nullptr};
    TempDir cacheRoot;
    Registered<CustomCacheManager> caches;
    std::unique_ptr<PlayerManager> manager;
    std::optional<CurrentInstance<PlayerManager>> managerSlot;
    // Borrowed from the manager, which owns the player. It is set by the player factory while the
    // manager starts up and is not valid after TearDown.
    MpvAudioPlayer *engine = nullptr;
    ManualClock clock;
    ManualTimer *ticker = nullptr;
};

} // namespace

// Follows one choice from the click through the controller's "applied" signal to the label, then
// to mpv and the plugin's remembered speed, and back into a second dialog. The drag at the end
// shows that moving the handle and applying a speed are separate steps.
TEST_F(NowPlayingDialogs, SpeedChoicesReachMpvAndTheDialogReadsThemBack)
{
    QmlHarness qml;
    QQuickItem *dialog = qml.show(QStringLiteral("qrc:/Tonvale/Views/qml/SpeedDialog.qml"));
    ASSERT_NE(dialog, nullptr) << qml.warnings.join(u'\n').toStdString();
    // The size is set before the click, because clickItem works out its target from the item's
    // laid-out position and size.
    dialog->setSize(QSizeF(420, 360));
    qml.screenshot(QStringLiteral("speed-dialog"));
    auto *speed = dialog->property("controller").value<SpeedDialogController *>();
    ASSERT_NE(speed, nullptr);
    EXPECT_EQ(named(dialog, QStringLiteral("speedCurrent"))->property("text").toString(),
        u"Current: 1.0x");

    // The spy is in place before the click, so a signal sent during the click itself is counted
    // too.
    QSignalSpy applied(speed, &SpeedDialogController::applied);
    clickItem(qml.window, named(dialog, QStringLiteral("speedChoice_1.5x")));
    // QSignalSpy::wait only sees signals that arrive after it is called. The count is therefore
    // tested first, or a signal that has already come would end in a timeout.
    ASSERT_TRUE(applied.count() == 1 || applied.wait(5000));
    EXPECT_EQ(named(dialog, QStringLiteral("speedCurrent"))->property("text").toString(),
        u"Current: 1.5x");
    // mpv takes the new speed in its own time, so its property is polled and not read once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return qFuzzyCompare(mpvSpeed(), 1.5); }, 5000))
        << mpvSpeed();
    EXPECT_DOUBLE_EQ(manager->speedPlugin()->normalSpeed(), 1.5);
    EXPECT_TRUE(named(dialog, QStringLiteral("speedChoice_1.5x"))->property("chosen").toBool());
    EXPECT_FALSE(named(dialog, QStringLiteral("speedChoice_1.0x"))->property("chosen").toBool());

    // A dialog opened now shows the player's speed, as mpv reported it back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return qFuzzyCompare(engine->speed(), 1.5); }, 5000));
    {
        // The inner scope removes the second dialog before the test goes back to the first one.
        QmlHarness again;
        QQuickItem *second = again.show(QStringLiteral("qrc:/Tonvale/Views/qml/SpeedDialog.qml"));
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(named(second, QStringLiteral("speedCurrent"))->property("text").toString(),
            u"Current: 1.5x");
    }

    // A drag down to 0 applies the lowest speed mpv is given here.
    speed->drag(0.0);
    EXPECT_EQ(speed->currentText(), u"Current: 0.0x") << "the label follows the handle";
    EXPECT_TRUE(qFuzzyCompare(mpvSpeed(), 1.5)) << "nothing is applied during the drag";
    speed->endDrag();
    // The click made the first signal and the release of the handle makes the second. Had the drag
    // sent one of its own, the count would already be past 2 here.
    ASSERT_TRUE(applied.count() == 2 || applied.wait(5000));
    // The release lifts 0.0 to 0.1, and the label is corrected to the speed that was really
    // applied.
    EXPECT_EQ(speed->currentText(), u"Current: 0.1x");
    ASSERT_TRUE(QTest::qWaitFor([&] { return qFuzzyCompare(mpvSpeed(), 0.1); }, 5000));
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warnings.join(u'\n').toStdString();
}

// The same applySpeed call writes to one of two remembered speeds, depending on whether the
// playing song counts as long. With the limit at 0 the tone is long, so 1.2 goes to the long-audio
// speed and the general one stays 1.0. With the limit at 7 it is short, so 0.8 goes to the general
// speed and the long-audio one stays 1.2.
TEST_F(NowPlayingDialogs, LongAudioKeepsItsOwnRememberedSpeed)
{
    AppSettings &settings = AppSettings::instance();
    settings.personalization.rememberLongAudioSpeed = true;
    settings.player.longAudioMinDuration = 0; // the one-minute tone counts as long audio
    // A known starting value, so that the check for an untouched general speed below has something
    // to compare with.
    manager->speedPlugin()->setNormalSpeed(1.0);
    wait(applySpeed(1.2));
    EXPECT_DOUBLE_EQ(settings.player.longAudioSpeed, 1.2);
    EXPECT_DOUBLE_EQ(manager->speedPlugin()->normalSpeed(), 1.0) << "the general speed stays";
    ASSERT_TRUE(QTest::qWaitFor([&] { return qFuzzyCompare(mpvSpeed(), 1.2); }, 5000));

    settings.player.longAudioMinDuration = 7; // now a short song
    wait(applySpeed(0.8));
    EXPECT_DOUBLE_EQ(settings.player.longAudioSpeed, 1.2);
    EXPECT_DOUBLE_EQ(manager->speedPlugin()->normalSpeed(), 0.8);
    settings.personalization.rememberLongAudioSpeed = false;
}

// The time is chosen by a click in the dialog, but it passes only when the test moves the clock
// and fires the ticker. The end of the chain is real: the player and mpv itself must both report
// the pause.
TEST_F(NowPlayingDialogs, AChosenSleepTimeStopsTheRealPlayer)
{
    QmlHarness qml;
    QQuickItem *dialog = qml.show(
        QStringLiteral("qrc:/Tonvale/Views/qml/SleepTimerDialog.qml"), {{"showToast", true}});
    ASSERT_NE(dialog, nullptr) << qml.warnings.join(u'\n').toStdString();
    dialog->setSize(QSizeF(420, 360));
    qml.grab();
    EXPECT_TRUE(named(dialog, QStringLiteral("stopWhenSongEnds"))->isVisible())
        << "a song plays: the option row is there";
    StopTimer &timer = manager->stopTimer();
    timer.start(30min); // a running timer is replaced
    qml.screenshot(QStringLiteral("sleep-timer-dialog"));
    clickItem(qml.window, named(dialog, QStringLiteral("sleepChoice_60")));
    ASSERT_TRUE(timer.endTime());
    // The manual clock stands still between calls, so the end can be compared exactly. It is 3600
    // seconds from now, which also shows that the 30 minutes started before the click were
    // replaced and not added to.
    EXPECT_EQ(*timer.endTime(), clock.now().addSecs(3600));
    EXPECT_EQ(toastTexts().value(0), u"Will stop playing after 1 hr");

    // Milliseconds left before the end, and the text expected for them. Whole minutes are counted
    // downwards: 61,000 ms is one minute and one second and reads as 1, while 59,000 ms holds no
    // full minute and gets the closing text.
    struct
    {
        qint64 leftMs;
        const char *text;
    } const left[] = {
        {3600'000, "Remaining 60 minutes"},
        {61'000, "Remaining 1 minutes"},
        {59'000, "About to stop"},
    };
    for (const auto &c : left) {
        // The clock is set back from the timer's own end, so each row leaves exactly its number of
        // milliseconds.
        clock.set(timer.endTime()->addMSecs(-c.leftMs));
        EXPECT_EQ(timer.remainingMinutesText(), QString::fromLatin1(c.text));
    }
    EXPECT_TRUE(engine->isPlaying());
    // Moving the clock past the end is not enough by itself. The timer acts on the tick that
    // follows, which is fired by hand.
    clock.set(timer.endTime()->addSecs(1));
    ticker->fire();
    EXPECT_FALSE(timer.isRunning());
    EXPECT_EQ(timer.remainingMinutesText(), QString());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !engine->isPlaying(); }, 5000))
        << "the timer paused the player";
    // The player's own flag could change without mpv, so mpv's property is read as well. While it
    // has no value the "-" stands in, which does not match, and the polling goes on.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return engine->engine()->property("pause").value_or("-") == u"yes"; }, 5000));
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warnings.join(u'\n').toStdString();
}

TEST_F(NowPlayingDialogs, TheStopAfterSongOptionIsSavedAtOnce)
{
    QmlHarness qml;
    QQuickItem *dialog = qml.show(QStringLiteral("qrc:/Tonvale/Views/qml/SleepTimerDialog.qml"));
    ASSERT_NE(dialog, nullptr) << qml.warnings.join(u'\n').toStdString();
    dialog->setSize(QSizeF(420, 360));
    qml.grab();
    // The store is opened on a file in the test's folder before the first click, so the saved
    // option can be read back from it below.
    ASSERT_TRUE(PreferencesStore::instance().open(dir.filePath(QStringLiteral("prefs.ini"))));
    AppSettings &settings = AppSettings::instance();
    settings.player.stopWhenSongFinished = false;
    clickItem(qml.window, named(dialog, QStringLiteral("stopWhenSongEnds")));
    EXPECT_TRUE(settings.player.stopWhenSongFinished);
    EXPECT_FALSE(manager->stopTimer().isRunning()) << "no timer starts";
    clickItem(qml.window, named(dialog, QStringLiteral("stopWhenSongEnds")));
    EXPECT_FALSE(settings.player.stopWhenSongFinished);
    // The third click leaves the option on. The saved value must then be true, which a missing
    // entry could not pass for, as it would read as false.
    clickItem(qml.window, named(dialog, QStringLiteral("stopWhenSongEnds")));
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warnings.join(u'\n').toStdString();
    // The player settings are kept as one JSON text under a single key, so the text is parsed
    // before the option can be looked up.
    const QJsonObject stored = QJsonDocument::fromJson(
        PreferencesStore::instance().value(QStringLiteral("player_settings")).toString().toUtf8())
                                   .object();
    EXPECT_TRUE(stored.value(QStringLiteral("stopWhenSongFinished")).toBool()) << "saved at once";
}

// In the TV layout the dialog has no stop-after-song row, and the remote's back key (or
// Escape, which it maps to) closes it.
TEST_F(NowPlayingDialogs, TheTvLayoutDropsTheOptionRowAndClosesOnTheBackKey)
{
    TvMode mode(nullptr);
    CurrentInstance<TvMode> slot(mode);
    // TV mode is switched on before the dialogs are loaded, and off again for the desktop check at
    // the end.
    mode.setActive(true);
    for (const Qt::Key key : {Qt::Key_Back, Qt::Key_Escape}) {
        SCOPED_TRACE(key);
        // The shared dialog state is opened here, while the harness below loads the view by
        // itself. The key is sent to the harness window, and its effect is read from the shared
        // state. Each key needs a fresh opening because the one before has closed it.
        dialogs->open(QStringLiteral("SleepTimerDialog"), {});
        ASSERT_TRUE(dialogs->isOpen());
        QmlHarness qml;
        QQuickItem *dialog
            = qml.show(QStringLiteral("qrc:/Tonvale/Views/qml/SleepTimerDialog.qml"));
        ASSERT_NE(dialog, nullptr) << qml.warnings.join(u'\n').toStdString();
        dialog->setSize(QSizeF(420, 360));
        qml.grab();
        EXPECT_FALSE(named(dialog, QStringLiteral("stopWhenSongEnds"))->isVisible())
            << "a song plays, but the TV layout shows no option row";
        QTest::keyClick(&qml.window, key);
        EXPECT_FALSE(dialogs->isOpen());
        EXPECT_FALSE(manager->stopTimer().isRunning()) << "closing starts no timer";
        EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warnings.join(u'\n').toStdString();
        timers.fireAll();
    }
    mode.setActive(false);
    SleepTimerDialogController desktop;
    EXPECT_TRUE(desktop.optionShown()) << "the desktop layout keeps it";
}

// The grid keeps one column in a frame narrower than one cell's 130 points.
TEST_F(NowPlayingDialogs, TheTimerGridHasAColumnInANarrowFrame)
{
    // The results follow the width divided by 130, rounded down, with a floor of one: 129 would
    // give 0 and is raised to 1, and 390 gives exactly 3.
    EXPECT_EQ(SleepTimerDialogController::columnsFor(0), 1);
    EXPECT_EQ(SleepTimerDialogController::columnsFor(129), 1);
    EXPECT_EQ(SleepTimerDialogController::columnsFor(390), 3);
    QmlHarness qml;
    QQuickItem *dialog = qml.show(QStringLiteral("qrc:/Tonvale/Views/qml/SleepTimerDialog.qml"));
    ASSERT_NE(dialog, nullptr);
    dialog->setSize(QSizeF(120, 300));
    qml.screenshot(QStringLiteral("sleep-timer-dialog-narrow"));
    QQuickItem *cell = named(dialog, QStringLiteral("sleepChoice_15"));
    ASSERT_NE(cell, nullptr);
    // At 120 points the frame is narrower than one cell, and the cell must still come out with a
    // real width.
    EXPECT_GT(cell->width(), 0);
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warnings.join(u'\n').toStdString();
}

// The song menu's "Speed" and "Timer" open their dialogs; with a timer running, "Timer" asks
// whether to cancel it.
TEST_F(NowPlayingDialogs, TheSongMenuOpensBothDialogs)
{
    SongMenuPanelController menu;
    menu.setSong(stored.at(0));
    struct
    {
        const char *entry;
        const char *view;
    } const cases[] = {
        {"speed", "qrc:/Tonvale/Views/qml/SpeedDialog.qml"},
        {"timer", "qrc:/Tonvale/Views/qml/SleepTimerDialog.qml"},
    };
    // Each entry is checked in two steps: triggering it must put the right address into the shared
    // dialog state, and that address with its properties must then load in a harness without
    // warnings. The dialog is closed and the pending timers are fired before the next entry opens
    // its own.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        ASSERT_TRUE(menu.entryKeys().contains(QString::fromLatin1(c.entry)));
        menu.trigger(QString::fromLatin1(c.entry));
        ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs->hasContent(); }, 2000));
        EXPECT_EQ(dialogs->contentUrl(), QUrl(QString::fromLatin1(c.view)));
        QmlHarness qml;
        QQuickItem *view = qml.show(dialogs->contentUrl().toString(), dialogs->contentProperties());
        EXPECT_NE(view, nullptr) << qml.warnings.join(u'\n').toStdString();
        EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warnings.join(u'\n').toStdString();
        dialogs->close();
        timers.fireAll();
    }
    // Started directly, so that the same "timer" entry now meets a running timer and asks its
    // question in place of the time grid.
    manager->stopTimer().start(10min);
    menu.trigger(QStringLiteral("timer"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs->hasContent(); }, 2000));
    EXPECT_EQ(dialogs->contentProperties().value(QStringLiteral("message")).toString(),
        u"Is counting, do you want to cancel?");
    // Closing with true is the "yes" to the question. The cancelling follows after the close, so
    // it is waited for.
    dialogs->close(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager->stopTimer().isRunning(); }, 2000));
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("Cancel Timer")));
}

// The start-up's auto-play prompt over the paused real player: left alone it counts 3, 2, 1 and
// then plays and opens the now-playing page once; cancelled or dismissed it starts nothing; off,
// or with an empty queue, it is not shown.
TEST_F(NowPlayingDialogs, TheAutoPlayPromptPlaysOnlyWhenItsCountdownRunsOut)
{
    enum class Ending { runsOut, cancelled, dismissed, off };
    const struct
    {
        const char *name;
        Ending ending;
        bool plays;
    } cases[] = {
        {"runs out", Ending::runsOut, true},
        {"cancelled", Ending::cancelled, false},
        {"dismissed", Ending::dismissed, false},
        {"off", Ending::off, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every round starts from a paused player, otherwise the playback begun by the "runs out"
        // round would carry over into the rounds after it.
        wait(engine->pause());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !engine->isPlaying(); }, 5000));
        int opened = 0;
        // The task is kept and not waited for yet: it ends only after the dialog has closed, and
        // the dialog is closed by the steps below. It is waited for before the round ends, so the
        // counter it refers to is still alive.
        QCoro::Task<void> offer
            = offerAutoPlay(manager.get(), &*dialogs, c.ending != Ending::off, [&] { ++opened; });
        if (c.ending == Ending::off) {
            EXPECT_FALSE(dialogs->hasContent());
        } else {
            ASSERT_TRUE(QTest::qWaitFor([&] { return dialogs->hasContent(); }, 2000));
            EXPECT_EQ(dialogs->contentUrl(),
                QUrl(QStringLiteral("qrc:/Tonvale/Views/qml/AutoPlayDialog.qml")));
            QmlHarness qml;
            QQuickItem *view
                = qml.show(dialogs->contentUrl().toString(), dialogs->contentProperties());
            ASSERT_NE(view, nullptr) << qml.warnings.join(u'\n').toStdString();
            // The view's own counting is switched off, so the number changes only with the ticks
            // sent by the test.
            view->setProperty("counting", false);
            QQuickItem *count = named(view, QStringLiteral("autoPlayCountdown"));
            ASSERT_NE(count, nullptr);
            EXPECT_EQ(count->property("text").toString(), u"3");
            if (c.ending == Ending::runsOut) {
                QStringList shown;
                // The text is read before each tick, which gives 3, 2 and 1. The third tick uses
                // up the countdown and closes the dialog.
                for (int i = 0; i < 3; ++i) {
                    shown << count->property("text").toString();
                    QMetaObject::invokeMethod(view, "tick");
                }
                EXPECT_EQ(shown, (QStringList{"3", "2", "1"}));
            } else if (c.ending == Ending::cancelled) {
                // One tick first, so the cancel comes in the middle of a running countdown.
                QMetaObject::invokeMethod(view, "tick");
                clickItem(qml.window, named(view, QStringLiteral("autoPlayCancel")));
            } else {
                dialogs->close();
            }
            EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warnings.join(u'\n').toStdString();
            ASSERT_TRUE(QTest::qWaitFor([&] { return !dialogs->isOpen(); }, 2000));
        }
        wait(std::move(offer));
        timers.fireAll();
        // The counter is read only after the offer has ended, so a second opening would show up as
        // well.
        EXPECT_EQ(opened, c.plays ? 1 : 0);
        if (c.plays)
            EXPECT_TRUE(QTest::qWaitFor([&] { return engine->isPlaying(); }, 5000));
        else
            EXPECT_FALSE(engine->isPlaying());
    }
    runDetached(nullptr, manager->queueManager()->clear());
    int opened = 0;
    // The prompt is switched on here, so the empty queue is the only thing that holds it back.
    // With no dialog to answer, the offer ends by itself.
    wait(offerAutoPlay(manager.get(), &*dialogs, true, [&] { ++opened; }));
    EXPECT_FALSE(dialogs->hasContent());
    EXPECT_EQ(opened, 0);
}

// The suggestion list over the real player's queue: spinners while loading, "No Data" when
// nothing came, then the similar songs (three at most, an add button only on songs not queued)
// and ten of twelve hot songs; a row plays its song, the plus queues it; no similar songs for
// Audio Station.
TEST_F(NowPlayingDialogs, TheSuggestionListShowsWhatTheMachineFoundAndActsOnTheQueue)
{
    // The stored songs are split by whether their id is in the queue, because the add button
    // depends on exactly that. The lists below use the loose songs 0 to 14.
    QList<SongRecord> queued;
    QList<SongRecord> loose;
    const QList<AudioInfo> items = manager->queueManager()->queue()->items;
    for (const SongRecord &song : std::as_const(stored)) {
        const bool inQueue = std::any_of(
            items.begin(), items.end(), [&](const AudioInfo &i) { return i.id == song._id; });
        (inQueue ? queued : loose) << song;
    }
    ASSERT_FALSE(queued.isEmpty());
    ASSERT_GE(loose.size(), 20);
    // The gate for the similar songs: their request sleeps in short steps until this is true,
    // which holds the list in its loading state long enough to look at the spinners.
    bool answer = false;
    QList<SongRecord> similar;
    QList<SongRecord> hot;
    SuggestionBloc::Environment env;
    env.currentItem = [this] { return manager->currentItem(); };
    env.currentQueue = [this] { return manager->queueManager()->queue(); };
    env.currentService = [this] { return std::static_pointer_cast<MusicService>(service); };
    env.similarSongs
        = [&](std::shared_ptr<MusicService>, AudioInfo) -> QCoro::Task<QList<SongRecord>> {
        while (!answer)
            co_await QCoro::sleepFor(5ms);
        co_return QList<SongRecord>(similar); // a copy: the list stays the test's
    };
    env.hotSongs = [&](std::shared_ptr<MusicService>, AudioInfo) -> QCoro::Task<QList<SongRecord>> {
        co_return QList<SongRecord>(hot);
    };
    env.roamingMode = [] { return false; };
    // A fixed random value and a shuffle that does nothing keep the songs in the order given, so
    // rows can be matched to songs by position.
    env.random = [] { return 0.99; };
    env.shuffle = [](QList<SongRecord> &) {};
    env.addRoamingSong = [](SongRecord) -> QCoro::Task<void> { co_return; };
    SuggestionBloc bloc(env);
    bool audioStation = false;
    SuggestionListController controller(&bloc, manager.get(), [&] { return audioStation; });
    QmlHarness qml;
    QQuickItem *list = qml.show(QStringLiteral("qrc:/Tonvale/Views/qml/SuggestionList.qml"),
        {{QStringLiteral("controller"), QVariant::fromValue(static_cast<QObject *>(&controller))},
            {QStringLiteral("width"), 360}, {QStringLiteral("height"), 560}});
    ASSERT_NE(list, nullptr) << qml.warnings.join(u'\n').toStdString();
    // Only visible items count, since hidden ones are found in the tree too.
    auto visibleNamed = [&](const QString &name) {
        int n = 0;
        for (QQuickItem *item : findItems(list, name))
            n += item->isVisible() ? 1 : 0;
        return n;
    };

    bloc.add(LoadSuggestionEvent{});
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.loading(); }, 2000));
    // One spinner for the similar songs and one for the hot songs. Once both lists have come back
    // empty, "No Data" takes their places, again twice.
    EXPECT_EQ(visibleNamed(QStringLiteral("suggestionBusy")), 2);
    EXPECT_EQ(visibleNamed(QStringLiteral("suggestionNoData")), 0);
    answer = true;
    ASSERT_TRUE(QTest::qWaitFor([&] { return !controller.loading(); }, 2000));
    EXPECT_EQ(visibleNamed(QStringLiteral("suggestionBusy")), 0);
    EXPECT_EQ(visibleNamed(QStringLiteral("suggestionNoData")), 2);

    // Four similar songs are offered and three are shown, the first of them already queued. The
    // hot songs are loose 3 to 14, twelve in all, of which ten are shown. That makes 13 rows: 0 to
    // 2 similar, 3 to 12 hot.
    similar = {queued.at(0), loose.at(0), loose.at(1), loose.at(2)};
    hot = loose.mid(3, 12);
    bloc.add(LoadSuggestionEvent{});
    ASSERT_TRUE(QTest::qWaitFor([&] { return controller.hotSongs().size() == 10; }, 2000));
    ASSERT_EQ(controller.similarSongs().size(), 3);
    qml.grab().save(screenshotPath(QStringLiteral("suggestion_list")));
    QList<QQuickItem *> rows = findItems(list, QStringLiteral("suggestionRow"));
    ASSERT_EQ(rows.size(), 13);
    // The rows are made again at each change of the lists: found afresh each time; none while
    // they are being made.
    auto addButtonOf = [&](int row) -> QQuickItem * {
        const QList<QQuickItem *> now = findItems(list, QStringLiteral("suggestionRow"));
        return row < now.size() ? findItems(now.at(row), QStringLiteral("suggestionAdd")).value(0)
                                : nullptr;
    };
    auto hasAdd = [&](int row, bool shown) {
        // A missing button gives false for either question, so waiting for a hidden one cannot
        // succeed while the rows are being made again.
        QQuickItem *button = addButtonOf(row);
        return button && button->isVisible() == shown;
    };
    EXPECT_TRUE(hasAdd(0, false)) << "queued already";
    ASSERT_TRUE(hasAdd(1, true));
    EXPECT_TRUE(richTextsUnder(list).isEmpty());

    // The plus queues the song right after the current one; its button goes.
    clickItem(qml.window, addButtonOf(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasAdd(1, false); }, 5000));
    // A copy, so that the index, the order and the items all belong to the same moment. When there
    // is a play order, the current index is a place in that order and not in the items: with the
    // order 2, 0, 1 and the index 0, the next song is item 0. Without one, it is simply the next
    // item.
    const PlayQueue queue = *manager->queueManager()->queue();
    const qsizetype current = *queue.currentIndex;
    const qsizetype next = queue.order.isEmpty() ? current + 1 : queue.order.at(current + 1);
    EXPECT_EQ(queue.items.at(next).id, loose.at(0)._id);
    // Taken out of the queue again, the song gets its button back.
    wait(manager->queueManager()->removeAt(current + 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasAdd(1, true); }, 5000));

    // A tap on a hot song plays it within the queue.
    rows = findItems(list, QStringLiteral("suggestionRow"));
    ASSERT_EQ(rows.size(), 13);
    ASSERT_GE(hot.size(), 3);
    const QString wanted = hot.at(2)._id;
    // Row 5 is the third hot song, as the three similar rows come first: 5 - 3 = 2, the index used
    // for "wanted".
    clickItem(qml.window, rows.at(5));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::optional<AudioInfo> item = manager->currentItem();
            return item && item->id == wanted;
        },
        10000));

    // The controller asks for this flag through a function and cannot notice the change, so its
    // signal is sent by hand to make the view read again.
    audioStation = true;
    Q_EMIT controller.changed();
    EXPECT_FALSE(findItem(list, QStringLiteral("similarSection"))->isVisible());
    EXPECT_TRUE(controller.similarSongs().isEmpty());
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warnings.join(u'\n').toStdString();
    delete list;
}
