#pragma once

#include <memory>

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>
#include <QStringList>

struct evp_pkey_st;
struct x509_st;

// Certificates made in the test itself, with OpenSSL, for what the checked-in ones cannot show: a
// CA of the test's own, and server certificates for other names or out of their validity.
class MintedCa final
{
public:
    struct Identity
    {
        QSslCertificate certificate;
        QSslKey key;
        QByteArray certificatePem;
        QByteArray keyPem;
    };

    explicit MintedCa(const QString& commonName);

    [[nodiscard]] QSslCertificate certificate() const;
    // A server certificate for `names` (IP literals become IP address entries), valid from
    // `fromDays` to `untilDays` counted from now.
    [[nodiscard]] Identity issue(const QStringList& names, int fromDays = -1, int untilDays = 30) const;

private:
    std::shared_ptr<evp_pkey_st> m_key;
    std::shared_ptr<x509_st> m_certificate;
};
