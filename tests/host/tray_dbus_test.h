#pragma once

#include <QDBusAbstractAdaptor>
#include <QMutex>
#include <QStringList>

// The desktop's side of the status area. It answers on a thread of its own: Qt asks it with
// blocking calls from the main thread.
class WatcherAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
public:
    explicit WatcherAdaptor(QObject *parent)
        : QDBusAbstractAdaptor(parent)
    {
    }
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const
    {
        QMutexLocker lock(&mutex);
        return registered;
    }

    mutable QMutex mutex;
    QStringList registered;

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString &service)
    {
        QMutexLocker lock(&mutex);
        registered << service;
    }
    void RegisterStatusNotifierHost(const QString &) { }
};
