#pragma once

#include "core/async/async_primitives.h"
#include "core/http/shared_http_client.h"
#include "core/util/current_instance.h"
#include "core/util/qt_timer.h"

#include <chrono>

// Holds the shared client. A recreation drops the old client's connections and starts a new
// client with none; requests running on the old client finish. Callers that ask during a
// recreation wait for its new client.
class HttpClientHolder
{
public:
    using ClientFactory = std::function<QCoro::Task<std::shared_ptr<SharedHttpClient>>(
        QString userAgent, QList<std::shared_ptr<HttpInterceptor>> interceptors)>;

    static constexpr std::chrono::seconds recreationInterval{30};

    HttpClientHolder();
    ~HttpClientHolder();

    // The holder that the app's owner registered.
    static HttpClientHolder &instance() { return CurrentInstance<HttpClientHolder>::get(); }
    static HttpClientHolder *&currentSlot();

    QCoro::Task<> init(QList<std::shared_ptr<HttpInterceptor>> interceptors, QString userAgent);
    // Recreates the client on every tick of `timer` (every 30 seconds by default).
    void startPeriodicRecreation(std::unique_ptr<Timer> timer = std::make_unique<QtTimer>());
    // Recreations run one after another, so each disposes the client the previous one made.
    QCoro::Task<> recreate();
    // The app entered or left the paused state: recreate on a change only.
    void setPaused(bool paused);

    // The current client at once, or the replacement once a running recreation has it.
    QCoro::Task<std::shared_ptr<SharedHttpClient>> client();
    bool isRebuilding() const { return m_rebuild != nullptr; }
    const QString &userAgent() const { return m_userAgent; }

    // Tests: how clients are made (the default builds a SharedHttpClient).
    void setClientFactory(ClientFactory factory) { m_factory = std::move(factory); }

private:
    QString m_userAgent;
    QList<std::shared_ptr<HttpInterceptor>> m_interceptors;
    std::shared_ptr<SharedHttpClient> m_client;
    std::shared_ptr<AsyncCompletion<std::shared_ptr<SharedHttpClient>>> m_rebuild;
    AsyncMutex m_recreating;
    ClientFactory m_factory;
    std::unique_ptr<Timer> m_timer;
    int m_queuedRecreations = 0;
    bool m_paused = false;
};

// The shared client for one request or download; ask again for the next one.
QCoro::Task<std::shared_ptr<SharedHttpClient>> sharedHttpClient();

// "tonvale/<version> (Macintosh)".
QString appUserAgent(const QString &version);
