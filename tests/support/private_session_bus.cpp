/*
 * Runs a separate dbus-daemon and shares the address it prints with connections in this process
 * and with the tools started by run. Connections are kept by name so that the destructor can drop
 * them before it ends the daemon.
 */
#include "support/private_session_bus.h"

#include "support/coro.h"

PrivateSessionBus::PrivateSessionBus()
{
    m_daemon.start(QStringLiteral("dbus-daemon"),
        {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
            QStringLiteral("--print-address=1")});
    // Without a daemon the address stays empty.
    if (!m_daemon.waitForStarted(5000))
        return;
    // The daemon prints its address once it listens (another process: a blocking wait is fine).
    while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(5000)) { }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

PrivateSessionBus::~PrivateSessionBus()
{
    // Qt keeps a named connection open until it is dropped by name.
    for (const QString &name : m_connections)
        QDBusConnection::disconnectFromBus(name);
    m_daemon.terminate();
    // Asks first, then forces the end after three seconds.
    if (!m_daemon.waitForFinished(3000)) {
        m_daemon.kill();
        m_daemon.waitForFinished(3000);
    }
}

QDBusConnection PrivateSessionBus::connect(const QString &connectionName)
{
    m_connections << connectionName;
    return QDBusConnection::connectToBus(m_address, connectionName);
}

QProcessEnvironment PrivateSessionBus::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    return env;
}

PrivateSessionBus::ToolRun PrivateSessionBus::run(
    const QString &program, const QStringList &arguments, int limitMs) const
{
    QProcess process;
    process.setProcessEnvironment(environment());
    process.start(program, arguments);
    // A blocking wait would stop this thread's event loop, and a tool calling an object served
    // from it would get no answer.
    spinUntil([&process] { return process.state() == QProcess::NotRunning; }, limitMs);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(3000);
    }
    ToolRun result;
    // A tool killed at the limit counts as crashed and gives -1; what it had printed is still
    // returned.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    result.errors = QString::fromUtf8(process.readAllStandardError()).trimmed();
    return result;
}

// Matches the signal name alone, whatever the interface or path, and keeps the recorded order.
QList<QDBusMessage> DBusSignalRecorder::named(const QString &member) const
{
    QList<QDBusMessage> found;
    for (const QDBusMessage &message : messages) {
        if (message.member() == member)
            found << message;
    }
    return found;
}
