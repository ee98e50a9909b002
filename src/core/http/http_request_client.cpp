/*
 * Sends HTTP requests over QNetworkAccessManager through a chain of interceptors. get, post and
 * request fill in the client's defaults with merged() and go on to send, which starts runChain on
 * copies of the client's state. runChain passes the options through the request hooks, calls
 * transfer for the exchange itself, turns a non-2xx answer into a failure, and takes failures
 * through the error hooks and answers through the response hooks. Closing drops the client's
 * reference to the network object, so later exchanges fail.
 */
#include "core/http/http_request_client.h"

#include "core/http/proxy_rule.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>

#include <utility>

namespace {

// Keeps nothing: sessions travel in the headers and queries the services set themselves, and a
// cookie of one server must never reach another after a redirect.
class NoCookieJar final : public QNetworkCookieJar
{
public:
    using QNetworkCookieJar::QNetworkCookieJar;
    QList<QNetworkCookie> cookiesForUrl(const QUrl &) const override { return {}; }
    bool setCookiesFromUrl(const QList<QNetworkCookie> &, const QUrl &) override { return false; }
};

std::shared_ptr<QNetworkAccessManager> createNetwork()
{
    auto *network = new QNetworkAccessManager;
    // Qt follows no redirect itself: a 302 comes back as a status and reaches the error hooks as a
    // badResponse failure.
    network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    network->setCookieJar(new NoCookieJar(network));
    // A reply may still be emitting when its last owner lets go: delete in a later turn.
    return std::shared_ptr<QNetworkAccessManager>(
        network, [](QNetworkAccessManager *n) { n->deleteLater(); });
}

HttpFailure failureOf(HttpFailureKind kind, const HttpRequestOptions &options, QString message)
{
    HttpFailure failure;
    failure.kind = kind;
    failure.request = options;
    failure.message = std::move(message);
    return failure;
}

QString timeoutText(const char *what, std::chrono::milliseconds timeout)
{
    return QStringLiteral("The %1 took longer than %2 ms")
        .arg(QLatin1String(what))
        .arg(timeout.count());
}

QString tooLargeText(qint64 limit)
{
    return QStringLiteral("The answer is larger than %1 bytes").arg(limit);
}

HttpFailureKind kindOfNetworkError(QNetworkReply::NetworkError error)
{
    // The named cases come first because some of them lie inside the ranges below: TimeoutError is
    // 4 and OperationCanceledError 5, and the range test would call both connection errors.
    // ConnectionRefusedError, 1, falls through to connectionError, and ContentNotFoundError, 203,
    // to unknown.
    switch (error) {
    case QNetworkReply::OperationCanceledError:
        return HttpFailureKind::cancel;
    case QNetworkReply::TimeoutError:
        return HttpFailureKind::receiveTimeout;
    case QNetworkReply::InsecureRedirectError:
    case QNetworkReply::TooManyRedirectsError:
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        return HttpFailureKind::unknown;
    default:
        break;
    }
    const int code = int(error);
    // Connection errors (1-99, the TLS handshake among them) and proxy errors (101-199).
    if ((code >= 1 && code < 100) || (code >= 101 && code < 200))
        return HttpFailureKind::connectionError;
    return HttpFailureKind::unknown;
}

bool isSuccess(int status)
{
    return status >= 200 && status < 300;
}

// One exchange with the server. Returns the answer whatever its status; throws for everything
// that gives no answer.
QCoro::Task<HttpResponse> transfer(std::shared_ptr<QNetworkAccessManager> network,
    std::shared_ptr<TimeSource> timers, HttpRequestClient::ProxyFunction proxy,
    HttpRequestOptions options)
{
    // The signal connected further down reports only a cancellation still to come, so an earlier
    // one is checked here.
    if (options.cancelToken && options.cancelToken->isCancelled())
        throw failureOf(
            HttpFailureKind::cancel, options, QStringLiteral("The request was cancelled"));

    QNetworkRequest request(options.uri());
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, true);
    for (const auto &[name, value] : options.headers.entries()) {
        // A line break would end the header early, and the rest of the value would be read as
        // further headers or as the body.
        if (value.contains('\r') || value.contains('\n'))
            throw failureOf(HttpFailureKind::unknown, options,
                QStringLiteral("Header %1 holds a line break").arg(QString::fromLatin1(name)));
        request.setRawHeader(name, value);
    }
    // The user agent here and the content type below are fallbacks: a header given explicitly
    // wins.
    if (!options.userAgent.isEmpty() && !options.headers.contains("User-Agent"))
        request.setHeader(QNetworkRequest::UserAgentHeader, options.userAgent);
    const QByteArray body = options.body.encoded();
    if (options.body.kind != HttpBody::Kind::none && !options.headers.contains("Content-Type"))
        request.setHeader(QNetworkRequest::ContentTypeHeader, options.body.encodedContentType());
    // The rule is asked for before each exchange, so a change takes effect with the next request.
    if (proxy)
        network->setProxy(proxyFromRule(proxy()));

