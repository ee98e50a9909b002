// The download queue against a real SQLite file and a loopback HTTP server that sends the
// answers byte for byte as scripted: whole, chunked without a length, cut short, stalled
// mid-body, error statuses and the error bodies Subsonic servers send with status 200.
#include "core/http/http_client_holder.h"
#include "service/music_service.h"
#include "store/background/background_task_bloc.h"
#include "store/download/download_task_bloc.h"
#include "store/download/download_task_repository.h"
#include "store/library_database.h"
#include "store/library_store.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/log_capture.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

namespace download_queue {

// Answers each request by the first segment after "/stream/" with its script.
class ScriptedAudioServer
{
public:
    // The head has no trailing line break: the server appends "Connection: close" and the blank
    // line itself. The head is sent as written and never checked against the body, which is how a
    // script can promise more bytes than it delivers.
    struct Script
    {
        QByteArray head; // status line and headers, without the blank line
        QByteArray body;
        qsizetype sendFirst = -1; // >= 0: send that many body bytes, then hold the connection
    };

    // Listens on a port chosen by the system, so parallel runs don't collide; base() reads that
    // port back. The accepted sockets are children of m_server and serve as context for their own
    // handlers, so no handler outlives its socket.
    ScriptedAudioServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            // One newConnection signal can stand for several waiting clients, hence the loop.
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                // The request text is shared with the handler because TCP may deliver the headers
                // in several pieces; nothing is answered until the blank line that ends them has
                // arrived.
                auto request = std::make_shared<QByteArray>();
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, request] {
                    request->append(s->readAll());
                    if (!request->contains("\r\n\r\n"))
                        return;
                    // One answer per connection: a kept-alive socket's next request is new.
                    const QByteArray target = request->split(' ').value(1);
                    request->clear();
                    requests << QString::fromLatin1(target);
                    // The key is what stands between "/stream/" and the query: "/stream/7?u=alice"
                    // gives "7". A key without a script is answered with a 404 and an empty body.
                    const QByteArray key
                        = target.mid(target.indexOf("/stream/") + 8).split('?').value(0);
                    const Script script = scripts.value(
                        key, Script{"HTTP/1.1 404 Not Found\r\nContent-Length: 0", {}});
                    s->write(script.head + "\r\nConnection: close\r\n\r\n");
                    // The body is cut to sendFirst bytes while the head still announces the full
                    // length, and the connection stays open. The client sees a transfer in
                    // progress that never ends by itself.
                    if (script.sendFirst >= 0) {
                        s->write(script.body.left(script.sendFirst));
                        s->flush();
                        return; // stalls until the client gives up
                    }
                    s->write(script.body);
                    s->flush();
                    // The short delay lets the written bytes leave before the close. With a body
                    // shorter than its Content-Length, this close is what tells the client that
                    // the answer was cut. The socket is the timer's context, so nothing fires if
                    // it is gone by then.
                    QTimer::singleShot(20, s, [s] { s->disconnectFromHost(); });
                });
            }
        });
    }
    QString base() const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort());
    }

    // The Content-Length is taken from the body given here. To play a truncated answer, a test
    // shortens script.body afterwards and leaves the head alone.
    static Script audio(const QByteArray &body, const QByteArray &type = "audio/mpeg")
    {
        return {"HTTP/1.1 200 OK\r\nContent-Type: " + type
                + "\r\nContent-Length: " + QByteArray::number(body.size()),
            body};
    }
    // Each chunk is preceded by its size in hexadecimal, as HTTP/1.1 asks: 20,000 bytes are
    // announced as "4e20" and 50,000 as "c350". The chunk of size 0 marks the end, so the client
    // can tell a complete body from a broken one although it never learns a total.
    static Script chunked(const QList<QByteArray> &chunks)
    {
        QByteArray body;
        for (const QByteArray &c : chunks)
            body += QByteArray::number(c.size(), 16) + "\r\n" + c + "\r\n";
        body += "0\r\n\r\n";
        return {"HTTP/1.1 200 OK\r\nContent-Type: audio/flac\r\nTransfer-Encoding: chunked", body};
    }

    QMap<QByteArray, Script> scripts;
    // Every target as received, query included, so tests can count the requests and look at their
    // parameters.
    QStringList requests;

private:
    QTcpServer m_server;
};

// A logged-in server whose stream addresses lead to the scripted server.
class StreamService : public MusicService
{
public:
    // Logged in from the start, so no test needs to call connect() before the queue may use it.
    StreamService(const QString &serverId, QString base)
        : MusicService(configFor(serverId), MusicServiceClients{})
        , m_base(std::move(base))
    {
        setLoggedIn(true);
    }
    static ServerConfig configFor(const QString &serverId)
    {
        ServerConfig c;
        c.id = serverId;
        c.serverType = MusicServerType::subsonic;
        c.username = QStringLiteral("alice");
        return c;
    }
    MusicServerType serverType() const override { return MusicServerType::subsonic; }
    PingRequest pingRequest() const override { return {}; }
    QCoro::Task<bool> connect(std::optional<QString>) override { co_return true; }
    // The address carries two traps on purpose. The password must show up neither in the log nor
    // in the task table, and estimateContentLength must be gone by the time the request reaches
    // the scripted server; the tests look for both.
    QCoro::Task<QString> streamUrl(StreamUrlQuery query) override
    {
        co_return m_base + QStringLiteral("/stream/") + query.songId
            + QStringLiteral("?u=alice&p=secret-word&estimateContentLength=true");
    }
    QCoro::Task<std::optional<QString>> coverUrl(CoverUrlQuery) override { co_return std::nullopt; }
    // The songs of each playlist, all on the first page.
    QCoro::Task<PagedResult<Song>> playlistSongs(PlaylistSongsQuery query) override
    {
        ++playlistRequests;
        PagedResult<Song> page;
        page.page = query.page;
        page.pageSize = query.size;
        page.items = query.page == 1 ? playlists.value(query.playlistId) : QList<Song>{};
        page.total = playlists.value(query.playlistId).size();
        co_return page;
    }

