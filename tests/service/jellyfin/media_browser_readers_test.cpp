/*
 * Checks how JSON items of Jellyfin and Emby become songs, albums, artists, playlists and the
 * smaller models, with no server involved. A case builds an item from text, changes the keys it is
 * about and hands it to a reader together with a context that supplies the server id, the section,
 * the current time and the playlist owner. The context's time is fixed, so values that fall back
 * to the current time can be compared exactly. The last test goes through readItems, which leaves
 * out an item a reader refuses, and then calls readers directly to see them throw.
 */
#include "service/jellyfin/media_browser_readers.h"
#include "support/log_capture.h"

#include "core/log/app_logger.h"
#include "service/service_log.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Text that is no JSON object gives an empty object rather than an error, so a typing slip in a
// case shows up as missing keys.
QJsonObject parse(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).object();
}

MediaBrowserContext context(bool isEmby = false)
{
    MediaBrowserContext c;
    c.serverId = QStringLiteral("srv");
    c.sectionId = QStringLiteral("lib1");
    c.isEmby = isEmby;
    // Fixed, so that two calls of context() agree and a test can compare a result with the time of
    // a fresh context.
    c.now = QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7), Qt::LocalTime);
    c.owner = QStringLiteral("alice");
    return c;
}

// A song item as Jellyfin answers it (trimmed), without the keys each case adds.
QJsonObject songItem()
{
    // Two artists but one album artist, an album image tag but no image of its own, and one media
    // source: each lets an assertion tell which key a field came from.
    return parse(R"({"Name":"Blue Hour","Id":"s1","Type":"Audio","RunTimeTicks":2405000000,
        "ProductionYear":2019,"IndexNumber":3,"ParentIndexNumber":2,
        "DateCreated":"2024-11-02T10:15:00.0000000Z","CanDelete":true,
        "Album":"Night Drive","AlbumId":"a1","AlbumPrimaryImageTag":"t9",
        "AlbumArtists":[{"Name":"The Lamps","Id":"aa11"}],
        "ArtistItems":[{"Name":"The Lamps","Id":"aa11"},{"Name":"Mira","Id":"bb22"}],
        "UserData":{"PlayCount":2,"IsFavorite":true,"Played":true,
                    "LastPlayedDate":"2025-04-30T21:02:11.000Z"},
        "MediaSources":[{"Id":"ms1","Path":"/music/03 Blue Hour.flac","Container":"flac",
                         "Size":28311552,"Bitrate":941001}]})");
}

} // namespace

