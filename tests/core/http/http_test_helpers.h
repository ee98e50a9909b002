#pragma once

#include "core/http/http_request_client.h"
#include "core/http/http_timers.h"
#include "support/coro.h"
#include "support/test_http_server.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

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

// Time-out timers that strike only when the test says so.
class ManualHttpTimers final : public HttpTimers
{
public:
    struct State
    {
        bool running = false;
        std::chrono::milliseconds timeout{0};
        std::function<void()> onTimeout;
    };

    class Timer final : public HttpTimer
    {
    public:
        explicit Timer(std::shared_ptr<State> state)
            : m_state(std::move(state))
        {
        }
        ~Timer() override { m_state->running = false; }
        void start(std::chrono::milliseconds timeout, std::function<void()> onTimeout) override
        {
            m_state->running = true;
            m_state->timeout = timeout;
            m_state->onTimeout = std::move(onTimeout);
        }
        void stop() override { m_state->running = false; }

    private:
        std::shared_ptr<State> m_state;
    };

    std::unique_ptr<HttpTimer> create(HttpFailureKind kind) override
    {
        auto state = std::make_shared<State>();
        m_states[kind] = state;
        return std::make_unique<Timer>(state);
    }

    bool running(HttpFailureKind kind) const
    {
        const auto it = m_states.find(kind);
        return it != m_states.end() && it->second->running;
    }
    void strike(HttpFailureKind kind)
    {
        auto state = m_states.at(kind);
        ASSERT_TRUE(state->running);
        state->running = false;
        state->onTimeout();
    }

private:
    std::map<HttpFailureKind, std::shared_ptr<State>> m_states;
};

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
