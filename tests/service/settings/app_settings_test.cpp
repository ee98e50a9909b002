/*
 * Checks how the application settings are loaded, upgraded from older stored versions, replaced by
 * fallbacks when unreadable, and saved again. Fixture tests mostly write raw text into a temporary
 * INI file with store, call loadAll, and then look at the groups in memory or at the text on disk.
 * Calling parts->renewSettings plays the part of a restart: memory starts afresh while the files
 * stay, so references taken before it must be fetched again. The last two tests need no fixture
 * and cover the play queue's JSON and the mode of the preferences folder.
 */
#include "service/settings/app_settings.h"

#include "core/log/app_logger.h"
#include "core/secrets/secret_store.h"
#include "core/settings/preferences_store.h"
#include "core/util/qt_timer.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/manual_clock.h"
#include "support/temp_dir.h"

#include <QCoroTask>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include <optional>

#include <sys/stat.h>

namespace {

// Both files lie in a temporary folder made for each test, so no stored value leaks from one test
// into the next.
class AppSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        appLogger().init(true);
        path = dir.filePath(QStringLiteral("preferences.ini"));
        parts.emplace(path, dir.filePath(QStringLiteral("secrets.json")));
        connection = QObject::connect(&appLogger(), &AppLogger::output,
            [this](const QStringList &lines) { logged << lines.join('\n'); });
    }
    // The connected lambda holds this, and the logger outlives the fixture, so the connection has
    // to be cut here. It is cut before parts goes, which keeps lines logged while parts is torn
    // down out of logged.
    void TearDown() override
    {
        QObject::disconnect(connection);
        parts.reset();
    }
    // Fixtures go through QSettings itself, so INI quoting is QSettings' own.
    void store(const QString &key, const QVariant &value)
    {
        {
            // The inner scope matters: QSettings writes its pending change when it is destroyed,
            // and the reload below has to find it in the file.
            QSettings settings(path, QSettings::IniFormat);
            settings.setValue(key, value);
        }
        PreferencesStore::instance().reload();
    }
    // Goes around PreferencesStore with a QSettings of its own. A key that is absent gives an
    // empty string, the same as an entry with no text.
    QString storedText(const QString &key)
    {
        return QSettings(path, QSettings::IniFormat).value(key).toString();
    }
    void loadAll() { wait(AppSettings::instance().loadAll()); }
    // One entry of logged holds all lines of one output signal, joined by newlines, and adds at
    // most 1. The text searched for means "reading configuration".
    int readFailures() const
    {
        int n = 0;
        for (const QString &l : logged)
            n += l.contains(QStringLiteral("读取配置 ")) ? 1 : 0;
        return n;
    }

    // Declared first and so destroyed last, after everything that uses files inside it.
    TempDir dir;
    QString path;
    // Optional because it can be built only in SetUp, once path is known.
    std::optional<SettingsParts> parts;
    QStringList logged;
    QMetaObject::Connection connection;
};

// In the oldest layout the server, its two hosts and its login sit inside the library group. The
// load turns apiType 1 into navidrome, and s and t of loginInfo into the salt and token of the
// credential.
const char *versionZeroLibrary = R"({"apiType":1,"mainHost":"http://main.example:4533",
    "bakHost":"http://bak.example","loginInfo":{"s":"salt9","t":"tok9","u":"alice"},
    "username":"alice","password":"s3cret-pw","lastScanTime":"2024-01-02 03:04:05"})";