    // The coroutine resumes inside the reply's finished signal: delete it in a later turn.
    const auto later = [](QNetworkReply *r) { r->deleteLater(); };
    // A POST takes the overload with a body even when that body is empty; a GET or DELETE of kind
    // none is sent without one.
    std::unique_ptr<QNetworkReply, decltype(later)> reply(
        options.body.kind == HttpBody::Kind::none && options.method != "POST"
            ? network->sendCustomRequest(request, options.method)
            : network->sendCustomRequest(request, options.method, body),
        later);
    QNetworkReply *raw = reply.get();

    std::optional<HttpFailure> struck;
    bool badCertificate = false;
    // The abort is queued: aborting emits `finished` at once, which would resume this
    // coroutine inside the timer or cancel slot that struck, and its end would destroy that
    // timer while its callback still runs. A reply that is gone by then takes the call along.
    auto strike = [&](HttpFailureKind kind, QString message) {
        // The first cause wins: a timer, a size check and a cancel may all strike before the
        // queued abort runs. It is also what gets thrown, as Qt itself would report the abort as a
        // cancelled operation and a time-out would look like a cancel.
        if (!struck)
            struck = failureOf(kind, options, std::move(message));
        QMetaObject::invokeMethod(raw, &QNetworkReply::abort, Qt::QueuedConnection);
    };

    // Connections of this exchange end with this object.
    QObject context;
    // The deadline covers the whole exchange and is never restarted. The connect timer stops at
    // the first sign of a connection. The send and receive timers measure the gap between two
    // steps of progress: with a receive timeout of 10 s, an answer that brings some bytes every 9
    // s may take 90 s, unless the deadline ends it.
    std::unique_ptr<Timer> connectTimer, sendTimer, receiveTimer, deadlineTimer;
    if (options.deadline) {
        deadlineTimer = timers->createTimer();
        const auto deadline = *options.deadline;
        // The duration is captured by value because this block's local is gone when the timer
        // fires; the other names live in the coroutine frame.
        deadlineTimer->startOnce(deadline, [&, deadline] {
            strike(HttpFailureKind::receiveTimeout, timeoutText("request", deadline));
        });
    }
    if (options.connectTimeout) {
        connectTimer = timers->createTimer();
        const auto timeout = *options.connectTimeout;
        connectTimer->startOnce(timeout, [&, timeout] {
            strike(HttpFailureKind::connectionTimeout, timeoutText("connection", timeout));
        });
    }
    // Only created here: the send timer starts with the first bytes uploaded, the receive timer
    // once the request is out or an answer begins.
    if (options.sendTimeout && !body.isEmpty())
        sendTimer = timers->createTimer();
    if (options.receiveTimeout)
        receiveTimer = timers->createTimer();

