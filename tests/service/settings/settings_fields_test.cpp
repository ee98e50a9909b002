// Every settings group of a preferences file written by an earlier version (every field away
// from its default) reads back with each value, and is written back under the same keys, in
// the same order, with the same values: no setting is lost by the group tables.
#include "core/settings/settings_fields.h"
#include "core/settings/settings_io.h"
#include "service/settings/app_settings.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/temp_dir.h"

#include <QCoroTask>
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

// The tests copy and read this fixture but do not write to it, so its texts stay the reference.
const QString kFixture
    = QStringLiteral(TONVALE_TEST_SOURCE_DIR "/service/settings/fixtures/preferences_v3.ini");

// SetUp gives each test its own writable copy of the fixture, and oldTexts keeps the raw text of
// each key from the untouched fixture for comparison after a save.
class SettingsFieldsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        path = dir.filePath(QStringLiteral("preferences.ini"));
        // QFile::copy returns false when the target already exists. A fatal failure in SetUp also
        // keeps the test body from running on a missing file.
        ASSERT_TRUE(QFile::copy(kFixture, path));
        // QFile::copy carries over the permissions of its source, so a read-only fixture would
        // give a copy that the save test could not write to.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        // Built here and not with the fixture because it needs both paths. As a member declared
        // after dir, it is destroyed before dir.
        parts.emplace(path, dir.filePath(QStringLiteral("secrets.json")));
        QSettings old(kFixture, QSettings::IniFormat);
        for (const QString &key : old.allKeys())
            if (key != QLatin1String("version"))
                oldTexts.insert(key, old.value(key).toString());
    }
    // Returns an empty string for a key that is not stored, so a lost group shows up as a
    // difference from its old text.
    QString storedText(const QString &key)
    {
        return QSettings(path, QSettings::IniFormat).value(key).toString();
    }

    TempDir dir;
    QString path;
    std::optional<SettingsParts> parts;
    // Maps each key except version to its stored text; version is checked as a number after
    // loading.
    QMap<QString, QString> oldTexts;
};

} // namespace

