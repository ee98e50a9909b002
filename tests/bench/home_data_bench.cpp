// Speed of the home page's data on a library of 100,000 songs (8,000 albums, a third of the
// songs played, with generated play counts and play times): from the load request until every
// section is in the home data, on a day whose recommendations are stored, and on a new day
// (the set drawn anew). Goal: each within 50 ms (release, taskset -c 0,1).
#include "core/util/utils.h"
#include "pages/home/home_data_bloc.h"
#include "service/settings/app_settings.h"
#include "store/library_database.h"
#include "store/library_store.h"
#include "store/tables/album_table.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/manual_clock.h"
#include "support/song_library_fixture.h"
#include "support/temp_dir.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <optional>

namespace {

// Fills a temporary database with generated songs and albums, makes an in-process service the
// current server, and times a HomeDataBloc from an added load event until its state shows nothing
// loading. Both benchmarks share one library, built on first use and outside their timed loops.
// main owns it, so it is torn down while the application object still exists.
constexpr int kSongs = 100000;
constexpr int kAlbums = 8000;

SongRecord homeBenchSong(int i)
{
    Song s;
    s.setOrigin(MusicServerType::navidrome, QStringLiteral("bench"));
    s.id = QStringLiteral("s%1").arg(i);
    // 7919 is prime and shares no factor with 100,000, so every title number comes up once, out of
    // id order: song 13 gives 102,947, hence "Song 2947".
    s.title = QStringLiteral("Song %1").arg((i * 7919) % kSongs);
    s.artists = QStringList{QStringLiteral("Artist %1").arg(i % 900)};
    const int album = i % kAlbums;
    s.album = QStringLiteral("Album %1").arg(album);
    s.albumId = QStringLiteral("al%1").arg(album);
    s.duration = 120 + (i * 37) % 400;
    s.suffix = QStringLiteral("mp3");
    s.year = 1960 + i % 65;
    s.createTime = QDateTime(QDate(2015, 1, 1), QTime(0, 0)).addSecs(qint64(i) * 600);
    // A third of the songs were played: counts up to 200, last plays over two years.
    if (i % 3 == 0) {
        // Counts run from 1 to 200; song 3 gives 393 % 200 + 1 = 194.
        s.playCount = 1 + (i * 131) % 200;
        // The offset stays below 730 days, so every play lies before the fixture's clock of March
        // 2025. Song 3 lands 21,993 seconds in, at 06:06:33 on the first day.
        s.lastPlayTime = QDateTime(QDate(2023, 1, 1), QTime(0, 0))
                             .addSecs((qint64(i) * 7331) % (2 * 365 * 86400));
    }
    return SongRecord(s);
}

AlbumRecord homeBenchAlbum(int i)
{
    Album a;
    a.setOrigin(MusicServerType::navidrome, QStringLiteral("bench"));
    a.id = QStringLiteral("al%1").arg(i);
    a.title = QStringLiteral("Album %1").arg(i);
    a.artists = {QStringLiteral("Artist %1").arg(i % 900)};
    a.year = 1960 + i % 65;
    a.songCount = kSongs / kAlbums;
    a.createdTime = QDateTime(QDate(2015, 1, 1), QTime(0, 0)).addSecs(qint64(i) * 7000);
    a.computeSortKeys();
    return AlbumRecord::fromAlbum(a);
}

struct HomeBenchLibrary
{
    SettingsParts parts;
    TempDir dir;
    std::optional<LibraryParts> library;
    MusicServerSettings servers;
    std::optional<Registered<MusicServiceHub>> hub;
    // Nothing here moves this clock, so the day's stored set stays current between loads.
    ManualClock clock{QDateTime(QDate(2025, 3, 1), QTime(9, 0))};
    std::optional<HomeDataBloc> bloc;
    HomeBenchLibrary()
    {
        parts.preferences->open(dir.filePath(QStringLiteral("prefs.json")));
        library.emplace(wait(openLibraryDatabase(dir.filePath(QStringLiteral("tonvale.db")))));
        QList<SongRecord> songs;
        for (int i = 0; i < kSongs; ++i) {
            songs << homeBenchSong(i);
            // The song count is a multiple of 5,000, so the last batch is saved inside the loop.
            // Keep it so, as nothing after the loop saves a remainder.
            if (songs.size() == 5000) {
                wait(saveSongRecords(songs));
                songs.clear();
            }
        }
        QList<AlbumRecord> albums;
        for (int i = 0; i < kAlbums; ++i)
            albums << homeBenchAlbum(i);
        wait(albumDao().saveAll(albums));
        ServerConfig config;
        // This id must match the origin given to the songs and albums, and the current server id
        // below.
        config.id = QStringLiteral("bench");
        config.serverType = MusicServerType::navidrome;
        ServerConfig &entry = servers.putServer(config);
        entry.service = std::make_shared<SongLibraryService>(entry, MusicServerType::navidrome);
        servers.currentServerId = QStringLiteral("bench");
        hub.emplace();
        wait((*hub)->init(&servers));
        bloc.emplace(nullptr, &clock);
    }
    ~HomeBenchLibrary()
    {
        // Teardown reverses the construction: the bloc goes first, then the hub drops its
        // settings, and the database closes last.
        bloc.reset();
        wait((*hub)->init(nullptr));
        hub.reset();
        library.reset();
    }

