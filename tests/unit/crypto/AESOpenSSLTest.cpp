/*
 * Encrypts texts with AES::encrypt at a fixed clock reading and has OpenSSL's CTR mode read them
 * back. The Base64 result is split into an 8-byte nonce and the ciphertext, and the key is rebuilt
 * here with OpenSSL's ECB mode. One wrapper serves both modes, so a difference in the key, the
 * counter or the byte order shows up as wrong plaintext. Each text runs at 128, 192 and 256 bits.
 */
#include <cstdint>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <QByteArray>
#include <QString>

#include "com/crypto/AES.h"
#include "com/crypto/NonceClock.h"
#include "com/crypto/Utf8.h"

// An independent check of the cipher's wire form: OpenSSL's own AES, given the derived key and the
// counter layout, must read what the cipher wrote and produce the same keystream.
namespace {

// At 50 ASCII characters it is longer than the 32 bytes of the largest key, so the zero fill in
// derivedKey adds nothing in these cases.
const QString testPassphrase = QStringLiteral("Prueba/Cruzada/Con/OpenSSL/0123456789/abcdefghijkl");

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Only ever encrypts. That also serves to decrypt CTR, where both directions XOR the same
// keystream. ECB takes no IV, so an empty one is passed as null.
QByteArray runOpenSsl(const EVP_CIPHER* type, const QByteArray& key, const QByteArray& iv, const QByteArray& input)
{
    CipherContext ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    // EVP_EncryptInit_ex takes no key length and reads as many bytes as the cipher type needs, so
    // the array has to match.
    EXPECT_EQ(EVP_CIPHER_key_length(type), key.size());
    const auto* ivBytes = iv.isEmpty() ? nullptr : reinterpret_cast<const unsigned char*>(iv.constData());
    EXPECT_EQ(
        EVP_EncryptInit_ex(ctx.get(), type, nullptr, reinterpret_cast<const unsigned char*>(key.constData()), ivBytes),
        1);
    // With padding on, ECB would answer a 16-byte block with 32 bytes, and derivedKey would then
    // join the padding block into the key.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    QByteArray output(input.size() + 16, '\0');
    int written = 0;
    int last = 0;
    EXPECT_EQ(EVP_EncryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(output.data()), &written,
                  reinterpret_cast<const unsigned char*>(input.constData()), int(input.size())),
        1);
    EXPECT_EQ(EVP_EncryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(output.data()) + written, &last), 1);
    output.resize(written + last);
    return output;
}

struct KeyMode
{
    int bits;
    const EVP_CIPHER* (*ecb)();
    const EVP_CIPHER* (*ctr)();
};

// The passphrase's first n bytes, zero-filled, encrypted under themselves; the block repeated to n bytes.
QByteArray derivedKey(const KeyMode& mode)
{
    const int n = mode.bits / 8;
    QByteArray b = testPassphrase.toUtf8().left(n);
    b.append(QByteArray(n - b.size(), '\0'));
    const QByteArray k0 = runOpenSsl(mode.ecb(), b, {}, b.left(16));
    // For 192 bits the doubled 32 bytes are cut to 24, so the last 8 key bytes repeat the first 8.
    return QByteArray(k0 + k0).left(n);
}

struct CrossCase
{
    const char* name;
    QString text;
};

void PrintTo(const CrossCase& c, std::ostream* os)
{
    *os << c.name;
}

void PrintTo(const KeyMode& mode, std::ostream* os)
{
    *os << mode.bits << " bits";
}

class AESOpenSSLTest : public ::testing::TestWithParam<std::tuple<CrossCase, KeyMode>>
{ };

TEST_P(AESOpenSSLTest, OpenSslReadsTheWireFormWithTheSameKeystream)
{
    const auto& [c, mode] = GetParam();
    NonceClock clock([] { return std::int64_t {1'766'712'345'678}; });
    const QByteArray wire = QByteArray::fromBase64(AES::encrypt(c.text, testPassphrase, mode.bits, clock).toLatin1());
    // The empty text leaves just the nonce, so 8 bytes is the shortest wire that can be split.
    ASSERT_GE(wire.size(), 8);
    const QByteArray nonce = wire.left(8);
    const QByteArray ciphertext = wire.mid(8);
    EXPECT_EQ(nonce, QByteArray(reinterpret_cast<const char*>(NonceClock::nonceAt(1'766'712'345'678).data()), 8));

    // First counter block: the nonce, then a 64-bit zero; OpenSSL counts up in the low bytes as the cipher does.
    const QByteArray iv = nonce + QByteArray(8, '\0');
    const QByteArray key = derivedKey(mode);
    const QByteArray plain = runOpenSsl(mode.ctr(), key, iv, ciphertext);
    EXPECT_EQ(plain, c.text.toUtf8());

    // Encrypting zeros gives the bare keystream, since 0 XOR k is k; below, the cipher's own
    // keystream is recovered as ciphertext XOR text.
    const QByteArray opensslKeystream = runOpenSsl(mode.ctr(), key, iv, QByteArray(ciphertext.size(), '\0'));
    QByteArray keystream = ciphertext;
    const QByteArray utf8 = Utf8::encode(c.text);
    for (qsizetype i = 0; i < keystream.size(); ++i)
        keystream[i] = char(keystream[i] ^ utf8[i]);
    EXPECT_EQ(keystream.toHex(), opensslKeystream.toHex());
}

// The texts stay within the BMP, where Utf8::encode and toUtf8 agree. A character beyond it takes
// 6 bytes in the first and 4 in the second, and the plaintext comparison would fail.
INSTANTIATE_TEST_SUITE_P(Texts, AESOpenSSLTest,
    ::testing::Combine(::testing::Values(CrossCase {"empty", QString()}, CrossCase {"one_byte", QStringLiteral("a")},
                           CrossCase {"user_name", QStringLiteral("mgonzalez")},
                           CrossCase {"password", QString::fromUtf8("Señal€2026!")},
                           CrossCase {"one_block", QStringLiteral("0123456789abcdef")},
                           CrossCase {"seventeen", QStringLiteral("0123456789abcdefg")},
                           CrossCase {"many_blocks", QString::fromUtf8("Depósito único ñandú €").repeated(12)}),
        ::testing::Values(KeyMode {AES::BIT_KEY_128, &EVP_aes_128_ecb, &EVP_aes_128_ctr},
            KeyMode {AES::BIT_KEY_192, &EVP_aes_192_ecb, &EVP_aes_192_ctr},
            KeyMode {AES::BIT_KEY_256, &EVP_aes_256_ecb, &EVP_aes_256_ctr})),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::to_string(std::get<1>(info.param).bits);
    });

} // namespace
