// The duplicate-song tool: the copy-ready delete command and its highlight, what speaks for
// keeping a copy, the groups of an artist, and deleting the copies but one against a loopback
// server shaped like Jellyfin's "DELETE /Items?Ids=".
#include "core/http/http_request_client.h"
#include "core/http/token_refresh_interceptor.h"
#include "pages/library/duplicates/delete_duplicate_file_dialog.h"
#include "pages/library/duplicates/duplicate_detail_bloc.h"
#include "pages/library/duplicates/duplicate_group_bloc.h"
#include "pages/library/duplicates/duplicate_rules.h"
#include "service/config/music_server_settings.h"
#include "service/jellyfin/media_browser_service.h"
#include "service/music_service_hub.h"
#include "shell/theme.h"
#include "store/library_database.h"
#include "store/local_music.h"
#include "store/store_folders.h"
#include "store/tables/local_song_table.h"
#include "store/tables/playlist_table.h"
#include "store/tables/song_table.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/log_capture.h"
#include "support/manual_clock.h"
#include "support/qml_harness.h"
#include "support/temp_dir.h"
#include "support/test_http_server.h"
#include "views/dialog_host.h"
#include "views/toast_host.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQuickItem>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The album name serves as album id too, so songs given the same album name belong to one album.
// The server type and id are placeholders that the server fixture replaces through setOrigin.
Song dupSong(const char *id, const char *title, const char *album = "Album")
{
    Song s;
    s.id = QString::fromUtf8(id);
    s.title = QString::fromUtf8(title);
    s.album = QString::fromUtf8(album);
    s.albumId = s.album;
    s.serverType = QStringLiteral("jellyfin");
    s.serverId = QStringLiteral("srv");
    return s;
}

// Keeps the order of the items, so comparing the result checks the sorting as well.
QStringList itemIdsOf(const QList<DuplicateItem> &items)
{
    QStringList ids;
    for (const DuplicateItem &item : items)
        ids << item.itemId;
    return ids;
}

// What /bin/sh makes of the command's last word: the command with "rm -f --" put aside and the
// word printed instead of deleted.
QString wordTheShellSees(const QString &command, const QString &workDir)
{
    // printf repeats its format for further arguments: a path that fell apart into "a" and "b"
    // would come out as "ab", without the blank, and so differ from the original.
    const QString prefix = QStringLiteral("rm -f -- ");
    if (!command.startsWith(prefix))
        return QStringLiteral("<no rm prefix>");
    QProcess sh;
    // A touch that escaped its quotes would leave its file in this folder, where the test looks
    // for it.
    sh.setWorkingDirectory(workDir);
    sh.start(QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"), QStringLiteral("printf %s ") + command.mid(prefix.size())});
    sh.waitForFinished(10000);
    return QString::fromUtf8(sh.readAllStandardOutput());
}

} // namespace

TEST(DuplicateRules, TheDeleteCommandNamesThePathAsOneLiteralWord)
{
    TempDir dir;
    // For "-rf /" the quotes are not enough: they make it one word, but it is the -- in the
    // command that keeps rm from reading that word as options.
    const QStringList paths{
        QStringLiteral("/music/A/song.flac"),
        // Expansions a double-quoted command would run.
        QStringLiteral("/music/$(touch ran)/`touch ran2`/$HOME/x.mp3"),
        // Quotes of both kinds, a backslash and blanks.
        QStringLiteral("/music/Guns N' Roses/\"Live\" \\ 'x'.mp3"),
        QStringLiteral("-rf /"),
        QStringLiteral("/音乐/李明/晨光 *.flac"),
    };
    for (const QString &path : paths) {
        const std::optional<QString> command = duplicateDeleteCommand(path);
        ASSERT_TRUE(command) << path.toStdString();
        EXPECT_TRUE(command->startsWith(QStringLiteral("rm -f -- '"))) << command->toStdString();
        EXPECT_EQ(wordTheShellSees(*command, dir.path()), path) << command->toStdString();
    }
    // The printed word shows the quoting; these two checks show that neither form of command
    // substitution was run on the way.
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("ran"))));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("ran2"))));
    // Inside single quotes the shell knows no escape, so a quote in the path closes the string,
    // adds \' outside it and opens a new one: N'\'' Roses.
    EXPECT_EQ(duplicateDeleteCommand(QStringLiteral("/m/Guns N' Roses.mp3")),
        QStringLiteral("rm -f -- '/m/Guns N'\\'' Roses.mp3'"));

    // A line break would end the pasted command: such a path gets none, as does no path.
    for (const QString &path : {QStringLiteral("/music/$(x)/it's\nrm -rf ~"),
             QStringLiteral("/music/a.mp3\r"), QStringLiteral("\n")})
        EXPECT_FALSE(duplicateDeleteCommand(path)) << path.toStdString();
    EXPECT_FALSE(duplicateDeleteCommand(std::nullopt));
}

