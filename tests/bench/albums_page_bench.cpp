// Speed of the albums page's grid on a library of 10,000 albums: the first page into the page's
// model, and the page at 90% of the grid (row 9,000) through the same store reading into the
// model, in the default order (newest first) and by name. Goal: each within 15 ms.
#include "core/util/utils.h"
#include "pages/library/albums/albums_page_controller.h"
#include "service/settings/app_settings.h"
#include "store/library_database.h"
#include "store/library_store.h"
#include "store/music_service_ext.h"
#include "store/tables/album_table.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/song_library_fixture.h"
#include "support/temp_dir.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <optional>

namespace {

constexpr int kAlbums = 10000;

AlbumRecord benchAlbum(int i)
{
    Album a;
    a.setOrigin(MusicServerType::navidrome, QStringLiteral("bench"));
    a.id = QStringLiteral("al%1").arg(i);
    a.title = QStringLiteral("Album %1").arg((i * 7919) % kAlbums);
    a.artists = {QStringLiteral("Artist %1").arg(i % 800)};
    a.albumArtists = a.artists;
    a.year = 1960 + i % 65;
    a.coverArtId = a.id;
    a.songCount = 1 + i % 20;
    a.duration = 2400;
    a.createdTime = QDateTime(QDate(2015, 1, 1), QTime(0, 0)).addSecs(qint64(i) * 3000);
    a.computeSortKeys();
    return AlbumRecord::fromAlbum(a);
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
        QList<AlbumRecord> batch;
        for (int i = 0; i < kAlbums; ++i)
            batch << benchAlbum(i);
        wait(albumDao().saveAll(batch));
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

// One page into the grid's model: page 1, or the page `skip` pages further on.
void albumsPage(benchmark::State &state, SortType sort, qint64 skip)
{
    library();
    (*g_library)->parts.settings().sort.albumSortType = sort;
    for (auto _ : state) {
        AlbumsPageController page;
        page.setPageLoader(
            [skip](std::shared_ptr<MusicService> service, QList<ListFilter> filters, bool force,
                qint64 n, SortType order) -> QCoro::Task<PagedResult<AlbumRecord>> {
                const QList<SortType> sorts{order};
                const qint64 at = n + skip;
                co_return co_await MusicServiceExt::albumsExt(
                    service, filters, force, at, sorts, AlbumsPageController::pageSize);
            });
        wait(page.reloadNow());
        if (page.count() != 100)
            state.SkipWithError("the page holds fewer than 100 albums");
        benchmark::DoNotOptimize(page.data(page.index(99), AlbumsPageController::TitleRole));
    }
}

void BM_AlbumsFirstPage(benchmark::State &state)
{
    albumsPage(state, SortType::addTimeDesc, 0);
}
BENCHMARK(BM_AlbumsFirstPage)->Unit(benchmark::kMillisecond);
void BM_AlbumsPageAtRow9000(benchmark::State &state)
{
    albumsPage(state, SortType::addTimeDesc, 90);
}
BENCHMARK(BM_AlbumsPageAtRow9000)->Unit(benchmark::kMillisecond);
void BM_AlbumsByNameFirstPage(benchmark::State &state)
{
    albumsPage(state, SortType::nameAsc, 0);
}
BENCHMARK(BM_AlbumsByNameFirstPage)->Unit(benchmark::kMillisecond);
void BM_AlbumsByNameAtRow9000(benchmark::State &state)
{
    albumsPage(state, SortType::nameAsc, 90);
}
BENCHMARK(BM_AlbumsByNameAtRow9000)->Unit(benchmark::kMillisecond);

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
