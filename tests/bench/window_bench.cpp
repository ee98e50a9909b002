// The running app's window with a large library, beside its floor: the real app (the
// Application composition root) on a generated profile of 100,000 songs on 10,000 albums by
// 3,000 artists, synced into its store from a Subsonic server on loopback, and an empty Qt Quick
// window of the same size in the same run, each in a process of its own. Printed for both:
// - the first frame (from the moment the measuring process starts it);
// - resident and anonymous memory after every page that needs no extra object was opened once;
// - the CPU of the whole process (every thread, the render thread and libmpv's included) over a
//   stretch of playing (a null audio output) with the window shown, and again with it hidden,
//   and the frames rendered per second meanwhile (nothing on screen changes but the position);
// - a scripted fling from top to bottom of the songs page and of the albums grid: the time of
//   each frame (from the start of its animation step to its swap; 50th and 99th percentile and
//   the longest), the covers asked of the server, and the memory before, right after and a few
//   seconds after.
// Goals: first frame within the floor's + 300 ms; anonymous memory under the floor's + 60 MB and
// resident under the floor's + 100 MB; CPU while playing under 3 % of a core shown, under 1 %
// hidden; no frames at frame rate while only the position moves; fling frames under 16 ms at the
// 99th percentile; memory flat after a fling.
//
// Run it on two cores under Xvfb with software OpenGL (Mesa's llvmpipe), from a release build:
//   xvfb-run -a -s "-screen 0 1920x1080x24" taskset -c 0,1 build/rel/bin/bench_window_bench
// Options: --seconds N (each CPU stretch, default 30), --fling-seconds N (default 10).
// WINDOW_BENCH_WRAP puts a debugger or profiler in front of the app's process;
// WINDOW_BENCH_STOP=pages ends the app's process at once after the pages' memory (what a heap
// profiler then reports as not freed is what the pages hold).
// QT_QUICK_BACKEND=software measures Qt Quick's software renderer instead.
#include "app/application.h"
#include "bench/sync_bench_library.h"
#include "core/async/detached.h"
#include "core/util/utils.h"
#include "playback/audio_info.h"
#include "playback/mpv/mpv_audio_player.h"
#include "playback/page_info.h"
#include "playback/play_queue.h"
#include "playback/player_manager.h"
#include "service/config/music_server_settings.h"
#include "service/settings/app_settings.h"
#include "shell/route_table.h"
#include "shell/router.h"
#include "store/background/background_task_bloc.h"
#include "store/tables/song_table.h"
#include "support/coro.h"
#include "support/test_env.h"
#include "support/test_http_server.h"
#include "views/marquee/marquee_controller.h"

#include "core/settings/preferences_store.h"
#include "core/settings/settings_json.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QProcess>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSet>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sched.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr int kSongs = 100000;
constexpr int kSongsPerAlbum = 10;
constexpr int kArtists = 3000;
constexpr int kToneSeconds = 400;
constexpr int kWindowWidth = 1280;
constexpr int kWindowHeight = 800;

QElapsedTimer g_sinceMain;
// When the measuring process started this one (CLOCK_MONOTONIC, ns).
qint64 g_spawnNs = 0;

qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// ---- the loopback Subsonic server -------------------------------------------------------

using namespace BenchNames;

QByteArray envelope(const QByteArray &inner)
{
    return BenchSubsonicServer::envelope(inner);
}

QByteArray songsXml(int offset, int count)
{
    QByteArray xml = "<searchResult3>";
    for (int i = offset; i < std::min(kSongs, offset + count); ++i) {
        const int album = i / kSongsPerAlbum;
        const int artist = album % kArtists;
        const QByteArray id = QByteArray::number(i);
        xml += "<song id=\"s" + id + "\" parent=\"al" + QByteArray::number(album)
            + "\" isDir=\"false\" title=\"" + songTitle(i) + "\" album=\"" + albumTitle(album)
            + "\" artist=\"" + artistName(artist) + "\" track=\""
            + QByteArray::number(i % kSongsPerAlbum + 1) + "\" discNumber=\"1\" year=\""
            + QByteArray::number(1970 + album % 50) + "\" genre=\"Pop\" coverArt=\"al"
            + QByteArray::number(album) + "\" size=\"" + QByteArray::number(3000000 + i)
            + "\" contentType=\"audio/wav\" suffix=\"wav\" duration=\""
            + QByteArray::number(kToneSeconds) + "\" bitRate=\"128\" path=\"" + artistName(artist)
            + "/" + albumTitle(album) + "/" + id + ".wav\" created=\"" + created(i)
            + "\" albumId=\"al" + QByteArray::number(album) + "\" artistId=\"ar"
            + QByteArray::number(artist) + "\" type=\"music\"/>";
    }
    return envelope(xml + "</searchResult3>");
}

