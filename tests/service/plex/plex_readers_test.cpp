/*
 * Checks how Plex XML answers become the app's own records, without a server or a network. Literal
 * XML goes through xml(), which parses it into an element tree; a reader or a fromXml factory then
 * turns one element into a record, and the test compares its fields. Tables of small elements
 * cover the absent, lenient and malformed attributes, where a refused value has to surface as
 * ModelReadError. The record tests also follow values into their JSON form and back. The tests
 * share no changeable state, just a sample track and two helpers, so their order does not matter.
 */
#include "service/model/model_read_error.h"
#include "service/plex/plex_readers.h"
#include "service/plex/plex_records.h"

#include <gtest/gtest.h>

namespace {

// A parse failure is reported as a non-fatal test failure with the parser's message, and an empty
// element is returned so that the calling expression still has a value. A test with broken XML
// therefore runs on and may fail again further down; the first message names the cause.
XmlElement xml(const QString &text)
{
    QString error;
    auto root = XmlElement::parse(text.toUtf8(), &error);
    EXPECT_TRUE(root) << error.toStdString();
    return root.value_or(XmlElement{});
}

// Qt compares two QDateTime values by the moment they stand for, so utc(1714500000) also equals
// the same moment held in local time. A test that cares about the time zone has to check it
// separately.
QDateTime utc(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

// Shaped like a track of a Plex Media Server answer (album children, playlists, search).
const char *const sampleTrack = R"(<Track ratingKey="5123" key="/library/metadata/5123" type="track"
       parentRatingKey="5120" grandparentRatingKey="5101"
       title="Blue Hour" parentTitle="Night Drive" grandparentTitle="The Lamps"
       originalTitle="Mira" index="3" parentIndex="1" parentYear="2019"
       duration="240500" userRating="8" lastRatedAt="1700000100"
       viewCount="2" lastViewedAt="1714500000" addedAt="1699000000"
       updatedAt="1699500000" ratingCount="5400"
       thumb="/library/metadata/5120/thumb/1699500000"
       parentThumb="/library/metadata/5120/thumb/1699500000"
       grandparentThumb="/library/metadata/5101/thumb/1699400000"
       playlistItemID="88231">
  <Media id="6001" duration="240500" bitrate="941" audioChannels="2"
         audioCodec="flac" container="flac">
    <Part id="6101" key="/library/parts/6101/1699000000/file.flac"
          duration="240500" file="/data/music/The Lamps/Night Drive/03 Blue Hour.flac"
          size="28311552" container="flac">
      <Stream id="7001" streamType="2" codec="flac" index="0" channels="2"
              bitrate="941" samplingRate="44100" selected="1"
              gain="-7.2" peak="0.98" albumGain="-7.5" albumPeak="1.0"/>
      <Stream id="7002" streamType="4" codec="lrc" format="lrc" provider="file"
              timed="1" key="/library/streams/7002"/>
    </Part>
  </Media>
</Track>)";

} // namespace

TEST(PlexReadersTest, TrackOfTheServerAnswer)
{
    // The section and server ids are passed in because the track element does not carry them; they
    // have to come back unchanged in the song.
    const Song song = songFromPlex(xml(sampleTrack), u"3"_qs, u"srv"_qs);
    EXPECT_EQ(song.serverType, u"plex");
    EXPECT_EQ(song.serverId, u"srv");
    EXPECT_EQ(song.sectionId, u"3");
    EXPECT_EQ(song.id, u"5123");
    EXPECT_EQ(song.title, u"Blue Hour");
    EXPECT_EQ(song.album, u"Night Drive");
    EXPECT_EQ(song.albumId, u"5120");
    // The sample has originalTitle "Mira", yet both artist lists hold the grandparent's title. The
    // ids follow the same rule and come from grandparentRatingKey, which keeps names and ids in
    // step.
    EXPECT_EQ(song.artists, QStringList{u"The Lamps"_qs});
    EXPECT_EQ(song.albumArtists, QStringList{u"The Lamps"_qs});
    EXPECT_EQ(song.artistIds, QStringList{u"5101"_qs});
    EXPECT_EQ(song.albumArtistIds, QStringList{u"5101"_qs});
    // The disc number is read from parentIndex and the track number from index. The sample uses 1
    // and 3, so swapping the two would show.
    EXPECT_EQ(song.discNumber, 1);
    EXPECT_EQ(song.track, 3);
    // A track has no year of its own in the sample; the value is the album's, from parentYear.
    EXPECT_EQ(song.year, 2019);
    EXPECT_EQ(song.coverArtId, u"/library/metadata/5120/thumb/1699500000"_qs);
    // Plex gives milliseconds and the song holds whole seconds: 240500 / 1000 is 240.5, and the
    // fraction is dropped.
    EXPECT_EQ(song.duration, 240);
    EXPECT_EQ(song.bitRate, 941);
    EXPECT_EQ(song.suffix, u"flac"_qs);
    EXPECT_EQ(song.path, u"/data/music/The Lamps/Night Drive/03 Blue Hour.flac"_qs);
    EXPECT_EQ(song.size, 28311552);
    // One string packs the key of the part and, after commas, the ids of its lyric streams. Stream
    // 7002 has streamType 4 and is added; stream 7001 is the audio stream and is left out.
    EXPECT_EQ(song.mediaSourceId, u"/library/parts/6101/1699000000/file.flac,7002"_qs);
    // Gain and peak are attributes of the audio stream deep inside the part, not of the track
    // element.
    EXPECT_DOUBLE_EQ(song.trackGain, -7.2);
    EXPECT_DOUBLE_EQ(song.trackPeak, 0.98);
    EXPECT_DOUBLE_EQ(song.albumGain, -7.5);
    EXPECT_DOUBLE_EQ(song.albumPeak, 1.0);
    EXPECT_EQ(song.rating, 8);
    // The sample has a lastRatedAt date, but a date alone does not star a song: the rating is 8,
    // and the star needs a 10.
    EXPECT_EQ(song.starred, std::nullopt);
    EXPECT_EQ(song.lastPlayTime, utc(1714500000));
    EXPECT_EQ(song.createTime, utc(1699000000));
    EXPECT_EQ(song.playCount, 2);
    // This is the id of the entry in the playlist, which differs from the track's own id 5123.
    // Removing by the track id would mix the two up.
    EXPECT_EQ(song.removeId, u"88231"_qs);
    EXPECT_EQ(song.type, u"track");
    EXPECT_TRUE(song.canDelete);
    EXPECT_TRUE(song.titleAlpha.has_value());
}

