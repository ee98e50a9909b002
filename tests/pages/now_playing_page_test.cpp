// The now-playing page, its player panel and song row, and the desktop overlay, loaded for real
// (offscreen) over a player with real libmpv (ao=null) playing a queue of the sample library.
#include "app/player_volume_output.h"
#include "core/i18n/app_locale.h"
#include "core/util/current_instance.h"
#include "pages/now_playing/now_playing_controller.h"
#include "pages/now_playing/now_playing_song_row_controller.h"
#include "pages/now_playing/player_control_row_controller.h"
#include "playback/global_blocs.h"
#include "playback/mpv/mpv_audio_player.h"
#include "playback/native_library.h"
#include "playback/play_queue.h"
#include "playback/play_service_bloc.h"
#include "playback/player_manager.h"
#include "service/settings/app_settings.h"
#include "shell/music_bar/music_bar_model.h"
#include "shell/theme.h"
#include "shell/theme/theme_colors.h"
#include "store/cache/custom_cache_manager.h"
#include "store/tables/song_table.h"
#include "support/qml_harness.h"
#include "support/song_library_fixture.h"
#include "views/songs/song_list_controller.h"

#include <QDir>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QProcess>
#include <QQuickItem>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Clicks the centre of the item by sending the window a press and a release. The assertion returns
// from this helper alone, so after a failed lookup the calling test is marked as failed but runs
// on.
void tapItem(QQuickWindow &window, QQuickItem *item)
{
    ASSERT_NE(item, nullptr);
    const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The buttons argument holds what is still down after the event: the left button after the
        // press, nothing after the release. The button that caused the event is the left one both
        // times.
        const Qt::MouseButtons buttons
            = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, at, window.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier,
            QPointingDevice::primaryPointingDevice());
        // sendEvent delivers at once, so plain handlers have run when tapItem returns. Animations,
        // coroutines and the player need the event loop, which is why most callers wait for the
        // effect afterwards.
        QCoreApplication::sendEvent(&window, &event);
    }
}

// Searched through the visual tree, delegates included; only items that show count.
QQuickItem *shown(QQuickItem *root, const QString &name)
{
    // A depth-first search that returns the first match in child order. isVisible() also takes the
    // ancestors into account, so an item inside a hidden parent does not count. A hidden item of
    // the right name does not end the search. The root must not be null.
    if (root->objectName() == name && root->isVisible())
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = shown(child, name))
            return found;
    return nullptr;
}

// An item that is absent or hidden gives an empty string, the same as one with empty text, so
// compare with a text that is not empty when the item has to be there.
QString textUnder(QQuickItem *root, const QString &name)
{
    QQuickItem *item = shown(root, name);
    return item ? item->property("text").toString() : QString();
}

// The page subtitle of a "/songs" location.
QString subtitleOf(const QString &location)
{
    // Decoding in full lets the tests compare with readable text:
    // "/songs?pageSubTitle=year%3A%201990" gives "year: 1990". A location without the key gives an
    // empty string.
    return QUrlQuery(QUrl(location).query())
        .queryItemValue(QStringLiteral("pageSubTitle"), QUrl::FullyDecoded);
}

} // namespace