QByteArray albumsXml(int offset, int count)
{
    const int albums = kSongs / kSongsPerAlbum;
    QByteArray xml = "<albumList2>";
    for (int album = offset; album < std::min(albums, offset + count); ++album) {
        const int artist = album % kArtists;
        xml += "<album id=\"al" + QByteArray::number(album) + "\" name=\"" + albumTitle(album)
            + "\" artist=\"" + artistName(artist) + "\" artistId=\"ar" + QByteArray::number(artist)
            + "\" coverArt=\"al" + QByteArray::number(album) + "\" songCount=\""
            + QByteArray::number(kSongsPerAlbum) + "\" duration=\"3000\" created=\""
            + created(album) + "\" year=\"" + QByteArray::number(1970 + album % 50) + "\"/>";
    }
    return envelope(xml + "</albumList2>");
}

QByteArray artistsXml()
{
    QByteArray xml = R"(<artists ignoredArticles="The"><index name="#">)";
    for (int artist = 0; artist < kArtists; ++artist)
        xml += "<artist id=\"ar" + QByteArray::number(artist) + "\" name=\"" + artistName(artist)
            + "\" albumCount=\"" + QByteArray::number(kSongs / kSongsPerAlbum / kArtists) + "\"/>";
    return envelope(xml + "</index></artists>");
}

// A quiet tone as a WAV file: 8 kHz, mono, 16 bits.
QByteArray toneWav(int seconds)
{
    const int rate = 8000;
    const qint32 dataBytes = rate * seconds * 2;
    QByteArray wav;
    QBuffer buffer(&wav);
    buffer.open(QIODevice::WriteOnly);
    const auto put32 = [&](qint32 v) { buffer.write(reinterpret_cast<const char *>(&v), 4); };
    const auto put16 = [&](qint16 v) { buffer.write(reinterpret_cast<const char *>(&v), 2); };
    buffer.write("RIFF");
    put32(36 + dataBytes);
    buffer.write("WAVEfmt ");
    put32(16);
    put16(1);
    put16(1);
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    buffer.write("data");
    put32(dataBytes);
    QByteArray samples(dataBytes, '\0');
    auto *pcm = reinterpret_cast<qint16 *>(samples.data());
    for (int i = 0; i < rate * seconds; ++i)
        pcm[i] = qint16((i / 9) % 2 ? 300 : -300);
    buffer.write(samples);
    return wav;
}

// A cover: a gradient in the album's own colours, as a JPEG.
QByteArray coverJpeg(const QString &id, int size)
{
    size = std::clamp(size, 32, 600);
    QImage image(size, size, QImage::Format_RGB32);
    const uint hash = qHash(id);
    QLinearGradient gradient(0, 0, size, size);
    gradient.setColorAt(0, QColor::fromHsv(int(hash % 360), 160, 220));
    gradient.setColorAt(1, QColor::fromHsv(int((hash / 7) % 360), 200, 90));
    QPainter painter(&image);
    painter.fillRect(image.rect(), gradient);
    painter.end();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return jpeg;
}

// The server on a thread of its own in the measuring process: its work is not the app's.
// "/bench/covers" answers how many covers were asked for so far.
class LibraryServer
{
public:
    LibraryServer()
        : m_server(0, [this](BenchSubsonicServer &server) { addRoutes(server); })
    {
    }
    QString baseUrl() const { return m_server.baseUrl(); }

private:
    using Request = TestHttpServer::Request;

