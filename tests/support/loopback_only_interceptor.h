#pragma once

#include "core/http/http_interceptor.h"

#include <QHostAddress>

// The first link of a test client's chain: a request to any host but this machine fails before
// it is sent, so no test can send traffic out (the QuickConnect service's real global host, an
// address from a server answer).
class LoopbackOnlyInterceptor : public HttpInterceptor
{
public:
    static bool isLoopback(const QString &host)
    {
        return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0
            || QHostAddress(host).isLoopback();
    }

    QCoro::Task<RequestAction> onRequest(HttpRequestOptions options) override
    {
        const QString host = options.uri().host();
        if (isLoopback(host))
            co_return RequestAction::next(std::move(options));
        HttpFailure failure;
        failure.kind = HttpFailureKind::connectionError;
        failure.request = options;
        failure.message = QStringLiteral("tests reach loopback hosts only, not ") + host;
        co_return RequestAction::reject(std::move(failure));
    }
};
