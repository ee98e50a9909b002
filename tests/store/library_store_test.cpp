/*
 * Checks the library store against a real SQLite file in a temporary directory. The fixture opens
 * the database and sets up the library parts over it; the tests then call store functions that
 * take no database argument and reach it through those parts. Records go in through the store and
 * are checked twice over: read back through the store, and as raw rows or row counts through the
 * fixture's own handle. Rows are keyed by server type, server id and item id joined with
 * underscores, which many expectations rely on. The clean-up tests seed two servers with equal
 * item ids and check what is left.
 */
#include "store/library_store.h"

#include "store/library_database.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Two songs made here differ in server and item id alone, and those decide the row key: ("s1",
// "it's") gives "subsonic_s1_it's". Album artists stay empty on purpose of the null check in the
// round-trip test.
SongRecord makeSong(const QString &serverId, const QString &itemId)
{
    Song song;
    song.serverType = QStringLiteral("subsonic");
    song.serverId = serverId;
    song.id = itemId;
    song.title = QStringLiteral("Track 2");
    song.album = QStringLiteral("Album");
    song.albumId = QStringLiteral("al1");
    song.type = QStringLiteral("music");
    song.artists = {QStringLiteral("A"), QStringLiteral("B")};
    song.artistIds = {QStringLiteral("1"), QStringLiteral("2")};
    return songRecordFromSong(song, QStringLiteral("sync1"));
}

// The server type differs from makeSong's, so one seeded server holds rows of two types and its
// clean-up has to go by server id. No cover path is set, which the test of the kept cover depends
// on.
AlbumRecord makeAlbum(const QString &serverId, const QString &itemId)
{
    Album album;
    album.serverType = QStringLiteral("plex");
    album.serverId = serverId;
    album.id = itemId;
    album.title = QStringLiteral("Album");
    album.artists = {QStringLiteral("A")};
    album.artistIds = {QStringLiteral("1")};
    album.coverArtId = QStringLiteral("c");
    album.createdTime = QDateTime(QDate(2020, 1, 1), QTime(1, 2, 3));
    // Has to run before the conversion, since the record takes its album from this object.
    album.computeSortKeys();
    return AlbumRecord::fromAlbum(album);
}

class LibraryStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The directory starts out without a database, so opening must also create the tables; no
        // test creates one.
        db = wait(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db"))));
        // Comes after the opening because the parts are built on the handle. Store functions
        // called before this point would find no database.
        library.emplace(db);
    }
    void TearDown() override { library.reset(); }
    // Gives the columns as stored, without the conversion to a record. The result is dereferenced
    // unchecked, so the id must belong to a saved song.
    SqlRow rawSong(const QString &id)
    {
        const QString sql = QStringLiteral("SELECT * FROM song WHERE _id = ?");
        return *wait(db->queryFirst(sql, {id}));
    }
    // A table name cannot be a bound value, so it is joined into the SQL; pass known table names.
    // The aggregate gives one row even for an empty table, so first() is valid. Rows of all
    // servers are counted together.
    int count(const QString &table)
    {
        return wait(db->query(QStringLiteral("SELECT count(*) FROM ") + table))
            .first()
            .value(0)
            .toInt();
    }

    // One server's song (with a local row), album, playlist with one entry, download task and
    // folder rows.
    void seedServer(const QString &server)
    {
        // The item ids are the same for any server seeded, so two seeded servers are told apart by
        // the server part of their keys alone.
        SongRecord s = makeSong(server, QStringLiteral("1"));
        s.path = QStringLiteral("/m/a.mp3");
        LocalSongInfo info;
        // The local row shares the song's key; that is how the two are joined on reading.
        info._id = s._id;
        s.localInfo = info;
        wait(saveSongRecord(s));
        wait(albumDao().save(makeAlbum(server, QStringLiteral("9"))));
        Playlist p;
        p.serverType = QStringLiteral("plex");
        p.serverId = server;
        p.itemId = QStringLiteral("7");
        const PlaylistRecord pr = PlaylistRecord::fromPlaylist(p);
        wait(savePlaylistRecord(pr));
        // Ties the playlist to the song by their row keys. The relation names no server, so a
        // clean-up by server has to go through the playlist.
        const PlaylistSongRelation rel{
            pr._id, QStringLiteral("P"), s._id, QStringLiteral("T"), 0, QStringLiteral("r")};
        wait(savePlaylistRelations({rel}));
        // There is no column list, so the values must match the table's columns in number and
        // order. The first one is the song's key, the task's link to its server.
        const QString task = QStringLiteral(
            "INSERT INTO download_task VALUES (?, 't', 2, 'u', 'mp3', 0, 0, 0, 0)");
        wait(db->execute(task, {s._id}));
        // The path "/m/a.mp3" gives two folder rows, "/" and "/m", which is where the 2 in the
        // later clean-up counts comes from.
        wait(saveFoldersOfSongs({s}));
    }

    // Members are destroyed in reverse order, so the directory object declared first outlives the
    // database handle and the parts that use the file in it.
    TempDir dir;
    std::shared_ptr<Database> db;
    std::optional<LibraryParts> library;
};