    // From the request until no section loads any more.
    bool load(bool newSet)
    {
        int changes = 0;
        // Declared after the counter, so it is destroyed first; the listener holds the counter by
        // reference.
        QObject context;
        bloc->listen(&context, [&](const HomeDataState &) { ++changes; });
        LoadHomeDataEvent event;
        event.loadRecommend = true;
        event.resetRecommendDate = newSet;
        bloc->add(event);
        // The state left by an earlier load already shows nothing loading, so without the change
        // count the wait could end before this request begins.
        while (changes == 0 || homeDataFields(bloc->state()).loadingCount() > 0)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const HomeDataFields &f = homeDataFields(bloc->state());
        // Each optional is tested before its size is read, so an absent section gives false.
        return f.recommendSongs && f.recommendSongs->size() == 50 && f.recentAddedAlbums
            && f.recentAddedAlbums->size() == 20 && f.recentPlayedSongs
            && f.recentPlayedSongs->size() == 20 && f.oftenPlayedSongs
            && f.oftenPlayedSongs->size() == 20 && f.randomAlbums && f.randomAlbums->size() == 20;
    }
};

// Benchmark functions receive only their state, so they reach main's library through this pointer,
// set before they run.
std::optional<HomeBenchLibrary> *g_home = nullptr;

HomeBenchLibrary &homeLibrary()
{
    if (!g_home->has_value()) {
        g_home->emplace();
        (*g_home)->load(false); // the day's set, once
    }
    return **g_home;
}

void BM_HomeDataSameDay(benchmark::State &state)
{
    HomeBenchLibrary &lib = homeLibrary();
    for (auto _ : state) {
        if (!lib.load(false))
            state.SkipWithError("a section is missing");
    }
}
BENCHMARK(BM_HomeDataSameDay)->Unit(benchmark::kMillisecond);

// Each pass asks for a reset of the recommendation date, which stands in for a new day while the
// clock stands still.
void BM_HomeDataNewSet(benchmark::State &state)
{
    HomeBenchLibrary &lib = homeLibrary();
    for (auto _ : state) {
        if (!lib.load(true))
            state.SkipWithError("a section is missing");
    }
}
BENCHMARK(BM_HomeDataNewSet)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    pinLocalTimeZone(); // as the app does, before any thread starts
    // Qt picks its platform plugin when the application object is built, so this must come first;
    // offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ProcessParts process;
    std::optional<HomeBenchLibrary> home;
    g_home = &home;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
