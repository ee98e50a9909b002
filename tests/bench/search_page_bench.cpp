// Speed of the search page on a 100,000-song library (with its 8,334 albums and 4,000 artists)
// answered by the store: from the run's start until the found songs, albums and artists are in
// the page's models (the first page of each kind), for Latin and Chinese keywords. Goal:
// within 20 ms each.
// Run on a release build pinned to two cores: taskset -c 0,1 bench_search_page_bench
#include "core/util/utils.h"
#include "pages/library/search/search_page_controller.h"
#include "store/library_database.h"
#include "store/library_store.h"
#include "store/music_service_ext.h"
#include "store/tables/album_table.h"
#include "store/tables/artist_table.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/song_library_fixture.h"
#include "support/temp_dir.h"
#include "views/songs/song_list_controller.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <optional>

namespace {

constexpr int kSongs = 100000;
constexpr int kArtists = 4000;

// Every other song has a Chinese title, album and artist.
bool chinese(int i)
{
    return i % 2 == 1;
}

QString artistName(int n)
{
    return n % 2 ? QStringLiteral("歌手 %1").arg(n) : QStringLiteral("Artist %1").arg(n);
}

QString albumTitle(int n)
{
    return n % 2 ? QStringLiteral("专辑 %1").arg(n) : QStringLiteral("Album %1").arg(n);
}

SongRecord benchSong(int i)
{
    Song s;
    s.setOrigin(MusicServerType::navidrome, QStringLiteral("bench"));
    s.id = QString::number(i);
    s.title = chinese(i) ? QStringLiteral("晨光之歌 %1").arg(i) : QStringLiteral("Song %1").arg(i);
    s.album = albumTitle(i / 12);
    s.albumId = QStringLiteral("al%1").arg(i / 12);
    s.artists = {artistName(i % kArtists)};
    s.year = 1960 + i % 65;
    s.suffix = QStringLiteral("flac");
    s.duration = 60 + i % 600;
    s.createTime = QDateTime(QDate(2015, 1, 1), QTime(0, 0)).addSecs(qint64(i) * 3000);
    return SongRecord(s);
}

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
        QList<AlbumRecord> albums;
        for (int n = 0; n * 12 < kSongs; ++n) {
            Album a;
            a.setOrigin(MusicServerType::navidrome, QStringLiteral("bench"));
            a.id = QStringLiteral("al%1").arg(n);
            a.title = albumTitle(n);
            a.artists = {artistName((n * 12) % kArtists)};
            albums << AlbumRecord::fromAlbum(a);
        }
        wait(albumDao().saveAll(albums));
        QList<ArtistRecord> artists;
        for (int n = 0; n < kArtists; ++n) {
            Artist a;
            a.setOrigin(MusicServerType::navidrome, QStringLiteral("bench"));
            a.itemId = QStringLiteral("ar%1").arg(n);
            a.name = artistName(n);
            artists << ArtistRecord::fromArtist(a);
        }
        wait(saveArtistRecords(artists));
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

void searchFirstAnswer(
    benchmark::State &state, const char *keyword, bool songs, bool albums, bool artists, bool whole)
{
    if (!g_library->has_value())
        g_library->emplace();
    const QString text = QString::fromUtf8(keyword);
    for (auto _ : state) {
        SearchPageController page;
        if (whole) {
            // Every match of every kind at once, as the page read them before it paged.
            page.setSearcher([](std::shared_ptr<MusicService> service,
                                 QString k) -> QCoro::Task<SearchPageController::Found> {
                SearchPageController::Found found;
                found.lists = co_await MusicServiceExt::search(service, k);
                co_return found;
            });
        }
        page.setKeyword(text);
        wait(page.runSearch());
        const auto &found = page.result();
        if (!found || (songs && page.songList()->count() == 0)
            || (albums && page.albums().isEmpty()) || (artists && page.artists().isEmpty())) {
            state.SkipWithError("a kind of result is missing");
            break;
        }
        benchmark::DoNotOptimize(page.albums());
    }
}
void BM_SearchFirstAnswer(
    benchmark::State &state, const char *keyword, bool songs, bool albums, bool artists)
{
    searchFirstAnswer(state, keyword, songs, albums, artists, false);
}
// The same with every match read at once: the cost a page of each kind saves.
void BM_SearchWholeAnswer(
    benchmark::State &state, const char *keyword, bool songs, bool albums, bool artists)
{
    searchFirstAnswer(state, keyword, songs, albums, artists, true);
}

// Songs by title; an album and its songs by its title; an artist and its songs by name.
BENCHMARK_CAPTURE(BM_SearchFirstAnswer, latin_song, "Song 4242", true, false, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchFirstAnswer, chinese_song, "晨光之歌 4243", true, false, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchFirstAnswer, latin_album, "Album 4242", true, true, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchFirstAnswer, chinese_album, "专辑 4243", true, true, false)
    ->Unit(benchmark::kMillisecond);
// Broad keywords: thousands of songs (and over a thousand albums or artists) found; the page
// shows the first page of each kind.
BENCHMARK_CAPTURE(BM_SearchFirstAnswer, latin_broad, "Song 1", true, false, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchFirstAnswer, chinese_broad, "晨光之歌 1", true, false, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchFirstAnswer, latin_broad_album, "Album 1", true, true, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchFirstAnswer, chinese_broad_album, "专辑 1", true, true, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchFirstAnswer, latin_broad_artist, "Artist 1", true, false, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchFirstAnswer, chinese_broad_artist, "歌手 1", true, false, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchWholeAnswer, latin_broad, "Song 1", true, false, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchWholeAnswer, chinese_broad, "晨光之歌 1", true, false, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchWholeAnswer, latin_broad_artist, "Artist 1", true, false, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchFirstAnswer, latin_artist, "Artist 3998", true, false, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SearchFirstAnswer, chinese_artist, "歌手 3999", true, false, true)
    ->Unit(benchmark::kMillisecond);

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
