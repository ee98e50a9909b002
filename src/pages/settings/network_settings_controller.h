#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

class HttpRequestClient;
class TimeSource;

class AppSettings;

// The network page: whether the app's requests go through an HTTP proxy, the proxy's address,
// and a check that the current server answers through the address as typed. A proxy that
// cannot be used fails the check: it never passes by going direct. The check has the time
// limits of the server requests, so a proxy that never answers ends it too.
class NetworkSettingsController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool enableProxy READ enableProxy WRITE setEnableProxy NOTIFY changed)
    Q_PROPERTY(QString proxyAddress READ proxyAddress NOTIFY changed)
    // The current server's address, "" without one.
    Q_PROPERTY(QString serverAddress READ serverAddress NOTIFY changed)
    Q_PROPERTY(bool testing READ testing NOTIFY changed)

public:
    explicit NetworkSettingsController(QObject *parent = nullptr);
    ~NetworkSettingsController() override;

    bool enableProxy() const;
    void setEnableProxy(bool on);
    QString proxyAddress() const;
    QString serverAddress() const;
    bool testing() const { return m_testing; }

    // Enter in the field: the text is stored as it is, without a toast.
    Q_INVOKABLE void submitAddress(const QString &text);
    // "Save": the same, with the success toast.
    Q_INVOKABLE void save(const QString &text);
    // "Check Connection" with the field's text; nothing while a check runs or without a server.
    Q_INVOKABLE void checkConnection(const QString &text);

    // The check itself, awaited by tests.
    QCoro::Task<void> testConnection(QString text);
    // The time-out timers of the check (tests strike them by hand).
    void setHttpTimers(std::shared_ptr<TimeSource> timers);

Q_SIGNALS:
    void changed();

private:
    void storeAddress(const QString &text);

    AppSettings &m_settings;
    bool m_testing = false;
    std::unique_ptr<HttpRequestClient> m_client;
};
