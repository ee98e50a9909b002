/*
 * Drives the local HTTP proxy between the player and the music server, with a loopback upstream
 * whose ranges, framing, speed and failures can be set. The fixture registers one song as s0,
 * which gives its proxy address; a GET there starts a download that feeds the waiting players and
 * a part file, and a whole body ends up as the cached file. The tests compare bodies, headers,
 * files on disk and the requests that reached the upstream. Later ones take the pieces on their
 * own: the forwarder to a reader, the part file writer, the connection's writes and the range
 * texts.
 */
#include "playback/proxy/proxy_http_server.h"

#include "core/async/detached.h"
#include "playback/proxy/proxy_connection.h"

#include "core/http/http_client_holder.h"
#include "support/app_parts.h"
#include "support/coro.h"
#include "support/event_loop.h"
#include "support/log_capture.h"
#include "support/loopback_only_interceptor.h"
#include "support/temp_dir.h"
#include "support/test_http_server.h"

#include <QCoroNetwork>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSemaphore>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// How the loopback upstream answers.
struct Upstream
{
    bool acceptRanges = true;
    bool chunked = false;
    // Stop after this many body bytes and drop the connection (the length stays announced).
    std::optional<qint64> cutAfter;
    int status = 200;
    qint64 pieceSize = 16 * 1024;
    int intervalMs = 0; // between pieces; 0 sends everything at once
    QByteArray contentType = "audio/flac";
};

// The i / 7 term stretches the pattern, so it repeats after 7 * 256 = 1792 bytes instead of 256. A
// power-of-two piece therefore starts at another point of the pattern than the piece before it
// (8192 = 4 * 1792 + 1024), and a piece that is lost, doubled or swapped with its neighbour
// changes the digest.
QByteArray songBytes(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char((i * 131 + i / 7) & 0xff);
    return bytes;
}

