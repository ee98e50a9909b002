#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <optional>

class QTcpSocket;

// One GET over plain HTTP/1.1 on a socket of the calling thread: the head of the answer, then
// its body as it arrives. A stream read this way skips the hops to and from the network access
// manager's own thread, which cost a waiting player more than the whole exchange on a near
// server. One request per connection ("Connection: close"); no redirects are followed (a 3xx is
// an answer like any other), nothing is decompressed (no encoding is asked for), no proxy.
//
// The body is framed by its length, by chunks, or by the end of the connection; a connection
// that ends short of a length or inside a chunk is an error, not an end. The reply holds at most
// `bufferBytes` of body its reader has not taken: beyond that it stops reading the socket, and
// the server waits until the reader catches up.
class PlainHttpReply : public QObject
{
    Q_OBJECT
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    static constexpr qsizetype kMaxHeadSize = 64 * 1024;

    // Whether a GET of `url` with `headers` can go this way: plain http, no credentials in the
    // address, no proxy for it, and headers that need no care (one line each, none of those
    // this class writes itself).
    static bool canServe(const QUrl &url, const Headers &headers);

    // Starts the request at once (`canServe` must hold).
    PlainHttpReply(const QUrl &url, const Headers &headers, const QString &userAgent,
        qint64 bufferBytes, QObject *parent = nullptr);
    ~PlainHttpReply() override;

    // The status line and the headers are in.
    bool hasHead() const { return m_status != 0; }
    int statusCode() const { return m_status; }
    // As sent; a name sent twice keeps its first place with the values joined by ", ".
    const Headers &headers() const { return m_headers; }

    qint64 bytesAvailable() const { return m_body.size(); }
    QByteArray readAll();

    // The body ended, or the exchange failed or was aborted.
    bool isFinished() const { return m_finished; }
    // Why it failed: none after a whole answer.
    const std::optional<QString> &error() const { return m_error; }
    // The connection could not be made or broke (as opposed to an answer that made no sense).
    bool failedToConnect() const { return m_connectionFailed; }
    bool wasAborted() const { return m_aborted; }
    void abort();

Q_SIGNALS:
    // Body bytes to read, or the head (once).
    void readyRead();
    void finished();

private:
    enum class Framing { length, chunked, untilClose };
    enum class Stage { head, body, chunkSize, chunkData, chunkEnd, trailer, done };

    void pump();
    // Takes what it can from the input; false once the exchange failed.
    bool decode();
    bool decodeHead();
    // The next line of the input without its line end; none while it is incomplete.
    std::optional<QByteArray> takeLine();
    void moveToBody(qint64 most);
    void complete();
    void fail(const QString &error, bool connection = false);
    void onDisconnected();

    QTcpSocket *m_socket;
    qint64 m_bufferBytes;
    QByteArray m_in; // read from the socket, not decoded yet
    QByteArray m_body; // decoded, not taken by the reader yet
    int m_status = 0;
    Headers m_headers;
    Framing m_framing = Framing::untilClose;
    Stage m_stage = Stage::head;
    qint64 m_remaining = 0; // of the body or of the chunk
    bool m_closed = false;
    bool m_finished = false;
    bool m_aborted = false;
    bool m_connectionFailed = false;
    bool m_pumpQueued = false;
    std::optional<QString> m_error;
};