TEST(NowPlayingRules, AnAlbumKeepsEveryRealYearAndOnlyAMissingOneIsUnknown)
{
    struct Case
    {
        std::optional<qint64> year;
        const char *subtitle;
    };
    // Zero counts as a missing year, just as an empty optional does, while 1970 and 1965 are years
    // like any other.
    const Case cases[] = {
        {2003, "year: 2003"},
        {1971, "year: 1971"},
        // The old rule read years up to 1970 as unknown.
        {1970, "year: 1970"},
        {1965, "year: 1965"},
        {std::nullopt, "year: Unknown"},
        {0, "year: Unknown"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(albumYearSubtitle(c.year), QString::fromUtf8(c.subtitle)) << c.year.value_or(-1);

    struct Language
    {
        const char *setting;
        const char *known;
        const char *unknown;
    };
    const Language languages[] = {
        {"zhCn", "年代: 1965", "年代: 未知"},
        {"zhHant", "年代: 1965", "年代: 未知"},
        {"es", "Año: 1965", "Año: Desconocido"},
    };
    for (const Language &l : languages) {
        // The translation is installed for the whole application, so each round replaces the one
        // before. The checks in the loop are EXPECTs, which do not return, so English is always
        // put back for the tests that follow in this process.
        installAppTranslation(QString::fromLatin1(l.setting));
        EXPECT_EQ(albumYearSubtitle(1965), QString::fromUtf8(l.known)) << l.setting;
        EXPECT_EQ(albumYearSubtitle(std::nullopt), QString::fromUtf8(l.unknown)) << l.setting;
    }
    installAppTranslation(QStringLiteral("en"));
}

TEST(NowPlayingRules, ThePlayerPanelArrangesItselfForTheWindow)
{
    struct Size
    {
        double width, height;
        bool landscape, large;
    };
    // The rows sit on both sides of the limits. At a width of 1000, a height of 600 is large and
    // 540 is not; at a height of 900, a width of 700 is large and 600 is not. A square window does
    // not count as landscape.
    const Size sizes[] = {
        {1000, 600, true, true},
        {1000, 540, true, false},
        {700, 900, false, true},
        {600, 900, false, false},
        {500, 500, false, false},
    };
    for (const Size &s : sizes) {
        EXPECT_EQ(CompactPlayerLayout::landscape(s.width, s.height), s.landscape) << s.width;
        EXPECT_EQ(CompactPlayerLayout::large(s.width, s.height), s.large)
            << s.width << "x" << s.height;
    }
    struct Half
    {
        double height, cover;
        bool songRow, lyricLine, seekBar;
    };
    // The cover is taken first and the column gets the rest. 560 leaves 560 - 280 = 280, too
    // little for the lyric line; 700 leaves 290, enough for all three. 397 still has its cover but
    // leaves 117, too little for any of them. One less, 396, drops the cover and gives the whole
    // height to the column.
    const Half halves[] = {
        {560, 280, true, false, true},
        {700, 410, true, true, true},
        {397, 280, false, false, false},
        {396, 0, true, true, true},
    };
    for (const Half &h : halves) {
        const double cover = CompactPlayerLayout::leftCoverHeight(h.height);
        EXPECT_EQ(cover, h.cover) << h.height;
        const double column = h.height - cover;
        EXPECT_EQ(CompactPlayerLayout::showsSongRow(column), h.songRow) << h.height;
        EXPECT_EQ(CompactPlayerLayout::showsLyricLine(column), h.lyricLine) << h.height;
        EXPECT_EQ(CompactPlayerLayout::showsSeekBar(column), h.seekBar) << h.height;
    }
    // The control row turns wide just above 252, the same limit that the page test below applies
    // to the real row.
    EXPECT_FALSE(CompactPlayerLayout::wideControlRow(252));
    EXPECT_TRUE(CompactPlayerLayout::wideControlRow(253));
}

namespace {

// Real libmpv plays the album "Album A" of the sample library from cached tones; the music
// bar, the queue bloc and the volume follow that player as in the app.
class NowPlayingPage : public ::testing::Test, public SongLibraryFixture
{
protected:
    // Builds the player and what follows it, then starts the album, so a test begins with song 0
    // playing. The order matters: settings and cached tones first, then the manager, then the
    // objects that take a pointer to it. If an assertion fails here, GoogleTest skips the test
    // body but still calls TearDown.
    void SetUp() override
    {
        // The library is initialised once per process; later tests in the same run find it ready.
        if (!NativeLibrary::isInitialized())
            NativeLibrary::init();
        applyThemeSettings(*theme, ThemeSettings{}, true);
        // Set before the cache directory is asked for below, so the tones land in this fixture's
        // temporary directory and not in a real cache.
        parts.settings().transform.songCachePath = cacheRoot.path();
        // The panel has to stay closed when the song starts, because the overlay test begins by
        // checking that the overlay is hidden.
        parts.settings().personalization.autoOpenPlayingPage = false;
        const QString cacheDir = CustomCacheManager::instance().songCacheDirectory();
        QDir().mkpath(cacheDir);
        for (int n : kTones) {
            QProcess ffmpeg;
            // The file is named after the song's id with .mp3, but "-f flac" decides what is
            // written into it. libmpv recognises the format by the content, so the mismatch does
            // no harm. Sixty seconds is long enough for a song not to end while a test waits.
            ffmpeg.start(QStringLiteral("ffmpeg"),
                {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                    QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                    QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=60"),
                    QStringLiteral("-f"), QStringLiteral("flac"),
                    QDir(cacheDir).filePath(stored.at(n)._id + QStringLiteral(".mp3"))});
            // The ffmpeg program has to be on the path. A start that fails, a run over 30 seconds
            // or an error code ends the setup here, before a player could miss its file.
            ASSERT_TRUE(ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0);
        }

        PlayerManager::Options options;
        // The manager owns the player that this returns; the fixture keeps a plain pointer to it
        // for asking mpv directly. The return type is written out because the branches return
        // different types, a null pointer and a unique_ptr to the derived class.
        options.playerFactory = [this](PlayerType type, AudioQueueManager *queue,
                                    StopTimer *) -> std::unique_ptr<AudioPlayer> {
            if (type != PlayerType::local)
                return nullptr;
            MpvAudioPlayer::Options mpv;
            // The null output needs no sound device. Leaving it timed makes playback run at normal
            // speed, so a tone of 60 seconds does not rush to its end.
            mpv.engineOptions = {{"ao", "null"}, {"ao-null-untimed", "no"}};
            auto player = std::make_unique<MpvAudioPlayer>(queue, false, false, std::move(mpv));
            engine = player.get();
            return player;
        };
        manager = std::make_unique<PlayerManager>(std::move(options));
        managerSlot.emplace(*manager);
        volumeOutput.attach(manager.get());
        ASSERT_TRUE(wait(manager->init()));
        // The factory is what writes this pointer, so null here means that no local player was
        // made.
        ASSERT_NE(engine, nullptr);
        queueBloc = std::make_unique<PlayQueueBloc>(manager.get());
        queueSlot.emplace(*queueBloc);
        bar = std::make_unique<MusicBarModel>(nullptr);
        bar->attach(manager.get());
        barSlot.emplace(*bar);
        blocs = createGlobalBlocs(&volumeOutput, AppSettings::instance());
        blocsSlot.emplace(*blocs);

        // A list of album "al1" is loaded and played from its first row, which fills the queue as
        // the app would. The controller ends with SetUp, but the queue stays with the manager: the
        // queue test reads 12 entries.
        SongListController album;
        PageInfo info;
        info.type = QStringLiteral("album");
        info.id = QStringLiteral("al1");
        info.pageTitle = QStringLiteral("Album A");
        album.setPageInfo(info, PlayMode::all, false, false);
        wait(album.reload());
        album.play(0);
        // Starting is asynchronous, and the bar hears of the song through the manager, so the
        // engine is awaited first and the bar after it. Without both waits a test could look at a
        // page that has no song yet.
        ASSERT_TRUE(QTest::qWaitFor([&] { return engine->isPlaying(); }, 15000));
        ASSERT_TRUE(QTest::qWaitFor([&] { return bar->hasSong(); }, 5000));
    }
    // Takes things down in the reverse order of SetUp: a slot goes before the object it refers to,
    // and the queue bloc and the bar go before the manager whose pointer they were given.
    // Resetting an empty slot or pointer does nothing, so this also works after a setup that
    // stopped halfway. The engine pointer must not be used once the manager is gone.
    void TearDown() override
    {
        blocsSlot.reset();
        barSlot.reset();
        bar.reset();
        queueSlot.reset();
        queueBloc.reset();
        managerSlot.reset();
        manager.reset();
        parts.settings().transform.songCachePath.reset();
    }
    // Gives an empty string when nothing is current, so a comparison with a real id simply fails.
    QString currentId() const
    {
        const std::optional<AudioInfo> item = manager->currentItem();
        return item ? item->itemId : QString();
    }
    // Asks libmpv itself and not the app's own volume state, so a test sees whether a change has
    // reached the player. A property that cannot be read becomes "-", which converts to 0.
    double mpvVolume() { return engine->engine()->property("volume").value_or("-").toDouble(); }
    QString mpvPause() { return engine->engine()->property("pause").value_or("-"); }
    // The song row's controller with its locations and favourite calls recorded.
    std::unique_ptr<NowPlayingSongRowController> songRow(PlayerManager *player)
    {
        // Starts from the application's environment and replaces the parts a test has to watch or
        // control; the others keep working as in the app. The player may be null, which stands for
        // no connected music.
        NowPlayingSongRowController::Environment env
            = NowPlayingSongRowController::appEnvironment();
        env.player = player;
        env.bar = bar.get();
        env.push = [this](const QString &location) { pushed << location; };
        // Records the call and reports success without changing the store. A QCoro::Task runs as
        // soon as it is called, so the entry is there without a wait. The ids come by value
        // because a coroutine keeps its value parameters in its own frame, where they outlast the
        // caller's.
        env.setFavourite = [this](bool star, QStringList ids) -> QCoro::Task<bool> {
            favourites << (star ? QStringLiteral("star ") : QStringLiteral("unstar "))
                    + ids.join(u',');
            co_return true;
        };
        env.openArtist = [this] { pushed << QStringLiteral("artist"); };
        return std::make_unique<NowPlayingSongRowController>(std::move(env));
    }

    // Indexes into the stored songs, not ids. A test that plays another song has to add its index
    // here, or there is no tone for it in the cache.
    static constexpr int kTones[] = {0, 4, 5};
    Registered<Theme> theme{nullptr};
    TempDir cacheRoot;
    Registered<CustomCacheManager> caches;
    std::unique_ptr<PlayerManager> manager;
    // The slot is optional so that it can start after its object exists and end before the object
    // is destroyed, whatever the order of the members. The other slots work the same way.
    std::optional<CurrentInstance<PlayerManager>> managerSlot;
    MpvAudioPlayer *engine = nullptr;
    std::unique_ptr<PlayQueueBloc> queueBloc;
    std::optional<CurrentInstance<PlayQueueBloc>> queueSlot;
    std::unique_ptr<MusicBarModel> bar;
    std::optional<CurrentInstance<MusicBarModel>> barSlot;
    PlayerVolumeOutput volumeOutput;
    std::unique_ptr<GlobalBlocs> blocs;
    std::optional<CurrentInstance<GlobalBlocs>> blocsSlot;
    QStringList pushed;
    QStringList favourites;
};

} // namespace

TEST_F(NowPlayingPage, TheSongRowOpensTheAlbumWithTheYearItsSongHas)
{
    auto row = songRow(manager.get());
    EXPECT_EQ(row->title(), u"Song 000");
    EXPECT_TRUE(row->showsLinks());
    EXPECT_EQ(row->artists(), u"Artist 0");
    EXPECT_EQ(row->album(), u"Album A");
    EXPECT_TRUE(row->starred()) << "every fifth song is a favourite";

    struct Case
    {
        std::optional<qint64> stored;
        const char *subtitle;
    };
    const Case cases[] = {
        {1990, "year: 1990"},
        {1970, "year: 1970"},
        {1965, "year: 1965"},
        {std::nullopt, "year: Unknown"},
    };
    for (const Case &c : cases) {
        // A copy of the first song gets the year of this case and is saved over the stored one.
        // The song is not started again, so the link has to use what the store holds at the moment
        // it is opened.
        SongRecord song = stored.at(0);
        song.year = c.stored;
        wait(saveSongRecords({song}));
        // Opening the album closes the panel, so each round opens it again; otherwise the last
        // check of the loop would prove nothing after the first round.
        bar->setNowPlayingPanelShown(true);
        // Emptied each time, so the wait below cannot be satisfied by the location of the round
        // before.
        pushed.clear();
        row->openCurrentAlbum();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !pushed.isEmpty(); }, 5000));
        EXPECT_TRUE(pushed.at(0).startsWith(u"/songs?")) << pushed.at(0).toStdString();
        EXPECT_EQ(subtitleOf(pushed.at(0)), QString::fromUtf8(c.subtitle));
        EXPECT_FALSE(bar->nowPlayingPanelShown()) << "now playing makes way for the album";
    }

    pushed.clear();
    row->openCurrentSongInfo();
    EXPECT_EQ(pushed, QStringList{QStringLiteral("/song_info?id=s000")});
    // The song starts as a favourite, so the toggle has to ask for the star to be removed.
    row->toggleCurrentFavourite();
    EXPECT_EQ(favourites, QStringList{QStringLiteral("unstar s000")});
}

