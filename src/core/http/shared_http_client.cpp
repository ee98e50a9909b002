/*
 * Sends ordinary requests through a client with interceptors and timeouts, and opens byte streams
 * that are read piece by piece. A stream runs either on a network manager reply or on a socket of
 * the calling thread, and exactly one of m_reply and m_plain is set for its whole life. getStream
 * picks the route, waits for the status and hands the stream over with its body unread; nextChunk
 * then pulls the body. Cancelling aborts the reply, which wakes whoever waits on it and surfaces
 * as an HttpFailure.
 */
#include "core/http/shared_http_client.h"

#include "core/async/signal_resume.h"
#include "core/http/plain_http_reply.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

namespace {

// Resumes once the reply has bytes to read or has finished, in a later turn of the loop.
// (QCoro 0.8's signal awaiter breaks on signals that fire in bursts such as readyRead.)
// Waits for the reply to move on: data to read or its end, or (`untilFinished`) its end only.
// A waiter that does not read the data must not count unread data as progress, or it would
// spin without ever letting the reply finish.
struct ReplyActivity
{
    QNetworkReply *reply;
    bool untilFinished = false;
    // untilFinished only shapes this first test. Once suspended, any of the three signals resumes
    // the waiter, so callers test their own condition again in a loop.
    bool await_ready() const
    {
        return reply->isFinished() || (!untilFinished && reply->bytesAvailable() > 0);
    }
    void await_suspend(std::coroutine_handle<> handle)
    {
        // Owned by the reply, so the connections go with a reply that dies without a signal.
        resumeOnFirstSignal(reply, handle, &QNetworkReply::readyRead, &QNetworkReply::finished,
            &QNetworkReply::metaDataChanged);
    }
    void await_resume() const { }
};

// The same for a reply on the calling thread's socket.
struct PlainActivity
{
    PlainHttpReply *reply;
    bool await_ready() const { return reply->isFinished() || reply->bytesAvailable() > 0; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        resumeOnFirstSignal(reply, handle, &PlainHttpReply::readyRead, &PlainHttpReply::finished);
    }
    void await_resume() const { }
};

HttpFailure plainStreamFailure(
    const HttpRequestOptions &request, const PlainHttpReply &reply, bool cancelled)
{
    HttpFailure failure;
    failure.request = request;
    failure.message = reply.error().value_or(QString());
    // Cancellation is tested first because an aborted reply may carry an error of its own, which
    // would otherwise be reported as a fault of the connection or the answer.
    if (cancelled || reply.wasAborted())
        failure.kind = HttpFailureKind::cancel;
    else if (reply.failedToConnect())
        failure.kind = HttpFailureKind::connectionError;
    else
        failure.kind = HttpFailureKind::unknown;
    return failure;
}

HttpFailure streamFailure(const HttpRequestOptions &request, QNetworkReply *reply, bool cancelled)
{
    HttpFailure failure;
    failure.request = request;
    failure.message = reply->errorString();
    // Qt's cancel code is 5 and so lies inside the range tested next; it has to be picked out
    // first. That range holds the network and proxy errors: host not found (3) is a connection
    // error, while content not found (203) is unknown.
    if (cancelled || reply->error() == QNetworkReply::OperationCanceledError)
        failure.kind = HttpFailureKind::cancel;
    else if (reply->error() >= 1 && reply->error() < 200)
        failure.kind = HttpFailureKind::connectionError;
    else
        failure.kind = HttpFailureKind::unknown;
    return failure;
}

} // namespace

// Aborting ends the transfer at once, but deletion is left to the event loop, so a signal of the
// reply that is still being delivered can return first.
HttpByteStream::~HttpByteStream()
{
    if (m_reply) {
        m_reply->abort();
        m_reply.release()->deleteLater();
    }
    if (m_plain) {
        m_plain->abort();
        m_plain.release()->deleteLater();
    }
}

// Packs a status outside 200 to 299 as a full response inside the failure, so the catcher can
// still read the headers and the server's explanation.
HttpFailure SharedHttpClient::errorStatusFailure(
    const HttpRequestOptions &options, const HttpByteStream &stream, QByteArray body)
{
    HttpFailure failure;
    failure.kind = HttpFailureKind::badResponse;
    failure.request = options;
    HttpResponse response;
    response.request = options;
    response.statusCode = stream.m_statusCode;
    response.headers = stream.m_headers;
    response.body = std::move(body);
    failure.message = QStringLiteral("The server answered with status %1").arg(response.statusCode);
    failure.response = std::move(response);
    return failure;
}