    auto restartReceive = [&] {
        if (receiveTimer) {
            const auto timeout = *options.receiveTimeout;
            receiveTimer->startOnce(timeout, [&, timeout] {
                strike(HttpFailureKind::receiveTimeout, timeoutText("answer", timeout));
            });
        }
    };
    // Called from upload progress, requestSent and metaDataChanged, as whichever comes first
    // proves that the connection stands.
    auto connected = [&] {
        if (connectTimer)
            connectTimer->stop();
    };
    QObject::connect(raw, &QNetworkReply::uploadProgress, &context, [&](qint64 sent, qint64) {
        // A report of 0 bytes proves no connection, so it must not stop the connect timer.
        if (sent <= 0)
            return;
        connected();
        if (sendTimer) {
            const auto timeout = *options.sendTimeout;
            sendTimer->startOnce(timeout, [&, timeout] {
                strike(HttpFailureKind::sendTimeout, timeoutText("upload", timeout));
            });
        }
    });
    // Nothing is left to upload, so the send timer gives way to the wait for the answer.
    QObject::connect(raw, &QNetworkReply::requestSent, &context, [&] {
        connected();
        if (sendTimer)
            sendTimer->stop();
        restartReceive();
    });
    QObject::connect(raw, &QNetworkReply::metaDataChanged, &context, [&] {
        connected();
        restartReceive();
        // An announced length beyond the limit is refused before a byte of it is read.
        bool known = false;
        // Without the header, as in a chunked answer, known stays false and the limit is applied
        // to the received bytes in downloadProgress. With a limit of 1000, a stated length of 1000
        // passes and 1001 strikes.
        const qint64 length = raw->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && length > options.maxAnswerBytes)
            strike(HttpFailureKind::unknown, tooLargeText(options.maxAnswerBytes));
    });
    QObject::connect(raw, &QNetworkReply::downloadProgress, &context, [&](qint64 received, qint64) {
        restartReceive();
        if (received > options.maxAnswerBytes)
            strike(HttpFailureKind::unknown, tooLargeText(options.maxAnswerBytes));
    });
    // The errors are not ignored, so Qt ends the handshake. The flag tells this case from other
    // TLS failures, which would count as connection errors.
    QObject::connect(raw, &QNetworkReply::sslErrors, &context, [&] { badCertificate = true; });
    if (options.cancelToken)
        QObject::connect(options.cancelToken.get(), &HttpCancelToken::cancelled, &context,
            [&] { strike(HttpFailureKind::cancel, QStringLiteral("The request was cancelled")); });

    co_await raw;

    for (auto *timer :
        {connectTimer.get(), sendTimer.get(), receiveTimer.get(), deadlineTimer.get()})
        if (timer)
            timer->stop();

    if (struck)
        throw *struck;
    if (badCertificate)
        throw failureOf(HttpFailureKind::badCertificate, options, raw->errorString());
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Only a missing status means that no answer came. Qt also sets an error for a 404, which
    // still has to be returned as a response.
    if (!status.isValid())
        throw failureOf(kindOfNetworkError(raw->error()), options, raw->errorString());
    // A success whose body broke off (the connection closed before the length or the last
    // chunk) is no answer: Qt reports the cut as an error after the status.
    if (isSuccess(status.toInt()) && raw->error() != QNetworkReply::NoError)
        throw failureOf(kindOfNetworkError(raw->error()), options, raw->errorString());

    HttpResponse response;
    response.request = options;
    response.statusCode = status.toInt();
    response.statusMessage = raw->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
    response.headers = raw->rawHeaderPairs();
    // Catches an answer that finished without a progress report beyond the limit, before the body
    // is read into memory.
    if (raw->bytesAvailable() > options.maxAnswerBytes)
        throw failureOf(HttpFailureKind::unknown, options, tooLargeText(options.maxAnswerBytes));
    response.body = raw->readAll();
    // Qt 6.4 may end a reply whose connection closed before its last bytes as a whole one;
    // with a stated length (and no content coding, which Qt undoes) the cut still shows.
    const QVariant length = raw->header(QNetworkRequest::ContentLengthHeader);
    // A HEAD answer states the length of a body it does not carry, so it is exempt. A 200 with
    // Content-Length 1000 and 900 bytes read fails here.
    if (isSuccess(response.statusCode) && length.isValid() && !raw->hasRawHeader("Content-Encoding")
        && options.method != "HEAD" && response.body.size() < length.toLongLong())
        throw failureOf(HttpFailureKind::connectionError, options,
            QStringLiteral("The answer ended after %1 of %2 bytes")
                .arg(response.body.size())
                .arg(length.toLongLong()));
    co_return response;
}

