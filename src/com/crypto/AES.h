#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include <QString>
#include <QStringView>

class NonceClock;

// The credential cipher: AES (FIPS-197) in counter mode under a key derived from a shared passphrase.
// The wire form is the Base64 of an 8-byte time nonce followed by the ciphertext, as long as the UTF-8
// form of the text. The time nonce and the missing integrity tag are what the gateway speaks: keep
// them (NonceClock keeps the nonces of one run apart).
class AES final
{
public:
    static constexpr int BIT_KEY_128 = 128;
    static constexpr int BIT_KEY_192 = 192;
    static constexpr int BIT_KEY_256 = 256;

    AES() = delete;

    // Both throw std::invalid_argument for a key size other than the three above, before anything else.
    [[nodiscard]] static QString encrypt(QStringView plaintext, QStringView password, int nBits);
    [[nodiscard]] static QString encrypt(QStringView plaintext, QStringView password, int nBits, NonceClock& clock);
    // Detects nothing: a wrong passphrase or a damaged text gives whatever the keystream and UTF-8 give.
    [[nodiscard]] static QString decrypt(QStringView ciphertext, QStringView password, int nBits);

private:
    friend class AESBlockCipherAccess; // known-answer tests of the block cipher

    using Block = std::array<std::uint8_t, 16>;
    using Word = std::array<std::uint8_t, 4>;
    using KeySchedule = std::vector<Word>;
    using State = std::array<std::array<std::uint8_t, 4>, 4>; // [row][column]

    static constexpr int Nb = 4;

    static std::size_t keyBytes(int nBits);
    static KeySchedule deriveKeySchedule(QStringView password, std::size_t n);
    static void applyKeystream(
        std::span<std::uint8_t> data, std::span<const std::uint8_t, 8> nonce, const KeySchedule& schedule);

    static Block cipher(const Block& input, const KeySchedule& w);
    static KeySchedule keyExpansion(std::span<const std::uint8_t> key);
    static State& subBytes(State& s);
    static State& shiftRows(State& s);
    static State& mixColumns(State& s);
    static State& addRoundKey(State& s, const KeySchedule& w, int round);
    static Word& subWord(Word& w);
    static Word& rotWord(Word& w);

    static const std::array<std::uint8_t, 256> SBOX;
    static const std::array<Word, 11> RCON;
};
