// Speed of the library store on libraries of 100,000 and 1,000,000 songs: writing songs in
// batches, every list kind a page shows (with its total), warm and first after a write of the
// app's own that the list does not read (a play, a cached file), and keyword searches over
// titles, artists and albums (short and Chinese keywords included). The 1,000,000-song store is
// filled at the first case that uses it (about half a minute).
#include "core/util/utils.h"
#include "store/library_database.h"
#include "store/library_store.h"
#include "store/song_play_count.h"
#include "store/song_queries.h"
#include "store/tables/album_table.h"
#include "store/tables/artist_table.h"
#include "store/tables/local_song_table.h"
#include "store/tables/playlist_table.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/temp_dir.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>
#include <optional>
#include <random>

namespace {

constexpr int kSongs = 100000;
constexpr int kManySongs = 1000000;
// The songs of the playlist every store holds.
constexpr int kPlaylistSongs = 2000;

const QString kPlaylist = QStringLiteral("navidrome_bench_pl1");

QString songKey(int i)
{
    return defaultRowKey(QStringLiteral("navidrome"), QStringLiteral("bench"), QString::number(i));
}

SongRecord benchSong(int i, std::mt19937 &rng)
{
    static const QStringList suffixes{"mp3", "flac", "m4a", "ogg"};
    Song s;
    s.serverType = QStringLiteral("navidrome");
    s.serverId = QStringLiteral("bench");
    s.sectionId = i % 10 == 0 ? QStringLiteral("other") : QStringLiteral("default");
    s.id = QString::number(i);
    // One song in ten has a Chinese title, and one artist in a hundred a Chinese name.
    s.title = i % 10 == 3 ? QStringLiteral("歌%1 第%2张").arg(i).arg(i / 12)
                          : QStringLiteral("Song %1 of album %2").arg(i).arg(i / 12);
    s.album = QStringLiteral("Album %1").arg(i / 12);
    s.albumId = QStringLiteral("al%1").arg(i / 12);
    const int artist = int(rng() % 4000);
    s.artists = {artist % 100 == 7 ? QStringLiteral("王菲 %1").arg(artist)
                                   : QStringLiteral("Artist %1").arg(artist)};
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

// One store file per size for the whole run, filled at its first use and opened again when
// a case of its size comes after one of the other size (the store is the process's one library
// database). main owns them, so their database closes before the application object goes.
struct BenchStores
{
    std::map<int, std::unique_ptr<TempDir>> files;
    std::optional<LibraryParts> library;
    int open = 0;

    void use(int songs)
    {
        if (open == songs)
            return;
        library.reset();
        auto &dir = files[songs];
        const bool fresh = !dir;
        if (fresh)
            dir = std::make_unique<TempDir>();
        library.emplace(wait(openLibraryDatabase(dir->filePath(QStringLiteral("tonvale.db")))));
        open = songs;
        if (fresh)
            fill(songs);
    }

    static void fill(int songs)
    {
        std::mt19937 rng(11);
        QList<SongRecord> batch;
        for (int i = 0; i < songs; ++i) {
            batch << benchSong(i, rng);
            if (batch.size() == 5000) {
                wait(saveSongRecords(batch));
                batch.clear();
            }
        }
        wait(saveSongRecords(batch));
        // A playlist of songs from all over the library.
        QList<PlaylistSongRelation> relations;
        for (int i = 0; i < kPlaylistSongs; ++i) {
            const int song = int((qint64(i) * 7919) % songs);
            relations << PlaylistSongRelation{kPlaylist, QStringLiteral("Mix"), songKey(song),
                QStringLiteral("Song"), i, QString::number(i)};
        }
        wait(savePlaylistRelations(relations));
        // The albums and artists the songs name, for the searches of every kind.
        QList<AlbumRecord> albums;
        for (int n = 0; n * 12 < songs; ++n) {
            Album a;
            a.setOrigin(MusicServerType::navidrome, QStringLiteral("bench"));
            a.sectionId = n % 10 == 0 ? QStringLiteral("other") : QStringLiteral("default");
            a.id = QStringLiteral("al%1").arg(n);
            a.title = n % 10 == 3 ? QStringLiteral("专辑%1 歌").arg(n)
                                  : QStringLiteral("Album %1").arg(n);
            a.artists = {QStringLiteral("Artist %1").arg(n % 4000)};
            albums << AlbumRecord::fromAlbum(a);
            if (albums.size() == 5000) {
                wait(albumDao().saveAll(albums));
                albums.clear();
            }
        }
        wait(albumDao().saveAll(albums));
        QList<ArtistRecord> artists;
        for (int n = 0; n < 4000; ++n) {
            Artist a;
            a.setOrigin(MusicServerType::navidrome, QStringLiteral("bench"));
            a.itemId = QStringLiteral("ar%1").arg(n);
            a.name = n % 100 == 7 ? QStringLiteral("王菲 %1").arg(n)
                                  : QStringLiteral("Artist %1").arg(n);
            artists << ArtistRecord::fromArtist(a);
        }
        wait(saveArtistRecords(artists));
    }
};

BenchStores *g_stores = nullptr;

struct BenchStore
{
    int songs;
};

BenchStore store(int songs = kSongs)
{
    g_stores->use(songs);
    return BenchStore{songs};
}

// The app's own writes that a list of songs does not read: a play counted, a cached file.
// Not timed.
void unrelatedWrite(benchmark::State &state, int round)
{
    state.PauseTiming();
    if (round % 2 == 0) {
        if (!wait(countSongPlay(songKey(1), QDateTime::currentDateTime())))
            state.SkipWithError("the played song is not stored");
    } else {
        LocalSongInfo info;
        info._id = songKey(2);
        info.cachedFilePath = QStringLiteral("/cache/%1.mp3").arg(round);
        wait(saveLocalSongInfo(info));
    }
    state.ResumeTiming();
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
// Rows per second of wall time: the writes run on the database thread, not the timed one.
BENCHMARK(BM_SaveSongBatch)->Arg(1000)->Arg(10000)->UseRealTime()->Unit(benchmark::kMillisecond);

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

// Goal: every page of 100 with its total, in every list kind a page shows, under 3 ms at
// 100,000 songs and under 10 ms at 1,000,000, warm and first after an unrelated write. (A
// genre's songs always come from the server: the store holds no genres. A playlist's pages are
// BM_PlaylistPage.)
struct ListCase
{
    const char *name;
    std::optional<ListFilter> extra;
    SortType sort;
    qint64 page; // 0: a page near the end of the list
};

const ListCase &listCase(int index)
{
    static const ListCase cases[] = {
        {"title", std::nullopt, SortType::nameAsc, 1},
        {"added", std::nullopt, SortType::addTimeDesc, 3},
        {"deep", std::nullopt, SortType::nameAsc, 0},
        {"year", ListFilter{FilterType::decade, DecadeRange::ofDecade(1990)}, SortType::nameAsc, 2},
        {"fileType", ListFilter{FilterType::fileType, QStringLiteral("flac")}, SortType::nameAsc,
            2},
        {"favourites", ListFilter(FilterType::favorite, {}), SortType::nameAsc, 2},
        {"album", ListFilter(FilterType::album, QStringLiteral("al777")), SortType::trackAsc, 1},
        {"artist", ListFilter(FilterType::artist, QStringLiteral("ar1234")), SortType::nameAsc, 1},
    };
    return cases[index];
}
constexpr int kListCases = 8;

// Arguments: the case, the library's size, and 1 to read each round first after an unrelated
// write (0: warm).
void BM_ListPage(benchmark::State &state)
{
    const ListCase &c = listCase(int(state.range(0)));
    const BenchStore &s = store(int(state.range(1)));
    const bool afterWrite = state.range(2) != 0;
    state.SetLabel(std::string(c.name) + (afterWrite ? " after a write" : " warm"));
    QList<ListFilter> filters{ListFilter(FilterType::serverId, QStringLiteral("bench")),
        ListFilter(FilterType::sectionId, QStringLiteral("default"))};
    if (c.extra)
        filters << *c.extra;
    const QList<SortType> sorts{c.sort};
    const qint64 page = c.page > 0 ? c.page : qint64(s.songs) * 9 / 10 / 100 - 1;
    if (!afterWrite) // warm: read once before the timed rounds
        benchmark::DoNotOptimize(wait(querySongPage(filters, page, 100, sorts)));
    int round = 0;
    for (auto _ : state) {
        if (afterWrite)
            unrelatedWrite(state, round++);
        const PagedResult<SongRecord> result = wait(querySongPage(filters, page, 100, sorts));
        if (result.items.isEmpty() || result.total <= 0)
            state.SkipWithError("an empty page");
        benchmark::DoNotOptimize(result);
    }
}
void listArguments(benchmark::internal::Benchmark *b)
{
    for (const int songs : {kSongs, kManySongs})
        for (int c = 0; c < kListCases; ++c)
            for (const int afterWrite : {0, 1})
                b->Args({c, songs, afterWrite});
}
BENCHMARK(BM_ListPage)->Apply(listArguments)->Unit(benchmark::kMillisecond);

void BM_PlaylistPage(benchmark::State &state)
{
    store(int(state.range(0)));
    const bool afterWrite = state.range(1) != 0;
    state.SetLabel(afterWrite ? "after a write" : "warm");
    if (!afterWrite)
        benchmark::DoNotOptimize(wait(queryPlaylistSongPage(
            2, std::nullopt, QStringLiteral("bench"), 100, kPlaylist, SortType::addTimeAsc)));
    int round = 0;
    for (auto _ : state) {
        if (afterWrite)
            unrelatedWrite(state, round++);
        const PagedResult<SongRecord> result = wait(queryPlaylistSongPage(
            2, std::nullopt, QStringLiteral("bench"), 100, kPlaylist, SortType::addTimeAsc));
        if (result.items.size() != 100 || result.total != kPlaylistSongs)
            state.SkipWithError("the playlist's page is not whole");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_PlaylistPage)
    ->ArgsProduct({{kSongs, kManySongs}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The first reading of a deep page after the store changed: nothing of an earlier reading
// helps (neither the total nor the row the page starts after), so the page and its total are
// found from scratch. The change is a song the sync writes again with a new title; it is not
// timed.
void BM_DeepPageAfterAChange(benchmark::State &state)
{
    const BenchStore &s = store(int(state.range(0)));
    const QList<ListFilter> filters{ListFilter(FilterType::serverId, QStringLiteral("bench")),
        ListFilter(FilterType::sectionId, QStringLiteral("default"))};
    const QList<SortType> sorts{SortType::nameAsc};
    const qint64 page = qint64(s.songs) * 9 / 10 / 100 - 1;
    std::mt19937 rng(3);
    SongRecord changed = benchSong(1, rng);
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        changed.title = QStringLiteral("Song 1 round %1").arg(round++);
        computeSongRecordSortKeys(changed);
        wait(updateSongRow(changed));
        state.ResumeTiming();
        const PagedResult<SongRecord> result = wait(querySongPage(filters, page, 100, sorts));
        if (result.items.size() != 100)
            state.SkipWithError("a page holds fewer than 100 songs");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_DeepPageAfterAChange)->Arg(kSongs)->Arg(kManySongs)->Unit(benchmark::kMillisecond);

// Goal: under 20 ms for a keyword over titles, artists and albums at 1,000,000 songs, short
// and Chinese keywords included, with or without a section; and the songs page's keyword
// filter under 10 ms.
const char *const kKeywords[] = {"Artist 3999", "Song 5000", "歌42", "王菲", "歌", "99"};

void BM_KeywordSearch(benchmark::State &state)
{
    store(int(state.range(0)));
    const QString keyword = QString::fromUtf8(kKeywords[state.range(1)]);
    const std::optional<QString> section
        = state.range(2) ? std::optional<QString>(QStringLiteral("default")) : std::nullopt;
    state.SetLabel(keyword.toStdString() + (section ? " section" : " no section"));
    std::size_t rows = 0;
    for (auto _ : state) {
        const QList<SongRecord> songs
            = wait(searchStoredSongs(keyword, section, QStringLiteral("bench")));
        rows = std::size_t(songs.size());
        benchmark::DoNotOptimize(songs);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_KeywordSearch)
    ->ArgsProduct({{kSongs, kManySongs}, {0, 1, 2, 3, 4, 5}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The search page's first page of songs (50, in relevance order), as the page reads it.
void BM_KeywordSearchPage(benchmark::State &state)
{
    store(int(state.range(0)));
    const QString keyword = QString::fromUtf8(kKeywords[state.range(1)]);
    const std::optional<QString> section
        = state.range(2) ? std::optional<QString>(QStringLiteral("default")) : std::nullopt;
    state.SetLabel(keyword.toStdString() + (section ? " section" : " no section"));
    std::size_t rows = 0;
    for (auto _ : state) {
        const SearchPage<SongRecord> page
            = wait(searchStoredSongPage(keyword, section, QStringLiteral("bench"), 0, 50));
        rows = std::size_t(page.items.size());
        benchmark::DoNotOptimize(page);
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_KeywordSearchPage)
    ->ArgsProduct({{kSongs, kManySongs}, {0, 1, 2, 3, 4, 5}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void BM_AlbumAndArtistSearch(benchmark::State &state)
{
    store(int(state.range(0)));
    const QString keyword = QString::fromUtf8(kKeywords[state.range(1)]);
    state.SetLabel(keyword.toStdString());
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            wait(searchStoredAlbums(keyword, std::nullopt, QStringLiteral("bench"))));
        benchmark::DoNotOptimize(
            wait(searchStoredArtists(keyword, std::nullopt, QStringLiteral("bench"))));
    }
}
// The search page's pages of each kind, in relevance order: the first (50 songs, 30 albums or
// artists) and the fourth. Arguments: the library's size, the keyword, the kind (0 songs,
// 1 albums, 2 artists) and the page (0 or 3). Goal: under 20 ms at 1,000,000 songs.
void BM_SearchPageOfKind(benchmark::State &state)
{
    store(int(state.range(0)));
    const QString keyword = QString::fromUtf8(kKeywords[state.range(1)]);
    const int kind = int(state.range(2));
    const qint64 size = kind == 0 ? 50 : 30;
    const qint64 offset = state.range(3) * size;
    static const char *const kinds[] = {"songs", "albums", "artists"};
    state.SetLabel(
        keyword.toStdString() + " " + kinds[kind] + " page " + std::to_string(state.range(3) + 1));
    const QString server = QStringLiteral("bench");
    std::size_t rows = 0;
    for (auto _ : state) {
        if (kind == 0) {
            const auto page
                = wait(searchStoredSongPage(keyword, std::nullopt, server, offset, size));
            rows = std::size_t(page.items.size());
        } else if (kind == 1) {
            const auto page
                = wait(searchStoredAlbumPage(keyword, std::nullopt, server, offset, size));
            rows = std::size_t(page.items.size());
        } else {
            const auto page
                = wait(searchStoredArtistPage(keyword, std::nullopt, server, offset, size));
            rows = std::size_t(page.items.size());
        }
    }
    state.counters["rows"] = double(rows);
}
BENCHMARK(BM_SearchPageOfKind)
    ->ArgsProduct({{kSongs, kManySongs}, {0, 1, 2, 3, 4, 5}, {0, 1, 2}, {0, 3}})
    ->Unit(benchmark::kMillisecond);

BENCHMARK(BM_AlbumAndArtistSearch)
    ->ArgsProduct({{kSongs, kManySongs}, {0, 3}})
    ->Unit(benchmark::kMillisecond);

// The songs page's keyword filter: a page by title with its total, first after an
// unrelated write (1) or warm (0).
void BM_KeywordFilterPage(benchmark::State &state)
{
    store(int(state.range(0)));
    const QString keyword = QString::fromUtf8(kKeywords[state.range(1)]);
    const bool afterWrite = state.range(2) != 0;
    state.SetLabel(keyword.toStdString() + (afterWrite ? " after a write" : " warm"));
    const QList<ListFilter> filters{ListFilter(FilterType::serverId, QStringLiteral("bench")),
        ListFilter(FilterType::sectionId, QStringLiteral("default")),
        ListFilter(FilterType::keyword, keyword)};
    const QList<SortType> sorts{SortType::nameAsc};
    // Read once before the timed rounds either way: the store opened again for this case knows
    // nothing of earlier readings, and a list read first after it opens counts its rows (for
    // "歌", a tenth of the titles, 2.7 s at 1,000,000 songs).
    benchmark::DoNotOptimize(wait(querySongPage(filters, 1, 100, sorts)));
    int round = 0;
    for (auto _ : state) {
        if (afterWrite)
            unrelatedWrite(state, round++);
        const PagedResult<SongRecord> result = wait(querySongPage(filters, 1, 100, sorts));
        if (result.items.isEmpty() || result.total <= 0)
            state.SkipWithError("an empty page");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_KeywordFilterPage)
    ->ArgsProduct({{kSongs, kManySongs}, {1, 2, 3, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The day's new set of suggestions: 50 songs of the section drawn at random among those within
// the long-audio limit, first after a write of the day's stamps (1) or warm (0).
void BM_RandomDraw(benchmark::State &state)
{
    store(int(state.range(0)));
    const bool afterWrite = state.range(1) != 0;
    state.SetLabel(afterWrite ? "after a write" : "warm");
    const QList<ListFilter> filters{ListFilter(FilterType::serverId, QStringLiteral("bench")),
        ListFilter(FilterType::sectionId, QStringLiteral("default")),
        ListFilter(FilterType::maxDuration, 420)};
    const QList<SortType> sorts{SortType::random};
    benchmark::DoNotOptimize(wait(querySongPage(filters, 1, 50, sorts)));
    int round = 0;
    for (auto _ : state) {
        if (afterWrite)
            unrelatedWrite(state, round++);
        const PagedResult<SongRecord> result = wait(querySongPage(filters, 1, 50, sorts));
        if (result.items.size() != 50)
            state.SkipWithError("fewer than 50 songs drawn");
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_RandomDraw)
    ->ArgsProduct({{kSongs, kManySongs}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    pinLocalTimeZone(); // as the app does, before any thread starts
    QCoreApplication app(argc, argv);
    BenchStores stores;
    g_stores = &stores;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