TEST_F(SettingsFieldsTest, AFileOfTheEarlierVersionReadsEveryValue)
{
    AppSettings &s = AppSettings::instance();
    wait(s.loadAll());
    EXPECT_EQ(s.version, 3);
    // One field of each rule, spread over the groups.
    EXPECT_TRUE(s.transform.allowMobileStream);
    EXPECT_EQ(s.transform.ngOnlineAudioQuality, AudioQuality::higher);
    EXPECT_EQ(s.transform.autoDownloadSongTypes,
        (QStringList{QStringLiteral("starred_music"), QStringLiteral("frequently_song")}));
    EXPECT_EQ(s.transform.lastDownloadPath, QStringLiteral("/home/ann/音乐"));
    EXPECT_EQ(s.playMode.starredSong, PlayMode::all);
    EXPECT_EQ(s.playMode.localSong, PlayMode::one);
    EXPECT_TRUE(s.playMode.loopMode.value());
    EXPECT_EQ(s.sort.genreSortType, SortType::playTimeDesc);
    EXPECT_EQ(s.library.value().apiType, MusicServerType::audioStation);
    // The expected time is built as local time, so the check does not depend on the time zone of
    // the machine.
    EXPECT_EQ(s.library.value().lastScanTime,
        QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::LocalTime));
    EXPECT_EQ(s.library.value().searchHistory,
        (QStringList{QStringLiteral("周杰伦"), QStringLiteral("Björk")}));
    EXPECT_EQ(s.player.mpvAudioFormat, MpvAudioFormat::float_);
    EXPECT_EQ(s.player.mpvAudioOutDriver, MpvAudioOutDriver::coreAudio);
    EXPECT_EQ(s.player.mpvGaplessMode, MpvGaplessMode::yes);
    EXPECT_DOUBLE_EQ(s.player.longAudioSpeed, 1.25);
    EXPECT_FALSE(s.gesture.enableMusicBarSlideUpGesture);
    EXPECT_EQ(s.customApi.targetLanguage, TargetLanguage::enUs);
    EXPECT_EQ(s.customApi.translationType, TranslationType::baidu);
    EXPECT_EQ(s.customContent.hitokotoForList,
        (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    // 4294901760 is 0xFFFF0000, above the largest signed 32-bit number (2147483647), so the value
    // must travel through a wider type.
    EXPECT_EQ(s.theme.playingLyricColor.value(), 4294901760);
    EXPECT_DOUBLE_EQ(s.theme.playingLyricTextSize.value(), 18.5);
    EXPECT_EQ(s.theme.musicControllerOffset.value(), -12);
    // This time is given as seconds since the epoch, an absolute moment, unlike the local scan
    // time above.
    EXPECT_EQ(s.dataFetch.lastFetchTimeOfFavorite, QDateTime::fromSecsSinceEpoch(1700000000));
    EXPECT_DOUBLE_EQ(s.replayGain.preAmplification, -3.5);
    EXPECT_EQ(s.windowFrame.height, 800.5);
    // Comparing vectors checks the order of the actions as well as their presence.
    EXPECT_EQ(s.desktop.systemHotkeyActions,
        (std::vector{HotKeyAction::playOrPause, HotKeyAction::next, HotKeyAction::closeWindow}));
    EXPECT_EQ(s.personalization.rewindSeconds.value(), 30);
    EXPECT_EQ(s.lyrics.pipLyrics, IosPipLyricsType::doubleLine);
    EXPECT_EQ(s.other.debugMode, true);
    EXPECT_EQ(s.other.language, QStringLiteral("zh_Hant"));
    EXPECT_EQ(s.network.proxyAddress, QStringLiteral("127.0.0.1:8080"));
}

TEST_F(SettingsFieldsTest, EveryGroupIsWrittenBackAsTheEarlierVersionWroteIt)
{
    AppSettings &s = AppSettings::instance();
    // Loading must come before the overwriting below, otherwise the values to be saved would
    // already be gone from the file.
    wait(s.loadAll());
    // Overwritten with something else first, so only the save below can bring the text back.
    for (const QString &key : oldTexts.keys())
        saveSettings(key, Json::object());
    // The custom API settings are saved by a call of their own in addition to the loop over the
    // groups.
    s.forEachGroup([](auto &group) { AppSettings::saveGroup(group); });
    s.saveCustomApiSettings();
    // Delivers events already posted to the application before the stored texts are compared.
    QCoreApplication::processEvents();
    // Guards the loop below, which would pass without checking anything if the fixture yielded no
    // keys.
    ASSERT_EQ(oldTexts.size(), 17);
    for (auto it = oldTexts.cbegin(); it != oldTexts.cend(); ++it)
        EXPECT_EQ(storedText(it.key()), it.value()) << it.key().toStdString();
}

// Works on fromJson alone, with no file or loaded settings, so it needs no fixture.
TEST(SettingsFieldRules, MissingMembersKeepTheDefaultOrTheirOwnValueAndBadOnesFail)
{
    // A stored object without any member: the default object, except where a field reads
    // another value when missing.
    const PlayModeSettings modes = PlayModeSettings::fromJson(Json::object());
    // allSong has two starting values: a fresh object holds all, while an object read without that
    // member holds shuffle. Both are pinned because merging them would change what an incomplete
    // file means.
    EXPECT_EQ(PlayModeSettings{}.allSong, PlayMode::all);
    EXPECT_EQ(modes.allSong, PlayMode::shuffle);
    EXPECT_EQ(modes.artistSong, PlayMode::shuffle);
    EXPECT_EQ(CustomApiSettings::fromJson(Json::object()).targetLanguage, TargetLanguage::zhCn);
    EXPECT_TRUE(ThemeSettings::fromJson(Json::object()) == ThemeSettings{});
    // Capital letters in "YES" still read as yes, and the unknown audio format "x" does not make
    // the whole read fail.
    EXPECT_TRUE(
        PlayerSettings::fromJson(Json::parse(R"({"mpvGaplessMode":"YES","mpvAudioFormat":"x"})"))
            .mpvGaplessMode
        == MpvGaplessMode::yes);

    struct Case
    {
        const char *json;
        bool readable;
    };
    const Case network[]{
        {R"({"enableProxy":true})", true},
        {R"({"proxyAddress":"h:1"})", false}, // a strict member missing
        {R"({"enableProxy":"yes"})", false}, // a member of another type
    };
    // Only SettingsReadError counts as unreadable; an exception of another type leaves the test
    // and fails it.
    for (const Case &c : network) {
        bool read = true;
        try {
            NetworkSettings::fromJson(Json::parse(c.json));
        } catch (const SettingsReadError &) {
            read = false;
        }
        EXPECT_EQ(read, c.readable) << c.json;
    }
    // An unknown sort number such as 99 fails the read of the whole group, unlike the lenient
    // enums before and after it.
    EXPECT_THROW(SortSettings::fromJson(Json::parse(R"({"albumSortType":99})")), SettingsReadError);
    // The picture-in-picture mode reads anything unknown as closed.
    EXPECT_EQ(LyricsSettings::fromJson(Json::parse(R"({"pipLyrics":9})")).pipLyrics,
        IosPipLyricsType::closed);
    // The text "1" is not taken as the number 1: a value of the wrong type also ends up as closed.
    EXPECT_EQ(LyricsSettings::fromJson(Json::parse(R"({"pipLyrics":"1"})")).pipLyrics,
        IosPipLyricsType::closed);
}