    QMap<QString, QList<Song>> playlists;
    // Counts page requests, not playlists: a needless request for a second page would show here.
    int playlistRequests = 0;

private:
    QString m_base;
};

// Builds the record without saving it. The origin is set together with the item id because the
// record's _id has to tell servers apart: item "1" of s1 and item "1" of s2 are different songs.
SongRecord storedSong(const QString &serverId, const QString &itemId)
{
    Song song;
    song.setOrigin(MusicServerType::subsonic, serverId);
    song.id = itemId;
    song.title = QStringLiteral("Title ") + itemId;
    song.artists = {QStringLiteral("A"), QStringLiteral("B")};
    song.suffix = QStringLiteral("mp3");
    song.type = QStringLiteral("music");
    SongRecord record(song);
    computeSongRecordSortKeys(record);
    return record;
}

// The temporary directory is declared first and so destroyed last, after the database and
// everything else that keeps files in it.
class DownloadQueueTest : public ::testing::Test
{
protected:
    // The service needs server.base(), which is valid here because the scripted server already
    // listens once it is constructed. Only "s1" gets a service; tests use other server ids for
    // tasks that have none.
    void SetUp() override
    {
        db = wait(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db"))));
        library.emplace(db);
        wait(http->init({}, QStringLiteral("tonvale-test")));
        services[QStringLiteral("s1")]
            = std::make_shared<StreamService>(QStringLiteral("s1"), server.base());
        transform.transcodeFormats = AudioFormat::mp3;
        transform.lastDownloadPath = dir.filePath(QStringLiteral("downloads"));
        repository = std::make_shared<DownloadTaskRepository>(environment());
    }
    // The repository is released before the library parts, as it works on the same database and
    // calls back into this fixture.
    void TearDown() override
    {
        repository.reset();
        library.reset();
    }
    // The lambdas read the fixture's members when they are called, not when the environment is
    // built. A test can therefore change network or transform afterwards and still steer the
    // repository made in SetUp. It can be called again to build a second repository on the same
    // database.
    DownloadEnvironment environment()
    {
        DownloadEnvironment env;
        env.currentService = [this] { return services.value(QStringLiteral("s1")); };
        // An id without an entry yields a null pointer, which stands for a server nobody is logged
        // in to.
        env.serviceOfServer = [this](const QString &id) {
            return std::static_pointer_cast<MusicService>(services.value(id));
        };
        env.transform = [this] { return &transform; };
        env.sort = [this] { return &sort; };
        env.musicSaveDirectory = [this] { return dir.filePath(QStringLiteral("songs")); };
        env.networkType = [this] { return network; };
        env.database = [this] { return db; };
        env.httpClient = [] { return sharedHttpClient(); };
        env.songDownloaded = [this](const QString &id) { refreshed << id; };
        env.publish = [this](const DownloadTask &task) { published << task; };
        return env;
    }
    // Collects what the queue reports to the background-task machine, in order of arrival.
    ReportFunction report()
    {
        return [this](const BackgroundTaskReport &r) { reports << r; };
    }
    // Stores the song and queues it at `quality`; answers its task.
    DownloadTask queue(const QString &serverId, const QString &itemId,
        AudioQuality quality = AudioQuality::standard)
    {
        // The song is saved first, so the library has its row by the time the queue deals with it.
        // The song must not be queued or on disk already if the caller wants the task of this very
        // call: the row that is read back is whatever the table holds for the id.
        const SongRecord song = storedSong(serverId, itemId);
        wait(saveSongRecord(song));
        EXPECT_EQ(wait(repository->addSongs({song}, quality)), 1);
        return *wait(repository->dao().findTask(song._id));
    }
    // Returns when the chain has ended, whether its tasks were completed, failed or left waiting.
    // What became of them has to be checked by the caller.
    void runToEnd()
    {
        auto outcome = start(repository->runQueue(report()));
        ASSERT_TRUE(spinUntil([&] { return outcome->done; }, 20000));
    }
    QStringList downloadedFiles() const
    {
        return QDir(dir.filePath(QStringLiteral("downloads"))).entryList(QDir::Files);
    }
    // No row for the song and a row without a file both answer nullopt.
    std::optional<QString> cachedFile(const QString &id)
    {
        const std::optional<LocalSongInfo> info = wait(findLocalSongInfo(id));
        return info ? info->cachedFilePath : std::nullopt;
    }
    // Progress reports repeat the same status, so neighbouring repeats are folded: downloading,
    // downloading, completed becomes downloading, completed. The number of progress reports
    // depends on timing; the order of the statuses doesn't.
    QList<DownloadStatus> publishedStatuses(const QString &id) const
    {
        QList<DownloadStatus> statuses;
        for (const DownloadTask &t : published)
            if (t._id == id && (statuses.isEmpty() || statuses.last() != t.download_status))
                statuses << t.download_status;
        return statuses;
    }

    TempDir dir;
    std::shared_ptr<Database> db;
    std::optional<LibraryParts> library;
    HttpParts http;
    ScriptedAudioServer server;
    QMap<QString, std::shared_ptr<StreamService>> services;
    TransformSettings transform;
    SortSettings sort;
    NetworkType network = NetworkType::wifi;
    std::shared_ptr<DownloadTaskRepository> repository;
    QList<DownloadTask> published;
    QList<BackgroundTaskReport> reports;
    QStringList refreshed;
};

// Covers both steps of naming: forSong picks a readable base and a suffix, and downloadFileName
// turns them into something a file system accepts. The base may still hold characters that a file
// name can't: "A/B - T" keeps its slash in the title and becomes "A_B - T.mp3" only in the second
// step.
TEST(DownloadTaskRecord, NewTasksNameTheirFiles)
{
    struct Case
    {
        const char *name;
        QStringList artists;
        QString title;
        std::optional<QString> path;
        std::optional<QString> suffix;
        AudioQuality quality;
        AudioFormat transcode;
        QString base;
        QString taskSuffix;
        QString fileName; // for the base alone
    };
    // With a server path the last component without its extension is the base, and a backslash
    // separates as well as a slash: "D:\Music\x.flac" gives "x". Origin quality takes the song's
    // own suffix, the other qualities take the name of the transcode format, even when that name
    // is "origin". An empty base becomes "_", and a leading dot is replaced, so ".." turns into
    // "_." before the suffix is added.
    const QList<Case> cases{
        {"artists and title", {"A", "B"}, "T", {}, "flac", AudioQuality::standard, AudioFormat::mp3,
            "A/B - T", "mp3", "A_B - T.mp3"},
        {"server path", {"A"}, "T", "D:\\Music\\x.flac", "flac", AudioQuality::origin,
            AudioFormat::mp3, "x", "flac", "x.flac"},
        {"transcode format origin", {}, "T", {}, "flac", AudioQuality::high, AudioFormat::origin,
            "T", "origin", "T.origin"},
        {"nothing to name it by", {}, "", {}, {}, AudioQuality::standard, AudioFormat::opus, "",
            "opus", "_.opus"},
        {"dots only", {}, "", "/music/..", {}, AudioQuality::origin, AudioFormat::mp3, "..", "mp3",
            "_..mp3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SongRecord song;
        song._id = QStringLiteral("subsonic_s_1");
        song.artists = c.artists;
        song.title = c.title;
        song.path = c.path;
        song.suffix = c.suffix;
        const DownloadTask task = DownloadTask::forSong(song, c.quality, c.transcode);
        // The title ends in an underscore and six random characters, seven in all, which keep two
        // songs of the same name apart. Cutting them off leaves the base: "T_abcdef" has eight
        // characters, so left(1) gives "T". The next check pins the form of that tail.
        EXPECT_EQ(task.title.left(task.title.size() - 7), c.base);
        EXPECT_TRUE(
            QRegularExpression(QStringLiteral("^.*_[A-Za-z0-9]{6}$")).match(task.title).hasMatch());
        EXPECT_EQ(task.suffix, c.taskSuffix);
        // A new task has no address yet, as the stream address would contain the login.
        EXPECT_EQ(task.download_url, QString());
        EXPECT_EQ(task.download_status, DownloadStatus::pending);
        EXPECT_EQ(downloadFileName(c.base, c.taskSuffix), c.fileName);
    }
}

// A title comes from the server and must not be able to choose a directory. Separators and the tab
// become underscores, and so does a dot at the very start, while later dots stay:
// "../../etc/passwd" ends as "_._.._etc_passwd". A suffix with a slash in it or one that is too
// long is dropped in favour of mp3.
TEST(DownloadTaskRecord, FileNamesStayOneComponent)
{
    struct Case
    {
        QString title;
        QString suffix;
        QString expected;
    };
    const QList<Case> cases{
        {"../../etc/passwd", "mp3", "_._.._etc_passwd.mp3"},
        {"a\\b", "fl/ac", "a_b.mp3"},
        {"tab\there", "ogg", "tab_here.ogg"},
        {"x", "verylongsuffix", "x.mp3"},
        {".hidden", "mp3", "_hidden.mp3"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(downloadFileName(c.title, c.suffix), c.expected) << c.title.toStdString();
    // Long names are cut to 200 bytes with the ".part" of a transfer, never inside a character.
    const QString longName = downloadFileName(QString(300, QChar(0x6668)), QStringLiteral("flac"));
    EXPECT_LE(longName.toUtf8().size() + 5, 200);
    EXPECT_TRUE(longName.endsWith(QStringLiteral(".flac")));
}

// The values are picked to expose a lossy column: 5,000,000,000 doesn't fit into 32 bits, -1 is
// the total of a transfer of unknown length, the title isn't ASCII, and the time has 123
// milliseconds that a column in whole seconds would lose.
TEST_F(DownloadQueueTest, RowsKeepEveryColumn)
{
    DownloadTask task;
    task._id = QStringLiteral("subsonic_s1_1");
    task.title = QStringLiteral("晨光_abcdef");
    task.quality = AudioQuality::higher;
    task.suffix = QStringLiteral("opus");
    task.create_time = QDateTime::fromMSecsSinceEpoch(1765000000123);
    task.downloaded_bytes = 5'000'000'000;
    task.total_bytes = -1;
    task.download_status = DownloadStatus::failed;
    EXPECT_EQ(wait(repository->dao().insertTasks({task})), 1);
    const std::optional<DownloadTask> back = wait(repository->dao().findTask(task._id));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, task);
    EXPECT_EQ(back->create_time.toMSecsSinceEpoch(), 1765000000123);
}

TEST_F(DownloadQueueTest, QueueingTwiceKeepsTheFirstRowAndSkipsSongsOnDisk)
{
    const DownloadTask first = queue(QStringLiteral("s1"), QStringLiteral("1"));
    SongRecord again = storedSong(QStringLiteral("s1"), QStringLiteral("1"));
    // The second call still answers 1, so the number tells how many songs were accepted and not
    // how many rows were added. The table keeps the first row unchanged, with its standard quality
    // and its title; the origin quality of the second call has no effect.
    EXPECT_EQ(wait(repository->addSongs({again}, AudioQuality::origin)), 1);
    EXPECT_EQ(wait(repository->dao().allTasks()), QList<DownloadTask>{first});

    // A song whose recorded file is on disk is not queued; one whose file is gone is.
    const QString file = dir.write(QStringLiteral("songs/two.mp3"), "ID3");
    // Both songs have a recorded path, but only the file of song 2 exists. A recorded path alone
    // is thus not enough to count as downloaded.
    for (const auto &[id, path] : {std::pair{QStringLiteral("2"), file},
             std::pair{QStringLiteral("3"), dir.filePath("gone.mp3")}}) {
        SongRecord song = storedSong(QStringLiteral("s1"), id);
        LocalSongInfo info;
        info._id = song._id;
        info.cachedFilePath = path;
        song.localInfo = info;
        wait(saveSongRecord(song));
    }
    // The records passed here carry no local info, so song 2 can only be skipped by looking at
    // what was saved in the library above. Song 3 is queued, which makes two rows together with
    // song 1.
    EXPECT_EQ(wait(repository->addSongs(
                  {storedSong("s1", "2"), storedSong("s1", "3")}, AudioQuality::standard)),
        1);
    EXPECT_EQ(wait(repository->dao().countTasks()), 2);
}

// pauseTasks and resumeTasks take one id or, without an argument, all rows. They answer how many
// rows changed: after a is paused, pausing everything reports 1, because only b was left.
TEST_F(DownloadQueueTest, PauseAndResumeSetTheRows)
{
    const DownloadTask a = queue(QStringLiteral("s1"), QStringLiteral("1"));
    const DownloadTask b = queue(QStringLiteral("s1"), QStringLiteral("2"));
    EXPECT_EQ(wait(repository->dao().pauseTasks(a._id)), 1);
    EXPECT_EQ(wait(repository->dao().nextTask())->_id, b._id);
    EXPECT_EQ(wait(repository->dao().pauseTasks()), 1);
    EXPECT_FALSE(wait(repository->dao().nextTask()));
    EXPECT_EQ(wait(repository->dao().resumeTasks()), 2);
    EXPECT_EQ(wait(repository->dao().nextTask())->_id, a._id); // oldest first
}

// Each answer leaves exactly a finished file with its local row, or nothing at all.
TEST_F(DownloadQueueTest, OnlyAWholeAudioAnswerBecomesASong)
{
    struct Case
    {
        const char *name;
        ScriptedAudioServer::Script script;
        bool ok;
        QString suffix; // of the finished file
        qint64 total; // last reported
    };
    // For the case cut short, the head is built from all 70,000 bytes and the body is then reduced
    // to 30,000, so the announced length is never reached.
    const QByteArray tone(70'000, 'x');
    auto cut = ScriptedAudioServer::audio(tone);
    cut.body = tone.left(30'000);
    auto empty = ScriptedAudioServer::audio({});
    // A status of 200 isn't enough to pass: JSON, HTML, XML and plain text are refused by their
    // type, and an audio answer with no bytes is refused as well. The chunked case succeeds with a
    // total of -1, since its length is never announced. The total is compared only for the cases
    // that finish.
    const QList<Case> cases{
        {"whole mp3", ScriptedAudioServer::audio(tone), true, "mp3", tone.size()},
        {"flac by its type", ScriptedAudioServer::audio(tone, "audio/flac"), true, "flac",
            tone.size()},
        {"chunked without a length",
            ScriptedAudioServer::chunked({tone.left(20'000), tone.mid(20'000)}), true, "flac", -1},
        {"cut short", cut, false, {}, tone.size()},
        {"not found", {"HTTP/1.1 404 Not Found\r\nContent-Length: 0", {}}, false, {}, 0},
        {"error body with status 200",
            {"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 60",
                R"({"subsonic-response":{"status":"failed","error":{"code":0}}})"},
            false, {}, 0},
        {"empty audio body", empty, false, {}, 0},
        // Audio under other names; the song's own suffix names the file.
        {"ogg as application/ogg", ScriptedAudioServer::audio(tone, "application/ogg"), true, "mp3",
            tone.size()},
        {"mp4 as video/mp4", ScriptedAudioServer::audio(tone, "video/mp4"), true, "mp3",
            tone.size()},
        {"flac as application/x-flac", ScriptedAudioServer::audio(tone, "application/x-flac"), true,
            "mp3", tone.size()},
        {"an error page", ScriptedAudioServer::audio("<html>Server error</html>", "text/html"),
            false, {}, 0},
        {"an XML error with status 200",
            ScriptedAudioServer::audio(
                "<subsonic-response status=\"failed\"/>", "application/xml; charset=utf-8"),
            false, {}, 0},
        {"plain text", ScriptedAudioServer::audio("No way to transcode", "text/plain"), false, {},
            0},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh item id for each case, because failed tasks keep their rows and would otherwise
        // meet the song of the next case.
        const QString itemId = QString::number(++n);
        server.scripts[itemId.toLatin1()] = c.script;
        const DownloadTask task = queue(QStringLiteral("s1"), itemId);
        published.clear();
        // Created just before the run, so the log checks below see this case's lines.
        LogCapture logs;
        runToEnd();
        EXPECT_FALSE(repository->running());
        EXPECT_FALSE(logs.contains(QStringLiteral("secret-word")));
        // Gives the file name without its suffix: a one-letter suffix is added and its two
        // characters, dot and letter, are cut off again. The pattern made from it also matches a
        // part file, so a leftover transfer fails the check in both branches.
        const QString base = downloadFileName(task.title, QStringLiteral("x")).chopped(2);
        const QStringList files
            = QDir(dir.filePath("downloads")).entryList({base + "*"}, QDir::Files);
        const std::optional<DownloadTask> row = wait(repository->dao().findTask(task._id));
        if (c.ok) {
            ASSERT_EQ(files, QStringList{base + "." + c.suffix});
            QFile file(dir.filePath("downloads/" + files.first()));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), tone);
            // The library must point to the exact file that was found in the folder.
            EXPECT_EQ(cachedFile(task._id).value_or(QString()), file.fileName());
            EXPECT_FALSE(row);
            EXPECT_EQ(publishedStatuses(task._id),
                (QList<DownloadStatus>{DownloadStatus::downloading, DownloadStatus::completed}));
            // The last report has to carry the final byte count, not the one of an earlier
            // progress step.
            EXPECT_EQ(published.last().downloaded_bytes, tone.size());
            EXPECT_EQ(published.last().total_bytes, c.total);
        } else {
            EXPECT_TRUE(files.isEmpty()) << files.join(",").toStdString();
            ASSERT_TRUE(row);
            EXPECT_EQ(row->download_status, DownloadStatus::failed);
            EXPECT_EQ(row->download_url, QString()); // credentials never reach the table
            EXPECT_FALSE(cachedFile(task._id).has_value());
            EXPECT_TRUE(logs.contains(QStringLiteral("下载歌曲失败：")));
        }
    }
    // The queue asked for the whole song, not for an estimated length.
    for (const QString &request : server.requests)
        EXPECT_FALSE(request.contains(QStringLiteral("estimateContentLength")))
            << request.toStdString();
}

// The three songs are queued one after the other and must be worked in that order by a single
// chain, with the number of open tasks falling after each one.
TEST_F(DownloadQueueTest, OneChainWorksTheTasksInOrderAndCountsDown)
{
    const QByteArray tone(1000, 'y');
    QList<DownloadTask> tasks;
    for (const QString id : {"1", "2", "3"}) {
        server.scripts[id.toLatin1()] = ScriptedAudioServer::audio(tone);
        tasks << queue(QStringLiteral("s1"), id);
    }
    EXPECT_EQ(wait(repository->refreshQueue(report())), 3);
    // refreshQueue answers the number of waiting tasks and doesn't wait for the downloads, so the
    // end of the chain has to be awaited separately.
    ASSERT_TRUE(spinUntil([&] { return !repository->chainActive(); }, 20000));
    QList<int> counts;
    // Reports come in more than one kind. Those that add or update the background task carry a
    // count; any other kind is entered as 0.
    for (const BackgroundTaskReport &r : reports) {
        if (const auto *add = std::get_if<AddBackgroundTaskEvent>(&r))
            counts << add->task.count;
        else
            counts << 0;
    }
    // The first report announces the 3 waiting tasks and is not yet marked as running; the second
    // already says 2 and running. The end of the queue gives the 0.
    EXPECT_EQ(counts, (QList<int>{3, 2, 1, 0}));
    EXPECT_FALSE(std::get<AddBackgroundTaskEvent>(reports.first()).task.running);
    EXPECT_TRUE(std::get<AddBackgroundTaskEvent>(reports.at(1)).task.running);
    QStringList order;
    for (const DownloadTask &t : published)
        if (t.download_status == DownloadStatus::completed)
            order << t._id;
    EXPECT_EQ(order, (QStringList{tasks[0]._id, tasks[1]._id, tasks[2]._id}));
    EXPECT_EQ(wait(repository->dao().countTasks()), 0);
    EXPECT_EQ(downloadedFiles().size(), 3);
    // The library is told about each finished song once, in the order of completion.
    EXPECT_EQ(refreshed, order);
}

// A task of a server without a logged-in service waits: its item id names another song on the
// current server.
TEST_F(DownloadQueueTest, ATaskWaitsForItsOwnServer)
{
    server.scripts["1"] = ScriptedAudioServer::audio(QByteArray(500, 'z'));
    // The task of s2 is queued first and would be the oldest. It has to be passed over without
    // blocking the younger task of s1 and without being marked failed.
    const DownloadTask other = queue(QStringLiteral("s2"), QStringLiteral("1"));
    const DownloadTask own = queue(QStringLiteral("s1"), QStringLiteral("1"));
    runToEnd();
    EXPECT_FALSE(wait(repository->dao().findTask(own._id)));
    const std::optional<DownloadTask> waiting = wait(repository->dao().findTask(other._id));
    ASSERT_TRUE(waiting);
    EXPECT_EQ(waiting->download_status, DownloadStatus::pending);
    // One request in all: had the s2 task been sent to the current server, its item id "1" would
    // have fetched the script of the other song and been stored under the wrong id.
    EXPECT_EQ(server.requests.size(), 1);
    EXPECT_FALSE(cachedFile(other._id).has_value());
}

// Pausing and cancelling mid-body: the transfer stops, the part file goes, the row is paused or
// gone (never failed), and the chain ends with the running flag cleared.
TEST_F(DownloadQueueTest, PauseAndCancelStopATransferMidBody)
{
    for (const bool pause : {true, false}) {
        SCOPED_TRACE(pause ? "pause" : "cancel");
        const QString id = pause ? QStringLiteral("1") : QStringLiteral("2");
        auto slow = ScriptedAudioServer::audio(QByteArray(100'000, 's'));
        // 10,000 of 100,000 bytes arrive and then nothing more, so the transfer is certain to be
        // in progress when it is stopped and can't finish first.
        slow.sendFirst = 10'000;
        server.scripts[id.toLatin1()] = slow;
        const DownloadTask task = queue(QStringLiteral("s1"), id);
        // Needed for the second round: the reports of the first one already reached 10,000 bytes
        // and would satisfy the wait below before the new transfer has begun.
        published.clear();
        auto outcome = start(repository->runQueue(report()));
        // Either sign will do to show that the transfer is under way: a progress report of 10,000
        // bytes or, if none comes within the time, a part file in the folder.
        ASSERT_TRUE(
            spinUntil(
                [&] { return !published.isEmpty() && published.last().downloaded_bytes >= 10'000; },
                20000)
            || spinUntil(
                [&] {
                    return QDir(dir.filePath("downloads")).entryList({"*.part"}, QDir::Files).size()
                        == 1;
                },
                20000));
        // The row is changed first and the transfer stopped after it. What the interrupted chain
        // finds afterwards is a paused row or none at all, so there is nothing left for it to take
        // up again.
        if (pause)
            wait(repository->dao().pauseTasks(task._id));
        else
            wait(repository->dao().deleteTask(task._id));
        repository->stop();
        ASSERT_TRUE(spinUntil([&] { return outcome->done; }, 20000));
        EXPECT_FALSE(repository->running());
        EXPECT_FALSE(repository->chainActive());
        EXPECT_TRUE(downloadedFiles().isEmpty()) << downloadedFiles().join(",").toStdString();
        const std::optional<DownloadTask> row = wait(repository->dao().findTask(task._id));
        if (pause) {
            ASSERT_TRUE(row);
            EXPECT_EQ(row->download_status, DownloadStatus::paused);
        } else {
            EXPECT_FALSE(row);
        }
    }
}

// The running app's start: the background-task machine hands the start event to the queue,
// which takes up a task left pending by an earlier run.
TEST_F(DownloadQueueTest, TheStartEventResumesTheStoredQueue)
{
    server.scripts["7"] = ScriptedAudioServer::audio(QByteArray(2048, 'r'));
    const DownloadTask task = queue(QStringLiteral("s1"), QStringLiteral("7"));
    // Dropping the repository loses everything it held in memory. The new one shares only the
    // database and the folders, so the task must come from its stored row.
    repository.reset();
    repository = std::make_shared<DownloadTaskRepository>(environment()); // a new run of the app
    BackgroundTaskBloc bloc(
        std::make_shared<SyncServerDataRepository>(SyncEnvironment{}), OfflineModeCheck(),
        [] { return std::optional<QString>(QStringLiteral("s1")); }, appEventBus());
    // Connects queue and machine, which has to happen before the start event is added.
    installDownloadQueue(bloc, repository);
    bloc.add(StartDownloadAudioEvent{true});
    ASSERT_TRUE(spinUntil(
        [&] { return publishedStatuses(task._id).contains(DownloadStatus::completed); }, 20000));
    // A second wait, because the completed status is published by the queue while the machine
    // takes in the queue's reports as events of its own and may reach its empty state a little
    // later.
    ASSERT_TRUE(spinUntil(
        [&] {
            return fieldsOf(bloc.state()).downloadCount == 0
                && fieldsOf(bloc.state()).tasks.isEmpty();
        },
        5000));
    EXPECT_TRUE(cachedFile(task._id).has_value());
    EXPECT_EQ(downloadedFiles().size(), 1);
    bloc.close();
}

// Of the 25 songs, song i was played i times and songs 1 and 2 are favourites. The most played
// list holds 20 songs, which are 6 to 25, so it shares none with the favourites.
TEST_F(DownloadQueueTest, AutomaticDownloadsQueueFavouritesAndMostPlayed)
{
    QList<SongRecord> songs;
    for (int i = 1; i <= 25; ++i) {
        SongRecord song = storedSong(QStringLiteral("s1"), QString::number(i));
        song.playCount = i;
        if (i <= 2)
            song.starred = QDateTime::currentDateTime().addDays(-i);
        songs << song;
    }
    wait(saveSongRecords(songs));
    transform.autoDownloadAudioQuality = AudioQuality::low;
    struct Case
    {
        QStringList sources;
        NetworkType network;
        int queued;
    };
    // Only the mobile network stops the automatic queueing; with no network at all the songs are
    // still queued and can wait.
    const QList<Case> cases{
        {{"starred_music"}, NetworkType::wifi, 2},
        {{"frequently_song"}, NetworkType::none, 20},
        {{"starred_music", "frequently_song"}, NetworkType::ethernet,
            20}, // 1 and 2 are not most played
        {{"starred_music"}, NetworkType::mobile, 0},
    };
    for (const Case &c : cases) {
        // Songs already queued would be kept from the case before, so each case starts with an
        // empty table.
        wait(db->execute(QStringLiteral("DELETE FROM download_task")));
        transform.autoDownloadSongTypes = c.sources;
        network = c.network;
        LogCapture logs;
        wait(repository->autoDownload());
        const QList<DownloadTask> tasks = wait(repository->dao().allTasks());
        // The case with both sources expects 20 + 2 = 22 rows, which shows that the sources are
        // joined and don't replace each other.
        EXPECT_EQ(tasks.size(), c.queued + (c.sources.size() == 2 ? 2 : 0))
            << c.sources.join(",").toStdString();
        for (const DownloadTask &t : tasks)
            EXPECT_EQ(t.quality, AudioQuality::low);
        EXPECT_EQ(logs.contains(QStringLiteral("当前为移动网络，跳过自动下载")),
            c.network == NetworkType::mobile);
    }
}

TEST_F(DownloadQueueTest, AutomaticDownloadsQueueTheSongsOfEachChosenPlaylist)
{
    const auto song = [](const QString &id) {
        Song s;
        s.setOrigin(MusicServerType::subsonic, QStringLiteral("s1"));
        s.id = id;
        s.title = QStringLiteral("Title ") + id;
        s.suffix = QStringLiteral("flac");
        s.removeId = id; // an entry of the playlist
        return s;
    };
    // Hides the fixture's scripted server of the same name: here it is the service that hands out
    // playlists. No audio is requested in this test.
    StreamService &server = *services[QStringLiteral("s1")];
    server.playlists[QStringLiteral("p1")] = {song("31"), song("32"), song("33")};
    server.playlists[QStringLiteral("p2")] = {song("33"), song("34")};
    // The settings page stores "song_list=<id>" per chosen playlist; an empty playlist queues
    // nothing, a song in two playlists is queued once.
    transform.autoDownloadSongTypes = {QStringLiteral("song_list=p1"),
        QStringLiteral("song_list=p2"), QStringLiteral("song_list=empty")};
    transform.autoDownloadAudioQuality = AudioQuality::high;
    wait(repository->autoDownload());

    QStringList ids;
    for (const DownloadTask &t : wait(repository->dao().allTasks())) {
        // The item id is the last part of the song id: "subsonic_s1_33" gives "33".
        ids << t._id.section(QLatin1Char('_'), -1);
        EXPECT_EQ(t.quality, AudioQuality::high);
    }
    // Sorted because the order of the rows is not under test. Song 33 is in both playlists and
    // must appear once.
    ids.sort();
    EXPECT_EQ(ids, (QStringList{"31", "32", "33", "34"}));
    // One page for each of the three playlists, the empty one included.
    EXPECT_EQ(server.playlistRequests, 3);
}

// Walks one page through its whole life with two queued songs, a and b. No queue runs here: the
// transfer is played by tasks fired on the event bus, so every change of a row comes from the
// page's own events.
TEST_F(DownloadQueueTest, TheDownloadsPageSteersTheRows)
{
    const DownloadTask a = queue(QStringLiteral("s1"), QStringLiteral("1"));
    const DownloadTask b = queue(QStringLiteral("s1"), QStringLiteral("2"));
    QStringList notices;
    DownloadPageEnvironment env;
    env.currentServer = [] {
        return std::optional<std::pair<QString, std::optional<QString>>>(
            std::pair{QStringLiteral("s1"), std::optional<QString>(QStringLiteral("default"))});
    };
    env.notice = [&](const QString &text) { notices << text; };
    DownloadTaskBloc bloc(repository, env, appEventBus());
    QList<DownloadTaskState> states;
    QObject context;
    bloc.listen(&context, [&](const DownloadTaskState &s) { states << s; });

    bloc.add(LoadDownloadTaskEvent{});
    ASSERT_TRUE(spinUntil([&] { return fieldsOf(bloc.state()).tasks.size() == 2; }));
    EXPECT_TRUE(std::holds_alternative<DownloadTaskFetched>(bloc.state()));

    // A queue report makes the task current; equal reports still redraw the row.
    DownloadTask live = a.withStatus(DownloadStatus::downloading);
    appEventBus().fire(live);
    live.downloaded_bytes = 4250;
    live.total_bytes = 10000;
    appEventBus().fire(live);
    // One state for the loaded list and one for each of the two reports. The reports have the same
    // id and status and differ only in their bytes, and still both must reach the listener.
    ASSERT_TRUE(spinUntil([&] { return states.size() == 3; }));
    EXPECT_EQ(
        downloadRowStatus(a, fieldsOf(bloc.state()).current), QStringLiteral("Downloading 42.50%"));
    EXPECT_EQ(downloadRowStatus(b, fieldsOf(bloc.state()).current), QStringLiteral("Pending"));

    // Pausing a waiting task leaves the transfer in progress alone: no stop for the queue.
    bloc.add(ToggleDownloadTaskEvent{b});
    ASSERT_TRUE(spinUntil([&] {
        return wait(repository->dao().findTask(b._id))->download_status == DownloadStatus::paused;
    }));
    // A task that isn't listed answers failed. The waits below look for paused or pending, so a
    // missing row can't end them by mistake.
    const auto listedStatus = [&](const QString &id) {
        for (const DownloadTask &t : fieldsOf(bloc.state()).tasks)
            if (t._id == id)
                return t.download_status;
        return DownloadStatus::failed;
    };
    // The table and the page's list are awaited separately: the row is written first and the list
    // follows with a later state.
    ASSERT_TRUE(spinUntil([&] { return listedStatus(b._id) == DownloadStatus::paused; }));
    EXPECT_FALSE(std::holds_alternative<DownloadTaskCancelled>(bloc.state()));
    ASSERT_TRUE(fieldsOf(bloc.state()).current);
    EXPECT_EQ(fieldsOf(bloc.state()).current->_id, a._id);
    // The b passed here is the copy from the beginning and still says pending. That it goes back
    // to pending shows that the toggle follows the present status and not the one in the event,
    // which would have led to another pause.
    bloc.add(ToggleDownloadTaskEvent{b}); // and a second tap queues it again
    ASSERT_TRUE(spinUntil([&] { return listedStatus(b._id) == DownloadStatus::pending; }));

    bloc.add(ToggleDownloadTaskEvent{a}); // the current task: paused, no longer current
    // Pausing the current task does end the transfer, and this state is the sign of it, in
    // contrast to the pause of b above.
    ASSERT_TRUE(
        spinUntil([&] { return std::holds_alternative<DownloadTaskCancelled>(bloc.state()); }));
    EXPECT_FALSE(fieldsOf(bloc.state()).current);
    EXPECT_EQ(wait(repository->dao().findTask(a._id))->download_status, DownloadStatus::paused);

    // Without a task the toggle acts on all rows. One active task is enough to make it a pause, so
    // it takes a paused and b pending to both paused; with none active it starts both again.
    bloc.add(ToggleDownloadTaskEvent{}); // b is still pending: Pause All
    ASSERT_TRUE(spinUntil([&] { return countActiveTasks(fieldsOf(bloc.state()).tasks) == 0; }));
    EXPECT_FALSE(wait(repository->dao().nextTask()));
    bloc.add(ToggleDownloadTaskEvent{}); // nothing active: Start All
    ASSERT_TRUE(
        spinUntil([&] { return std::holds_alternative<DownloadTaskCompleted>(bloc.state()); }));
    EXPECT_EQ(countActiveTasks(fieldsOf(bloc.state()).tasks), 2);

    bloc.add(DeleteDownloadTaskEvent{b});
    ASSERT_TRUE(spinUntil([&] { return fieldsOf(bloc.state()).tasks.size() == 1; }));
    EXPECT_FALSE(wait(repository->dao().findTask(b._id)));

    bloc.add(DeleteDownloadTaskEvent{}); // Cancel All of the current server
    ASSERT_TRUE(spinUntil([&] { return fieldsOf(bloc.state()).tasks.isEmpty(); }));
    EXPECT_EQ(wait(repository->dao().countTasks()), 0);
    // With no rows left there is nothing to pause or start, so the toggle answers with a notice.
    bloc.add(ToggleDownloadTaskEvent{});
    ASSERT_TRUE(spinUntil([&] { return notices.size() == 1; }));
    EXPECT_EQ(notices.first(), QStringLiteral("No download task"));
    bloc.close();
}

// The status of the current task replaces the listed one when both have the same id. While no byte
// has arrived the server is taken to be transcoding; after that the row shows a percentage or,
// with an unknown total, the size so far.
TEST(DownloadRowStatus, ShowsTranscodingPercentOrSize)
{
    DownloadTask listed;
    listed._id = QStringLiteral("x");
    listed.download_status = DownloadStatus::failed;
    DownloadTask current = listed.withStatus(DownloadStatus::downloading);
    EXPECT_EQ(downloadRowStatus(listed, std::nullopt), QStringLiteral("Failed"));
    EXPECT_EQ(downloadRowStatus(listed, current), QStringLiteral("Server is transcoding..."));
    // Without a total no percentage can be worked out. The size is counted in decimal megabytes:
    // 3,520,000 / 1,000,000 = 3.52, where a division by 1,048,576 would give 3.36.
    current.total_bytes = -1;
    current.downloaded_bytes = 3'520'000;
    EXPECT_EQ(downloadRowStatus(listed, current), QStringLiteral("Downloading 3.52 MB"));
}

} // namespace download_queue
