// Time to the first byte of a song fetched through the streaming proxy, beside the same
// loopback upstream fetched directly in the same run.
#include "playback/proxy/proxy_http_server.h"
#include "playback/proxy/proxy_stream_source.h"

#include "support/app_parts.h"
#include "support/coro.h"
#include "support/loopback_only_interceptor.h"
#include "support/temp_dir.h"
#include "support/test_http_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Seconds from the connect to the first body bytes, read as a player reads them: on a thread
// of its own, over a plain socket, so that the time a reply would spend waiting for this
// thread's loop is not counted for one fetch and not the other. The loop here keeps running
// (the proxy works on it) until the reader is done; the connection is then dropped.
double firstByte(const QUrl &url)
{
    std::atomic<bool> done{false};
    double seconds = 10.0;
    std::thread reader([&] {
        QElapsedTimer clock;
        clock.start();
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(url.port()));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int on = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
            const QByteArray request = "GET " + url.path(QUrl::FullyEncoded).toLatin1()
                + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: */*\r\n\r\n";
            if (::send(fd, request.constData(), size_t(request.size()), 0) == request.size()) {
                QByteArray received;
                char buffer[64 * 1024];
                for (;;) {
                    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                    if (n <= 0)
                        break;
                    received.append(buffer, n);
                    const qsizetype head = received.indexOf("\r\n\r\n");
                    if (head >= 0 && received.size() > head + 4) {
                        seconds = clock.nsecsElapsed() / 1e9;
                        break;
                    }
                }
            }
        }
        ::close(fd);
        done = true;
    });
    spinUntil([&] { return done.load(); }, 10000);
    reader.join();
    return seconds;
}

// Lets what the last fetch left behind (a dropped reply, a stopped download) finish before the
// next one is timed: each fetch is the first request of a song, not one racing the last.
void settle()
{
    QEventLoop loop;
    QTimer::singleShot(20, &loop, &QEventLoop::quit);
    loop.exec();
}

// The upstream answers on a thread of its own, as a server does in a process of its own:
// its sending of the body takes no turns of the loop the proxy and the client run on.
class Upstream
{
public:
    Upstream()
    {
        m_thread.start();
        m_context.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_context,
            [this] {
                m_server = std::make_unique<TestHttpServer>();
                const QByteArray body(4 * 1024 * 1024, 'x');
                m_server->on(
                    QStringLiteral("/song"), TestHttpServer::Response{200, body, "audio/flac", {}});
                m_url = m_server->url(QStringLiteral("/song"));
            },
            Qt::BlockingQueuedConnection);
    }
    ~Upstream()
    {
        QMetaObject::invokeMethod(
            &m_context, [this] { m_server.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    QUrl url() const { return m_url; }

private:
    QThread m_thread;
    QObject m_context;
    std::unique_ptr<TestHttpServer> m_server;
    QUrl m_url;
};

// The median of a run's times, in milliseconds, as the counter "median_ms".
struct Times
{
    std::vector<double> seconds;
    void add(benchmark::State &state, double value)
    {
        seconds.push_back(value);
        state.SetIterationTime(value);
    }
    void report(benchmark::State &state)
    {
        std::sort(seconds.begin(), seconds.end());
        if (!seconds.empty())
            state.counters["median_ms"] = seconds[seconds.size() / 2] * 1000;
    }
};

void BM_DirectFirstByte(benchmark::State &state)
{
    Upstream upstream;
    Times times;
    for (auto _ : state) {
        times.add(state, firstByte(upstream.url()));
        settle(); // not counted: the iteration time is the measured first byte
    }
    times.report(state);
}
BENCHMARK(BM_DirectFirstByte)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_ProxyFirstByte(benchmark::State &state)
{
    HttpParts http;
    QList<std::shared_ptr<HttpInterceptor>> interceptors;
    interceptors << std::make_shared<LoopbackOnlyInterceptor>();
    wait(http->init(interceptors, QStringLiteral("tonvale/bench")));
    Upstream upstream;
    TempDir dir;
    ProxyHttpServer proxy;
    Times times;
    int n = 0;
    for (auto _ : state) {
        // A song not cached yet: the proxy fetches it from the upstream.
        auto source = ProxyStreamSource::create(upstream.url().toString(),
            QStringLiteral("s%1").arg(n), dir.filePath(QStringLiteral("songs/s%1.flac").arg(n)),
            [](const QString &, const QString &) {});
        ++n;
        const QUrl url = proxy.registerStarted(source);
        times.add(state, firstByte(url));
        source->shutdown();
        settle(); // not counted: the iteration time is the measured first byte
    }
    times.report(state);
}
BENCHMARK(BM_ProxyFirstByte)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
