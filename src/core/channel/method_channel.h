#pragma once

#include "core/util/current_instance.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>

// A failure of a channel call: no handler on the other side, or the handler's own error.
class MethodChannelError : public std::runtime_error
{
public:
    MethodChannelError(QString code, const QString &message)
        : std::runtime_error(message.toStdString())
        , m_code(std::move(code))
    {
    }
    const QString &code() const { return m_code; }

private:
    QString m_code;
};

// A named, two-ended message channel between the app library and the host program (or other
// front ends), in one process. Each end installs a handler for the calls that reach it; a call
// from one end runs the other end's handler in a later turn of the event loop and completes
// with its answer. Channels exist by name while the registry that holds them lives.
class MethodChannel : public QObject
{
    Q_OBJECT
public:
    enum class Side { app, host };
    using Handler = std::function<QCoro::Task<QVariant>(QString method, QVariantMap arguments)>;

    // The channel of that name in the registered registry (made at the first use).
    static MethodChannel &named(const QString &name);
    const QString &name() const { return m_name; }

    // Replaces the handler of calls that arrive at `side`; an empty handler removes it.
    void setHandler(Side side, Handler handler);
    bool hasHandler(Side side) const;

    // Calls the handler of the other side. Throws MethodChannelError with code
    // "missingPlugin" when that side has no handler, or with code "error" and the handler's
    // message when it fails.
    QCoro::Task<QVariant> invoke(Side from, QString method, QVariantMap arguments = {});

private:
    friend class MethodChannelRegistry;
    explicit MethodChannel(QString name)
        : m_name(std::move(name))
    {
    }
    QString m_name;
    Handler m_appHandler;
    Handler m_hostHandler;
};

// The app's channels, owned by the app's owner.
class MethodChannelRegistry
{
public:
    MethodChannelRegistry() = default;
    MethodChannelRegistry(const MethodChannelRegistry &) = delete;
    MethodChannelRegistry &operator=(const MethodChannelRegistry &) = delete;

    MethodChannel &channel(const QString &name);
    static MethodChannelRegistry *&currentSlot();

private:
    std::map<QString, std::unique_ptr<MethodChannel>> m_channels;
};
