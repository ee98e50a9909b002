/*
 * Checks the value rules of the music model types: which fields decide equality and hashing, how
 * sort keys and index letters come out of mixed Chinese and Latin text, the exact text and JSON
 * forms, and the choices that depend on the server type. Songs mostly come from one helper that
 * fills the origin, names and sort keys, after which a test changes just the field it is about.
 * The tests share no mutable state, so they can run in any order. Many expectations are whole
 * strings, so a changed separator or field order fails them.
 */
#include "service/model/cover_art_ref.h"
#include "service/model/entities.h"
#include "service/model/list_filter.h"
#include "service/model/pair.h"
#include "service/model/song_record.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

// Album artists, cover id and path stay unset here, and later tests rely on that. The origin
// matters too: together with the id it produces the row key navidrome_srv1_1.
Song makeSong(const QString &id, const QString &title)
{
    Song song;
    song.setOrigin(MusicServerType::navidrome, QStringLiteral("srv1"));
    song.id = id;
    song.title = title;
    song.album = QStringLiteral("七里香");
    song.artists = {QStringLiteral("周杰伦"), QStringLiteral("B")};
    song.albumId = QStringLiteral("al1");
    return song.computeSortKeys();
}

// Title and play count differ between a and b, yet they stay equal and hash alike; a different id
// is enough to separate two songs.
TEST(EntitiesTest, SongEqualityIsByIdAndClass)
{
    const Song a = makeSong(QStringLiteral("1"), QStringLiteral("One"));
    Song b = makeSong(QStringLiteral("1"), QStringLiteral("Other title"));
    b.playCount = 9;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, makeSong(QStringLiteral("2"), QStringLiteral("One")));

    const SongRecord record(a);
    EXPECT_FALSE(a == record);
    EXPECT_FALSE(record == a);
    // Both operands now have static type Song, but the object behind the reference is still a
    // SongRecord. Equality therefore has to look at the run-time type, or this comparison would
    // match on the id.
    const Song &sliced = record;
    EXPECT_FALSE(sliced == a);
    EXPECT_EQ(record._id, QStringLiteral("navidrome_srv1_1"));
}

// The sync value and the starred time are ignored, since both records derive the same row key from
// the same origin and id.
TEST(EntitiesTest, SongRecordEqualityAndHashFollowRowKey)
{
    SongRecord a(makeSong(QStringLiteral("1"), QStringLiteral("One")), std::nullopt,
        QStringLiteral("sync1"));
    SongRecord b(makeSong(QStringLiteral("1"), QStringLiteral("One")), std::nullopt,
        QStringLiteral("sync2"));
    b.starred = QDateTime::currentDateTime();
    EXPECT_EQ(a, b); // same row, so equal, and so the hash must agree
    EXPECT_EQ(qHash(a), qHash(b));
    // Passing a key explicitly replaces the derived one, so a copy of the same song becomes a
    // different row.
    const SongRecord other(a, QStringLiteral("custom"));
    EXPECT_NE(a, other);
    EXPECT_EQ(other._id, QStringLiteral("custom"));
}

TEST(EntitiesTest, RecordsCopyAndCompareByValue)
{
    Album album;
    album.setOrigin(MusicServerType::subsonic, QStringLiteral("s"));
    album.id = QStringLiteral("a1");
    album.title = QStringLiteral("Title");
    album.computeSortKeys();
    Album copy = album;
    EXPECT_EQ(copy, album);
    // Unlike Song, an Album with an unchanged id stops being equal once another field, here the
    // song count, differs.
    copy.songCount = 3;
    EXPECT_NE(copy, album);

    Artist artist;
    artist.itemId = QStringLiteral("ar1");
    // The list is built from a copy taken before the assignment, so the nested artist has no
    // similar artists itself and the nesting ends after one level.
    artist.similarArtists = QList<Artist>{artist};
    Artist artistCopy = artist;
    EXPECT_EQ(artistCopy, artist);
    // Editing the nested artist must leave the original untouched and still be noticed, so
    // equality has to descend into the list.
    artistCopy.similarArtists->first().name = QStringLiteral("x");
    EXPECT_NE(artistCopy, artist);

    Playlist playlist;
    playlist.itemId = QStringLiteral("p");
    Playlist playlistCopy = playlist;
    EXPECT_EQ(playlistCopy, playlist);
    playlistCopy.isPublic = true;
    EXPECT_NE(playlistCopy, playlist);

    RadioStation radio{};
    radio.id = QStringLiteral("r");
    EXPECT_EQ(RadioStation(radio), radio);
    MediaFolder folder{};
    folder.id = QStringLiteral("f");
    MediaFolder folderCopy = folder;
    EXPECT_EQ(folderCopy, folder);
    folderCopy.path = QStringLiteral("/music");
    EXPECT_NE(folderCopy, folder);
}

