/*
 * Checks how a playable item is derived from a song record. A table of paths and suffixes goes
 * through safeAudioSuffix, a record with local state goes through AudioInfo::fromSong, and an item
 * made by fromSong is turned into a cover reference by forQueueItem. The tests share no state:
 * each builds its own input.
 */
#include "playback/audio_info.h"

#include "playback_fixtures.h"

#include <gtest/gtest.h>

namespace {

TEST(AudioInfoTest, SuffixIsTheLastComponentsSafeExtension)
{
    struct Case
    {
        const char *name;
        std::optional<QString> path;
        std::optional<QString> suffix;
        const char *expected;
    };
    // The path's extension comes first, then the own suffix, then mp3. A candidate that is refused
    // falls through to the next one: "a.abcdefghijk" has eleven characters after the dot and no
    // own suffix, so it ends as mp3, while the ten of "a.abcdefghij" are still accepted.
    const Case cases[] = {
        {"extension of the path", QStringLiteral("/m/a.b/song.flac"), QStringLiteral("mp3"),
            "flac"},
        {"dot only in a folder name", QStringLiteral("/m/v1.0/song"), QStringLiteral("ogg"), "ogg"},
        {"no dot at all", QStringLiteral("song"), std::nullopt, "mp3"},
        {"no path, own suffix", std::nullopt, QStringLiteral("opus"), "opus"},
        {"nothing", std::nullopt, std::nullopt, "mp3"},
        {"path escaping the folder", QStringLiteral("/m/x.mp3/../../etc"), std::nullopt, "mp3"},
        {"extension with a separator", QStringLiteral("a.fl\\..\\x"), QStringLiteral("m4a"), "m4a"},
        {"too long", QStringLiteral("a.abcdefghijk"), std::nullopt, "mp3"},
        {"unsafe own suffix", std::nullopt, QStringLiteral("../mp3"), "mp3"},
        {"ten characters", QStringLiteral("a.abcdefghij"), std::nullopt, "abcdefghij"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(safeAudioSuffix(c.path, c.suffix), QString::fromLatin1(c.expected)) << c.name;
}

TEST(AudioInfoTest, FromSongFillsDefaultsAndLocalState)
{
    SongRecord song = songRecord(1, QString());
    song.suffix.reset();
    LocalSongInfo local;
    local._id = song._id;
    local.cachedFilePath = QStringLiteral("s1.flac");
    local.lyricOffset = 250;
    local.savedLyrics = QStringLiteral("[00:01.00]saved");
    song.lyric = QStringLiteral("[00:01.00]own");
    song.localInfo = local;

    const AudioInfo item = AudioInfo::fromSong(song);
    EXPECT_EQ(item.id, song._id);
    EXPECT_EQ(item.itemId, QStringLiteral("s1"));
    EXPECT_EQ(item.artists, QStringLiteral("A/B"));
    EXPECT_EQ(item.year, 1970);
    EXPECT_EQ(item.suffix, QStringLiteral("mp3"));
    EXPECT_EQ(item.coverArtId, song._id); // no cover id of its own
    EXPECT_FALSE(item.starred);
    EXPECT_EQ(item.cachedFilePath, QStringLiteral("s1.flac"));
    EXPECT_EQ(item.artwork.lyricOffsetMs, 250);
    EXPECT_EQ(item.artwork.lyricText, QStringLiteral("[00:01.00]saved"));
    EXPECT_FALSE(item.directUrl);

    // Saved lyrics win only while they hold text: with an empty string in their place, the song's
    // own lyric is used.
    song.localInfo->savedLyrics = QString();
    EXPECT_EQ(AudioInfo::fromSong(song).artwork.lyricText, QStringLiteral("[00:01.00]own"));
}

TEST(AudioInfoTest, CoverOfAQueueItemIsTheAlbumsOnSubsonicOnly)
{
    AudioInfo item = AudioInfo::fromSong(songRecord(2));
    item.path = QStringLiteral("/m/s2.flac");
    const CoverArtRef own = forQueueItem(item);
    EXPECT_EQ(own.coverType, CoverType::song);
    EXPECT_EQ(own.itemId, QStringLiteral("s2"));
    EXPECT_EQ(own.title, QStringLiteral("Song 2"));
    EXPECT_EQ(own.path, QStringLiteral("/m/s2.flac"));
    EXPECT_EQ(own.serverId, QStringLiteral("srv"));

    // Only the server type changes between the two references, so the step from the song's id s2
    // to the album's id al1 depends on it alone. The album reference leaves the title unset.
    item.serverType = enumName(MusicServerType::subsonic);
    const CoverArtRef album = forQueueItem(item);
    EXPECT_EQ(album.coverType, CoverType::album);
    EXPECT_EQ(album.itemId, QStringLiteral("al1"));
    EXPECT_EQ(album.album, QStringLiteral("Album"));
    EXPECT_EQ(album.artist, QStringLiteral("A/B"));
    EXPECT_FALSE(album.title);
}

} // namespace