QByteArray sha256(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// Answers GET /song with `data` as `how` says, Range included (206) when ranges are on.
void serveSong(TestHttpServer &server, const QByteArray &data, Upstream how)
{
    server.on(QStringLiteral("/song"),
        [data, how](const TestHttpServer::Request &request, QHttpServerResponder &&responder) {
            // The answer goes on in timer callbacks after this handler has returned, so the
            // responder is moved to shared ownership and lives as long as the callback that holds
            // it.
            auto out = std::make_shared<QHttpServerResponder>(std::move(responder));
            qint64 from = 0;
            qint64 to = data.size();
            auto status = QHttpServerResponder::StatusCode(how.status);
            const QByteArray range = request.header("Range");
            // A failing status wins over the range: the refused case must not turn into a 206.
            if (how.acceptRanges && range.startsWith("bytes=") && how.status == 200) {
                const QList<QByteArray> ends = range.mid(6).split('-');
                from = ends[0].toLongLong();
                // The end in the header is inclusive and `to` is exclusive, hence the + 1:
                // bytes=10-19 gives 10 to 20, ten bytes. With bytes=10- the second part is empty
                // and `to` stays at the end of the data; an end past the data is cut back to it.
                if (ends.size() > 1 && !ends[1].isEmpty())
                    to = std::min<qint64>(ends[1].toLongLong() + 1, data.size());
                status = QHttpServerResponder::StatusCode::PartialContent;
            }
            out->writeStatusLine(status);
            out->writeHeader("Content-Type", how.contentType);
            if (how.acceptRanges)
                out->writeHeader("Accept-Ranges", "bytes");
            if (status == QHttpServerResponder::StatusCode::PartialContent)
                out->writeHeader("Content-Range",
                    "bytes " + QByteArray::number(from) + '-' + QByteArray::number(to - 1) + '/'
                        + QByteArray::number(data.size()));
            if (how.status != 200) {
                // The length has to match the four bytes of "gone", or the client would wait for
                // more.
                out->writeHeader("Content-Length", "4");
                out->writeBody("gone");
                return;
            }
            if (how.chunked)
                out->writeHeader("Transfer-Encoding", "chunked");
            else
                out->writeHeader("Content-Length", QByteArray::number(to - from));
            const QByteArray body = data.mid(from, to - from);
            auto sent = std::make_shared<qint64>(0);
            auto *timer = new QTimer(out->socket());
            // The timer is a child of the socket, which is also the context of the connection.
            // When the client goes away and the socket is deleted, the timer and the callback go
            // with it and no write reaches a dead socket.
            QObject::connect(timer, &QTimer::timeout, out->socket(), [out, body, how, sent, timer] {
                const qint64 limit = how.cutAfter.value_or(body.size());
                if (*sent >= limit) {
                    timer->stop();
                    // flush() hands the bytes written so far to the system before abort() drops
                    // the connection, so the client gets a real part of the body and then the
                    // break. A chunked body that is not cut needs the empty last chunk to end; one
                    // with a length needs nothing more.
                    if (how.cutAfter) {
                        out->socket()->flush();
                        out->socket()->abort();
                    } else if (how.chunked) {
                        out->writeBody("0\r\n\r\n");
                    }
                    return;
                }
                // The last piece is shortened to stop exactly at the limit: a cut after 40 KB with
                // pieces of 8 KB sends five. In chunked framing the size goes in front in hex, so
                // 8192 bytes are announced as 2000.
                const QByteArray piece = body.mid(*sent, std::min(how.pieceSize, limit - *sent));
                *sent += piece.size();
                if (how.chunked)
                    out->writeBody(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
                else
                    out->writeBody(piece);
            });
            // With an interval of 0 the timer fires once per pass of the event loop, so the other
            // sockets still get their turns between two pieces.
            timer->start(how.intervalMs);
        });
}

// The status alone does not tell success: a body cut short after its head has status 200 and
// `failed` set. A default value, with status 0, stands for a request that never finished.
struct Fetched
{
    int status = 0;
    QByteArray body;
    QByteArray contentRange;
    QByteArray contentLength;
    QByteArray acceptRanges;
    bool failed = false;
};

// Holds one proxy and one song for each test, together with a plain network client that plays the
// part of the player. The callback of a registered source writes to `finished`, which is declared
// after the proxy and so would be destroyed before it; this is one reason why TearDown drops the
// proxy itself.
class ProxyHttpServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QList<std::shared_ptr<HttpInterceptor>> interceptors;
        interceptors << std::make_shared<LoopbackOnlyInterceptor>();
        wait(http->init(interceptors, QStringLiteral("tonvale/test (Macintosh)")));
        cacheFile = dir.filePath(QStringLiteral("songs/s0.flac"));
    }
    void TearDown() override
    {
        proxy.reset();
        // The answers' sockets go in a later turn.
        settle();
        // Deferred deletes wait for an event loop to handle them, so they are delivered here by
        // hand, before the members are destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Registering also starts the proxy when it is not listening, and replaces songUrl. The source
    // returned is the one created here; when a download for s0 is already running the proxy keeps
    // its own source, as the seek test shows.
    std::shared_ptr<ProxyStreamSource> registerSong(const QString &upstream)
    {
        auto source = ProxyStreamSource::create(upstream, QStringLiteral("s0"), cacheFile,
            [this](const QString &id, const QString &) { finished << id; });
        songUrl = proxy->registerStarted(source);
        return source;
    }

    // A GET on the proxy; the reply comes back in the outcome (spin until it is done).
    std::shared_ptr<Outcome<Fetched>> get(QUrl url, QByteArray range = {})
    {
        return start(fetch(&network, std::move(url), std::move(range)));
    }
    // The parameters are taken by value because the coroutine suspends at co_await: its frame
    // keeps copies, where references would point to arguments that are gone by then. An empty
    // range sends no Range header at all.
    static QCoro::Task<Fetched> fetch(QNetworkAccessManager *network, QUrl url, QByteArray range)
    {
        QNetworkRequest request(url);
        if (!range.isEmpty())
            request.setRawHeader("Range", range);
        std::unique_ptr<QNetworkReply> reply(network->get(request));
        QNetworkReply *running = reply.get();
        co_await running;
        Fetched f;
        f.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        f.body = reply->readAll();
        f.contentRange = reply->rawHeader("Content-Range");
        f.contentLength = reply->rawHeader("Content-Length");
        f.acceptRanges = reply->rawHeader("Accept-Ranges");
        f.failed = reply->error() != QNetworkReply::NoError;
        co_return f;
    }
    // After 20 seconds the wait gives up with a failed check and returns an empty result, so the
    // caller's own checks fail too instead of reading a missing value.
    Fetched done(const std::shared_ptr<Outcome<Fetched>> &outcome)
    {
        EXPECT_TRUE(spinUntil([&] { return outcome->done; }, 20000));
        return outcome->value.value_or(Fetched{});
    }
    // Counts the requests without a Range header, which are the full downloads; seeks passed on to
    // the server do not count.
    qsizetype plainRequests(const TestHttpServer &server) const
    {
        qsizetype count = 0;
        for (const auto &request : server.requestsTo(QStringLiteral("/song")))
            count += request.header("Range").isEmpty() ? 1 : 0;
        return count;
    }
    // A missing file and an empty one both give an empty array, so callers that care check for
    // existence as well.
    QByteArray fileBytes(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    HttpParts http;
    TempDir dir;
    QString cacheFile;
    QUrl songUrl;
    QNetworkAccessManager network;
    std::unique_ptr<ProxyHttpServer> proxy = std::make_unique<ProxyHttpServer>();
    QStringList finished;
};

TEST_F(ProxyHttpServerTest, TwoPlayersShareOneDownloadThenTheCacheAnswersEveryRange)
{
    const QByteArray song = songBytes(300 * 1024);
    TestHttpServer upstream;
    // 300 KB in pieces of 16 KB are 19 pieces, one every 5 ms, so the download is still running
    // when the second player's request comes in.
    serveSong(upstream, song, Upstream{true, false, std::nullopt, 200, 16 * 1024, 5});
    auto source = registerSong(upstream.url(QStringLiteral("/song")).toString());
    EXPECT_EQ(songUrl.host(), QStringLiteral("127.0.0.1"));

    const auto first = get(songUrl);
    const auto second = get(songUrl);
    const Fetched a = done(first);
    const Fetched b = done(second);
    EXPECT_EQ(a.status, 200);
    EXPECT_EQ(b.status, 200);
    EXPECT_EQ(sha256(a.body), sha256(song));
    EXPECT_EQ(sha256(b.body), sha256(song));
    EXPECT_EQ(plainRequests(upstream), 1);
    ASSERT_TRUE(spinUntil([&] { return QFile::exists(cacheFile); }));
    EXPECT_EQ(sha256(fileBytes(cacheFile)), sha256(song));
    EXPECT_FALSE(QFile::exists(source->partFile()));
    EXPECT_EQ(fileBytes(source->mimeFile()), "audio/flac");
    EXPECT_DOUBLE_EQ(source->progress(), 1.0);
    // Both answers are over by now, and the callback has left two entries for the one download.
    EXPECT_EQ(finished.size(), 2);

    // From now on the complete file answers: no request reaches the server.
    upstream.clearRequests();
    const qint64 length = song.size();
    struct Case
    {
        QByteArray range;
        int status;
        qint64 from;
        qint64 count;
        QByteArray contentRange;
    };
    const QByteArray total = QByteArray::number(length);
    // The length is 307200. The fourth range, 307195 to 307300, is cut back to the last byte and
    // gives 5 bytes with the text 307195-307199/307200. The fifth starts at 307200, one past the
    // last byte, so nothing can be served and the 416 names the total alone. An empty range stands
    // for a plain GET.
    const Case cases[] = {
        {"", 200, 0, length, ""},
        {"bytes=0-", 206, 0, length, "bytes 0-" + QByteArray::number(length - 1) + '/' + total},
        {"bytes=10-19", 206, 10, 10, "bytes 10-19/" + total},
        // An end past the data is served up to the end, and only those bytes are counted.
        {"bytes=" + QByteArray::number(length - 5) + "-" + QByteArray::number(length + 100), 206,
            length - 5, 5,
            "bytes " + QByteArray::number(length - 5) + '-' + QByteArray::number(length - 1) + '/'
                + total},
        {"bytes=" + total + "-", 416, 0, 0, "bytes */" + total},
    };
    for (const Case &c : cases) {
        const Fetched f = done(get(songUrl, c.range));
        EXPECT_EQ(f.status, c.status) << c.range.constData();
        EXPECT_EQ(f.contentRange, c.contentRange) << c.range.constData();
        if (c.status != 416) {
            EXPECT_EQ(f.body, song.mid(c.from, c.count)) << c.range.constData();
            EXPECT_EQ(f.contentLength, QByteArray::number(c.count)) << c.range.constData();
            EXPECT_EQ(f.acceptRanges, "bytes");
        }
    }
    EXPECT_TRUE(upstream.requests().isEmpty());
}

TEST_F(ProxyHttpServerTest, TheAnswerStartsWithTheUpstreamsHeadersBeforeItsFirstBytes)
{
    const QByteArray song = songBytes(64 * 1024);
    // An upstream that sends its head and holds the body until the test lets it go.
    TestHttpServer upstream;
    std::shared_ptr<QHttpServerResponder> held;
    upstream.on(QStringLiteral("/song"),
        [&](const TestHttpServer::Request &, QHttpServerResponder &&responder) {
            held = std::make_shared<QHttpServerResponder>(std::move(responder));
            held->writeStatusLine(QHttpServerResponder::StatusCode::Ok);
            held->writeHeader("Content-Type", "audio/flac");
            held->writeHeader("Accept-Ranges", "bytes");
            held->writeHeader("Content-Length", QByteArray::number(song.size()));
            // The end of the head (the responder writes it only with a body).
            held->socket()->write("\r\n");
            held->socket()->flush();
        });
    registerSong(upstream.url(QStringLiteral("/song")).toString());
    QNetworkRequest request(songUrl);
    // The range covers the whole song, and the proxy answers it with 206 on the strength of the
    // upstream's head alone. Waiting for a first byte would block here, as none comes until the
    // test sends it.
    request.setRawHeader("Range", "bytes=0-");
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    bool headed = false;
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, [&] { headed = true; });
    // The player learns the length and type while the server has sent no byte of the song.
    ASSERT_TRUE(spinUntil([&] { return headed; }));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 206);
    EXPECT_EQ(reply->rawHeader("content-length"), QByteArray::number(song.size()));
    EXPECT_EQ(reply->bytesAvailable(), 0);
    ASSERT_TRUE(held);
    // Written to the socket directly, since the head is already out and a body of announced length
    // needs no framing.
    held->socket()->write(song);
    ASSERT_TRUE(spinUntil([&] { return reply->isFinished(); }));
    EXPECT_EQ(sha256(reply->readAll()), sha256(song));
}

