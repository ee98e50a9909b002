/*
 * Drives a renderer through a shell script and questions it over hand-written SOAP. A successful
 * `start` leaves the calling thread in the control namespace, and the later script commands and
 * SOAP calls are made from there. The saved namespace descriptor is the way back, which the
 * destructor takes before it has the script remove the setup.
 */
#include "support/dlna_renderer_peer.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace {
QString script()
{
    return QStringLiteral(TONVALE_TEST_SOURCE_DIR "/support/peers/dlna_renderer.sh");
}

// Blocks in a nested event loop, so other events of this thread are handled meanwhile. `service`
// carries its version, as in "AVTransport:1", because it completes the URN in both the header and
// the body.
QByteArray soap(const QByteArray &path, const QByteArray &service, const QByteArray &action,
    const QByteArray &arguments)
{
    QNetworkAccessManager network;
    // The address exists only on the test's own network, so a proxy configured for the application
    // must not be used.
    network.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(
        QUrl(QStringLiteral("http://10.200.0.2:49494") + QString::fromLatin1(path)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "text/xml; charset=\"utf-8\"");
    request.setRawHeader(
        "SOAPACTION", "\"urn:schemas-upnp-org:service:" + service + "#" + action + "\"");
    const QByteArray body
        = "<?xml version=\"1.0\"?><s:Envelope "
          "xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
          "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body><u:"
        + action + " xmlns:u=\"urn:schemas-upnp-org:service:" + service + "\">" + arguments
        + "</u:" + action + "></s:Body></s:Envelope>";
    QNetworkReply *reply = network.post(request, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    // After five seconds without an end the answer is empty, which the callers report as their
    // failure value.
    const QByteArray answer = reply->isFinished() ? reply->readAll() : QByteArray();
    reply->deleteLater();
    return answer;
}

// Matches only a tag without prefix or attributes: `<CurrentVolume>35</CurrentVolume>` gives "35".
// A missing element and an empty one both give an empty string.
QString element(const QByteArray &xml, const QString &name)
{
    const QRegularExpression re(QStringLiteral("<%1>([^<]*)</%1>").arg(name));
    const auto match = re.match(QString::fromUtf8(xml));
    return match.hasMatch() ? match.captured(1) : QString();
}
} // namespace

DlnaRendererPeer::DlnaRendererPeer()
    : m_prefix(QStringLiteral("tv%1").arg(QCoreApplication::applicationPid() % 1000000))
{
}

DlnaRendererPeer::~DlnaRendererPeer()
{
    // Goes back first: a child process inherits the network namespace of the thread that starts
    // it, and "stop" has to run outside the one it removes.
    if (m_originalNamespace >= 0) {
        setns(m_originalNamespace, CLONE_NEWNET);
        close(m_originalNamespace);
    }
    if (m_started)
        run(QStringLiteral("stop"));
}

bool DlnaRendererPeer::run(const QString &command, QString *output)
{
    QProcess process;
    // Error text joins the output, so `start` can include it in its reason.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("/bin/sh"), {script(), command, m_prefix});
    const bool finished = process.waitForFinished(30000);
    if (output)
        *output = QString::fromLocal8Bit(process.readAll()).trimmed();
    return finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

QString DlnaRendererPeer::start()
{
    if (geteuid() != 0)
        return QStringLiteral("network namespaces need root");
    if (QStandardPaths::findExecutable(QStringLiteral("gmediarender")).isEmpty())
        return QStringLiteral("gmediarender is not installed");
    if (QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty())
        return QStringLiteral("the ip tool is not installed");
    QString output;
    m_started = true; // a failed start cleans up after itself; stop again to be sure
    if (!run(QStringLiteral("start"), &output))
        return QStringLiteral("the renderer did not start: ") + output;
    // `setns` moves just the calling thread, hence thread-self. The descriptor stays open until
    // the destructor.
    m_originalNamespace = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const QByteArray path = "/var/run/netns/" + m_prefix.toLatin1() + "-ctl";
    const int target = open(path.constData(), O_RDONLY | O_CLOEXEC);
    // The switch is tried only once the way back is open.
    if (m_originalNamespace < 0 || target < 0 || setns(target, CLONE_NEWNET) != 0) {
        if (target >= 0)
            close(target);
        return QStringLiteral("cannot enter the control namespace");
    }
    close(target);
    return {};
}

void DlnaRendererPeer::stopRenderer()
{
    run(QStringLiteral("stop-renderer"));
}

bool DlnaRendererPeer::startRenderer()
{
    return run(QStringLiteral("start-renderer"));
}

int DlnaRendererPeer::rendererVolume()
{
    const QByteArray answer = soap("/upnp/control/rendercontrol1", "RenderingControl:1",
        "GetVolume", "<InstanceID>0</InstanceID><Channel>Master</Channel>");
    // Tells a real volume of 0 from text that is no number.
    bool ok = false;
    const int volume = element(answer, QStringLiteral("CurrentVolume")).toInt(&ok);
    return ok ? volume : -1;
}

QString DlnaRendererPeer::rendererTransportState()
{
    const QByteArray answer = soap("/upnp/control/rendertransport1", "AVTransport:1",
        "GetTransportInfo", "<InstanceID>0</InstanceID>");
    return element(answer, QStringLiteral("CurrentTransportState"));
}
