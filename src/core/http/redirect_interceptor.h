#pragma once

#include "core/http/http_request_client.h"

// Follows the redirects that service requests get back as failures, through the client that has
// no chain. At most five follow-ups; credentials stay behind when the origin changes, and a step
// down from https to http is refused. A request with a body goes to another origin only as a
// GET without it (301, 302, 303); a 307 or 308 there is refused.
class RedirectInterceptor : public HttpInterceptor
{
public:
    explicit RedirectInterceptor(std::shared_ptr<HttpRequestClient> followUpClient);

    QCoro::Task<ErrorAction> onError(HttpFailure failure) override;

    static constexpr int maximumFollowUps = 5;

private:
    std::shared_ptr<HttpRequestClient> m_client;
};

// The follow-up of a redirect, or why there is none.
struct RedirectFollowUp
{
    std::optional<HttpRequestOptions> options;
    QString refusal;
};

// The follow-up to `location` (the value of a Location header) of a `status` answer to
// `request`. None when the redirect steps down from https to http, or when it would carry the
// request's body to another origin unchanged (307, 308).
RedirectFollowUp redirectedOptions(
    const HttpRequestOptions &request, int status, const QString &location);