// The two "Rock" genres differ in server, title and counts but share the item id, and that keeps
// them equal with equal hashes. Ordering is a separate matter: it follows the title key, so equal
// genres can still compare as non-zero.
TEST(EntitiesTest, GenreEqualitySortKeyAndJson)
{
    const Genre rock(MusicServerType::subsonic, QStringLiteral("s"), QStringLiteral("Rock"),
        QStringLiteral("Rock"), 10, 2);
    EXPECT_EQ(rock.titleAlpha, QStringLiteral("rock"));
    const Genre same(MusicServerType::navidrome, QStringLiteral("t"), QStringLiteral("Rock"),
        QStringLiteral("Different"));
    EXPECT_EQ(rock, same);
    EXPECT_EQ(qHash(rock), qHash(same));
    // The dump is compared as text, so member order counts. It is not alphabetical, which means
    // toJson needs a JSON type that keeps insertion order. The sort key is left out.
    EXPECT_EQ(rock.toJson().dump(),
        R"({"serverType":"subsonic","serverId":"s","sectionId":"default","itemId":"Rock",)"
        R"("title":"Rock","songCount":10,"albumCount":2})");
    const Genre pop(MusicServerType::subsonic, QStringLiteral("s"), QStringLiteral("流行"),
        QStringLiteral("流行"));
    EXPECT_EQ(pop.titleAlpha, QStringLiteral("lx"));
    EXPECT_LT(compareGenreKeys(pop, rock), 0);
    EXPECT_GT(compareGenreKeys(rock, same), 0); // "rock" after "different"
}