TEST_F(NowPlayingPage, WithoutASongTheRowShowsItsPlaceholdersAndItsButtonsDoNothing)
{
    auto row = songRow(nullptr);
    EXPECT_FALSE(row->hasItem());
    EXPECT_EQ(row->title(), u"Song Name");
    EXPECT_FALSE(row->showsLinks());
    EXPECT_EQ(row->placeholder(), u"Connect your music");
    EXPECT_FALSE(row->radio()) << "the favourite and more buttons show";
    row->openCurrentAlbum();
    row->openCurrentSongInfo();
    row->toggleCurrentFavourite();
    row->openCurrentSongActions();
    // One turn of the event loop, so that work a button had put off would show up before the
    // checks.
    QTest::qWait(0);
    EXPECT_TRUE(pushed.isEmpty());
    EXPECT_TRUE(favourites.isEmpty());
    EXPECT_FALSE(dialogs->hasContent());
}

TEST_F(NowPlayingPage, ThePageShowsCoverLyricsAndQueueAndItsControlsDriveMpv)
{
    QmlHarness qml;
    // At this width the middle lies at 640, the number that the positions of the tab bar and the
    // cover are compared with below.
    qml.window.resize(1280, 900);
    QQuickItem *page
        = qml.showFilling(QStringLiteral("qrc:/Tonvale/Pages/qml/now_playing/NowPlayingPage.qml"));
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    qml.grab();
    // Searches start at the window's content item, so they also find items that are not below the
    // page itself.
    QQuickItem *root = qml.window.contentItem();

    // A large landscape window: two tabs in the right half, the second one chosen; the cover
    // stands above the controls on the left.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return textUnder(root, QStringLiteral("nowPlayingTabButton_1")) == u"Lyrics"; },
        3000));
    EXPECT_EQ(textUnder(root, QStringLiteral("nowPlayingTabButton_0")), u"Suggestion");
    // The large layout has two tabs, so the third button must not be shown.
    EXPECT_EQ(shown(root, QStringLiteral("nowPlayingTabButton_2")), nullptr);
    QQuickItem *tabBar = shown(root, QStringLiteral("nowPlayingTabBar"));
    ASSERT_NE(tabBar, nullptr);
    EXPECT_GE(tabBar->mapToScene({0, 0}).x(), 640);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return tabBar->property("currentIndex").toInt() == 1; }, 3000));
    EXPECT_NE(shown(root, QStringLiteral("lyricView")), nullptr);
    EXPECT_NE(shown(root, QStringLiteral("lrcChip")), nullptr);
    QQuickItem *cover = shown(root, QStringLiteral("discCoverView"));
    ASSERT_NE(cover, nullptr);
    EXPECT_LT(cover->mapToScene({0, 0}).x(), 640);
    EXPECT_NE(shown(root, QStringLiteral("nowPlayingSongRow")), nullptr);
    EXPECT_NE(shown(root, QStringLiteral("nowPlayingSeekBar")), nullptr);
    EXPECT_EQ(textUnder(root, QStringLiteral("nowPlayingArtistLink")), u"Artist 0");
    EXPECT_EQ(textUnder(root, QStringLiteral("nowPlayingAlbumLink")), u"Album A");
    qml.screenshot(QStringLiteral("now-playing-landscape"));
    // A tab of the header moves the pages, and back.
    QQuickItem *pager = shown(root, QStringLiteral("nowPlayingTabs"));
    ASSERT_NE(pager, nullptr);
    tapItem(qml.window, shown(root, QStringLiteral("nowPlayingTabButton_0")));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return pager->property("currentIndex").toInt() == 0; }, 3000));
    // The list is looked up again on every try, because it may appear only after the pager has
    // moved.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return shown(root, QStringLiteral("suggestionList")) != nullptr; }, 3000));
    tapItem(qml.window, shown(root, QStringLiteral("nowPlayingTabButton_1")));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return pager->property("currentIndex").toInt() == 1; }, 3000));

    // The play mode cycles through the queue manager.
    const PlayMode before = manager->queueManager()->queue()->playMode;
    EXPECT_EQ(before, PlayMode::all);
    tapItem(qml.window, shown(root, QStringLiteral("controlPlayModeButton")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return manager->queueManager()->queue()->playMode == PlayMode::shuffle; }, 5000));
    // Puts the queue back in its album order, so the steps after this do not run on a shuffled
    // one.
    wait(manager->queueManager()->switchPlayMode(PlayMode::all, false));

    // Two swipes down lower mpv's volume by two steps, one up raises it by one; the button
    // goes back to its play page after each.
    QQuickItem *swipe = shown(root, QStringLiteral("swipePlayButton"));
    ASSERT_NE(swipe, nullptr);
    const double volume = mpvVolume();
    // Calls the button's own "settled" with the page a swipe would end on, without imitating a
    // drag. Page 0 is a swipe down, 2 a swipe up and 1 the play page, to which the button has to
    // return before the next swipe.
    const auto swipeTo = [&](int to) {
        QMetaObject::invokeMethod(swipe, "settled", Q_ARG(QVariant, to));
        return QTest::qWaitFor([&] { return swipe->property("page").toInt() == 1; }, 3000);
    };
    ASSERT_TRUE(swipeTo(0));
    // If the volume does not fall in time, the old value is kept, and the assertion below then
    // fails with both numbers.
    const double once
        = QTest::qWaitFor([&] { return mpvVolume() < volume; }, 5000) ? mpvVolume() : volume;
    ASSERT_LT(once, volume);
    ASSERT_TRUE(swipeTo(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return mpvVolume() < once; }, 5000));
    const double twice = mpvVolume();
    // Compares step sizes without fixing one: if the first swipe went from 100 to 95, the second
    // has to end at 90, since 100 - 90 is twice 5. The tolerance of 0.5 allows for rounding.
    EXPECT_NEAR(volume - twice, 2 * (volume - once), 0.5) << "two equal steps";
    ASSERT_TRUE(swipeTo(2));
    ASSERT_TRUE(QTest::qWaitFor([&] { return mpvVolume() > twice; }, 5000));
    EXPECT_NEAR(mpvVolume(), once, 0.5) << "one step back up";

    // The play page's tap pauses mpv, the next tap resumes it.
    QQuickItem *playPage = shown(root, QStringLiteral("swipePlayPager"));
    tapItem(qml.window, playPage);
    // mpv reports the flag as "yes" or "no". Asking mpv shows that the tap reached the player and
    // did not merely change the button.
    ASSERT_TRUE(QTest::qWaitFor([&] { return mpvPause() == u"yes"; }, 5000));
    tapItem(qml.window, playPage);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mpvPause() == u"no"; }, 5000));

    // The queue button opens the queue, whatever it holds.
    tapItem(qml.window, shown(root, QStringLiteral("controlQueueButton")));
    EXPECT_TRUE(dialogs->hasContent());
    EXPECT_TRUE(dialogs->contentUrl().toString().endsWith(u"QueueSheet.qml"));
    // Checked at the end so that it covers the loading and every step above, including bindings
    // that fail only after a tap.
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
}