TEST_F(AppSettingsTest, VersionZeroStoreBecomesOneServerAtVersionThree)
{
    // No version is stored, and the load takes that as version 0.
    store(QStringLiteral("library_settings"), QString::fromUtf8(versionZeroLibrary));
    loadAll();
    AppSettings &s = AppSettings::instance();
    EXPECT_EQ(s.version, 3);
    EXPECT_EQ(storedText(QStringLiteral("version")), QStringLiteral("3"));
    // Has to be an ASSERT, since front() on an empty list is undefined behaviour.
    ASSERT_EQ(s.musicServer.servers().size(), 1u);
    const ServerConfig &config = s.musicServer.servers().front();
    EXPECT_EQ(config.serverType, MusicServerType::navidrome);
    ASSERT_EQ(config.hosts.size(), 2u);
    EXPECT_EQ(config.hosts[0].url, QStringLiteral("http://main.example:4533"));
    EXPECT_FALSE(config.hosts[0].canModify);
    EXPECT_EQ(config.hosts[1].url, QStringLiteral("http://bak.example"));
    const ServerCredential *credential = config.currentCredential();
    ASSERT_TRUE(credential);
    EXPECT_EQ(credential->username, QStringLiteral("alice"));
    EXPECT_EQ(credential->password, QStringLiteral("s3cret-pw"));
    ASSERT_TRUE(credential->navidromeToken);
    EXPECT_EQ(credential->navidromeToken->subsonicSalt, QStringLiteral("salt9"));
    EXPECT_EQ(s.musicServer.currentServerId, config.id);

    // No secret in the file, and the file is owner-only.
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray content = file.readAll();
    // The whole file is searched as raw bytes, so a secret left behind under an old key such as
    // library_settings fails here too.
    for (const char *secret : {"s3cret-pw", "salt9", "tok9"})
        EXPECT_FALSE(content.contains(secret)) << secret;
    // The word struct is required, because stat is also the name of a function. The empty braces
    // zero the fields.
    struct stat info
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // The mask drops the file type bits, leaving 0600: read and write for the owner, nothing for
    // group and others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The next start reads the secrets back from the secret store.
    parts->renewSettings();
    loadAll();
    const ServerCredential *again
        = AppSettings::instance().musicServer.servers().front().currentCredential();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->password, QStringLiteral("s3cret-pw"));
    EXPECT_EQ(again->navidromeToken->subsonicToken, QStringLiteral("tok9"));
    // Version 3 is stored by now, so the upgrade from version 0 must not run again; a repeat could
    // add the same server twice.
    EXPECT_EQ(AppSettings::instance().musicServer.servers().size(), 1u);
}

// The same old data is loaded from four starting versions, and each column shows whether one step
// ran. The server is taken over only from 0, the album song sort is reset from 0 and 1, and the
// lyric colour is cleared from 0, 1 and 2. Starting at 2, for example, the stored sort 7 survives
// as albumAsc but the colour goes.
TEST_F(AppSettingsTest, EachVersionRunsOnlyItsOwnSteps)
{
    struct Case
    {
        int version;
        bool expectServer;
        SortType expectedAlbumSongSort;
        bool lyricColorCleared;
    };
    const Case cases[] = {
        {0, true, SortType::trackAsc, true},
        {1, false, SortType::trackAsc, true},
        {2, false, SortType::albumAsc, true},
        {3, false, SortType::albumAsc, false},
    };
    for (const Case &c : cases) {
        // Each case needs an empty file. The server that case 0 saves would otherwise still be
        // found in case 1, which expects none.
        QFile::remove(path);
        PreferencesStore::instance().open(path);
        parts->renewSettings();
        store(QStringLiteral("library_settings"), QString::fromUtf8(versionZeroLibrary));
        store(QStringLiteral("sort_type_settings"), QStringLiteral(R"({"albumSongSortType":7})"));
        store(QStringLiteral("theme_settings"),
            QStringLiteral(R"({"playingLyricColor":4294967295})"));
        // Version 0 is expressed by leaving the key out, as in the test above.
        if (c.version > 0)
            store(QStringLiteral("version"), c.version);
        loadAll();
        const AppSettings &s = AppSettings::instance();
        EXPECT_EQ(s.version, 3) << c.version;
        EXPECT_EQ(s.musicServer.servers().size(), c.expectServer ? 1u : 0u) << c.version;
        EXPECT_EQ(s.sort.albumSongSortType, c.expectedAlbumSongSort) << c.version;
        EXPECT_EQ(!s.theme.playingLyricColor.value().has_value(), c.lyricColorCleared) << c.version;
    }
}

