// The media engine, volume, gesture, long-audio and network pages loaded for real (offscreen)
// with their real controllers, on a real preferences file (read back after each change). The
// engine and volume pages drive a real libmpv (ao=null) whose properties are read back; the
// network page checks through a real tinyproxy on 127.0.0.1, with a loopback server behind it,
// and the proxy's own log is read. Any QML warning fails.
#include "core/http/http_test_helpers.h"
#include "core/i18n/app_locale.h"
#include "core/util/current_instance.h"
#include "pages/settings/long_audio_settings_controller.h"
#include "pages/settings/network_settings_controller.h"
#include "pages/settings/volume_settings_controller.h"
#include "playback/mpv/mpv_audio_player.h"
#include "playback/player_manager.h"
#include "service/music_service_hub.h"
#include "service/service_test_support.h"
#include "shell/route_table.h"
#include "shell/router.h"
#include "shell/theme.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"
#include "support/qml_harness.h"
#include "support/temp_dir.h"
#include "support/test_http_server.h"
#include "support/tinyproxy.h"
#include "views/dialog_host.h"
#include "views/toast_host.h"

#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// show() completes this prefix with a bare page name and ".qml", so the tests name a page by its
// file name alone.
const QString kEnginePages = QStringLiteral("qrc:/Tonvale/Pages/qml/settings/");

// Each test gets a new fixture, and with it a new temporary directory and a new preferences file,
// so every test starts from the default settings. Tests change settings either through app()
// before a page loads or by operating the page, and read the result with stored(). Only tests that
// call startPlayer() have a player manager and a valid local pointer.
class EngineSettingsPagesTest : public ::testing::Test
{
protected:
    // English comes first because the tests compare labels, notices and toasts with their English
    // text. The hub is initialised with no servers; useServer() runs init again once there is one.
    void SetUp() override
    {
        installAppTranslation(QStringLiteral("en"));
        finish(hub->init(&app().musicServer));
    }
    // The slot is emptied while the manager it refers to still exists. The translation is
    // installed for the whole process, so a test that ends in another language must not hand it on
    // to the next one.
    void TearDown() override
    {
        managerSlot.reset();
        installAppTranslation(QStringLiteral("en"));
    }

    AppSettings &app() { return parts.settings(); }
    // Each settings group is one JSON text under its own key. A missing key gives an empty object,
    // so a field that was never written reads as the default passed to toBool() or toInt(). Checks
    // that expect false therefore pass toBool(true): a plain toBool() would also accept a field
    // that was not stored.
    QJsonObject stored(const char *key)
    {
        QSettings file(dir.filePath(QStringLiteral("preferences.ini")), QSettings::IniFormat);
        return QJsonDocument::fromJson(file.value(QString::fromLatin1(key)).toString().toUtf8())
            .object();
    }
    // The tests delete the returned page themselves, before their harness goes out of scope.
    QQuickItem *show(QmlHarness &qml, const QString &page)
    {
        return qml.showFilling(kEnginePages + page + QStringLiteral(".qml"));
    }
    // Emits the signal itself instead of sending a mouse event. The handlers run before this
    // returns, so results can be read on the next line, and a disabled or hidden item does not
    // stop the signal.
    static void click(QQuickItem *item) { QMetaObject::invokeMethod(item, "clicked"); }
    // The rows of one choice list share a name, so the label picks the row. The result is null
    // when no row carries that label.
    static QQuickItem *rowLabelled(QQuickItem *page, const QString &name, const QString &label)
    {
        for (QQuickItem *row : findItems(page, name))
            if (row->property("label").toString() == label)
                return row;
        return nullptr;
    }
    // Returns the label of each marked row. Comparing it with a one-element list checks both that
    // this row is marked and that no other row is.
    static QStringList checked(QQuickItem *page, const QString &name)
    {
        QStringList labels;
        for (QQuickItem *row : findItems(page, name))
            if (row->property("checkMark").toBool())
                labels << row->property("label").toString();
        return labels;
    }
    // A null item counts as not shown. isVisible() also takes the parents into account, so an item
    // inside a hidden section is not shown either.
    static bool shown(QQuickItem *item) { return item && item->isVisible(); }
    QStringList toastMessages()
    {
        QStringList messages;
        for (const QVariant &toast : toasts.get().toasts())
            messages << toast.toMap().value(QStringLiteral("message")).toString();
        return messages;
    }
    // The player manager with the real local engine. No sound device: the null output,
    // unless the driver the start applied is under test.
    void startPlayer(bool keepStoredDriver = false)
    {
        // The manager builds its players through this factory. Only the local type gets one here;
        // for other types the factory returns null.
        PlayerManager::Options options;
        options.playerFactory = [this](PlayerType type, AudioQueueManager *queue,
                                    StopTimer *) -> std::unique_ptr<AudioPlayer> {
            if (type != PlayerType::local)
                return nullptr;
            MpvAudioPlayer::Options mpv;
            // This applies from the engine's creation, so no sound device is opened before the
            // stored settings are applied.
            mpv.engineOptions = {{"ao", "null"}};
            auto player = std::make_unique<MpvAudioPlayer>(queue, false, true, std::move(mpv));
            // The manager owns the player. This plain pointer lets the tests look at the engine
            // and is valid only while the manager keeps that player.
            local = player.get();
            return player;
        };
        manager = std::make_unique<PlayerManager>(std::move(options));
        managerSlot.emplace(*manager);
        // The start puts the stored driver over the "ao" given above, which is why the null output
        // is set a second time below. A failed assertion here leaves only this helper, not the
        // calling test.
        ASSERT_TRUE(wait(manager->init()));
        ASSERT_NE(local, nullptr);
        if (!keepStoredDriver)
            wait(local->setProperty(QStringLiteral("ao"), QStringLiteral("null")));
    }
    QString engineText(const char *name) const
    {
        return local->engine()->property(name).value_or(QStringLiteral("<none>"));
    }
    // Makes a server at that address current.
    void useServer(const QString &address)
    {
        ServerConfig &config
            = app().musicServer.putServer(configOf(MusicServerType::subsonic, {address}));
        // The id comes from the stored entry that putServer() returns, and it has to be set before
        // the hub is initialised again.
        app().musicServer.currentServerId = config.id;
        finish(hub->init(&app().musicServer)); // the hub makes the stored servers' services
    }

