/*
 * Tests the cipher from the inside out: the bare block cipher and key schedule against published
 * vectors, then the wire form that encrypt writes, then decrypt on good, foreign and damaged
 * input. The block tests go through a friend class that takes and returns hex. Tests that compare
 * exact wires pass a NonceClock with a fixed reading, while the round trips and the sign-in test
 * pass no clock and compare decrypted text or check that two wires differ.
 */
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "Trunel.h"
#include "com/crypto/AES.h"
#include "com/crypto/NonceClock.h"
#include "com/crypto/Utf8.h"

// The block cipher's steps are private; the known-answer tests reach them through this friend.
class AESBlockCipherAccess
{
public:
    static QByteArray encryptBlock(const QByteArray& keyHex, const QByteArray& plainHex)
    {
        const QByteArray key = QByteArray::fromHex(keyHex);
        const QByteArray plain = QByteArray::fromHex(plainHex);
        AES::Block input {};
        // std::copy does not check for room, so plainHex must not hold more bytes than a block; a
        // shorter one would leave zeros at the end.
        std::copy(plain.cbegin(), plain.cend(), input.begin());
        const AES::Block before = input;
        const AES::Block output = AES::cipher(
            input, AES::keyExpansion({reinterpret_cast<const std::uint8_t*>(key.data()), std::size_t(key.size())}));
        EXPECT_EQ(input, before) << "cipher leaves its input unchanged";
        return QByteArray(reinterpret_cast<const char*>(output.data()), qsizetype(output.size())).toHex();
    }

    // Every schedule word is built from earlier ones, so an error along the way carries through to
    // the last word, and comparing that one covers the chain. The word count goes out through the
    // pointer, which must not be null.
    static QByteArray lastScheduleWord(const QByteArray& keyHex, std::size_t* words)
    {
        const QByteArray key = QByteArray::fromHex(keyHex);
        const AES::KeySchedule w
            = AES::keyExpansion({reinterpret_cast<const std::uint8_t*>(key.data()), std::size_t(key.size())});
        *words = w.size();
        return QByteArray(reinterpret_cast<const char*>(w.back().data()), 4).toHex();
    }
};

