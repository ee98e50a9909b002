#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// A session bus of the test's own: a dbus-daemon started for it and ended with it, so no test
// touches the user's bus or another test's.
class PrivateSessionBus
{
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus &) = delete;
    PrivateSessionBus &operator=(const PrivateSessionBus &) = delete;

    bool isRunning() const { return !m_address.isEmpty(); }
    QString address() const { return m_address; }
    // A new connection of this process to the bus, under a name of its own.
    QDBusConnection connect(const QString &connectionName);
    // The system environment with this bus as the session bus (for programs the test starts).
    QProcessEnvironment environment() const;

    struct ToolRun
    {
        int exitCode = -1;
        QString output; // standard output, trimmed
        QString errors;
    };
    // Runs a command-line client (playerctl, gdbus) against the bus while the event loop turns,
    // so that a service of this process can answer it.
    ToolRun run(const QString &program, const QStringList &arguments, int limitMs = 10000) const;

private:
    QProcess m_daemon;
    QString m_address;
    QStringList m_connections;
};

// Records the signals a match delivers (QDBusConnection::connect needs a slot).
class DBusSignalRecorder : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    QList<QDBusMessage> messages;
    // The messages with this member name.
    QList<QDBusMessage> named(const QString &member) const;

public Q_SLOTS:
    void record(const QDBusMessage &message) { messages << message; }
};
