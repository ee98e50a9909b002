/*
 * Runs the shutdown as one coroutine: exitApplication() detaches run(), which awaits the stop and
 * save steps strictly in turn and then starts a one-shot timer that quits. Effects on the rest of
 * the app go through Environment; its timer and quit entries get defaults, other unset ones are
 * skipped. m_running is never cleared, so a later request returns at once.
 */
#include "shell/window/exit_sequence.h"

#include "core/async/detached.h"
#include "core/async/error_text.h"
#include "core/log/app_logger.h"
#include "shell/qml_singleton.h"

#include <QCoreApplication>
#include <QPointer>

#include <exception>

namespace {

const QString kTag = QStringLiteral("app");

// Each step runs on its own: a player that fails to stop must not keep the queue unsaved.
QCoro::Task<void> step(const std::function<QCoro::Task<void>()> &action, const char *what)
{
    // An unset action counts as done; calling it would throw std::bad_function_call and log a
    // false failure.
    if (!action)
        co_return;
    try {
        co_await action();
    } catch (...) {
        logError(kTag,
            QString::fromLatin1(what) + QStringLiteral(": ") + errorText(std::current_exception()));
    }
}

} // namespace

ExitSequence::ExitSequence(QObject *parent)
    : ExitSequence(Environment{}, parent)
{
}

ExitSequence::ExitSequence(Environment env, QObject *parent)
    : QObject(parent)
    , m_env(std::move(env))
{
    // Must be filled in before the timer is made below, since calling an empty factory throws.
    if (!m_env.makeTimer)
        m_env.makeTimer = QtTimer::factory();
    if (!m_env.quit)
        m_env.quit = [] { QCoreApplication::quit(); };
    m_quitTimer = m_env.makeTimer();
}

ExitSequence::~ExitSequence() = default;

ExitSequence *&ExitSequence::currentSlot()
{
    static ExitSequence *slot = nullptr;
    return slot;
}

ExitSequence *ExitSequence::create(QQmlEngine *engine, QJSEngine *)
{
    return appOwnedSingleton<ExitSequence>(engine);
}

void ExitSequence::exitApplication()
{
    runDetached(this, run());
}

QCoro::Task<void> ExitSequence::run()
{
    if (m_running)
        co_return;
    m_running = true;
    Q_EMIT runningChanged();
    QPointer<ExitSequence> self(this);
    if (m_env.closeDialog)
        m_env.closeDialog();
    if (m_env.showLoading)
        m_env.showLoading(QCoreApplication::translate("ExitSequence", "Exiting app..."));
    const Environment env = m_env; // the steps may outlive a torn-down sequence
    co_await step(env.stopPlayer, "stop player failed");
    co_await step(env.stopMediaControls, "stop media controls failed");
    co_await step(env.saveQueue, "save play queue failed");
    // The timer belongs to the sequence, so if that was destroyed during the steps, the run ends
    // here without scheduling a quit.
    if (!self)
        co_return;
    // The callback holds its own copy of quit and so does not reach back into this object.
    m_quitTimer->startOnce(std::chrono::milliseconds(quitDelayMs), [quit = m_env.quit] {
        if (quit)
            quit();
    });
}