TEST(DuplicateRules, TheHighlightMarksWhatDiffersBetweenTheCommands)
{
    // The expected parts are head, marked and tail, one set for each command and in the same
    // order.
    struct Case
    {
        const char *name;
        QStringList commands;
        QList<CommandHighlight> parts;
    };
    const QString a = *duplicateDeleteCommand(QStringLiteral("/music/A/song.flac"));
    const QString b = *duplicateDeleteCommand(QStringLiteral("/music/B/song.flac"));
    const QString head = QStringLiteral("rm -f -- '/music/");
    const QString tail = QStringLiteral("/song.flac'");
    // The marked part is what remains between the common start and the common end. "ab12cd" and
    // "ab3cd" share "ab" and "cd", which leaves "12" and "3". "aXa" and "aXXa" share the start
    // "aX" and the end "Xa", four characters together where the shorter text has three, so no
    // split is possible and nothing is marked.
    const Case cases[] = {
        {"two folders", {a, b}, {{head, "A", tail}, {head, "B", tail}}},
        // A copy without a command shares nothing: the others are marked from the start.
        {"one without a path", {a, QString()}, {{QString(), a, QString()}, {}}},
        {"equal commands", {a, a}, {{a, {}, {}}, {a, {}, {}}}},
        // Start and end overlap in the shorter text: each text once, unmarked.
        {"overlap", {"aXa", "aXXa"}, {{"aXa", {}, {}}, {"aXXa", {}, {}}}},
        {"different lengths", {"ab12cd", "ab3cd"}, {{"ab", "12", "cd"}, {"ab", "3", "cd"}}},
        {"none", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QList<CommandHighlight> parts = highlightCommands(c.commands);
        EXPECT_EQ(parts, c.parts);
        // The three parts must add up to the command, so a page that shows them one after the
        // other shows the whole command.
        for (qsizetype i = 0; i < parts.size(); ++i)
            EXPECT_EQ(parts[i].head + parts[i].marked + parts[i].tail, c.commands[i]);
    }
}

TEST(DuplicateRules, TagsAndTheirWeightsOrderTheCopies)
{
    // Bit rates 320, 320 and 128: no copy has the highest alone.
    QList<SongRecord> songs;
    for (const auto &[id, rate] : {std::pair{"a", 320}, {"b", 320}, {"c", 128}}) {
        Song s = dupSong(id, "Song");
        s.bitRate = rate;
        songs << SongRecord(s);
    }
    // The second argument gives playlist counts by song; with none, and with equal years and
    // albums, the bit rate is left as the one thing that could earn a tag.
    for (const DuplicateItem &item : duplicateItemsOf(songs, {}))
        EXPECT_TRUE(item.tags.isEmpty()) << item.itemId.toStdString();

    // Years 2001, none, 2005: 2001 is the earliest; with 0 and 2005, 2005 is.
    struct YearCase
    {
        // A year may be missing, and 0 is treated the same way.
        QList<std::optional<qint64>> years;
        // The id of the copy expected to carry the tag, or empty when none does.
        QString earliest;
    };
    // The number in the expected id is the position in the list: 0 and 2005 give "y1", because 0
    // is no year. 2001 twice is a tie, and a tie earns no tag.
    const YearCase years[] = {{{2001, std::nullopt, 2005}, "y0"}, {{0, 2005}, "y1"},
        {{2001, 2001}, ""}, {{std::nullopt, 0}, ""}};
    for (const YearCase &c : years) {
        QList<SongRecord> copies;
        for (qsizetype i = 0; i < c.years.size(); ++i) {
            Song s = dupSong("", "Song");
            s.id = QStringLiteral("y%1").arg(i);
            s.year = c.years[i];
            copies << SongRecord(s);
        }
        QString tagged;
        for (const DuplicateItem &item : duplicateItemsOf(copies, {}))
            if (item.tags.contains(DuplicateTag::earliestReleaseDate))
                tagged = item.itemId;
        EXPECT_EQ(tagged, c.earliest);
    }

    // In two playlists (weight 1) first in the list; the only 320 kbit/s copy, starred, named
    // as its album (weight 6) comes first all the same.
    Song inPlaylists = dupSong("p", "Song");
    inPlaylists.bitRate = 128;
    Song best = dupSong("q", "Song", "Song");
    best.bitRate = 320;
    best.starred = QDateTime(QDate(2024, 5, 1), QTime(8, 0));
    Song plain = dupSong("r", "Song");
    plain.bitRate = 128;
    const QList<SongRecord> three{SongRecord(inPlaylists), SongRecord(best), SongRecord(plain)};
    // The counts are keyed by the store's _id, not by the server's id. Here p is in two playlists
    // and the others are in none.
    const QList<DuplicateItem> items = duplicateItemsOf(three, {{SongRecord(inPlaylists)._id, 2}});
    // Sorted by total weight, highest first: q has 6, p has 1 and r has 0, so q passes p although
    // p came first in the list.
    EXPECT_EQ(itemIdsOf(items), (QStringList{"q", "p", "r"}));
    EXPECT_EQ(items[0].tags,
        (QList<DuplicateTag>{
            DuplicateTag::maxBitrate, DuplicateTag::loved, DuplicateTag::sameAlbumName}));
    EXPECT_EQ(items[1].tags, QList<DuplicateTag>{DuplicateTag::inPlaylist});
    // The label carries the number of playlists, but the weight stays 1 however many there are.
    EXPECT_EQ(duplicateTagLabel(DuplicateTag::inPlaylist, items[1].playlistCount),
        QStringLiteral("Added to 2 playlists"));
}

TEST(DuplicateRules, TheAlbumSummaryAndTheBadge)
{
    SongNameGroup group;
    group.songs << SongRecord(dupSong("1", "Song", "Y")) << SongRecord(dupSong("2", "Song", "X"))
                << SongRecord(dupSong("3", "Song", "Z")) << SongRecord(dupSong("4", "Song", "X"));
    // The counts come from the caller and are not taken from the group: X shows 3 although the
    // group holds two songs of it.
    const QHash<QString, qint64> counts{{"X", 3}, {"Y", 1}};
    // Z has no count: left out; X has the most songs: first, once.
    EXPECT_EQ(albumSummaryOf(group, counts), QStringLiteral("X: 3\nY: 1"));
    // Counts the songs of the given groups by album, so X gets 2 here.
    EXPECT_EQ(albumCountsOf({group}), (QHash<QString, qint64>{{"X", 2}, {"Y", 1}, {"Z", 1}}));
    // Seven albums with the counts 1 to 7 in mixed order. The summary keeps the five highest, 7
    // down to 3, and drops A2 with 2 and A0 with 1.
    SongNameGroup many;
    for (int i = 0; i < 7; ++i) {
        const QString album = QStringLiteral("A%1").arg(i);
        Song s = dupSong("", "Song");
        s.id = album;
        s.album = album;
        s.albumId = album;
        many.songs << SongRecord(s);
    }
    const QHash<QString, qint64> manyCounts{
        {"A0", 1}, {"A1", 7}, {"A2", 2}, {"A3", 6}, {"A4", 3}, {"A5", 5}, {"A6", 4}};
    EXPECT_EQ(
        albumSummaryOf(many, manyCounts), QStringLiteral("A1: 7\nA3: 6\nA5: 5\nA6: 4\nA4: 3"));

    EXPECT_EQ(groupBadgeText(1), QStringLiteral("1"));
    // 9 is the last number shown as it is; from 10 on the badge stays at "9+".
    EXPECT_EQ(groupBadgeText(9), QStringLiteral("9"));
    EXPECT_EQ(groupBadgeText(10), QStringLiteral("9+"));
    EXPECT_EQ(groupBadgeText(12), QStringLiteral("9+"));
}

namespace {

// A Jellyfin-shaped server: its login, and "DELETE /Items?Ids=" answering `deleteStatus`.
class DuplicateServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db = wait(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db"))));
        library.emplace(db);
        folders = StoreFolders{dir.filePath(QStringLiteral("songs")),
            dir.filePath(QStringLiteral("cache")), std::nullopt};
        // Created here because SetUp writes the songs' files straight into the save folder.
        QDir().mkpath(folders.musicSaveDirectory);
        QDir().mkpath(folders.songCacheDirectory);
        // Reads folders whenever it is called and captures the fixture, so TearDown clears it.
        setStoreFoldersProvider([this] { return folders; });

        server.on(QStringLiteral("/Users/AuthenticateByName"),
            TestHttpServer::Response{200,
                QJsonDocument(QJsonObject{{"User", QJsonObject{{"Id", "u1"}, {"Name", "alice"}}},
                                  {"AccessToken", "tok"}, {"ServerId", "f00d"}})
                    .toJson(QJsonDocument::Compact)});
        server.on(QStringLiteral("/System/Ping"),
            TestHttpServer::Response{200, "Jellyfin Server", "text/plain", {}});
        // The handler reads deleteStatus when a request arrives, so a test can still change the
        // answer after SetUp. Other methods on this path get 404.
        server.on(QStringLiteral("/Items"),
            [this](const TestHttpServer::Request &r, QHttpServerResponder &&responder) {
                TestHttpServer::respond(responder,
                    r.method == QHttpServerRequest::Method::Delete
                        ? TestHttpServer::Response{deleteStatus, {}, "text/plain", {}}
                        : TestHttpServer::Response{404, "Not found", "text/plain", {}});
            });

        servers.clientName = QStringLiteral("Tonvale");
        servers.clientVersion = QStringLiteral("1.0.0");
        servers.deviceId = QStringLiteral("dev-1");
        servers.deviceName = QStringLiteral("Desk");
        ServerCredential login;
        login.username = QStringLiteral("alice");
        login.password = QStringLiteral("secret");
        ServerConfig &config = servers.putServer(ServerConfig::init(
            {login}, {HostInfo{server.baseUrl() + "/"}}, MusicServerType::jellyfin));
        servers.currentServerId = config.id;
        // This client gets no interceptor. The token interceptor of the other client is handed it,
        // so requests sent through it don't pass through that interceptor again.
        auto second = std::make_shared<HttpRequestClient>();
        auto client = std::make_shared<HttpRequestClient>();
        client->addInterceptor(std::make_shared<TokenRefreshInterceptor>(second));
        service = std::make_shared<JellyfinService>(config, MusicServiceClients{client, second});
        config.service = service;
        ASSERT_TRUE(wait(service->connect()));
        wait(hub->init(&servers));
        serverId = config.id;

        // Three copies of one song by artist r1, each with a saved file, the first two in a
        // playlist; and a song of its own.
        const char *ids[] = {"a", "b", "c", "solo"};
        // The first three titles differ in case, in a suffix and in the kind of bracket, ASCII or
        // full width, and still form one group. "Other" belongs to the same artist but stays
        // outside it.
        const char *titles[] = {"Song A (Live)", "song a", "Song A（Remix）", "Other"};
        for (int i = 0; i < 4; ++i) {
            Song s = dupSong(ids[i], titles[i], i == 2 ? "Second" : "First");
            s.setOrigin(MusicServerType::jellyfin, serverId);
            s.artistIds = {QStringLiteral("r1")};
            s.artists = {QStringLiteral("R")};
            s.canDelete = true;
            // b alone has 320, which makes it the only copy with the highest bit rate.
            s.bitRate = i == 1 ? 320 : 128;
            // The paths differ in one folder, so the marked part of each command is the song's id.
            s.path = QStringLiteral("/srv/music/%1/song.flac").arg(QString::fromLatin1(ids[i]));
            // Counts down from 11 January: a is the newest, then b, c and solo. This decides
            // between a and c, whose weights are equal.
            s.createTime = QDateTime(QDate(2024, 1, 1), QTime(0, 0)).addDays(10 - i);
            // Runs after the fields are filled, since the keys are computed from them, and before
            // the song becomes a record.
            s.computeSortKeys();
            stored << songRecordFromSong(s);
        }
        wait(saveSongRecords(stored));
        QList<LocalSongInfo> infos;
        for (const SongRecord &song : stored) {
            // The record holds the bare file name, relative to the save folder; savedFile() builds
            // the same name from the song's id.
            const QString name = song.id + QStringLiteral(".flac");
            QFile f(QDir(folders.musicSaveDirectory).filePath(name));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("audio");
            LocalSongInfo info;
            info._id = song._id;
            info.cachedFilePath = name;
            infos << info;
        }
        wait(saveLocalSongInfos(infos));
        // Song a is in pl1 and pl2, b and c are in pl1, and solo is in none, so the playlist
        // counts are 2, 1, 1 and 0.
        wait(savePlaylistRelations({{"pl1", "One", stored[0]._id, "t", 0, "1"},
            {"pl2", "Two", stored[0]._id, "t", 0, "2"}, {"pl1", "One", stored[1]._id, "t", 1, "3"},
            {"pl1", "One", stored[2]._id, "t", 2, "4"}}));
        // The sign-in made requests of its own; dropping them lets a test count from zero.
        server.clearRequests();
    }
    void TearDown() override
    {
        // Runs what the toast and dialog hosts still have scheduled while the parts it may use
        // exist. The hub lets go of the settings before the provider is cleared and the store
        // closed.
        timers.fireAll();
        wait(hub->init(nullptr));
        setStoreFoldersProvider({});
        library.reset();
    }

    // Leaves out the fourth song. The positions are the same as in stored, so index 1 is b in
    // both.
    QList<SongRecord> copies() const { return {stored[0], stored[1], stored[2]}; }
    // Looks at the disk alone; row() looks at the store. A deletion has to be checked in both.
    bool savedFile(const SongRecord &song) const
    {
        return QFile::exists(
            QDir(folders.musicSaveDirectory).filePath(song.id + QStringLiteral(".flac")));
    }
    bool row(const SongRecord &song) { return wait(songRecordById(song._id)).has_value(); }
    QList<TestHttpServer::Request> deletes() const
    {
        QList<TestHttpServer::Request> found;
        for (const TestHttpServer::Request &r : server.requests())
            if (r.method == QHttpServerRequest::Method::Delete)
                found << r;
        return found;
    }
    QStringList toastTexts()
    {
        QStringList list;
        for (const QVariant &t : toasts->toasts())
            list << t.toMap().value(QStringLiteral("message")).toString();
        return list;
    }
    // Confirms the dialog of keeping copy `keep` and waits for the deletion to end.
    void confirmKeeping(qsizetype keep)
    {
        // show() ends only after the user's answer, so it is started and not waited for. Once the
        // dialog is open, close(true) stands for the confirmation, and the loop then runs the
        // deletion to its end, whether that is a success, a refusal or a missing service.
        auto outcome = start(DeleteDuplicateFileDialog{copies(), keep}.show(*dialogs));
        ASSERT_TRUE(spinUntil([&] { return dialogs->isOpen(); }));
        dialogs->close(true);
        ASSERT_TRUE(spinUntil([&] { return outcome->done; }, 20000));
    }

    TestHttpServer server;
    // 204 stands for success without a body; 500 makes the server refuse.
    int deleteStatus = 204;
    SettingsParts parts;
    TempDir dir;
    std::shared_ptr<Database> db;
    std::optional<LibraryParts> library;
    StoreFolders folders;
    // Declared before the toast and dialog hosts, which take their timer factory from it, and
    // therefore destroyed after them.
    ManualClock timers;
    Registered<ToastHost> toasts{timers.factory()};
    Registered<DialogHost> dialogs{timers.factory()};
    MusicServerSettings servers;
    Registered<MusicServiceHub> hub;
    std::shared_ptr<MusicService> service;
    QString serverId;
    QList<SongRecord> stored;
};

} // namespace