void HttpByteStream::followCancel(const std::shared_ptr<HttpCancelToken> &token)
{
    if (!token)
        return;
    // The connection lasts as long as this context object, which the stream owns. A token that
    // outlives the stream therefore cannot call cancel() on a destroyed one.
    m_context = std::make_unique<QObject>();
    QObject::connect(
        token.get(), &HttpCancelToken::cancelled, m_context.get(), [this] { cancel(); });
    // The signal of a token cancelled earlier has already gone by, so its state is tested as well.
    if (token->isCancelled())
        cancel();
}

qint64 HttpByteStream::bufferedBytes() const
{
    if (m_plain)
        return m_plain->bytesAvailable();
    return m_reply ? m_reply->bytesAvailable() : 0;
}

void HttpByteStream::cancel()
{
    // Set before the abort, which can finish the reply within this very call; the flag is what
    // makes the failure a cancel.
    m_cancelled = true;
    if (m_reply)
        m_reply->abort();
    if (m_plain)
        m_plain->abort();
}

// Gives whatever has arrived, in no fixed size, nothing after a whole body, and throws an
// HttpFailure when the transfer broke or was cancelled.
QCoro::Task<std::optional<QByteArray>> HttpByteStream::nextChunk()
{
    // m_plain does not change in here, so this loop ends only by a return or a throw; the one
    // below serves streams with m_reply.
    while (m_plain) {
        if (m_plain->bytesAvailable() > 0)
            co_return m_plain->readAll();
        if (m_plain->isFinished()) {
            if (m_cancelled || m_plain->error())
                throw plainStreamFailure(m_request, *m_plain, m_cancelled);
            co_return std::nullopt;
        }
        PlainActivity activity{m_plain.get()};
        co_await activity;
    }
    while (true) {
        // Buffered bytes go out before the end is looked at, so what came in ahead of a break is
        // delivered first and the error follows on a later call.
        if (m_reply->bytesAvailable() > 0)
            co_return m_reply->readAll();
        if (m_reply->isFinished()) {
            if (m_cancelled || m_reply->error() != QNetworkReply::NoError)
                throw streamFailure(m_request, m_reply.get(), m_cancelled);
            co_return std::nullopt;
        }
        ReplyActivity activity{m_reply.get()};
        co_await activity;
    }
}

