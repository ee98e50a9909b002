/*
 * Feeds small XML and JSON texts to the reader functions and checks the records they return:
 * songs, albums, artists, playlists, radio stations, users and lyrics. Each text is first parsed
 * by one of two helpers, then read together with a server id where the record carries one. Much of
 * the checking is about what happens to missing, odd or out-of-range values, where the readers
 * differ from one another: some fall back to a default and others throw ModelReadError.
 */
#include "service/model/entities.h"
#include "service/model/model_read_error.h"
#include "service/model/results.h"
#include "service/model/xml_element.h"
#include "service/subsonic/subsonic_readers.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// EXPECT records a parse failure without ending the test, so an empty element is returned in that
// case instead of reading an optional that holds nothing.
XmlElement xml(const char *text)
{
    auto element = XmlElement::parse(QByteArray(text));
    EXPECT_TRUE(element) << text;
    return element.value_or(XmlElement{});
}

// Malformed text gives a null document and so an empty object, without a failure of its own.
QJsonObject json(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

} // namespace

TEST(SubsonicSongReader, ReadsTheAttributesOfASongElement)
{
    const Song song = songFromSubsonic(
        xml(R"(<song id="s1" parent="p1" title="Low" album="First" artist="Ann" artistId="a1" track="3" discNumber="2" year="1999" coverArt="c1" size="1234" userRating="4" contentType="audio/flac" suffix="flac" starred="2024-01-02T03:04:05" duration="213" bitRate="320" path="x/y.flac" playCount="7" type="music" created="2023-05-06T07:08:09"/>)"),
        "srv");
    EXPECT_EQ(song.serverType, "subsonic");
    EXPECT_EQ(song.serverId, "srv");
    EXPECT_EQ(song.sectionId, "default");
    EXPECT_EQ(song.id, "s1");
    // The element has no albumId, so the parent id stands in for it.
    EXPECT_EQ(song.albumId, "p1");
    EXPECT_EQ(song.artists, QStringList{"Ann"});
    EXPECT_EQ(song.artistIds, QStringList{"a1"});
    EXPECT_EQ(song.track, 3);
    EXPECT_EQ(song.discNumber, 2);
    EXPECT_EQ(song.year, 1999);
    EXPECT_EQ(song.coverArtId, QStringLiteral("c1"));
    EXPECT_EQ(song.size, 1234);
    EXPECT_EQ(song.rating, 4);
    EXPECT_EQ(song.duration, 213);
    EXPECT_EQ(song.playCount, 7);
    // The text has no offset and is read as local time, which is what this QDateTime constructor
    // builds.
    EXPECT_EQ(song.starred, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
    EXPECT_EQ(song.createTime, QDateTime(QDate(2023, 5, 6), QTime(7, 8, 9)));
    EXPECT_TRUE(song.titleAlpha);
}

TEST(SubsonicSongReader, DefaultsAndArtistsChildren)
{
    const Song bare = songFromSubsonic(xml(R"(<song id="s" year=""/>)"), "srv");
    // A song without an artist gets a list holding one empty string, not an empty list, so names
    // and ids keep the same length.
    EXPECT_EQ(bare.artists, QStringList{""});
    EXPECT_EQ(bare.artistIds, QStringList{""});
    EXPECT_EQ(bare.track, 1);
    EXPECT_EQ(bare.discNumber, 1);
    // An empty year means no year, while the missing track and disc numbers above fall back to 1.
    EXPECT_EQ(bare.year, std::nullopt);
    // The element names no creation time, yet one is set; its value cannot be known in advance, so
    // only its validity is checked.
    EXPECT_TRUE(bare.createTime && bare.createTime->isValid());

    // Child elements named artists replace the artist attribute, and albumId wins over parent when
    // both are given.
    const Song two = songFromSubsonic(
        xml(R"(<song id="s" albumId="al" parent="p" artist="ignored"><artists id="1" name="A"/><artists id="2" name="B"/></song>)"),
        "srv");
    EXPECT_EQ(two.albumId, "al");
    EXPECT_EQ(two.artists, (QStringList{"A", "B"}));
    EXPECT_EQ(two.artistIds, (QStringList{"1", "2"}));

    // A song's duration has to be a whole number; an album's may have a fraction, which is cut
    // off.
    EXPECT_THROW(
        songFromSubsonic(xml(R"(<song id="s" duration="213.5"/>)"), "srv"), ModelReadError);
}

TEST(SubsonicSongReader, JsonForm)
{
    const Song song = songFromSubsonicJson(
        json(
            R"({"id":"1","title":"T","artist":"A","rating":4,"userRating":5,"played":"2024-01-01T00:00:00Z"})"),
        "srv");
    EXPECT_EQ(song.serverType, "navidrome");
    // In the JSON form rating (4) wins over userRating (5); userRating counts when rating is
    // missing, as the object with 3 shows below.
    EXPECT_EQ(song.rating, 4);
    // Unlike the XML form, a missing disc number stays unset here, although a missing track still
    // becomes 1.
    EXPECT_EQ(song.discNumber, std::nullopt);
    EXPECT_EQ(song.track, 1);
    EXPECT_TRUE(song.lastPlayTime);
    EXPECT_EQ(songFromSubsonicJson(json(R"({"id":"1","userRating":3})"), "srv").rating, 3);
    // A numeric id is refused and not turned into text.
    EXPECT_THROW(songFromSubsonicJson(json(R"({"id":1})"), "srv"), ModelReadError);
}

TEST(SubsonicAlbumReader, ReadsAlbumElements)
{
    const Album album = albumFromSubsonic(
        xml(R"(<album id="7" name="First" artist="Ann" artistId="a1" duration="213.9" songCount="3" userRating="4.5" year="2001"/>)"),
        "srv");
    EXPECT_EQ(album.title, "First");
    // Without a coverArt attribute the album's own id, 7, serves as the cover id.
    EXPECT_EQ(album.coverArtId, QStringLiteral("7"));
    EXPECT_EQ(albumFromSubsonic(xml(R"(<album id="7" name="F" coverArt="c9"/>)"), "srv").coverArtId,
        QStringLiteral("c9"));
    // 213.9 is cut to 213, not rounded to 214.
    EXPECT_EQ(album.duration, 213);
    EXPECT_EQ(album.albumArtists, QStringList{"Ann"});
    EXPECT_EQ(album.albumArtistIds, QStringList{"a1"});
    EXPECT_DOUBLE_EQ(album.rating, 4.5);
    EXPECT_EQ(album.songCount, 3);
    const Album bare = albumFromSubsonic(xml(R"(<album id="8" title="T"/>)"), "srv");
    // An album without an artist has empty lists, whereas a song gets one empty entry.
    EXPECT_TRUE(bare.artists.isEmpty());
    EXPECT_TRUE(bare.albumArtists.isEmpty());
    EXPECT_THROW(albumFromSubsonic(xml(R"(<album id="8" songCount="x"/>)"), "srv"), ModelReadError);
}

TEST(SubsonicArtistReader, IndexLettersAndSongCounts)
{
    // The letter is the first character in upper case if that is an ASCII letter, so "zuv" gives
    // Z. A digit, an accented letter or a missing name gives "#".
    const struct
    {
        const char *element;
        QString letter;
    } cases[] = {
        {R"(<artist id="1" name="zuv"/>)", "Z"},
        {R"(<artist id="1" name="Tom"/>)", "T"},
        {R"(<artist id="1" name="9 Lives"/>)", "#"},
        {R"(<artist id="1" name="Édith"/>)", "#"},
        {R"(<artist id="1"/>)", "#"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(artistFromSubsonic(xml(c.element), "srv").indexLetter, c.letter) << c.element;

    const Artist artist = artistFromSubsonic(
        xml(R"(<artist id="1" name="A" albumCount="3"><album songCount="10"/><album songCount="12"/><album/></artist>)"),
        "srv");
    // 10 + 12 from the nested albums; the third one has no songCount and adds nothing.
    EXPECT_EQ(artist.songCount, 22);
    EXPECT_EQ(artist.albumCount, 3);
    EXPECT_EQ(artistFromSubsonic(xml(R"(<artist/>)"), "srv").name, "");
    // The JSON form requires a name, while the XML form reads a missing one as empty.
    EXPECT_THROW(artistFromSubsonicJson(json(R"({"id":"1"})"), "srv"), ModelReadError);
    // The JSON form gives "#" even for "Zed", where the XML form would give Z.
    EXPECT_EQ(artistFromSubsonicJson(json(R"({"id":"1","name":"Zed"})"), "srv").indexLetter, "#");
}

TEST(SubsonicPlaylistAndRadioReaders, ReadAttributes)
{
    const Playlist playlist = playlistFromSubsonic(
        xml(R"(<playlist id="p" name="Road" songCount="2" duration="300" public="true" owner="joe" created="2024-01-01T00:00:00" coverArt="pl-p"/>)"),
        "srv");
    EXPECT_EQ(playlist.itemId, "p");
    EXPECT_EQ(playlist.coverArtId, QStringLiteral("pl-p"));
    // A playlist without coverArt has no cover id; its own id is not used as it is for an album.
    EXPECT_EQ(playlistFromSubsonic(xml(R"(<playlist id="q"/>)"), "srv").coverArtId, std::nullopt);
    EXPECT_EQ(playlist.songCount, 2);
    EXPECT_TRUE(playlist.isPublic);
    EXPECT_EQ(playlist.owner, QStringLiteral("joe"));
    EXPECT_EQ(playlist.created, QDateTime(QDate(2024, 1, 1), QTime(0, 0)));
    // The flag is compared exactly, so "True" with a capital does not make a playlist public.
    EXPECT_FALSE(playlistFromSubsonic(xml(R"(<playlist public="True"/>)"), "srv").isPublic);
    EXPECT_THROW(playlistFromSubsonic(xml(R"(<playlist duration="1.5"/>)"), "srv"), ModelReadError);

    const RadioStation station = radioStationFromSubsonic(
        xml(R"(<internetRadioStation id="r" name="R" streamUrl="http://s" homePageUrl="http://h"/>)"),
        "srv");
    EXPECT_EQ(station.homePageUrl, "http://h");
    EXPECT_EQ(station.streamUrl, "http://s");
}

TEST(SubsonicUserReader, AdminOnlyForExactTrue)
{
    // The comparison respects case, so that nothing but the exact text "true" in these examples
    // grants the admin role.
    EXPECT_TRUE(userFromSubsonic(xml(R"(<user username="joe" adminRole="true"/>)")).admin);
    EXPECT_FALSE(userFromSubsonic(xml(R"(<user username="joe" adminRole="True"/>)")).admin);
    EXPECT_EQ(userFromSubsonic(xml("<user/>")).username, "");
}

TEST(OpenSubsonicLyrics, WritesLrcLinesWithMinutesPastTheHour)
{
    const LyricsInfo info = lyricsFromOpenSubsonic(
        xml(R"(<structuredLyrics displayArtist="Ann" displayTitle="Low" lang="en" synced="true"><line start="0">One</line><line start="3723007">Two</line><line>Plain</line><line start="x">Bad</line></structuredLyrics>)"),
        "s1");
    EXPECT_EQ(info.title, QStringLiteral("Low"));
    EXPECT_EQ(info.artist, QStringLiteral("Ann"));
    EXPECT_EQ(info.id, QStringLiteral("s1"));
    EXPECT_EQ(info.plugin, "OpenSubsonic API");
    // 3723007 ms is 62 minutes (3720000), 3 seconds and 7 ms, written as 62:03.007 with no hours
    // part. Lines whose start is missing or not a number keep their text and lose the time stamp.
    EXPECT_EQ(info.lyric, "[00:00.000] One\n[62:03.007] Two\nPlain\nBad\n");
    const LyricsInfo bare = lyricsFromOpenSubsonic(xml("<structuredLyrics/>"), "s1");
    EXPECT_EQ(bare.title, QString());
    EXPECT_EQ(bare.lyric, QString());
}

// A reader calling itself once per level would need 140000 nested calls here and could exhaust the
// stack.
TEST(OpenSubsonicLyrics, DeeplyNestedLineTextIsReadWithoutRecursion)
{
    XmlElement lyrics
        = xml(R"(<structuredLyrics><line start="1000">Top</line></structuredLyrics>)");
    XmlElement *inner = &lyrics.children.first();
    // The chain is built in memory, not parsed. Each append goes into the still empty list of the
    // innermost element, so the pointer just followed stays valid.
    for (int i = 0; i < 140000; ++i) {
        inner->children.append(XmlElement{});
        inner = &inner->children.last();
    }
    inner->text = QStringLiteral(" deep");
    // The text of the line itself comes first, then the text found in its descendants.
    EXPECT_EQ(lyricsFromOpenSubsonic(lyrics, "s1").lyric, "[00:01.000] Top deep\n");
}

// Numbers out of range: one beyond any clock fails the read like a non-number; a negative
// count, size or duration means none.
TEST(SubsonicReaders, NumbersOutOfRange)
{
    // 1e300 is a valid double, so checking that the text is a number is not enough: converting
    // such a value to an integer type is undefined in C++.
    EXPECT_THROW(
        albumFromSubsonic(xml(R"(<album id="8" duration="1e300"/>)"), "srv"), ModelReadError);
    EXPECT_THROW(
        albumFromSubsonic(xml(R"(<album id="8" duration="-1e300"/>)"), "srv"), ModelReadError);
    // -20.5 becomes 0 and not -20: the sign decides, not the cut-off fraction.
    const Album album
        = albumFromSubsonic(xml(R"(<album id="8" duration="-20.5" songCount="-3"/>)"), "srv");
    EXPECT_EQ(album.duration, 0);
    EXPECT_EQ(album.songCount, 0);
    const Song song = songFromSubsonic(
        xml(R"(<song id="s" duration="-5" size="-1" bitRate="-320" playCount="-2"/>)"), "srv");
    EXPECT_EQ(song.duration, 0);
    EXPECT_EQ(song.size, 0);
    EXPECT_EQ(song.bitRate, 0);
    EXPECT_EQ(song.playCount, 0);
    // The JSON form limits negative numbers to zero in the same way as the XML form.
    const Song fromJson
        = songFromSubsonicJson(json(R"({"id":"s","duration":-5,"size":-1})"), "srv");
    EXPECT_EQ(fromJson.duration, 0);
    EXPECT_EQ(fromJson.size, 0);
    const Artist artist
        = artistFromSubsonic(xml(R"(<artist id="a" name="A" albumCount="-4"/>)"), "srv");
    EXPECT_EQ(artist.albumCount, 0);
}