TEST_F(DuplicateServerTest, KeepingOneCopyDeletesTheOthersOnTheServerThenHere)
{
    // The number is the position of the copy to keep. The message names that copy, "song a", with
    // its own spelling.
    const DeleteDuplicateFileDialog dialog{copies(), 1};
    EXPECT_EQ(dialog.dialog().message,
        QStringLiteral("Are you sure you want to delete the duplicate songs of \"song a\" from "
                       "the server?"));
    // Opened before the deletion, so that it holds three copies when the notice comes.
    DuplicateDetailBloc detail;
    detail.setSongIds({"a", "b", "c"});
    ASSERT_TRUE(spinUntil([&] { return detail.loaded(); }));
    ASSERT_EQ(detail.items().size(), 3);

    confirmKeeping(1);

    const QList<TestHttpServer::Request> asked = deletes();
    // Both copies go in one request, their ids joined by a comma. The value is decoded first,
    // since the comma may travel percent-encoded.
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].path, QStringLiteral("/Items"));
    EXPECT_EQ(asked[0].query.queryItemValue(QStringLiteral("Ids"), QUrl::FullyDecoded),
        QStringLiteral("a,c"));
    // The server, the files and the store agree: a and c are gone, b and the other song stay.
    for (const int gone : {0, 2}) {
        EXPECT_FALSE(savedFile(stored[gone])) << gone;
        EXPECT_FALSE(row(stored[gone])) << gone;
        EXPECT_FALSE(wait(findLocalSongInfo(stored[gone]._id))) << gone;
        EXPECT_EQ(wait(playlistCountOfSong(stored[gone]._id)), 0) << gone;
    }
    for (const int kept : {1, 3}) {
        EXPECT_TRUE(savedFile(stored[kept])) << kept;
        EXPECT_TRUE(row(stored[kept])) << kept;
    }
    // The kept copy is still in its playlist: only the entries of the deleted songs went.
    EXPECT_EQ(wait(playlistCountOfSong(stored[1]._id)), 1);
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("Delete Success")});
    // The open detail page drops the deleted copies when the notice arrives.
    EXPECT_TRUE(spinUntil([&] { return detail.items().size() == 1; }));
    EXPECT_EQ(itemIdsOf(detail.items()), QStringList{QStringLiteral("b")});
}

