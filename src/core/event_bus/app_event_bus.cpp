/*
 * Queues fired notices under a mutex and delivers them from a queued call on the bus's own thread.
 * fire() ends in enqueue, which schedules drain when none is pending; drain takes notices off the
 * front one at a time and calls the matching listeners with the mutex released, so a listener may
 * itself fire, subscribe or cancel. An EventSubscription holds the id by which its listener is
 * removed.
 */
#include "core/event_bus/app_event_bus.h"

#include <QCoreApplication>
#include <QMetaObject>

EventSubscription::EventSubscription(AppEventBus *bus, quint64 id)
    : m_bus(bus)
    , m_id(id)
{
}

// Leaves id 0 in the source, so the destructor of the moved-from handle cancels nothing.
EventSubscription::EventSubscription(EventSubscription &&other) noexcept
    : m_bus(std::move(other.m_bus))
    , m_id(std::exchange(other.m_id, 0))
{
}

EventSubscription &EventSubscription::operator=(EventSubscription &&other) noexcept
{
    if (this != &other) {
        // Overwriting the id without this would leave the old listener subscribed with no handle
        // to cancel it.
        cancel();
        m_bus = std::move(other.m_bus);
        m_id = std::exchange(other.m_id, 0);
    }
    return *this;
}

void EventSubscription::cancel()
{
    const quint64 id = std::exchange(m_id, 0);
    if (id != 0 && m_bus)
        m_bus->cancel(id);
}

AppEventBus *&AppEventBus::currentSlot()
{
    static AppEventBus *current = nullptr;
    return current;
}

EventSubscription AppEventBus::onAll(
    QObject *context, std::function<void(const std::any &)> listener)
{
    return subscribe(std::nullopt, context, std::move(listener));
}

EventSubscription AppEventBus::subscribe(std::optional<std::type_index> kind, QObject *context,
    std::function<void(const std::any &)> deliver)
{
    QMutexLocker lock(&m_mutex);
    const quint64 id = m_nextId++;
    m_listeners.push_back(std::make_shared<Listener>(
        Listener{id, kind, QPointer<QObject>(context), context != nullptr, std::move(deliver)}));
    return EventSubscription(this, id);
}

void AppEventBus::cancel(quint64 id)
{
    QMutexLocker lock(&m_mutex);
    std::erase_if(m_listeners, [id](const auto &l) { return l->id == id; });
}

void AppEventBus::enqueue(std::type_index kind, std::any value)
{
    QMutexLocker lock(&m_mutex);
    m_queue.push_back(Notice{kind, std::move(value)});
    if (!m_drainScheduled) {
        m_drainScheduled = true;
        QMetaObject::invokeMethod(this, &AppEventBus::drain, Qt::QueuedConnection);
    }
}

void AppEventBus::drain()
{
    for (;;) {
        Notice notice{typeid(void), {}};
        std::vector<std::shared_ptr<Listener>> listeners;
        {
            QMutexLocker lock(&m_mutex);
            if (m_queue.empty()) {
                // Cleared under the lock that saw the queue empty: a notice from another thread is
                // either found by this loop or schedules a new drain.
                m_drainScheduled = false;
                return;
            }
            notice = std::move(m_queue.front());
            m_queue.pop_front();
            listeners = m_listeners; // listeners added while delivering see later notices only
        }
        for (const auto &l : listeners) {
            if (l->kind && *l->kind != notice.kind)
                continue;
            // A null QPointer alone can't tell a destroyed context from one that was never given.
            if (l->hasContext && !l->context)
                continue;
            {
                // Skip listeners cancelled by an earlier listener of the same notice.
                QMutexLocker lock(&m_mutex);
                const bool alive = std::any_of(
                    m_listeners.begin(), m_listeners.end(), [&](const auto &x) { return x == l; });
                if (!alive)
                    continue;
            }
            // The snapshot's shared_ptr keeps the callable alive even when the listener cancels
            // itself in here.
            l->deliver(notice.value);
        }
    }
}
