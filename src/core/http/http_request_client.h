#pragma once

#include "core/http/http_interceptor.h"
#include "core/util/time_source.h"

#include <QList>

#include <functional>
#include <memory>

class QNetworkAccessManager;

// The request library of the service calls: base options shared by the requests of one client,
// an interceptor chain, and error statuses (anything outside 2xx, redirects included) reported
// as `HttpFailure`s of kind badResponse that carry the answer. Qt's own redirect following and
// its cookie jar are off: redirects go through the redirect interceptor, and sessions are the
// services' business.
//
// Requests throw `HttpFailure`. A request keeps running when the client is closed or destroyed
// meanwhile; the connections go once the last request has ended.
class HttpRequestClient
{
public:
    using ProxyFunction = std::function<QString()>;

    explicit HttpRequestClient(HttpBaseOptions options = {});
    ~HttpRequestClient();
    HttpRequestClient(const HttpRequestClient &) = delete;
    HttpRequestClient &operator=(const HttpRequestClient &) = delete;

    HttpBaseOptions &options() { return m_options; }
    const HttpBaseOptions &options() const { return m_options; }

    void addInterceptor(std::shared_ptr<HttpInterceptor> interceptor);
    const QList<std::shared_ptr<HttpInterceptor>> &interceptors() const { return m_interceptors; }
    // Asked before every request for a proxy rule text (see proxyRule).
    void setProxyFunction(ProxyFunction proxy) { m_proxy = std::move(proxy); }
    void setTimers(std::shared_ptr<TimeSource> timers) { m_timers = std::move(timers); }

    // The options of `request` over this client's base options.
    HttpRequestOptions merged(HttpRequestOptions request) const;

    // A request with this client's base options under it, through the chain.
    QCoro::Task<HttpResponse> request(HttpRequestOptions options);
    QCoro::Task<HttpResponse> get(
        QString path, HttpQuery query = {}, HttpHeaders headers = {}, QVariantMap extra = {});
    QCoro::Task<HttpResponse> post(QString path, HttpBody body, HttpQuery query = {},
        HttpHeaders headers = {}, QVariantMap extra = {});
    // Options that are complete already (a copy taken from another request), through the chain
    // but without this client's base options: follow-ups and repeats use it.
    QCoro::Task<HttpResponse> send(HttpRequestOptions options);

    // New requests fail from now on; running ones finish.
    void close();
    // The same, and the running requests end now, failing as cancelled: their owner goes.
    void closeAndAbort();
    bool isClosed() const { return !m_network; }

private:
    HttpBaseOptions m_options;
    QList<std::shared_ptr<HttpInterceptor>> m_interceptors;
    ProxyFunction m_proxy;
    std::shared_ptr<TimeSource> m_timers;
    std::shared_ptr<QNetworkAccessManager> m_network;
};
