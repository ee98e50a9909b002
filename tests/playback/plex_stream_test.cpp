// The Plex client's addresses opened for real: libmpv plays the stored file's address from the
// loopback library, and the cover loads from its address.
#include "playback/mpv/mpv_engine.h"
#include "service/plex/plex_library_fake.h"
#include "service/service_test_support.h"
#include "support/temp_dir.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Needs ffmpeg on the PATH, which picks the format from the suffix of the path. The result is
// false when the program cannot start, runs longer than 30 seconds or ends with an error.
bool makeTone(const QString &path)
{
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
        {QStringLiteral("-nostdin"), QStringLiteral("-loglevel"), QStringLiteral("error"),
            QStringLiteral("-y"), QStringLiteral("-f"), QStringLiteral("lavfi"),
            QStringLiteral("-i"), QStringLiteral("sine=frequency=440:duration=2:sample_rate=44100"),
            path});
    return ffmpeg.waitForFinished(30000) && ffmpeg.exitCode() == 0;
}

class PlexStreamTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        service = library.connect(hub, settings);
        ASSERT_TRUE(service);
    }

    // The order of the members matters: the hub is built from the timers and the library from the
    // server. Destruction runs backwards, so the service goes before the library, the server and
    // the hub it was connected with.
    std::shared_ptr<ManualClock> timers = std::make_shared<ManualClock>();
    MusicServiceHub hub{timers};
    TestHttpServer server;
    FakePlexLibrary library{server};
    MusicServerSettings settings;
    std::shared_ptr<PlexService> service;
    TempDir dir;
};

} // namespace

TEST_F(PlexStreamTest, LibmpvPlaysTheStoredFilesAddress)
{
    const QString file = dir.filePath(QStringLiteral("tone.flac"));
    ASSERT_TRUE(makeTone(file));
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray audio = in.readAll();
    const QString part = QStringLiteral("/library/parts/7001/1699000000/file.flac");
    // The audio is captured by value, so the handler has its own copy however long the server
    // keeps it.
    library.authed(part, [audio](const TestHttpServer::Request &) {
        return TestHttpServer::Response{200, audio, "audio/flac", {}};
    });

    StreamUrlQuery query;
    query.songId = QStringLiteral("5123");
    // The id joins the file's path and a second number with a comma; the request checked below is
    // for the path alone.
    query.mediaSourceId = part + QStringLiteral(",7002");
    query.quality = AudioQuality::origin;
    const QString address = valueOf(service->streamUrl(query));

    // No sound device, window, user configuration or download script takes part, so the machine's
    // own mpv setup plays no role.
    MpvEngine engine({{"ao", "null"}, {"vo", "null"}, {"video", "no"}, {"terminal", "no"},
        {"config", "no"}, {"ytdl", "no"}});
    ASSERT_TRUE(engine.isValid());
    bool loaded = false;
    QObject::connect(&engine, &MpvEngine::fileLoaded, [&] { loaded = true; });
    ASSERT_EQ(engine.command({QStringLiteral("loadfile"), address}), 0);
    engine.setFlag("pause", false);
    // Both waits spin the event loop, so the engine's signals can arrive. The tone lasts 2
    // seconds, and 1.9 leaves room for a slightly shorter reported length.
    ASSERT_TRUE(spinUntil([&] { return loaded && engine.duration() > 1.9; }, 20000));
    ASSERT_TRUE(spinUntil([&] { return engine.position() > 0; }, 20000));
    // The file was asked for with the server's token only.
    const auto asked = server.requestsTo(part);
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(FakePlexLibrary::query(asked[0], "X-Plex-Token"), u"srv-token");
    EXPECT_EQ(FakePlexLibrary::query(asked[0], "X-Plex-Platform"), u"MacOSX");
}

TEST_F(PlexStreamTest, TheCoverLoadsFromItsAddress)
{
    QImage image(64, 64, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    const QString thumb = QStringLiteral("/library/metadata/5120/thumb/1699500000");
    // The transcoder reads its source with the token inside the source address.
    library.authed(QStringLiteral("/photo/:/transcode"), [&](const TestHttpServer::Request &r) {
        // A wrong source address gets 404 instead of the picture, so loading the image below also
        // proves that the token was put into the inner address.
        if (FakePlexLibrary::query(r, "url") != thumb + QStringLiteral("?X-Plex-Token=srv-token"))
            return TestHttpServer::Response{404, "", "text/plain", {}};
        return TestHttpServer::Response{200, png, "image/png", {}};
    });
    CoverUrlQuery query;
    query.coverArtId = thumb;
    const std::optional<QString> address = valueOf(service->coverUrl(query));
    ASSERT_TRUE(address);
    HttpRequestOptions get;
    get.path = *address;
    // The body is wanted as raw bytes, since the PNG is decoded straight from it.
    get.responseType = HttpResponseType::bytes;
    const HttpResponse response = valueOf(hub.client()->request(get));
    QImage loaded;
    ASSERT_TRUE(loaded.loadFromData(response.body));
    EXPECT_EQ(loaded.size(), QSize(64, 64));
}
