/*
 * Checks how Audio Station's JSON answers turn into songs, albums, artists, folders, playlists,
 * genres, login tokens and cookie text, by calling the reader functions directly with hand-built
 * objects. The song helper wraps tags in the nesting a server song has, and the shared tags
 * constant is the healthy base that tests copy before changing a key. Readable input is compared
 * field by field; input of the wrong type must end in a ModelReadError. What matters most is which
 * gaps are tolerated with a default and which are refused.
 */
#include "core/util/utils.h"
#include "service/audio_station/audio_station_readers.h"
#include "service/model/model_read_error.h"

#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

// Without a rating the song_rating key is left out altogether, which is not the same input as a
// rating of 0. The audio object is present even when the caller gives none, but then it is empty.
QJsonObject song(const QJsonObject &tags, const QJsonObject &audio = {},
    std::optional<QJsonObject> rating = std::nullopt)
{
    QJsonObject additional{{"song_tag", tags}, {"song_audio", audio}};
    if (rating)
        additional.insert("song_rating", *rating);
    return {{"id", "music_1"}, {"title", "Glass Rain"}, {"type", "file"}, {"path", "/music/a.flac"},
        {"additional", additional}};
}

// Artist and album artist differ, so a reader that took one for the other would fail the id checks
// in SongFields.
const QJsonObject tags{{"album", "Album"}, {"album_artist", "Band"}, {"artist", "Singer"},
    {"disc", 1}, {"track", 4}, {"year", 2006}};

} // namespace

TEST(AudioStationReadersTest, SongFields)
{
    const Song s = songFromAudioStation(
        song(tags, {{"bitrate", 982000}, {"duration", 238}, {"filesize", 29618503}}), 0, "srv");
    EXPECT_EQ(s.serverType, u"audioStation");
    EXPECT_EQ(s.serverId, u"srv");
    EXPECT_EQ(s.sectionId, u"default");
    EXPECT_EQ(s.album, u"Album");
    // The album id is built from the album artist "Band", not from the track's artist "Singer".
    EXPECT_EQ(s.albumId, audioStationAlbumId("Band", "Album"));
    EXPECT_EQ(s.artists, QStringList{"Singer"});
    EXPECT_EQ(s.artistIds, QStringList{md5Hex(QStringLiteral("Singer"))});
    EXPECT_EQ(s.albumArtistIds, QStringList{md5Hex(QStringLiteral("Band"))});
    EXPECT_EQ(s.track, 4);
    EXPECT_EQ(s.year, 2006);
    EXPECT_EQ(s.size, 29618503);
    EXPECT_EQ(s.duration, 238);
    // The server counts bits per second and the model thousands of them: 982000 becomes 982.
    EXPECT_EQ(s.bitRate, 982);
    // The audio object names no container here, and the suffix comes out as mp3 although the path
    // ends in .flac.
    EXPECT_EQ(s.suffix, u"mp3");
    EXPECT_TRUE(s.titleAlpha);
}

TEST(AudioStationReadersTest, RatingsStarsGainsAndRates)
{
    struct Case
    {
        const char *name;
        QJsonObject tagOverride;
        QJsonObject audio;
        std::optional<QJsonObject> rating;
        qint64 expectedRating;
        bool starred;
        double trackGain;
        qint64 bitRate;
    };
    // A star is nothing but a rating of 5; a 4 keeps its rating without one. The bit rate is cut,
    // not rounded: 128500 gives 128. A gain arrives as text, and text that is no number counts as
    // 0.0 instead of making the song unreadable.
    const Case cases[] = {
        {"no rating", {}, {}, std::nullopt, 0, false, 0.0, 0},
        {"rated 5", {}, {}, QJsonObject{{"rating", 5}}, 5, true, 0.0, 0},
        {"rated 4", {}, {}, QJsonObject{{"rating", 4}}, 4, false, 0.0, 0},
        {"gain text", {{"rg_track_gain", "-6.5"}}, {{"bitrate", 320000}}, {}, 0, false, -6.5, 320},
        {"gain not a number", {{"rg_track_gain", "loud"}}, {{"bitrate", 128500}}, {}, 0, false, 0.0,
            128},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject t = tags;
        // The overrides go into a copy, key by key, so the other tags stay and the shared constant
        // is untouched for later rows.
        for (auto it = c.tagOverride.begin(); it != c.tagOverride.end(); ++it)
            t.insert(it.key(), it.value());
        const Song s = songFromAudioStation(song(t, c.audio, c.rating), 0, "srv");
        EXPECT_EQ(s.rating, c.expectedRating);
        EXPECT_EQ(s.starred.has_value(), c.starred);
        EXPECT_DOUBLE_EQ(s.trackGain, c.trackGain);
        EXPECT_EQ(s.bitRate, c.bitRate);
    }
}