    void addRoutes(BenchSubsonicServer &server)
    {
        m_tone = toneWav(kToneSeconds);
        server.answer(QStringLiteral("/rest/getScanStatus"), [](const Request &) {
            return envelope(
                R"(<scanStatus scanning="false" count=")" + QByteArray::number(kSongs) + "\"/>");
        });
        server.answer(QStringLiteral("/rest/search3"), [](const Request &r) {
            return songsXml(BenchSubsonicServer::number(r, "songOffset", 0),
                BenchSubsonicServer::number(r, "songCount", 20));
        });
        server.answer(QStringLiteral("/rest/getAlbumList2"), [](const Request &r) {
            return albumsXml(BenchSubsonicServer::number(r, "offset", 0),
                BenchSubsonicServer::number(r, "size", 10));
        });
        server.answer(
            QStringLiteral("/rest/getArtists"), [](const Request &) { return artistsXml(); });
        server.answer(
            QStringLiteral("/rest/getCoverArt"),
            [this](const Request &r) {
                ++m_covers;
                return coverJpeg(r.query.queryItemValue(QStringLiteral("id")),
                    BenchSubsonicServer::number(r, "size", 300));
            },
            "image/jpeg");
        server.answer(
            QStringLiteral("/rest/stream"), [this](const Request &) { return m_tone; },
            "audio/wav");
        server.answer(
            QStringLiteral("/rest/download"), [this](const Request &) { return m_tone; },
            "audio/wav");
        server.server().on(
            QStringLiteral("/bench/covers"), [this](const Request &, QHttpServerResponder &&r) {
                TestHttpServer::respond(r,
                    TestHttpServer::Response{
                        200, QByteArray::number(m_covers.load()), "text/plain", {}});
            });
        // Whatever else the app asks: an empty answer.
        server.server().otherwise([](const Request &, QHttpServerResponder &&r) {
            TestHttpServer::respond(r, TestHttpServer::Response{200, envelope({}), "text/xml", {}});
        });
    }

    QByteArray m_tone;
    std::atomic<qint64> m_covers{0};
    BenchSubsonicServer m_server; // last: it goes first, before what its routes use
};

// ---- what a measured process reads of itself --------------------------------------------

struct Memory
{
    double residentMb = 0;
    double anonymousMb = 0;
};

Memory memoryNow()
{
    QFile file(QStringLiteral("/proc/self/status"));
    Memory m;
    if (!file.open(QIODevice::ReadOnly))
        return m;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const auto kb = [&line] { return line.simplified().split(' ').value(1).toDouble() / 1024; };
        if (line.startsWith("VmRSS:"))
            m.residentMb = kb();
        else if (line.startsWith("RssAnon:"))
            m.anonymousMb = kb();
    }
    return m;
}

// User and system time of every thread of this process so far, in seconds.
double cpuSeconds()
{
    QFile file(QStringLiteral("/proc/self/stat"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray stat = file.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    // utime and stime are the 14th and 15th fields (the 12th and 13th after the name).
    return (fields.value(11).toDouble() + fields.value(12).toDouble())
        / double(sysconf(_SC_CLK_TCK));
}

// Turns the event loop for `ms` without waking it on a timer of its own.
void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The frames of one window: when the first was swapped, how many since, and the time of each
// from the start of its animation step to its swap while recording.
class FrameProbe : public QObject
{
public:
    void follow(QQuickWindow *window)
    {
        if (m_window)
            return;
        m_window = window;
        connect(
            window, &QQuickWindow::afterAnimating, this,
            [this] {
                QMutexLocker lock(&m_mutex);
                m_frameStart = monotonicNs();
            },
            Qt::DirectConnection);
        connect(
            window, &QQuickWindow::frameSwapped, this,
            [this] {
                const qint64 now = monotonicNs();
                QMutexLocker lock(&m_mutex);
                if (m_firstFrameNs < 0)
                    m_firstFrameNs = now;
                ++m_frames;
                if (m_recording && m_frameStart >= 0)
                    m_times.push_back(double(now - m_frameStart) / 1e6);
                m_frameStart = -1;
            },
            Qt::DirectConnection);
    }
    QQuickWindow *window() const { return m_window; }
    double firstFrameMs()
    {
        QMutexLocker lock(&m_mutex);
        return m_firstFrameNs < 0 ? -1 : double(m_firstFrameNs - g_spawnNs) / 1e6;
    }
    qint64 frames()
    {
        QMutexLocker lock(&m_mutex);
        return m_frames;
    }
    void record(bool on)
    {
        QMutexLocker lock(&m_mutex);
        m_recording = on;
        if (on)
            m_times.clear();
    }
    std::vector<double> times()
    {
        QMutexLocker lock(&m_mutex);
        return m_times;
    }

    // Follows the first Qt Quick window that is exposed (before its first frame).
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (event->type() == QEvent::Expose)
            if (auto *window = qobject_cast<QQuickWindow *>(object))
                follow(window);
        return false;
    }

private:
    QPointer<QQuickWindow> m_window;
    QMutex m_mutex;
    qint64 m_firstFrameNs = -1;
    qint64 m_frameStart = -1;
    qint64 m_frames = 0;
    bool m_recording = false;
    std::vector<double> m_times;
};

void report(const char *key, double value)
{
    std::printf("%s %.3f\n", key, value);
    std::fflush(stdout);
}

QString rendererName(QQuickWindow *window)
{
    switch (window->rendererInterface()->graphicsApi()) {
    case QSGRendererInterface::Software:
        return QStringLiteral("software");
    case QSGRendererInterface::OpenGL:
        return QStringLiteral("opengl");
    default:
        return QStringLiteral("other");
    }
}

// CPU share of one core and frames per second over `seconds`.
void measureStretch(FrameProbe &probe, const char *name, int seconds)
{
    const double cpu = cpuSeconds();
    const qint64 frames = probe.frames();
    QElapsedTimer clock;
    clock.start();
    runFor(seconds * 1000);
    const double elapsed = double(clock.elapsed()) / 1000;
    report((std::string("cpu_percent_") + name).c_str(), 100 * (cpuSeconds() - cpu) / elapsed);
    report((std::string("fps_") + name).c_str(), double(probe.frames() - frames) / elapsed);
}

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

qint64 coversAsked(const QString &baseUrl)
{
    QNetworkAccessManager network;
    QNetworkReply *reply
        = network.get(QNetworkRequest(QUrl(baseUrl + QStringLiteral("/bench/covers"))));
    spinUntil([reply] { return reply->isFinished(); }, 5000);
    const qint64 count = reply->readAll().toLongLong();
    reply->deleteLater();
    return count;
}

QQuickItem *findNamed(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name && root->isVisible())
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = findNamed(child, name))
            return found;
    return nullptr;
}