// Each row breaks or empties one group. An enum number out of range, a value of the wrong type or
// cut-off JSON costs one log line, while null and an empty text count as nothing stored and stay
// silent.
TEST_F(AppSettingsTest, BrokenGroupFallsBackWithOneLogLineAndNullOrEmptyWithout)
{
    struct Case
    {
        const char *key;
        const char *text;
        int lines;
    };
    const Case cases[] = {
        {"sort_type_settings", R"({"songListSongSortType":22})", 1},
        {"theme_settings", R"({"themeType":4})", 1},
        {"player_settings", R"({"longAudioSpeed":"fast"})", 1},
        {"network", R"({"proxyAddress":"h:1"})", 1},
        {"other", R"({"language":5})", 1},
        {"gesture_settings", "{broken", 1},
        {"lyrics", "null", 0},
        {"transform_settings", "", 0},
    };
    for (const Case &c : cases) {
        parts->renewSettings();
        store(QString::fromLatin1(c.key), QString::fromUtf8(c.text));
        // At version 3 no upgrade step runs, so none can rewrite the group under test.
        store(QStringLiteral("version"), 3);
        // Cleared right before the load, so only lines from this case are counted.
        logged.clear();
        loadAll();
        // Pending events and the logger's own buffer are emptied before the count, so a line that
        // arrives late is not missed or charged to the next case.
        QCoreApplication::processEvents();
        appLogger().flush();
        EXPECT_EQ(readFailures(), c.lines) << c.key << " " << c.text;
        // the stored text stays until the next save of that group
        EXPECT_EQ(storedText(QString::fromLatin1(c.key)), QString::fromUtf8(c.text)) << c.key;
        // Empties the group again. A broken text left here would fail in the following cases too
        // and raise their counts.
        store(QString::fromLatin1(c.key), QString());
    }
    const AppSettings &s = AppSettings::instance();
    // The sort group was emptied after the first case, so the last load must have given it plain
    // defaults.
    EXPECT_EQ(s.sort, SortSettings{});
}