// Saves a song with awkward values, checks the stored texts, then reads it back by key and by item
// id. The quote in the item id would break a statement that pasted the value in instead of binding
// it.
TEST_F(LibraryStoreTest, SongRoundTripsThroughItsRow)
{
    SongRecord song = makeSong(QStringLiteral("s1"), QStringLiteral("it's"));
    // One time is in UTC and one in local time because they are stored differently: UTC text ends
    // in "Z", local text has no suffix.
    song.starred = QDateTime(QDate(2024, 3, 5), QTime(10, 7, 9, 120), Qt::UTC);
    song.createTime = QDateTime(QDate(2024, 3, 5), QTime(18, 7, 9, 120), Qt::LocalTime);
    song.canDelete = true;
    song.trackGain = -6.5;
    song.discNumber = 2;
    song.path = QStringLiteral("/Music/a.flac");
    // Saving is preceded by this because title_alpha is checked below: "Track 2" becomes
    // lower-case with its digits padded to ten, "track 0000000002", so that text order follows
    // number order.
    computeSongRecordSortKeys(song);
    wait(saveSongRecord(song));

    const SqlRow row = rawSong(song._id);
    EXPECT_EQ(song._id, QStringLiteral("subsonic_s1_it's"));
    // A list is stored with a slash before, between and after its names.
    EXPECT_EQ(row.value(QStringLiteral("artist")).toString(), QStringLiteral("/A/B/"));
    // An empty album artist list is stored as null, unlike an empty artist list, which is stored
    // as "//".
    EXPECT_TRUE(row.value(QStringLiteral("album_artist")).isNull());
    EXPECT_EQ(row.value(QStringLiteral("starred")).toString(),
        QStringLiteral("2024-03-05T10:07:09.120Z"));
    EXPECT_EQ(row.value(QStringLiteral("create_time")).toString(),
        QStringLiteral("2024-03-05T18:07:09.120"));
    EXPECT_EQ(
        row.value(QStringLiteral("title_alpha")).toString(), QStringLiteral("track 0000000002"));

    const std::optional<SongRecord> back = wait(songRecordById(song._id));
    ASSERT_TRUE(back);
    const SongRecord &r = *back;
    EXPECT_EQ(r.artists, song.artists);
    EXPECT_TRUE(r.albumArtists.isEmpty());
    // Compared as moments: the value was written in UTC and comes back in local time.
    EXPECT_EQ(r.starred->toMSecsSinceEpoch(), song.starred->toMSecsSinceEpoch());
    EXPECT_EQ(r.starred->timeSpec(), Qt::LocalTime);
    EXPECT_EQ(*r.createTime, *song.createTime);
    // Every other column reads back as written (the favourite time now in local time).
    RowValues written = songRecordToRow(song), read = songRecordToRow(r);
    // The loop indexes both rows by one counter, so unequal lengths must end the test here.
    ASSERT_EQ(written.size(), read.size());
    for (std::size_t i = 0; i < written.size(); ++i) {
        // The same moment has two texts here, with "Z" as written and without it after reading, so
        // this column is left to the moment check above.
        if (written[i].first != QLatin1String("starred")) {
            EXPECT_EQ(read[i], written[i]) << written[i].first.toStdString();
        }
    }
    // The join gives a local info whose fields are all none when there is no local row.
    ASSERT_TRUE(back->localInfo);
    EXPECT_FALSE(back->localInfo->cachedFilePath);

    const std::optional<SongRecord> byItem
        = wait(songRecordByItemId(QStringLiteral("s1"), QStringLiteral("it's")));
    ASSERT_TRUE(byItem);
    EXPECT_EQ(byItem->_id, song._id);
    // The item id exists, but under another server, so the lookup must find nothing.
    EXPECT_FALSE(wait(songRecordByItemId(QStringLiteral("s2"), QStringLiteral("it's"))));
}

