#pragma once

#include "core/util/current_instance.h"

#include <QMutex>
#include <QObject>
#include <QPointer>

#include <any>
#include <deque>
#include <functional>
#include <memory>
#include <typeindex>
#include <vector>

class AppEventBus;

// A listener's handle. Cancelling (or destroying) it stops the deliveries to that listener only.
class EventSubscription
{
public:
    EventSubscription() = default;
    EventSubscription(EventSubscription &&other) noexcept;
    EventSubscription &operator=(EventSubscription &&other) noexcept;
    EventSubscription(const EventSubscription &) = delete;
    EventSubscription &operator=(const EventSubscription &) = delete;
    ~EventSubscription() { cancel(); }

    void cancel();
    bool isActive() const { return m_id != 0; }
    // Keeps the listener for the life of the bus (app-wide listeners never cancel).
    void detach() { m_id = 0; }

private:
    friend class AppEventBus;
    EventSubscription(AppEventBus *bus, quint64 id);
    QPointer<AppEventBus> m_bus; // a handle may outlive the bus
    quint64 m_id = 0;
};

// The one app-wide broadcast channel for notices that concern several subsystems. A notice is
// any copyable value; listeners subscribe to one kind (the notice's exact C++ type) or to all.
// Delivery is asynchronous: a fired notice reaches the listeners subscribed at delivery time,
// in a later turn of the event loop, in firing order. Nothing is kept for late listeners.
class AppEventBus : public QObject
{
    Q_OBJECT
public:
    AppEventBus() = default;

    // The bus that the app's owner registered.
    static AppEventBus &instance() { return CurrentInstance<AppEventBus>::get(); }
    static AppEventBus *&currentSlot();

    template <typename T> void fire(T notice)
    {
        enqueue(std::type_index(typeid(T)), std::any(std::move(notice)));
    }

    // `context` bounds the listener's life: no delivery once it is destroyed.
    template <typename T>
    [[nodiscard]] EventSubscription on(QObject *context, std::function<void(const T &)> listener)
    {
        return subscribe(std::type_index(typeid(T)), context,
            [listener = std::move(listener)](
                const std::any &notice) { listener(*std::any_cast<T>(&notice)); });
    }

    // Every notice, whatever its kind.
    [[nodiscard]] EventSubscription onAll(
        QObject *context, std::function<void(const std::any &)> listener);

    void cancel(quint64 id);

private:
    struct Listener
    {
        quint64 id;
        std::optional<std::type_index> kind;
        QPointer<QObject> context;
        bool hasContext;
        std::function<void(const std::any &)> deliver;
    };
    struct Notice
    {
        std::type_index kind;
        std::any value;
    };

    EventSubscription subscribe(std::optional<std::type_index> kind, QObject *context,
        std::function<void(const std::any &)> deliver);
    void enqueue(std::type_index kind, std::any value);
    void drain();

    QMutex m_mutex; // notices may be fired from the database thread
    std::deque<Notice> m_queue;
    bool m_drainScheduled = false;
    std::vector<std::shared_ptr<Listener>> m_listeners;
    quint64 m_nextId = 1;
};

inline AppEventBus &appEventBus()
{
    return AppEventBus::instance();
}