// Two kinds of fallback meet here. A field missing from a stored group can read differently from a
// group that is not stored at all: a missing play mode is shuffle, but with no group every mode
// checked is all. Other rows show a bad field replaced alone, without a log line and without
// losing its neighbours.
TEST_F(AppSettingsTest, GroupEdgeCasesReadAsTheirFallbacks)
{
    struct Case
    {
        const char *name;
        const char *key;
        const char *text; // null: nothing stored under the key
        std::function<bool(const AppSettings &)> holds;
    };
    const Case cases[] = {
        {"a missing play mode reads as shuffle", "play_mode_settings",
            R"({"loopMode":true,"allSong":2})",
            [](const AppSettings &s) {
                // The stored 2 is PlayMode::one; artistSong is absent from the text and so takes
                // the shuffle fallback.
                return s.playMode.allSong == PlayMode::one
                    && s.playMode.artistSong == PlayMode::shuffle && s.playMode.loopMode.value();
            }},
        {"no play modes stored: every list plays all", "play_mode_settings", nullptr,
            [](const AppSettings &s) {
                return s.playMode.artistSong == PlayMode::all
                    && s.playMode.allSong == PlayMode::all;
            }},
        {"gapless mode matches its name in capitals, the audio format only exactly",
            "player_settings", R"({"mpvGaplessMode":"YES","mpvAudioFormat":"U8"})",
            [](const AppSettings &s) {
                // "YES" still finds yes, but "U8" equals no format name exactly, so the format
                // falls back to s16.
                return s.player.mpvGaplessMode == MpvGaplessMode::yes
                    && s.player.mpvAudioFormat == MpvAudioFormat::s16;
            }},
        {"long audio speed as an integer", "player_settings", R"({"longAudioSpeed":2})",
            [](const AppSettings &s) { return s.player.longAudioSpeed == 2.0; }},
        {"long audio speed as a text", "player_settings", R"({"longAudioSpeed":"1.5"})",
            [](const AppSettings &s) { return s.player.longAudioSpeed == 1.5; }},
        {"a scan time that is no date", "library_settings",
            R"({"apiType":0,"lastScanTime":"yesterday","songCount":12})",
            [](const AppSettings &s) {
                // Only the unreadable date is dropped; songCount from the same text survives.
                return !s.library.value().lastScanTime && s.library.value().songCount == 12;
            }},
        {"picture-in-picture lyrics 7 reads as closed and keeps the rest", "lyrics",
            R"({"pipLyrics":7,"overlayLyricsFontSize":20,"ignoreShortLyrics":true})",
            [](const AppSettings &s) {
                return s.lyrics.pipLyrics == IosPipLyricsType::closed
                    && s.lyrics.overlayLyricsFontSize == 20 && s.lyrics.ignoreShortLyrics;
            }},
        {"a stored custom API without target language", "custom_api", R"({"lyricUrl":"http://l"})",
            [](const AppSettings &s) {
                return s.customApi.targetLanguage == TargetLanguage::zhCn;
            }},
        {"no custom API stored", "custom_api", nullptr,
            [](const AppSettings &s) {
                return s.customApi.targetLanguage == TargetLanguage::enUs;
            }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        parts->renewSettings();
        // A null text writes an empty entry instead of removing the key, which the load treats as
        // nothing stored.
        store(QString::fromLatin1(c.key), c.text ? QString::fromUtf8(c.text) : QString());
        store(QStringLiteral("version"), 3);
        logged.clear();
        loadAll();
        QCoreApplication::processEvents();
        appLogger().flush();
        // Unlike the broken groups of the previous test, none of these cases may log a read
        // failure.
        EXPECT_EQ(readFailures(), 0);
        EXPECT_TRUE(c.holds(AppSettings::instance()));
        store(QString::fromLatin1(c.key), QString());
    }
}

// The entry with serverType 9 is left out, and servers 1 and 3 keep their stored order.
TEST_F(AppSettingsTest, OneUnreadableServerIsSkippedTheOthersSurvive)
{
    store(QStringLiteral("version"), 3);
    store(QStringLiteral("music_server"), QStringLiteral(R"({"deviceId":"d","clientName":"Old",
        "clientVersion":"0.1","device":"Mac","deviceName":"box","servers":[
        {"id":"1","serverType":0,"username":"a","credentials":[{"username":"a"}]},
        {"id":"2","serverType":9,"username":"b"},
        {"id":"3","serverType":4,"username":"c","credentials":[{"username":"c"}]}]})"));
    loadAll();
    const MusicServerSettings &m = AppSettings::instance().musicServer;
    ASSERT_EQ(m.servers().size(), 2u);
    EXPECT_EQ(m.servers()[0].id, QStringLiteral("1"));
    EXPECT_EQ(m.servers()[1].id, QStringLiteral("3"));
    // The stored text names no current server, so the first readable one is chosen.
    EXPECT_EQ(m.currentServerId, QStringLiteral("1"));
    // The stored client name "Old" is not taken over, whereas the stored device id is kept.
    EXPECT_EQ(m.clientName, QStringLiteral("Tonvale"));
    EXPECT_EQ(m.deviceId, QStringLiteral("d"));
}

// Changes at least one field in each group listed, saves, restarts and compares. Saving works
// group by group, so a new group needs its assignment, its save call and a place in both tuples,
// at the same position.
TEST_F(AppSettingsTest, EveryGroupSavesAndReloadsEqual)
{
    store(QStringLiteral("version"), 3);
    loadAll();
    AppSettings &s = AppSettings::instance();
    s.transform.ngOnlineAudioQuality = AudioQuality::higher;
    s.transform.lastDownloadPath = QStringLiteral("/music");
    s.playMode.loopMode = true;
    s.playMode.artistSong = PlayMode::one;
    s.sort.genreSortType = SortType::trackDesc;
    s.player.longAudioSpeed = 1.0;
    s.player.mpvGaplessMode = MpvGaplessMode::yes;
    s.player.mpvAudioFormat = MpvAudioFormat::float_;
    s.gesture.doubleTapBarLyric = true;
    s.customApi.lyricUrl = QStringLiteral("http://lyrics");
    s.customApi.translationAppKey = QStringLiteral("baidu-key-123");
    s.customContent.hitokotoForList = QStringList{QStringLiteral("a")};
    s.theme.playingLyricTextSize = 18.5;
    s.dataFetch.lastFetchTimeOfFavorite = QDateTime::fromSecsSinceEpoch(1700000000);
    s.replayGain.preAmplification = -3.0;
    s.windowFrame.width = 1000.0;
    s.desktop.systemHotkeyActions = {HotKeyAction::playOrPause, HotKeyAction::closeWindow};
    s.personalization.rewindSeconds = 30;
    s.lyrics.pipLyrics = IosPipLyricsType::doubleLine;
    s.other.language = QStringLiteral("fr");
    s.network.enableProxy = true;
    s.saveTransformSettings();
    s.savePlayModeSettings();
    s.saveSortSettings();
    s.savePlayerSettings();
    s.saveGestureSettings();
    s.saveCustomApiSettings();
    s.saveCustomContentSettings();
    s.saveThemeSettings();
    s.saveDataFetchSettings();
    s.saveReplayGainSettings();
    s.saveWindowFrameSettings();
    s.saveDesktopSettings();
    s.savePersonalization();
    s.saveLyricsSettings();
    s.saveOtherSettings();
    s.saveNetworkSettings();
    // Lets work that the saves may have posted to the event loop run before the restart.
    QCoreApplication::processEvents();

    // make_tuple copies the groups. References would not do, because s belongs to the settings
    // that renewSettings replaces.
    const auto before = std::make_tuple(s.transform, s.playMode, s.sort, s.player, s.gesture,
        s.customApi, s.customContent, s.theme, s.dataFetch, s.replayGain, s.windowFrame, s.desktop,
        s.personalization, s.lyrics, s.other, s.network);
    AppSettings &r = parts->renewSettings();
    loadAll();
    const auto after = std::make_tuple(r.transform, r.playMode, r.sort, r.player, r.gesture,
        r.customApi, r.customContent, r.theme, r.dataFetch, r.replayGain, r.windowFrame, r.desktop,
        r.personalization, r.lyrics, r.other, r.network);
    EXPECT_TRUE(before == after);
    // Key names, by-name enums and reals with a fraction part in the stored text.
    EXPECT_TRUE(storedText(QStringLiteral("player_settings"))
                    .contains(QStringLiteral(R"("longAudioSpeed":1.0)")));
    EXPECT_TRUE(storedText(QStringLiteral("player_settings"))
                    .contains(QStringLiteral(R"("mpvGaplessMode":"yes")")));
    EXPECT_TRUE(storedText(QStringLiteral("player_settings"))
                    .contains(QStringLiteral(R"("mpvAudioFormat":"float")")));
    EXPECT_TRUE(storedText(QStringLiteral("desktop_settings"))
                    .contains(QStringLiteral(R"(["playOrPause","closeWindow"])")));
    // Sort types are stored as numbers, unlike the enums above, and startsWith also fixes
    // albumSortType as the first key of the text.
    EXPECT_TRUE(storedText(QStringLiteral("sort_type_settings"))
                    .startsWith(QStringLiteral(R"({"albumSortType":1,)")));
    // The app key has to stay out of the preferences text, although its field remains there with
    // an empty value.
    EXPECT_FALSE(
        storedText(QStringLiteral("custom_api")).contains(QStringLiteral("baidu-key-123")));
    EXPECT_TRUE(storedText(QStringLiteral("custom_api"))
                    .contains(QStringLiteral(R"("translationAppKey":"")")));
}

// Two waits are at work: a save waits 1000 ms after the last request, and two writes lie at least
// 10000 ms apart. With a write at 0 and another save at 3000, the second is put off by 10000 -
// 3000 = 7000 ms.
TEST_F(AppSettingsTest, LastPlaylistSaveInsideTheWindowIsPostponedNotDropped)
{
    ManualClock clock;
    auto debounce = std::make_unique<ManualTimer>();
    auto window = std::make_unique<ManualTimer>();
    // setTiming takes ownership of the timers, so these raw pointers are kept to fire them by
    // hand. They are valid until setTiming is called again.
    ManualTimer *d = debounce.get();
    ManualTimer *w = window.get();
    AppSettings &s = AppSettings::instance();
    s.setTiming(&clock, std::move(debounce), std::move(window));
    qint64 position = 1000;
    // position is captured by reference, so each call of the source reports its value at that
    // moment.
    s.setCurrentQueueSource([&] {
        return std::optional(SavedPlayQueue::create(
            3, 1, QStringLiteral("q"), PlayMode::one, {}, std::nullopt, position));
    });

    s.scheduleLastPlaylistSave();
    s.scheduleLastPlaylistSave(); // restarts the wait
    EXPECT_EQ(d->delayMs(), 1000);
    d->fire();
    // No earlier write holds this one back, so it reaches the store as soon as the timer fires.
    EXPECT_EQ(AppSettings::readLastPlaylist()->position, 1000);

    clock.advanceMs(3000);
    position = 4000; // the last position before quitting
    s.saveLastPlaylist();
    // The direct save writes nothing yet: the store still has 1000, and the window timer now
    // carries the request.
    EXPECT_EQ(AppSettings::readLastPlaylist()->position, 1000);
    ASSERT_TRUE(w->isActive());
    EXPECT_EQ(w->delayMs(), 7000);
    // The clock and the timer are moved separately. Firing without advancing the clock would leave
    // the time since the first write at 3000 ms, still inside the window.
    clock.advanceMs(7000);
    w->fire();
    const auto saved = AppSettings::readLastPlaylist();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->position, 4000);
    EXPECT_EQ(saved->playMode, PlayMode::one);
    // Pins the exact text: PlayMode::one is stored as 2, an absent pageInfo as null, and the first
    // argument of create, 3, does not appear.
    EXPECT_EQ(storedText(QStringLiteral("last_playlist")),
        QStringLiteral(
            R"({"id":"q","currentIndex":1,"position":4000,"playMode":2,"pageInfo":null})"));
    // The clock is a local variable, so the settings must let go of its address before the test
    // returns. This also ends the life of the timers behind d and w.
    s.setTiming(nullptr, std::make_unique<QtTimer>(), std::make_unique<QtTimer>());
}

