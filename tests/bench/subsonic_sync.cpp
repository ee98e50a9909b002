// Library sync through the real Subsonic client against a Subsonic server in a process of its
// own (this program started again with "--serve"), on loopback with Nagle's algorithm off and a
// latency per answer as a real server has (a few milliseconds: the second argument): search3
// pages of 500 songs with Chinese and Latin titles and creation dates, the album list, the artist
// index, the scan count, for a generated library of 100,000 songs or more. Reported: wall time,
// peak memory of the client process and the requests the server answered. Goals on 2 cores
// (taskset -c 0,1, release build; the server runs on the same cores): the first sync of 100,000
// songs under 3 s and of 1,000,000 under 30 s, peak memory under 150 MB, a sync without change
// under 20 ms at 1,000,000 songs. The CPU column is the client process's (every thread).
#include "bench/sync_bench_library.h"
#include "core/http/http_request_client.h"
#include "core/util/utils.h"
#include "service/subsonic/subsonic_interceptor.h"
#include "service/subsonic/subsonic_service.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int kPageSize = 500;
constexpr int kSongsPerAlbum = 12;
constexpr int kArtists = 4000;

QByteArray envelope(const QByteArray &inner)
{
    return BenchSubsonicServer::envelope(inner);
}

using namespace BenchNames;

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

int number(const TestHttpServer::Request &request, const char *key, int fallback)
{
    bool ok = false;
    const int value = request.query.queryItemValue(QString::fromLatin1(key)).toInt(&ok);
    return ok ? value : fallback;
}

// The server side: this program started with "--serve <songs> <latency>".
int serve(int songs, int latencyMs)
{
    const LibraryAnswers answers(songs);
    using Request = TestHttpServer::Request;
    BenchSubsonicServer server(latencyMs, [&answers](BenchSubsonicServer &routes) {
        routes.answer(QStringLiteral("/rest/getScanStatus"),
            [&answers](const Request &) { return answers.scanStatus(); });
        routes.answer(QStringLiteral("/rest/search3"), [&answers](const Request &r) {
            return answers.songs(number(r, "songOffset", 0), number(r, "songCount", 20));
        });
        routes.answer(QStringLiteral("/rest/getAlbumList2"), [&answers](const Request &r) {
            return answers.albums(number(r, "offset", 0), number(r, "size", 10));
        });
        routes.answer(QStringLiteral("/rest/getArtists"),
            [&answers](const Request &) { return answers.artists(); });
    });
    return server.serveUntilInputCloses();
}

// The server of `songs` in a process of its own.
BenchServerProcess serverProcess(int songs, int latencyMs)
{
    return BenchServerProcess({QString::number(songs), QString::number(latencyMs)});
}

// The latency of an answer in milliseconds.
constexpr int kLatencyMs = 5;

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
    BenchServerProcess server = serverProcess(songs, int(state.range(1)));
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
    ->Args({100000, kLatencyMs})
    ->Args({300000, kLatencyMs})
    ->Args({1000000, kLatencyMs})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

void BM_SubsonicSyncWithoutChange(benchmark::State &state)
{
    BenchServerProcess server = serverProcess(int(state.range(0)), int(state.range(1)));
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
    ->Args({100000, kLatencyMs})
    ->Args({1000000, kLatencyMs})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The same after a start of the app: the store opened anew before each run, so no count kept
// from an earlier reading helps.
void BM_SubsonicSyncWithoutChangeAfterStart(benchmark::State &state)
{
    BenchServerProcess server = serverProcess(int(state.range(0)), int(state.range(1)));
    Library library(server.baseUrl());
    library.sync();
    server.resetRequests();
    for (auto _ : state) {
        state.PauseTiming();
        library.reopen();
        state.ResumeTiming();
        library.sync();
    }
    state.counters["requests_per_sync"]
        = double(server.requests()) / double(std::max<qint64>(state.iterations(), 1));
    state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_SubsonicSyncWithoutChangeAfterStart)
    ->Args({100000, kLatencyMs})
    ->Args({1000000, kLatencyMs})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// Only the transfer: the same song pages fetched two at a time, as the sync asks for them,
// without reading them.
void BM_FetchSongPagesOnly(benchmark::State &state)
{
    const int songs = int(state.range(0));
    BenchServerProcess server = serverProcess(songs, int(state.range(1)));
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
    ->Args({100000, kLatencyMs})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    pinLocalTimeZone(); // as the app does, before any thread starts
    if (argc == 4 && std::string(argv[1]) == "--serve") {
        QCoreApplication app(argc, argv);
        return serve(std::atoi(argv[2]), std::atoi(argv[3]));
    }
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
