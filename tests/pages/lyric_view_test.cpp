// The synced lyric panel against the real player (libmpv, ao=null): the current line and its
// fill follow the playback position plus the lyric offset, a picked line seeks to the audio
// moment it is shown at, and the view loads with its offset panel.
#include "pages/now_playing/lyric_view_controller.h"

#include "core/event_bus/app_event_bus.h"
#include "core/http/http_client_holder.h"
#include "pages/lyrics/lyric_text_page_controller.h"
#include "pages/lyrics/switch_lyrics_page_controller.h"
#include "store/library_database.h"
#include "store/library_store.h"
#include "store/song_queries.h"
#include "store/tables/local_song_table.h"
#include "store/tables/song_table.h"
#include "support/test_http_server.h"

#include "core/util/current_instance.h"
#include "playback/mpv/mpv_audio_player.h"
#include "playback/native_library.h"
#include "playback/play_queue.h"
#include "playback/player_manager.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/qml_harness.h"
#include "support/temp_dir.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Fired by a test after a run: it arrives after every notice the run fired.
struct LyricViewTestMarker
{
};

// The player's lyric side as the view reads it: one item whose lyric the test sets.
struct LyricViewTestSource final : CurrentLyricsSource
{
    // Tests write to this directly and no notice goes with the change, so a test that alters it
    // under a live view has to settle until the view has read it again.
    std::optional<CurrentLyricsItem> item;
    // Each offset handed over, in call order, so a test can check the steps in between as well as
    // the last value.
    QList<qint64> offsetsSet;
    std::optional<CurrentLyricsItem> currentItem() const override { return item; }
    std::optional<NextLyricsItem> nextItem() const override { return std::nullopt; }
    // The offset is also written back into the item, so the next currentItem() agrees with what
    // was just set. With no item only the call is recorded.
    void setCurrentLyricOffset(qint64 offsetMs) override
    {
        offsetsSet << offsetMs;
        if (item)
            item->lyricOffset = offsetMs;
    }
};

const QString kSyncedLyric = QStringLiteral(
    "[00:00.50]one\n[00:01.50]two\n[00:03.00]three\n[00:05.00]four\n[00:07.00]five");

// Runs a real PlayerManager on a generated tone, while the lyric comes from the test source.
// Positions advance in real time, so tests wait for a state with settle() and do not expect it at
// once.
class LyricViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The check keeps the library from being initialized again for each test that runs in the
        // same process.
        if (!NativeLibrary::isInitialized())
            NativeLibrary::init();
        tone = dir.filePath(QStringLiteral("tone.flac"));
        // The tone is made afresh in the test's own directory, so ffmpeg must be on the path. If
        // it fails, the assertion ends SetUp and the test body does not run.
        QProcess ffmpeg;
        ffmpeg.start(QStringLiteral("ffmpeg"),
            {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
                QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=12"), tone});
        ASSERT_TRUE(ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0);
        PlayerManager::Options options;
        // Only the local type gets an engine; other types get null. The manager owns the player,
        // and the fixture keeps just a raw pointer to it.
        options.playerFactory = [this](PlayerType type, AudioQueueManager *queue,
                                    StopTimer *) -> std::unique_ptr<AudioPlayer> {
            if (type != PlayerType::local)
                return nullptr;
            MpvAudioPlayer::Options mpv;
            // The null output needs no sound device. Untimed, it would run through the tone too
            // fast for a test to catch a single line as the current one.
            mpv.engineOptions = {{"ao", "null"}, {"ao-null-untimed", "no"}}; // in real time
            auto player = std::make_unique<MpvAudioPlayer>(queue, false, false, std::move(mpv));
            engine = player.get();
            return player;
        };
        manager = std::make_unique<PlayerManager>(std::move(options));
        managerSlot.emplace(*manager);
        ASSERT_TRUE(wait(manager->init()));
        // Only the factory sets engine, so null here means that no local player had been built by
        // the end of init().
        ASSERT_NE(engine, nullptr);
        wait(engine->setProperty(QStringLiteral("ao"), QStringLiteral("null")));
    }
    void TearDown() override
    {
        // The slot refers to *manager, so it has to be emptied before the manager is destroyed.
        // Both resets also work when SetUp stopped before creating them.
        managerSlot.reset();
        manager.reset();
    }
    // Starts the tone with the synced lyric and the given starting offset in milliseconds. The
    // item is set before the queue plays, so a view never sees playback without its lyric.
    void play(qint64 lyricOffset = 0)
    {
        AudioInfo song;
        song.id = QStringLiteral("song-1");
        song.itemId = QStringLiteral("s1");
        song.title = QStringLiteral("Tone");
        song.artists = QStringLiteral("Sine");
        song.directUrl = tone;
        song.duration = 12s;
        source.item = CurrentLyricsItem{song.id, splitLyricsTranslation(kSyncedLyric), lyricOffset};
        wait(manager->playQueue(
            PlayQueue::create({song}, 0, QStringLiteral("lyric-view"), PlayMode::all)));
    }
    // Runs the event loop until done() holds or the time is up, and returns whether it held.
    // Blocking without the loop would stop the updates that the condition waits for.
    bool settle(const std::function<bool()> &done, int ms = 10000)
    {
        return QTest::qWaitFor(done, ms);
    }
    // Gives 0 both at the start of the song and when the player has no position.
    qint64 playerMs() const { return manager->position().value_or(0ms).count(); }

    SettingsParts settings;
    TempDir dir;
    QString tone;
    LyricViewTestSource source;
    // Built from source, so it must stay declared after it. Members are destroyed in reverse
    // order, which also ends the slot before the object it refers to.
    CurrentInstance<CurrentLyricsSource> sourceSlot{source};
    // Not owned: it dangles once TearDown has reset the manager.
    MpvAudioPlayer *engine = nullptr;
    std::unique_ptr<PlayerManager> manager;
    // Optional because the manager it refers to exists only from SetUp on.
    std::optional<CurrentInstance<PlayerManager>> managerSlot;
};

} // namespace