namespace {

using ::testing::EndsWith;

const QString testPassphrase = QStringLiteral("Frase/De/Prueba/0123456789/abcdefghijklmnopqrstuvw");

// Holds two unrelated keys: key belongs to cipherText, exampleKey to lastWordOfExample. The
// schedule has 4 words for each round key, one more than the rounds: 10, 12 and 14 rounds give 44,
// 52 and 60 words.
struct BlockCase
{
    const char* name;
    const char* key;
    const char* cipherText;
    std::size_t scheduleWords;
    const char* lastWordOfExample; // FIPS-197 Appendix A, for the key given there
    const char* exampleKey;
};

void PrintTo(const BlockCase& c, std::ostream* os)
{
    *os << c.name;
}

class AESBlockCipherTest : public ::testing::TestWithParam<BlockCase>
{ };

TEST_P(AESBlockCipherTest, ReproducesTheFips197Examples)
{
    const BlockCase& c = GetParam();
    EXPECT_EQ(AESBlockCipherAccess::encryptBlock(c.key, "00112233445566778899aabbccddeeff"), QByteArray(c.cipherText));
    std::size_t words = 0;
    EXPECT_EQ(AESBlockCipherAccess::lastScheduleWord(c.exampleKey, &words), QByteArray(c.lastWordOfExample));
    EXPECT_EQ(words, c.scheduleWords);
}

INSTANTIATE_TEST_SUITE_P(AppendixC, AESBlockCipherTest,
    ::testing::Values(BlockCase {"aes128", "000102030405060708090a0b0c0d0e0f", "691f40f880bf48bf793a4bd923d220f5", 44,
                          "b6630ca6", "2b7e151628aed2a6abf7158809cf4f3c"},
        BlockCase {"aes192", "000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191", 52,
            "01002202", "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b"},
        BlockCase {"aes256", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
            "8ea2b7ca516745bfeafc49904b496089", 60, "706c631e",
            "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4"}),
    [](const auto& info) { return std::string(info.param.name); });

// Undoes the Base64 step with Qt's decoder, so a fault in the project's own Base64 cannot hide
// itself here. Bytes 0 to 7 are the nonce, the rest is ciphertext.
QByteArray wireBytes(const QString& wire)
{
    return QByteArray::fromBase64(wire.toLatin1());
}

TEST(AESTest, RejectsOtherKeySizesBeforeAnythingElse)
{
    // Counting the clock's readings makes the order of steps visible: a refused call must not use
    // up a nonce.
    int readings = 0;
    NonceClock clock([&] {
        ++readings;
        return std::int64_t {0};
    });
    // 64 is a whole number of bytes but too short, 127 is one below a valid size, and 0 and 512
    // lie beyond both ends.
    for (const int bits : {0, 64, 127, 512}) {
        try {
            (void)AES::encrypt(u"x", testPassphrase, bits, clock);
            // Reached only when nothing was thrown; an exception of another type passes the catch
            // and fails the test through the framework.
            ADD_FAILURE() << bits << " bits accepted by encrypt";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Must be a key mode of either 128, 192, 256 bits");
        }
        try {
            (void)AES::decrypt(u"AAAAAAAAAAAAAAAA", testPassphrase, bits);
            ADD_FAILURE() << bits << " bits accepted by decrypt";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Must be a key mode of either 128, 192, 256 bits");
        }
    }
    EXPECT_EQ(readings, 0) << "the clock is not read for a refused key size";
}

TEST(AESTest, TheNonceIsTheClockReadingInWireForm)
{
    NonceClock clock([] { return std::int64_t {1'700'000'000'000}; });
    const QString wire = AES::encrypt(u"", testPassphrase, AES::BIT_KEY_256, clock);
    EXPECT_EQ(wire, u"dq/z/ygoKCg=") << "the empty text is the nonce alone";
    EXPECT_EQ(wireBytes(wire).toHex(' '), QByteArray("76 af f3 ff 28 28 28 28"));
    // One millisecond on, the remainder goes from -216 to -215, so its low byte goes from 28 to 29
    // while the four bytes of seconds stay the same.
    EXPECT_EQ(wireBytes(AES::encrypt(u"clave", testPassphrase, AES::BIT_KEY_256, clock)).left(8).toHex(),
        QByteArray("76aff3ff29292929"))
        << "the next reading of a clock that has not moved on is a millisecond later";
}

// The wire holds 8 + utf8Bytes bytes, and Base64 writes 4 characters for each started group of 3.
// For 17 bytes of text that is 25 bytes, 9 groups and 36 characters.
struct LengthCase
{
    const char* name;
    QString text;
    int utf8Bytes;
    int base64Chars;
};

void PrintTo(const LengthCase& c, std::ostream* os)
{
    *os << c.name;
}

class AESLengthTest : public ::testing::TestWithParam<LengthCase>
{ };

TEST_P(AESLengthTest, CiphertextIsAsLongAsTheUtf8Text)
{
    const LengthCase& c = GetParam();
    NonceClock clock([] { return std::int64_t {1'766'700'000'123}; });
    for (const int bits : {AES::BIT_KEY_128, AES::BIT_KEY_192, AES::BIT_KEY_256}) {
        const QString wire = AES::encrypt(c.text, testPassphrase, bits, clock);
        EXPECT_EQ(wire.size(), c.base64Chars) << bits;
        EXPECT_EQ(wireBytes(wire).size(), 8 + c.utf8Bytes) << bits;
        // The 8 nonce bytes shift the usual pattern. A text length divisible by 3 leaves 2 bytes
        // over and needs one mark, a remainder of 1 fills the last group, and a remainder of 2
        // leaves 1 byte over and needs two marks.
        const char* marks[] = {"=", "", "=="};
        EXPECT_THAT(wire.toStdString(), EndsWith(marks[c.utf8Bytes % 3])) << bits;
    }
}

// The lengths count UTF-8 bytes, not characters. The non-BMP case has 6 bytes, because each
// surrogate is coded as 3, which makes 14 wire bytes and 20 characters.
INSTANTIATE_TEST_SUITE_P(Lengths, AESLengthTest,
    ::testing::Values(LengthCase {"empty", QString(), 0, 12}, LengthCase {"one", QStringLiteral("a"), 1, 12},
        LengthCase {"two", QStringLiteral("ab"), 2, 16}, LengthCase {"one_block", QString(16, u'x'), 16, 32},
        LengthCase {"one_block_and_one_byte", QString(17, u'x'), 17, 36},
        LengthCase {"n_tilde", QString::fromUtf8("ñ"), 2, 16}, LengthCase {"euro", QString::fromUtf8("€"), 3, 16},
        LengthCase {"non_bmp", QString::fromUtf8("\U0001F600"), 6, 20}),
    [](const auto& info) { return std::string(info.param.name); });

struct RoundTripCase
{
    const char* name;
    QString text;
};

void PrintTo(const RoundTripCase& c, std::ostream* os)
{
    *os << c.name;
}

class AESRoundTripTest : public ::testing::TestWithParam<std::tuple<RoundTripCase, int>>
{ };

TEST_P(AESRoundTripTest, DecryptGivesTheTextBack)
{
    const auto& [c, bits] = GetParam();
    const QString wire = AES::encrypt(c.text, testPassphrase, bits);
    EXPECT_EQ(AES::decrypt(wire, testPassphrase, bits), c.text);
    // An empty text puts only the nonce on the wire, so a wrong passphrase would give the same
    // empty result.
    if (!c.text.isEmpty()) {
        EXPECT_NE(AES::decrypt(wire, u"otra frase", bits), c.text);
    }
}

// The lone surrogates go through QStringView, which copies unit by unit. The literal is split
// before b because b is a hex digit and would otherwise be read as part of the \x escape.
INSTANTIATE_TEST_SUITE_P(Texts, AESRoundTripTest,
    ::testing::Combine(
        ::testing::Values(RoundTripCase {"empty", QString()}, RoundTripCase {"user_name", QStringLiteral("jperez")},
            RoundTripCase {"spanish", QString::fromUtf8("Contraseña de Año Nuevo: 20 €")},
            RoundTripCase {"non_bmp", QString::fromUtf8("clave\U0001F600\U0001D11E")},
            RoundTripCase {"lone_high_surrogate",
                QStringView(u"a\xD83D"
                            u"b")
                    .toString()},
            RoundTripCase {"lone_low_surrogate", QStringView(u"\xDE00").toString()},
            RoundTripCase {"several_blocks", QString::fromUtf8("ñ€0123456789").repeated(9)}),
        ::testing::Values(AES::BIT_KEY_128, AES::BIT_KEY_192, AES::BIT_KEY_256)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) + "_" + std::to_string(std::get<1>(info.param));
    });