HttpFailure statusFailure(HttpResponse response)
{
    HttpFailure failure;
    failure.kind = HttpFailureKind::badResponse;
    failure.request = response.request;
    failure.message = QStringLiteral("The server answered with status %1").arg(response.statusCode);
    // Moved last, because the request and the status are still read from it above.
    failure.response = std::move(response);
    return failure;
}

QCoro::Task<HttpResponse> runChain(std::shared_ptr<QNetworkAccessManager> network,
    QList<std::shared_ptr<HttpInterceptor>> chain, std::shared_ptr<TimeSource> timers,
    HttpRequestClient::ProxyFunction proxy, HttpRequestOptions options)
{
    for (const auto &interceptor : chain) {
        // Each hook's options become the input of the next. A response or failure from a hook
        // leaves the function here, so neither the exchange nor the error and response hooks run.
        RequestAction action = co_await interceptor->runRequest(options);
        if (auto *next = std::get_if<HttpRequestOptions>(&action.outcome))
            options = std::move(*next);
        else if (auto *response = std::get_if<HttpResponse>(&action.outcome))
            co_return std::move(*response);
        else
            throw std::get<HttpFailure>(std::move(action.outcome));
    }

    std::optional<HttpResponse> response;
    std::optional<HttpFailure> failure;
    // A closed client is stored as a failure instead of thrown, so the error hooks see it like any
    // other.
    if (!network) {
        failure = failureOf(
            HttpFailureKind::unknown, options, QStringLiteral("The HTTP client has been closed"));
    } else {
        // co_await is not allowed in a catch block, so the failure is only stored and the error
        // hooks run further down. An exception of another type leaves the chain at once.
        try {
            response = co_await transfer(network, timers, proxy, options);
        } catch (const HttpFailure &f) {
            failure = f;
        }
    }
    if (response && !isSuccess(response->statusCode)) {
        failure = statusFailure(std::move(*response));
        response.reset();
    }

    if (!response) {
        for (const auto &interceptor : chain) {
            // A pass-on hands the failure to the next link, a reject skips the remaining links,
            // and a resolve ends the loop with an answer. If every link passes it on, the last
            // version of the failure is thrown after the loop.
            ErrorAction action = co_await interceptor->runError(std::move(*failure));
            if (action.kind == ErrorAction::Kind::reject)
                throw std::move(*action.failure);
            if (action.kind == ErrorAction::Kind::resolve) {
                // A follow-up's answer (a redirect, a repeat after a token refresh) is an
                // answer like any other: it passes the same checks below.
                response = std::move(action.response);
                break;
            }
            failure = std::move(action.failure);
        }
        if (!response)
            throw std::move(*failure);
    }

    // Starts again at the first link, also when a later one resolved the failure. A rejection here
    // goes straight to the caller and not through the error hooks.
    for (const auto &interceptor : chain) {
        ResponseAction action = co_await interceptor->runResponse(std::move(*response));
        if (auto *next = std::get_if<HttpResponse>(&action.outcome))
            response = std::move(*next);
        else
            throw std::get<HttpFailure>(std::move(action.outcome));
    }
    co_return std::move(*response);
}

} // namespace

