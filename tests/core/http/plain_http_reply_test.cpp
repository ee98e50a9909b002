/*
 * Exercises PlainHttpReply over real loopback sockets, first directly and then through
 * SharedHttpClient. RawAnswerServer plays back fixed bytes, so a test decides the exact framing
 * and whether the connection closes; readWhole drains the reply while events run and copies the
 * outcome into a PlainRead for the checks. The server lives on the test's own thread, so it
 * answers only while events are being processed. The canServe rules are checked apart from that,
 * without a reply being made.
 */
#include "core/http/plain_http_reply.h"
#include "core/http/shared_http_client.h"

#include "http_test_helpers.h"

#include <QNetworkProxy>

namespace {

// Answers the first request of each connection with `answer` as it stands, then closes the
// connection or (`keepOpen`) leaves it open, as a keep-alive server would.
class RawAnswerServer
{
public:
    RawAnswerServer(QByteArray answer, bool keepOpen)
    {
        // Port 0 lets the system pick a free port; url() reads it back, so it is valid only once
        // this call has succeeded.
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(
            &m_server, &QTcpServer::newConnection, &m_server, [this, answer, keepOpen] {
                while (QTcpSocket *s = m_server.nextPendingConnection()) {
                    // The head may arrive in several reads, so the bytes are gathered per
                    // connection until the blank line shows up. The lambda's copy of the pointer
                    // keeps the buffer alive.
                    auto request = std::make_shared<QByteArray>();
                    QObject::connect(
                        s, &QTcpSocket::readyRead, s, [this, s, request, answer, keepOpen] {
                            request->append(s->readAll());
                            // m_request belongs to the server, not to the connection: once it is
                            // filled, later requests on any connection get no answer. A test that
                            // needs another answer makes another server.
                            if (!request->contains("\r\n\r\n") || !m_request.isEmpty())
                                return;
                            m_request = *request;
                            s->write(answer);
                            // disconnectFromHost() lets the written bytes go out before it closes,
                            // so the client sees the whole answer and then the end. With an empty
                            // answer it sees only the close.
                            if (!keepOpen)
                                s->disconnectFromHost();
                        });
                }
            });
    }
    QUrl url(const QString &path = QStringLiteral("/song")) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }
    const QByteArray &request() const { return m_request; }

private:
    QTcpServer m_server;
    QByteArray m_request;
};

// The outcome of one reply, copied out once it has ended. An empty `error` means success; `body`
// may hold bytes that arrived before a failure.
struct PlainRead
{
    int status = 0;
    QByteArray body;
    std::optional<QString> error;
    bool connectionFailed = false;
    PlainHttpReply::Headers headers;
};

// Reads the whole answer as a stream reader does: whatever is there after each signal.
PlainRead readWhole(PlainHttpReply &reply)
{
    PlainRead read;
    // The predicate has a side effect on purpose: each pass takes what has arrived, and it ends
    // only when the reply is finished and nothing is left to read. EXPECT is used because ASSERT
    // cannot return from a function with a result; on a timeout the test fails and the partial
    // read is still returned.
    EXPECT_TRUE(spinUntil(
        [&] {
            read.body += reply.readAll();
            return reply.isFinished() && reply.bytesAvailable() == 0;
        },
        10000));
    read.status = reply.statusCode();
    read.error = reply.error();
    read.connectionFailed = reply.failedToConnect();
    read.headers = reply.headers();
    return read;
}

// Gives the first value whose name matches in any case. A missing header and an empty one look the
// same to the caller.
QByteArray plainHeaderOf(const PlainHttpReply::Headers &headers, const QByteArray &name)
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

} // namespace

