/*
 * A request refused with 401 is sent again after its session was renewed. The request brings its
 * own renewal operation in `extra`; without one, and for other failures, the failure passes on
 * unchanged. What decides between a login and a mere repeat is the credential the request was sent
 * with, compared with the one the last successful renewal replaced. That record is read before the
 * renewal is awaited and written after it, so failures must be handled one at a time.
 */
#include "core/http/token_refresh_interceptor.h"

#include "core/log/app_logger.h"
#include "core/redact.h"

namespace {

// The credential a request was sent with: the "credentialHeader" of its request description,
// else its credential headers.
QVariant sentCredential(const HttpRequestOptions &options)
{
    const QVariant described = options.extra.value(QStringLiteral("credentialHeader"));
    if (described.isValid() && !described.isNull())
        return described;
    // Names are lower-cased so that the same credential compares equal however its header was
    // spelled.
    QVariantMap headers;
    for (const auto &[name, value] : options.headers.entries())
        if (isCredentialHeader(name))
            headers.insert(QString::fromLatin1(name).toLower(), value);
    return headers.isEmpty() ? QVariant() : QVariant(headers);
}

} // namespace

TokenRefreshInterceptor::TokenRefreshInterceptor(
    std::shared_ptr<HttpRequestClient> repeatClient, ReloginNotice reloginNotice)
    : m_client(std::move(repeatClient))
    , m_reloginNotice(std::move(reloginNotice))
{
}

QCoro::Task<ErrorAction> TokenRefreshInterceptor::onError(HttpFailure failure)
{
    if (!failure.response || failure.response->statusCode != 401)
        co_return ErrorAction::next(std::move(failure));
    const QVariant operation = failure.request.extra.value(QStringLiteral("tokenRefresh"));
    if (!operation.canConvert<TokenRefreshOperation>())
        co_return ErrorAction::next(std::move(failure));
    const auto refresh = operation.value<TokenRefreshOperation>();
    if (!refresh)
        co_return ErrorAction::next(std::move(failure));

    const QVariant stale = sentCredential(failure.request);
    HttpRequestOptions repeat = failure.request;
    // A request without a recognisable credential cannot match and goes through a renewal.
    if (m_lastRenewal && stale.isValid() && m_lastRenewal->staleCredential == stale) {
        // Sent before the last renewal with the credential it replaced: only repeat.
        repeat.headers = m_lastRenewal->headers;
    } else {
        if (m_reloginNotice)
            m_reloginNotice();
        std::optional<HttpRequestOptions> renewed;
        try {
            renewed = co_await refresh();
        } catch (const HttpFailure &f) {
            co_return ErrorAction::reject(f);
        }
        if (!renewed)
            co_return ErrorAction::next(std::move(failure));
        if (AppLogger *logger = AppLogger::find())
            logger->debug(QStringLiteral("成功获取到新的 token"));
        // Written after success only: a failed renewal leaves the previous record in force.
        m_lastRenewal = Renewal{stale, renewed->headers};
        repeat.headers = renewed->headers;
    }

    // A failed repeat takes the place of the first 401.
    std::optional<HttpFailure> repeatFailure;
    try {
        HttpResponse response = co_await m_client->send(repeat);
        co_return ErrorAction::resolve(std::move(response));
    } catch (const HttpFailure &f) {
        repeatFailure = f;
    }
    co_return ErrorAction::reject(std::move(*repeatFailure));
}
