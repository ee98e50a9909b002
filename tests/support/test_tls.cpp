/*
 * Makes a throwaway certificate authority and a server certificate signed by it, using the openssl
 * command-line tool, and loads both into Qt's types. This happens once per process, on the first
 * use of instance(), and the result is shared from then on. The files go under the test root, so
 * TestEnvironment::isolate() must have run before. Any failing step throws std::runtime_error.
 */
#include "support/test_tls.h"

#include "support/test_env.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslKey>

#include <stdexcept>

namespace {

// Blocks for at most a minute. Both output channels are merged so that the exception carries
// whatever openssl printed.
void openssl(const QString &dir, const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(dir);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        throw std::runtime_error("openssl failed: " + process.readAll().toStdString());
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return file.readAll();
}

TestTls make()
{
    const QString dir = TestEnvironment::root() + QStringLiteral("/tls");
    QDir().mkpath(dir);
    QFile::remove(dir + QStringLiteral("/ext.cnf"));
    {
        // The enclosing block closes the file, and so flushes it, before openssl reads it below.
        QFile ext(dir + QStringLiteral("/ext.cnf"));
        if (!ext.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the certificate extensions");
        ext.write("subjectAltName=DNS:localhost,IP:127.0.0.1\n"
                  "basicConstraints=CA:FALSE\n"
                  "keyUsage=digitalSignature,keyEncipherment\n"
                  "extendedKeyUsage=serverAuth\n");
    }
    openssl(dir,
        {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem",
            "-days", "2", "-subj", "/CN=Tonvale test CA", "-addext",
            "basicConstraints=critical,CA:TRUE", "-addext",
            "keyUsage=critical,keyCertSign,cRLSign"});
    // Makes the server's key and a signing request; the next command signs that request with the
    // authority's key, so the three runs must keep this order.
    openssl(dir,
        {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr",
            "-subj", "/CN=localhost"});
    openssl(dir,
        {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
            "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "ext.cnf"});

    TestTls tls;
    tls.ca = QSslCertificate(readFile(dir + QStringLiteral("/ca.pem")), QSsl::Pem);
    const QSslCertificate certificate(readFile(dir + QStringLiteral("/server.pem")), QSsl::Pem);
    const QSslKey key(readFile(dir + QStringLiteral("/server.key")), QSsl::Rsa, QSsl::Pem);
    if (tls.ca.isNull() || certificate.isNull() || key.isNull())
        throw std::runtime_error("the test certificates do not load");
    tls.server = QSslConfiguration::defaultConfiguration();
    tls.server.setLocalCertificate(certificate);
    tls.server.setPrivateKey(key);
    tls.server.setPeerVerifyMode(QSslSocket::VerifyNone); // a server asks no client certificate
    return tls;
}

} // namespace

const TestTls &TestTls::instance()
{
    // Initialized once, even with several threads calling. If make() throws, the next call tries
    // again.
    static const TestTls tls = make();
    return tls;
}

void TestTls::trustInClients()
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    // Repeated calls add the authority once. The changed default reaches configurations taken from
    // it afterwards, so call this before clients set up their connections.
    if (!config.caCertificates().contains(instance().ca)) {
        config.addCaCertificate(instance().ca);
        QSslConfiguration::setDefaultConfiguration(config);
    }
}