    // Declared first and so destroyed last: the settings below keep their files in this directory.
    TempDir dir;
    SettingsParts parts{
        dir.filePath(QStringLiteral("preferences.ini")), dir.filePath(QStringLiteral("secrets"))};
    Registered<Theme> theme{nullptr};
    // A clock worked by hand, so the hub's timers do not depend on how long a test takes.
    std::shared_ptr<ManualClock> serviceTimers = std::make_shared<ManualClock>();
    Registered<MusicServiceHub> hub{serviceTimers};
    Registered<Router> router{nullptr};
    // Dialogs and toasts share this clock. Tests that count toasts rely on none of them expiring
    // while they wait for something else.
    ManualClock timers;
    Registered<DialogHost> dialogs{timers.factory()};
    Registered<ToastHost> toasts{timers.factory()};
    std::unique_ptr<PlayerManager> manager;
    // Makes the manager the current instance for code that looks it up. It is declared after the
    // manager, so it also goes first on destruction.
    std::optional<CurrentInstance<PlayerManager>> managerSlot;
    // Null until the player factory in startPlayer() has run; not owned.
    MpvAudioPlayer *local = nullptr;
};

} // namespace

// Resolves the locations in the route table only; no page is loaded. The assertion on the route
// comes before it is dereferenced.
TEST(EngineSettingsRoutes, EachRouteShowsItsPage)
{
    const struct
    {
        const char *location;
        const char *page;
    } cases[] = {
        {"/settings/mpv", "settings/MpvSettingsPage"},
        {"/settings/gesture", "settings/GestureSettingsPage"},
        {"/settings/network", "settings/NetworkSettingsPage"},
        {"/settings/long_audio", "settings/LongAudioSettingsPage"},
        {"/settings/volume", "settings/VolumeSettingsPage"},
    };
    for (const auto &c : cases) {
        const std::optional<RouteSettings> route
            = RouteTable::app().resolve(QString::fromLatin1(c.location));
        ASSERT_TRUE(route) << c.location;
        EXPECT_EQ(route->page, QString::fromLatin1(c.page)) << c.location;
    }
}

