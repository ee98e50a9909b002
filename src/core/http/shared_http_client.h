#pragma once

#include "core/http/http_request_client.h"

class PlainHttpReply;
class QNetworkReply;

// How a stream's request goes: through the network access manager (its own thread and
// connection pool), or, where the address allows it (plain http, no proxy, no credentials in
// it), on a socket of the calling thread, whose first bytes come sooner.
enum class HttpStreamRoute { network, socketWhenPlain };

// A GET whose body is read chunk by chunk (downloads, the streaming proxy's upstream).
class HttpByteStream
{
public:
    ~HttpByteStream();
    // The most a stream holds of bytes its reader has not taken yet: beyond it the transport
    // stops reading from the server until the reader catches up.
    static constexpr qint64 bufferBytes = 4 * 1024 * 1024;

    int statusCode() const { return m_statusCode; }
    const QList<QPair<QByteArray, QByteArray>> &headers() const { return m_headers; }
    // The next bytes as they come; nullopt at the end. Throws HttpFailure when the transfer
    // breaks off or is cancelled.
    QCoro::Task<std::optional<QByteArray>> nextChunk();
    void cancel();
    // Bytes received and not read yet.
    qint64 bufferedBytes() const;

private:
    friend class SharedHttpClient;
    HttpByteStream() = default;
    // Cancels the stream when `token` is cancelled, and at once when it already is.
    void followCancel(const std::shared_ptr<HttpCancelToken> &token);

    std::shared_ptr<QNetworkAccessManager> m_network;
    std::unique_ptr<QNetworkReply> m_reply;
    std::unique_ptr<PlainHttpReply> m_plain; // instead of m_reply
    std::unique_ptr<QObject> m_context;
    HttpRequestOptions m_request;
    int m_statusCode = 0;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    bool m_cancelled = false;
};

// The client of every request that is not a call of a server's API (custom APIs, the website
// service, covers, downloads). It sends the app's user agent, allows every HTTP version and
// reports error statuses as failures with status, headers and body. GET and POST give up on a
// server that does not connect or stops answering (`connectTimeout`, `receiveTimeout`, the
// longest pause, and `deadline`, the longest exchange): an outside API that never answers would
// otherwise hold its caller for good (the playing item waits for its lyric search). No proxy.
class SharedHttpClient
{
public:
    static constexpr std::chrono::milliseconds connectTimeout{10000};
    static constexpr std::chrono::milliseconds receiveTimeout{30000};
    static constexpr std::chrono::milliseconds deadline{120000};

    SharedHttpClient(
        const QString &userAgent, const QList<std::shared_ptr<HttpInterceptor>> &interceptors);

    QCoro::Task<HttpResponse> get(QString url, HttpQuery query = {}, HttpHeaders headers = {},
        HttpResponseType type = HttpResponseType::text);
    QCoro::Task<HttpResponse> post(
        QString url, HttpBody body, HttpQuery query = {}, HttpHeaders headers = {});
    // Resolves once the answer's headers are in; an error status throws with the whole body.
    QCoro::Task<std::unique_ptr<HttpByteStream>> getStream(QString url, HttpHeaders headers = {},
        std::shared_ptr<HttpCancelToken> cancelToken = {},
        HttpStreamRoute route = HttpStreamRoute::network);

    // Requests already running finish; new ones fail.
    void dispose();
    bool isDisposed() const { return m_client.isClosed(); }

    HttpRequestClient &requestClient() { return m_client; }

private:
    // The failure of a stream whose server answered with an error status, with its body.
    static HttpFailure errorStatusFailure(
        const HttpRequestOptions &options, const HttpByteStream &stream, QByteArray body);
    QCoro::Task<std::unique_ptr<HttpByteStream>> getPlainStream(
        HttpRequestOptions options, std::shared_ptr<HttpCancelToken> cancelToken);

    HttpRequestClient m_client;
    std::shared_ptr<QNetworkAccessManager> m_streamNetwork;
};
