/*
 * Keeps channels by name and carries calls between their two ends. MethodChannel::named asks the
 * current registry, whose channel() makes the object at the first use; setHandler fills one of its
 * two handler slots, and invoke runs the handler in the slot opposite to the caller.
 */
#include "core/channel/method_channel.h"

#include "core/async/error_text.h"
#include "core/async/next_turn.h"

#include <QHash>

#include <memory>

MethodChannel &MethodChannelRegistry::channel(const QString &name)
{
    // operator[] inserts an empty pointer for a new name, and the reference lets the next lines
    // fill that same entry.
    std::unique_ptr<MethodChannel> &slot = m_channels[name];
    if (!slot)
        slot.reset(new MethodChannel(name));
    return *slot;
}

MethodChannelRegistry *&MethodChannelRegistry::currentSlot()
{
    static MethodChannelRegistry *current = nullptr;
    return current;
}

MethodChannel &MethodChannel::named(const QString &name)
{
    return CurrentInstance<MethodChannelRegistry>::get().channel(name);
}

void MethodChannel::setHandler(Side side, Handler handler)
{
    (side == Side::app ? m_appHandler : m_hostHandler) = std::move(handler);
}

bool MethodChannel::hasHandler(Side side) const
{
    return bool(side == Side::app ? m_appHandler : m_hostHandler);
}

QCoro::Task<QVariant> MethodChannel::invoke(Side from, QString method, QVariantMap arguments)
{
    // The answer never arrives inside the call: the other side handles it in a later turn.
    // A channel that is gone by then fails the call.
    co_await nextTurn(this);
    // Read after the wait, so a handler set or removed meanwhile counts. The copy keeps the
    // callable and its captures alive while its task runs, even if setHandler replaces it.
    const Handler handler = from == Side::app ? m_hostHandler : m_appHandler;
    if (!handler)
        throw MethodChannelError(QStringLiteral("missingPlugin"),
            QStringLiteral("No implementation found for method ") + method
                + QStringLiteral(" on channel ") + m_name);
    try {
        co_return co_await handler(method, arguments);
    } catch (const MethodChannelError &) {
        throw;
    } catch (...) {
        throw MethodChannelError(QStringLiteral("error"), errorText(std::current_exception()));
    }
}