// Only the first n UTF-8 bytes of the passphrase enter the key; a shorter one is filled with zeros.
TEST(AESTest, KeyComesFromTheFirstKeyLengthBytesOfThePassphrase)
{
    // Each call makes a new clock at the same reading, so the nonce is constant and two wires are
    // equal when their keys are. A shared clock would move on between calls, and no pair would
    // match.
    const auto wireWith = [](const QString& passphrase, int bits) {
        NonceClock clock([] { return std::int64_t {1'766'700'000'000}; });
        return AES::encrypt(u"el mismo texto", passphrase, bits, clock);
    };
    const QString base = QString(32, u'k');
    EXPECT_EQ(wireWith(base + u"uno", AES::BIT_KEY_256), wireWith(base + u"dos", AES::BIT_KEY_256));
    // Differs from base in byte 32 alone, the last one that counts at 256 bits. It still changes
    // the result, because all 32 bytes act as the key that encrypts the first 16.
    EXPECT_NE(wireWith(base.left(31) + u"j", AES::BIT_KEY_256), wireWith(base, AES::BIT_KEY_256));
    EXPECT_EQ(wireWith(base.left(16) + u"uno", AES::BIT_KEY_128), wireWith(base.left(16), AES::BIT_KEY_128));
    // Byte 24 is a k in the first passphrase and a filled-in zero in the second.
    EXPECT_NE(wireWith(base.left(24), AES::BIT_KEY_192), wireWith(base.left(23), AES::BIT_KEY_192));
    EXPECT_EQ(wireWith(QString(), AES::BIT_KEY_256), wireWith(QString(5, QChar(u'\0')), AES::BIT_KEY_256));
    // The passphrase counts in UTF-8 bytes: 16 "ñ" fill all 32 bytes.
    EXPECT_EQ(wireWith(QString(16, u'ñ'), AES::BIT_KEY_256), wireWith(QString(17, u'ñ'), AES::BIT_KEY_256));
}

// As the sign-in sends them: the user name and the password back to back on the real clock.
TEST(AESTest, SignInFieldsNeverShareANonce)
{
    const QString user = AES::encrypt(u"jperez", Trunel::FRASE_CLAVE, AES::BIT_KEY_256);
    const QString password = AES::encrypt(u"jperez", Trunel::FRASE_CLAVE, AES::BIT_KEY_256);
    // The same text is encrypted twice, so any difference in the ciphertext can come only from the
    // keystream. Under one nonce both would be identical, and XORing two different texts would
    // cancel the keystream out.
    EXPECT_NE(wireBytes(user).left(8), wireBytes(password).left(8));
    EXPECT_NE(wireBytes(user).mid(8), wireBytes(password).mid(8)) << "same text, other keystream";
    EXPECT_EQ(AES::decrypt(user, Trunel::FRASE_CLAVE, AES::BIT_KEY_256), u"jperez");
    EXPECT_EQ(AES::decrypt(password, Trunel::FRASE_CLAVE, AES::BIT_KEY_256), u"jperez");
}

// The inputs decode to 0, 3, 8 and 6 bytes. Eight is a complete nonce with no ciphertext after it,
// so even that gives an empty text.
TEST(AESTest, DecryptOfLessThanOneCipherByteIsEmpty)
{
    for (const QString& wire :
        {QString(), QStringLiteral("AAAA"), QStringLiteral("dq/z/ygoKCg="), QStringLiteral("dq/z/ygo")}) {
        EXPECT_EQ(AES::decrypt(wire, testPassphrase, AES::BIT_KEY_256), QString()) << wire.toStdString();
    }
}

TEST(AESTest, DecryptOfDamagedInputGivesSomeTextWithoutFailing)
{
    // Twelve characters without a mark decode to 9 bytes: the nonce and one cipher byte. Whatever
    // that byte decrypts to, the lenient UTF-8 decoder makes one unit of it.
    EXPECT_EQ(AES::decrypt(u"dq/z/ygoKCgA", testPassphrase, AES::BIT_KEY_256).size(), 1);
    (void)AES::decrypt(u"!! not base64 at all\n\u00F1", testPassphrase, AES::BIT_KEY_256);
}

} // namespace
