// The playlists of a library of 500 playlists of 200 songs each (drawn from 20,000 songs, with
// Chinese and Latin titles): the playlist step of a sync (the list, then the songs of every
// playlist into the store) through the real Subsonic client and the app's own operation, against
// a loopback HTTP server in a process of its own (this program started again with "--serve"),
// Nagle's algorithm off and a few milliseconds per answer; then the sidebar listing them from
// the store.
// Goals on 2 cores (taskset -c 0,1, release build): the playlists synced in under 2 s, the
// sidebar's list in under 20 ms.
#include "bench/sync_bench_library.h"
#include "core/http/http_request_client.h"
#include "core/util/utils.h"
#include "service/music_service_hub.h"
#include "service/subsonic/subsonic_interceptor.h"
#include "service/subsonic/subsonic_service.h"
#include "shell/sidebar/sidebar.h"
#include "store/store_folders.h"
#include "support/test_http_server.h"
#include "views/playlists/playlist_actions.h"

#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <iostream>

namespace {

constexpr int kPlaylists = 500;
constexpr int kSongsPerPlaylist = 200;
constexpr int kLibrarySongs = 20000;

QByteArray subsonicAnswer(const QByteArray &inner)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?><subsonic-response xmlns="http://subsonic.org/restapi" status="ok" version="1.16.1" type="bench" serverVersion="1.0">)"
        + inner + "</subsonic-response>";
}

QByteArray benchSongTitle(int song)
{
    static const char *const chinese[] = {"夜空中最亮的星", "后来", "晴天", "红豆", "十年"};
    if (song % 2 == 0)
        return QByteArray(chinese[song % 5]) + ' ' + QByteArray::number(song);
    return "Song " + QByteArray::number(song) + " of the night";
}

QByteArray playlistEntries(int playlist)
{
    QByteArray xml;
    for (int j = 0; j < kSongsPerPlaylist; ++j) {
        const int song = (playlist * 37 + j * 101) % kLibrarySongs;
        const QByteArray id = QByteArray::number(song);
        const QByteArray album = QByteArray::number(song / 12);
        xml += "<entry id=\"s" + id + "\" parent=\"al" + album + "\" isDir=\"false\" title=\""
            + benchSongTitle(song) + "\" album=\"Album " + album + "\" artist=\"Artist "
            + QByteArray::number(song % 900) + "\" track=\"" + QByteArray::number(song % 12 + 1)
            + "\" year=\"2001\" coverArt=\"al" + album + "\" size=\"3000000\" suffix=\"mp3\""
            + " contentType=\"audio/mpeg\" duration=\"200\" bitRate=\"320\" path=\"a/" + id
            + ".mp3\" albumId=\"al" + album + "\" artistId=\"ar" + QByteArray::number(song % 900)
            + "\" created=\"2020-01-01T00:00:00.000Z\" type=\"music\"/>";
    }
    return xml;
}

QByteArray playlistHead(int playlist)
{
    return "id=\"p" + QByteArray::number(playlist) + "\" name=\""
        + (playlist % 2 ? QByteArray("歌单 ") : QByteArray("Mix ")) + QByteArray::number(playlist)
        + "\" songCount=\"" + QByteArray::number(kSongsPerPlaylist)
        + "\" duration=\"40000\" owner=\"alice\" public=\"false\" coverArt=\"pl-"
        + QByteArray::number(playlist) + "\" created=\"2020-01-01T00:00:00.000Z\""
        + " changed=\"2020-01-02T00:00:00.000Z\"";
}