TEST(AudioStationReadersTest, PositionsBecomeCreationTimes)
{
    // The position in the list stands in for a creation time, one minute a place, so position 2 is
    // 120 seconds after the origin. The origin is in local time; one in UTC would be off by the
    // zone's offset.
    const QDateTime origin(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime);
    QList<Song> songs;
    for (int position = 0; position < 3; ++position)
        songs.append(songFromAudioStation(song(tags), position, "srv"));
    EXPECT_EQ(songs[0].createTime, origin);
    EXPECT_EQ(songs[2].createTime, origin.addSecs(120));
    // Sorting newest first therefore puts the highest position in front.
    std::sort(songs.begin(), songs.end(),
        [](const Song &a, const Song &b) { return a.createTime > b.createTime; });
    EXPECT_EQ(songs[0].createTime, origin.addSecs(120));
}

TEST(AudioStationReadersTest, AlbumIdsAreArtistAndName)
{
    QJsonObject loose = tags;
    // A song without an album tag is still readable: the name is empty and the id is made from
    // "Band" and the empty name.
    loose.remove("album");
    const Song noAlbum = songFromAudioStation(song(loose), 0, "srv");
    EXPECT_EQ(noAlbum.album, u"");
    EXPECT_EQ(noAlbum.albumId, audioStationAlbumId("Band", ""));

    // Two albums of one name by different artists stay apart; an album and its songs agree.
    const Album a = albumFromAudioStation(
        {{"name", "Greatest Hits"}, {"album_artist", "Zur"}, {"year", 2001}}, "srv");
    const Album b
        = albumFromAudioStation({{"name", "Greatest Hits"}, {"album_artist", "Vev"}}, "srv");
    EXPECT_NE(a.id, b.id);
    QJsonObject hitTags = tags;
    hitTags["album"] = "Greatest Hits";
    hitTags["album_artist"] = "Zur";
    EXPECT_EQ(songFromAudioStation(song(hitTags), 0, "srv").albumId, a.id);
    EXPECT_EQ(a.year, 2001);
    // An absent year stays unset and does not turn into 0.
    EXPECT_FALSE(b.year);

    // With an empty album artist the display artist fills both artist lists and the artist ids,
    // while the cover is addressed by the album's name.
    const Album shown = albumFromAudioStation(
        {{"name", "Blue"}, {"album_artist", ""}, {"display_artist", "Zezo"}}, "srv");
    EXPECT_EQ(shown.artists, QStringList{"Zezo"});
    EXPECT_EQ(shown.albumArtists, QStringList{"Zezo"});
    EXPECT_EQ(shown.artistIds, QStringList{md5Hex(QStringLiteral("Zezo"))});
    EXPECT_EQ(shown.coverArtId, u"Blue");
    // The id follows the album artist tag the songs carry (empty here).
    EXPECT_EQ(shown.id, audioStationAlbumId("", "Blue"));
}