TEST_F(LibraryStoreTest, RowValuesReadAsTheTextFormsSay)
{
    SongRecord song = makeSong(QStringLiteral("s1"), QStringLiteral("1"));
    song.artists = {};
    // The slash inside this id looks like the separator once stored, so one id comes back as two,
    // "AC" and "DC".
    song.artistIds = {QStringLiteral("AC/DC")};
    wait(saveSongRecord(song));
    struct Case
    {
        QVariant canDelete;
        bool expected;
    };
    // Exactly 1 reads as true; another number such as 2 and null both read as false.
    const Case cases[] = {{1, true}, {0, false}, {2, false}, {QVariant(), false}};
    for (const Case &k : cases) {
        // Written past the store, since a record cannot hold null for these fields; both numbers
        // must then read as zero.
        const QString sql = QStringLiteral(
            "UPDATE song SET can_delete = ?, rating = NULL, track_gain = NULL WHERE _id = ?");
        wait(db->execute(sql, {k.canDelete, song._id}));
        const SongRecord r = *wait(songRecordById(song._id));
        EXPECT_EQ(r.canDelete, k.expected) << k.canDelete.toString().toStdString();
        EXPECT_EQ(r.rating, 0);
        EXPECT_EQ(r.trackGain, 0.0);
        EXPECT_EQ(r.artists, QStringList{QString()}); // "//" reads as one empty name
        EXPECT_EQ(r.artistIds, (QStringList{QStringLiteral("AC"), QStringLiteral("DC")}));
    }
    // A required column of another type fails the read.
    const QString broken = QStringLiteral("UPDATE song SET title = x'00' WHERE _id = ?");
    // SQLite does not convert a blob to text on storing it in a text column, so the reader really
    // meets the wrong type.
    wait(db->execute(broken, {song._id}));
    EXPECT_THROW(wait(songRecordById(song._id)), DatabaseError);
}

// A song saved without local info leaves the stored local row alone; a song saved with it writes
// that row.
TEST_F(LibraryStoreTest, LocalInfoIsKeptOrReplacedWhole)
{
    SongRecord song = makeSong(QStringLiteral("s1"), QStringLiteral("1"));
    LocalSongInfo info;
    info._id = song._id;
    info.cachedFilePath = QStringLiteral("/c/1.mp3");
    info.lastPlayProgress = 42;
    SongRecord withInfo = song;
    withInfo.localInfo = info;
    wait(saveSongRecord(withInfo));
    // This record carries no local info, as one fresh from a server would. The cached path and
    // progress saved just before must survive it.
    wait(saveSongRecord(song));
    EXPECT_EQ(wait(findLocalSongInfo(song._id)), info);
    EXPECT_EQ(wait(songRecordById(song._id))->localInfo, info);

    SongRecord loaded = wait(loadLocalInfo(song));
    EXPECT_EQ(loaded.localInfo, info);
    const SongRecord other = makeSong(QStringLiteral("s1"), QStringLiteral("2"));
    // Song "2" has no local row, so the result is an info holding the song's key and otherwise no
    // values.
    loaded = wait(loadLocalInfo(other));
    ASSERT_TRUE(loaded.localInfo);
    EXPECT_EQ(loaded.localInfo->_id, other._id);
    EXPECT_FALSE(loaded.localInfo->cachedFilePath);
    // Even an info without values counts as present, so saving adds a second local row.
    wait(saveSongRecord(loaded));
    EXPECT_EQ(count(QStringLiteral("local_song")), 2);
}

