// Library sync through the real Subsonic client: a loopback HTTP server on its own thread answers
// Subsonic XML pages (search3 pages of 500 songs with Chinese and Latin titles and creation
// dates, the album list, the artist index, the scan count) for a generated library of 100,000
// songs. Reported: wall time, peak memory of the process and the requests the server answered.
// Goals on 2 cores (taskset -c 0,1, release build): the first sync under 5 s and at most 3 times
// the time of fetching the same song pages alone (BM_FetchSongPagesOnly), peak memory under
// 150 MB, a sync without change under 50 ms. The CPU column is the whole process's (every thread,
// the server's included): on a shared machine it tells the work apart from the waiting. `--benchmark_filter=.*/300000` checks that the
// first sync stays linear at 300,000 songs.
#include "bench/sync_bench_library.h"
#include "core/util/utils.h"
#include "core/http/http_request_client.h"
#include "service/subsonic/subsonic_interceptor.h"
#include "service/subsonic/subsonic_service.h"
#include "support/test_http_server.h"

#include <QGuiApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QThread>

#include <benchmark/benchmark.h>

#include <atomic>

namespace {

constexpr int kPageSize = 500;
constexpr int kSongsPerAlbum = 12;
constexpr int kArtists = 4000;

QByteArray envelope(const QByteArray &inner)
{
    return R"(<?xml version="1.0" encoding="UTF-8"?><subsonic-response xmlns="http://subsonic.org/restapi" status="ok" version="1.16.1" type="bench" serverVersion="1.0">)"
        + inner + "</subsonic-response>";
}

// Half of the names are Chinese, so the pinyin keys do real work.
QByteArray artistName(int artist)
{
    static const char *const chinese[] = {"周杰伦", "王菲", "陈奕迅", "邓紫棋", "林俊杰", "张学友"};
    if (artist % 2 == 0)
        return QByteArray(chinese[artist % 6]) + ' ' + QByteArray::number(artist);
    return "Artist " + QByteArray::number(artist);
}

QByteArray songTitle(int song)
{
    static const char *const chinese[] = {"夜空中最亮的星", "后来", "晴天", "红豆", "十年"};
    if (song % 2 == 0)
        return QByteArray(chinese[song % 5]) + ' ' + QByteArray::number(song);
    return "Song " + QByteArray::number(song) + " of the night";
}

QByteArray albumTitle(int album)
{
    return QByteArray(album % 3 == 0 ? "专辑 " : "Album ") + QByteArray::number(album);
}

QByteArray created(int index)
{
    return QDateTime(QDate(2015, 1, 1), QTime(0, 0), Qt::UTC)
        .addSecs(qint64(index) * 300)
        .toString(Qt::ISODateWithMs)
        .toLatin1();
}

// The generated library, answered page by page; each answer is made when asked, so the server
// holds no copy of the library.
class LibraryAnswers
{
public:
    explicit LibraryAnswers(int songs)
        : m_songs(songs)
    {
    }

    QByteArray songs(int offset, int count) const
    {
        QByteArray xml = "<searchResult3>";
        for (int i = offset; i < std::min(m_songs, offset + count); ++i) {
            const int album = i / kSongsPerAlbum;
            const int artist = album % kArtists;
            const QByteArray id = QByteArray::number(i);
            xml += "<song id=\"s" + id + "\" parent=\"al" + QByteArray::number(album)
                + "\" isDir=\"false\" title=\"" + songTitle(i) + "\" album=\"" + albumTitle(album)
                + "\" artist=\"" + artistName(artist) + "\" track=\""
                + QByteArray::number(i % kSongsPerAlbum + 1) + "\" discNumber=\"1\" year=\""
                + QByteArray::number(1970 + album % 50) + "\" genre=\"Pop\" coverArt=\"al"
                + QByteArray::number(album) + "\" size=\"" + QByteArray::number(3000000 + i)
                + "\" contentType=\"audio/mpeg\" suffix=\"mp3\" duration=\""
                + QByteArray::number(120 + i % 300) + "\" bitRate=\"320\" path=\""
                + artistName(artist) + "/" + albumTitle(album) + "/" + id + ".mp3\" playCount=\""
                + QByteArray::number(i % 7) + "\" created=\"" + created(i) + "\" albumId=\"al"
                + QByteArray::number(album) + "\" artistId=\"ar" + QByteArray::number(artist)
                + "\" type=\"music\"/>";
        }
        return envelope(xml + "</searchResult3>");
    }

    QByteArray albums(int offset, int count) const
    {
        const int albums = (m_songs + kSongsPerAlbum - 1) / kSongsPerAlbum;
        QByteArray xml = "<albumList2>";
        for (int album = offset; album < std::min(albums, offset + count); ++album) {
            const int artist = album % kArtists;
            xml += "<album id=\"al" + QByteArray::number(album) + "\" name=\"" + albumTitle(album)
                + "\" artist=\"" + artistName(artist) + "\" artistId=\"ar"
                + QByteArray::number(artist) + "\" coverArt=\"al" + QByteArray::number(album)
                + "\" songCount=\"12\" duration=\"3000\" created=\"" + created(album) + "\" year=\""
                + QByteArray::number(1970 + album % 50) + "\"/>";
        }
        return envelope(xml + "</albumList2>");
    }

