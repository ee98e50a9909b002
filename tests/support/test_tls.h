#pragma once

#include <QSslCertificate>
#include <QSslConfiguration>

// A certificate authority made for this test run (openssl, in the test's temporary root) and a
// server certificate it signed for "localhost" and 127.0.0.1. Made once per process.
struct TestTls
{
    QSslCertificate ca;
    // What a TestHttpServer needs to speak HTTPS with the server certificate.
    QSslConfiguration server;

    static const TestTls &instance();
    // Adds the test authority to the default TLS configuration of this process, so every
    // client verifies the loopback servers' certificates against it (verification stays on).
    static void trustInClients();
};