TEST_F(ProxyHttpServerTest, ASeekPastTheDownloadedPartIsServedByARangedRequest)
{
    const QByteArray song = songBytes(512 * 1024);
    TestHttpServer upstream;
    // 64 pieces of 8 KB at 20 ms each take more than a second, which leaves the end of the song
    // far ahead of the download when the tail is asked for.
    serveSong(upstream, song, Upstream{true, false, std::nullopt, 200, 8 * 1024, 20});
    auto source = registerSong(upstream.url(QStringLiteral("/song")).toString());
    const auto whole = get(songUrl);
    ASSERT_TRUE(spinUntil([&] { return source->progress() > 0; }));
    // Registered again meanwhile (the playlist was rebuilt): the running download stays.
    registerSong(upstream.url(QStringLiteral("/song")).toString());
    // The second registration made a new source, but swapping it in would cut the running download
    // off from its players.
    EXPECT_EQ(proxy->sourceFor(QStringLiteral("s0")), source);
    const qint64 from = song.size() - 4096;
    const Fetched tail = done(get(songUrl, "bytes=" + QByteArray::number(from) + "-"));
    EXPECT_EQ(tail.status, 206);
    EXPECT_EQ(tail.body, song.mid(from));
    EXPECT_EQ(tail.contentRange,
        "bytes " + QByteArray::number(from) + '-' + QByteArray::number(song.size() - 1) + '/'
            + QByteArray::number(song.size()));
    const auto ranged = upstream.requestsTo(QStringLiteral("/song"));
    ASSERT_EQ(ranged.size(), 2);
    // The player left the end open, but the request to the server names it: the song has 524288
    // bytes, so the tail is 520192-524287.
    EXPECT_EQ(ranged[1].header("Range"),
        "bytes=" + QByteArray::number(from) + '-' + QByteArray::number(song.size() - 1));
    // The download went on meanwhile and is cached whole.
    EXPECT_LT(source->progress(), 1.0);
    // Until here progress was below 1, so the tail cannot have come from a finished copy.
    const Fetched first = done(whole);
    EXPECT_EQ(sha256(first.body), sha256(song));
    ASSERT_TRUE(spinUntil([&] { return QFile::exists(cacheFile); }));
    EXPECT_EQ(sha256(fileBytes(cacheFile)), sha256(song));
}