// Moves the view from its top to its bottom as a fast fling would, at the speed that crosses
// all `total` rows in `seconds`, one step per frame; the rows load page by page as it nears the
// end, as they do under a finger. Stops at the last row (or after three times `seconds`).
void fling(FrameProbe &probe, const char *name, QQuickItem *view, int total, int seconds,
    const QString &baseUrl)
{
    runFor(1000);
    // A movement of the user's: the songs list no longer holds its first row at the top.
    if (view->property("keepTop").isValid())
        view->setProperty("keepTop", false);
    const Memory before = memoryNow();
    const qint64 coversBefore = coversAsked(baseUrl);
    const auto count = [view] { return view->property("count").toInt(); };
    const auto bottom = [view] {
        return std::max(0.0,
            view->property("contentHeight").toDouble() - view->height()
                + view->property("originY").toDouble());
    };
    const double start = view->property("contentY").toDouble();
    // Points per row as the first page lays them out, times the rows to come.
    const double perRow = view->property("contentHeight").toDouble() / std::max(1, count());
    const double speed = perRow * total / seconds; // points per second
    QElapsedTimer clock;
    clock.start();
    probe.record(true);
    QMetaObject::Connection step
        = QObject::connect(probe.window(), &QQuickWindow::afterAnimating, view, [&] {
              const double target = start + speed * double(clock.elapsed()) / 1000;
              view->setProperty("contentY", std::min(target, bottom()));
          });
    const auto done = [&] { return count() >= total && view->property("atYEnd").toBool(); };
    while (!done() && clock.elapsed() < seconds * 3000) {
        probe.window()->update();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    const double took = double(clock.elapsed()) / 1000;
    QObject::disconnect(step);
    probe.record(false);
    const std::vector<double> times = probe.times();
    const Memory after = memoryNow();
    runFor(3000);
    const Memory settled = memoryNow();
    const std::string prefix = std::string("fling_") + name + "_";
    report((prefix + "seconds").c_str(), took);
    report((prefix + "rows_reached").c_str(), double(count()));
    report((prefix + "frames").c_str(), double(times.size()));
    report((prefix + "frame_ms_p50").c_str(), percentile(times, 0.5));
    report((prefix + "frame_ms_p99").c_str(), percentile(times, 0.99));
    report((prefix + "frame_ms_max").c_str(), percentile(times, 1.0));
    report((prefix + "covers_asked").c_str(), double(coversAsked(baseUrl) - coversBefore));
    report((prefix + "resident_mb_before").c_str(), before.residentMb);
    report((prefix + "resident_mb_after").c_str(), after.residentMb);
    report((prefix + "resident_mb_settled").c_str(), settled.residentMb);
    report((prefix + "anonymous_mb_before").c_str(), before.anonymousMb);
    report((prefix + "anonymous_mb_settled").c_str(), settled.anonymousMb);
}

// What moves on its own under `root`: running, unpaused animations and repeating timers, with
// the QML file each comes from (written to the error stream: where frames go).
void listMotion(QObject *root, QSet<QObject *> &seen, QStringList &found)
{
    if (!root || seen.contains(root))
        return;
    seen.insert(root);
    const QString type = QString::fromLatin1(root->metaObject()->className());
    const bool animation
        = type.contains(QLatin1String("Animat")) || type.contains(QLatin1String("BusyIndicator"));
    const bool timer = type.contains(QLatin1String("Timer")) && root->property("repeat").toBool();
    if (auto *marquee = qobject_cast<MarqueeController *>(root); marquee && marquee->scrolling()) {
        auto *item = qobject_cast<QQuickItem *>(root->parent());
        found << QStringLiteral("marquee \"%1\" %2")
                     .arg(item ? item->property("text").toString() : QString(),
                         item && item->isVisible() ? QStringLiteral("shown")
                                                   : QStringLiteral("out of sight"));
    }
    const auto *plain = qobject_cast<QAbstractAnimation *>(root);
    if ((plain && plain->state() == QAbstractAnimation::Running)
        || ((animation || timer) && root->property("running").toBool()
            && !root->property("paused").toBool())) {
        const QQmlContext *context = qmlContext(root);
        found << type + QLatin1Char(' ') + root->objectName() + QStringLiteral(" in ")
                + (context ? context->baseUrl().toString() : QStringLiteral("?"));
    }
    for (QObject *child : root->children())
        listMotion(child, seen, found);
    if (auto *item = qobject_cast<QQuickItem *>(root))
        for (QQuickItem *child : item->childItems())
            listMotion(child, seen, found);
}

void reportMotion(QQuickWindow *window, const char *when)
{
    QSet<QObject *> seen;
    QStringList found;
    listMotion(window->contentItem(), seen, found);
    std::fprintf(stderr, "moving %s: %lld\n", when, qlonglong(found.size()));
    for (const QString &line : found)
        std::fprintf(stderr, "  %s\n", qPrintable(line));
}

// ---- the measured processes -----------------------------------------------------------

QString g_baseUrl;
int g_seconds = 30;
int g_flingSeconds = 10;
bool g_childFailed = false;

// Every page whose route needs neither a path parameter nor an extra object.
QStringList plainPages()
{
    using A = RouteArguments;
    QStringList pages;
    for (const RouteDefinition &route : RouteTable::app().routes()) {
        if (route.path.contains(u':') || route.path == QLatin1String("/ui_test"))
            continue;
        switch (route.arguments) {
        case A::requiredExtra:
        case A::hostEdit:
        case A::playlistEdit:
        case A::duplicateDetail:
        case A::dataTransfer:
            continue;
        default:
            pages << route.path;
        }
    }
    return pages;
}

// The all-songs page, as the sidebar opens it.
void openAllSongs(Router *router)
{
    PageInfo info;
    info.type = QStringLiteral("all_music");
    info.pageTitle = QStringLiteral("Songs");
    QUrlQuery query;
    const QMap<QString, QString> pairs = info.toQuery();
    for (auto it = pairs.begin(); it != pairs.end(); ++it)
        query.addQueryItem(it.key(), it.value());
    router->go(QStringLiteral("/songs?") + query.toString(QUrl::FullyEncoded));
}

int runApp(bool syncOnly)
{
    FrameProbe probe;
    qApp->installEventFilter(&probe);
    Application app;
    runDetached(nullptr, app.start());
    if (!spinUntil([&] { return app.isStarted(); }, 60000)) {
        std::fprintf(stderr, "start-up did not finish\n");
        return 2;
    }
    if (syncOnly) {
        // Done when the last song is stored and no task runs any more.
        QElapsedTimer clock;
        clock.start();
        bool done = false;
        while (!done && clock.elapsed() < 600000) {
            runFor(1000);
            done = fieldsOf(app.backgroundTaskBloc()->state()).tasks.isEmpty()
                && wait(songRecordByItemId(
                    QStringLiteral("bench"), QStringLiteral("s%1").arg(kSongs - 1)));
        }
        std::fprintf(stderr, "sync %s after %.1f s\n", done ? "finished" : "did not finish",
            double(g_sinceMain.elapsed()) / 1000);
        wait(app.saveBeforeQuit());
        return done ? 0 : 3;
    }
    if (!spinUntil([&] { return probe.firstFrameMs() >= 0; }, 60000)) {
        std::fprintf(stderr, "no frame\n");
        return 2;
    }
    report("first_frame_ms", probe.firstFrameMs());
    QQuickWindow *window = probe.window();
    std::printf("renderer %s\n", qPrintable(rendererName(window)));
    window->resize(kWindowWidth, kWindowHeight);
    runFor(3000); // the start-up's sync without change and the home page's requests

    Router *router = app.router();
    for (const QString &page : plainPages()) {
        router->go(page);
        runFor(400);
    }
    openAllSongs(router);
    runFor(3000);
    const Memory pages = memoryNow();
    report("resident_mb_after_pages", pages.residentMb);
    report("anonymous_mb_after_pages", pages.anonymousMb);
    if (qEnvironmentVariable("WINDOW_BENCH_STOP") == u"pages") {
        // Everything still allocated is what a heap profiler in front of the process reports as
        // left at its end: the memory of the pages.
        std::fflush(stdout);
        std::_Exit(0);
    }

    // Playing, on the songs page, nothing else moving.
    app.settings().personalization.autoOpenPlayingPage = false;
    PlayerManager *player = app.playerManager();
    if (auto *mpv = qobject_cast<MpvAudioPlayer *>(player->currentPlayer()))
        wait(mpv->setProperty(QStringLiteral("ao"), QStringLiteral("null")));
    const std::optional<SongRecord> song
        = wait(songRecordByItemId(QStringLiteral("bench"), QStringLiteral("s5")));
    if (!song) {
        std::fprintf(stderr, "the store holds no song s5\n");
        return 4;
    }
    wait(player->playQueue(PlayQueue::create(
        {AudioInfo::fromSong(*song)}, 0, QStringLiteral("bench"), PlayMode::all)));
    if (!spinUntil(
            [&] { return player->position().value_or(std::chrono::milliseconds(0)).count() > 500; },
            20000)) {
        std::fprintf(stderr, "the song does not play\n");
        return 4;
    }
    runFor(2000);
    reportMotion(window, "while playing");
    measureStretch(probe, "playing_shown", g_seconds);
    window->hide();
    runFor(1000);
    measureStretch(probe, "playing_hidden", g_seconds);
    window->show();
    wait(player->currentPlayer()->pause());
    runFor(1000);

    // The flings.
    openAllSongs(router);
    QQuickItem *rows = nullptr;
    spinUntil([&] { return (rows = findNamed(window->contentItem(), QStringLiteral("songRows"))); },
        10000);
    if (rows)
        fling(probe, "songs", rows, kSongs, g_flingSeconds, g_baseUrl);
    router->go(QStringLiteral("/albums"));
    QQuickItem *grid = nullptr;
    spinUntil(
        [&] { return (grid = findNamed(window->contentItem(), QStringLiteral("albumGrid"))); },
        10000);
    if (grid)
        fling(probe, "albums", grid, kSongs / kSongsPerAlbum, g_flingSeconds, g_baseUrl);
    wait(app.saveBeforeQuit());
    return 0;
}

int runFloor()
{
    FrameProbe probe;
    QQuickWindow window;
    window.resize(kWindowWidth, kWindowHeight);
    probe.follow(&window);
    window.show();
    if (!spinUntil([&] { return probe.firstFrameMs() >= 0; }, 60000))
        return 2;
    report("first_frame_ms", probe.firstFrameMs());
    std::printf("renderer %s\n", qPrintable(rendererName(&window)));
    runFor(3000);
    const Memory pages = memoryNow();
    report("resident_mb_after_pages", pages.residentMb);
    report("anonymous_mb_after_pages", pages.anonymousMb);
    measureStretch(probe, "playing_shown", g_seconds);
    window.hide();
    runFor(1000);
    measureStretch(probe, "playing_hidden", g_seconds);
    return 0;
}

// ---- the measuring process ------------------------------------------------------------

std::map<std::string, QString> runChild(const QString &mode)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{mode, g_baseUrl, QString::number(g_seconds),
        QString::number(g_flingSeconds), QString::number(monotonicNs())};
    // A debugger or profiler in front of the measured processes (WINDOW_BENCH_WRAP="gdb
    // -batch -ex run -ex bt --args", say).
    QStringList wrap = qEnvironmentVariable("WINDOW_BENCH_WRAP").split(u' ', Qt::SkipEmptyParts);
    QString program = QCoreApplication::applicationFilePath();
    if (!wrap.isEmpty() && mode == QLatin1String("--app")) {
        arguments.prepend(program);
        arguments = wrap.mid(1) + arguments;
        program = wrap.first();
    }
    child.start(program, arguments);
    child.waitForFinished(-1);
    std::map<std::string, QString> values;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const int space = line.indexOf(' ');
        if (space > 0 && line.indexOf(' ', space + 1) < 0)
            values[line.left(space).toStdString()] = QString::fromUtf8(line.mid(space + 1));
        else if (!line.isEmpty()) // what a debugger in front of it wrote
            std::fprintf(stderr, "%s\n", line.constData());
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "%s ended with %d\n", qPrintable(mode), child.exitCode());
        g_childFailed = true;
    }
    return values;
}