TEST_F(NowPlayingPage, AQueueRowPlaysItsSongAndTheRemoveButtonTakesOneOut)
{
    QmlHarness qml;
    qml.window.resize(480, 600);
    QQuickItem *sheet = qml.showFilling(QStringLiteral("qrc:/Tonvale/Shell/qml/QueueSheet.qml"));
    ASSERT_NE(sheet, nullptr) << qml.warningText().toStdString();
    qml.grab();
    QQuickItem *root = qml.window.contentItem();
    EXPECT_EQ(textUnder(root, QStringLiteral("queueCount")), u"(12)");

    tapItem(qml.window, shown(root, QStringLiteral("queueRow_4")));
    // The new id alone would not show that the song plays, so the engine has to report it as well.
    // Song 4 is one of those with a cached tone.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return currentId() == u"s004" && engine->isPlaying(); }, 15000))
        << currentId().toStdString();

    QQuickItem *row = shown(root, QStringLiteral("queueRow_5"));
    ASSERT_NE(row, nullptr);
    // Every row may have a button of this name, so the search starts at the row and not at the
    // window.
    tapItem(qml.window, shown(row, QStringLiteral("queueRemoveButton")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return textUnder(root, QStringLiteral("queueCount")) == u"(11)"; }, 5000));
    const QList<AudioInfo> items = manager->queueItems();
    ASSERT_EQ(items.size(), 11);
    // Of 12 entries 11 are left. Song 5 stood at index 5, so song 6 now takes its place, while the
    // playing song at index 4 lies before the gap and stays current.
    EXPECT_EQ(items.at(5).itemId, u"s006") << "the rows after it moved up";
    EXPECT_EQ(currentId(), u"s004");
    qml.screenshot(QStringLiteral("now-playing-queue"));
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
}

