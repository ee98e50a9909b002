#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTimer>

#include <functional>

class QTcpSocket;

// One request as the proxy reads it: the request line and the headers (names lower-cased).
struct ProxyRequest
{
    QByteArray method;
    QByteArray target; // path and query as sent
    QByteArray version; // "HTTP/1.1"
    QList<QPair<QByteArray, QByteArray>> headers;

    // The first value of a header, empty when absent.
    QByteArray header(const QByteArray &lowerCaseName) const;
};

// One client connection: reads one request head, then writes one answer and closes (every
// answer says "connection: close"). Deletes itself once the socket has closed.
class ProxyConnection : public QObject
{
    Q_OBJECT
public:
    static constexpr qsizetype kMaxHeadSize = 16 * 1024;
    static constexpr qint64 kWriteHighWater = 256 * 1024;
    // The most bytes handed to the socket at once: a large chunk goes out piece by piece, so
    // its first bytes reach the client before the rest is copied and sent.
    static constexpr qsizetype kWritePiece = 64 * 1024;
    static constexpr int kHeadTimeoutMs = 10000;

    // Takes the socket over.
    explicit ProxyConnection(QTcpSocket *socket, QObject *parent = nullptr);
    ~ProxyConnection() override;

    bool isOpen() const;
    // The status line and the headers; `chunked` frames what `write` sends.
    void writeHead(
        int status, const QList<QPair<QByteArray, QByteArray>> &headers, bool chunked = false);
    // Sends bytes in pieces, the first of an answer straight to the system (no wait for a
    // later turn of the loop), and waits while the client is slow to take them; false once it
    // is gone.
    QCoro::Task<bool> write(QByteArray bytes);
    // The answer is complete: the rest goes out, then the connection closes.
    void finish();
    // The answer broke off: closed without its end, so the client sees a cut body.
    void abort();
    // Called once when the client closes first (or the socket fails).
    void setOnClosed(std::function<void()> onClosed) { m_onClosed = std::move(onClosed); }

    // A whole answer without body.
    void answer(int status, const QList<QPair<QByteArray, QByteArray>> &headers = {});

Q_SIGNALS:
    void requestReady(const ProxyRequest &request);

private:
    void onReadyRead();
    void onDisconnected();

    QTcpSocket *m_socket;
    QByteArray m_head;
    QTimer m_headTimer;
    bool m_requestRead = false;
    bool m_chunked = false;
    bool m_bodyStarted = false;
    bool m_finished = false;
    std::function<void()> m_onClosed;
};

// The reason phrase of the statuses the proxy sends.
QByteArray proxyStatusText(int status);
