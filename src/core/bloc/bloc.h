#pragma once

#include "core/log/app_logger.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <variant>

// Non-template part of every state machine: the signal that views and services listen to.
class BlocBase : public QObject
{
    Q_OBJECT
public:
    explicit BlocBase(QString name, QObject *parent = nullptr)
        : QObject(parent)
        , m_name(std::move(name))
    {
    }
    const QString &name() const { return m_name; }

Q_SIGNALS:
    // A new state, different from the previous one, is current.
    void stateChanged();

private:
    QString m_name;
};

// The one state-machine base of the app. Events are queued and handled in a later turn of
// the event loop, one after the other in the order they were added; each is logged under the
// machine's name (trace level unless the machine says otherwise). A handler emits states; a
// state equal to the current one is dropped, so listeners only see changes. `Event` and
// `State` are value types, usually std::variant families of small records.
template <typename Event, typename State> class Bloc : public BlocBase
{
public:
    Bloc(QString name, State initial, QObject *parent = nullptr)
        : BlocBase(std::move(name), parent)
        , m_state(std::move(initial))
    {
    }

    const State &state() const { return m_state; }

    void add(Event event)
    {
        m_events.push_back(std::move(event));
        if (!m_scheduled) {
            m_scheduled = true;
            QMetaObject::invokeMethod(
                this, [this] { drain(); }, Qt::QueuedConnection);
        }
    }

    // Calls `listener` with every new state while `context` lives.
    QMetaObject::Connection listen(QObject *context, std::function<void(const State &)> listener)
    {
        return connect(this, &BlocBase::stateChanged, context,
            [this, listener = std::move(listener)] { listener(m_state); });
    }

protected:
    // Handles one event; synchronous handlers emit before returning, asynchronous ones start a
    // coroutine that emits later.
    virtual void onEvent(const Event &event) = 0;

    void emitState(State next)
    {
        if (next == m_state)
            return;
        m_state = std::move(next);
        Q_EMIT stateChanged();
    }

    void setEventLogLevel(LogLevel level) { m_eventLogLevel = level; }

private:
    void drain()
    {
        m_scheduled = false;
        while (!m_events.empty()) {
            Event event = std::move(m_events.front());
            m_events.pop_front();
            logEvent(event);
            onEvent(event);
        }
    }

    void logEvent(const Event &event)
    {
        QString text;
        if constexpr (requires { event.toString(); })
            text = event.toString();
        else
            text = std::visit([](const auto &e) { return e.toString(); }, event);
        const QString line = QLatin1Char('[') + name() + QStringLiteral("] ") + text;
        if (AppLogger *logger = AppLogger::find())
            logger->log(m_eventLogLevel, line);
    }

    State m_state;
    std::deque<Event> m_events;
    bool m_scheduled = false;
    LogLevel m_eventLogLevel = LogLevel::trace;
};
