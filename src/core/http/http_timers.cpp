/*
 * Supplies request time-outs from single-shot `QTimer`s, which need a running event loop; one
 * shared factory hands out a separate timer per call, whatever the failure kind.
 */
#include "core/http/http_timers.h"

#include <QTimer>

namespace {

class QtHttpTimer final : public HttpTimer
{
public:
    QtHttpTimer() { m_timer.setSingleShot(true); }
    void start(std::chrono::milliseconds timeout, std::function<void()> onTimeout) override
    {
        // Drops the callback of an earlier start; otherwise a restarted timer would run the old
        // one too.
        m_timer.disconnect();
        QObject::connect(&m_timer, &QTimer::timeout, std::move(onTimeout));
        m_timer.start(timeout);
    }
    void stop() override { m_timer.stop(); }

private:
    QTimer m_timer;
};

class QtHttpTimers final : public HttpTimers
{
public:
    std::unique_ptr<HttpTimer> create(HttpFailureKind) override
    {
        return std::make_unique<QtHttpTimer>();
    }
    std::unique_ptr<HttpTimer> createDeadline() override { return std::make_unique<QtHttpTimer>(); }
};

} // namespace

std::shared_ptr<HttpTimers> HttpTimers::system()
{
    static const auto timers = std::make_shared<QtHttpTimers>();
    return timers;
}
