/*
 * Checks the readers that turn Navidrome JSON into songs, albums, playlists, radio stations,
 * lyrics and login tokens. Songs and albums come in two layouts, a flat one and one with a
 * "participants" member, and the presence of that member decides which rules apply. Most tests
 * copy a complete record, change one member and read it again, so a different result can be traced
 * to that member. Required members that are missing or of the wrong kind end in ModelReadError,
 * while optional ones fall back to a neutral value.
 */
#include "service/model/entities.h"
#include "service/model/model_read_error.h"
#include "service/model/results.h"
#include "service/navidrome/navidrome_readers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// A song of an older (flat) server: annotations always there.
QJsonObject flatSong()
{
    // Holds all members the flat layout requires, plus some awkward values: an entry id that
    // differs from the media file id, a fractional duration and a gain that is no number. Removing
    // or changing one member is enough to set up a failure case.
    return QJsonObject{{"id", "7"}, {"mediaFileId", "m1"}, {"title", "Song"}, {"album", "Album"},
        {"albumId", "al9"}, {"artist", "Artist"}, {"artistId", "a1"}, {"albumArtist", "Various"},
        {"albumArtistId", "a2"}, {"hasCoverArt", true}, {"path", "/music/a.flac"}, {"size", 1000},
        {"duration", 245.8}, {"bitRate", 320}, {"starred", false}, {"playCount", 3},
        {"rgTrackGain", "not a number"}, {"rgAlbumPeak", 0.98},
        {"tags", QJsonObject{{"subtitle", QJsonArray{"Acoustic version"}}}}};
}

QJsonObject participantsSong()
{
    // Turns the flat record into the newer layout. The second artist has no id, the album artist
    // role is empty and the path is relative, so each fallback of this layout is exercised at
    // once.
    QJsonObject song = flatSong();
    song.remove("starred");
    song["participants"] = QJsonObject{{"artist",
                                           QJsonArray{QJsonObject{{"id", "a1"}, {"name", "Artist"}},
                                               QJsonObject{{"name", "No id"}}}},
        {"albumartist", QJsonArray{}}};
    song["libraryPath"] = "/music";
    song["path"] = "a/b.flac";
    song["missing"] = true;
    return song;
}

} // namespace

TEST(NavidromeReaders, FlatSongKeepsEntryIdForRemovalAndMediaFileIdAsSong)
{
    const Song song = songFromNavidrome(flatSong(), "srv");
    EXPECT_EQ(song.id, "m1");
    EXPECT_EQ(song.removeId, "7");
    // A playlist entry's "id" is its place in the list; the cover is the media file's.
    EXPECT_EQ(song.coverArtId, "mf-m1");
    EXPECT_EQ(song.serverType, "navidrome");
    EXPECT_EQ(song.serverId, "srv");
    // The fraction is cut off, not rounded: 245.8 becomes 245.
    EXPECT_EQ(song.duration, 245);
    EXPECT_EQ(song.artists, QStringList{"Artist"});
    // The flat layout has one album artist id, which is wrapped into a list of one.
    EXPECT_EQ(song.albumArtistIds, QStringList{"a2"});
    EXPECT_EQ(song.subtitle, "Acoustic version");
    // A gain that cannot be read gives 0.0 instead of failing, unlike the duration, which must be
    // a number.
    EXPECT_EQ(song.trackGain, 0.0);
    EXPECT_EQ(song.albumPeak, 0.98);
    EXPECT_EQ(song.path, "/music/a.flac");
    EXPECT_FALSE(song.starred);
    EXPECT_FALSE(song.missing);
    EXPECT_EQ(song.type, "navidrome");
    EXPECT_TRUE(song.titleAlpha);
}