TEST_F(LibraryStoreTest, SongWritesAndDeletes)
{
    QList<SongRecord> songs;
    for (int i = 0; i < 3; ++i) {
        SongRecord s = makeSong(QStringLiteral("s1"), QString::number(i));
        // Creation days rise with the index, so song "2" is the newest, and it alone lies in
        // section "other".
        s.createTime = QDateTime(QDate(2024, 1, 1 + i), QTime(0, 0));
        s.sectionId = i == 2 ? QStringLiteral("other") : QStringLiteral("default");
        songs << s;
    }
    wait(saveSongRecords(songs));
    // An empty list must be accepted without an error.
    wait(saveSongRecords({}));
    // "9" was not saved and is left out of the answer silently. The two hits come back by creation
    // time, not in the order asked: "2" of 3 January before "0" of 1 January.
    const QStringList ids{QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("9")};
    const QList<SongRecord> found = wait(songRecordsByItemIds(ids, QStringLiteral("s1")));
    ASSERT_EQ(found.size(), 2);
    EXPECT_EQ(found[0].id, QStringLiteral("2")); // newest first
    EXPECT_TRUE(wait(songRecordsByItemIds({}, QStringLiteral("s1"))).isEmpty());

    wait(setSongStarredNow(QStringLiteral("1"), QStringLiteral("s1")));
    EXPECT_TRUE(wait(songRecordById(songs[1]._id))->starred);
    wait(clearSongStarred(QStringLiteral("1"), QStringLiteral("s1")));
    EXPECT_FALSE(wait(songRecordById(songs[1]._id))->starred);
    // An unknown item id changes no row and raises no error.
    wait(setSongStarredNow(QStringLiteral("nope"), QStringLiteral("s1")));

    SongRecord changed = songs[0];
    changed.title = QStringLiteral("New");
    wait(updateSongRow(changed));
    EXPECT_EQ(wait(songRecordById(changed._id))->title, QStringLiteral("New"));

    // Despite its name this holds "default", while song "2" lies in "other": the first delete
    // matches nothing. With no section given, the second one finds the song.
    const std::optional<QString> other = QStringLiteral("default");
    EXPECT_EQ(wait(deleteSongByItemId(QStringLiteral("2"), other, QStringLiteral("s1"))), 0);
    EXPECT_EQ(wait(deleteSongByItemId(QStringLiteral("2"), std::nullopt, QStringLiteral("s1"))), 1);
}

// Without a database the store functions fall into two groups: some do nothing and give 0 or none,
// others throw. Callers depend on which is which.
TEST_F(LibraryStoreTest, NoOpenDatabase)
{
    // Takes the database away from the store functions although the fixture's handle is still
    // open. The later reset in TearDown finds nothing left to do.
    library.reset();
    wait(updateSongRow(makeSong(QStringLiteral("s1"), QStringLiteral("1"))));
    EXPECT_EQ(wait(savePlaylistRecord(PlaylistRecord())), 0);
    EXPECT_FALSE(
        wait(playlistRecordByItemId(QStringLiteral("1"), std::nullopt, QStringLiteral("s"))));
    EXPECT_THROW(wait(songRecordById(QStringLiteral("x"))), DatabaseError);
    EXPECT_THROW(wait(deleteSongsOfServer(QStringLiteral("s"))), DatabaseError);
}

