#include "core/http/http_client_holder.h"

#include "core/async/detached.h"
#include "core/async/error_text.h"
#include "core/log/app_logger.h"

namespace {

QCoro::Task<std::shared_ptr<SharedHttpClient>> createClient(
    QString userAgent, QList<std::shared_ptr<HttpInterceptor>> interceptors)
{
    co_return std::make_shared<SharedHttpClient>(userAgent, interceptors);
}

} // namespace

HttpClientHolder::HttpClientHolder()
    : m_factory(createClient)
{
}

HttpClientHolder::~HttpClientHolder() = default;

HttpClientHolder *&HttpClientHolder::currentSlot()
{
    static HttpClientHolder *current = nullptr;
    return current;
}

QCoro::Task<> HttpClientHolder::init(
    QList<std::shared_ptr<HttpInterceptor>> interceptors, QString userAgent)
{
    m_interceptors = std::move(interceptors);
    m_userAgent = std::move(userAgent);
    m_client = co_await m_factory(m_userAgent, m_interceptors);
}

void HttpClientHolder::startPeriodicRecreation(std::unique_ptr<Timer> timer)
{
    m_timer = std::move(timer);
    m_timer->startRepeating(recreationInterval, [this] { runDetached(nullptr, recreate()); });
}

QCoro::Task<> HttpClientHolder::recreate()
{
    // From here on callers wait for a replacement. Recreations run one after another, and the
    // waiters are released only by the last one queued, so nobody gets a client that the next
    // recreation is about to dispose.
    if (!m_rebuild)
        m_rebuild = AsyncCompletion<std::shared_ptr<SharedHttpClient>>::create();
    ++m_queuedRecreations;
    const auto guard = co_await m_recreating.lock();
    --m_queuedRecreations;

    // The new client is made before the old one goes, so a failed creation leaves the old client
    // working for the callers that waited.
    std::shared_ptr<SharedHttpClient> fresh;
    QString error;
    try {
        fresh = co_await m_factory(m_userAgent, m_interceptors);
    } catch (...) {
        error = errorText(std::current_exception());
    }
    if (fresh) {
        const auto old = std::exchange(m_client, fresh);
        if (old && !old->isDisposed())
            old->dispose();
    } else {
        logWarning(QStringLiteral("HttpClientHolder"),
            QStringLiteral("Creating the HTTP client failed: ") + error);
    }
    if (m_queuedRecreations == 0 && m_rebuild)
        std::exchange(m_rebuild, nullptr)->complete(m_client);
}

void HttpClientHolder::setPaused(bool paused)
{
    if (paused == m_paused)
        return;
    m_paused = paused;
    runDetached(nullptr, recreate());
}

QCoro::Task<std::shared_ptr<SharedHttpClient>> HttpClientHolder::client()
{
    if (m_rebuild)
        co_return co_await wait(m_rebuild);
    // QCoro 0.8's return_value moves from any lvalue it is given, members too: hand it a copy.
    std::shared_ptr<SharedHttpClient> current = m_client;
    co_return current;
}

QCoro::Task<std::shared_ptr<SharedHttpClient>> sharedHttpClient()
{
    return HttpClientHolder::instance().client();
}

QString appUserAgent(const QString &version)
{
    return QStringLiteral("tonvale/") + version + QStringLiteral(" (Macintosh)");
}