void writeProfile(const QString &baseUrl)
{
    PreferencesStore store;
    store.openDefault();
    ServerCredential credential;
    credential.username = QStringLiteral("bench");
    credential.password = QStringLiteral("bench");
    MusicServerSettings servers;
    ServerConfig config = ServerConfig::init(
        {credential}, {HostInfo{baseUrl + QLatin1Char('/')}}, MusicServerType::subsonic);
    config.id = QStringLiteral("bench");
    servers.putServer(config);
    servers.currentServerId = QStringLiteral("bench");
    store.setText(QString::fromLatin1(MusicServerSettings::key), jsonToText(servers.toJson()));
}

int measure()
{
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    sched_getaffinity(0, sizeof(cpus), &cpus);
    std::printf("cores allowed: %d; display %s; QT_QUICK_BACKEND=%s\n", CPU_COUNT(&cpus),
        qgetenv("DISPLAY").constData(), qgetenv("QT_QUICK_BACKEND").constData());
    TestEnvironment::isolate();
    LibraryServer server;
    g_baseUrl = server.baseUrl();
    writeProfile(g_baseUrl);
    std::printf("profile: %d songs, %d albums, %d artists from %s\n", kSongs,
        kSongs / kSongsPerAlbum, kArtists, qPrintable(g_baseUrl));
    std::fflush(stdout);
    runChild(QStringLiteral("--sync"));
    const std::map<std::string, QString> app = runChild(QStringLiteral("--app"));
    const std::map<std::string, QString> floor = runChild(QStringLiteral("--floor"));
    std::printf("%-34s %12s %12s\n", "figure", "app", "floor");
    for (const auto &[key, value] : app) {
        const auto f = floor.find(key);
        std::printf("%-34s %12s %12s\n", key.c_str(), qPrintable(value),
            f == floor.end() ? "" : qPrintable(f->second));
    }
    return g_childFailed ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    g_sinceMain.start();
    pinLocalTimeZone();
    std::setlocale(LC_NUMERIC, "C");
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if ((mode == QLatin1String("--sync") || mode == QLatin1String("--app")
            || mode == QLatin1String("--floor"))
        && argc == 6) {
        g_baseUrl = QString::fromLocal8Bit(argv[2]);
        g_seconds = QByteArray(argv[3]).toInt();
        g_flingSeconds = QByteArray(argv[4]).toInt();
        g_spawnNs = QByteArray(argv[5]).toLongLong();
        QApplication qapp(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Tonvale"));
        std::setlocale(LC_NUMERIC, "C");
        if (mode == QLatin1String("--floor"))
            return runFloor();
        return runApp(mode == QLatin1String("--sync"));
    }
    for (int i = 1; i + 1 < argc; ++i) {
        if (QByteArray(argv[i]) == "--seconds")
            g_seconds = QByteArray(argv[i + 1]).toInt();
        else if (QByteArray(argv[i]) == "--fling-seconds")
            g_flingSeconds = QByteArray(argv[i + 1]).toInt();
    }
    QCoreApplication qapp(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tonvale"));
    const int status = measure();
    if (status == 0)
        QDir(TestEnvironment::root()).removeRecursively();
    else
        std::printf("the profile stays in %s\n", qPrintable(TestEnvironment::root()));
    return status;
}