TEST_F(NowPlayingPage, ThePanelFitsPortraitAndSmallWindows)
{
    struct Size
    {
        int width, height;
        const char *shot;
        QStringList tabs;
    };
    // The second tab depends on the shape: a large portrait window shows the song there, a large
    // landscape one the lyrics. The small window is neither and needs all three tabs.
    const Size sizes[] = {
        {760, 1000, "now-playing-portrait", {QStringLiteral("Suggestion"), QStringLiteral("Song")}},
        {520, 420, "now-playing-small",
            {QStringLiteral("Suggestion"), QStringLiteral("Song"), QStringLiteral("Lyrics")}},
        {1400, 900, "now-playing-large", {QStringLiteral("Suggestion"), QStringLiteral("Lyrics")}},
    };
    // One page through every size, as a window resized by its user.
    QmlHarness qml;
    QQuickItem *page
        = qml.showFilling(QStringLiteral("qrc:/Tonvale/Pages/qml/now_playing/NowPlayingPage.qml"));
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    qml.grab();
    QQuickItem *root = qml.window.contentItem();
    for (const Size &s : sizes) {
        SCOPED_TRACE(s.shot);
        qml.window.resize(s.width, s.height);
        // The page is given its size directly as well, so its layout does not depend on when the
        // window reports the resize.
        page->setSize(QSizeF(s.width, s.height));
        qml.grab();
        QStringList tabs;
        // Tries all three buttons and skips those that are not shown, so the list holds exactly
        // the visible titles, in order.
        for (int i = 0; i < 3; ++i)
            if (QQuickItem *tab = shown(root, QStringLiteral("nowPlayingTabButton_%1").arg(i)))
                tabs << tab->property("text").toString();
        EXPECT_EQ(tabs, s.tabs);
        QQuickItem *tabBar = shown(root, QStringLiteral("nowPlayingTabBar"));
        ASSERT_NE(tabBar, nullptr);
        EXPECT_EQ(tabBar->property("currentIndex").toInt(), 1) << "the second tab stays chosen";
        QQuickItem *pager = shown(root, QStringLiteral("nowPlayingTabs"));
        ASSERT_NE(pager, nullptr);
        EXPECT_EQ(pager->property("currentIndex").toInt(), 1);
        QQuickItem *controls = shown(root, QStringLiteral("playerControlRow"));
        ASSERT_NE(controls, nullptr);
        const QRectF box
            = controls->mapRectToScene(QRectF(0, 0, controls->width(), controls->height()));
        // The row has to stay between the header of 56 and the lowest 64 of the window, with 1 to
        // spare for rounding. In the window 420 high, that means a top of at least 55 and a bottom
        // of at most 357.
        EXPECT_LE(box.bottom(), s.height - 64 + 1) << "clear of the music bar";
        EXPECT_GE(box.top(), 56 - 1) << "below the header";
        // A narrow row keeps back, play and forward.
        const bool wide = controls->width() > 252;
        EXPECT_EQ(shown(root, QStringLiteral("controlQueueButton")) != nullptr, wide);
        qml.screenshot(QString::fromLatin1(s.shot));
    }
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
}