TEST(EntitiesTest, SongSortKeys)
{
    struct Case
    {
        QString title;
        QStringList artists;
        QString album;
        QString titleAlpha;
        QString artistAlpha;
        QString albumAlpha;
    };
    // In song titles a digit run is padded to ten places, while a longer one, such as the 13-digit
    // title, is kept whole. Han characters become their pinyin initial and Latin letters go to
    // lower case, so 第3首 Mix gives d, 0000000003, s, then " mix". Artists are joined without a
    // separator: zym plus ab gives zymab. Album names are not padded.
    const Case cases[] = {
        {u"Track 7"_qs, {u"A"_qs, u"B"_qs}, u"Album 7"_qs, u"track 0000000007"_qs, u"ab"_qs,
            u"album 7"_qs},
        {u"Track 10"_qs, {}, u""_qs, u"track 0000000010"_qs, u""_qs, u""_qs},
        {u"1234567890123"_qs, {}, u""_qs, u"1234567890123"_qs, u""_qs, u""_qs},
        {u"晴天"_qs, {u"周杰伦"_qs}, u"叶惠美"_qs, u"qt"_qs, u"zjl"_qs, u"yhm"_qs},
        {u"第3首 Mix"_qs, {u"曾一鸣"_qs, u"Ab"_qs}, u"〇"_qs, u"d0000000003s mix"_qs, u"zymab"_qs,
            u"l"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        Song song;
        song.title = c.title;
        song.artists = c.artists;
        song.album = c.album;
        song.computeSortKeys();
        EXPECT_EQ(song.titleAlpha, c.titleAlpha);
        EXPECT_EQ(song.artistAlpha, c.artistAlpha);
        EXPECT_EQ(song.albumAlpha, c.albumAlpha);
    }
    // Unpadded, "track 10" would sort before "track 9" because 1 comes before 9; padding compares
    // 0000000009 with 0000000010 instead.
    EXPECT_LT(songTitleSortKey(u"Track 9"_qs), songTitleSortKey(u"Track 10"_qs));

    Album album;
    album.title = u"Vol 7"_qs; // album titles are not padded
    album.artists = {u"张学友"_qs, u"X"_qs};
    album.computeSortKeys();
    EXPECT_EQ(album.titleAlpha, u"vol 7"_qs);
    EXPECT_EQ(album.artistAlpha, u"zxyx"_qs);
}

TEST(EntitiesTest, ArtistIndexLetter)
{
    struct Case
    {
        std::optional<QString> name;
        QString letter;
    };
    // Latin letters are upper-cased and Han characters use their pinyin initial, with surname
    // readings for 单 (S, not D) and 曾 (Z, not C). Digits, kana, accented letters, emoji and empty
    // or absent names fall under #. The emoji row also shows that a later letter is not used
    // instead.
    const Case cases[] = {
        {u"张三"_qs, u"Z"_qs},
        {u"abba"_qs, u"A"_qs},
        {u"7 Seconds"_qs, u"#"_qs},
        {u""_qs, u"#"_qs},
        {std::nullopt, u"#"_qs},
        {u"单田芳"_qs, u"S"_qs},
        {u"曾轶可"_qs, u"Z"_qs},
        {u"〇"_qs, u"L"_qs},
        {u"ヒカル"_qs, u"#"_qs},
        {u"Ölfa"_qs, u"#"_qs},
        {u"😀x"_qs, u"#"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.value_or(u"<none>"_qs).toStdString());
        EXPECT_EQ(artistIndexLetter(c.name), c.letter);
    }
}

TEST(EntitiesTest, TextForms)
{
    Song song = makeSong(u"1"_qs, u"One"_qs);
    song.trackGain = -6.5;
    const QString songText = song.toString();
    // Unset optional numbers print as null, empty lists as nothing, and list entries are joined
    // with a slash.
    EXPECT_TRUE(songText.startsWith(u"Song{id: 1, title: One, album: 七里香, artists: 周杰伦/B, "
                                    u"albumArtists: , discNumber: null, discSubtitle: null, "_qs))
        << songText.toStdString();
    EXPECT_TRUE(songText.contains(u", albumPeak: 0.0, trackPeak: 0.0, albumGain: 0.0, "
                                  u"trackGain: -6.5, mediaSourceId: null}"_qs));
    EXPECT_TRUE(songText.endsWith(u"}"_qs));

    Album album;
    album.setOrigin(MusicServerType::subsonic, u"s"_qs);
    album.id = u"a"_qs;
    album.title = u"T"_qs;
    album.artists = {u"X"_qs, u"Y"_qs};
    album.year = 2001;
    // Fixing the time to UTC keeps the expected text independent of the machine's time zone; 7 ms
    // must print as .007.
    album.createdTime = QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5, 7), Qt::UTC);
    EXPECT_EQ(album.toString(),
        u"Album{id: a, title: T, artists: X/Y, year: 2001, coverArtId: "
        u"null, duration: 0, createdTime: 2020-01-02T03:04:05.007Z, "
        u"artistIds: , songCount: 0}"_qs);

    Artist artist;
    artist.setOrigin(MusicServerType::audioStation, u"s"_qs);
    artist.itemId = u"i"_qs;
    artist.name = u"N"_qs;
    EXPECT_EQ(artist.toString(), u"Artist{type: audioStation, serverId: s, itemId: i, name: N}"_qs);

    Playlist playlist;
    playlist.setOrigin(MusicServerType::plex, u"s"_qs);
    playlist.itemId = u"p"_qs;
    playlist.name = u"Mix"_qs;
    EXPECT_EQ(playlist.toString(), u"Playlist(type: plex, serverId: s, itemId: p, name: Mix)"_qs);

    EXPECT_EQ(DecadeRange::ofDecade(1990).toString(), u"1990-1999"_qs);
    // The outer parentheses are needed because the preprocessor would otherwise split the macro
    // arguments at the comma inside the template list.
    EXPECT_EQ((Pair<QString, qint64>{u"a"_qs, 3}).toString(), u"Pair{first: a, second: 3}"_qs);
    EXPECT_EQ((Pair<QString, std::optional<QString>>{u"a"_qs, std::nullopt}).toString(),
        u"Pair{first: a, second: null}"_qs);
}