// Every framing a server uses ends the body where it ends, whether or not the server closes;
// a body cut short or framed wrongly is an error, never a shorter body taken for whole.
TEST(PlainHttpReply, ABodyEndsWhereItsFramingSaysAndACutOneFails)
{
    struct Case
    {
        const char *name;
        QByteArray answer;
        bool keepOpen;
        // Compared only when `fails` is false, so in the failing rows this value has no effect.
        int status;
        QByteArray body; // expected when `fails` is false
        bool fails;
    };
    // Stops before the blank line, so that a row can add its own framing header and then end the
    // head.
    const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: audio/flac\r\n";
    // In the rows that keep the connection open, the reply must finish from the framing alone, or
    // readWhole times out. A length of 3 before "hello" gives "hel" and leaves the other two bytes
    // out. In the first chunked row "5;x=1" counts five bytes, the next chunk adds "!", and the
    // zero chunk with its trailer ends the body as "hello!". The endless head exceeds kMaxHeadSize
    // by its h's alone, so the size has to fail it, since no close ever comes.
    const Case cases[] = {
        {"length, connection kept open", head + "Content-Length: 5\r\n\r\nhello", true, 200,
            "hello", false},
        {"length, more bytes after it", head + "Content-Length: 3\r\n\r\nhello", true, 200, "hel",
            false},
        {"length cut by the close", head + "Content-Length: 9\r\n\r\nhello", false, 200, {}, true},
        {"chunked with an extension and a trailer",
            head
                + "Transfer-Encoding: chunked\r\n\r\n5;x=1\r\nhello\r\n1\r\n!\r\n0\r\nX-T: "
                  "1\r\n\r\n",
            true, 200, "hello!", false},
        {"chunked cut at a chunk boundary",
            head + "Transfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n", false, 200, {}, true},
        {"chunked cut inside a chunk", head + "Transfer-Encoding: chunked\r\n\r\n9\r\nhello", false,
            200, {}, true},
        {"chunked with a size that is no number",
            head + "Transfer-Encoding: chunked\r\n\r\nzz\r\nhello\r\n0\r\n\r\n", true, 200, {},
            true},
        {"no length: the close ends it", "HTTP/1.0 200 OK\r\n\r\nuntil the end", false, 200,
            "until the end", false},
        {"an interim answer first",
            "HTTP/1.1 100 Continue\r\n\r\n" + head + "Content-Length: 2\r\n\r\nok", true, 200, "ok",
            false},
        {"bare line feeds", "HTTP/1.1 206 Partial\nContent-Length: 2\n\nok", true, 206, "ok",
            false},
        {"no content", "HTTP/1.1 204 No Content\r\n\r\n", true, 204, "", false},
        {"no HTTP answer", "SSH-2.0-OpenSSH_9.2\r\n\r\n", true, 0, {}, true},
        {"a length that is no number", head + "Content-Length: many\r\n\r\nhello", true, 0, {},
            true},
        {"a head without end", head + QByteArray(PlainHttpReply::kMaxHeadSize + 10, 'h'), true, 0,
            {}, true},
        {"closed before answering", {}, false, 0, {}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RawAnswerServer server(c.answer, c.keepOpen);
        PlainHttpReply reply(server.url(), {}, QStringLiteral("tonvale/test"), 1 << 20);
        const PlainRead read = readWhole(reply);
        // Only the error is checked for a failing row, because a stream reader may already have
        // been handed part of the body when the cut is noticed.
        EXPECT_EQ(read.error.has_value(), c.fails) << read.error.value_or(QString()).toStdString();
        if (!c.fails) {
            EXPECT_EQ(read.status, c.status);
            EXPECT_EQ(read.body, c.body);
        }
    }
}

// What goes out is one well-formed request with the caller's headers; what comes back keeps
// the server's headers, a repeated one joined as the network access manager joins it.
TEST(PlainHttpReply, TheRequestCarriesTheHeadersAndTheAnswersHeadersAreKept)
{
    // The two tags differ in case and have another header between them, so joining them as "a, b"
    // needs a lookup over all names seen so far, in order of arrival.
    RawAnswerServer server("HTTP/1.1 200 OK\r\nX-Tag: a\r\nContent-Length: 2\r\nx-tag: b\r\n"
                           "Content-Type: audio/ogg\r\n\r\nok",
        true);
    QUrl url = server.url(QStringLiteral("/rest/stream"));
    // The escaped space must go out still escaped: a bare one would split the request line in the
    // wrong place.
    url.setQuery(QStringLiteral("id=a%20b&u=x"));
    PlainHttpReply reply(url, {{"Range", "bytes=10-"}}, QStringLiteral("tonvale/1.0"), 1 << 20);
    const PlainRead read = readWhole(reply);
    ASSERT_FALSE(read.error);
    EXPECT_EQ(plainHeaderOf(read.headers, "x-tag"), "a, b");
    EXPECT_EQ(plainHeaderOf(read.headers, "content-type"), "audio/ogg");
    // Splitting at the line feed leaves the carriage return on the line, hence the "\r" in the
    // expected text.
    const QList<QByteArray> lines = server.request().split('\n');
    EXPECT_EQ(lines.first(), "GET /rest/stream?id=a%20b&u=x HTTP/1.1\r");
    const QByteArray request = server.request();
    // The line breaks on both sides make this match a whole header line, not the tail of a longer
    // name or the start of a longer port.
    EXPECT_TRUE(request.contains(
        QByteArray("\r\nHost: 127.0.0.1:" + QByteArray::number(url.port()) + "\r\n")));
    EXPECT_TRUE(request.contains("\r\nUser-Agent: tonvale/1.0\r\n"));
    EXPECT_TRUE(request.contains("\r\nRange: bytes=10-\r\n"));
    // The blank line must be the very end of the request: a GET sends nothing after its head.
    EXPECT_TRUE(request.endsWith("\r\nConnection: close\r\n\r\n"));
}

TEST(PlainHttpReply, ARefusedConnectionFailsAsAConnectionError)
{
    quint16 port = 0;
    {
        // Listening and then leaving the scope yields a port that was free a moment ago and has no
        // listener now, which a fixed number could not promise.
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        port = closed.serverPort();
    }
    PlainHttpReply reply(QUrl(QStringLiteral("http://127.0.0.1:%1/song").arg(port)), {}, {}, 1024);
    const PlainRead read = readWhole(reply);
    EXPECT_TRUE(read.error);
    // failedToConnect() tells this failure apart from the general error().
    EXPECT_TRUE(read.connectionFailed);
}

// Only what this reply can do as the network access manager would goes this way.
TEST(PlainHttpReply, OnlyPlainDirectRequestsWithSimpleHeadersCanBeServed)
{
    struct Case
    {
        const char *name;
        QString url;
        PlainHttpReply::Headers headers;
        bool served;
    };
    // The refused headers would change the request's meaning if written out: the line break would
    // start a second header, "X:A" with "1" would read as header X with the value "A: 1", and a
    // second Host would contradict the one the reply writes.
    const Case cases[] = {
        {"plain http", "http://127.0.0.1:4533/rest/stream?id=1", {{"Range", "bytes=0-"}}, true},
        {"a name", "http://music.example:80/a", {}, true},
        {"https", "https://127.0.0.1/a", {}, false},
        {"credentials in the address", "http://user:pw@127.0.0.1/a", {}, false},
        {"no host", "http:///a", {}, false},
        {"a header over two lines", "http://127.0.0.1/a", {{"X-A", "1\r\nX-B: 2"}}, false},
        {"a header of the reply's own", "http://127.0.0.1/a", {{"Host", "other"}}, false},
        {"a name with a colon", "http://127.0.0.1/a", {{"X:A", "1"}}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PlainHttpReply::canServe(QUrl(c.url), c.headers), c.served);
    }
    // An application-wide proxy is what the network access manager would use for a server
    // (not for the loopback): so is it here.
    QNetworkProxy::setApplicationProxy(
        QNetworkProxy(QNetworkProxy::HttpProxy, QStringLiteral("127.0.0.1"), 3128));
    EXPECT_FALSE(PlainHttpReply::canServe(QUrl(QStringLiteral("http://music.example/a")), {}));
    // The proxy setting is process-wide and would reach later tests. The check above is an EXPECT,
    // so this line runs even when it fails.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

// Through the shared client: the same answers and failures as the network access manager's
// stream, a buffer that stops the server, and a cancel that ends the stream.
TEST(SharedHttpClientStream, APlainStreamOnTheSocketAnswersAsTheNetworkOneDoes)
{
    constexpr qint64 cap = HttpByteStream::bufferBytes;
    // Three buffers' worth, so the body cannot fit and the stream cannot finish until the reader
    // takes something.
    const QByteArray body(3 * cap, 'x');
    TestHttpServer server;
    server.on("/song", TestHttpServer::Response{200, body, "audio/flac", {}});
    server.on("/nope", TestHttpServer::Response{403, "denied", "text/plain", {}});
    SharedHttpClient client(QStringLiteral("tonvale/1.0.0 (Macintosh)"), {});

    const auto plain = HttpStreamRoute::socketWhenPlain;
    auto stream = wait(client.getStream(server.url("/song").toString(), {}, {}, plain));
    EXPECT_EQ(stream->statusCode(), 200);
    // Filling up to at least the cap here and staying at or below it afterwards pins the buffer at
    // exactly the cap.
    ASSERT_TRUE(spinUntil([&] { return stream->bufferedBytes() >= cap; }));
    // The reader takes nothing: the server is held back at the buffer.
    QElapsedTimer running;
    running.start();
    // Events must run during the wait: without them no byte could arrive, and the check below
    // would pass without proving anything.
    while (running.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_LE(stream->bufferedBytes(), cap);
    qint64 total = 0;
    // Taking chunks makes room, so the held-back server goes on; the total shows that nothing was
    // lost in the pause.
    while (auto chunk = wait(stream->nextChunk()))
        total += chunk->size();
    EXPECT_EQ(total, body.size());
    EXPECT_EQ(server.requests().first().header("User-Agent"), "tonvale/1.0.0 (Macintosh)");

    // The lambda turns getStream into the task type failureOf takes. It captures by reference and
    // is a temporary, which works because failureOf waits for the task within the same expression.
    const HttpFailure refused = failureOf([&]() -> QCoro::Task<HttpResponse> {
        co_await client.getStream(server.url("/nope").toString(), {}, {}, plain);
        co_return HttpResponse{};
    }());
    EXPECT_EQ(refused.kind, HttpFailureKind::badResponse);
    EXPECT_EQ(refused.statusCode(), 403);
    ASSERT_TRUE(refused.response);
    EXPECT_EQ(refused.response->body, "denied");

    auto token = std::make_shared<HttpCancelToken>();
    auto cancelled = wait(client.getStream(server.url("/song").toString(), {}, token, plain));
    // The stream is already open and its body unread, so the cancel has to surface from
    // nextChunk(), possibly after chunks that were buffered before.
    token->cancel();
    const HttpFailure stopped = failureOf([&]() -> QCoro::Task<HttpResponse> {
        while (co_await cancelled->nextChunk()) { }
        co_return HttpResponse{};
    }());
    EXPECT_EQ(stopped.kind, HttpFailureKind::cancel);
}