// Both albums have item id "42", so a key without the server would make the second save overwrite
// the first.
TEST_F(LibraryStoreTest, AlbumsOfTwoServersWithOneItemIdStayApart)
{
    AlbumRecord a = makeAlbum(QStringLiteral("s1"), QStringLiteral("42"));
    AlbumRecord b = makeAlbum(QStringLiteral("s2"), QStringLiteral("42"));
    a.cachedCoverArtPath = QStringLiteral("/covers/42.jpg");
    wait(albumDao().save(a));
    wait(albumDao().save(b));
    EXPECT_EQ(count(QStringLiteral("album")), 2);

    // A server answer has no cover path: the stored one is kept.
    wait(albumDao().save(makeAlbum(QStringLiteral("s1"), QStringLiteral("42"))));
    const std::optional<AlbumRecord> back
        = wait(albumDao().findByItemId(QStringLiteral("42"), QStringLiteral("s1")));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->cachedCoverArtPath, a.cachedCoverArtPath);
    EXPECT_EQ(back->_id, QStringLiteral("plex_s1_42"));
    EXPECT_EQ(back->album.id, QStringLiteral("42"));
    // Comparing the whole record shows that the third save changed nothing else while keeping the
    // cover path.
    EXPECT_EQ(*back, a);

    // The result counts records written, not rows: the same album twice gives 2 for one row.
    const int saved = wait(albumDao().saveAll({a, a}));
    EXPECT_EQ(saved, 2);
    EXPECT_TRUE(wait(albumDao().deleteById(a._id)));
    EXPECT_FALSE(wait(albumDao().deleteById(QStringLiteral("missing"))));
}

TEST_F(LibraryStoreTest, ArtistAndPlaylistRoundTrips)
{
    Artist artist;
    artist.serverType = QStringLiteral("navidrome");
    artist.serverId = QStringLiteral("s1");
    artist.itemId = QStringLiteral("5");
    // A single name is stored as it stands, so its slash survives, unlike one inside a song's
    // artist list.
    artist.name = QStringLiteral("AC/DC");
    artist.albumCount = 3;
    artist.size = 1.5;
    artist.indexLetter = QStringLiteral("A");
    artist.starred = QDateTime(QDate(2023, 5, 1), QTime(8, 0), Qt::LocalTime);
    const ArtistRecord record = ArtistRecord::fromArtist(artist, QStringLiteral("sync"));
    wait(saveArtistRecord(record));
    const std::optional<ArtistRecord> back
        = wait(artistRecordByItemId(QStringLiteral("5"), QStringLiteral("s1")));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, record);
    EXPECT_EQ(wait(deleteArtistById(record._id)), 1);

    Playlist playlist;
    playlist.serverType = QStringLiteral("plex");
    playlist.serverId = QStringLiteral("s1");
    playlist.itemId = QStringLiteral("7");
    playlist.name = QStringLiteral("P");
    playlist.isPublic = true;
    playlist.owner = QStringLiteral("me");
    playlist.created = QDateTime(QDate(2021, 1, 1), QTime(0, 0));
    playlist.updated = playlist.created;
    const PlaylistRecord pr = PlaylistRecord::fromPlaylist(playlist);
    wait(savePlaylistRecord(pr));
    const std::optional<PlaylistRecord> pback
        = wait(playlistRecordByItemId(QStringLiteral("7"), std::nullopt, QStringLiteral("s1")));
    ASSERT_TRUE(pback);
    EXPECT_EQ(*pback, pr);
    EXPECT_EQ(pback->_id, QStringLiteral("plex_s1_7"));
    EXPECT_EQ(
        wait(playlistRecordsOfServer(QStringLiteral("other"), QStringLiteral("s1"))).size(), 0);

    // No song with this key is saved, so a relation does not need its song row to exist.
    const PlaylistSongRelation rel{pr._id, QStringLiteral("P"), QStringLiteral("song'1"),
        QStringLiteral("T"), 0, QStringLiteral("r1")};
    PlaylistSongRelation later = rel;
    later.listIndex = 5;
    // The two relations differ in list index alone and end up as one row, so the index is not part
    // of what makes a relation unique.
    wait(savePlaylistRelations({rel, later}));
    EXPECT_EQ(count(QStringLiteral("song_list_relation")), 1);
    wait(deletePlaylistRelations(pr._id));
    EXPECT_EQ(count(QStringLiteral("song_list_relation")), 0);
}