TEST_F(NowPlayingPage, TheOverlaySlidesBackFromWhereItIsWhenToggledFast)
{
    QmlHarness qml;
    QQuickItem *overlay = qml.showFilling(
        QStringLiteral("qrc:/Tonvale/Pages/qml/now_playing/NowPlayingOverlay.qml"));
    ASSERT_NE(overlay, nullptr) << qml.warningText().toStdString();
    qml.grab();
    EXPECT_FALSE(overlay->isVisible());
    // How far the overlay has slid in: 0 is hidden and 1 fully shown. Read anew at each call,
    // because it changes while the slide runs.
    const auto value = [&] { return overlay->property("shownValue").toDouble(); };

    bar->setNowPlayingPanelShown(true);
    // Catches the slide on its way in. The assertion after it makes sure that it has not arrived
    // yet, since turning round at the end would not test anything.
    ASSERT_TRUE(QTest::qWaitFor([&] { return value() > 0.3; }, 3000));
    ASSERT_LT(value(), 1.0);
    const double turned = value();
    bar->setNowPlayingPanelShown(false);
    QCoreApplication::processEvents();
    // If the slide was at 0.35, one pass of events later it has to be between 0.1 and 0.6. A slide
    // that started over from the fully shown end would be at about 1 and fail.
    EXPECT_NEAR(value(), turned, 0.25) << "the slide turns round where it is";
    EXPECT_GT(value(), 0.0) << "no jump to the end";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay->isVisible(); }, 3000));

    bar->setNowPlayingPanelShown(true);
    // Comparing exactly is right here: the value has to arrive at its end and not just come near
    // it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return value() == 1.0; }, 3000));
    QQuickItem *root = qml.window.contentItem();
    QQuickItem *layer = shown(root, QStringLiteral("nowPlayingOverlayLayer"));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->y(), 0.0);
    EXPECT_NE(shown(root, QStringLiteral("nowPlayingOverlayCover")), nullptr);
    EXPECT_NE(shown(root, QStringLiteral("nowPlayingOverlayLyrics")), nullptr);
    QQuickItem *topBar = shown(root, QStringLiteral("nowPlayingTopBar"));
    ASSERT_NE(topBar, nullptr);
    EXPECT_LT(topBar->mapToScene({0, 0}).x(), 40) << "no room kept for macOS window buttons";
    qml.screenshot(QStringLiteral("now-playing-overlay"));

    // The suggestions replace the cover; hiding the overlay brings the cover back next time.
    tapItem(qml.window, shown(root, QStringLiteral("overlaySuggestions")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return shown(root, QStringLiteral("suggestionList")) != nullptr; }, 3000));
    // The suggestions take the cover's place in the left half and are not laid over it.
    EXPECT_EQ(shown(root, QStringLiteral("nowPlayingOverlayCover")), nullptr);
    qml.screenshot(QStringLiteral("now-playing-overlay-suggestions"));
    tapItem(qml.window, shown(root, QStringLiteral("nowPlayingCloseButton")));
    // The close button acts on the bar at once, so this needs no wait; the overlay itself is still
    // sliding out and does.
    EXPECT_FALSE(bar->nowPlayingPanelShown());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay->isVisible(); }, 3000));
    bar->setNowPlayingPanelShown(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return value() == 1.0; }, 3000));
    EXPECT_NE(shown(root, QStringLiteral("nowPlayingOverlayCover")), nullptr);
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
}