TEST(MediaBrowserReaders, TicksAndBitRatesRoundUp)
{
    // The same number is read once as ticks, ten million to the second, and once as bits per
    // second. 2'400'000'001 ticks are just over 240 s and give 241; as a bit rate they give
    // 2'400'001 kilobits. A negative value gives 0.
    const struct
    {
        qint64 value;
        qint64 seconds;
        qint64 kilobits;
    } cases[] = {
        {0, 0, 0},
        {1, 1, 1},
        {10'000'000, 1, 10'000},
        {2'400'000'001, 241, 2'400'001},
        {320'001, 1, 321},
        {-5, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(secondsOfTicks(c.value), c.seconds);
        EXPECT_EQ(kilobitsOf(c.value), c.kilobits);
    }
}

TEST(MediaBrowserReaders, SongTakesEveryFieldFromItsItemAndFirstMediaSource)
{
    const Song song = songFromJellyfin(songItem(), context());
    EXPECT_EQ(song.serverType, "jellyfin");
    EXPECT_EQ(song.serverId, "srv");
    EXPECT_EQ(song.sectionId, "lib1");
    EXPECT_EQ(song.id, "s1");
    EXPECT_EQ(song.title, "Blue Hour");
    EXPECT_EQ(song.album, "Night Drive");
    EXPECT_EQ(song.albumId, "a1");
    // Names and ids are parallel lists, in the order of the item.
    EXPECT_EQ(song.artists, (QStringList{"The Lamps", "Mira"}));
    EXPECT_EQ(song.artistIds, (QStringList{"aa11", "bb22"}));
    EXPECT_EQ(song.albumArtists, (QStringList{"The Lamps"}));
    EXPECT_EQ(song.albumArtistIds, (QStringList{"aa11"}));
    EXPECT_EQ(song.discNumber, 2);
    EXPECT_EQ(song.track, 3);
    EXPECT_EQ(song.year, 2019);
    // 2'405'000'000 ticks are 240.5 s, rounded up; the bit rate of 941'001 becomes 942 in the same
    // way.
    EXPECT_EQ(song.duration, 241);
    EXPECT_EQ(song.bitRate, 942);
    EXPECT_EQ(song.size, 28311552);
    EXPECT_EQ(song.suffix, "flac");
    EXPECT_EQ(song.path, "/music/03 Blue Hour.flac");
    EXPECT_EQ(song.mediaSourceId, "ms1");
    EXPECT_EQ(song.type, "Audio");
    EXPECT_EQ(song.contentType, "Audio");
    // No own image: the album's image.
    EXPECT_EQ(song.coverArtId, "a1,t9");
    // The item only says that it is a favourite, not since when, so the context's time is used.
    EXPECT_EQ(song.starred, context().now);
    EXPECT_EQ(song.playCount, 2);
    EXPECT_EQ(
        song.lastPlayTime, QDateTime(QDate(2025, 4, 30), QTime(21, 2, 11), Qt::UTC).toLocalTime());
    EXPECT_EQ(song.createTime, QDateTime(QDate(2024, 11, 2), QTime(10, 15), Qt::UTC).toLocalTime());
    EXPECT_TRUE(song.canDelete);
    EXPECT_FALSE(song.removeId);
    EXPECT_EQ(song.rating, 0);
    EXPECT_EQ(song.titleAlpha, "blue hour");

    QJsonObject emby = songItem();
    emby.insert("ImageTags", QJsonObject{{"Primary", "own"}});
    // Present on playlist entries; it becomes removeId, the id needed to take the entry out again.
    emby.insert("PlaylistItemId", "e7");
    const Song embySong = songFromJellyfin(emby, context(true));
    EXPECT_EQ(embySong.serverType, "emby");
    EXPECT_EQ(embySong.coverArtId, "own");
    EXPECT_EQ(embySong.removeId, "e7");
}

TEST(MediaBrowserReaders, SongWithoutOptionalKeysTakesTheDefaults)
{
    const struct
    {
        const char *name;
        const char *sources; // the MediaSources member, or "" for none
    } cases[] = {{"missing", ""}, {"empty", R"("MediaSources":[],)"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The member text brings its own comma, so both cases are valid JSON. Played has to be
        // there because a play count of 0 makes the reader ask for it.
        const QByteArray text = QByteArray("{") + c.sources
            + R"("Id":"s2","UserData":{"PlayCount":0,"Played":false}})";
        const Song song = songFromJellyfin(QJsonDocument::fromJson(text).object(), context());
        EXPECT_EQ(song.title, "");
        // Disc and track start at 1, not 0, when the item is silent.
        EXPECT_EQ(song.discNumber, 1);
        EXPECT_EQ(song.track, 1);
        EXPECT_FALSE(song.year);
        EXPECT_EQ(song.duration, 0);
        EXPECT_EQ(song.bitRate, 0);
        EXPECT_EQ(song.size, 0);
        EXPECT_EQ(song.suffix, "");
        EXPECT_EQ(song.mediaSourceId, "");
        EXPECT_FALSE(song.path);
        EXPECT_FALSE(song.lyric);
        EXPECT_FALSE(song.starred);
        EXPECT_FALSE(song.createTime);
        EXPECT_FALSE(song.lastPlayTime);
        EXPECT_FALSE(song.canDelete);
        EXPECT_TRUE(song.artists.isEmpty());
        EXPECT_TRUE(song.albumArtistIds.isEmpty());
        // Missing album id and tag are written out as the word null, and the pair keeps its comma.
        EXPECT_EQ(song.coverArtId, "null,null");
    }
}

TEST(MediaBrowserReaders, LyricStreamsGiveTheTextAndTheStreamIndex)
{
    // The text comes from the subtitle stream titled Lyrics, the index from subtitle streams with
    // the lrc codec. The audio stream shows that the codec alone is not enough, the srt stream
    // that the type alone is not.
    QJsonObject item = songItem();
    item.insert("MediaSources",
        QJsonDocument::fromJson(R"([{"Id":"abc123","MediaStreams":[
        {"Type":"Audio","Codec":"lrc","Index":0},
        {"Type":"Subtitle","Title":"Lyrics","Extradata":"[00:01.00] la"},
        {"Type":"Subtitle","Codec":"srt","Index":1},
        {"Type":"Subtitle","Codec":"lrc","Index":2},
        {"Type":"Subtitle","Codec":"lrc","Index":3}]}])")
            .array());
    const Song song = songFromJellyfin(item, context(true));
    EXPECT_EQ(song.lyric, "[00:01.00] la");
    // The last lrc stream wins.
    EXPECT_EQ(song.mediaSourceId, "abc123,3");
}

TEST(MediaBrowserReaders, PlayCountCountsAPlayedSongOnce)
{
    // Played lifts a count of 0 or a missing one to 1 but is not added on top: the song item
    // above, played with a count of 2, reads as 2.
    const struct
    {
        const char *userData;
        qint64 playCount;
    } cases[] = {
        {R"({"PlayCount":0,"Played":true})", 1},
        {R"({"PlayCount":4,"Played":false})", 4},
        {R"({"PlayCount":4})", 4},
        {R"({"Played":true})", 1},
        {R"({"PlayCount":0,"Played":false})", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.userData);
        QJsonObject item = songItem();
        item.insert("UserData", QJsonDocument::fromJson(c.userData).object());
        EXPECT_EQ(songFromJellyfin(item, context()).playCount, c.playCount);
    }
}

TEST(MediaBrowserReaders, PeopleWithoutNameOrIdAreLeftOutNeverNull)
{
    QJsonObject item = songItem();
    // B has no id, 3 no name and 4 a null name; each is dropped from both lists, so names and ids
    // still match by position.
    item.insert("ArtistItems",
        QJsonDocument::fromJson(R"([{"Name":"A","Id":"1"},{"Name":"B"},
        {"Id":"3"},{"Name":null,"Id":"4"},{"Name":"E","Id":"5"}])")
            .array());
    const Song song = songFromJellyfin(item, context());
    EXPECT_EQ(song.artists, (QStringList{"A", "E"}));
    EXPECT_EQ(song.artistIds, (QStringList{"1", "5"}));
}

TEST(MediaBrowserReaders, AlbumsDifferInCoverAndResumeByKind)
{
    // Every cover source is present at once, so the assertions show the order of preference.
    // 30'000'000'001 ticks are a hair over 3000 s and give 3001.
    const QJsonObject item = parse(R"({"Name":"Night Drive","Id":"a1","ChildCount":12,
        "RunTimeTicks":30000000001,"ProductionYear":2019,"SupportsResume":true,
        "ImageTags":{"Primary":"t1"},"PrimaryImageItemId":"p1","PrimaryImageTag":"pt",
        "AlbumArtists":[{"Name":"The Lamps","Id":"aa11"}],
        "DateCreated":"2024-11-02T10:15:00Z","UserData":{"IsFavorite":false}})");
    const Album emby = albumFromEmby(item, context(true));
    EXPECT_EQ(emby.serverType, "emby");
    EXPECT_EQ(emby.coverArtId, "t1");
    EXPECT_TRUE(emby.supportResume);
    EXPECT_EQ(emby.songCount, 12);
    EXPECT_EQ(emby.duration, 3001);
    EXPECT_EQ(emby.year, 2019);
    EXPECT_EQ(emby.albumArtists, (QStringList{"The Lamps"}));
    EXPECT_FALSE(emby.starred);
    EXPECT_EQ(emby.rating, 0.0);
    EXPECT_EQ(emby.titleAlpha, "night drive");

    // The Jellyfin reader takes the album's own id as the cover and leaves SupportsResume aside,
    // though the item is the same.
    const Album jellyfin = albumFromJellyfin(item, context());
    EXPECT_EQ(jellyfin.serverType, "jellyfin");
    EXPECT_EQ(jellyfin.coverArtId, "a1");
    EXPECT_FALSE(jellyfin.supportResume);

    // With the image tag gone, Emby falls back to the pair of image item and tag, and a missing
    // tag becomes the word null.
    QJsonObject noTag = item;
    noTag.remove("ImageTags");
    EXPECT_EQ(albumFromEmby(noTag, context(true)).coverArtId, "p1,pt");
    noTag.remove("PrimaryImageTag");
    EXPECT_EQ(albumFromEmby(noTag, context(true)).coverArtId, "p1,null");

    // Without a date the album is new now; a song without one has none.
    QJsonObject undated = item;
    undated.remove("DateCreated");
    EXPECT_EQ(albumFromJellyfin(undated, context()).createdTime, context().now);
}

