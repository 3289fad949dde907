#pragma once

#include <QFile>
#include <QList>
#include <QSslCertificate>
#include <QTemporaryDir>

#include "platform/net/TrustStore.h"

// Points the process's trust store at a "system" set that a test gives, in a temporary file, so
// that the machine's own store is neither read nor touched; puts the store back as it was at start
// (the system's set, no installation CA) when it goes.
class TemporarySystemCas final
{
public:
    TemporarySystemCas() = default;
    ~TemporarySystemCas()
    {
        platform::net::TrustStore::instance().clearInstallationCaCertificates();
        platform::net::TrustStore::instance().setSystemStore({});
    }
    TemporarySystemCas(const TemporarySystemCas&) = delete;
    TemporarySystemCas& operator=(const TemporarySystemCas&) = delete;

    // False when the file could not be written.
    bool use(const QList<QSslCertificate>& cas)
    {
        const QString path = m_dir.filePath(QStringLiteral("system-%1.pem").arg(++m_files));
        QFile file(path);
        if (!m_dir.isValid() || !file.open(QIODevice::WriteOnly))
            return false;
        for (const QSslCertificate& ca : cas)
            file.write(ca.toPem());
        file.close();
        platform::net::TrustStore::instance().setSystemStore(path);
        return true;
    }

    // A CA that issued nothing the tests serve.
    static QList<QSslCertificate> otherCa()
    {
        return QSslCertificate::fromPath(QStringLiteral(TRUNEL_TEST_CERTS_DIR "/other-ca.pem"));
    }

private:
    QTemporaryDir m_dir;
    int m_files = 0;
};