TEST(NavidromeReaders, ParticipantsSongReadsRolesPathAndMissing)
{
    const Song song = songFromNavidrome(participantsSong(), "srv");
    EXPECT_EQ(song.artists, (QStringList{"Artist", "No id"}));
    // Names and ids are matched by position, so an artist without an id still takes a place,
    // filled with the text "null". Leaving it out would shift the ids of the artists after it.
    EXPECT_EQ(song.artistIds, (QStringList{"a1", "null"}));
    // An empty role falls back to the flat member.
    EXPECT_EQ(song.albumArtists, QStringList{"Various"});
    EXPECT_EQ(song.albumArtistIds, QStringList{"a2"});
    EXPECT_TRUE(song.missing);
    EXPECT_FALSE(song.starred); // absent "starred" is allowed in this shape

    // The separator between library path and song path follows the style of the library path:
    // "/music" is joined with a slash, "D:\Music" with a backslash. Without a library path the
    // result begins with a backslash.
    const struct
    {
        std::optional<QString> libraryPath;
        QString path;
    } paths[] = {{QString("/music"), "/music/a/b.flac"},
        {QString("D:\\Music"), "D:\\Music\\a/b.flac"}, {std::nullopt, "\\a/b.flac"}};
    for (const auto &c : paths) {
        QJsonObject json = participantsSong();
        if (c.libraryPath)
            json["libraryPath"] = *c.libraryPath;
        else
            json.remove("libraryPath");
        EXPECT_EQ(songFromNavidrome(json, "srv").path, c.path);
    }
}

// Each case breaks one member of a record that reads well otherwise. The last one shows a fine
// difference: a participants object that lacks the albumartist role is an error, whereas an empty
// role is accepted and falls back to the flat member.
TEST(NavidromeReaders, SongReadFailures)
{
    const struct
    {
        const char *name;
        std::function<void(QJsonObject &)> change;
    } cases[] = {
        {"no duration", [](QJsonObject &j) { j.remove("duration"); }},
        {"no title", [](QJsonObject &j) { j.remove("title"); }},
        {"numeric album id", [](QJsonObject &j) { j["albumId"] = 9; }},
        {"size as text", [](QJsonObject &j) { j["size"] = "1000"; }},
        {"hasCoverArt missing", [](QJsonObject &j) { j.remove("hasCoverArt"); }},
        {"flat starred missing", [](QJsonObject &j) { j.remove("starred"); }},
        {"duration not a number", [](QJsonObject &j) { j["duration"] = "long"; }},
        {"participants without albumartist",
            [](QJsonObject &j) {
                j["participants"] = QJsonObject{{"artist", QJsonArray{}}};
            }},
    };
    for (const auto &c : cases) {
        // Built anew for each case, so one change cannot hide behind another.
        QJsonObject json = flatSong();
        c.change(json);
        EXPECT_THROW(songFromNavidrome(json, "srv"), ModelReadError) << c.name;
    }
    // A duration given as text is read as its number.
    QJsonObject textDuration = flatSong();
    // Text is accepted here if it holds a number, and it is cut in the same way: "12.9" gives 12.
    // The word "long" in the table above fails.
    textDuration["duration"] = "12.9";
    EXPECT_EQ(songFromNavidrome(textDuration, "srv").duration, 12);
}

