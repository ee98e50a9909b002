#pragma once

#include "core/http/http_request_client.h"

// Renews the session of a service request that the server refused with 401 and sends the
// request again once, through the client that has no chain.
//
// Queued: 401s are handled one after another. When several requests were sent with the same
// stale credential, the first one renews it; the others are repeated with the renewed headers
// without another login.
class TokenRefreshInterceptor : public QueuedHttpInterceptor
{
public:
    using ReloginNotice = std::function<void()>;

    TokenRefreshInterceptor(
        std::shared_ptr<HttpRequestClient> repeatClient, ReloginNotice reloginNotice = {});

    void setReloginNotice(ReloginNotice notice) { m_reloginNotice = std::move(notice); }

    QCoro::Task<ErrorAction> onError(HttpFailure failure) override;

private:
    struct Renewal
    {
        QVariant staleCredential;
        HttpHeaders headers;
    };

    std::shared_ptr<HttpRequestClient> m_client;
    ReloginNotice m_reloginNotice;
    std::optional<Renewal> m_lastRenewal;
};
