/*
 * Derives and checks password hashes with OpenSSL's PBKDF2. make() and matches() both go through
 * derive(), which gives an empty array on failure, and matches() turns that into a refusal.
 */
#include "PasswordHash.h"

#include <QRandomGenerator>

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace gateway {

namespace {
constexpr int kSaltBytes = 16;
constexpr int kHashBytes = 32;
} // namespace

QByteArray PasswordHash::derive(const QString& password, const QByteArray& salt, int iterations)
{
    const QByteArray secret = password.toUtf8();
    QByteArray out(kHashBytes, Qt::Uninitialized);
    if (iterations < 1
        || PKCS5_PBKDF2_HMAC(secret.constData(), static_cast<int>(secret.size()),
               reinterpret_cast<const unsigned char*>(salt.constData()), static_cast<int>(salt.size()), iterations,
               EVP_sha256(), kHashBytes, reinterpret_cast<unsigned char*>(out.data()))
            != 1)
        return {};
    return out;
}

PasswordHash PasswordHash::make(const QString& password, int iterations)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // Filled as four 32-bit numbers, so the salt size must stay a multiple of 4.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(salt.data()), kSaltBytes / 4);
    return {salt, derive(password, salt, iterations), iterations};
}

bool PasswordHash::matches(const QString& password) const
{
    // Turns away a default or failed hash before CRYPTO_memcmp, which reads 32 bytes from both
    // sides whatever their size.
    if (hash.size() != kHashBytes || salt.isEmpty())
        return false;
    const QByteArray candidate = derive(password, salt, iterations);
    return candidate.size() == kHashBytes && CRYPTO_memcmp(candidate.constData(), hash.constData(), kHashBytes) == 0;
}

} // namespace gateway