// The server on a thread of its own, so that making its answers costs the client's loop nothing.
class PlaylistServer
{
public:
    explicit PlaylistServer(int latencyMs)
        : m_latencyMs(latencyMs)
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_context, [this] { build(); }, Qt::BlockingQueuedConnection);
    }
    ~PlaylistServer()
    {
        QMetaObject::invokeMethod(
            &m_context, [this] { m_server.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    QString baseUrl() const { return m_baseUrl; }
    qint64 requests() const { return m_requests.load(); }
    void resetRequests() { m_requests = 0; }

private:
    using Request = TestHttpServer::Request;
    void answer(const QString &path, std::function<QByteArray(const Request &)> body)
    {
        m_server->on(path, [this, body](const Request &request, QHttpServerResponder &&responder) {
            ++m_requests;
            if (QTcpSocket *socket = responder.socket())
                socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
            auto answer = std::make_shared<TestHttpServer::Response>(
                TestHttpServer::Response{200, body(request), "text/xml", {}});
            if (m_latencyMs <= 0) {
                TestHttpServer::respond(responder, *answer);
                return;
            }
            auto held = std::make_shared<QHttpServerResponder>(std::move(responder));
            QTimer::singleShot(m_latencyMs, &m_context,
                [held, answer] { TestHttpServer::respond(*held, *answer); });
        });
    }
    void build()
    {
        m_server = std::make_unique<TestHttpServer>();
        m_baseUrl = m_server->baseUrl();
        answer(QStringLiteral("/rest/ping"), [](const Request &) { return subsonicAnswer({}); });
        answer(QStringLiteral("/rest/getUser"), [](const Request &) {
            return subsonicAnswer(R"(<user username="alice" adminRole="true"/>)");
        });
        answer(QStringLiteral("/rest/getPlaylists"), [](const Request &) {
            QByteArray xml = "<playlists>";
            for (int p = 0; p < kPlaylists; ++p)
                xml += "<playlist " + playlistHead(p) + "/>";
            return subsonicAnswer(xml + "</playlists>");
        });
        answer(QStringLiteral("/rest/getPlaylist"), [](const Request &request) {
            const int p = request.query.queryItemValue(QStringLiteral("id")).mid(1).toInt();
            return subsonicAnswer(
                "<playlist " + playlistHead(p) + ">" + playlistEntries(p) + "</playlist>");
        });
        // For the client process: the count of answers so far (this one not counted).
        m_server->on(QStringLiteral("/bench/requests"),
            [this](const Request &, QHttpServerResponder &&responder) {
                TestHttpServer::respond(responder,
                    TestHttpServer::Response{
                        200, QByteArray::number(m_requests.load()), "text/plain", {}});
            });
    }

    int m_latencyMs;
    QThread m_thread;
    QObject m_context;
    std::unique_ptr<TestHttpServer> m_server;
    QString m_baseUrl;
    std::atomic<qint64> m_requests{0};
};

// The server in a process of its own: this program started with "--serve <latency>". It prints
// its address and answers until its input closes.
class PlaylistServerProcess
{
public:
    explicit PlaylistServerProcess(int latencyMs)
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--serve"), QString::number(latencyMs)});
        m_process.waitForStarted();
        while (!m_process.canReadLine() && m_process.state() == QProcess::Running)
            m_process.waitForReadyRead(1000);
        m_baseUrl = QString::fromUtf8(m_process.readLine()).trimmed();
    }
    ~PlaylistServerProcess()
    {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(1000);
    }
    QString baseUrl() const { return m_baseUrl; }
    qint64 requests()
    {
        QNetworkAccessManager network;
        QNetworkReply *reply
            = network.get(QNetworkRequest(QUrl(m_baseUrl + QStringLiteral("/bench/requests"))));
        turnLoopUntil([reply] { return reply->isFinished(); });
        const qint64 count = reply->readAll().toLongLong() - m_before;
        reply->deleteLater();
        return count;
    }
    void resetRequests()
    {
        m_before = 0;
        m_before = requests();
    }

private:
    QProcess m_process;
    QString m_baseUrl;
    qint64 m_before = 0;
};

// The latency of an answer in milliseconds, as a real server has.
constexpr int kPlaylistLatencyMs = 5;

// An empty store with the server current in the hub, as the app has it after a login.
struct PlaylistLibrary : BenchLibrary
{
    SettingsParts parts;
    std::optional<Registered<MusicServiceHub>> hub;

    explicit PlaylistLibrary(const QString &baseUrl)
        : BenchLibrary(MusicServerType::subsonic, baseUrl + QLatin1Char('/'))
    {
        setStoreFoldersProvider([this] {
            return StoreFolders{dir.filePath(QStringLiteral("songs")),
                dir.filePath(QStringLiteral("cache")), std::nullopt};
        });
        settings.clientName = QStringLiteral("tonvale-bench");
        auto client = std::make_shared<HttpRequestClient>();
        client->addInterceptor(std::make_shared<SubsonicInterceptor>());
        auto subsonic = std::make_shared<SubsonicService>(
            config(), MusicServiceClients{client, std::make_shared<HttpRequestClient>()});
        useService(subsonic);
        if (!awaitLong(subsonic->connect()))
            throw std::runtime_error("the bench server refused the login");
        hub.emplace();
        wait((*hub)->init(&settings));
    }
    ~PlaylistLibrary()
    {
        wait((*hub)->init(nullptr));
        hub.reset();
        setStoreFoldersProvider({});
    }
    qint64 count(const char *table)
    {
        const std::optional<SqlRow> row = awaitLong(
            db->queryFirst(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)));
        return row ? row->value(0).toLongLong() : 0;
    }
};

void BM_PlaylistSync(benchmark::State &state)
{
    PlaylistServerProcess server(kPlaylistLatencyMs);
    qint64 relations = 0;
    qint64 requests = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto library = std::make_unique<PlaylistLibrary>(server.baseUrl());
        server.resetRequests();
        state.ResumeTiming();
        const QList<PlaylistRecord> listed = awaitLong(PlaylistActions::loadPlaylists(true));
        state.PauseTiming();
        requests = server.requests();
        relations = library->count("song_list_relation");
        if (listed.size() != kPlaylists)
            state.SkipWithError("not every playlist was listed");
        library.reset();
        state.ResumeTiming();
    }
    if (relations != qint64(kPlaylists) * kSongsPerPlaylist)
        state.SkipWithError("the store does not hold every playlist entry");
    state.counters["entries"] = double(relations);
    state.counters["requests"] = double(requests);
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_PlaylistSync)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The sidebar reading the synced playlists from the store into its model.
void BM_SidebarListsPlaylists(benchmark::State &state)
{
    PlaylistServerProcess server(kPlaylistLatencyMs);
    PlaylistLibrary library(server.baseUrl());
    awaitLong(PlaylistActions::loadPlaylists(true));
    Sidebar sidebar(nullptr);
    sidebar.refresh(false);
    turnLoopUntil([&] { return sidebar.inputs().playlists.size() == kPlaylists; });
    for (auto _ : state) {
        state.PauseTiming();
        sidebar.setPlaylists({});
        state.ResumeTiming();
        sidebar.refresh(true);
        turnLoopUntil([&] { return sidebar.inputs().playlists.size() == kPlaylists; });
    }
    state.counters["rows"] = double(sidebar.model()->rowCount());
}
BENCHMARK(BM_SidebarListsPlaylists)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    pinLocalTimeZone(); // as the app does, before any thread starts
    if (argc == 3 && std::string(argv[1]) == "--serve") {
        QCoreApplication app(argc, argv);
        PlaylistServer server(std::atoi(argv[2]));
        std::cout << server.baseUrl().toStdString() << std::endl;
        // Answers on its own thread until the client closes this process's input.
        while (std::getchar() != EOF) { }
        return 0;
    }
    QGuiApplication app(argc, argv);
    ProcessParts process; // the event bus the sidebar listens on, as the app has it
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