TEST(LyricViewTexts, OffsetsAndPickedTimes)
{
    // Offsets are shown in seconds with one decimal, and only negative ones carry a sign.
    EXPECT_EQ(lyricOffsetText(-500), "-0.5s");
    EXPECT_EQ(lyricOffsetText(0), "0.0s");
    EXPECT_EQ(lyricOffsetText(1500), "1.5s");
    EXPECT_EQ(lyricOffsetText(-12000), "-12.0s");
    EXPECT_EQ(pickedLineTimeText(60500), "01:00");
    // Picked times drop the part below a second, so 59999 ms stays at 00:59 and is not rounded up
    // to 01:00.
    EXPECT_EQ(pickedLineTimeText(59999), "00:59");
    // Minutes do not roll over into hours: 3723 s is 62 * 60 + 3, hence 62:03.
    EXPECT_EQ(pickedLineTimeText(3723000), "62:03");
}

TEST_F(LyricViewTest, TheCurrentLineFollowsThePlayerAndItsOffset)
{
    // The view is built before anything plays, so it has to pick up an item that appears later.
    LyricViewController view;
    play();
    ASSERT_TRUE(view.hasItem());
    ASSERT_EQ(view.model().lines().size(), 5);
    // Lines hand over as the audio plays; the fill of the current line grows within it.
    ASSERT_TRUE(settle([&] { return view.currentIndex() == 1; })) << playerMs();
    const double early = view.lineProgress();
    ASSERT_TRUE(settle([&] { return view.currentIndex() == 1 && view.lineProgress() > early; }));
    // No events are processed between the two reads, so the index and the position belong to the
    // same moment.
    EXPECT_EQ(view.currentIndex(), int(view.model().lineAt(view.position())));

    // An offset of 1.5 s shows the lines 1.5 s ahead of the audio, and is handed to the player
    // side at once.
    view.increase();
    // Each press adds 500 ms, so three presses make 1500.
    view.increase();
    view.increase();
    EXPECT_EQ(view.offset(), 1500);
    EXPECT_EQ(view.offsetText(), "1.5s");
    EXPECT_EQ(source.offsetsSet.last(), 1500);
    // The gap should come to about 1500 ms. The 100 ms of slack allows for the view's position
    // having been taken slightly earlier than the player's.
    ASSERT_TRUE(settle([&] { return view.position() - playerMs() >= 1400; }));

    // Picking the line that starts at 5 s seeks to 3.5 s: the audio moment it is shown at.
    EXPECT_EQ(view.seekTimeOf(3), 3500);
    // The text shows the seek time and not the line's own tag: 5000 - 1500 = 3500 ms, cut to
    // 00:03.
    EXPECT_EQ(view.pickedTimeText(3), "00:03");
    view.seekToLine(3);
    // The upper bound leaves room for playback to run on after the seek, yet stays below 5000, so
    // a seek to the unshifted tag would fail here.
    ASSERT_TRUE(settle([&] { return playerMs() >= 3500 && playerMs() < 4500; })) << playerMs();
    ASSERT_TRUE(settle([&] { return view.currentIndex() == 3; }));

    view.decrease();
    view.reset();
    EXPECT_EQ(view.offset(), 0);
    // The list covers the whole test: three increases, one decrease from 1500 to 1000, then the
    // reset, which is handed over like any other offset.
    EXPECT_EQ(source.offsetsSet, (QList<qint64>{500, 1000, 1500, 1000, 0}));
    // A large negative offset keeps the reader at 0, never below.
    for (int i = 0; i < 40; ++i)
        view.decrease();
    ASSERT_TRUE(settle([&] { return view.position() == 0 && view.currentIndex() == 0; }));
}

