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
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Seconds from the request to its first body bytes; the reply is then dropped.
double firstByte(QNetworkAccessManager &network, const QUrl &url)
{
    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(url)));
    const bool arrived
        = spinUntil([&] { return reply->bytesAvailable() > 0 || reply->isFinished(); }, 10000);
    const double seconds = clock.nsecsElapsed() / 1e9;
    reply->abort();
    return arrived ? seconds : 10.0;
}

struct Upstream
{
    Upstream()
    {
        const QByteArray body(4 * 1024 * 1024, 'x');
        server.on(QStringLiteral("/song"), TestHttpServer::Response{200, body, "audio/flac", {}});
    }
    TestHttpServer server;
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
    QNetworkAccessManager network;
    Times times;
    for (auto _ : state)
        times.add(state, firstByte(network, upstream.server.url(QStringLiteral("/song"))));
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
    QNetworkAccessManager network;
    ProxyHttpServer proxy;
    Times times;
    int n = 0;
    for (auto _ : state) {
        // A song not cached yet: the proxy fetches it from the upstream.
        auto source
            = ProxyStreamSource::create(upstream.server.url(QStringLiteral("/song")).toString(),
                QStringLiteral("s%1").arg(n), dir.filePath(QStringLiteral("songs/s%1.flac").arg(n)),
                [](const QString &, const QString &) {});
        ++n;
        const QUrl url = proxy.registerStarted(source);
        times.add(state, firstByte(network, url));
        source->shutdown();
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
