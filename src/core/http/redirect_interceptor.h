#pragma once

#include "core/http/http_request_client.h"

// Follows the redirects that service requests get back as failures, through the client that has
// no chain. At most five follow-ups; credentials stay behind when the origin changes, and a step
// down from https to http is refused.
class RedirectInterceptor : public HttpInterceptor
{
public:
    explicit RedirectInterceptor(std::shared_ptr<HttpRequestClient> followUpClient);

    QCoro::Task<ErrorAction> onError(HttpFailure failure) override;

    static constexpr int maximumFollowUps = 5;

private:
    std::shared_ptr<HttpRequestClient> m_client;
};

// The options of a follow-up to `location` (the value of a Location header) for `request`.
// Nullopt when the redirect steps down from https to http.
std::optional<HttpRequestOptions> redirectedOptions(
    const HttpRequestOptions &request, const QString &location);