TEST_F(DuplicateServerTest, ARefusedServerDeleteLeavesEverythingHere)
{
    deleteStatus = 500;
    LogCapture log;
    confirmKeeping(0);
    // The request was sent once, for b and c, and is not repeated after the refusal.
    ASSERT_EQ(deletes().size(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("删除歌曲失败 ")));
    // The server is asked first and the local side follows only on success. Were the order
    // reversed, a refusal would leave songs on the server whose files and rows are gone here.
    for (const SongRecord &song : copies()) {
        EXPECT_TRUE(savedFile(song)) << song.id.toStdString();
        EXPECT_TRUE(row(song)) << song.id.toStdString();
        // The file record must still name its file as well, or the saved copy could no longer be
        // found through the store.
        const std::optional<LocalSongInfo> info = wait(findLocalSongInfo(song._id));
        ASSERT_TRUE(info);
        EXPECT_TRUE(info->cachedFilePath) << song.id.toStdString();
    }
    EXPECT_EQ(wait(playlistCountOfSong(stored[0]._id)), 2);
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("Delete failed")});
}

TEST_F(DuplicateServerTest, WithoutAServiceOrTheServersLeaveNothingIsTouched)
{
    // No current service: said so, nothing deleted anywhere.
    DuplicateDeletion outcome
        = wait(DeleteDuplicateFileDialog::deleteCopies({stored[0]}, nullptr, std::nullopt));
    EXPECT_EQ(outcome.result, DuplicateDeletionResult::notConnected);
    // A copy the server does not let go: not even asked.
    QList<SongRecord> refused{stored[0], stored[2]};
    // One copy that may not be deleted stops the whole call: the first one, which may be, stays
    // too.
    refused[1].canDelete = false;
    outcome = wait(DeleteDuplicateFileDialog::deleteCopies(refused, service, std::nullopt));
    EXPECT_EQ(outcome.result, DuplicateDeletionResult::notAllowed);
    EXPECT_TRUE(deletes().isEmpty());
    for (const SongRecord &song : copies()) {
        EXPECT_TRUE(savedFile(song));
        EXPECT_TRUE(row(song));
    }

    // Through the dialog with no current server: the warning reaches the toast.
    wait(hub->init(nullptr));
    // The hub has no settings now, so the dialog finds no current service. Confirming still ends
    // normally, with the warning as its one result.
    confirmKeeping(1);
    EXPECT_TRUE(deletes().isEmpty());
    EXPECT_EQ(toastTexts(), QStringList{QStringLiteral("Not connected to the music service")});
    EXPECT_TRUE(savedFile(stored[0]));
}

