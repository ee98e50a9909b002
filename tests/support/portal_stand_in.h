#pragma once

#include "support/private_session_bus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <QThread>
#include <QVariant>

// The Settings interface of a desktop portal (org.freedesktop.portal.Settings, as the portal's
// published interface has it), answering one colour-scheme value.
class StandInPortal : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    QVariant answer;

public Q_SLOTS:
    QDBusVariant Read(const QString &nameSpace, const QString &key)
    {
        if (nameSpace == u"org.freedesktop.appearance" && key == u"color-scheme")
            return QDBusVariant(QVariant::fromValue(QDBusVariant(answer)));
        return QDBusVariant(QVariant());
    }
};

// The stand-in on a private bus under the portal's name. It serves from a thread of its own:
// the app's call blocks the asking thread.
class PortalThread
{
public:
    explicit PortalThread(PrivateSessionBus &bus)
        : m_connection(bus.connect(QStringLiteral("standInPortal")))
    {
        m_portal.moveToThread(&m_thread);
        m_thread.start();
        m_connection.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &m_portal,
            QDBusConnection::ExportAllSlots);
        m_registered
            = m_connection.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }
    ~PortalThread()
    {
        m_connection.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        m_connection.unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
        m_thread.quit();
        m_thread.wait();
        QDBusConnection::disconnectFromBus(QStringLiteral("standInPortal"));
    }
    bool registered() const { return m_registered; }
    void answer(const QVariant &value) { m_portal.answer = value; }
    // The desktop changed a setting: the new value is read from now on, and SettingChanged
    // (namespace, key, value in a variant) goes out.
    bool change(const QString &nameSpace, const QString &key, const QVariant &value)
    {
        if (nameSpace == u"org.freedesktop.appearance" && key == u"color-scheme")
            m_portal.answer = value;
        QDBusMessage signal = QDBusMessage::createSignal(
            QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Settings"), QStringLiteral("SettingChanged"));
        signal << nameSpace << key << QVariant::fromValue(QDBusVariant(value));
        return m_connection.send(signal);
    }

private:
    QDBusConnection m_connection;
    StandInPortal m_portal;
    QThread m_thread;
    bool m_registered = false;
};