// Each case adds attributes to the track and streams to its single part, leaving all else absent,
// so a check sees the named value against a background of defaults.
TEST(PlexReadersTest, TrackEdgeCases)
{
    // The medium and the part are present even in the case of missing attributes, because a track
    // without them is refused, as MalformedTracksFail shows.
    const QString part = u"<Media><Part key=\"/library/parts/1/file.flac\">%1</Part></Media>"_qs;
    struct Case
    {
        const char *name;
        QString attributes;
        QString streams;
        // A std::function is needed instead of a plain function pointer: one of the checks
        // captures `before`, and a capturing lambda does not convert to a pointer.
        std::function<void(const Song &)> check;
    };
    // Taken before the first track is read, so a star time made from the current clock cannot lie
    // before it.
    const QDateTime before = QDateTime::currentDateTime();
    const std::vector<Case> cases{
        {"two lyric streams follow the part key", u"ratingKey=\"1\""_qs,
            u"<Stream id=\"11\" streamType=\"4\"/><Stream streamType=\"4\"/>"
            "<Stream id=\"12\" streamType=\"4\"/>"_qs,
            [](const Song &s) {
                // The middle stream has no id and leaves no gap: the ids 11, none and 12 give
                // ",11,12" after the key, without an empty place between two commas.
                EXPECT_EQ(s.mediaSourceId, u"/library/parts/1/file.flac,11,12"_qs);
            }},
        {"no streams: zero gains, the key alone", u"ratingKey=\"1\""_qs, QString(),
            [](const Song &s) {
                EXPECT_EQ(s.mediaSourceId, u"/library/parts/1/file.flac"_qs);
                // Gain and peak are plain numbers, not optionals, so a song without stream data
                // cannot be told from one whose gain is really zero.
                EXPECT_EQ(s.trackGain, 0.0);
                EXPECT_EQ(s.albumPeak, 0.0);
            }},
        {"duration truncated to seconds", u"duration=\"185999\""_qs, QString(),
            [](const Song &s) { EXPECT_EQ(s.duration, 185); }},
        {"rating 7.5 gives 7", u"userRating=\"7.5\""_qs, QString(),
            [](const Song &s) { EXPECT_EQ(s.rating, 7); }},
        {"a rating that is no number gives 0", u"userRating=\"x\""_qs, QString(),
            [](const Song &s) { EXPECT_EQ(s.rating, 0); }},
        {"a rating beyond ten is none", u"userRating=\"1e32\""_qs, QString(),
            [](const Song &s) {
                // 1e32 is a valid number, so the text check passes it, but it does not fit an int.
                // Converting such a double to int is undefined in C++, so the range has to be
                // settled before the conversion.
                EXPECT_EQ(s.rating, 0);
                EXPECT_EQ(s.starred, std::nullopt);
            }},
        {"a rating below zero is none", u"userRating=\"-1e300\""_qs, QString(),
            [](const Song &s) { EXPECT_EQ(s.rating, 0); }},
        {"rating 10 with a date is starred then",
            u"userRating=\"10\" lastRatedAt=\"1700000000\""_qs, QString(),
            [](const Song &s) { EXPECT_EQ(s.starred, utc(1700000000)); }},
        {"rating 10 without a date is starred now", u"userRating=\"10\""_qs, QString(),
            [&](const Song &s) {
                // The assert ends this check before the next line would dereference an empty
                // optional.
                ASSERT_TRUE(s.starred);
                EXPECT_GE(*s.starred, before);
            }},
        {"missing attributes give the defaults", QString(), QString(),
            [](const Song &s) {
                // The fallbacks differ by field: the id becomes an empty string, while the album
                // id becomes the word "unknown". Code that tests for a missing album has to
                // compare with that word.
                EXPECT_EQ(s.id, u"");
                EXPECT_EQ(s.albumId, u"unknown");
                // A missing artist gives an empty list and not a list with one empty name, so the
                // size of the list can be used as it is.
                EXPECT_TRUE(s.artists.isEmpty());
                EXPECT_TRUE(s.artistIds.isEmpty());
                EXPECT_EQ(s.discNumber, 0);
                EXPECT_EQ(s.track, 0);
                EXPECT_EQ(s.year, std::nullopt);
                EXPECT_EQ(s.coverArtId, std::nullopt);
                EXPECT_EQ(s.createTime, std::nullopt);
                EXPECT_EQ(s.removeId, std::nullopt);
                EXPECT_EQ(s.type, u"track");
            }},
        {"an empty epoch attribute is none", u"addedAt=\"\" lastViewedAt=\"\""_qs, QString(),
            [](const Song &s) {
                // An attribute that is present but empty counts as absent. Other text that is not
                // a whole number, such as "yesterday", makes the reader throw instead.
                EXPECT_EQ(s.createTime, std::nullopt);
                EXPECT_EQ(s.lastPlayTime, std::nullopt);
            }},
        {"lenient numbers that are not numbers",
            u"index=\"a\" parentIndex=\"b\" parentYear=\"c\""_qs, QString(),
            [](const Song &s) {
                // The two index attributes and the year are read leniently: bad text falls back to
                // 0 or none and the song survives. Duration, view count and the epoch times are
                // strict and fail the whole track.
                EXPECT_EQ(s.track, 0);
                EXPECT_EQ(s.discNumber, 0);
                EXPECT_EQ(s.year, std::nullopt);
            }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The streams go in through the %1 of the template and the attributes by plain joining.
        // With no attributes the result begins with "<Track >", which is still well-formed XML.
        const QString text
            = u"<Track "_qs + c.attributes + u">"_qs + part.arg(c.streams) + u"</Track>"_qs;
        c.check(songFromPlex(xml(text), u"default"_qs, u"srv"_qs));
    }
}

// A track is refused for two kinds of reasons: it has no medium or part to play, or one of its
// strict numbers is unreadable or out of range.
TEST(PlexReadersTest, MalformedTracksFail)
{
    // The number cases carry a medium with a part, so they get past the demand of the first two
    // cases and reach the number. The last one, 99999999999999 seconds, is a whole number but lies
    // above the limit of 8640000000000 that the EpochSeconds test pins down.
    const char *const cases[] = {
        "<Track ratingKey=\"1\"/>", // no medium
        "<Track><Media bitrate=\"1\"/></Track>", // no part
        "<Track duration=\"12.5\"><Media><Part/></Media></Track>", // strict integer
        "<Track viewCount=\"many\"><Media><Part/></Media></Track>",
        "<Track addedAt=\"yesterday\"><Media><Part/></Media></Track>", // epoch not an integer
        "<Track addedAt=\"99999999999999\"><Media><Part/></Media></Track>", // out of range
    };
    for (const char *text : cases) {
        SCOPED_TRACE(text);
        EXPECT_THROW(songFromPlex(xml(QString::fromUtf8(text)), u"d"_qs, u"s"_qs), ModelReadError);
    }
}

// Absent and empty input give none; anything else has to be a whole number of seconds within
// 8640000000000 on either side of the epoch. That limit is 100 million days, as 8640000000000 /
// 86400 = 100000000.
TEST(PlexReadersTest, EpochSeconds)
{
    EXPECT_EQ(parsePlexEpochSeconds(std::nullopt), std::nullopt);
    EXPECT_EQ(parsePlexEpochSeconds(u""_qs), std::nullopt);
    // 1700000000 seconds are 19675 full days, which lead to 14 November 2023, and 80000 seconds,
    // which are 22 h 13 min 20 s.
    EXPECT_EQ(parsePlexEpochSeconds(u"1700000000"_qs),
        QDateTime(QDate(2023, 11, 14), QTime(22, 13, 20), Qt::UTC));
    // The comparisons above look at the moment alone, so the offset is checked here: the returned
    // value itself is expressed in UTC. The text "0" is the epoch and not a sign for "no date".
    EXPECT_EQ(parsePlexEpochSeconds(u"0"_qs)->offsetFromUtc(), 0);
    EXPECT_EQ(parsePlexEpochSeconds(u"-86400"_qs), utc(-86400));
    // The limit itself is still accepted. In milliseconds it is 8.64e15, far below the 9.2e18 that
    // a signed 64-bit number holds, so the multiplication by 1000 cannot overflow.
    EXPECT_EQ(
        parsePlexEpochSeconds(u"8640000000000"_qs)->toMSecsSinceEpoch(), 8'640'000'000'000'000LL);
    // Covered are a fraction, plain text, the first value past the limit on both sides, and a
    // number too large for 64 bits, which has to be refused and not wrapped round.
    for (const char *bad :
        {"1.5", "abc", "8640000000001", "-8640000000001", "99999999999999999999"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(parsePlexEpochSeconds(QString::fromLatin1(bad)), ModelReadError);
    }
}

TEST(PlexReadersTest, AlbumOfTheListAnswer)
{
    const XmlElement root = xml(uR"(<MediaContainer size="1" totalSize="842" offset="100">
  <Directory ratingKey="5120" key="/library/metadata/5120/children"
             parentRatingKey="5101" guid="plex://album/5d07" type="album"
             title="Night Drive" titleSort="Night Drive" parentTitle="The Lamps"
             parentKey="/library/metadata/5101" year="2019" leafCount="11"
             viewedLeafCount="3" userRating="10" lastRatedAt="1700000000"
             addedAt="1699000000" updatedAt="1699500000"
             thumb="/library/metadata/5120/thumb/1699500000"
             parentThumb="/library/metadata/5101/thumb/1699400000" ratingCount="152000">
    <Genre tag="Synthpop"/>
  </Directory>
</MediaContainer>)"_qs);
    // The reader gets a single Directory, not the container around it, so the caller walks the
    // children and handles the paging attributes.
    const Album album = albumFromPlex(root.children.first(), u"3"_qs, u"srv"_qs);
    EXPECT_EQ(album.serverType, u"plex");
    EXPECT_EQ(album.sectionId, u"3");
    EXPECT_EQ(album.id, u"5120");
    EXPECT_EQ(album.title, u"Night Drive");
    EXPECT_EQ(album.artists, QStringList{u"The Lamps"_qs});
    EXPECT_EQ(album.albumArtistIds, QStringList{u"5101"_qs});
    // An album keeps its rating as a fractional number, while a song cuts it to a whole one: 9.5
    // stays 9.5 here, and a song's 7.5 becomes 7.
    EXPECT_EQ(album.rating, 10.0);
    // The star date is that of the rating, 1700000000, and not addedAt or updatedAt. It is set
    // because the rating is exactly 10 and a date is present.
    EXPECT_EQ(album.starred, QDateTime(QDate(2023, 11, 14), QTime(22, 13, 20), Qt::UTC));
    EXPECT_EQ(album.year, 2019);
    EXPECT_EQ(album.coverArtId, u"/library/metadata/5120/thumb/1699500000"_qs);
    EXPECT_EQ(album.createdTime, utc(1699000000));
    EXPECT_EQ(album.songCount, 11);
    // The list answer has no duration for the album, so the field stays 0; it does not mean that
    // the album is empty, as the song count of 11 shows.
    EXPECT_EQ(album.duration, 0);
    // The sorting form of the title is in lower case, so the order does not depend on how a title
    // is capitalised.
    EXPECT_EQ(album.titleAlpha, u"night drive"_qs);
}

TEST(PlexReadersTest, AlbumEdgeCases)
{
    struct Case
    {
        const char *element;
        std::function<void(const Album &)> check;
    };
    const std::vector<Case> cases{
        {R"(<Directory userRating="9.5" lastRatedAt="1700000000"/>)",
            [](const Album &a) {
                // A date is given, but 9.5 is below 10: the rating is kept with its fraction and
                // the album is not starred.
                EXPECT_EQ(a.rating, 9.5);
                EXPECT_EQ(a.starred, std::nullopt);
            }},
        {R"(<Directory userRating="10"/>)",
            [](const Album &a) { EXPECT_EQ(a.starred, std::nullopt); }},
        {R"(<Directory userRating="1e32"/>)", [](const Album &a) { EXPECT_EQ(a.rating, 0.0); }},
        {R"(<Directory year="soon"/>)",
            [](const Album &a) {
                // The element holds nothing but an unusable year, so this check pins the defaults
                // too. The lenient year falls to none without failing the album.
                EXPECT_EQ(a.title, u"unknown");
                EXPECT_TRUE(a.artists.isEmpty());
                EXPECT_TRUE(a.artistIds.isEmpty());
                EXPECT_EQ(a.year, std::nullopt);
                // A missing cover is an empty string for an album, whereas a song has none at all.
                // A caller that handles both has to accept either form.
                EXPECT_EQ(a.coverArtId, u""_qs);
                EXPECT_EQ(a.songCount, 0);
                // The creation time of an album is not optional: without addedAt it still holds a
                // valid time, where a song's createTime is none.
                EXPECT_TRUE(a.createdTime.isValid());
            }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.element);
        c.check(albumFromPlex(xml(QString::fromUtf8(c.element)), u"d"_qs, u"s"_qs));
    }
    // leafCount is strict, in contrast to the year above: a count that is not a number fails the
    // whole album.
    EXPECT_THROW(albumFromPlex(xml(u"<Directory leafCount=\"eleven\"/>"_qs), u"d"_qs, u"s"_qs),
        ModelReadError);
}

TEST(PlexReadersTest, ArtistPlaylistFolderGenreSection)
{
    const Artist artist = artistFromPlex(
        xml(uR"(<Directory ratingKey="5101" type="artist" title="The Lamps" summary="Bio"
                thumb="/library/metadata/5101/thumb/1" userRating="10"/>)"_qs),
        u"3"_qs, u"srv"_qs);
    EXPECT_EQ(artist.itemId, u"5101");
    EXPECT_EQ(artist.name, u"The Lamps");
    // The letter comes from the name as written. "The Lamps" is filed under T, so a leading
    // article is not skipped.
    EXPECT_EQ(artist.indexLetter, u"T");
    EXPECT_EQ(artist.biography, u"Bio"_qs);
    EXPECT_EQ(artist.artistImageUrl, u"/library/metadata/5101/thumb/1"_qs);
    EXPECT_EQ(artist.rating, 10);
    // Unlike a track, an artist rated 10 without a date is not starred.
    EXPECT_EQ(artist.starred, std::nullopt);
    EXPECT_EQ(artist.albumCount, 0);
    // The element has no related artists and the field is none, not an empty list.
    // relatedArtistsFromPlex reads them from a fuller answer.
    EXPECT_EQ(artist.similarArtists, std::nullopt);

    // The owner is an argument because the playlist element does not name one.
    const Playlist playlist = playlistFromPlex(
        xml(uR"(<Playlist ratingKey="9100" key="/playlists/9100/items" type="playlist"
                title="Road" summary="" smart="0" playlistType="audio"
                composite="/playlists/9100/composite/1714500000" duration="5400000"
                leafCount="22" addedAt="1714000000" updatedAt="1714500000"/>)"_qs),
        u"3"_qs, u"srv"_qs, u"anna"_qs);
    EXPECT_EQ(playlist.itemId, u"9100");
    EXPECT_EQ(playlist.name, u"Road");
    EXPECT_EQ(playlist.coverArtId, u"/playlists/9100/composite/1714500000"_qs);
    EXPECT_EQ(playlist.songCount, 22);
    // 5400000 milliseconds divided by 1000 are 5400 seconds, the same unit change as for a song.
    EXPECT_EQ(playlist.duration, 5400);
    EXPECT_FALSE(playlist.isPublic);
    EXPECT_EQ(playlist.owner, u"anna"_qs);
    EXPECT_EQ(playlist.created, utc(1714000000));
    EXPECT_EQ(playlist.updated, utc(1714500000));
    EXPECT_EQ(playlist.rules, std::nullopt);

    // The folder id is the value of "parent" in the key's query, here 77. A key without that query
    // is taken whole, and a missing key gives an empty id instead of a failure.
    const std::pair<const char *, const char *> folders[]{
        {R"(<Directory key="/library/sections/3/folder?parent=77" title="Rock"/>)", "77"},
        {R"(<Directory key="/library/sections/3/folder" title="Rock"/>)",
            "/library/sections/3/folder"},
        {R"(<Directory title="Rock"/>)", ""},
    };
    for (const auto &[element, id] : folders) {
        SCOPED_TRACE(element);
        const MediaFolder folder
            = mediaFolderFromPlex(xml(QString::fromUtf8(element)), u"3"_qs, u"srv"_qs);
        EXPECT_EQ(folder.id, QString::fromUtf8(id));
        EXPECT_EQ(folder.title, u"Rock");
        // The path is filled with the title; the key, which looks like a path, does not go there.
        EXPECT_EQ(folder.path, u"Rock");
    }

    const Genre genre = genreFromPlex(
        xml(u"<Directory key=\"1234\" fastKey=\"/library/sections/3/all?genre=1234\" "
            "title=\"Synthpop\" type=\"genre\"/>"_qs),
        u"3"_qs, u"srv"_qs);
    // The id is the bare key. The fastKey attribute holds a ready-made query path with the same
    // number in it and must not be mistaken for the id.
    EXPECT_EQ(genre.itemId, u"1234");
    EXPECT_EQ(genre.title, u"Synthpop");
    EXPECT_EQ(genre.serverType, u"plex");
    EXPECT_EQ(genre.sectionId, u"3");

    const XmlElement sections = xml(uR"(<MediaContainer size="2" title1="Plex Library">
  <Directory key="3" type="artist" title="Music" refreshing="0" scannedAt="1714549000">
    <Location id="4" path="/data/music"/>
  </Directory>
  <Directory key="1" type="movie" title="Films" refreshing="1"/>
</MediaContainer>)"_qs);
    // The film section has no scannedAt, so the reader fills in the current time; the lower bound
    // has to be taken before the sections are read.
    const QDateTime before = QDateTime::currentDateTime();
    const MSSection music = sectionFromPlex(sections.children[0]);
    EXPECT_EQ(music, (MSSection{u"3"_qs, u"artist"_qs, u"Music"_qs, false, utc(1714549000)}));
    const MSSection films = sectionFromPlex(sections.children[1]);
    EXPECT_TRUE(films.refreshing);
    ASSERT_TRUE(films.scannedAt);
    EXPECT_GE(*films.scannedAt, before);
}

TEST(PlexReadersTest, SearchHubsRelatedArtistsAndLyrics)
{
    // The full sample is reused here because songFromPlex refuses a track without a medium, so a
    // bare Track element would not do for the track hub.
    const QString track = QString::fromUtf8(sampleTrack);
    const XmlElement search = xml(uR"(<MediaContainer size="4">
  <Hub type="artist" hubIdentifier="artist" title="Artists" size="1">
    <Directory ratingKey="5101" type="artist" title="The Lamps"/>
  </Hub>
  <Hub type="photo" hubIdentifier="photo" size="1"><Photo ratingKey="1"/></Hub>
  <Hub hubIdentifier="untyped" size="1"><Directory ratingKey="2"/></Hub>
  <Hub type="album" hubIdentifier="album" size="1"><Directory ratingKey="5120" type="album"/></Hub>
  <Hub type="track" hubIdentifier="track" size="1">)"_qs
        + track + u"</Hub></MediaContainer>"_qs);
    // Hubs are sorted into the three lists by their type. The photo hub and the hub without a type
    // add nothing, and neither makes the search fail.
    const SearchResult result = searchResultFromPlex(search, u"default"_qs, u"srv"_qs);
    ASSERT_EQ(result.artists.size(), 1);
    EXPECT_EQ(result.artists[0].itemId, u"5101");
    ASSERT_EQ(result.albums.size(), 1);
    EXPECT_EQ(result.albums[0].id, u"5120");
    ASSERT_EQ(result.songs.size(), 1);
    EXPECT_EQ(result.songs[0].id, u"5123");

    const XmlElement artist = xml(uR"(<Directory ratingKey="1" type="artist" title="A">
  <Related><Hub type="album"><Directory ratingKey="9"/></Hub>
    <Hub type="artist"><Directory ratingKey="2" title="B"/><Directory ratingKey="3" title="C"/></Hub>
    <Hub type="artist"><Directory ratingKey="4" title="D"/></Hub></Related>
</Directory>)"_qs);
    const QList<Artist> similar = relatedArtistsFromPlex(artist, u"default"_qs, u"srv"_qs);
    // Only the first artist hub is taken: B and C come from it, and D from the second is left out.
    // The album hub in front is passed over, so the position of the artist hub does not matter.
    ASSERT_EQ(similar.size(), 2);
    EXPECT_EQ(similar[0].name, u"B");
    EXPECT_EQ(similar[1].name, u"C");
    EXPECT_TRUE(relatedArtistsFromPlex(xml(u"<Directory/>"_qs), u"d"_qs, u"s"_qs).isEmpty());

    const XmlElement lyrics = xml(uR"(<MediaContainer>
  <Lyrics provider="com.plexapp.agents.lyricfind">
    <Line startOffset="1500"><Span text="Hello "/><Span text="world"/></Line>
    <Line startOffset="3723007"><Span text="late"/></Line>
  </Lyrics>
</MediaContainer>)"_qs);
    // Title, artist and stream id are arguments, because the lyrics answer holds just the lines
    // and the provider.
    const LyricsInfo info = lyricsFromPlex(lyrics, u"T"_qs, u"A"_qs, u"7002"_qs);
    EXPECT_EQ(info.plugin, u"com.plexapp.agents.lyricfind");
    EXPECT_EQ(info.id, u"7002"_qs);
    EXPECT_EQ(info.title, u"T"_qs);
    // Offsets are milliseconds: 1500 gives 00:01.500, and 3723007 is 62 min 3 s and 7 ms. Minutes
    // run on past 59, as there is no field for hours. The spans of a line are joined without a
    // separator, so the space after "Hello" is the one in the span's own text.
    EXPECT_EQ(info.lyric, u"[00:01.500] Hello world\n[62:03.007] late");
    // Without a provider attribute the plugin name falls back to "plex", and lyrics without lines
    // are not an error.
    EXPECT_EQ(lyricsFromPlex(xml(u"<MediaContainer><Lyrics/></MediaContainer>"_qs), {}, {}, u"1"_qs)
                  .plugin,
        u"plex");
}

TEST(PlexRecordsTest, SignInAnswer)
{
    const PlexUser user = PlexUser::fromXml(xml(uR"(<?xml version="1.0" encoding="UTF-8"?>
<user id="13692262" uuid="dae343c1f45beb4f" username="anna" title="anna"
      email="anna@example.org" friendlyName="Anna" locale="en" country="DE"
      thumb="https://plex.tv/users/dae343c1f45beb4f/avatar?c=1700000000"
      authToken="CxvJuDRKA6bxpnQeVSpq" hasPassword="1" twoFactorEnabled="0"
      home="1" homeAdmin="1" homeSize="2" maxHomeSize="15" guest="0"
      restricted="0" protected="0" anonymous="0" emailOnlyAuth="0"
      mailingListActive="0" mailingListStatus="active" experimentalFeatures="0"
      joinedAt="1556281940" rememberExpiresAt="1735689600">
  <profile autoSelectAudio="1" defaultAudioLanguage="en" autoSelectSubtitle="0"
           defaultSubtitleLanguage="" defaultSubtitleAccessibility="0"
           defaultSubtitleForced="0" watchedIndicator="1"/>
  <subscription active="0" status="Inactive"/>
</user>)"_qs));
    EXPECT_EQ(user.id, 13692262);
    EXPECT_EQ(user.authToken, u"CxvJuDRKA6bxpnQeVSpq");
    EXPECT_EQ(user.username, u"anna");
    EXPECT_EQ(user.country, u"DE");
    EXPECT_EQ(user.locale, u"en");
    EXPECT_EQ(user.email, u"anna@example.org"_qs);
    EXPECT_TRUE(user.hasPassword);
    EXPECT_TRUE(user.homeAdmin);
    EXPECT_EQ(user.homeSize, 2);
    EXPECT_EQ(user.joinedAt, utc(1556281940));
    EXPECT_EQ(user.rememberExpiresAt, utc(1735689600));
    ASSERT_TRUE(user.profile);
    EXPECT_TRUE(user.profile->autoSelectAudio);
    EXPECT_EQ(user.profile->defaultAudioLanguage, u"en");
    EXPECT_TRUE(user.profile->watchedIndicator);
    const Json json = user.toJson();
    // The JSON object keeps its keys in the order they were written instead of sorting them; the
    // resource test below checks a whole sequence.
    EXPECT_EQ(json.begin().key(), "id");
    // The XML gives seconds, the JSON holds milliseconds: 1556281940 times 1000. Code that reads
    // the stored form must not treat it as seconds.
    EXPECT_EQ(json["joinedAt"], 1556281940000LL);
    EXPECT_EQ(json["profile"]["autoSelectAudio"], true);

    const QDateTime before = QDateTime::currentDateTime();
    const PlexUser bare = PlexUser::fromXml(xml(u"<user/>"_qs));
    // An empty user element is accepted, and each missing value gets a fixed default. An id of 1
    // can therefore mean that the answer had no id.
    EXPECT_EQ(bare.id, 1);
    EXPECT_EQ(bare.homeSize, 1);
    EXPECT_EQ(bare.maxHomeSize, 15);
    EXPECT_EQ(bare.country, u"CN");
    EXPECT_EQ(bare.locale, u"zh");
    EXPECT_EQ(bare.email, std::nullopt);
    EXPECT_GE(bare.joinedAt, before);
    // A missing profile element leaves the profile unset instead of making one out of defaults.
    EXPECT_FALSE(bare.profile);
    EXPECT_THROW(PlexUser::fromXml(xml(u"<user id=\"x1\"/>"_qs)), ModelReadError);
}

TEST(PlexRecordsTest, ResourcesAndTheirStoredForm)
{
    const XmlElement root = xml(uR"xml(<resources size="2">
  <resource name="Attic" product="Plex Media Server" productVersion="1.41.3.9314"
            platform="Linux" platformVersion="6.1" device="PC"
            clientIdentifier="3f2a9ce1" createdAt="2021-03-04T10:11:12Z"
            lastSeenAt="2025-05-02T08:00:00Z" provides="server" ownerId=""
            sourceTitle="" publicAddress="203.0.113.7" accessToken="srvTok"
            owned="1" home="0" synced="0" relay="1" presence="1"
            httpsRequired="0" publicAddressMatches="1"
            dnsRebindingProtection="0" natLoopbackSupported="1">
    <connections>
      <connection protocol="https" address="192.168.1.20" port="32400"
                  uri="https://192-168-1-20.3f2a9ce1.plex.direct:32400"
                  local="1" relay="0" IPv6="0"/>
      <connection protocol="http" address="2001:db8::5" port="32400" uri="" local="1"
                  relay="0" IPv6="1"/>
    </connections>
  </resource>
  <resource name="Living room" product="Plex for Android (TV)" provides="client,player"/>
</resources>)xml"_qs);
    const PlexResource attic = PlexResource::fromXml(root.children[0]);
    EXPECT_EQ(attic.name, u"Attic");
    EXPECT_EQ(attic.accessToken, u"srvTok");
    EXPECT_TRUE(attic.owned);
    EXPECT_TRUE(attic.relay);
    EXPECT_FALSE(attic.httpsRequired);
    EXPECT_TRUE(attic.natLoopbackSupported);
    EXPECT_TRUE(attic.providesServer());
    EXPECT_EQ(attic.createdAt, QDateTime(QDate(2021, 3, 4), QTime(10, 11, 12), Qt::UTC));
    // The line above compares moments and would hold in any time zone. This one pins that the UTC
    // text was converted to local time, so showing the value needs no further conversion.
    EXPECT_EQ(attic.createdAt.timeSpec(), Qt::LocalTime);
    ASSERT_EQ(attic.connections.size(), 2);
    EXPECT_EQ(attic.connections[0].uri, u"https://192-168-1-20.3f2a9ce1.plex.direct:32400");
    // The plain address is put together from http, the address and the port, although the
    // connection itself names https. It is independent of the uri, which has a host name of its
    // own.
    EXPECT_EQ(attic.connections[0].plainUrl, u"http://192.168.1.20:32400");
    EXPECT_TRUE(attic.connections[0].local);
    // The brackets keep the colons of the IPv6 address apart from the one in front of the port.
    // The uri is empty here, and the plain address is still built.
    EXPECT_EQ(attic.connections[1].plainUrl, u"http://[2001:db8::5]:32400");
    EXPECT_TRUE(attic.connections[1].ipv6);

    const PlexResource player = PlexResource::fromXml(root.children[1]);
    EXPECT_FALSE(player.providesServer());
    EXPECT_TRUE(player.connections.isEmpty());
    // The provides text is a comma-separated list, and "server" counts wherever it stands in it.
    EXPECT_TRUE(PlexResource{.provides = u"client,server,player"_qs}.providesServer());

    // The stored form keeps the keys in order, the IPv6 flag as "ipv6", and no plain address;
    // reading it back derives the plain address again.
    const Json stored = attic.toJson();
    std::vector<std::string> keys;
    for (auto it = stored.begin(); it != stored.end(); ++it)
        keys.push_back(it.key());
    EXPECT_EQ(keys,
        (std::vector<std::string>{"accessToken", "relay", "owned", "clientIdentifier", "name",
            "sourceTitle", "provides", "createdAt", "device", "product", "productVersion",
            "platform", "platformVersion", "httpsRequired", "lastSeenAt", "ownerId", "home",
            "presence", "dnsRebindingProtection", "natLoopbackSupported", "publicAddressMatches",
            "connections"}));
    // The ISO text 2021-03-04T10:11:12Z is 1614852672 seconds after the epoch, stored as
    // milliseconds.
    EXPECT_EQ(stored["createdAt"], 1614852672000LL);
    EXPECT_EQ(stored["connections"][1]["ipv6"], true);
    EXPECT_FALSE(stored["connections"][0].contains("plainUrl"));
    EXPECT_EQ(PlexResource::fromJson(stored), attic);

    // One unreadable entry of a stored list is skipped; the others survive.
    Json list = Json::array({stored, Json("not an object"), player.toJson()});
    const QList<PlexResource> back = plexResourcesFromJson(list);
    // The text in the middle of the list leaves no gap, so the player moves up to index 1.
    // Positions in the stored list and in the result may thus differ.
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[1].name, u"Living room");
    // A fresh XML answer is read more strictly than a stored list: one bad port fails the whole
    // resource instead of dropping that connection.
    EXPECT_THROW(
        PlexResource::fromXml(
            xml(u"<resource><connections><connection port=\"x\"/></connections></resource>"_qs)),
        ModelReadError);
}

TEST(PlexRecordsTest, ServerInfoMatchesAndAgents)
{
    const PlexServerInfo info = PlexServerInfo::fromXml(
        xml(uR"(<MediaContainer size="0" allowMediaDeletion="1" machineIdentifier="3f2a9ce1"
            version="1.41.3.9314-a0bfb8370" friendlyName="Attic" myPlex="1"
            myPlexUsername="anna" transcoderAudio="1" ownerFeatures="a,b,c"
            transcoderActiveVideoSessions="2" updatedAt="2025-05-02T08:00:00Z"/>)"_qs));
    EXPECT_TRUE(info.allowMediaDeletion);
    EXPECT_FALSE(info.allowSync);
    EXPECT_EQ(info.machineIdentifier, u"3f2a9ce1");
    EXPECT_EQ(info.version, u"1.41.3.9314-a0bfb8370");
    // The text is split at its commas. An absent list, as on the next line, is empty and does not
    // hold one empty string.
    EXPECT_EQ(info.ownerFeatures, (QStringList{u"a"_qs, u"b"_qs, u"c"_qs}));
    EXPECT_TRUE(info.transcoderVideoBitrates.isEmpty());
    EXPECT_EQ(info.transcoderActiveVideoSessions, 2);
    // Here updatedAt is ISO text, while on albums and playlists the attribute of the same name is
    // a number of seconds, so the two need different parsers.
    EXPECT_EQ(info.updatedAt, QDateTime(QDate(2025, 5, 2), QTime(8, 0), Qt::UTC));
    EXPECT_EQ(info.platform, u"");
    const QString text = info.toString();
    // The first printed flag is absent from the XML, which shows that the text lists defaults as
    // well as received values.
    EXPECT_TRUE(text.startsWith(u"PlexServerInfo{allowCameraUpload: false, "));
    EXPECT_TRUE(text.contains(u"machineIdentifier: 3f2a9ce1"));
    EXPECT_TRUE(text.contains(u"transcoderActiveVideoSessions: 2"));
    EXPECT_TRUE(text.endsWith(u"voiceSearch: false}"));
    EXPECT_THROW(
        PlexServerInfo::fromXml(xml(u"<MediaContainer transcoderActiveVideoSessions=\"two\"/>"_qs)),
        ModelReadError);

    EXPECT_EQ(PlexMatch::fromXml(xml(
                  u"<SearchResult guid=\"plex://artist/1\" name=\"The Lamps\" score=\"95\"/>"_qs)),
        (PlexMatch{u"plex://artist/1"_qs, u"The Lamps"_qs, 95}));
    // A result without attributes equals a default record, so a missing score is not an error.
    EXPECT_EQ(PlexMatch::fromXml(xml(u"<SearchResult/>"_qs)), PlexMatch{});
    EXPECT_EQ(PlexAgent::fromXml(xml(u"<Agent identifier=\"com.plexapp.agents.none\"/>"_qs)),
        (PlexAgent{u"com.plexapp.agents.none"_qs, QString()}));
}