TEST_F(DuplicateServerTest, TheGroupsOfAnArtistFollowDeletedSongs)
{
    DuplicateGroupBloc groups;
    groups.setArtist({{QStringLiteral("item_id"), QStringLiteral("r1")}});
    ASSERT_TRUE(spinUntil([&] { return groups.loaded(); }));
    ASSERT_EQ(groups.groups().size(), 1);
    // The group is named "Song A", without the bracketed suffixes and not in the lower case of b.
    EXPECT_EQ(groups.groups()[0].title, QStringLiteral("Song A"));
    EXPECT_EQ(groups.groups()[0].songs.size(), 3);
    EXPECT_EQ(groups.albumCounts(), (QHash<QString, qint64>{{"First", 2}, {"Second", 1}}));
    // Takes the position of the group in the list; the mark shows up in that group's row.
    groups.markViewed(0);
    EXPECT_TRUE(groups.groupRows()[0].toMap().value(QStringLiteral("viewed")).toBool());

    // The detail of the group: ordered by weight, with the playlist counts from the store.
    DuplicateDetailBloc detail;
    detail.setSongIds({"a", "b", "c"});
    ASSERT_TRUE(spinUntil([&] { return detail.loaded(); }));
    // b: the only 320 kbit/s copy (2); a: in two playlists (1); c: in one (1), added earlier.
    EXPECT_EQ(itemIdsOf(detail.items()), (QStringList{"b", "a", "c"}));
    EXPECT_EQ(detail.items()[1].playlistCount, 2);
    // The rows follow the order of the items, so the first row is b. Its command agrees with the
    // others up to "/srv/music/" and from "/song.flac'" on, which leaves "b" marked.
    const QVariantMap first = detail.itemRows()[0].toMap();
    EXPECT_EQ(
        first.value(QStringLiteral("head")).toString(), QStringLiteral("rm -f -- '/srv/music/"));
    EXPECT_EQ(first.value(QStringLiteral("marked")).toString(), QStringLiteral("b"));

    // Deleting all but one leaves the group with one song, still listed.
    appEventBus().fire(SongsDeletedEvent{{QStringLiteral("a"), QStringLiteral("c")}});
    ASSERT_TRUE(spinUntil([&] { return detail.items().size() == 1; }));
    // A group is formed from at least two copies, yet one that shrinks to a single song while the
    // page is open keeps its place, with the count 1.
    ASSERT_EQ(groups.groups().size(), 1);
    EXPECT_EQ(groups.groupRows()[0].toMap().value(QStringLiteral("count")).toString(),
        QStringLiteral("1"));
    EXPECT_EQ(itemIdsOf(detail.items()), QStringList{QStringLiteral("b")});
}

