/*
 * Locates the test certificates in a folder fixed at build time and can add their CA to Qt's
 * default TLS configuration.
 */
#include "TestCertificates.h"

namespace gateway::testing {

QString TestCertificates::dir()
{
    return QStringLiteral(TRUNEL_TEST_CERT_DIR);
}

QList<QSslCertificate> TestCertificates::ca()
{
    return QSslCertificate::fromPath(caFile(), QSsl::Pem);
}

void TestCertificates::trustInProcess()
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    for (const QSslCertificate& cert : ca()) {
        // Skipping certificates already listed lets repeated calls leave the list unchanged.
        if (!config.caCertificates().contains(cert))
            config.addCaCertificate(cert);
    }
    QSslConfiguration::setDefaultConfiguration(config);
}

} // namespace gateway::testing