SharedHttpClient::SharedHttpClient(
    const QString &userAgent, const QList<std::shared_ptr<HttpInterceptor>> &interceptors)
    : m_streamNetwork(new QNetworkAccessManager, [](QNetworkAccessManager *n) { n->deleteLater(); })
{
    m_client.options().userAgent = userAgent;
    m_client.options().connectTimeout = connectTimeout;
    m_client.options().receiveTimeout = receiveTimeout;
    m_client.options().deadline = deadline;
    for (const auto &interceptor : interceptors)
        m_client.addInterceptor(interceptor);
    // A 302 thus arrives as an answer and ends as a badResponse failure, just as on the socket
    // route.
    m_streamNetwork->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

QCoro::Task<HttpResponse> SharedHttpClient::get(
    QString url, HttpQuery query, HttpHeaders headers, HttpResponseType type)
{
    HttpRequestOptions options;
    options.path = std::move(url);
    options.query = std::move(query);
    options.headers = std::move(headers);
    options.responseType = type;
    return m_client.request(std::move(options));
}

QCoro::Task<HttpResponse> SharedHttpClient::post(
    QString url, HttpBody body, HttpQuery query, HttpHeaders headers)
{
    return m_client.post(std::move(url), std::move(body), std::move(query), std::move(headers));
}

// Completes once the status is known, not when the body is in. A closed client, a missing status
// and a status outside 200 to 299 all end in a thrown HttpFailure.
QCoro::Task<std::unique_ptr<HttpByteStream>> SharedHttpClient::getStream(QString url,
    HttpHeaders headers, std::shared_ptr<HttpCancelToken> cancelToken, HttpStreamRoute route)
{
    HttpRequestOptions options = m_client.merged(HttpRequestOptions{});
    options.path = url;
    options.headers.merge(headers);
    // Has to come before m_streamNetwork is used, since dispose() resets it.
    if (isDisposed()) {
        HttpFailure failure;
        failure.request = options;
        failure.message = QStringLiteral("The HTTP client has been closed");
        throw failure;
    }
    if (route == HttpStreamRoute::socketWhenPlain
        && PlainHttpReply::canServe(QUrl(url), options.headers.entries()))
        co_return co_await getPlainStream(std::move(options), std::move(cancelToken));

    QNetworkRequest request{QUrl(url)};
    for (const auto &[name, value] : options.headers.entries())
        request.setRawHeader(name, value);
    // Set after the raw headers, so it replaces a User-Agent among them.
    request.setHeader(QNetworkRequest::UserAgentHeader, options.userAgent);
    // With both on manual, the manager's cookie jar is neither sent nor filled; a Cookie header
    // given by the caller still goes out.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

    std::unique_ptr<HttpByteStream> stream(new HttpByteStream);
    // A manager deletes its replies along with itself, so the stream keeps hold of the one it
    // reads through.
    stream->m_network = m_streamNetwork;
    stream->m_request = options;
    stream->m_reply.reset(m_streamNetwork->get(request));
    QNetworkReply *reply = stream->m_reply.get();
    // Once this much is unread, Qt stops taking from the socket, so a slow reader holds the server
    // back instead of filling memory.
    reply->setReadBufferSize(HttpByteStream::bufferBytes);
    stream->followCancel(cancelToken);

    while (!reply->isFinished()
        && !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) {
        ReplyActivity activity{reply, true};
        co_await activity;
    }

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // The reply finished without any answer, for example because the host was not found.
    if (!status.isValid())
        throw streamFailure(options, reply, stream->m_cancelled);
    stream->m_statusCode = status.toInt();
    stream->m_headers = reply->rawHeaderPairs();
    if (stream->m_statusCode < 200 || stream->m_statusCode >= 300) {
        // The error's body, as far as half the stream's buffer: a full buffer would read no
        // further, and the rest is not wanted.
        while (!reply->isFinished() && reply->bytesAvailable() < HttpByteStream::bufferBytes / 2) {
            ReplyActivity activity{reply, true};
            co_await activity;
        }
        // A break during the error's body still counts as an answer, with the bytes that came. The
        // throw destroys the stream, which aborts the rest.
        throw errorStatusFailure(options, *stream, reply->readAll());
    }
    co_return stream;
}

QCoro::Task<std::unique_ptr<HttpByteStream>> SharedHttpClient::getPlainStream(
    HttpRequestOptions options, std::shared_ptr<HttpCancelToken> cancelToken)
{
    std::unique_ptr<HttpByteStream> stream(new HttpByteStream);
    stream->m_request = options;
    stream->m_plain = std::make_unique<PlainHttpReply>(QUrl(options.path),
        options.headers.entries(), options.userAgent, HttpByteStream::bufferBytes);
    PlainHttpReply *reply = stream->m_plain.get();
    stream->followCancel(cancelToken);

    // The head alone also raises readyRead, so this wakes even when no body has arrived yet.
    while (!reply->isFinished() && !reply->hasHead()) {
        PlainActivity activity{reply};
        co_await activity;
    }
    if (!reply->hasHead())
        throw plainStreamFailure(options, *reply, stream->m_cancelled);
    stream->m_statusCode = reply->statusCode();
    stream->m_headers = reply->headers();
    if (stream->m_statusCode < 200 || stream->m_statusCode >= 300) {
        // As far as half the stream's buffer, as above.
        QByteArray body = reply->readAll();
        // Each turn takes the bytes out: PlainActivity counts unread ones as ready, so leaving
        // them there would spin without suspending.
        while (!reply->isFinished() && body.size() < HttpByteStream::bufferBytes / 2) {
            PlainActivity activity{reply};
            co_await activity;
            body += reply->readAll();
        }
        throw errorStatusFailure(options, *stream, std::move(body));
    }
    co_return stream;
}

// Closes the client for ordinary requests and gives up this object's hold on the stream manager,
// which is deleted through the event loop once nobody holds it.
void SharedHttpClient::dispose()
{
    m_client.close();
    m_streamNetwork.reset();
}