TEST_F(EngineSettingsPagesTest, EveryPageLoadsInTheFourLanguagesWithoutWarnings)
{
    // With a current server the network page has an address to show in its check row. No check is
    // started here, so nothing has to listen at that address.
    useServer(QStringLiteral("http://127.0.0.1:9/"));
    app().replayGain.enable = true; // every section of the volume page shows
    for (const char *language : {"en", "zhCn", "zhHant", "es"}) {
        installAppTranslation(QString::fromLatin1(language));
        for (const char *name : {"MpvSettingsPage", "GestureSettingsPage", "NetworkSettingsPage",
                 "LongAudioSettingsPage", "VolumeSettingsPage"}) {
            // A new harness for each page and language, so a warning is reported against the page
            // that caused it.
            QmlHarness qml;
            QQuickItem *page = show(qml, QString::fromLatin1(name));
            ASSERT_NE(page, nullptr) << name << qml.warningText().toStdString();
            QTest::qWait(50); // only for the picture (no check reads it)
            qml.screenshot(QString::fromLatin1(name) + QLatin1Char('_') + language);
            EXPECT_TRUE(qml.warnings.isEmpty()) << name << ": " << qml.warningText().toStdString();
            delete page;
        }
    }
    // A missing translation need not cause a QML warning, so the loop above could pass with
    // untranslated pages. One label is therefore compared with its Chinese text, on a page loaded
    // after the language change.
    installAppTranslation(QStringLiteral("zhCn"));
    QmlHarness qml;
    QQuickItem *page = show(qml, QStringLiteral("VolumeSettingsPage"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(findItem(page, QStringLiteral("replayGainRow"))->property("label").toString(),
        QStringLiteral("回放增益"));
    delete page;
}

TEST_F(EngineSettingsPagesTest, EachEngineChoiceIsSavedAndReachesTheRunningEngine)
{
    startPlayer();
    QmlHarness qml;
    QQuickItem *page = show(qml, QStringLiteral("MpvSettingsPage"));
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    QStringList drivers;
    for (QQuickItem *row : findItems(page, QStringLiteral("outputDriverRow")))
        drivers << row->property("label").toString();
    EXPECT_EQ(drivers, (QStringList{"auto", "pipewire", "pulse", "alsa"}));
    // These three are the defaults of an empty preferences file. The table below starts from them.
    EXPECT_EQ(checked(page, QStringLiteral("outputDriverRow")), QStringList{"auto"});
    EXPECT_EQ(checked(page, QStringLiteral("gaplessRow")), QStringList{"weak(Recommended)"});
    EXPECT_EQ(checked(page, QStringLiteral("audioFormatRow")), QStringList{"s16"});

    // Within each group every case picks a value other than the one before it, and the last case
    // returns to the default. For gapless the path is weak, no, yes, weak. So each click is a real
    // change, and the label, the stored name and the engine value may all differ:
    // "weak(Recommended)" is stored as "weak", and "auto" reaches mpv as a list of three drivers.
    const struct
    {
        const char *rows;
        const char *label;
        const char *key;
        const char *storedName;
        const char *property;
        const char *engineValue;
    } cases[] = {
        // mpv reads a list back with "!" for the trailing comma (any other driver after them).
        {"outputDriverRow", "pulse", "mpvAudioOutDriver", "pulse", "ao", "pulse,!"},
        {"outputDriverRow", "alsa", "mpvAudioOutDriver", "alsa", "ao", "alsa,!"},
        {"outputDriverRow", "pipewire", "mpvAudioOutDriver", "pipewire", "ao", "pipewire,!"},
        {"outputDriverRow", "auto", "mpvAudioOutDriver", "auto", "ao", "pipewire,pulse,alsa,!"},
        {"gaplessRow", "no", "mpvGaplessMode", "no", "gapless-audio", "no"},
        {"gaplessRow", "yes", "mpvGaplessMode", "yes", "gapless-audio", "yes"},
        {"gaplessRow", "weak(Recommended)", "mpvGaplessMode", "weak", "gapless-audio", "weak"},
        {"audioFormatRow", "u8", "mpvAudioFormat", "u8", "audio-format", "u8"},
        {"audioFormatRow", "s32", "mpvAudioFormat", "s32", "audio-format", "s32"},
        {"audioFormatRow", "float", "mpvAudioFormat", "float", "audio-format", "float"},
        {"audioFormatRow", "s16", "mpvAudioFormat", "s16", "audio-format", "s16"},
    };
    for (const auto &c : cases) {
        QQuickItem *row
            = rowLabelled(page, QString::fromLatin1(c.rows), QString::fromLatin1(c.label));
        ASSERT_NE(row, nullptr) << c.label;
        click(row);
        EXPECT_EQ(stored("player_settings").value(QString::fromLatin1(c.key)).toString(),
            QString::fromLatin1(c.storedName))
            << c.label;
        EXPECT_EQ(engineText(c.property), QString::fromLatin1(c.engineValue)) << c.label;
        // Also shows that the mark left the row chosen before.
        EXPECT_EQ(
            checked(page, QString::fromLatin1(c.rows)), QStringList{QString::fromLatin1(c.label)});
    }

    // The checked item applies its value again (the engine was changed behind the page).
    local->engine()->setProperty("gapless-audio", QStringLiteral("no"));
    // This row is already marked and its value already stored. A page that ignored a choice equal
    // to the stored one would leave the engine at "no".
    click(rowLabelled(page, QStringLiteral("gaplessRow"), QStringLiteral("weak(Recommended)")));
    EXPECT_EQ(engineText("gapless-audio"), QStringLiteral("weak"));
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete page;
}

TEST_F(EngineSettingsPagesTest, ADriverOfAnotherPlatformStaysStoredAndMarksNoItem)
{
    // Set before the player starts, because the start is what applies the stored driver.
    app().player.mpvAudioOutDriver = MpvAudioOutDriver::wasapi;
    startPlayer(true);
    // The stored driver has no row on this page, and the engine gets the same list as for "auto".
    // The stored value itself is not replaced.
    EXPECT_EQ(engineText("ao"), QStringLiteral("pipewire,pulse,alsa,!"));
    QmlHarness qml;
    QQuickItem *page = show(qml, QStringLiteral("MpvSettingsPage"));
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    EXPECT_TRUE(checked(page, QStringLiteral("outputDriverRow")).isEmpty());
    // Saving the audio format writes to the same settings group as the driver. The unlisted driver
    // must survive that write and not turn into "auto".
    click(rowLabelled(page, QStringLiteral("audioFormatRow"), QStringLiteral("s32")));
    EXPECT_EQ(
        stored("player_settings").value("mpvAudioOutDriver").toString(), QStringLiteral("wasapi"));
    delete page;
}

TEST_F(EngineSettingsPagesTest, ReplayGainChangesAreSavedAndAppliedAtOnce)
{
    startPlayer();
    // Replay gain is off by default, and both sections that depend on it are hidden.
    EXPECT_EQ(engineText("replaygain"), QStringLiteral("no"));
    QmlHarness qml;
    QQuickItem *page = show(qml, QStringLiteral("VolumeSettingsPage"));
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    QQuickItem *prefer = findItem(page, QStringLiteral("preferSection"));
    QQuickItem *preamp = findItem(page, QStringLiteral("preampSection"));
    EXPECT_FALSE(shown(prefer));
    EXPECT_FALSE(shown(preamp));

    click(findItem(page, QStringLiteral("replayGainRow")));
    EXPECT_TRUE(stored("replay_gain_settings").value("enable").toBool());
    // Album gain is the default preference, so switching replay gain on gives "album" without a
    // further choice.
    EXPECT_EQ(engineText("replaygain"), QStringLiteral("album"));
    EXPECT_TRUE(shown(prefer));
    EXPECT_TRUE(shown(preamp));

    // Track gain on turns album gain off.
    click(findItem(page, QStringLiteral("preferTrackRow")));
    EXPECT_FALSE(stored("replay_gain_settings").value("preferAlbumGain").toBool(true));
    EXPECT_EQ(engineText("replaygain"), QStringLiteral("track"));
    // Both switches show the one stored flag, preferAlbumGain, so exactly one of them is on at a
    // time.
    EXPECT_FALSE(findItem(page, QStringLiteral("preferAlbumRow"))->property("switchOn").toBool());
    EXPECT_TRUE(findItem(page, QStringLiteral("preferTrackRow"))->property("switchOn").toBool());
    click(findItem(page, QStringLiteral("preferAlbumRow")));
    EXPECT_EQ(engineText("replaygain"), QStringLiteral("album"));

    // A drag shows its value at once and is saved and applied when it ends.
    QQuickItem *slider = findItem(page, QStringLiteral("preampSlider"));
    // The end of a drag is reported by calling the controller directly, since no real drag takes
    // place in this test.
    auto *controller = page->findChild<VolumeSettingsController *>();
    ASSERT_NE(controller, nullptr);
    // Setting the value from code does not emit "moved", so the signal is sent by hand. It stands
    // for one step in the middle of a drag: the label follows, while the file and the engine still
    // hold 0.
    slider->setProperty("value", -15.0);
    QMetaObject::invokeMethod(slider, "moved");
    EXPECT_EQ(findItem(page, QStringLiteral("preampValue"))->property("text").toString(),
        QStringLiteral("-15.0 dB"));
    EXPECT_EQ(stored("replay_gain_settings").value("preAmplification").toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(engineText("replaygain-preamp").toDouble(), 0.0);
    controller->finishPreAmplification();
    EXPECT_EQ(stored("replay_gain_settings").value("preAmplification").toDouble(), -15.0);
    EXPECT_DOUBLE_EQ(engineText("replaygain-preamp").toDouble(), -15.0);
    // 2.34 is not a multiple of 0.1, so it is rounded to 2.3 on its way to the engine.
    slider->setProperty("value", 2.34);
    QMetaObject::invokeMethod(slider, "moved");
    controller->finishPreAmplification();
    EXPECT_NEAR(engineText("replaygain-preamp").toDouble(), 2.3, 1e-9) << "steps of 0.1";

    // The reset needs no finishPreAmplification(): the file and the engine go from 2.3 back to 0
    // with the click alone.
    click(findItem(page, QStringLiteral("preampReset")));
    EXPECT_EQ(stored("replay_gain_settings").value("preAmplification").toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(engineText("replaygain-preamp").toDouble(), 0.0);

    // Off hides the sections and gives the engine no replay gain.
    click(findItem(page, QStringLiteral("replayGainRow")));
    EXPECT_EQ(engineText("replaygain"), QStringLiteral("no"));
    EXPECT_FALSE(shown(prefer));
    EXPECT_FALSE(shown(preamp));
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete page;
}

TEST_F(EngineSettingsPagesTest, FadeInOutReachesTheLocalPlayerAtOnce)
{
    startPlayer();
    // The fade is on by default, so the first click below turns it off and the second turns it on
    // again.
    ASSERT_TRUE(local->volumeFadeInOut());
    QmlHarness qml;
    QQuickItem *page = show(qml, QStringLiteral("VolumeSettingsPage"));
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    click(findItem(page, QStringLiteral("fadeRow")));
    EXPECT_FALSE(local->volumeFadeInOut());
    EXPECT_FALSE(stored("player_settings").value("volumeFadeInOut").toBool(true));
    click(findItem(page, QStringLiteral("fadeRow")));
    EXPECT_TRUE(local->volumeFadeInOut());
    EXPECT_TRUE(stored("player_settings").value("volumeFadeInOut").toBool());
    delete page;
}

TEST_F(EngineSettingsPagesTest, EachGestureSwitchIsSavedAtOnce)
{
    QmlHarness qml;
    QQuickItem *page = show(qml, QStringLiteral("GestureSettingsPage"));
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    bool heard = false;
    // The listener refers to a local variable, while the settings outlive the test body. It has to
    // be removed before the test ends.
    const int listener
        = app().gesture.doubleTapBarLyric.addListener([&heard](bool) { heard = true; });
    // The pointer to member lets one loop compare the file, the notifier in memory and the switch
    // on the page for each gesture. All three gestures start off, so a single click must turn each
    // one on.
    const struct
    {
        const char *row;
        const char *key;
        ValueNotifier<bool> GestureSettings::*field;
    } cases[] = {
        {"doubleTapCoverRow", "doubleTapBarCover", &GestureSettings::doubleTapBarCover},
        {"doubleTapLyricRow", "doubleTapBarLyric", &GestureSettings::doubleTapBarLyric},
        {"doubleTapListRow", "doubleTapNowPlayingList", &GestureSettings::doubleTapNowPlayingList},
    };
    for (const auto &c : cases) {
        click(findItem(page, QString::fromLatin1(c.row)));
        EXPECT_TRUE(stored("gesture_settings").value(QString::fromLatin1(c.key)).toBool()) << c.row;
        EXPECT_TRUE((app().gesture.*c.field).value()) << c.row;
        EXPECT_TRUE(findItem(page, QString::fromLatin1(c.row))->property("switchOn").toBool());
    }
    EXPECT_TRUE(heard) << "the field's listeners hear at once";
    app().gesture.doubleTapBarLyric.removeListener(listener);
    // This field is on by default and no click here touches it. It must still be true after the
    // group has been saved three times.
    EXPECT_TRUE(stored("gesture_settings").value("enableMusicBarSlideUpGesture").toBool())
        << "the other fields stay";
    click(findItem(page, QStringLiteral("doubleTapLyricRow")));
    EXPECT_FALSE(stored("gesture_settings").value("doubleTapBarLyric").toBool(true));
    delete page;
}

TEST_F(EngineSettingsPagesTest, TheDurationFieldStoresThreeMinutesOrMoreAndAtMostFourDigits)
{
    QmlHarness qml;
    QQuickItem *page = show(qml, QStringLiteral("LongAudioSettingsPage"));
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    QQuickItem *field = findItem(page, QStringLiteral("durationField"));
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("7"));
    // Setting the text from code does not emit "textEdited", so the signal is sent by hand. This
    // way also gets past the field's limit on typed characters, which is how the overlong text in
    // the table reaches the handler.
    const auto edit = [&](const QString &text) {
        field->setProperty("text", text);
        QMetaObject::invokeMethod(field, "textEdited");
    };
    const auto storedMinutes
        = [this] { return stored("player_settings").value("longAudioMinDuration").toInt(-1); };

    // The steps build on each other, so a refused text must leave the value of the step before.
    // "1" is refused with nothing stored yet, 15 is stored, the empty text keeps 15, 3 is the
    // lowest value accepted, and "0" is refused and leaves 3.
    const struct
    {
        const char *text;
        int stored; // -1: nothing stored yet
        const char *notice;
    } steps[] = {
        {"1", -1, "Duration cannot be less than 3 minutes"},
        {"15", 15, ""},
        {"", 15, ""},
        {"3", 3, ""},
        {"0", 3, "Duration cannot be less than 3 minutes"},
        {"9999", 9999, ""},
        // More digits than the field takes, or no digits: no duration at all.
        {"99999999999", 9999, ""},
        {"12a", 9999, ""},
    };
    QSignalSpy noticed(&*toasts, &ToastHost::noticeChanged);
    for (const auto &s : steps) {
        // The host may still hold the notice of an earlier step, so its text counts only if the
        // signal came during this step.
        noticed.clear();
        edit(QString::fromLatin1(s.text));
        EXPECT_EQ(storedMinutes(), s.stored) << s.text;
        const QString notice = noticed.isEmpty() ? QString() : toasts->notice();
        EXPECT_EQ(notice, QString::fromLatin1(s.notice)) << s.text;
    }

    // Typing stops at four digits.
    qml.window.show();
    field->setProperty("text", QString());
    field->forceActiveFocus();
    // Real key events, unlike edit() above, so the field's own limit applies. "5" and "6" are
    // dropped, and 1234 is stored without Enter.
    for (const char key : {'1', '2', '3', '4', '5', '6'})
        QTest::keyClick(&qml.window, key);
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("1234"));
    EXPECT_EQ(storedMinutes(), 1234);
    EXPECT_EQ(app().player.longAudioMinDuration, 1234);
    delete page;
}

// The page writes to two groups: excluding and saving progress belong to the player settings, the
// remembered speed and the rewind step to personalization.
TEST_F(EngineSettingsPagesTest, TheLongAudioSwitchesAndTheRewindChoiceSaveTheirGroups)
{
    QmlHarness qml;
    QQuickItem *page = show(qml, QStringLiteral("LongAudioSettingsPage"));
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    click(findItem(page, QStringLiteral("excludeRow")));
    EXPECT_TRUE(stored("player_settings").value("excludeLongAudio").toBool());
    click(findItem(page, QStringLiteral("rememberSpeedRow")));
    EXPECT_TRUE(stored("personalization").value("rememberLongAudioSpeed").toBool());
    click(findItem(page, QStringLiteral("saveProgressRow")));
    EXPECT_TRUE(stored("player_settings").value("saveLongAudioProgress").toBool());

    QQuickItem *menu = findItem(page, QStringLiteral("rewindMenu"));
    EXPECT_EQ(menu->property("displayText").toString(), QStringLiteral("15 s"));
    qint64 heard = 0;
    const int listener = app().personalization.rewindSeconds.addListener(
        [&heard](qint64 value) { heard = value; });
    // The argument is wrapped as a QVariant because a call by name must match the parameter type
    // of the QML signal. With a plain int the signal would not be found.
    QMetaObject::invokeMethod(menu, "choiceChanged", Q_ARG(QVariant, QVariant(10)));
    EXPECT_EQ(stored("personalization").value("rewindSeconds").toInt(), 10);
    EXPECT_EQ(heard, 10) << "the rewind control reads the notifier";
    app().personalization.rewindSeconds.removeListener(listener);
    EXPECT_EQ(menu->property("displayText").toString(), QStringLiteral("10 s"));
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete page;
}

TEST_F(EngineSettingsPagesTest, TheConnectionCheckGoesThroughTheProxyAsTypedOrFails)
{
    if (!Tinyproxy::installed())
        GTEST_SKIP() << "tinyproxy is not installed (tonvale.sh installs it)";
    Tinyproxy proxy(dir.path());
    ASSERT_TRUE(proxy.ready()) << proxy.log().toStdString();
    TestHttpServer server;
    server.on(QStringLiteral("/"), TestHttpServer::Response{200, "ok", "text/plain", {}});
    useServer(server.baseUrl());
    // Set before the page loads, and needed for every check below: what varies from run to run is
    // only the address typed.
    app().network.enableProxy = true;

    QmlHarness qml;
    QQuickItem *page = show(qml, QStringLiteral("NetworkSettingsPage"));
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    QQuickItem *check = findItem(page, QStringLiteral("checkConnectionRow"));
    QQuickItem *field = findItem(page, QStringLiteral("proxyAddressField"));
    EXPECT_TRUE(check->property("trailingText").toString().startsWith(server.baseUrl()));
    EXPECT_TRUE(check->isEnabled());
    // Types an address without Enter or Save, presses the check and returns the text of the newest
    // toast. It waits for one toast more than before, then for the row to be enabled again,
    // because a press during a running check starts nothing.
    const auto runCheck = [&](const QString &typed) {
        field->setProperty("text", typed);
        const qsizetype toastsBefore = toastMessages().size();
        click(check);
        EXPECT_TRUE(spinUntil([&] { return toastMessages().size() > toastsBefore; }, 30000))
            << typed.toStdString();
        EXPECT_TRUE(spinUntil([&] { return check->isEnabled(); }));
        return toastMessages().value(toastMessages().size() - 1);
    };

    // Through the proxy: the proxy's log holds the request, and the address typed is stored
    // without "Save".
    EXPECT_EQ(runCheck(proxy.address()), QStringLiteral("Connection Successful"));
    EXPECT_EQ(server.requests().size(), 1);
    // The proxy writes its log in its own time, so the entry may come after the toast.
    EXPECT_TRUE(spinUntil([&] { return proxy.log().contains(server.baseUrl()); }))
        << proxy.log().toStdString();
    EXPECT_EQ(stored("network").value("proxyAddress").toString(), proxy.address());

    // A proxy that cannot be reached fails the check: the server is not reached directly.
    const QString deadProxy = QStringLiteral("127.0.0.1:%1").arg(unusedLoopbackPort());
    {
        LogCapture log;
        EXPECT_EQ(runCheck(deadProxy), QStringLiteral("Connection Failed"));
        EXPECT_TRUE(log.contains(QStringLiteral("网络测试失败：")));
    }
    EXPECT_EQ(server.requests().size(), 1) << "no request went direct";
    EXPECT_EQ(stored("network").value("proxyAddress").toString(), proxy.address())
        << "a failed check stores nothing";

    // An address without ":" is no proxy: the check goes direct.
    const qsizetype proxied = proxy.log().count(server.baseUrl());
    EXPECT_EQ(runCheck(QStringLiteral("localhost")), QStringLiteral("Connection Successful"));
    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(proxy.log().count(server.baseUrl()), proxied);

    // Two presses in a row run one check.
    field->setProperty("text", proxy.address());
    const qsizetype toastsBefore = toastMessages().size();
    click(check);
    // This press comes while the first check is still running. The signal is sent even if the row
    // is disabled, so the page's own handling has to ignore it.
    click(check);
    EXPECT_TRUE(spinUntil([&] { return check->isEnabled(); }, 30000));
    EXPECT_EQ(toastMessages().size(), toastsBefore + 1);
    // One request from the first check, none through the dead proxy, one direct and one from the
    // double press make three.
    EXPECT_EQ(server.requests().size(), 3);
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete page;
}

TEST_F(EngineSettingsPagesTest, TheSwitchIsStoredAtOnceAndTheAddressOnEnterOrSave)
{
    QmlHarness qml;
    QQuickItem *page = show(qml, QStringLiteral("NetworkSettingsPage"));
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    QQuickItem *check = findItem(page, QStringLiteral("checkConnectionRow"));
    EXPECT_EQ(check->property("trailingText").toString(), QStringLiteral("Unknown"));
    // The row needs a current server, and this test sets none.
    EXPECT_FALSE(check->isEnabled()) << "no server, nothing to check";

    click(findItem(page, QStringLiteral("enableProxyRow")));
    EXPECT_TRUE(stored("network").value("enableProxy").toBool());
    QQuickItem *field = findItem(page, QStringLiteral("proxyAddressField"));
    field->setProperty("text", QStringLiteral("10.0.0.1:3128"));
    // "accepted" is the signal a text field emits on Enter.
    QMetaObject::invokeMethod(field, "accepted");
    EXPECT_EQ(stored("network").value("proxyAddress").toString(), QStringLiteral("10.0.0.1:3128"));
    EXPECT_TRUE(toastMessages().isEmpty()) << "Enter shows no toast";
    field->setProperty("text", QStringLiteral("10.0.0.2:3128"));
    click(findItem(page, QStringLiteral("networkSave")));
    EXPECT_EQ(stored("network").value("proxyAddress").toString(), QStringLiteral("10.0.0.2:3128"));
    // The whole list is compared, so Save shows exactly one toast and the earlier steps showed
    // none.
    EXPECT_EQ(toastMessages(), QStringList{QStringLiteral("Save Success")});
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete page;
}

TEST_F(EngineSettingsPagesTest, AProxyThatNeverAnswersEndsTheCheckAtTheTimeLimit)
{
    TestHttpServer server;
    server.on(QStringLiteral("/"), TestHttpServer::Response{200, "ok", "text/plain", {}});
    useServer(server.baseUrl());
    app().network.enableProxy = true;
    SilentTcpServer proxy; // takes the connection, never says a word
    QmlHarness qml;
    QQuickItem *page = show(qml, QStringLiteral("NetworkSettingsPage"));
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    auto *controller = page->findChild<NetworkSettingsController *>();
    ASSERT_NE(controller, nullptr);
    // This clock is separate from the fixture's member of the same name, which it hides here.
    // Firing a request timer therefore leaves the toasts alone.
    const auto timers = std::make_shared<ManualClock>();
    // Has to come before the click, so that the check's request runs on this clock.
    controller->setHttpTimers(timers);
    QQuickItem *check = findItem(page, QStringLiteral("checkConnectionRow"));
    findItem(page, QStringLiteral("proxyAddressField"))
        ->setProperty("text", QStringLiteral("127.0.0.1:%1").arg(proxy.port()));
    click(check);
    // Waiting for the request to go out, or for its answer once the proxy took it.
    const auto waiting = [&] {
        for (const std::chrono::milliseconds limit :
            {MusicServiceHub::connectTimeout, MusicServiceHub::receiveTimeout})
            if (ManualTimer *timer = timers->activeFor(limit))
                return timer;
        // The cast gives both return statements the same type, which the lambda needs to deduce
        // its result.
        return static_cast<ManualTimer *>(nullptr);
    };
    ASSERT_TRUE(spinUntil([&] { return waiting() != nullptr; }));
    EXPECT_FALSE(check->isEnabled()) << "the check runs";
    // The limit on the whole request runs beside the one for the current phase.
    EXPECT_NE(timers->activeFor(MusicServiceHub::deadline), nullptr);
    // Ends the wait at once instead of after the real time limit.
    waiting()->fire();
    EXPECT_TRUE(spinUntil([&] { return check->isEnabled(); }));
    EXPECT_EQ(toastMessages(), QStringList{QStringLiteral("Connection Failed")});
    // The check must not fall back to a direct connection after the proxy timed out.
    EXPECT_TRUE(server.requests().isEmpty());
    // A check that timed out does not store the typed address either, just as with a proxy that
    // refuses the connection.
    EXPECT_FALSE(stored("network").contains("proxyAddress"));
    delete page;
}