TEST_F(DuplicateServerTest, ThePagesShowTheGroupsAndTheCopiesForReal)
{
    // Created before the harness and so destroyed after it: the theme is there as long as the
    // pages are.
    Registered<Theme> theme{nullptr};
    QmlHarness qml;
    const QVariantMap artist{{QStringLiteral("item_id"), QStringLiteral("r1")}};
    QQuickItem *groupsPage
        = qml.showFilling(QStringLiteral("qrc:/Tonvale/Pages/qml/library/DuplicateGroupPage.qml"),
            {{QStringLiteral("arguments"), QVariantMap{{QStringLiteral("artist"), artist}}}});
    ASSERT_NE(groupsPage, nullptr) << qml.warningText().toStdString();
    qml.window.show();
    // The rows appear once the groups have been loaded from the store, so the test waits for the
    // first row before it reads names.
    ASSERT_TRUE(spinUntil([&] { return !findItems(groupsPage, "duplicateGroupRow").isEmpty(); }));
    EXPECT_EQ(findItem(groupsPage, "duplicateGroupName")->property("text").toString(), "Song A");
    // The number is held by the badge's first child item, not by the badge itself.
    EXPECT_EQ(findItem(groupsPage, "duplicateGroupBadge")->childItems().first()->property("text"),
        QVariant(QStringLiteral("3")));
    EXPECT_FALSE(findItem(groupsPage, "duplicateGroupsEmpty")->isVisible());
    qml.screenshot(QStringLiteral("duplicate_groups"));
    // The first page goes before the second is loaded into the same window. Warnings of both
    // gather in the one harness and are checked together at the end.
    delete groupsPage;

    QQuickItem *detailPage
        = qml.showFilling(QStringLiteral("qrc:/Tonvale/Pages/qml/library/DuplicateDetailPage.qml"),
            {{QStringLiteral("arguments"),
                QVariantMap{{QStringLiteral("songIds"), QStringList{"a", "b", "c"}},
                    {QStringLiteral("albumText"), QStringLiteral("First: 2\nSecond: 1")}}}});
    ASSERT_NE(detailPage, nullptr) << qml.warningText().toStdString();
    ASSERT_TRUE(
        spinUntil([&] { return findItems(detailPage, "duplicateDetailCard").size() == 3; }));
    // Collected in the order of the cards, which is the order by weight: b, a, c.
    QStringList marked;
    for (QQuickItem *item : findItems(detailPage, "duplicateCommandMarked"))
        marked << item->property("text").toString();
    EXPECT_EQ(marked, (QStringList{"b", "a", "c"}));
    EXPECT_TRUE(findItem(detailPage, "duplicateAlbumInfo")->isVisible());
    EXPECT_EQ(findItems(detailPage, "duplicateKeepButton").size(), 3);
    // No text under the page may be rich text, so markup in a title or path is shown as written.
    EXPECT_TRUE(richTextsUnder(detailPage).isEmpty());
    qml.screenshot(QStringLiteral("duplicate_detail"));
    delete detailPage;
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    timers.fireAll();
}

