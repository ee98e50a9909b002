#include "shell/window/single_instance.h"

#include "core/log/app_logger.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QStandardPaths>
#include <QLocalSocket>

#include <unistd.h>

namespace {

const QString kTag = QStringLiteral("SingleInstance");
const QByteArray kRaise = QByteArrayLiteral("raise\n");
constexpr int kConnectTimeoutMs = 1000;

} // namespace

// One app per user and data folder: two profiles (other XDG folders) run side by side, as
// the test runs of the program do.
QString SingleInstance::defaultName()
{
    const QByteArray folder
        = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toUtf8();
    const QByteArray digest = QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex();
    return QStringLiteral("tonvale-") + QString::number(::getuid()) + QLatin1Char('-')
        + QString::fromLatin1(digest.left(12));
}

SingleInstance::SingleInstance(QString name, QObject *parent)
    : QObject(parent)
    , m_name(std::move(name))
{
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::askRunningInstance()
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(kConnectTimeoutMs))
        return false;
    socket.write(kRaise);
    socket.waitForBytesWritten(kConnectTimeoutMs);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(kConnectTimeoutMs);
    return true;
}

bool SingleInstance::claim()
{
    if (m_server)
        return true;
    if (askRunningInstance()) {
        // Before the app's logger exists: the console only.
        qInfo("Tonvale is running already; its window is shown.");
        return false;
    }
    auto *server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_name)) {
        // Nobody answered on the name: a socket file left by a crashed run.
        QLocalServer::removeServer(m_name);
        if (!server->listen(m_name)) {
            qWarning("Tonvale: cannot listen on %s: %s", qPrintable(m_name),
                qPrintable(server->errorString()));
            delete server;
            return true; // the app runs all the same, only without the raise requests
        }
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onConnection);
    return true;
}

void SingleInstance::onConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Only the one request is understood; anything else is dropped unread.
            const QByteArray line = socket->readLine(64);
            if (line == kRaise) {
                logInfo(kTag, QStringLiteral("a second launch asked for the window"));
                Q_EMIT raiseRequested();
            }
            socket->disconnectFromServer();
        });
    }
}