TEST(MediaBrowserReaders, ArtistIndexLettersAndFavourites)
{
    // A Han name is filed under the first letter of its romanised reading, 周 being zhou; a digit
    // and an empty name go under #.
    const struct
    {
        const char *name;
        const char *letter;
    } cases[] = {{"lamps", "L"}, {"周杰伦", "Z"}, {"2Pac", "#"}, {"", "#"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject item{{"Id", "r1"}, {"Name", QString::fromUtf8(c.name)}};
        const Artist artist = artistFromJellyfin(item, context());
        EXPECT_EQ(artist.indexLetter, c.letter);
        // No UserData is read as not a favourite.
        EXPECT_FALSE(artist.starred);
    }
    const Artist favourite = artistFromJellyfin(parse(R"({"Id":"r2","Name":"Mira",
        "Overview":"bio","AlbumCount":3,"SongCount":30,"UserData":{"IsFavorite":true}})"),
        context(true));
    EXPECT_EQ(favourite.serverType, "emby");
    EXPECT_EQ(favourite.starred, context().now);
    EXPECT_EQ(favourite.biography, "bio");
    EXPECT_EQ(favourite.albumCount, 3);
    EXPECT_EQ(favourite.songCount, 30);
    EXPECT_EQ(favourite.playCount, 0);
}