TEST_F(NowPlayingPage, AQueueEntryOfMusicRoamingIsMarkedUntilItPlays)
{
    QList<AudioInfo> items;
    for (int n : {4, 0, 5})
        items << AudioInfo::fromSong(stored.at(n));
    // Songs 0 and 4 are both marked as added by roaming, and song 4 comes first and plays. That
    // gives one roaming entry that plays, one that waits, and song 5 as an ordinary entry.
    items[1].addedByRoaming = true;
    items[0].addedByRoaming = true;
    // A start right after another one may be dropped by the start throttle: asked again then.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The queue is started only while another song is current, so a start that worked is
            // not repeated and its playback not interrupted. SetUp leaves song 0 current, so the
            // first try always starts it.
            if (currentId() != u"s004")
                wait(manager->playQueue(
                    PlayQueue::create(items, 0, QStringLiteral("roaming"), PlayMode::all)));
            return currentId() == u"s004" && engine->isPlaying();
        },
        15000));

    QmlHarness qml;
    qml.window.resize(480, 400);
    ASSERT_NE(qml.showFilling(QStringLiteral("qrc:/Tonvale/Shell/qml/QueueSheet.qml")), nullptr)
        << qml.warningText().toStdString();
    qml.grab();
    QQuickItem *root = qml.window.contentItem();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return textUnder(root, QStringLiteral("queueCount")) == u"(3)"; }, 5000));
    struct Row
    {
        int index;
        bool playingMark, roamingMark;
    };
    // Row 0 came by roaming too, but it plays, so the playing mark takes the place of the roaming
    // mark.
    const Row rows[] = {{0, true, false}, {1, false, true}, {2, false, false}};
    // The sheet hears of the playing state through the player's events, a turn or more after
    // the engine: the rows are read once they have caught up (or the wait runs out).
    static_cast<void>(QTest::qWaitFor(
        [&] {
            // True once every row shows exactly the marks it should; a missing row counts as not
            // ready. The result is dropped because the loop below checks the rows again and names
            // the one that is wrong.
            for (const Row &r : rows) {
                QQuickItem *row = shown(root, QStringLiteral("queueRow_%1").arg(r.index));
                if (!row
                    || (shown(row, QStringLiteral("queuePlayingMark")) != nullptr) != r.playingMark
                    || (shown(row, QStringLiteral("queueRoamingMark")) != nullptr) != r.roamingMark)
                    return false;
            }
            return true;
        },
        5000));
    for (const Row &r : rows) {
        QQuickItem *row = shown(root, QStringLiteral("queueRow_%1").arg(r.index));
        ASSERT_NE(row, nullptr) << r.index;
        EXPECT_EQ(shown(row, QStringLiteral("queuePlayingMark")) != nullptr, r.playingMark)
            << r.index;
        EXPECT_EQ(shown(row, QStringLiteral("queueRoamingMark")) != nullptr, r.roamingMark)
            << r.index;
    }
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
}