// The second value counts neither for equality nor for the hash, so a hash set would treat (x, 1)
// and (x, 2) as one entry.
TEST(EntitiesTest, PairComparesFirstOnly)
{
    const Pair<QString, int> a{u"x"_qs, 1};
    const Pair<QString, int> b{u"x"_qs, 2};
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    EXPECT_NE(a, (Pair<QString, int>{u"y"_qs, 1}));
}

// Tests the years just inside and just outside each end, where an off-by-one error would show.
TEST(EntitiesTest, DecadeRangeContainsBothEnds)
{
    const DecadeRange range = DecadeRange::ofDecade(1990);
    EXPECT_TRUE(range.contains(1990));
    EXPECT_TRUE(range.contains(1999));
    EXPECT_FALSE(range.contains(1989));
    EXPECT_FALSE(range.contains(2000));
}

TEST(EntitiesTest, ListFilterValues)
{
    // A filter's value is either a decade or text; asking for the kind it does not hold yields an
    // empty optional.
    const ListFilter decade{FilterType::decade, DecadeRange::ofDecade(1980)};
    EXPECT_EQ(decade.decade(), DecadeRange::ofDecade(1980));
    EXPECT_EQ(decade.text(), std::nullopt);
    const ListFilter keyword{FilterType::keyword, u"abc"_qs};
    EXPECT_EQ(keyword.text(), u"abc"_qs);
    EXPECT_EQ(keyword, (ListFilter{FilterType::keyword, u"abc"_qs}));
    // The filter type takes part in equality, so the same text under another type is a different
    // filter.
    EXPECT_NE(keyword, (ListFilter{FilterType::artist, u"abc"_qs}));
    EXPECT_EQ(keyword.toString(), u"ListFilter{type: FilterType.keyword, value: abc}"_qs);
    EXPECT_EQ((ListFilter{FilterType::favorite, {}}).toString(),
        u"ListFilter{type: FilterType.favorite, value: null}"_qs);
}

TEST(EntitiesTest, CoverArtRefForSongRecord)
{
    Song song = makeSong(u"s1"_qs, u"T"_qs);
    song.coverArtId = u"c1"_qs;
    song.path = u"/a/b.mp3"_qs;
    // For a navidrome song the reference points at the song's own cover: the item id is s1, not
    // the cover id c1, and the file path is carried along.
    const CoverArtRef own = CoverArtRef::forSongRecord(SongRecord(song));
    EXPECT_EQ(own.coverType, CoverType::song);
    EXPECT_EQ(own.itemId, u"s1"_qs);
    EXPECT_EQ(own.artist, u"周杰伦/B"_qs);
    EXPECT_EQ(own.path, u"/a/b.mp3"_qs);

    // Only the origin changes, yet the result switches to the album cover: the item id becomes al1
    // and the path is dropped.
    song.setOrigin(MusicServerType::subsonic, u"srv"_qs);
    const CoverArtRef album = CoverArtRef::forSongRecord(SongRecord(song));
    EXPECT_EQ(album.coverType, CoverType::album);
    EXPECT_EQ(album.itemId, u"al1"_qs);
    EXPECT_EQ(album.artist, u"周杰伦/B"_qs); // no album artists: the artists
    EXPECT_EQ(album.path, std::nullopt);
    // Once album artists exist they take precedence over the song's artists for an album cover.
    song.albumArtists = {u"V.A."_qs};
    EXPECT_EQ(CoverArtRef::forSongRecord(SongRecord(song)).artist, u"V.A."_qs);
}

TEST(EntitiesTest, MaxRatingFor)
{
    const std::pair<MusicServerType, int> cases[] = {
        {MusicServerType::subsonic, 5},
        {MusicServerType::navidrome, 5},
        {MusicServerType::jellyfin, 10},
        {MusicServerType::emby, 10},
        {MusicServerType::audioStation, 5},
        {MusicServerType::plex, 10},
    };
    // Streaming the server name identifies the failing row. Only types listed in the table are
    // checked, so a new server type needs its own row.
    for (const auto &[type, scale] : cases)
        EXPECT_EQ(maxRatingFor(type), scale) << enumName(type).toStdString();
}

} // namespace