TEST_F(ProxyHttpServerTest, AServerWithoutRangesIsAnsweredWholeFromTheStart)
{
    const QByteArray song = songBytes(64 * 1024);
    TestHttpServer upstream;
    serveSong(upstream, song, Upstream{false, false, std::nullopt, 200, 8 * 1024, 10});
    registerSong(upstream.url(QStringLiteral("/song")).toString());
    const auto plain = get(songUrl);
    // Asks for an offset the upstream cannot serve. As the answer is the whole song from byte 0,
    // it has to say 200 and must not offer ranges, or the player would take the first byte for
    // byte 1000.
    const auto ranged = get(songUrl, "bytes=1000-");
    for (const Fetched &f : {done(plain), done(ranged)}) {
        // Never a 206 over bytes that start at 0.
        EXPECT_EQ(f.status, 200);
        EXPECT_TRUE(f.contentRange.isEmpty());
        EXPECT_TRUE(f.acceptRanges.isEmpty());
        EXPECT_EQ(f.body, song);
    }
    // The ranged request joined the running download instead of opening a second one.
    EXPECT_EQ(upstream.requestsTo(QStringLiteral("/song")).size(), 1);
}

TEST_F(ProxyHttpServerTest, TheTypeFileIsWrittenOnlyOnceTheSongIsWhole)
{
    // Nothing is synced to disk before the player has its first bytes: the song's type is kept
    // for the cached copy when the copy is complete.
    const QByteArray song = songBytes(256 * 1024);
    TestHttpServer upstream;
    serveSong(upstream, song, Upstream{true, false, std::nullopt, 200, 16 * 1024, 10});
    auto source = registerSong(upstream.url(QStringLiteral("/song")).toString());
    const auto fetch = get(songUrl);
    // Waits until part of the song is on disk while the download still runs; only then does the
    // missing type file below say something.
    ASSERT_TRUE(spinUntil(
        [&] { return source->isDownloading() && QFileInfo(source->partFile()).size() > 0; }));
    EXPECT_FALSE(QFile::exists(source->mimeFile()));
    EXPECT_EQ(sha256(done(fetch).body), sha256(song));
    ASSERT_TRUE(spinUntil([&] { return QFile::exists(cacheFile); }));
    EXPECT_EQ(fileBytes(source->mimeFile()), "audio/flac");
}

