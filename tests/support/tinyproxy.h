#pragma once

#include "support/coro.h"

#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>

// A loopback port nothing listens on (taken and let go at once).
inline quint16 unusedLoopbackPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// A real HTTP proxy: tinyproxy (Debian package "tinyproxy") in the foreground on 127.0.0.1,
// logging every request it forwards to a file of its own in `dir`.
class Tinyproxy
{
public:
    static bool installed()
    {
        return !QStandardPaths::findExecutable(QStringLiteral("tinyproxy")).isEmpty();
    }

    explicit Tinyproxy(const QString &dir)
        : m_log(dir + QStringLiteral("/tinyproxy.log"))
        , m_port(unusedLoopbackPort())
    {
        const QString config = dir + QStringLiteral("/tinyproxy.conf");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(QStringLiteral("Port %1\nListen 127.0.0.1\nTimeout 30\nLogFile \"%2\"\n"
                                  "LogLevel Info\nMaxClients 10\nAllow 127.0.0.1\n")
                       .arg(m_port)
                       .arg(m_log)
                       .toUtf8());
        file.close();
        m_process.start(
            QStringLiteral("tinyproxy"), {QStringLiteral("-d"), QStringLiteral("-c"), config});
        if (!m_process.waitForStarted(5000))
            return;
        // Ready once it takes connections.
        m_ready = spinUntil(
            [this] {
                QTcpSocket socket;
                socket.connectToHost(QHostAddress::LocalHost, m_port);
                return socket.waitForConnected(100);
            },
            10000);
    }
    ~Tinyproxy()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            m_process.kill();
        m_process.waitForFinished(2000);
    }
    Tinyproxy(const Tinyproxy &) = delete;
    Tinyproxy &operator=(const Tinyproxy &) = delete;

    bool ready() const { return m_ready; }
    // "127.0.0.1:<port>", as the network page takes it.
    QString address() const { return QStringLiteral("127.0.0.1:%1").arg(m_port); }
    QString log() const
    {
        QFile file(m_log);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

private:
    QString m_log;
    quint16 m_port = 0;
    QProcess m_process;
    bool m_ready = false;
};