// Playlists without a local index come first, newest first; those with one follow by rising index.
TEST(PlaylistOrder, ByLocalIndexThenNewerFirst)
{
    // The day serves as both creation date and item id, so the resulting ids can be read as dates.
    auto make = [](std::optional<qint64> index, int day) {
        PlaylistRecord p;
        p.playlist.itemId = QString::number(day);
        p.playlist.created = QDateTime(QDate(2024, 1, day), QTime(0, 0));
        if (index)
            p.localOrder = LocalPlaylistRecord{p.playlist.itemId, *index};
        return p;
    };
    QList<PlaylistRecord> list{
        make(2, 1), make(std::nullopt, 2), make(1, 3), make(std::nullopt, 4)};
    // Days 2 and 4 have no index and give "4", "2"; index 1 belongs to day 3 and index 2 to day 1,
    // giving "3", "1". No two entries tie, so the unstable sort has one possible result.
    std::sort(list.begin(), list.end(), comparePlaylistOrder);
    QStringList order;
    for (const PlaylistRecord &p : list)
        order << p.playlist.itemId;
    EXPECT_EQ(order, (QStringList{"4", "2", "3", "1"}));
}

// Runs the clean-up steps singly, in an order where rows found through others go before the rows
// they are found through.
TEST_F(LibraryStoreTest, ServerCleanUpLeavesOtherServersAndLocalRows)
{
    seedServer(QStringLiteral("s1"));
    seedServer(QStringLiteral("s2"));
    DownloadTaskDao tasks(db);
    // The tasks select their songs: deleting the songs first leaves the tasks behind.
    EXPECT_EQ(wait(albumDao().deleteByServer(QStringLiteral("s1"))), 1);
    // Relations go before the playlists, because their server is known through the playlist.
    EXPECT_EQ(wait(deletePlaylistRelationsOfServer(QStringLiteral("s1"))), 1);
    EXPECT_EQ(wait(deletePlaylistsOfServer(QStringLiteral("s1"))), 1);
    EXPECT_EQ(wait(tasks.deleteDownloadTasksOfServer(QStringLiteral("s1"))), 1);
    EXPECT_EQ(wait(deleteFoldersOfServer(QStringLiteral("s1"), QStringLiteral("other"))), 0);
    EXPECT_EQ(wait(deleteSongsOfServer(QStringLiteral("s1"))), 1);
    // No artist was seeded, so there is nothing to delete.
    EXPECT_EQ(wait(deleteArtistsOfServer(QStringLiteral("s1"))), 0);
    EXPECT_EQ(count(QStringLiteral("song")), 1);
    EXPECT_EQ(count(QStringLiteral("album")), 1);
    EXPECT_EQ(count(QStringLiteral("song_list")), 1);
    EXPECT_EQ(count(QStringLiteral("song_list_relation")), 1);
    EXPECT_EQ(count(QStringLiteral("download_task")), 1);
    // Both local rows remain, the one of the deleted song too: removing a server keeps what was
    // stored locally about its songs.
    EXPECT_EQ(count(QStringLiteral("local_song")), 2);
}

// 1200 ids exceed 999, a common SQLite limit on bound values in one statement, so the work is
// split; the returned count must still cover the whole list.
TEST_F(LibraryStoreTest, DeletingByLongIdListsIsChunked)
{
    QList<SongRecord> songs;
    QStringList ids;
    for (int i = 0; i < 1200; ++i) {
        songs << makeSong(QStringLiteral("s1"), QString::number(i));
        ids << songs.last()._id;
    }
    wait(saveSongRecords(songs));
    EXPECT_EQ(wait(deleteSongsByIds({})), 0);
    EXPECT_EQ(wait(deleteSongsByIds(ids)), 1200);
    // There are no relations to delete, but the long list must get through this function as well.
    EXPECT_EQ(wait(deleteRelationsOfSongs(ids)), 0);
}

