#include "core/http/redirect_interceptor.h"

#include "core/redact.h"

#include <QUrlQuery>

namespace {

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool sameOrigin(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && a.port(a.scheme() == QLatin1String("https") ? 443 : 80)
        == b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

QUrl withoutCredentialQuery(QUrl url)
{
    if (!url.hasQuery())
        return url;
    QStringList kept;
    for (const QString &item : url.query(QUrl::FullyEncoded).split(QLatin1Char('&'))) {
        const QString key
            = QUrl::fromPercentEncoding(item.section(QLatin1Char('='), 0, 0).toUtf8());
        if (!isCredentialQueryKey(key))
            kept << item;
    }
    url.setQuery(kept.join(QLatin1Char('&')), QUrl::StrictMode);
    if (kept.isEmpty())
        url.setQuery(QString());
    return url;
}

} // namespace

RedirectFollowUp redirectedOptions(
    const HttpRequestOptions &request, int status, const QString &location)
{
    const QUrl from = request.uri();
    const QUrl target = QUrl(request.address()).resolved(QUrl(location));
    if (from.scheme() == QLatin1String("https") && target.scheme() == QLatin1String("http"))
        return {std::nullopt, QStringLiteral("Refused redirect from https to http")};

    HttpRequestOptions copy = request;
    // A Location with a query is a whole address: its query is the one to send, the old one is
    // not appended again (it would repeat every parameter on each hop). A Location without one
    // keeps the query the request passed apart from its path (Subsonic's u/t/s live there).
    if (target.hasQuery())
        copy.query.clear();
    copy.path = target.toString(QUrl::FullyEncoded);
    if (!sameOrigin(from, target)) {
        HttpHeaders headers;
        for (const auto &[name, value] : request.headers.entries())
            if (!isCredentialHeader(name))
                headers.set(name, value);
        copy.headers = headers;
        copy.path = withoutCredentialQuery(target).toString(QUrl::FullyEncoded);
        copy.query.removeIf([](const auto &item) { return isCredentialQueryKey(item.first); });
        // A body (a login form, a JSON password) never travels to another origin: 307 and 308
        // would repeat it as it is, so they are refused; 301, 302 and 303 go on as a GET
        // without it, as browsers do.
        if (request.body.kind != HttpBody::Kind::none) {
            if (status == 307 || status == 308)
                return {std::nullopt,
                    QStringLiteral("Refused redirect of a request with a body to another origin")};
            copy.method = "GET";
            copy.body = HttpBody{};
            copy.headers.remove("Content-Type");
            copy.headers.remove("Content-Length");
        }
    }
    return {std::move(copy), QString()};
}

RedirectInterceptor::RedirectInterceptor(std::shared_ptr<HttpRequestClient> followUpClient)
    : m_client(std::move(followUpClient))
{
}

QCoro::Task<ErrorAction> RedirectInterceptor::onError(HttpFailure failure)
{
    int count = 0;
    HttpFailure current = std::move(failure);
    while (true) {
        if (!current.response || !isRedirectStatus(current.response->statusCode))
            co_return ErrorAction::next(std::move(current));
        ++count;
        const auto location = current.response->header("location");
        if (!location)
            co_return ErrorAction::next(std::move(current));
        const RedirectFollowUp followUp = redirectedOptions(
            current.request, current.response->statusCode, QString::fromUtf8(*location));
        if (!followUp.options) {
            HttpFailure refused = current;
            refused.message = followUp.refusal;
            co_return ErrorAction::reject(std::move(refused));
        }
        const auto &copy = followUp.options;
        const int limit = std::min(copy->maxRedirects, maximumFollowUps);
        std::optional<HttpFailure> next;
        try {
            HttpResponse response = co_await m_client->send(*copy);
            co_return ErrorAction::resolve(std::move(response));
        } catch (const HttpFailure &f) {
            next = f;
        }
        if (count >= limit) {
            HttpFailure exceeded;
            exceeded.kind = HttpFailureKind::unknown;
            exceeded.request = *copy;
            exceeded.message
                = QStringLiteral("Maximum redirects exceeded (%1)").arg(copy->maxRedirects);
            co_return ErrorAction::reject(std::move(exceeded));
        }
        current = std::move(*next);
    }
}
