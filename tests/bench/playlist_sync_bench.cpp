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
#include "views/playlists/playlist_actions.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

constexpr int kPlaylists = 500;
constexpr int kSongsPerPlaylist = 200;
constexpr int kLibrarySongs = 20000;

QByteArray subsonicAnswer(const QByteArray &inner)
{
    return BenchSubsonicServer::envelope(inner);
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

// The server side: this program started with "--serve <latency>".
int servePlaylists(int latencyMs)
{
    using Request = TestHttpServer::Request;
    BenchSubsonicServer server(latencyMs, [](BenchSubsonicServer &routes) {
        routes.answer(QStringLiteral("/rest/getPlaylists"), [](const Request &) {
            QByteArray xml = "<playlists>";
            for (int p = 0; p < kPlaylists; ++p)
                xml += "<playlist " + playlistHead(p) + "/>";
            return subsonicAnswer(xml + "</playlists>");
        });
        routes.answer(QStringLiteral("/rest/getPlaylist"), [](const Request &request) {
            const int p = request.query.queryItemValue(QStringLiteral("id")).mid(1).toInt();
            return subsonicAnswer(
                "<playlist " + playlistHead(p) + ">" + playlistEntries(p) + "</playlist>");
        });
    });
    return server.serveUntilInputCloses();
}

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
    BenchServerProcess server({QString::number(kPlaylistLatencyMs)});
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
    BenchServerProcess server({QString::number(kPlaylistLatencyMs)});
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
        return servePlaylists(std::atoi(argv[2]));
    }
    QGuiApplication app(argc, argv);
    ProcessParts process; // the event bus the sidebar listens on, as the app has it
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