TEST_F(LibraryStoreTest, FolderRowsFromSongPaths)
{
    struct Case
    {
        QString path;
        QStringList folders;
    };
    // Backslashes become slashes, the doubled leading one counts once, a relative path gets a
    // leading slash, and the file name is dropped. The root comes first, then each deeper folder,
    // so a file in the root gives "/" alone.
    const Case cases[] = {
        {QStringLiteral("\\\\nas\\music\\a.mp3"), {"/", "/nas", "/nas/music"}},
        {QStringLiteral("Music/Pop/a.mp3"), {"/", "/Music", "/Music/Pop"}},
        {QStringLiteral("/a.mp3"), {"/"}},
    };
    for (const Case &k : cases) {
        SongRecord s = makeSong(QStringLiteral("1700000000"), QStringLiteral("1"));
        s.path = k.path;
        QStringList paths;
        for (const Folder &f : foldersOfPath(s))
            paths << f.folderPath;
        EXPECT_EQ(paths, k.folders) << k.path.toStdString();
    }
    // Both files lie in one folder, so they share the rows "/", "/Music" and "/Music/CD 2": three
    // in all, not six.
    SongRecord a = makeSong(QStringLiteral("1700000000"), QStringLiteral("1"));
    a.path = QStringLiteral("/Music/CD 2/a.flac");
    SongRecord b = a;
    b.path = QStringLiteral("/Music/CD 2/b.flac");
    // Without a path there is no folder to derive, so the folder id it already has must stay and
    // no row is added.
    SongRecord none = makeSong(QStringLiteral("1700000000"), QStringLiteral("3"));
    none.folderId = QStringLiteral("kept");
    const QList<SongRecord> done = wait(saveFoldersOfSongs({a, b, none}));
    // A song gets the id of its deepest folder, made of server id, section and folder path.
    EXPECT_EQ(done[0].folderId, QStringLiteral("1700000000_default_/Music/CD 2"));
    EXPECT_EQ(done[2].folderId, QStringLiteral("kept"));
    EXPECT_EQ(count(QStringLiteral("folder")), 3);
    const QString sql = QStringLiteral("SELECT * FROM folder WHERE folder_path = ?");
    const Folder cd = Folder::fromRow(*wait(db->queryFirst(sql, {QStringLiteral("/Music/CD 2")})));
    // Digits are padded to ten as in a song's title key, but the letter case is kept.
    EXPECT_EQ(cd.folderNameAlpha, QStringLiteral("CD 0000000002"));
    EXPECT_EQ(cd.parentId, QStringLiteral("1700000000_default_/Music"));
    const Folder root = Folder::fromRow(*wait(db->queryFirst(sql, {QStringLiteral("/")})));
    // The root is where the chain of parents ends.
    EXPECT_FALSE(root.parentId);
}