// A missing playMode reads as shuffle and a null currentIndex is accepted, but an unknown mode or
// a wrong type rejects the whole queue. The text "5" is not converted to a number. In unreadable
// rows the mode column is never compared.
TEST(PlayQueueJson, ReadingRules)
{
    struct Case
    {
        const char *text;
        bool readable;
        PlayMode mode;
    };
    const Case cases[] = {
        {R"({"id":"a","position":5})", true, PlayMode::shuffle},
        {R"({"id":"a","position":5,"playMode":2,"currentIndex":null})", true, PlayMode::one},
        {R"({"id":"a","position":5,"playMode":3})", false, PlayMode::all},
        {R"({"id":1,"position":5})", false, PlayMode::all},
        {R"({"id":"a","position":"5"})", false, PlayMode::all},
    };
    for (const Case &c : cases) {
        try {
            // A rejected text throws here and skips the checks below. If a text meant to be
            // rejected is read after all, the next line reports it.
            const SavedPlayQueue q = SavedPlayQueue::fromJson(Json::parse(c.text));
            EXPECT_TRUE(c.readable) << c.text;
            EXPECT_EQ(q.playMode, c.mode) << c.text;
            // An absent pageInfo becomes an empty object, not null.
            EXPECT_EQ(q.pageInfo, Json::object()) << c.text;
        } catch (const SettingsReadError &) {
            EXPECT_FALSE(c.readable) << c.text;
        }
    }
}

} // namespace

// The folder of the preferences is the owner's alone, also when it existed before the first
// start with the usual mode; a new one is made so.
TEST(PreferencesFolder, AFolderThatExistsBecomesTheOwnersOnly)
{
    TempDir dir;
    const QString existing = dir.filePath(QStringLiteral("config/Tonvale"));
    ASSERT_TRUE(QDir().mkpath(existing));
    // The mode is set explicitly, because what mkpath gives depends on the umask of the process.
    ASSERT_EQ(::chmod(QFile::encodeName(existing).constData(), 0755), 0);
    const QString fresh = dir.filePath(QStringLiteral("fresh/Tonvale"));
    // Only existing has been created so far; for fresh, open has to make both missing levels
    // itself.
    for (const QString &folder : {existing, fresh}) {
        // A store of its own for each folder, so the shared instance is not touched.
        PreferencesStore store;
        ASSERT_TRUE(store.open(folder + QStringLiteral("/preferences.ini")));
        struct stat info
        {
        };
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
        // For the existing folder 0755 must become 0700: group and others lose read and search,
        // the owner keeps everything.
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder.toStdString();
    }
}