HttpRequestClient::HttpRequestClient(HttpBaseOptions options)
    : m_options(std::move(options))
    , m_timers(TimeSource::system())
    , m_network(createNetwork())
{
}

HttpRequestClient::~HttpRequestClient() = default;

void HttpRequestClient::addInterceptor(std::shared_ptr<HttpInterceptor> interceptor)
{
    // send copies the list, so an interceptor added now affects only requests started afterwards.
    m_interceptors.append(std::move(interceptor));
}

HttpRequestOptions HttpRequestClient::merged(HttpRequestOptions request) const
{
    // An empty text or an unset timeout counts as not given and takes the client's default; a
    // request therefore cannot switch off a default timeout by leaving it unset.
    if (request.baseUrl.isEmpty())
        request.baseUrl = m_options.baseUrl;
    HttpHeaders headers = m_options.headers;
    headers.merge(request.headers);
    request.headers = std::move(headers);
    request.query = m_options.query + request.query;
    if (request.userAgent.isEmpty())
        request.userAgent = m_options.userAgent;
    if (!request.connectTimeout)
        request.connectTimeout = m_options.connectTimeout;
    if (!request.sendTimeout)
        request.sendTimeout = m_options.sendTimeout;
    if (!request.receiveTimeout)
        request.receiveTimeout = m_options.receiveTimeout;
    if (!request.deadline)
        request.deadline = m_options.deadline;
    QVariantMap extra = m_options.extra;
    // On equal keys the request's value replaces the default: {a: 1, b: 2} with {b: 3} gives {a:
    // 1, b: 3}.
    extra.insert(request.extra);
    request.extra = std::move(extra);
    return request;
}

QCoro::Task<HttpResponse> HttpRequestClient::request(HttpRequestOptions options)
{
    return send(merged(std::move(options)));
}

QCoro::Task<HttpResponse> HttpRequestClient::get(
    QString path, HttpQuery query, HttpHeaders headers, QVariantMap extra)
{
    HttpRequestOptions options;
    options.method = "GET";
    options.path = std::move(path);
    options.query = std::move(query);
    options.headers = std::move(headers);
    options.extra = std::move(extra);
    return request(std::move(options));
}

QCoro::Task<HttpResponse> HttpRequestClient::post(
    QString path, HttpBody body, HttpQuery query, HttpHeaders headers, QVariantMap extra)
{
    HttpRequestOptions options;
    options.method = "POST";
    options.path = std::move(path);
    options.body = std::move(body);
    options.query = std::move(query);
    options.headers = std::move(headers);
    options.extra = std::move(extra);
    return request(std::move(options));
}

QCoro::Task<HttpResponse> HttpRequestClient::send(HttpRequestOptions options)
{
    // The chain runs on copies, so the request survives this client.
    return runChain(m_network, m_interceptors, m_timers, m_proxy, std::move(options));
}

void HttpRequestClient::close()
{
    // A running transfer holds its own shared_ptr and can finish; the network object is deleted
    // after the last holder lets go.
    m_network.reset();
}

void HttpRequestClient::closeAndAbort()
{
    // The member must be null before the first abort resumes a caller, while the local reference
    // keeps the manager alive through the loop.
    const std::shared_ptr<QNetworkAccessManager> network = std::exchange(m_network, nullptr);
    if (!network)
        return;
    // Each abort resumes its request at once (what follows may end other replies too); a
    // request started from there fails, the client being closed.
    QList<QPointer<QNetworkReply>> running;
    // Replies are children of their manager. They are listed before the first abort because the
    // code it resumes may add or remove children.
    for (QNetworkReply *reply : network->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly))
        running << reply;
    for (const QPointer<QNetworkReply> &reply : std::as_const(running)) {
        // Replies that have finished but still wait for deletion are skipped. Nothing has struck
        // in an aborted transfer, so without a status it ends as kind cancel through
        // kindOfNetworkError.
        if (reply && reply->isRunning())
            reply->abort();
    }
}
