#include "core/channel/method_channel.h"

#include "core/async/next_turn.h"

#include <QHash>

#include <memory>

MethodChannel &MethodChannel::named(const QString &name)
{
    static QHash<QString, MethodChannel *> channels; // live for the whole process
    auto it = channels.find(name);
    if (it == channels.end())
        it = channels.insert(name, new MethodChannel(name));
    return **it;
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
    co_await nextTurn();
    const Handler handler = from == Side::app ? m_hostHandler : m_appHandler;
    if (!handler)
        throw MethodChannelError(QStringLiteral("missingPlugin"),
            QStringLiteral("No implementation found for method ") + method
                + QStringLiteral(" on channel ") + m_name);
    try {
        co_return co_await handler(method, arguments);
    } catch (const MethodChannelError &) {
        throw;
    } catch (const std::exception &e) {
        throw MethodChannelError(QStringLiteral("error"), QString::fromUtf8(e.what()));
    }
}