TEST_F(ProxyHttpServerTest, OnlyAWholeBodyBecomesTheCachedFile)
{
    const QByteArray song = songBytes(96 * 1024);
    struct Case
    {
        const char *name;
        Upstream how;
        bool cached;
    };
    // The type decides along with the length: application/ogg and video/mp4 can hold audio and are
    // kept, while text/html and application/json are turned down although all their bytes arrive.
    // The chunked cut has no announced length, so the missing last chunk is the only sign that
    // bytes are lacking.
    const Case cases[] = {
        {"chunked to its end", Upstream{true, true, std::nullopt, 200, 8 * 1024, 2}, true},
        {"cut short of its length", Upstream{true, false, 40 * 1024, 200, 8 * 1024, 2}, false},
        {"chunked and cut", Upstream{true, true, 40 * 1024, 200, 8 * 1024, 2}, false},
        {"refused", Upstream{true, false, std::nullopt, 503, 8 * 1024, 2}, false},
        {"audio named application/ogg",
            Upstream{true, false, std::nullopt, 200, 8 * 1024, 2, "application/ogg"}, true},
        {"audio named video/mp4",
            Upstream{true, false, std::nullopt, 200, 8 * 1024, 2, "video/mp4"}, true},
        // A server's error page or error answer sent with status 200 is no song.
        {"an HTML page", Upstream{true, false, std::nullopt, 200, 8 * 1024, 2, "text/html"}, false},
        {"a JSON error", Upstream{true, false, std::nullopt, 200, 8 * 1024, 2, "application/json"},
            false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one cache path. A copy left by the round before would answer the request
        // without asking the upstream.
        QFile::remove(cacheFile);
        QFile::remove(cacheFile + QStringLiteral(".mime"));
        TestHttpServer upstream;
        serveSong(upstream, song, c.how);
        auto source = registerSong(upstream.url(QStringLiteral("/song")).toString());
        const Fetched f = done(get(songUrl));
        // The file is put in place after the answer has ended, so both flags have to be down
        // before the files on disk tell the outcome.
        ASSERT_TRUE(spinUntil([&] { return !source->isDownloading() && !source->isFinishing(); }));
        EXPECT_EQ(QFile::exists(cacheFile), c.cached);
        EXPECT_FALSE(QFile::exists(source->partFile()));
        // The type file goes with the cached song only: a failed copy leaves none.
        EXPECT_EQ(QFile::exists(source->mimeFile()), c.cached);
        if (c.cached) {
            EXPECT_EQ(f.body, song);
            EXPECT_EQ(sha256(fileBytes(cacheFile)), sha256(song));
            continue;
        }
        // The client sees the failure, never a clean short body.
        EXPECT_TRUE(f.failed || f.status == 500);
        // The body is compared as well, because a full song under a failed status would still hand
        // the player the page's bytes as audio.
        EXPECT_NE(f.body, song);
        // The next request starts a new download.
        const auto again = get(songUrl);
        ASSERT_TRUE(
            spinUntil([&] { return upstream.requestsTo(QStringLiteral("/song")).size() == 2; }));
        // The result does not matter; the wait keeps the upstream from going away at the end of
        // the round while this answer is still running.
        done(again);
    }
}

// Holds the writes of a part file back until the test lets them go (or ends).
class DiskGate
{
public:
    // A test that stops at a failed ASSERT leaves through here, so a writer held at the gate can
    // go on.
    ~DiskGate() { release(); }
    PartFileWriter::WriteGate gate() const
    {
        // The function holds the shared state and not the gate object, so a writer that outlives
        // the gate still has a valid semaphore. The 5 ms limit makes the loop look at `stopping`
        // again and again; a plain acquire would hang a writer that is told to stop while the gate
        // is shut.
        return [state = m_state](const std::atomic<bool> &stopping) {
            ++state->waiting;
            while (!stopping && !state->open.tryAcquire(1, 5)) { }
        };
    }
    // A write uses up one permit, so the million or so added here leave the gate open for the rest
    // of the test.
    void release() { m_state->open.release(1 << 20); }
    // Counts the writes that have reached the gate so far. The number does not go down when they
    // pass, so it tells that a write has come, not how many are held now.
    int waiting() const { return m_state->waiting; }

private:
    struct State
    {
        QSemaphore open;
        std::atomic<int> waiting{0};
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

TEST_F(ProxyHttpServerTest, ThePlayerGetsTheFirstBytesBeforeTheDiskAndTheCopyIsWholeOrNone)
{
    const QByteArray song = songBytes(256 * 1024);
    struct Case
    {
        const char *name;
        Upstream how;
        bool cached;
    };
    // 256 KB in pieces of 16 KB make 16 pieces; the cut comes after 8 of them, when the player
    // already has bytes but the song is half missing.
    const Case cases[] = {
        {"whole", Upstream{true, false, std::nullopt, 200, 16 * 1024, 5}, true},
        {"chunked", Upstream{true, true, std::nullopt, 200, 16 * 1024, 5}, true},
        {"cut midway", Upstream{true, false, 128 * 1024, 200, 16 * 1024, 5}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(cacheFile);
        QFile::remove(cacheFile + QStringLiteral(".mime"));
        DiskGate disk;
        TestHttpServer upstream;
        serveSong(upstream, song, c.how);
        auto source = registerSong(upstream.url(QStringLiteral("/song")).toString());
        // The gate has to be in place before the player's request starts the download, or the
        // first write could slip past it.
        source->setWriteGate(disk.gate());
        std::unique_ptr<QNetworkReply> player(network.get(QNetworkRequest(songUrl)));
        // The first bytes reach the player while nothing of the song is on disk.
        ASSERT_TRUE(spinUntil([&] { return player->bytesAvailable() > 0; }));
        EXPECT_EQ(QFileInfo(source->partFile()).size(), 0);
        EXPECT_TRUE(spinUntil([&] { return disk.waiting() > 0; }));
        QByteArray heard = player->readAll();
        // A second player that comes now reads the start from the part file: it waits for it.
        const auto late = get(songUrl);
        // Reads in every turn, so the player does not slow the download down. The disk is shut all
        // this time, so what is heard has come through memory.
        ASSERT_TRUE(spinUntil(
            [&] {
                heard += player->readAll();
                return player->isFinished();
            },
            20000));
        heard += player->readAll();
        if (c.cached) {
            EXPECT_EQ(sha256(heard), sha256(song));
            // The download ended; the copy waits for the disk and is not taken before.
            EXPECT_FALSE(QFile::exists(cacheFile));
            // From here on the writes go through: the late player gets the start of the song from
            // the part file, and then the file can be taken into the cache.
            disk.release();
            EXPECT_EQ(sha256(done(late).body), sha256(song));
            ASSERT_TRUE(spinUntil([&] { return QFile::exists(cacheFile); }));
            EXPECT_EQ(sha256(fileBytes(cacheFile)), sha256(song));
        } else {
            EXPECT_NE(player->error(), QNetworkReply::NoError);
            EXPECT_LT(heard.size(), song.size());
            // The part that did arrive has to be the exact start of the song, without a gap or an
            // error text mixed in.
            EXPECT_EQ(song.left(heard.size()), heard);
            disk.release();
            const Fetched f = done(late);
            EXPECT_TRUE(f.failed || f.status == 500);
        }
        ASSERT_TRUE(spinUntil([&] { return !source->isDownloading() && !source->isFinishing(); }));
        EXPECT_FALSE(QFile::exists(source->partFile()));
        EXPECT_EQ(QFile::exists(cacheFile), c.cached);
        EXPECT_EQ(QFile::exists(source->mimeFile()), c.cached);
    }
}

// A disk slower than the network holds the download back: what waits for the disk in memory
// stays bounded, and once the disk catches up the player and the copy get every byte.
TEST_F(ProxyHttpServerTest, ADiskSlowerThanTheNetworkHoldsTheDownloadBack)
{
    // Four times the limit, so the download cannot finish while the disk is shut and has to meet
    // the limit on the way.
    const QByteArray song = songBytes(4 * ProxyStreamSource::kMaxUnwrittenBytes);
    DiskGate disk;
    TestHttpServer upstream;
    serveSong(upstream, song, Upstream{true, false, std::nullopt, 200, 256 * 1024, 0});
    auto source = registerSong(upstream.url(QStringLiteral("/song")).toString());
    source->setWriteGate(disk.gate());
    std::unique_ptr<QNetworkReply> player(network.get(QNetworkRequest(songUrl)));
    QByteArray heard;
    // The player takes all it can get in each turn, so a download that stands still is waiting for
    // the disk and not for its reader.
    ASSERT_TRUE(spinUntil(
        [&] {
            heard += player->readAll();
            return source->isWaitingForDisk();
        },
        20000));
    // The limit, and at most the one chunk read past it.
    EXPECT_LE(source->unwrittenBytes(),
        ProxyStreamSource::kMaxUnwrittenBytes + HttpByteStream::bufferBytes);
    EXPECT_LT(heard.size(), song.size());
    disk.release();
    ASSERT_TRUE(spinUntil(
        [&] {
            heard += player->readAll();
            return player->isFinished();
        },
        20000));
    heard += player->readAll();
    EXPECT_EQ(sha256(heard), sha256(song));
    ASSERT_TRUE(spinUntil([&] { return QFile::exists(cacheFile); }));
    EXPECT_EQ(sha256(fileBytes(cacheFile)), sha256(song));
}

TEST_F(ProxyHttpServerTest, RequestsWithoutTheTokenOrARouteAreRefused)
{
    TestHttpServer upstream;
    serveSong(upstream, songBytes(1024), Upstream{});
    registerSong(upstream.url(QStringLiteral("/song")).toString());
    QUrl base = songUrl;
    struct Case
    {
        QString path;
        int status;
    };
    // The first path has no token and the second a wrong one, and both get 403 although s0 exists.
    // Only with the right token does the answer tell an unknown song, 404, from a known one, so
    // callers without it learn nothing about the songs.
    const Case cases[] = {
        {QStringLiteral("/id/s0"), 403},
        {QStringLiteral("/0123456789abcdef0123456789abcdef/id/s0"), 403},
        {QStringLiteral("/%1/id/s9").arg(QString::fromLatin1(proxy->token())), 404},
        {QStringLiteral("/%1/id/s0").arg(QString::fromLatin1(proxy->token())), 200},
    };
    for (const Case &c : cases) {
        QUrl url = base;
        url.setPath(c.path);
        EXPECT_EQ(done(get(url)).status, c.status) << c.path.toStdString();
    }
    // Another method on a registered song.
    QNetworkRequest request(songUrl);
    // The address is the valid one with its token, so the 405 can come from the method alone.
    std::unique_ptr<QNetworkReply> reply(network.post(request, QByteArray("x")));
    ASSERT_TRUE(spinUntil([&] { return reply->isFinished(); }));
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 405);
    // Every path the proxy serves carries the token.
    EXPECT_TRUE(songUrl.path().startsWith(QLatin1Char('/') + QString::fromLatin1(proxy->token())));
    EXPECT_GE(proxy->token().size(), 32);
}

// A head longer than 16 KB is refused whether it comes whole or in parts.
TEST_F(ProxyHttpServerTest, AHeadBeyondSixteenKilobytesIsRefusedEvenWhenComplete)
{
    TestHttpServer upstream;
    serveSong(upstream, songBytes(1024), Upstream{});
    registerSong(upstream.url(QStringLiteral("/song")).toString());
    const QByteArray line = "GET " + songUrl.path(QUrl::FullyEncoded).toLatin1() + " HTTP/1.1\r\n";
    struct Case
    {
        const char *name;
        qsizetype padding;
        QByteArray status;
    };
    // 20 * 1024 padding bytes exceed the 16384 allowed, but the end of the head is there too. A
    // limit checked just while the end is still missing would let this one through.
    const Case cases[] = {
        {"well within", 1000, "HTTP/1.1 200"},
        {"complete beyond the limit", 20 * 1024, "HTTP/1.1 431"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, proxy->port());
        ASSERT_TRUE(spinUntil([&] { return socket.state() == QAbstractSocket::ConnectedState; }));
        // One write: the whole head, its end included, arrives together.
        socket.write(line + "X-Padding: " + QByteArray(c.padding, 'p') + "\r\n\r\n");
        QByteArray answer;
        // The answer may come in parts; the status line is complete once the first line end is
        // there.
        ASSERT_TRUE(spinUntil([&] {
            answer += socket.readAll();
            return answer.contains("\r\n");
        }));
        EXPECT_TRUE(answer.startsWith(c.status)) << answer.left(40).toStdString();
    }
}

// The largest end a range can name asks for the rest of the body.
TEST_F(ProxyHttpServerTest, ARangeToTheLargestEndIsTheRestOfTheFile)
{
    const QByteArray song = songBytes(4096);
    QDir().mkpath(QFileInfo(cacheFile).path());
    QFile file(cacheFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(song);
    file.close();
    // The song is already in the cache and no test server stands behind this address, so the
    // answer has to come from the file.
    registerSong(QStringLiteral("http://127.0.0.1:1/song"));
    // The end is the largest 64-bit number, so adding 1 to turn it into an exclusive end would
    // overflow. It is taken as no end instead, which gives 0-4095 of the 4096 bytes.
    const Fetched f = done(get(songUrl, "bytes=0-9223372036854775807"));
    EXPECT_EQ(f.status, 206);
    EXPECT_EQ(f.contentLength, "4096");
    EXPECT_EQ(f.contentRange, "bytes 0-4095/4096");
    EXPECT_EQ(f.body, song);
}

TEST_F(ProxyHttpServerTest, ARestartListensOnANewPortAndRegistersAgain)
{
    LogCapture log;
    TestHttpServer upstream;
    serveSong(upstream, songBytes(1024), Upstream{});
    registerSong(upstream.url(QStringLiteral("/song")).toString());
    EXPECT_TRUE(log.contains(QStringLiteral("代理服务已启动，端口号: ")));
    // Kept as a copy, because registering again overwrites songUrl.
    const QUrl old = songUrl;
    // After this the old address must not be answered. Nothing starts the proxy again by hand: the
    // next registration does it and hands out a new address.
    proxy->stop();
    EXPECT_FALSE(proxy->isStarted());
    EXPECT_TRUE(done(get(old)).failed);
    registerSong(upstream.url(QStringLiteral("/song")).toString());
    EXPECT_EQ(done(get(songUrl)).status, 200);
    // The key leaves out host, port and token, the parts that a restart may change, so one song
    // has the same key before and after. The question mark stays even though the query is empty.
    EXPECT_EQ(ProxyHttpServer::routeKey(songUrl), QStringLiteral("/id/s0?"));
}

// A reader that falls behind a running download by more than the buffer is served from the
// data file from then on: memory stays bounded, and every byte still arrives in order.
TEST(ProxyLiveForwarder, AReaderFarBehindIsServedFromTheFile)
{
    TempDir dir;
    // Byte 0 of the answer lies at offset 1000 of the file. If that offset were lost when the
    // forwarder turns to the file, the reader would get a run of b in the middle of the song.
    const QByteArray before(1000, 'b'); // bytes of the file that precede this answer
    // More than the buffer holds three times over, and no multiple of the chunk size, so the last
    // chunk is a short one.
    const QByteArray data = songBytes(3 * LiveForwarder::kMaxBuffered + 12345);
    const QString path = dir.write(QStringLiteral("s0.flac.part"), before + data);
    LiveForwarder forwarder(std::nullopt, path, before.size());
    constexpr qint64 chunk = 64 * 1024;
    qint64 pushed = 0;
    QByteArray read;
    // The reader takes the first two chunks, then stalls while the download goes on.
    for (; pushed < data.size(); pushed += chunk) {
        forwarder.push(data.mid(pushed, chunk));
        // A chunk has just been pushed, so next() has something to give and the optional can be
        // read without a check.
        if (pushed < 2 * chunk)
            read += *wait(forwarder.next());
        // A chunk is pushed whole, so the buffer may pass the limit by up to that one chunk, but
        // not by more.
        EXPECT_LE(forwarder.bufferedBytes(), LiveForwarder::kMaxBuffered + chunk);
    }
    EXPECT_TRUE(forwarder.readsFromFile());
    // Marks the end of the data. Without it the loop below would wait for more after the last
    // byte, as next() gives an empty optional only when the forwarder is closed and read out.
    forwarder.close();
    while (const std::optional<QByteArray> piece = wait(forwarder.next()))
        read += *piece;
    EXPECT_EQ(read.size(), data.size());
    EXPECT_EQ(sha256(read), sha256(data));
}

// The same reader far behind while the part file is written after the chunks are pushed: its
// reads from the file wait for the writer, and nothing is read before it is written.
TEST(ProxyLiveForwarder, AReaderFarBehindWaitsForTheWriter)
{
    TempDir dir;
    const QByteArray before(1000, 'b'); // bytes of the file that precede this answer
    const QByteArray data = songBytes(2 * LiveForwarder::kMaxBuffered + 4321);
    DiskGate disk;
    const std::shared_ptr<PartFileWriter> writer
        = PartFileWriter::create(dir.filePath(QStringLiteral("s0.flac.part")), disk.gate());
    // Queued like the song itself: with the gate shut, not even these first 1000 bytes are on
    // disk.
    writer->append(before);
    // With the writer as its fourth argument the forwarder can tell how far the file has been
    // written, which the file's path alone would not show.
    LiveForwarder forwarder(std::nullopt, writer->path(), before.size(), writer);
    constexpr qint64 chunk = 64 * 1024;
    for (qint64 pushed = 0; pushed < data.size(); pushed += chunk) {
        // Pushed before it is appended, so the forwarder knows of bytes that the writer has not
        // even been given yet.
        forwarder.push(data.mid(pushed, chunk));
        writer->append(data.mid(pushed, chunk));
    }
    EXPECT_TRUE(forwarder.readsFromFile());
    forwarder.close();
    writer->close();
    // The lambda captures nothing and takes the forwarder as a parameter, because the lambda
    // itself is gone after this statement while the coroutine still waits; parameters live on in
    // its frame.
    const auto read = start([](LiveForwarder *from) -> QCoro::Task<QByteArray> {
        QByteArray bytes;
        for (;;) {
            std::optional<QByteArray> piece = co_await from->next();
            if (!piece)
                co_return bytes;
            bytes += *piece;
        }
    }(&forwarder));
    // Gives the reader the chance to run as far as it can, so that the check after it shows a
    // reader held back and not one that has not started.
    settle();
    EXPECT_FALSE(read->done); // the disk holds nothing of it yet
    disk.release();
    ASSERT_TRUE(spinUntil([&] { return read->done; }));
    ASSERT_TRUE(read->value);
    EXPECT_EQ(read->value->size(), data.size());
    EXPECT_EQ(sha256(*read->value), sha256(data));
    // Waits for the writer to end, so the file is complete when it is read. close() came while the
    // chunks were still held at the gate, and they have to be written all the same.
    writer->join();
    QFile file(writer->path());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(sha256(file.readAll()), sha256(before + data));
}

// The body as the client got it: plain, or with its chunk framing taken off.
QByteArray bodyOfAnswer(const QByteArray &answer, bool chunked)
{
    // Without the blank line the head is not complete, and there is no body yet.
    const qsizetype end = answer.indexOf("\r\n\r\n");
    if (end < 0)
        return {};
    QByteArray rest = answer.mid(end + 4);
    if (!chunked)
        return rest;
    QByteArray body;
    // Takes one chunk per pass: for 5, hello and then 0, each followed by a line end, the first
    // pass adds hello and the second stops at size 0. It also stops at a size that is no hex
    // number and at a chunk that has not fully arrived, so the function can be used on a
    // half-received answer.
    for (;;) {
        const qsizetype line = rest.indexOf("\r\n");
        bool ok = false;
        const qsizetype size = line < 0 ? -1 : rest.left(line).toLongLong(&ok, 16);
        if (!ok || size <= 0 || rest.size() < line + 2 + size + 2)
            return body;
        body += rest.mid(line + 2, size);
        rest = rest.mid(line + 2 + size + 2);
    }
}

TEST(ProxyConnectionWrite, ALargeChunkStartsLeavingAtOnceAndArrivesWholeAndInOrder)
{
    // Three megabytes and a bit are meant to exceed what the sockets take at once, so the write
    // has to go on in later turns of the event loop.
    const QByteArray body = songBytes(3 * 1024 * 1024 + 123);
    for (const bool chunked : {false, true}) {
        SCOPED_TRACE(chunked ? "chunked" : "with a length");
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        QTcpSocket client;
        client.connectToHost(QHostAddress::LocalHost, server.serverPort());
        ASSERT_TRUE(client.waitForConnected(5000));
        ASSERT_TRUE(server.waitForNewConnection(5000));
        QPointer<ProxyConnection> connection(new ProxyConnection(server.nextPendingConnection()));
        QList<QPair<QByteArray, QByteArray>> headers;
        if (!chunked)
            headers.emplaceBack("content-length", QByteArray::number(body.size()));
        connection->writeHead(200, headers, chunked);

        // Empty while the write is running, then true or false as it returned. It is shared with
        // the coroutine, so neither has to outlive the other.
        auto outcome = std::make_shared<std::optional<bool>>();
        runDetached(connection.data(),
            [](QPointer<ProxyConnection> to, QByteArray bytes,
                std::shared_ptr<std::optional<bool>> sent) -> QCoro::Task<void> {
                *sent = co_await to->write(bytes);
            }(connection, body, outcome));
        // No turn of the loop yet: the head and the first bytes are already on their way.
        ASSERT_TRUE(client.waitForReadyRead(5000));
        // The wait above blocks on the client's socket without running the event loop. In the
        // chunked case bodyOfAnswer() counts complete chunks only, so the first one must be small
        // enough to have arrived whole by now.
        QByteArray received = client.readAll();
        EXPECT_TRUE(received.startsWith("HTTP/1.1 200 OK\r\n"));
        EXPECT_GT(bodyOfAnswer(received, chunked).size(), 0);

        QObject::connect(&client, &QTcpSocket::readyRead, [&] { received += client.readAll(); });
        ASSERT_TRUE(spinUntil([&] { return outcome->has_value(); }, 20000));
        EXPECT_TRUE(**outcome);
        // Comes after the write has returned: it ends a chunked body with the empty chunk and
        // closes the connection, which the client sees as its own disconnect.
        connection->finish();
        ASSERT_TRUE(
            spinUntil([&] { return client.state() == QAbstractSocket::UnconnectedState; }, 20000));
        received += client.readAll();
        if (chunked) {
            // The empty chunk tells the client that the body is complete and the connection was
            // not just lost.
            EXPECT_TRUE(received.endsWith("\r\n0\r\n\r\n"));
        }
        const QByteArray got = bodyOfAnswer(received, chunked);
        EXPECT_EQ(got.size(), body.size());
        EXPECT_EQ(sha256(got), sha256(body));
    }
}

TEST(ProxyRanges, TheFirstRangeOfAHeaderIsRead)
{
    struct Case
    {
        const char *value;
        std::optional<ByteRange> range;
    };
    // Only the first range counts, so 5-9,20- is read as 5-9, and a number without a dash is an
    // open range. The largest 64-bit number as an end means no end at all, while one less is kept
    // as it is and one more fails to parse. An unknown unit gives nothing, and the unit is matched
    // with its case.
    const Case cases[] = {
        {"bytes=100-", ByteRange{100, std::nullopt}},
        {"bytes=0-499", ByteRange{0, 499}},
        {"bytes=5-9,20-", ByteRange{5, 9}},
        {"bytes=7", ByteRange{7, std::nullopt}},
        {"bytes=9-5", std::nullopt}, // ends before it starts
        {"bytes=0-9223372036854775807", ByteRange{0, std::nullopt}}, // past every body
        {"bytes=0-9223372036854775806", ByteRange{0, 9223372036854775806}},
        {"bytes=0-9223372036854775808", std::nullopt}, // no 64-bit number
        {"Bytes=1-", std::nullopt},
        {"items=1-2", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(parseRangeHeader(c.value), c.range) << c.value;
    // The second number is the last byte and not a count: 1000 bytes end at 999. A total that is
    // not known is written as a star.
    EXPECT_EQ(contentRangeText(0, 999, 1000), "bytes 0-999/1000");
    EXPECT_EQ(contentRangeText(5, 9, std::nullopt), "bytes 5-9/*");
}

} // namespace
