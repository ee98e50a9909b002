// Speed of the library store on a 100,000-song library: writing songs in batches, one filtered
// and sorted page (with its total), and a keyword search over titles, artists and albums.
#include "core/util/utils.h"
#include "store/library_database.h"
#include "store/library_store.h"
#include "store/song_play_count.h"
#include "store/song_queries.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/temp_dir.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <optional>
#include <random>

namespace {

constexpr int kSongs = 100000;

SongRecord benchSong(int i, std::mt19937 &rng)
{
    static const QStringList suffixes{"mp3", "flac", "m4a", "ogg"};
    Song s;
    s.serverType = QStringLiteral("navidrome");
    s.serverId = QStringLiteral("bench");
    s.sectionId = i % 10 == 0 ? QStringLiteral("other") : QStringLiteral("default");
    s.id = QString::number(i);
    s.title = QStringLiteral("Song %1 of album %2").arg(i).arg(i / 12);
    s.album = QStringLiteral("Album %1").arg(i / 12);
    s.albumId = QStringLiteral("al%1").arg(i / 12);
    const int artist = int(rng() % 4000);
    s.artists = {QStringLiteral("Artist %1").arg(artist)};
    s.artistIds = {QStringLiteral("ar%1").arg(artist)};
    s.year = 1960 + int(rng() % 65);
    s.suffix = suffixes.at(int(rng() % suffixes.size()));
    s.rating = int(rng() % 6);
    s.playCount = int(rng() % 3) == 0 ? 0 : int(rng() % 200);
    s.duration = 60 + int(rng() % 600);
    s.type = QStringLiteral("music");
    s.path = QStringLiteral("/music/%1/%2.%3").arg(s.album, s.id, *s.suffix);
    s.createTime = QDateTime(QDate(2015, 1, 1), QTime(0, 0)).addSecs(qint64(i) * 3000);
    if (rng() % 8 == 0)
        s.starred = s.createTime->addDays(3);
    // The sort keys a server's reader gives every song: the title order reads them.
    s.computeSortKeys();
    return songRecordFromSong(s);
}

// One store for the whole run, filled at its first use; main owns it, so its database closes
// before the application object goes.
struct BenchStore
{
    TempDir dir;
    std::optional<LibraryParts> library;
    BenchStore()
    {
        library.emplace(wait(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db")))));
        std::mt19937 rng(11);
        QList<SongRecord> batch;
        for (int i = 0; i < kSongs; ++i) {
            batch << benchSong(i, rng);
            if (batch.size() == 5000) {
                wait(saveSongRecords(batch));
                batch.clear();
            }
        }
    }
};

std::optional<BenchStore> *g_store = nullptr;

BenchStore &store()
{
    if (!g_store->has_value())
        g_store->emplace();
    return **g_store;
}

void BM_SaveSongBatch(benchmark::State &state)
{
    store();
    std::mt19937 rng(5);
    QList<SongRecord> batch;
    for (int i = 0; i < state.range(0); ++i)
        batch << benchSong(kSongs + i, rng);
    for (auto _ : state)
        wait(saveSongRecords(batch)); // replaces the same rows each round
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SaveSongBatch)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Goal: under 10 ms for one page of 100 with its total.
void BM_FilteredSortedPage(benchmark::State &state)
{
    store();
    QList<ListFilter> filters{ListFilter(FilterType::serverId, QStringLiteral("bench")),
        ListFilter(FilterType::sectionId, QStringLiteral("default")),
        ListFilter(FilterType::favorite, {})};
    const QList<SortType> sorts{SortType::nameAsc};
    int page = 1;
    for (auto _ : state) {
        const PagedResult<SongRecord> result = wait(querySongPage(filters, page, 100, sorts));
        benchmark::DoNotOptimize(result);
        page = page % 50 + 1;
    }
}
BENCHMARK(BM_FilteredSortedPage)->Unit(benchmark::kMillisecond);

void BM_AddTimePageOfGenreFreeList(benchmark::State &state)
{
    store();
    QList<ListFilter> filters{ListFilter(FilterType::serverId, QStringLiteral("bench")),
        ListFilter(FilterType::sectionId, QStringLiteral("default")),
        ListFilter(FilterType::fileType, QStringLiteral("FLAC"))};
    const QList<SortType> sorts{SortType::addTimeDesc};
    for (auto _ : state)
        benchmark::DoNotOptimize(wait(querySongPage(filters, 7, 100, sorts)));
}
BENCHMARK(BM_AddTimePageOfGenreFreeList)->Unit(benchmark::kMillisecond);

// Goal: under 10 ms for every page of 100 with its total, in the lists a page shows.
struct ListCase
{
    const char *name;
    std::optional<ListFilter> extra;
    SortType sort;
    qint64 page;
};

const ListCase &listCase(int index)
{
    static const ListCase cases[] = {
        {"title", std::nullopt, SortType::nameAsc, 3},
        {"added", std::nullopt, SortType::addTimeDesc, 3},
        {"offset89900", std::nullopt, SortType::nameAsc, 900},
        {"year", ListFilter{FilterType::decade, DecadeRange::ofDecade(1990)}, SortType::addTimeDesc,
            2},
        {"fileType", ListFilter{FilterType::fileType, QStringLiteral("flac")}, SortType::nameAsc,
            2},
        {"favourites", ListFilter(FilterType::favorite, {}), SortType::addTimeDesc, 2},
    };
    return cases[index];
}

void BM_ListPage(benchmark::State &state)
{
    store();
    const ListCase &c = listCase(int(state.range(0)));
    state.SetLabel(c.name);
    QList<ListFilter> filters{ListFilter(FilterType::serverId, QStringLiteral("bench")),
        ListFilter(FilterType::sectionId, QStringLiteral("default"))};
    if (c.extra)
        filters << *c.extra;
    const QList<SortType> sorts{c.sort};
    for (auto _ : state) {
        const PagedResult<SongRecord> result = wait(querySongPage(filters, c.page, 100, sorts));
        if (result.items.size() != 100)
            state.SkipWithError("a page holds fewer than 100 songs");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_ListPage)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

// The first reading of a deep page after the store changed: nothing of an earlier reading
// helps (neither the total nor the row the page starts after), so the page and its total are
// found from scratch. The change is the app's own write of a play; it is not timed.
void BM_DeepPageAfterAChange(benchmark::State &state)
{
    store();
    const QList<ListFilter> filters{ListFilter(FilterType::serverId, QStringLiteral("bench")),
        ListFilter(FilterType::sectionId, QStringLiteral("default"))};
    const QList<SortType> sorts{SortType::nameAsc};
    const QString played
        = defaultRowKey(QStringLiteral("navidrome"), QStringLiteral("bench"), QStringLiteral("1"));
    for (auto _ : state) {
        state.PauseTiming();
        if (!wait(countSongPlay(played, QDateTime::currentDateTime())))
            state.SkipWithError("the played song is not stored");
        state.ResumeTiming();
        const PagedResult<SongRecord> result = wait(querySongPage(filters, 900, 100, sorts));
        if (result.items.size() != 100)
            state.SkipWithError("a page holds fewer than 100 songs");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_DeepPageAfterAChange)->Unit(benchmark::kMillisecond);

// Goal: under 20 ms for a keyword over titles, artists and albums, with or without a section.
void BM_KeywordSearch(benchmark::State &state)
{
    store();
    const std::optional<QString> section
        = state.range(0) ? std::optional<QString>(QStringLiteral("default")) : std::nullopt;
    state.SetLabel(section ? "section" : "no section");
    for (auto _ : state) {
        const QList<SongRecord> songs = wait(
            searchStoredSongs(QStringLiteral("Artist 3999"), section, QStringLiteral("bench")));
        benchmark::DoNotOptimize(songs);
    }
}
BENCHMARK(BM_KeywordSearch)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    pinLocalTimeZone(); // as the app does, before any thread starts
    QCoreApplication app(argc, argv);
    std::optional<BenchStore> benchStore;
    g_store = &benchStore;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
