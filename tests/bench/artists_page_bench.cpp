// Speed of the artists page on a library of 3,000 artists and 100,000 songs: the list into the
// page's model, a letter jump (the row of the letter, read from the model), and the song counts
// and duplicate marks of the rows on screen (14 rows), once with the grouped counts still to be
// read after a song was written (cold) and once kept (warm). Goals: the list and the jump each
// within 15 ms, the counts within 30 ms. Run as a release build on two cores:
// taskset -c 0,1 bench_artists_page_bench
#include "core/util/utils.h"
#include "pages/library/artists/artists_page_controller.h"
#include "service/settings/app_settings.h"
#include "store/library_database.h"
#include "store/library_store.h"
#include "store/song_queries.h"
#include "store/tables/artist_table.h"
#include "store/tables/song_table.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/manual_clock.h"
#include "support/song_library_fixture.h"
#include "support/temp_dir.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <optional>

namespace {

constexpr int kArtists = 3000;
constexpr int kSongs = 100000;
constexpr int kRowsOnScreen = 14;

QString artistId(int i)
{
    return QStringLiteral("ar%1").arg(i);
}

ArtistRecord benchArtist(int i)
{
    Artist a;
    a.setOrigin(MusicServerType::navidrome, QStringLiteral("bench"));
    a.itemId = artistId(i);
    // Latin and Chinese names spread over the letters.
    a.name = i % 4 == 0 ? QStringLiteral("李%1").arg(i)
                        : QString(QChar(u'A' + (i * 7) % 26)) + QStringLiteral("rtist %1").arg(i);
    a.indexLetter = artistIndexLetter(a.name);
    return ArtistRecord::fromArtist(a);
}

SongRecord benchSong(int i)
{
    Song s;
    s.setOrigin(MusicServerType::navidrome, QStringLiteral("bench"));
    s.id = QStringLiteral("s%1").arg(i);
    s.title = QStringLiteral("Song %1").arg(i % 20000)
        + (i % 9 == 0 ? QStringLiteral(" (Live)") : QString());
    const int artist = (i * 31) % kArtists;
    s.artistIds = {artistId(artist)};
    if (i % 5 == 0)
        s.artistIds << artistId((artist + 17) % kArtists);
    s.artists = s.artistIds;
    s.albumArtistIds = {artistId(artist)};
    s.album = QStringLiteral("Album %1").arg(i / 12);
    s.albumId = QStringLiteral("al%1").arg(i / 12);
    s.duration = 200;
    s.type = QStringLiteral("music");
    s.createTime = QDateTime(QDate(2020, 1, 1), QTime(0, 0)).addSecs(i);
    return SongRecord(s);
}

// The library and a current (stand-in) server of it, made once for the run.
struct ArtistsBenchLibrary
{
    SettingsParts parts;
    TempDir dir;
    std::optional<LibraryParts> library;
    MusicServerSettings servers;
    std::optional<Registered<MusicServiceHub>> hub;
    ArtistsBenchLibrary()
    {
        library.emplace(wait(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db")))));
        QList<ArtistRecord> artists;
        for (int i = 0; i < kArtists; ++i)
            artists << benchArtist(i);
        wait(saveArtistRecords(artists));
        for (int from = 0; from < kSongs; from += 5000) {
            QList<SongRecord> batch;
            for (int i = from; i < from + 5000; ++i)
                batch << benchSong(i);
            wait(saveSongRecords(batch));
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
    ~ArtistsBenchLibrary()
    {
        wait((*hub)->init(nullptr));
        hub.reset();
        library.reset();
    }
};

std::optional<ArtistsBenchLibrary> *g_artists = nullptr;

void artistsLibrary()
{
    if (!g_artists->has_value())
        g_artists->emplace();
}

void BM_ArtistsListIntoTheModel(benchmark::State &state)
{
    artistsLibrary();
    for (auto _ : state) {
        ArtistsPageController page;
        wait(page.reloadNow());
        if (page.count() != kArtists)
            state.SkipWithError("the list does not hold every artist");
        benchmark::DoNotOptimize(
            page.data(page.index(kArtists - 1), ArtistsPageController::NameRole));
    }
}
BENCHMARK(BM_ArtistsListIntoTheModel)->Unit(benchmark::kMillisecond);

// The store's part of it: the artist rows read and made into records.
void BM_ArtistsListFromTheStore(benchmark::State &state)
{
    artistsLibrary();
    const QList<ListFilter> filters{ListFilter(FilterType::serverId, QStringLiteral("bench"))};
    for (auto _ : state) {
        const QList<ArtistRecord> artists
            = wait(queryArtists(filters, MusicServerType::navidrome));
        if (artists.size() != kArtists)
            state.SkipWithError("the list does not hold every artist");
        benchmark::DoNotOptimize(artists);
    }
}
BENCHMARK(BM_ArtistsListFromTheStore)->Unit(benchmark::kMillisecond);

void BM_ArtistsLetterJump(benchmark::State &state)
{
    artistsLibrary();
    ArtistsPageController page;
    wait(page.reloadNow());
    for (auto _ : state) {
        const int row = page.rowOfLetter(QStringLiteral("Z"));
        benchmark::DoNotOptimize(page.jumpOffset(row, 64, 64, 1));
        benchmark::DoNotOptimize(page.data(page.index(row), ArtistsPageController::NameRole));
    }
}
BENCHMARK(BM_ArtistsLetterJump)->Unit(benchmark::kMillisecond);

// The rows on screen at the letter "L", loaded as the page's delay would load them.
void visibleRowDetails(benchmark::State &state, bool cold)
{
    artistsLibrary();
    int written = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (cold) {
            // A song written: the kept counts must be read again.
            SongRecord song = benchSong(kSongs + written++);
            wait(saveSongRecords({song}));
        }
        ArtistsPageController page;
        page.setDetailTimer(std::make_unique<ManualTimer>());
        wait(page.reloadNow());
        const int first = page.rowOfLetter(QStringLiteral("L"));
        state.ResumeTiming();
        page.setDisplayedRows(first, first + kRowsOnScreen - 1);
        // What the delay's end runs.
        wait(page.loadDetailsNow());
        if (!page.hasDuplicates(first + kRowsOnScreen - 1).has_value())
            state.SkipWithError("the rows got no details");
    }
}
void BM_ArtistsVisibleRowCountsCold(benchmark::State &state)
{
    visibleRowDetails(state, true);
}
BENCHMARK(BM_ArtistsVisibleRowCountsCold)->Unit(benchmark::kMillisecond);
void BM_ArtistsVisibleRowCountsWarm(benchmark::State &state)
{
    visibleRowDetails(state, false);
}
BENCHMARK(BM_ArtistsVisibleRowCountsWarm)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    pinLocalTimeZone(); // as the app does, before any thread starts
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ProcessParts process;
    std::optional<ArtistsBenchLibrary> bench;
    g_artists = &bench;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