TEST(AudioStationReadersTest, ArtistsFoldersPlaylistsGenres)
{
    struct ArtistCase
    {
        QJsonValue name;
        const char *shown;
        const char *letter;
    };
    // Letters are filed in upper case; digits and the placeholder name go under "#". QJsonValue()
    // is a JSON null, so the last row sends a name key holding null, not an object without that
    // key.
    const ArtistCase artists[] = {{"zuv", "zuv", "Z"}, {"1999", "1999", "#"},
        {"", "[Unknown]", "#"}, {QJsonValue(), "[Unknown]", "#"}};
    for (const ArtistCase &c : artists) {
        QJsonObject json;
        if (!c.name.isUndefined())
            json.insert("name", c.name);
        const Artist artist = artistFromAudioStation(json, "srv");
        EXPECT_EQ(artist.name, QLatin1String(c.shown));
        EXPECT_EQ(artist.indexLetter, QLatin1String(c.letter));
    }
    EXPECT_EQ(
        artistFromAudioStation({{"name", "zuv"}}, "srv").itemId, md5Hex(QStringLiteral("zuv")));

    const QJsonObject home{
        {"id", "dir_1"}, {"title", "Music"}, {"path", "/home/Music"}, {"is_personal", true}};
    // The suffix needs both the personal mark in the JSON and a true second argument; the same
    // folder read with false keeps its plain title.
    EXPECT_EQ(folderFromAudioStation(home, true, "srv").title, u"Music (home)");
    EXPECT_EQ(folderFromAudioStation(home, false, "srv").title, u"Music");
    EXPECT_THROW(
        folderFromAudioStation({{"title", "x"}, {"path", "/x"}}, true, "srv"), ModelReadError);

    // The server's fixed internal name for the shared songs is replaced by a readable title, and
    // the owner is the user name passed in.
    const Playlist shared
        = playlistFromAudioStation({{"id", "playlist_personal_normal/__SYNO_AUDIO_SHARED_SONGS__"},
                                       {"name", "__SYNO_AUDIO_SHARED_SONGS__"}},
            "alice", "srv");
    EXPECT_EQ(shared.name, u"共享歌曲");
    EXPECT_EQ(shared.owner, u"alice");
    EXPECT_FALSE(shared.isPublic);
    EXPECT_THROW(playlistFromAudioStation({{"id", "p"}}, "alice", "srv"), ModelReadError);

    const Genre genre = genreFromAudioStation({{"name", "Jazz"}}, "srv");
    EXPECT_EQ(genre.itemId, u"Jazz");
    EXPECT_EQ(genre.title, u"Jazz");
    // A number is not converted to text: a genre named 3 is refused.
    EXPECT_THROW(genreFromAudioStation({{"name", 3}}, "srv"), ModelReadError);
}

TEST(AudioStationReadersTest, UnreadableSongs)
{
    // One field has the wrong type in each entry: a text rating, a fractional duration, a numeric
    // album and an array as gain. Compare the gain "loud" above, which has the right type and is
    // let through as 0.0.
    const QJsonObject broken[] = {
        song(tags, {}, QJsonObject{{"rating", "many"}}),
        song(tags, {{"duration", 1.5}}),
        song(QJsonObject{{"album", 7}}),
        song(QJsonObject{{"rg_album_gain", QJsonArray{}}}),
    };
    for (const QJsonObject &json : broken)
        EXPECT_THROW(songFromAudioStation(json, 0, "srv"), ModelReadError);
    QJsonObject withoutId = song(tags);
    withoutId.remove("id");
    EXPECT_THROW(songFromAudioStation(withoutId, 0, "srv"), ModelReadError);
}

TEST(AudioStationReadersTest, LoginTokenTakesBothDeviceTokenNames)
{
    EXPECT_EQ(audioStationTokenFromLogin({{"sid", "s"}, {"did", "d6"}}),
        (AudioStationToken{"s", QStringLiteral("d6")}));
    EXPECT_EQ(audioStationTokenFromLogin({{"sid", "s"}, {"device_id", "d7"}}),
        (AudioStationToken{"s", QStringLiteral("d7")}));
    // The device token may be absent, but a login answer without a sid is refused.
    EXPECT_EQ(audioStationTokenFromLogin({{"sid", "s"}}), (AudioStationToken{"s", std::nullopt}));
    EXPECT_THROW(audioStationTokenFromLogin({{"did", "d"}}), ModelReadError);
}

TEST(AudioStationReadersTest, CookieText)
{
    struct Case
    {
        QList<QByteArray> headers;
        std::optional<QString> expected;
    };
    // Two cookies may share one header value, parted by a line break, or come in two values; both
    // give the same text. No usable cookie gives nullopt, not an empty text. The explicit length 5
    // keeps the zero byte, at which a plain C string would end.
    const Case cases[] = {
        {{"id=S;expires=x;path=/;HttpOnly\ndid=D;path=/"}, QStringLiteral("id=S;did=D;")},
        {{"id=S;path=/", "did=D"}, QStringLiteral("id=S;did=D;")},
        {{}, std::nullopt},
        // A cookie with a line break inside never goes back into a header.
        {{"id=S\rX-Evil: 1;path=/\ndid=D"}, QStringLiteral("did=D;")},
        {{QByteArray("id=S\0x", 5)}, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(audioStationCookieText(c.headers), c.expected);
}
