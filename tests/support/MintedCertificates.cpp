/*
 * Builds X.509 certificates in memory with OpenSSL and hands them to Qt as PEM. The constructor
 * makes a self-signed CA, and issue() makes a fresh key and a server certificate signed with the
 * CA's key. Both start from newCertificate(), add their extensions and sign last, because the
 * signature covers all that was set before it.
 */
#include "MintedCertificates.h"

#include <QHostAddress>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace {

std::shared_ptr<EVP_PKEY> newKey()
{
    return std::shared_ptr<EVP_PKEY>(EVP_EC_gen("P-256"), EVP_PKEY_free);
}

// The value is in OpenSSL's configuration syntax, such as "critical,CA:TRUE". A value that OpenSSL
// cannot parse gives no extension, and the certificate goes on without it.
void addExtension(X509* certificate, X509* issuer, int nid, const QByteArray& value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    // The context tells "hash" whose public key to digest and "keyid" which issuer to take the
    // identifier from, so the subject's key must be set by now.
    X509V3_set_ctx(&context, issuer, certificate, nullptr, nullptr, 0);
    if (X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.constData())) {
        X509_add_ext(certificate, extension, -1);
        X509_EXTENSION_free(extension);
    }
}

std::shared_ptr<X509> newCertificate(const QString& commonName, EVP_PKEY* key, int fromDays, int untilDays)
{
    static long serial = 1;
    std::shared_ptr<X509> certificate(X509_new(), X509_free);
    X509* x = certificate.get();
    // The field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(x, 2);
    // The counter is shared by all CAs of the process, so no two certificates get the same serial;
    // the first gets 2.
    ASN1_INTEGER_set(X509_get_serialNumber(x), ++serial);
    // An offset in seconds from now: -1 day gives -86400, a start that lies in the past.
    X509_gmtime_adj(X509_getm_notBefore(x), static_cast<long>(fromDays) * 86400);
    X509_gmtime_adj(X509_getm_notAfter(x), static_cast<long>(untilDays) * 86400);
    X509_set_pubkey(x, key);
    X509_NAME* name = X509_get_subject_name(x);
    const QByteArray cn = commonName.toUtf8();
    X509_NAME_add_entry_by_txt(
        name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(cn.constData()), -1, -1, 0);
    return certificate;
}

QByteArray pem(X509* certificate)
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_X509(bio, certificate);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    // The data belongs to the BIO, so it is copied before the BIO is freed.
    QByteArray bytes(data, size);
    BIO_free(bio);
    return bytes;
}

QByteArray pem(EVP_PKEY* key)
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PrivateKey(bio, key, nullptr, nullptr, 0, nullptr, nullptr);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio, &data);
    QByteArray bytes(data, size);
    BIO_free(bio);
    return bytes;
}

} // namespace

MintedCa::MintedCa(const QString& commonName)
    : m_key(newKey())
    , m_certificate(newCertificate(commonName, m_key.get(), -1, 3650))
{
    X509* x = m_certificate.get();
    X509_set_issuer_name(x, X509_get_subject_name(x));
    addExtension(x, x, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(x, x, NID_key_usage, "critical,keyCertSign,cRLSign");
    // issue() refers to this identifier through "keyid", so the CA must carry it.
    addExtension(x, x, NID_subject_key_identifier, "hash");
    X509_sign(x, m_key.get(), EVP_sha256());
}

QSslCertificate MintedCa::certificate() const
{
    return QSslCertificate(pem(m_certificate.get()), QSsl::Pem);
}

MintedCa::Identity MintedCa::issue(const QStringList& names, int fromDays, int untilDays) const
{
    const std::shared_ptr<EVP_PKEY> key = newKey();
    // With no names the common name is "server" and the certificate gets no alternative names.
    const std::shared_ptr<X509> certificate
        = newCertificate(names.value(0, QStringLiteral("server")), key.get(), fromDays, untilDays);
    X509* x = certificate.get();
    X509_set_issuer_name(x, X509_get_subject_name(m_certificate.get()));
    QByteArray alternatives;
    for (const QString& name : names) {
        alternatives += (alternatives.isEmpty() ? "" : ",") + QByteArray(QHostAddress(name).isNull() ? "DNS:" : "IP:")
            + name.toUtf8();
    }
    addExtension(x, m_certificate.get(), NID_basic_constraints, "CA:FALSE");
    addExtension(x, m_certificate.get(), NID_ext_key_usage, "serverAuth");
    addExtension(x, m_certificate.get(), NID_authority_key_identifier, "keyid");
    if (!alternatives.isEmpty())
        addExtension(x, m_certificate.get(), NID_subject_alt_name, alternatives);
    X509_sign(x, m_key.get(), EVP_sha256());
    Identity identity;
    identity.certificatePem = pem(x);
    identity.keyPem = pem(key.get());
    identity.certificate = QSslCertificate(identity.certificatePem, QSsl::Pem);
    identity.key = QSslKey(identity.keyPem, QSsl::Ec, QSsl::Pem);
    return identity;
}
