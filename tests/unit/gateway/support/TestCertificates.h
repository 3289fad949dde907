#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>

namespace gateway::testing {

// The test CA and the server certificate for 127.0.0.1 that the build makes with
// scripts/make-demo-certs.sh.
struct TestCertificates
{
    static QString dir();
    static QString caFile() { return dir() + QStringLiteral("/ca.pem"); }
    static QString certFile() { return dir() + QStringLiteral("/server.pem"); }
    static QString keyFile() { return dir() + QStringLiteral("/server.key"); }
    static QList<QSslCertificate> ca();

    // Makes every TLS client of this process trust the test CA (Qt reads no CA environment).
    static void trustInProcess();
};

} // namespace gateway::testing