TEST(TextViewerPage, ShowsTheWholeTextAndTheArrowKeysScrollIt)
{
    Registered<Theme> theme{nullptr};
    QmlHarness qml;
    // Eighty lines make the text long enough to scroll, and the tags in them would vanish if the
    // page read the text as markup.
    QStringList lines;
    for (int i = 1; i <= 80; ++i)
        lines << QStringLiteral("Line %1 <b>of</b> a long note").arg(i);
    const QString text = lines.join(QLatin1Char('\n'));
    QQuickItem *page = qml.showFilling(QStringLiteral("qrc:/Tonvale/Pages/qml/TextViewerPage.qml"),
        {{QStringLiteral("arguments"),
            QVariantMap{{QStringLiteral("title"), QStringLiteral("Note")},
                {QStringLiteral("text"), text}}}});
    ASSERT_NE(page, nullptr) << qml.warningText().toStdString();
    qml.window.show();
    // Key presses reach an item only in the active window, so the window is shown and activated
    // before the focus is awaited.
    qml.window.requestActivate();
    QQuickItem *body = findItem(page, "textViewerBody");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->property("text").toString(), text);
    // The text keeps to a width of 800 at most, however wide the window is.
    EXPECT_LE(body->width(), 800);
    EXPECT_TRUE(richTextsUnder(page).isEmpty());
    QQuickItem *scroll = findItem(page, "textViewerScroll");
    ASSERT_TRUE(spinUntil([&] { return scroll->hasActiveFocus(); }));
    QTest::keyClick(&qml.window, Qt::Key_Down);
    QTest::keyClick(&qml.window, Qt::Key_Down);
    // One press moves the text by 100: two down give 200, and one up goes back to 100.
    EXPECT_EQ(scroll->property("contentY").toReal(), 200);
    QTest::keyClick(&qml.window, Qt::Key_Up);
    EXPECT_EQ(scroll->property("contentY").toReal(), 100);
    // Never above the start.
    QTest::keyClick(&qml.window, Qt::Key_Up);
    QTest::keyClick(&qml.window, Qt::Key_Up);
    // Of these two presses the first goes from 100 to 0 and the second is held at 0 instead of
    // reaching -100.
    EXPECT_EQ(scroll->property("contentY").toReal(), 0);
    EXPECT_TRUE(qml.warnings.isEmpty()) << qml.warningText().toStdString();
    delete page;
}
