#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// Request headers in the order they were set; names compare without regard to case, as in HTTP.
class HttpHeaders
{
public:
    using Entry = QPair<QByteArray, QByteArray>;

    HttpHeaders() = default;
    HttpHeaders(std::initializer_list<Entry> entries);

    // Replaces every header of that name (the first keeps its place).
    void set(const QByteArray &name, const QByteArray &value);
    void remove(const QByteArray &name);
    bool contains(const QByteArray &name) const;
    QByteArray value(const QByteArray &name) const;
    // Sets every header of `other` over these.
    void merge(const HttpHeaders &other);

    const QList<Entry> &entries() const { return m_entries; }
    bool isEmpty() const { return m_entries.isEmpty(); }

    bool operator==(const HttpHeaders &) const = default;

private:
    QList<Entry> m_entries;
};

// Query parameters in the order they are sent; a key may repeat (id=1&id=2).
using HttpQuery = QList<QPair<QString, QString>>;

// The body of a request: raw bytes with a content type, a form or JSON.
struct HttpBody
{
    enum class Kind { none, raw, form, json };
    Kind kind = Kind::none;
    QByteArray raw;
    QByteArray contentType;
    HttpQuery form;
    QJsonDocument json;

    static HttpBody bytes(QByteArray data, QByteArray contentType);
    static HttpBody formFields(HttpQuery fields);
    static HttpBody jsonValue(QJsonDocument document);

    // The bytes on the wire and their content type.
    QByteArray encoded() const;
    QByteArray encodedContentType() const;

    bool operator==(const HttpBody &) const = default;
};

enum class HttpResponseType { text, bytes };

// Cancels a request (or a byte stream) from outside; one token may serve several requests.
class HttpCancelToken : public QObject
{
    Q_OBJECT
public:
    void cancel();
    bool isCancelled() const { return m_cancelled; }

Q_SIGNALS:
    void cancelled();

private:
    bool m_cancelled = false;
};

// Options shared by every request of one client.
struct HttpBaseOptions
{
    QString baseUrl;
    HttpHeaders headers;
    HttpQuery query;
    QString userAgent;
    // Time to get the request onto the wire: the connection, TLS and the request line. Qt has no
    // pure connect signal, so this runs until the reply reports the request as sent.
    std::optional<std::chrono::milliseconds> connectTimeout;
    // Longest pause in sending a body.
    std::optional<std::chrono::milliseconds> sendTimeout;
    // Longest pause in receiving the answer once the request is sent.
    std::optional<std::chrono::milliseconds> receiveTimeout;
    // Longest time of the whole exchange: an answer that trickles in a byte at a time keeps
    // restarting the receive time-out, never this one.
    std::optional<std::chrono::milliseconds> deadline;
    QVariantMap extra;
};

// The most an answer read whole may hold, far above the largest real page: a bigger one fails
// instead of filling the memory.
inline constexpr qint64 maxAnswerBytes = 64 * 1024 * 1024;

// One request as the interceptors and the transport see it.
struct HttpRequestOptions
{
    QByteArray method = "GET";
    QString baseUrl;
    // A path joined to `baseUrl`, or an absolute address that replaces it.
    QString path;
    HttpQuery query;
    HttpHeaders headers;
    HttpBody body;
    QString userAgent;
    std::optional<std::chrono::milliseconds> connectTimeout;
    std::optional<std::chrono::milliseconds> sendTimeout;
    std::optional<std::chrono::milliseconds> receiveTimeout;
    std::optional<std::chrono::milliseconds> deadline;
    // Bytes of the answer's body beyond which the request fails.
    qint64 maxAnswerBytes = ::maxAnswerBytes;
    HttpResponseType responseType = HttpResponseType::text;
    int maxRedirects = 5;
    // Values that travel with the request for the interceptors (kind of server, token refresh).
    QVariantMap extra;
    std::shared_ptr<HttpCancelToken> cancelToken;

    // The address from `baseUrl` and `path` alone, as the caller gave it.
    QString address() const;
    // The full address with `query` appended, percent-encoded.
    QUrl uri() const;

    bool operator==(const HttpRequestOptions &) const = default;
};

// The operation a service request carries under the extra key "tokenRefresh": renews the session
// and yields options with fresh headers, or nothing when there is nothing to renew.
using TokenRefreshOperation = std::function<QCoro::Task<std::optional<HttpRequestOptions>>()>;
Q_DECLARE_METATYPE(TokenRefreshOperation)
