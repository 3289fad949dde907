#pragma once

#include <QByteArray>
#include <QString>

namespace gateway {

// A password kept as a salted PBKDF2-HMAC-SHA256 hash; the password itself is never stored.
struct PasswordHash
{
    QByteArray salt;
    QByteArray hash;
    int iterations = 0;

    static constexpr int kDefaultIterations = 100'000;

    // A new hash under a fresh random salt.
    static PasswordHash make(const QString& password, int iterations = kDefaultIterations);
    // Whether the password gives this hash; compares in constant time.
    [[nodiscard]] bool matches(const QString& password) const;

    [[nodiscard]] static QByteArray derive(const QString& password, const QByteArray& salt, int iterations);
};

} // namespace gateway