TEST(NavidromeReaders, AlbumShapes)
{
    QJsonObject flat{{"id", "al1"}, {"name", "Album"}, {"artist", "Artist"}, {"artistId", "a1"},
        {"maxYear", 0}, {"songCount", 12}, {"starred", true}, {"starredAt", "2025-01-02T10:00:00Z"},
        {"createdAt", "2024-05-01T10:00:00+02:00"}, {"rating", 4}};
    const Album album = albumFromNavidrome(flat, "srv");
    EXPECT_EQ(album.coverArtId, "al1");
    // The flat layout keeps a year of 0 as a value; the other layout treats it as absent, as
    // checked further down.
    EXPECT_EQ(album.year, 0);
    // The record has no duration, which reads as 0 and is no error.
    EXPECT_EQ(album.duration, 0);
    EXPECT_EQ(album.rating, 4.0);
    // 10:00 at +02:00 is stored as 08:00 UTC.
    EXPECT_EQ(album.createdTime, QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC));
    EXPECT_EQ(album.starred, QDateTime(QDate(2025, 1, 2), QTime(10, 0), Qt::UTC));
    // The flat record names just "artist", and that is not copied into the album artists.
    EXPECT_TRUE(album.albumArtists.isEmpty());

    // Adding participants switches the album to the other layout, even though the flat members are
    // still there.
    QJsonObject shaped = flat;
    shaped.remove("starred");
    shaped["albumArtist"] = "Band";
    shaped["albumArtistId"] = "b1";
    shaped["participants"] = QJsonObject{{"artist", QJsonArray{}},
        {"albumartist", QJsonArray{QJsonObject{{"id", "b1"}, {"name", "Band"}}}}};
    const Album participants = albumFromNavidrome(shaped, "srv");
    EXPECT_FALSE(participants.year); // 0 is no year in this shape
    EXPECT_EQ(participants.artists, QStringList{"Band"}); // from albumArtist, not artist
    EXPECT_EQ(participants.artistIds, QStringList{"b1"});
    // The record still has "starredAt", but without "starred" the album does not count as a
    // favourite.
    EXPECT_FALSE(participants.starred);

    // Negative amounts are raised to 0: -12 songs and -300.5 seconds both read as 0. A duration of
    // 1e300 is not clamped, because it fits no integer range, and ends in an error.
    QJsonObject negative = flat;
    negative["songCount"] = -12;
    negative["duration"] = -300.5;
    EXPECT_EQ(albumFromNavidrome(negative, "srv").songCount, 0);
    EXPECT_EQ(albumFromNavidrome(negative, "srv").duration, 0);
    negative["duration"] = 1e300;
    EXPECT_THROW(albumFromNavidrome(negative, "srv"), ModelReadError);

    QJsonObject noCount = flat;
    noCount.remove("songCount");
    EXPECT_THROW(albumFromNavidrome(noCount, "srv"), ModelReadError);
    // Unlike the song count, the creation time may be missing; the reader then supplies some valid
    // time, so users of the album need not handle an invalid one.
    QJsonObject noCreated = flat;
    noCreated.remove("createdAt");
    EXPECT_TRUE(albumFromNavidrome(noCreated, "srv").createdTime.isValid());
}

TEST(NavidromeReaders, LyricsToLrc)
{
    // The third start is 62 minutes and 3 seconds in milliseconds. It becomes "62:03.000", because
    // the tag has no hour part and the minutes simply run on. A line without a start is written
    // without a tag.
    const QJsonArray lyrics{QJsonObject{{"line",
        QJsonArray{QJsonObject{{"start", 0}, {"value", "Zero"}},
            QJsonObject{{"start", 1500}, {"value", "One and a half"}},
            QJsonObject{{"start", 62 * 60000 + 3000}, {"value", "Past the hour"}},
            QJsonObject{{"value", "Plain"}}}}}};
    const QString text = QString::fromUtf8(QJsonDocument(lyrics).toJson());
    EXPECT_EQ(navidromeLyricsToLrc(text),
        "[00:00.000] Zero\n[00:01.500] One and a half\n[62:03.000] Past the hour\nPlain\n");
    // An empty list, a null string and an absent value all mean that there are no lyrics.
    EXPECT_EQ(navidromeLyricsToLrc(QStringLiteral("[]")), std::nullopt);
    EXPECT_EQ(navidromeLyricsToLrc(QString()), std::nullopt);
    EXPECT_EQ(navidromeLyricsToLrc(std::nullopt), std::nullopt);
    // Text that is not in the expected structure is handed back unchanged: words that are no JSON,
    // an entry without "line", and a line without "value". Lyrics stored as plain text are kept
    // this way.
    for (const QString raw :
        {"plain words", "[{\"lang\":\"eng\"}]", "[{\"line\":[{\"start\":1}]}]"})
        EXPECT_EQ(navidromeLyricsToLrc(raw), raw);
    // Each part is padded with zeros, so 7 milliseconds become ".007" and not ".7".
    EXPECT_EQ(lrcTimeTag(7), "[00:00.007]");
}