TEST(MediaBrowserReaders, PlaylistOwnerIsTheSignedInUser)
{
    // The answer names mallory as owner, which the reader passes over for the context's alice.
    const Playlist playlist = playlistFromJellyfin(parse(R"({"Id":"p1","Name":"Road",
        "Owner":"mallory","ChildCount":5,"RunTimeTicks":12000000000,"ImageTags":{"Primary":"c"},
        "DateCreated":"2024-01-02T03:04:05Z"})"),
        context());
    EXPECT_EQ(playlist.owner, "alice");
    EXPECT_EQ(playlist.songCount, 5);
    EXPECT_EQ(playlist.duration, 1200);
    EXPECT_EQ(playlist.coverArtId, "c");
    EXPECT_FALSE(playlist.isPublic);
    EXPECT_EQ(
        playlist.created, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), Qt::UTC).toLocalTime());
    // Jellyfin has no DateLastSaved.
    EXPECT_EQ(playlist.updated, context().now);
}

TEST(MediaBrowserReaders, SectionsFoldersGenresAndUsers)
{
    const MSSection section = sectionFromJellyfinView(
        parse(R"({"Id":"v1","Name":"Music","CollectionType":"music"})"), context().now);
    EXPECT_EQ(section, (MSSection{"v1", "music", "Music", false, context().now}));

    const MediaFolder folder
        = mediaFolderFromEmby(parse(R"({"Id":"f1","Name":"Rock"})"), context(true));
    EXPECT_EQ(folder.serverType, "emby");
    EXPECT_EQ(folder.title, "Rock");
    EXPECT_EQ(folder.path, "Rock");

    const Genre genre
        = genreFromJellyfin(parse(R"({"Id":"g1","Name":"Jazz","SongCount":9})"), context());
    EXPECT_EQ(genre.itemId, "g1");
    EXPECT_EQ(genre.title, "Jazz");
    // The item's SongCount of 9 is not taken over.
    EXPECT_EQ(genre.songCount, 0);
    EXPECT_EQ(genre.sectionId, "lib1");

    const struct
    {
        // Only a JSON true makes an administrator; the text "true" does not.
        const char *json;
        MSUser user;
    } users[] = {
        {R"({"Name":"anna","Policy":{"IsAdministrator":true}})", {"anna", true}},
        {R"({"Name":"bob","Policy":{"IsAdministrator":"true"}})", {"bob", false}},
        {R"({"Policy":{}})", {"", false}},
    };
    for (const auto &u : users)
        EXPECT_EQ(userFromJellyfin(parse(u.json)), u.user) << u.json;
}

