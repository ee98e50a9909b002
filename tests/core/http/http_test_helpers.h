#pragma once

#include "core/http/http_request_client.h"
#include "support/coro.h"
#include "support/manual_clock.h"
#include "support/test_http_server.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>

// Runs the request to its end; a failure comes back as the thrown HttpFailure.
inline HttpFailure failureOf(QCoro::Task<HttpResponse> task)
{
    try {
        wait(std::move(task));
    } catch (const HttpFailure &failure) {
        return failure;
    }
    ADD_FAILURE() << "the request succeeded";
    return {};
}

// A TCP server that accepts connections and never says a word: a TLS handshake against it
// never ends, nor does a request.
class SilentTcpServer
{
public:
    SilentTcpServer()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection())
                m_sockets.append(s);
        });
    }
    quint16 port() const { return m_server.serverPort(); }

private:
    QTcpServer m_server;
    QList<QTcpSocket *> m_sockets;
};

// A TCP server that answers every request with the same bytes, written as they stand, and then
// closes the connection: answers no HTTP server library would send (a body cut short).
class ScriptedTcpServer
{
public:
    explicit ScriptedTcpServer(QByteArray answer)
        : m_answer(std::move(answer))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                auto request = std::make_shared<QByteArray>();
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, request] {
                    request->append(s->readAll());
                    if (!request->contains("\r\n\r\n"))
                        return;
                    s->write(m_answer);
                    s->flush();
                    // The close comes well after the bytes, as from a server that dies
                    // mid-answer: when bytes and close arrive in one read, Qt 6.4 ends a
                    // chunked body cut at a chunk boundary as if it were whole.
                    QTimer::singleShot(500, s, [s] { s->disconnectFromHost(); });
                });
            }
        });
    }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }

private:
    QByteArray m_answer;
    QTcpServer m_server;
};

// A TCP server that answers every request with `start` and then sends one more byte whenever
// the test says so, never ending the answer: a server that trickles its answer in.
class TricklingTcpServer
{
public:
    explicit TricklingTcpServer(QByteArray start)
        : m_start(std::move(start))
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *s = m_server.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] {
                    s->readAll();
                    if (m_sockets.contains(s))
                        return;
                    m_sockets.append(s);
                    s->write(m_start);
                });
            }
        });
    }
    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path);
    }
    bool answering() const { return !m_sockets.isEmpty(); }
    void drip()
    {
        for (QTcpSocket *s : m_sockets)
            s->write("x");
    }

private:
    QByteArray m_start;
    QTcpServer m_server;
    QList<QTcpSocket *> m_sockets;
};

// Holds answers back until the test releases them.
struct HeldAnswers
{
    QList<std::shared_ptr<QHttpServerResponder>> responders;

    TestHttpServer::Handler handler()
    {
        return [this](const TestHttpServer::Request &, QHttpServerResponder &&responder) {
            responders.append(std::make_shared<QHttpServerResponder>(std::move(responder)));
        };
    }
    void releaseAll(const TestHttpServer::Response &response)
    {
        for (const auto &r : std::exchange(responders, {}))
            TestHttpServer::respond(*r, response);
    }
};