TEST(StoreTextForms, LocalSongColumnsAndDates)
{
    // The given alias is put before each column, so the list can be used in a join. The key is not
    // among these columns.
    EXPECT_EQ(localSongColumns(QStringLiteral("c")),
        QStringLiteral("c.cached_file_path,c.recommend_date,c.last_queue_order,"
                       "c.last_queue_indices,c.lyric_offset,c.saved_lyrics,"
                       "c.last_play_progress,c.lyrics_disabled"));
    struct DateCase
    {
        QDateTime time;
        const char *text;
    };
    // Years are padded to four digits, keep a minus sign before year 0, and beyond 9999 get a plus
    // sign and six digits. Milliseconds take three digits, so 12 is written "012".
    const DateCase dates[] = {
        {QDateTime(QDate(2024, 1, 5), QTime(7, 8, 9, 12), Qt::LocalTime),
            "2024-01-05T07:08:09.012"},
        {QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999), Qt::UTC),
            "2024-12-31T23:59:59.999Z"},
        {QDateTime(QDate(33, 2, 3), QTime(0, 0), Qt::UTC), "0033-02-03T00:00:00.000Z"},
        {QDateTime(QDate(-44, 3, 15), QTime(12, 0), Qt::UTC), "-0044-03-15T12:00:00.000Z"},
        {QDateTime(QDate(12345, 6, 7), QTime(1, 2, 3), Qt::UTC), "+012345-06-07T01:02:03.000Z"},
    };
    for (const DateCase &c : dates) {
        EXPECT_EQ(toDateText(c.time), QLatin1String(c.text));
        // What is written reads back as the same moment.
        EXPECT_EQ(
            parseDateOrNull(toDateText(c.time))->toMSecsSinceEpoch(), c.time.toMSecsSinceEpoch())
            << c.text;
    }
    // Unreadable and missing text both give none instead of an error.
    EXPECT_FALSE(parseDateOrNull(QStringLiteral("not a date")));
    EXPECT_FALSE(parseDateOrNull(QString()));
    // A run of digits is filled up to ten but not cut: the eleven digits stay as they are, while
    // "3" becomes "0000000003".
    EXPECT_EQ(
        padDigitRuns(QStringLiteral("a12345678901b3")), QStringLiteral("a12345678901b0000000003"));
    // The scale depends on the server type, so the same number of stars stands for different
    // stored ratings.
    EXPECT_EQ(maxRatingFor(MusicServerType::plex), 10);
    EXPECT_EQ(maxRatingFor(MusicServerType::navidrome), 5);
}

} // namespace

namespace {

// Makes the clean-up fail midway and expects the old row counts, then lets it succeed and checks
// what it reports and leaves.
TEST_F(LibraryStoreTest, ServerDataCleanUpIsOneTransaction)
{
    seedServer(QStringLiteral("s1"));
    seedServer(QStringLiteral("s2"));
    const QStringList tables{"song", "album", "song_list", "song_list_relation", "download_task",
        "folder", "local_song"};

    // A step that fails late (the folders) rolls back the steps before it.
    const QString trigger = QStringLiteral("CREATE TRIGGER no_folder_delete BEFORE DELETE ON "
                                           "folder BEGIN SELECT RAISE(ABORT, 'kept'); END");
    // The trigger fires per deleted row, so the failure depends on seedServer having saved
    // folders.
    wait(db->execute(trigger));
    // Taken before the attempt, so that the comparison covers the rows of both servers in each
    // listed table.
    QMap<QString, int> before;
    for (const QString &t : tables)
        before[t] = count(t);
    EXPECT_THROW(wait(deleteServerData(QStringLiteral("s1"))), DatabaseError);
    for (const QString &t : tables)
        EXPECT_EQ(count(t), before[t]) << t.toStdString();

    // Has to go before the next call, which would otherwise be aborted in the same way.
    wait(db->execute(QStringLiteral("DROP TRIGGER no_folder_delete")));
    // The counts to expect follow from seedServer: no artist, two folders ("/" and "/m"), and one
    // of each other kind.
    const ServerCleanupCounts counts = wait(deleteServerData(QStringLiteral("s1")));
    // The relation and the task were found through their playlist and song: the order held.
    EXPECT_EQ(counts, (ServerCleanupCounts{0, 1, 1, 1, 1, 2, 1}));
    EXPECT_EQ(count(QStringLiteral("song")), 1);
    EXPECT_EQ(count(QStringLiteral("song_list_relation")), 1);
    EXPECT_EQ(count(QStringLiteral("download_task")), 1);
    EXPECT_EQ(count(QStringLiteral("local_song")), 2);
    // A second run finds nothing of the server and reports zeros, so repeating the clean-up is
    // harmless.
    EXPECT_EQ(wait(deleteServerData(QStringLiteral("s1"))), ServerCleanupCounts{});
}

} // namespace