TEST(MediaBrowserReaders, UnreadableItemsAreLeftOutWithOneLogLineEach)
{
    const struct
    {
        const char *name;
        const char *item;
    } broken[] = {
        {"no UserData", R"({"Id":"x1","Name":"a"})"},
        {"no Id", R"({"Name":"a","UserData":{"PlayCount":1}})"},
        {"Played missing while the count is 0", R"({"Id":"x3","UserData":{"PlayCount":0}})"},
        {"a number for a text", R"({"Id":"x4","Name":7,"UserData":{"PlayCount":1}})"},
        {"a text for a number", R"({"Id":"x5","RunTimeTicks":"9","UserData":{"PlayCount":1}})"},
        {"not an object", R"("s9")"},
    };
    for (const auto &b : broken) {
        SCOPED_TRACE(b.name);
        ServiceLogCapture log;
        QJsonArray items{songItem()};
        // A JSON document holds an object or an array at its root, so the broken item is wrapped
        // in an array to let a bare string through as well.
        items.append(QJsonDocument::fromJson(QByteArray("[") + b.item + "]").array().first());
        items.append(songItem());
        const QList<Song> songs = readItems(items, songFromJellyfin, context());
        // The broken item sits between two good ones, so a count of 2 shows that reading goes on
        // after it.
        EXPECT_EQ(songs.size(), 2);
        EXPECT_EQ(log.lines().size(), 1);
    }

    // Albums need the favourite flag, artists and playlists a name, Jellyfin albums an id.
    const struct
    {
        const char *name;
        std::function<void()> read;
    } required[] = {
        {"album without UserData", [] { albumFromEmby(parse(R"({"Id":"a"})"), context(true)); }},
        {"album without IsFavorite",
            [] { albumFromJellyfin(parse(R"({"Id":"a","UserData":{}})"), context()); }},
        {"artist without Name", [] { artistFromJellyfin(parse(R"({"Id":"r"})"), context()); }},
        {"playlist without Name", [] { playlistFromJellyfin(parse(R"({"Id":"p"})"), context()); }},
        {"genre without Name", [] { genreFromJellyfin(parse(R"({"Id":"g"})"), context()); }},
        {"folder without Name", [] { mediaFolderFromEmby(parse(R"({"Id":"f"})"), context()); }},
    };
    // Called directly, a reader reports the missing key with ModelReadError; in a list, readItems
    // leaves the item out instead.
    for (const auto &r : required) {
        SCOPED_TRACE(r.name);
        EXPECT_THROW(r.read(), ModelReadError);
    }
}
