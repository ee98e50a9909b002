/*
 * Finds or starts a supysonic server and registers it with the code under test. A shell script
 * does the starting and writes an env file of KEY=value lines, and fromEnvFile() turns that file
 * into a peer, for the shared server as for one of the caller's own. addAsCurrentServer() then
 * uses the peer's address and login to build a Subsonic service. Failures to find or start a
 * server come back as an empty optional, not an exception.
 */
#include "support/supysonic_peer.h"

#include "core/http/http_request_client.h"
#include "service/config/music_server_settings.h"
#include "service/subsonic/subsonic_interceptor.h"
#include "service/subsonic/subsonic_service.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>

std::optional<SupysonicPeer> SupysonicPeer::running()
{
    // The environment variable wins over the path built into the program, so a run can point at
    // another server.
    QString path = qEnvironmentVariable("TONVALE_SUPYSONIC_ENV");
    if (path.isEmpty())
        path = QStringLiteral(TONVALE_SUPYSONIC_ENV);
    return fromEnvFile(path);
}

std::optional<SupysonicPeer> SupysonicPeer::fromEnvFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QMap<QString, QString> values;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const int eq = line.indexOf('=');
        // Splits at the first '=', so "A=b=c" gives key "A" and value "b=c". Lines without '=' or
        // with nothing before it are skipped.
        if (eq > 0)
            values.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    // Only the port is required; a missing user, password or music folder becomes an empty string.
    if (!values.contains(QStringLiteral("SUPY_PORT")))
        return std::nullopt;
    return SupysonicPeer{
        QStringLiteral("http://127.0.0.1:") + values.value(QStringLiteral("SUPY_PORT")),
        values.value(QStringLiteral("SUPY_USER")), values.value(QStringLiteral("SUPY_PASS")),
        values.value(QStringLiteral("SUPY_MUSIC"))};
}

namespace {

QString supysonicScript()
{
    return QStringLiteral(TONVALE_TEST_SOURCE_DIR "/support/peers/supysonic.sh");
}

} // namespace

std::optional<SupysonicPeer> SupysonicPeer::startOwn(const QString &stateDir)
{
    if (runProgram(QStringLiteral("sh"), {supysonicScript(), QStringLiteral("start"), stateDir})
        != 0)
        return std::nullopt;
    return fromEnvFile(QDir(stateDir).filePath(QStringLiteral("env")));
}

void SupysonicPeer::stopOwn(const QString &stateDir)
{
    runProgram(QStringLiteral("sh"), {supysonicScript(), QStringLiteral("stop"), stateDir});
}

int SupysonicPeer::runProgram(
    const QString &program, const QStringList &arguments, const QString &home)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (!home.isEmpty()) {
        process.setWorkingDirectory(home);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
        process.setProcessEnvironment(env);
    }
    process.start(program, arguments);
    // False also when the program could not start. On a timeout, the QProcess destructor kills the
    // child on return.
    if (!process.waitForFinished(60000))
        return -1;
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

std::shared_ptr<SubsonicService> SupysonicPeer::addAsCurrentServer(
    MusicServerSettings &servers, std::optional<bool> directMode) const
{
    ServerCredential credential;
    credential.username = user;
    credential.password = password;
    // Held by reference, so that the direct mode and service set below land on the entry
    // putServer() returned and not on a copy.
    ServerConfig &config = servers.putServer(
        ServerConfig::init({credential}, {HostInfo{baseUrl + "/"}}, MusicServerType::subsonic));
    if (directMode)
        config.directMode = *directMode;
    servers.currentServerId = config.id;
    auto client = std::make_shared<HttpRequestClient>();
    // Goes on the first client alone; the second one passed below sends its requests without this
    // interceptor.
    client->addInterceptor(std::make_shared<SubsonicInterceptor>());
    auto service = std::make_shared<SubsonicService>(
        config, MusicServiceClients{client, std::make_shared<HttpRequestClient>()});
    config.service = service;
    return service;
}