TEST_F(LyricViewTest, AnUntimedLyricReadsAsTextAndNoLyricSaysSo)
{
    LyricViewController view;
    play();
    // Text without time tags counts as a lyric but yields no timed lines, so the view falls back
    // to plainText().
    source.item->splitLyrics = SplitLyrics{QStringLiteral("just words\nno times"), QString()};
    ASSERT_TRUE(settle([&] { return !view.hasLines() && view.hasLyric(); }));
    EXPECT_EQ(view.plainText(), "just words\nno times");
    // Without a lyric, plainText() returns the placeholder and not an empty string.
    source.item->splitLyrics.reset();
    ASSERT_TRUE(settle([&] { return !view.hasLyric(); }));
    EXPECT_EQ(view.plainText(), "No lyrics");
}

TEST_F(LyricViewTest, TheViewShowsTheFillBandAndTheOffsetPanel)
{
    QmlHarness qml;
    // Here playback starts before the view loads, so the controller must take the offset from an
    // item that is already there.
    play(500);
    QQuickItem *root
        = qml.showFilling(QStringLiteral("qrc:/Tonvale/Pages/qml/now_playing/LyricView.qml"));
    ASSERT_NE(root, nullptr) << qml.warnings.join(u'\n').toStdString();
    auto *controller = root->property("controller").value<LyricViewController *>();
    ASSERT_NE(controller, nullptr);
    EXPECT_EQ(controller->offset(), 500) << "the item's offset";
    ASSERT_TRUE(settle([&] { return controller->currentIndex() >= 1; }));
    qml.grab();
    QQuickItem *band = nullptr;
    // Several items may carry this name, hidden ones included, so the search goes through them all
    // and keeps a visible one.
    for (QQuickItem *b : findItems(root, QStringLiteral("lyricFillBand")))
        if (b->isVisible())
            band = b;
    ASSERT_NE(band, nullptr) << "the current line has its fill band";
    QQuickItem *panel = findItem(root, QStringLiteral("lyricOffsetPanel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisible()) << "past the right edge until opened";
    controller->setPanelVisible(true);
    // The panel counts as open once its right edge lies inside the view. Half a pixel is allowed
    // for fractional positions.
    ASSERT_TRUE(settle([&] { return panel->x() + panel->width() <= root->width() + 0.5; }));
    QQuickItem *increase = findItem(root, QStringLiteral("lyricOffsetIncrease"));
    ASSERT_NE(increase, nullptr);
    // Emits the button's signal directly, so no pointer position is involved. The handler runs
    // within the call, and 500 has become 1000 by the next line.
    QMetaObject::invokeMethod(increase, "clicked");
    EXPECT_EQ(controller->offset(), 1000);
    EXPECT_EQ(
        findItem(root, QStringLiteral("lyricOffsetText"))->property("text").toString(), "1.0s");
    qml.screenshot(QStringLiteral("lyric_view"));
    EXPECT_TRUE(richTextsUnder(root).isEmpty());
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warnings.join(u'\n').toStdString();
    // The test deletes the view itself, while the harness and the fixture's player are still
    // alive.
    delete root;
}

// ---- The lyric text page ----

TEST(LyricTextPageRules, TheTextFollowsTheChoices)
{
    SongRecord song;
    song.lyric = QStringLiteral("[00:02.00]own");
    struct Case
    {
        const char *name;
        std::optional<LocalSongInfo> row;
        // The first field applies the offset and is on by default; the third shows the
        // translation, whose text is the fourth.
        LyricTextChoices choices;
        const char *text;
    };
    // An offset of 500 moves 2.000 s to 1.500 s. The two lines share a tag, as an original and its
    // translation do, and must move together.
    LocalSongInfo shifted;
    shifted.lyricOffset = 500;
    shifted.savedLyrics = QStringLiteral("[00:02.00]saved\n[00:02.00]guardado");
    // A set but empty text differs from an unset one: it hides the song's own lyric.
    LocalSongInfo emptySaved;
    emptySaved.savedLyrics = QString();
    // With no saved lyric the offset applies to the song's own one: 2 s - (-1 s) = 3 s.
    LocalSongInfo offsetOnly;
    offsetOnly.lyricOffset = -1000;
    // Shifted tags come out with three decimals, while unshifted text keeps its stored two, which
    // shows that it was not rewritten.
    const Case cases[] = {
        {"no row: the song's own lyric", std::nullopt, {}, "[00:02.00]own"},
        {"an empty saved lyric counts", emptySaved, {}, ""},
        {"the offset shows every tag earlier", shifted, {},
            "[00:01.500]saved\n[00:01.500]guardado"},
        {"without the offset the stored tags", shifted, {false},
            "[00:02.00]saved\n[00:02.00]guardado"},
        {"a negative offset on the own lyric", offsetOnly, {}, "[00:03.000]own"},
        {"the translation when shown", shifted, {false, false, true, QStringLiteral("[00:04.00]t")},
            "[00:04.00]t"},
        {"an empty translation is not shown", shifted, {false, false, true, QString()},
            "[00:02.00]saved\n[00:02.00]guardado"},
    };
    // The song is reused, so the row is assigned on each turn, also when it is nullopt; otherwise
    // the previous case's row would remain.
    for (const Case &c : cases) {
        song.localInfo = c.row;
        EXPECT_EQ(lyricTextForPage(song, c.choices), QString::fromUtf8(c.text)) << c.name;
    }
}

// Gives each test a fresh library database with one song and its local row, which has an offset of
// 500 ms and no saved lyric.
class LyricTextPageTest : public ::testing::Test
{
protected:
    // The HTTP client is set up once and shared by the tests of this suite, then released after
    // the last of them.
    static void SetUpTestSuite()
    {
        http = std::make_unique<HttpParts>();
        wait(http->get().init({}, QStringLiteral("tonvale/test (Macintosh)")));
    }
    static void TearDownTestSuite() { http.reset(); }
    static inline std::unique_ptr<HttpParts> http;
    void SetUp() override
    {
        db = wait(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db"))));
        library.emplace(db);
        Song s;
        s.serverType = QStringLiteral("subsonic");
        s.serverId = QStringLiteral("srv");
        s.id = QStringLiteral("7");
        s.title = QStringLiteral("晨光");
        s.album = QStringLiteral("早晨");
        s.artists = {QStringLiteral("李明"), QStringLiteral("Ann")};
        s.path = QStringLiteral("/music/a.flac");
        s.type = QStringLiteral("music");
        s.lyric = QStringLiteral("[00:02.00]hello");
        s.computeSortKeys();
        wait(saveSongRecord(songRecordFromSong(s)));
        // Read back because the local row is keyed by the stored record's _id.
        song = *wait(songRecordByItemId(QStringLiteral("srv"), QStringLiteral("7")));
        LocalSongInfo row;
        row._id = song._id;
        row.lyricOffset = 500;
        wait(saveLocalSongInfo(row));
        // The record was read before the row was saved, so the row is attached by hand. The pages
        // under test take the offset from here.
        song.localInfo = row;
    }
    void TearDown() override { library.reset(); }

    SettingsParts parts;
    TempDir dir;
    std::shared_ptr<Database> db;
    std::optional<LibraryParts> library;
    TestHttpServer api;
    SongRecord song;
};

TEST_F(LyricTextPageTest, SavingBakesTheOffsetInAndTellsTheConfirmAddress)
{
    QList<LyricsUpdateEvent> events;
    // The handler writes into events, so the list is declared first and outlives the subscription.
    EventSubscription sub = appEventBus().on<LyricsUpdateEvent>(
        nullptr, [&](const LyricsUpdateEvent &e) { events << e; });
    api.on(QStringLiteral("/confirm"), TestHttpServer::Response{200, "{}", "application/json", {}});
    parts.settings().customApi.lyricConfirmUrl = api.url(QStringLiteral("/confirm")).toString();
    parts.settings().customApi.authentication = QStringLiteral("token-1");

    LyricTextPageController page;
    page.setSong(song);
    // The song's own tag of 2 s less the 500 ms offset.
    EXPECT_EQ(page.text(), "[00:01.500]hello");
    EXPECT_TRUE(wait(page.saveNow()));
    const std::optional<LocalSongInfo> row = wait(findLocalSongInfo(song._id));
    ASSERT_TRUE(row);
    EXPECT_EQ(row->savedLyrics, "[00:01.500]hello");
    EXPECT_FALSE(row->lyricOffset) << "the offset is in the text now: the song plays the same";
    // The text must not shift a second time. Had the row kept its 500 ms, the tag would now read
    // 00:01.000.
    EXPECT_EQ(page.text(), "[00:01.500]hello");
    ASSERT_EQ(events.size(), 1);
    // The middle field is the force flag: false for a save from this page, true when a lyric is
    // chosen on the search page.
    EXPECT_EQ(events[0], (LyricsUpdateEvent{song._id, false, QStringLiteral("[00:01.500]hello")}));
    const QList<TestHttpServer::Request> sent = api.requestsTo(QStringLiteral("/confirm"));
    ASSERT_EQ(sent.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(sent[0].body).object();
    EXPECT_EQ(body.value(QStringLiteral("title")).toString(), QString::fromUtf8("晨光"));
    // Several artists are joined with a slash into one string.
    EXPECT_EQ(body.value(QStringLiteral("artist")).toString(), QString::fromUtf8("李明/Ann"));
    EXPECT_EQ(body.value(QStringLiteral("lyrics")).toString(), "[00:01.500]hello");
    // The setting is sent as it stands, with no scheme word in front.
    EXPECT_EQ(sent[0].header("authorization"), "token-1");

    // A failed confirmation keeps the local save.
    api.on(QStringLiteral("/confirm"), TestHttpServer::Response{500, "no", "text/plain", {}});
    // The first save cleared the offset, so these choices leave the stored text as it was.
    page.toggleSeparateTranslation();
    page.toggleApplyOffset();
    EXPECT_FALSE(wait(page.saveNow()));
    EXPECT_EQ(wait(findLocalSongInfo(song._id))->savedLyrics, "[00:01.500]hello");
    // The update notice goes out for the second save too, although saveNow() returned false.
    EXPECT_EQ(events.size(), 2);
}

TEST_F(LyricTextPageTest, ThePageShowsTheTextAsPlainText)
{
    QmlHarness qml;
    QQuickItem *root
        = qml.showFilling(QStringLiteral("qrc:/Tonvale/Pages/qml/lyrics/LyricTextPage.qml"));
    ASSERT_NE(root, nullptr) << qml.warnings.join(u'\n').toStdString();
    auto *page = root->property("controller").value<LyricTextPageController *>();
    ASSERT_NE(page, nullptr);
    // The markup has to reach the page's text unchanged, as characters to show and not as
    // formatting.
    song.lyric = QStringLiteral("[00:02.00]<b>hello</b>");
    page->setSong(song);
    QQuickItem *body = findItem(root, QStringLiteral("lyricTextBody"));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->property("text").toString(), "[00:01.500]<b>hello</b>");
    EXPECT_FALSE(findItem(root, QStringLiteral("lyricTextSynced"))->isVisible())
        << "not the playing song";
    qml.screenshot(QStringLiteral("lyric_text_page"));
    EXPECT_TRUE(richTextsUnder(root).isEmpty());
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warnings.join(u'\n').toStdString();
    delete root;
}

// ---- The lyric search page ----

TEST_F(LyricTextPageTest, TheChosenLyricIsStoredForcedAndConfirmedWithItsId)
{
    QList<LyricsUpdateEvent> events;
    EventSubscription sub = appEventBus().on<LyricsUpdateEvent>(
        nullptr, [&](const LyricsUpdateEvent &e) { events << e; });
    api.on(QStringLiteral("/confirm"), TestHttpServer::Response{200, "{}", "application/json", {}});
    parts.settings().customApi.lyricConfirmUrl = api.url(QStringLiteral("/confirm")).toString();

    SwitchLyricsPageController page;
    // The query travels as a map, the same form in which the QML page receives it in its
    // arguments.
    page.setQueryMap(LyricsSearchQuery::fromSong(song).toMap());
    EXPECT_EQ(page.title(), QString::fromUtf8("晨光"));
    EXPECT_EQ(page.previewPosition(), 3000) << "the song does not play: the preview stands at 3 s";
    page.save(); // no results: a notice, nothing stored
    EXPECT_EQ(wait(findLocalSongInfo(song._id))->savedLyrics, std::nullopt);

    // The text is stored as given, with no offset worked into its tags. That is why the row keeps
    // its 500 ms here, while the text page clears it.
    wait(page.storeNow(QStringLiteral("[00:01.00]other"), QStringLiteral("lrc-9")));
    EXPECT_EQ(wait(findLocalSongInfo(song._id))->savedLyrics, "[00:01.00]other");
    EXPECT_EQ(wait(findLocalSongInfo(song._id))->lyricOffset, 500) << "the row keeps its offset";
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0], (LyricsUpdateEvent{song._id, true, QStringLiteral("[00:01.00]other")}));
    const QList<TestHttpServer::Request> sent = api.requestsTo(QStringLiteral("/confirm"));
    ASSERT_EQ(sent.size(), 1);
    const QJsonObject body = QJsonDocument::fromJson(sent[0].body).object();
    // The id passed to storeNow() goes to the confirm address along with the song's details.
    EXPECT_EQ(body.value(QStringLiteral("lyricsId")).toString(), "lrc-9");
    EXPECT_EQ(body.value(QStringLiteral("path")).toString(), "/music/a.flac");
}

TEST_F(LyricTextPageTest, TheSearchPageLoadsWithoutAServer)
{
    QmlHarness qml;
    QQuickItem *root = qml.showFilling(
        QStringLiteral("qrc:/Tonvale/Pages/qml/lyrics/SwitchLyricsPage.qml"),
        {{QStringLiteral("arguments"),
            QVariantMap{{QStringLiteral("query"), LyricsSearchQuery::fromSong(song).toMap()}}}});
    ASSERT_NE(root, nullptr) << qml.warnings.join(u'\n').toStdString();
    auto *page = root->property("controller").value<SwitchLyricsPageController *>();
    ASSERT_NE(page, nullptr);
    // Results are checked only once loading has ended, since a list that is still being filled
    // would look empty too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !page->loading(); }, 5000));
    EXPECT_TRUE(page->resultList().isEmpty()) << "no current service: no results";
    EXPECT_EQ(findItem(root, QStringLiteral("switchLyricsTitle"))->property("text").toString(),
        QString::fromUtf8("晨光"));
    qml.screenshot(QStringLiteral("switch_lyrics_page"));
    EXPECT_TRUE(richTextsUnder(root).isEmpty());
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warnings.join(u'\n').toStdString();
    delete root;
}

TEST_F(LyricViewTest, AGeneratedTranslationIsStoredOnlyWhenLinesWereTranslated)
{
    // This fixture has no HTTP client of its own, so the test brings one for its translation
    // requests.
    HttpParts http;
    wait(http.get().init({}, QStringLiteral("tonvale/test (Macintosh)")));
    // A web translation endpoint on the loopback: empty answers until it is switched on.
    TestHttpServer web;
    // The handler reads this by reference on each request, so one server can serve both runs.
    bool answering = false;
    web.on(QStringLiteral("/translate_a/single"),
        [&](const TestHttpServer::Request &r, QHttpServerResponder &&responder) {
            // Decoded fully, so that the echoed source equals the text that was asked for.
            const QString q = r.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
            QJsonArray parts;
            if (answering) {
                // Each part holds the translation first and its source second. For "two" the whole
                // answer is [[["T:two","two"]]], and [[]] while switched off.
                QJsonArray part;
                part.append(QString(QStringLiteral("T:") + q));
                part.append(q);
                parts.append(part);
            }
            QJsonArray answer;
            answer.append(parts);
            TestHttpServer::respond(responder,
                {200, QJsonDocument(answer).toJson(QJsonDocument::Compact), "application/json",
                    {}});
        });
    QList<LyricsUpdateEvent> events;
    EventSubscription sub = appEventBus().on<LyricsUpdateEvent>(
        nullptr, [&](const LyricsUpdateEvent &e) { events << e; });
    CustomApiSettings &api = settings.settings().customApi;
    api.translationType = TranslationType::baidu;
    api.translationAppId = QStringLiteral("app");
    LyricViewController view;
    play();
    EXPECT_FALSE(view.translationAvailable()) << "Baidu without its key";
    // The settings are changed under the live view, and translationAvailable() must follow them
    // without a new view.
    api.translationType = TranslationType::google;
    api.googleTranslateBaseUrl = web.baseUrl();
    ASSERT_TRUE(view.translationAvailable());

    EXPECT_FALSE(wait(view.generateTranslationNow()));
    // The bus delivers in order: a notice fired after the run arrives after any the run fired.
    bool markerArrived = false;
    EventSubscription marker = appEventBus().on<LyricViewTestMarker>(
        nullptr, [&](const LyricViewTestMarker &) { markerArrived = true; });
    appEventBus().fire(LyricViewTestMarker{});
    ASSERT_TRUE(settle([&] { return markerArrived; }));
    EXPECT_TRUE(events.isEmpty()) << "a run that translated nothing stores nothing";

    answering = true;
    EXPECT_TRUE(wait(view.generateTranslationNow()));
    // The notice arrives through the event loop, so it may come after the run has already
    // returned.
    ASSERT_TRUE(settle([&] { return !events.isEmpty(); }));
    EXPECT_TRUE(events[0].force);
    EXPECT_EQ(events[0].songId, "song-1");
    // The translation follows its line under the same tag. The offset is 0, so the time stays 1.5
    // s, though it is written with three decimals.
    EXPECT_TRUE(events[0].lyric.contains(QStringLiteral("[00:01.500]two\n[00:01.500]T:two")))
        << events[0].lyric.toStdString();
}

TEST_F(LyricTextPageTest, TranslatingTwiceOnOnePageAsksTheServiceOnce)
{
    // Counts the requests that reach the server, which tells a fresh translation from a reused
    // one.
    int calls = 0;
    api.on(QStringLiteral("/translate_a/single"),
        [&](const TestHttpServer::Request &r, QHttpServerResponder &&responder) {
            ++calls;
            QJsonArray part;
            part.append(QStringLiteral("hola"));
            part.append(r.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded));
            QJsonArray parts;
            parts.append(part);
            QJsonArray answer;
            answer.append(parts);
            TestHttpServer::respond(responder,
                {200, QJsonDocument(answer).toJson(QJsonDocument::Compact), "application/json",
                    {}});
        });
    LyricTextPageController page;
    page.setSong(song);
    wait(page.translateNow()); // no service chosen: only the notice
    EXPECT_FALSE(page.showTranslation());
    EXPECT_EQ(calls, 0);

    parts.settings().customApi.translationType = TranslationType::google;
    parts.settings().customApi.googleTranslateBaseUrl = api.baseUrl();
    wait(page.translateNow());
    EXPECT_TRUE(page.showTranslation());
    // The translated line carries the shifted tag as well, so it stays paired with the original.
    EXPECT_EQ(page.text(), "[00:01.500]hello\n[00:01.500]hola");
    page.toggleTranslation(); // "Cancel Translate Lyrics"
    EXPECT_EQ(page.text(), "[00:01.500]hello");
    // Hiding the translation does not discard it: this second run shows the kept one again, and
    // the count stays at 1.
    wait(page.translateNow());
    EXPECT_EQ(page.text(), "[00:01.500]hello\n[00:01.500]hola");
    EXPECT_EQ(calls, 1);
}
