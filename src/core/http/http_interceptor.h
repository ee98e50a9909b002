#pragma once

#include "core/async/async_primitives.h"
#include "core/http/http_failure.h"

#include <QCoroTask>

#include <variant>

// What a request hook decided: go on with (possibly changed) options, answer the request with a
// response, or fail it. Resolving or rejecting ends the request there.
struct RequestAction
{
    std::variant<HttpRequestOptions, HttpResponse, HttpFailure> outcome;
    static RequestAction next(HttpRequestOptions options) { return {std::move(options)}; }
    static RequestAction resolve(HttpResponse response) { return {std::move(response)}; }
    static RequestAction reject(HttpFailure failure) { return {std::move(failure)}; }
};

// What a response hook decided: go on with the response, or turn it into a failure that ends
// the request.
struct ResponseAction
{
    std::variant<HttpResponse, HttpFailure> outcome;
    static ResponseAction next(HttpResponse response) { return {std::move(response)}; }
    static ResponseAction reject(HttpFailure failure) { return {std::move(failure)}; }
};

// What an error hook decided: pass the failure on to the next interceptor, answer the request
// with a response, or end it with this failure.
struct ErrorAction
{
    enum class Kind { next, resolve, reject };
    Kind kind = Kind::next;
    std::optional<HttpResponse> response;
    std::optional<HttpFailure> failure;
    static ErrorAction next(HttpFailure failure) { return {Kind::next, {}, std::move(failure)}; }
    static ErrorAction resolve(HttpResponse response)
    {
        return {Kind::resolve, std::move(response), {}};
    }
    static ErrorAction reject(HttpFailure failure)
    {
        return {Kind::reject, {}, std::move(failure)};
    }
};

// One link of a client's interceptor chain. Requests pass the links in order before they are
// sent; answers pass them in order afterwards, successes through `onResponse`, failures through
// `onError`. The default hooks pass everything on unchanged.
class HttpInterceptor
{
public:
    virtual ~HttpInterceptor();

    virtual QCoro::Task<RequestAction> onRequest(HttpRequestOptions options);
    virtual QCoro::Task<ResponseAction> onResponse(HttpResponse response);
    virtual QCoro::Task<ErrorAction> onError(HttpFailure failure);

    // The client runs each stage through these; a queued interceptor waits its turn here.
    QCoro::Task<RequestAction> runRequest(HttpRequestOptions options);
    QCoro::Task<ResponseAction> runResponse(HttpResponse response);
    QCoro::Task<ErrorAction> runError(HttpFailure failure);

protected:
    explicit HttpInterceptor(bool queued = false)
        : m_queued(queued)
    {
    }

private:
    bool m_queued;
    AsyncMutex m_requestQueue;
    AsyncMutex m_responseQueue;
    AsyncMutex m_errorQueue;
};

// An interceptor that handles one call per stage at a time, in arrival order: the next failure
// reaches `onError` only after the previous one was passed on, resolved or rejected.
class QueuedHttpInterceptor : public HttpInterceptor
{
protected:
    QueuedHttpInterceptor()
        : HttpInterceptor(true)
    {
    }
};
