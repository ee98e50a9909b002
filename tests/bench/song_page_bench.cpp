// Speed of the songs page's list on a 100,000-song library: the first page of all songs into
// the list model, and the page at row 90,000 through the same page source into the model, warm
// and first after a write of the app's own that the list does not read (a play counted).
// Goal: each within 15 ms of the request.
#include "core/util/utils.h"
#include "store/library_database.h"
#include "store/library_store.h"
#include "store/song_play_count.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/song_library_fixture.h"
#include "support/temp_dir.h"
#include "views/songs/song_list_controller.h"
#include "views/songs/song_page_source.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <optional>

namespace {

constexpr int kSongs = 100000;

SongRecord benchSong(int i)
{
    Song s;
    s.setOrigin(MusicServerType::navidrome, QStringLiteral("bench"));
    s.id = QString::number(i);
    s.title = QStringLiteral("Song %1 of album %2").arg(i).arg(i / 12);
    s.album = QStringLiteral("Album %1").arg(i / 12);
    s.albumId = QStringLiteral("al%1").arg(i / 12);
    s.artists = {QStringLiteral("Artist %1").arg(i % 4000)};
    s.year = 1960 + i % 65;
    s.suffix = QStringLiteral("flac");
    s.duration = 60 + i % 600;
    s.createTime = QDateTime(QDate(2015, 1, 1), QTime(0, 0)).addSecs(qint64(i) * 3000);
    return SongRecord(s);
}

// The library and a current (stand-in) server of it, made once for the run.
struct BenchLibrary
{
    SettingsParts parts;
    TempDir dir;
    std::optional<LibraryParts> library;
    MusicServerSettings servers;
    std::optional<Registered<MusicServiceHub>> hub;
    BenchLibrary()
    {
        library.emplace(wait(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db")))));
        QList<SongRecord> batch;
        for (int i = 0; i < kSongs; ++i) {
            batch << benchSong(i);
            if (batch.size() == 5000) {
                wait(saveSongRecords(batch));
                batch.clear();
            }
        }
        ServerConfig config;
        config.id = QStringLiteral("bench");
        config.serverType = MusicServerType::navidrome;
        ServerConfig &entry = servers.putServer(config);
        entry.service = std::make_shared<SongLibraryService>(entry, MusicServerType::navidrome);
        servers.currentServerId = QStringLiteral("bench");
        hub.emplace();
        wait((*hub)->init(&servers));
    }
    ~BenchLibrary()
    {
        wait((*hub)->init(nullptr));
        hub.reset();
        library.reset();
    }
};

std::optional<BenchLibrary> *g_library = nullptr;

void library()
{
    if (!g_library->has_value())
        g_library->emplace();
}

PageInfo allSongs()
{
    PageInfo info;
    info.type = QStringLiteral("all_music");
    info.pageTitle = QStringLiteral("Songs");
    return info;
}

// A play of a song of the list, counted before the timed reading (not timed).
void playCounted(benchmark::State &state)
{
    state.PauseTiming();
    const QString rowId
        = defaultRowKey(QStringLiteral("navidrome"), QStringLiteral("bench"), QStringLiteral("7"));
    if (!wait(countSongPlay(rowId, QDateTime::currentDateTime())))
        state.SkipWithError("the played song is not stored");
    state.ResumeTiming();
}

void BM_SongsPageFirstPage(benchmark::State &state)
{
    library();
    const bool afterWrite = state.range(0) != 0;
    state.SetLabel(afterWrite ? "after a write" : "warm");
    for (auto _ : state) {
        if (afterWrite)
            playCounted(state);
        SongListController list;
        list.setPageInfo(allSongs(), PlayMode::all, false, false);
        wait(list.reload());
        if (list.count() != 100)
            state.SkipWithError("the first page holds fewer than 100 songs");
        benchmark::DoNotOptimize(list.song(99));
    }
}
BENCHMARK(BM_SongsPageFirstPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SongsPageAtRow90000(benchmark::State &state)
{
    library();
    SongListController list;
    list.setPageInfo(allSongs(), PlayMode::all, false, false);
    const std::shared_ptr<SongPageSource> source = std::make_shared<SongPageSource>(allSongs());
    const bool afterWrite = state.range(0) != 0;
    state.SetLabel(afterWrite ? "after a write" : "warm");
    for (auto _ : state) {
        if (afterWrite)
            playCounted(state);
        const std::optional<PagedResult<SongRecord>> page
            = wait(SongPageSource::query(source, 901, 100));
        if (!page || page->items.size() != 100)
            state.SkipWithError("the page at row 90,000 holds fewer than 100 songs");
        list.setRows(page ? page->items : QList<SongRecord>{});
        benchmark::DoNotOptimize(list.song(0));
    }
}
BENCHMARK(BM_SongsPageAtRow90000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    pinLocalTimeZone(); // as the app does, before any thread starts
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ProcessParts process;
    std::optional<BenchLibrary> bench;
    g_library = &bench;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