    QByteArray artists() const
    {
        QByteArray xml = R"(<artists ignoredArticles="The"><index name="#">)";
        for (int artist = 0; artist < kArtists; ++artist)
            xml += "<artist id=\"ar" + QByteArray::number(artist) + "\" name=\""
                + artistName(artist) + "\" albumCount=\"3\"/>";
        return envelope(xml + "</index></artists>");
    }

    QByteArray scanStatus() const
    {
        return envelope(
            R"(<scanStatus scanning="false" count=")" + QByteArray::number(m_songs) + "\"/>");
    }

private:
    int m_songs;
};

// The loopback server, on a thread of its own so that making its answers costs the client's
// loop nothing.
class SubsonicLibraryServer
{
public:
    explicit SubsonicLibraryServer(int songs)
        : m_answers(songs)
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_context, [this] { build(); }, Qt::BlockingQueuedConnection);
    }
    ~SubsonicLibraryServer()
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

    static int number(const Request &request, const char *key, int fallback)
    {
        bool ok = false;
        const int value = request.query.queryItemValue(QString::fromLatin1(key)).toInt(&ok);
        return ok ? value : fallback;
    }

    void answer(const QString &path, std::function<QByteArray(const Request &)> body)
    {
        m_server->on(path, [this, body](const Request &request, QHttpServerResponder &&responder) {
            ++m_requests;
            TestHttpServer::respond(
                responder, TestHttpServer::Response{200, body(request), "text/xml", {}});
        });
    }

    void build()
    {
        m_server = std::make_unique<TestHttpServer>();
        m_baseUrl = m_server->baseUrl();
        answer(QStringLiteral("/rest/ping"), [](const Request &) { return envelope({}); });
        answer(QStringLiteral("/rest/getUser"), [](const Request &) {
            return envelope(R"(<user username="alice" adminRole="true"/>)");
        });
        answer(QStringLiteral("/rest/getScanStatus"),
            [this](const Request &) { return m_answers.scanStatus(); });
        answer(QStringLiteral("/rest/search3"), [this](const Request &r) {
            return m_answers.songs(number(r, "songOffset", 0), number(r, "songCount", 20));
        });
        answer(QStringLiteral("/rest/getAlbumList2"), [this](const Request &r) {
            return m_answers.albums(number(r, "offset", 0), number(r, "size", 10));
        });
        answer(QStringLiteral("/rest/getArtists"),
            [this](const Request &) { return m_answers.artists(); });
    }

    LibraryAnswers m_answers;
    QThread m_thread;
    QObject m_context;
    std::unique_ptr<TestHttpServer> m_server;
    QString m_baseUrl;
    std::atomic<qint64> m_requests{0};
};

// An empty store and the real client of a Subsonic server.
struct Library : BenchLibrary
{
    explicit Library(const QString &baseUrl)
        : BenchLibrary(MusicServerType::subsonic, baseUrl + QLatin1Char('/'))
    {
        auto client = std::make_shared<HttpRequestClient>();
        client->addInterceptor(std::make_shared<SubsonicInterceptor>());
        useService(std::make_shared<SubsonicService>(
            config(), MusicServiceClients{client, std::make_shared<HttpRequestClient>()}));
    }
};

void BM_FirstSubsonicSync(benchmark::State &state)
{
    const int songs = int(state.range(0));
    SubsonicLibraryServer server(songs);
    qint64 rows = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto library = std::make_unique<Library>(server.baseUrl());
        server.resetRequests();
        state.ResumeTiming();
        library->sync();
        state.PauseTiming();
        rows = library->songRows();
        library.reset();
        state.ResumeTiming();
    }
    if (rows != songs)
        state.SkipWithError("the store does not hold every song");
    state.counters["songs"] = double(rows);
    state.counters["requests"] = double(server.requests());
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_FirstSubsonicSync)
    ->Arg(100000)
    ->Arg(300000)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_SubsonicSyncWithoutChange(benchmark::State &state)
{
    SubsonicLibraryServer server(int(state.range(0)));
    Library library(server.baseUrl());
    library.sync();
    server.resetRequests();
    for (auto _ : state)
        library.sync();
    state.counters["requests_per_sync"]
        = double(server.requests()) / double(std::max<qint64>(state.iterations(), 1));
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_SubsonicSyncWithoutChange)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Only the transfer: the same song pages fetched two at a time, as the sync asks for them,
// without reading them.
void BM_FetchSongPagesOnly(benchmark::State &state)
{
    const int songs = int(state.range(0));
    SubsonicLibraryServer server(songs);
    QNetworkAccessManager network;
    qint64 bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (int offset = 0; offset < songs; offset += 2 * kPageSize) {
            int open = 0;
            for (int part = 0; part < 2; ++part) {
                QUrl url(server.baseUrl() + QStringLiteral("/rest/search3"));
                url.setQuery(QStringLiteral("query=&songCount=%1&songOffset=%2")
                                 .arg(kPageSize)
                                 .arg(offset + part * kPageSize));
                QNetworkReply *reply = network.get(QNetworkRequest(url));
                ++open;
                QObject::connect(reply, &QNetworkReply::finished, reply, [&open, &bytes, reply] {
                    bytes += reply->readAll().size();
                    reply->deleteLater();
                    --open;
                });
            }
            turnLoopUntil([&] { return open == 0; });
        }
    }
    state.counters["MB_fetched"] = double(bytes) / 1e6;
    state.counters["requests"] = double(server.requests());
}
BENCHMARK(BM_FetchSongPagesOnly)
    ->Arg(100000)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    pinLocalTimeZone(); // as the app does, before any thread starts
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
