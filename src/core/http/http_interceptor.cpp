/*
 * Supplies the pass-through hooks and the run methods that lead to them. An unqueued interceptor
 * calls its hook directly; a queued one first takes the mutex of that stage.
 */
#include "core/http/http_interceptor.h"

HttpInterceptor::~HttpInterceptor() = default;

QCoro::Task<RequestAction> HttpInterceptor::onRequest(HttpRequestOptions options)
{
    co_return RequestAction::next(std::move(options));
}

QCoro::Task<ResponseAction> HttpInterceptor::onResponse(HttpResponse response)
{
    co_return ResponseAction::next(std::move(response));
}

QCoro::Task<ErrorAction> HttpInterceptor::onError(HttpFailure failure)
{
    co_return ErrorAction::next(std::move(failure));
}

QCoro::Task<RequestAction> HttpInterceptor::runRequest(HttpRequestOptions options)
{
    if (!m_queued)
        co_return co_await onRequest(std::move(options));
    // The guard lives in the coroutine frame, so the mutex stays held across the hook's own awaits
    // until its task ends. Each stage has a mutex of its own, so a request awaited inside onError
    // can still pass the request stage.
    const auto guard = co_await m_requestQueue.lock();
    co_return co_await onRequest(std::move(options));
}

QCoro::Task<ResponseAction> HttpInterceptor::runResponse(HttpResponse response)
{
    if (!m_queued)
        co_return co_await onResponse(std::move(response));
    const auto guard = co_await m_responseQueue.lock();
    co_return co_await onResponse(std::move(response));
}

QCoro::Task<ErrorAction> HttpInterceptor::runError(HttpFailure failure)
{
    if (!m_queued)
        co_return co_await onError(std::move(failure));
    const auto guard = co_await m_errorQueue.lock();
    co_return co_await onError(std::move(failure));
}
