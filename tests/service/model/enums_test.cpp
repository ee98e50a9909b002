/*
 * Pins the position, name and text form of chosen enumerators against literals, then checks the
 * lookups that lead back from a position or a name. Enumerators of many types go through the same
 * helper templates, so one table can cover them. Inserting or moving an enumerator ahead of a
 * listed one shifts its position and fails here. Lookups of unknown input must give an empty
 * optional, not a default value.
 */
#include "service/model/enums.h"

#include <gtest/gtest.h>

namespace {

// Stored positions are the stored format: a reordered declaration would silently read old
// settings as other values.
TEST(EnumsTest, StoredPositionsAndNames)
{
    // Holds plain numbers and strings only, so that rows from different enum types fit in one
    // array.
    struct Case
    {
        int position;
        QString name;
        QString text;
        int actualPosition;
        QString actualName;
        QString actualText;
    };
    // The parameter is generic because each row may pass another enum type. The helpers have to be
    // called here, while that type is still known.
    auto row = [](int position, const char *name, auto value) {
        return Case{position, QString::fromLatin1(name), QString(), enumPosition(value),
            enumName(value), enumText(value)};
    };
    // Enumerators such as float_, auto_ and delete_ end in an underscore because the bare words
    // are C++ keywords. The stored name has no underscore.
    const Case cases[] = {
        row(0, "subsonic", MusicServerType::subsonic),
        row(4, "audioStation", MusicServerType::audioStation),
        row(5, "plex", MusicServerType::plex),
        row(3, "low", AudioQuality::low),
        row(4, "higher", AudioQuality::higher),
        row(5, "unknown", AudioQuality::unknown),
        row(3, "opus", AudioFormat::opus),
        row(1, "addTimeDesc", SortType::addTimeDesc),
        row(17, "ratingDesc", SortType::ratingDesc),
        row(21, "trackDesc", SortType::trackDesc),
        row(11, "trackNumber", Sort::trackNumber),
        row(12, "twoFactorRequired", MSExceptionType::twoFactorRequired),
        row(2, "baidu", TranslationType::baidu),
        row(1, "enUs", TargetLanguage::enUs),
        row(4, "completed", DownloadStatus::completed),
        row(2, "one", PlayMode::one),
        row(3, "float", MpvAudioFormat::float_),
        row(0, "auto", MpvAudioOutDriver::auto_),
        row(7, "openAL", MpvAudioOutDriver::openAL),
        row(10, "alsa", MpvAudioOutDriver::alsa),
        row(2, "weak", MpvGaplessMode::weak),
        row(3, "transitioning", NativePlaybackState::transitioning),
        row(11, "closeWindow", HotKeyAction::closeWindow),
        row(3, "systemTheme", ThemeType::systemTheme),
        row(1, "blur", MusicControllerStyle::blur),
        row(1, "square", AlbumCoverStyle::square),
        row(1, "album", HomeSuggestionType::album),
        row(3, "zhHant", AppLanguage::zhHant),
        row(3, "delete", AppMenuType::delete_),
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(c.actualPosition, c.position);
        EXPECT_EQ(c.actualName, c.name);
        // Checks only the end of the text, for example ".plex". The type name in front is covered
        // by the next test.
        EXPECT_TRUE(c.actualText.endsWith(QLatin1Char('.') + c.name));
    }
}

TEST(EnumsTest, TextFormIsTypeDotName)
{
    EXPECT_EQ(
        enumText(MusicServerType::audioStation), QStringLiteral("MusicServerType.audioStation"));
    EXPECT_EQ(enumText(MpvAudioFormat::float_), QStringLiteral("MpvAudioFormat.float"));
    EXPECT_EQ(enumText(SortType::addTimeDesc), QStringLiteral("SortType.addTimeDesc"));
}

TEST(EnumsTest, FromPositionAndNameRoundTripAndRejectUnknown)
{
    // Goes through the declared values, so a newly added server type is covered without a change
    // here.
    for (MusicServerType type : enumValues<MusicServerType>()) {
        EXPECT_EQ(enumFromPosition<MusicServerType>(enumPosition(type)), type);
        EXPECT_EQ(enumFromName<MusicServerType>(enumName(type)), type);
    }
    EXPECT_EQ(enumFromPosition<SortType>(1), SortType::addTimeDesc);
    // AudioQuality::unknown sits at 5, so 6 is the first position past the end.
    EXPECT_EQ(enumFromPosition<AudioQuality>(6), std::nullopt);
    EXPECT_EQ(enumFromPosition<AudioQuality>(-1), std::nullopt);
    // The low 32 bits of 2^40 are all zero. Narrowing to int before the range check would turn it
    // into position 0 and wrongly accept it.
    EXPECT_EQ(enumFromPosition<AudioQuality>(qint64(1) << 40), std::nullopt);
    EXPECT_EQ(enumFromName<MpvAudioFormat>(u"float"), MpvAudioFormat::float_);
    // The C++ spelling is not a stored name, so only "float" is found.
    EXPECT_EQ(enumFromName<MpvAudioFormat>(u"float_"), std::nullopt);
    EXPECT_EQ(enumFromName<MpvGaplessMode>(u"Yes"), std::nullopt);
    EXPECT_EQ(enumFromName<AppLanguage>(u""), std::nullopt);
    // Agrees with trackDesc at position 21, counting from 0. A new sort type changes this number
    // and also needs a row in the SortOption table.
    EXPECT_EQ(enumCount<SortType>(), 22);
    EXPECT_EQ(enumCount<FilterType>(), 18);
}

TEST(EnumsTest, DisplayNames)
{
    // The display name is separate from the stored name "audioStation" and may contain a space.
    EXPECT_EQ(displayName(MusicServerType::audioStation), QStringLiteral("Audio Station"));
    EXPECT_EQ(displayName(MusicServerType::navidrome), QStringLiteral("Navidrome"));
}

} // namespace