TEST(NavidromeReaders, UtcDates)
{
    EXPECT_EQ(parseUtcDateTime(QStringLiteral("2024-05-01T10:00:00+02:00")),
        QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC));
    EXPECT_EQ(parseUtcDateTime(QStringLiteral("2024-05-01T08:00:00.250Z")),
        QDateTime(QDate(2024, 5, 1), QTime(8, 0, 0, 250), Qt::UTC));
    EXPECT_EQ(parseUtcDateTime(QStringLiteral("yesterday")), std::nullopt);
    EXPECT_EQ(parseUtcDateTime(std::nullopt), std::nullopt);
    // A time without an offset is accepted too. Just the UTC marking is checked here, not the
    // instant it stands for.
    const auto local = parseUtcDateTime(QStringLiteral("2024-05-01T08:00:00"));
    ASSERT_TRUE(local);
    EXPECT_EQ(local->timeSpec(), Qt::UTC);
}

TEST(NavidromeReaders, PlaylistRadioLyricsAndLoginRecords)
{
    const QJsonObject playlist{{"id", "p1"}, {"name", "Smart"}, {"songCount", 2},
        {"duration", 100.9}, {"public", false}, {"ownerName", "joe"},
        {"rules", QJsonObject{{"all", QJsonArray{}}}}, {"createdAt", "2024-05-01T08:00:00Z"}};
    const Playlist read = playlistFromNavidrome(playlist, "srv");
    EXPECT_EQ(read.duration, 100);
    // The rules object is kept as compact JSON text, not taken apart into fields.
    EXPECT_EQ(read.rules, "{\"all\":[]}");
    EXPECT_FALSE(read.comment);
    // The owner is required for a playlist, while the comment missing from the same record is not.
    QJsonObject noOwner = playlist;
    noOwner.remove("ownerName");
    EXPECT_THROW(playlistFromNavidrome(noOwner, "srv"), ModelReadError);

    EXPECT_THROW(
        radioStationFromNavidrome(QJsonObject{{"id", "r"}, {"name", "n"}}, "srv"), ModelReadError);

    // The displayed artist wins over the one passed in. The offset of 500 does not shift the tag:
    // a start of 61000 gives "01:01.000". A missing value leaves the tag with an empty text, where
    // navidromeLyricsToLrc would return its input unchanged.
    const LyricsInfo info
        = lyricsFromNavidrome(QJsonObject{{"displayArtist", "Shown"}, {"offset", 500},
                                  {"line", QJsonArray{QJsonObject{{"start", 61000}}}}},
            "Artist", "s1", "Title");
    EXPECT_EQ(info,
        (LyricsInfo{
            QString("Title"), QString("Shown"), QString("s1"), "Navidrome API", "[01:01.000] \n"}));
    // A line entry that is not an object cannot be read and raises an error instead of being
    // skipped.
    EXPECT_THROW(
        lyricsFromNavidrome(QJsonObject{{"line", QJsonArray{1}}}, "", "", ""), ModelReadError);

    const QJsonObject login{{"id", "u1"}, {"isAdmin", false}, {"name", "Joe"},
        {"subsonicSalt", "s"}, {"subsonicToken", "t"}, {"token", "jwt"}, {"username", "joe"}};
    EXPECT_EQ(navidromeTokenFromLogin(login).token, "jwt");
    // Every member of the login answer is required. Each one is first removed and then replaced by
    // 42, which is the wrong kind for the text members and for the boolean isAdmin alike.
    for (const QString &key : login.keys()) {
        QJsonObject missing = login;
        missing.remove(key);
        EXPECT_THROW(navidromeTokenFromLogin(missing), ModelReadError) << key.toStdString();
        QJsonObject wrongKind = login;
        wrongKind[key] = 42;
        EXPECT_THROW(navidromeTokenFromLogin(wrongKind), ModelReadError) << key.toStdString();
    }
}
