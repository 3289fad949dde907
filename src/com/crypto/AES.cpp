/*
 * Encrypts text under a passphrase into a self-contained Base64 string and turns it back. Both
 * directions check the key size, derive a key schedule from the passphrase and XOR the data with a
 * keystream, so the block cipher is needed in its forward direction only. Encryption takes a nonce
 * from the clock and puts it in front; decryption reads it from there. The class holds no state
 * beyond constant tables, and what separates one encryption from the next is the clock.
 */
#include "com/crypto/AES.h"

#include <algorithm>
#include <stdexcept>

#include <QByteArray>

#include "com/crypto/Base64.h"
#include "com/crypto/NonceClock.h"
#include "com/crypto/Utf8.h"

// clang-format off
const std::array<std::uint8_t, 256> AES::SBOX = {
    0x63, 0x7c, 0x77, 0x7b, 0xf2, 0x6b, 0x6f, 0xc5, 0x30, 0x01, 0x67, 0x2b, 0xfe, 0xd7, 0xab, 0x76,
    0xca, 0x82, 0xc9, 0x7d, 0xfa, 0x59, 0x47, 0xf0, 0xad, 0xd4, 0xa2, 0xaf, 0x9c, 0xa4, 0x72, 0xc0,
    0xb7, 0xfd, 0x93, 0x26, 0x36, 0x3f, 0xf7, 0xcc, 0x34, 0xa5, 0xe5, 0xf1, 0x71, 0xd8, 0x31, 0x15,
    0x04, 0xc7, 0x23, 0xc3, 0x18, 0x96, 0x05, 0x9a, 0x07, 0x12, 0x80, 0xe2, 0xeb, 0x27, 0xb2, 0x75,
    0x09, 0x83, 0x2c, 0x1a, 0x1b, 0x6e, 0x5a, 0xa0, 0x52, 0x3b, 0xd6, 0xb3, 0x29, 0xe3, 0x2f, 0x84,
    0x53, 0xd1, 0x00, 0xed, 0x20, 0xfc, 0xb1, 0x5b, 0x6a, 0xcb, 0xbe, 0x39, 0x4a, 0x4c, 0x58, 0xcf,
    0xd0, 0xef, 0xaa, 0xfb, 0x43, 0x4d, 0x33, 0x85, 0x45, 0xf9, 0x02, 0x7f, 0x50, 0x3c, 0x9f, 0xa8,
    0x51, 0xa3, 0x40, 0x8f, 0x92, 0x9d, 0x38, 0xf5, 0xbc, 0xb6, 0xda, 0x21, 0x10, 0xff, 0xf3, 0xd2,
    0xcd, 0x0c, 0x13, 0xec, 0x5f, 0x97, 0x44, 0x17, 0xc4, 0xa7, 0x7e, 0x3d, 0x64, 0x5d, 0x19, 0x73,
    0x60, 0x81, 0x4f, 0xdc, 0x22, 0x2a, 0x90, 0x88, 0x46, 0xee, 0xb8, 0x14, 0xde, 0x5e, 0x0b, 0xdb,
    0xe0, 0x32, 0x3a, 0x0a, 0x49, 0x06, 0x24, 0x5c, 0xc2, 0xd3, 0xac, 0x62, 0x91, 0x95, 0xe4, 0x79,
    0xe7, 0xc8, 0x37, 0x6d, 0x8d, 0xd5, 0x4e, 0xa9, 0x6c, 0x56, 0xf4, 0xea, 0x65, 0x7a, 0xae, 0x08,
    0xba, 0x78, 0x25, 0x2e, 0x1c, 0xa6, 0xb4, 0xc6, 0xe8, 0xdd, 0x74, 0x1f, 0x4b, 0xbd, 0x8b, 0x8a,
    0x70, 0x3e, 0xb5, 0x66, 0x48, 0x03, 0xf6, 0x0e, 0x61, 0x35, 0x57, 0xb9, 0x86, 0xc1, 0x1d, 0x9e,
    0xe1, 0xf8, 0x98, 0x11, 0x69, 0xd9, 0x8e, 0x94, 0x9b, 0x1e, 0x87, 0xe9, 0xce, 0x55, 0x28, 0xdf,
    0x8c, 0xa1, 0x89, 0x0d, 0xbf, 0xe6, 0x42, 0x68, 0x41, 0x99, 0x2d, 0x0f, 0xb0, 0x54, 0xbb, 0x16,
};

// Row 0 is never read: the first round constant is used for word Nk.
const std::array<AES::Word, 11> AES::RCON = {{
    {0x00, 0x00, 0x00, 0x00}, {0x01, 0x00, 0x00, 0x00}, {0x02, 0x00, 0x00, 0x00}, {0x04, 0x00, 0x00, 0x00},
    {0x08, 0x00, 0x00, 0x00}, {0x10, 0x00, 0x00, 0x00}, {0x20, 0x00, 0x00, 0x00}, {0x40, 0x00, 0x00, 0x00},
    {0x80, 0x00, 0x00, 0x00}, {0x1b, 0x00, 0x00, 0x00}, {0x36, 0x00, 0x00, 0x00},
}};
// clang-format on

QString AES::encrypt(QStringView plaintext, QStringView password, int nBits)
{
    // Calls through this overload share one clock, which knows the readings it has handed out. A
    // separate clock would not know them and could repeat a nonce.
    return encrypt(plaintext, password, nBits, NonceClock::system());
}

QString AES::encrypt(QStringView plaintext, QStringView password, int nBits, NonceClock& clock)
{
    const std::size_t n = keyBytes(nBits);
    const QByteArray text = Utf8::encode(plaintext);
    const KeySchedule schedule = deriveKeySchedule(password, n);
    // Drawn after the key size check, so a rejected call uses up no reading.
    const NonceClock::Nonce nonce = clock.next();

    QByteArray wire(static_cast<qsizetype>(nonce.size()) + text.size(), Qt::Uninitialized);
    auto* bytes = reinterpret_cast<std::uint8_t*>(wire.data());
    std::copy(nonce.begin(), nonce.end(), bytes);
    std::copy(text.cbegin(), text.cend(), bytes + nonce.size());
    // Only the bytes after the nonce are changed, as the receiver needs the nonce in clear to
    // rebuild the keystream. A text of 5 bytes gives 13 wire bytes and so 20 Base64 characters.
    applyKeystream({bytes + nonce.size(), static_cast<std::size_t>(text.size())}, nonce, schedule);
    return Base64::encode(wire);
}

QString AES::decrypt(QStringView ciphertext, QStringView password, int nBits)
{
    const std::size_t n = keyBytes(nBits);
    QByteArray wire = Base64::decode(ciphertext);
    const KeySchedule schedule = deriveKeySchedule(password, n);
    constexpr qsizetype nonceSize = 8;
    // Eight bytes are a nonce with an empty text, and fewer do not even hold a nonce; both give an
    // empty string. A wrong key size has already thrown by now, whatever the input.
    if (wire.size() <= nonceSize)
        return {};

    auto* bytes = reinterpret_cast<std::uint8_t*>(wire.data());
    NonceClock::Nonce nonce;
    std::copy(bytes, bytes + nonceSize, nonce.begin());
    // XOR with the same keystream undoes itself, so this is the same call that encryption makes.
    applyKeystream({bytes + nonceSize, static_cast<std::size_t>(wire.size() - nonceSize)}, nonce, schedule);
    return Utf8::decode(QByteArrayView(wire).sliced(nonceSize));
}

// Gives 16, 24 or 32. deriveKeySchedule copies a full 16-byte block out of a key of this length,
// so a smaller result would make it read past the end.
std::size_t AES::keyBytes(int nBits)
{
    if (nBits != BIT_KEY_128 && nBits != BIT_KEY_192 && nBits != BIT_KEY_256)
        throw std::invalid_argument("Must be a key mode of either 128, 192, 256 bits");
    return static_cast<std::size_t>(nBits / 8);
}

// The passphrase's first n UTF-8 bytes (zero-filled), encrypted under themselves, make the key.
AES::KeySchedule AES::deriveKeySchedule(QStringView password, std::size_t n)
{
    const QByteArray phrase = Utf8::encode(password);
    std::vector<std::uint8_t> key(n, 0);
    // The cut is made on bytes, not characters, so it may fall inside a multi-byte sequence. Both
    // ends must cut and fill alike to reach the same key.
    std::copy_n(phrase.cbegin(), std::min(n, static_cast<std::size_t>(phrase.size())), key.begin());

    Block first;
    std::copy_n(key.begin(), first.size(), first.begin());
    const Block k0 = cipher(first, keyExpansion(key));
    // One cipher block has 16 bytes, so longer keys start it again: with n = 24, key[16] is k0[0]
    // and key[23] is k0[7]. With n = 16 the key is the block itself.
    for (std::size_t i = 0; i < n; ++i)
        key[i] = k0[i % k0.size()];
    return keyExpansion(key);
}

// Counter block b: the nonce, four zero bytes, then b most significant byte first.
void AES::applyKeystream(
    std::span<std::uint8_t> data, std::span<const std::uint8_t, 8> nonce, const KeySchedule& schedule)
{
    Block counter {};
    std::copy(nonce.begin(), nonce.end(), counter.begin());
    const std::size_t blockSize = counter.size();
    // The block number starts at 0 in each call, so the nonce alone tells two messages under one
    // key apart. Empty data runs no round of the loop.
    for (std::size_t offset = 0, b = 0; offset < data.size(); offset += blockSize, ++b) {
        const auto index = static_cast<std::uint32_t>(b);
        // Block 258 sets these four bytes to 0, 0, 1, 2. Bytes 8 to 11 keep the zeros from the
        // initialisation.
        counter[12] = static_cast<std::uint8_t>(index >> 24);
        counter[13] = static_cast<std::uint8_t>(index >> 16);
        counter[14] = static_cast<std::uint8_t>(index >> 8);
        counter[15] = static_cast<std::uint8_t>(index);
        const Block keystream = cipher(counter, schedule);
        // The last block may be short and then uses only the start of its keystream: 20 bytes take
        // 16 from block 0 and 4 from block 1, which is why no padding is needed.
        const std::size_t k = std::min(blockSize, data.size() - offset);
        for (std::size_t i = 0; i < k; ++i)
            data[offset + i] ^= keystream[i];
    }
}

AES::Block AES::cipher(const Block& input, const KeySchedule& w)
{
    // The schedule's length carries the key size: 44, 52 or 60 words give 10, 12 or 14 rounds.
    const int Nr = static_cast<int>(w.size()) / Nb - 1;
    State state;
    // The state fills column by column, so input byte 6 lands in row 2 of column 1. The output
    // loop below must read it back in the same order.
    for (std::size_t i = 0; i < input.size(); ++i)
        state[i % 4][i / 4] = input[i];

    addRoundKey(state, w, 0);
    for (int round = 1; round < Nr; ++round) {
        subBytes(state);
        shiftRows(state);
        mixColumns(state);
        addRoundKey(state, w, round);
    }
    // The final round leaves out mixColumns, as the standard lays down; moving it into the loop
    // would change every ciphertext.
    subBytes(state);
    shiftRows(state);
    addRoundKey(state, w, Nr);

    Block output;
    for (std::size_t i = 0; i < output.size(); ++i)
        output[i] = state[i % 4][i / 4];
    return output;
}

AES::KeySchedule AES::keyExpansion(std::span<const std::uint8_t> key)
{
    const std::size_t Nk = key.size() / 4;
    // Keys of 4, 6 or 8 words give 10, 12 or 14 rounds. The schedule has one round key more than
    // that, for the addRoundKey ahead of the first round.
    const std::size_t Nr = Nk + 6;
    KeySchedule w(Nb * (Nr + 1));
    for (std::size_t i = 0; i < Nk; ++i)
        w[i] = {key[4 * i], key[4 * i + 1], key[4 * i + 2], key[4 * i + 3]};

    for (std::size_t i = Nk; i < w.size(); ++i) {
        Word temp = w[i - 1];
        if (i % Nk == 0) {
            // Works on the copy in temp, so the word already stored at i - 1 stays as it is.
            subWord(rotWord(temp));
            for (std::size_t t = 0; t < temp.size(); ++t)
                temp[t] ^= RCON[i / Nk][t];
        } else if (Nk > 6 && i % Nk == 4) {
            // Reached by 256-bit keys only, at words 12, 20, 28 and so on. The highest RCON row
            // belongs to 128-bit keys: word 40 divided by 4 reads row 10, the last one.
            subWord(temp);
        }
        for (std::size_t t = 0; t < temp.size(); ++t)
            w[i][t] = w[i - Nk][t] ^ temp[t];
    }
    return w;
}

AES::State& AES::subBytes(State& s)
{
    for (auto& row : s)
        for (auto& byte : row)
            byte = SBOX[byte];
    return s;
}

// Each braced list is built in full before it is assigned, so a row's old values are all read
// before any is overwritten.
AES::State& AES::shiftRows(State& s)
{
    // Row r rotates left by r places.
    s[1] = {s[1][1], s[1][2], s[1][3], s[1][0]};
    s[2] = {s[2][2], s[2][3], s[2][0], s[2][1]};
    s[3] = {s[3][3], s[3][0], s[3][1], s[3][2]};
    return s;
}

AES::State& AES::mixColumns(State& s)
{
    // Multiplication by 2 in GF(2^8): shift left, reduce by 0x11B when the top bit falls out.
    const auto twice = [](std::uint8_t x) { return static_cast<std::uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1B : 0x00)); };
    for (std::size_t c = 0; c < Nb; ++c) {
        // The column is copied first because each new byte depends on all four old ones.
        const std::uint8_t a0 = s[0][c], a1 = s[1][c], a2 = s[2][c], a3 = s[3][c];
        const std::uint8_t b0 = twice(a0), b1 = twice(a1), b2 = twice(a2), b3 = twice(a3);
        // Three times a value is its double XOR itself, here b1 ^ a1. A column of 1, 0, 0, 0
        // becomes 2, 1, 1, 3.
        s[0][c] = b0 ^ a3 ^ a2 ^ b1 ^ a1;
        s[1][c] = b1 ^ a0 ^ a3 ^ b2 ^ a2;
        s[2][c] = b2 ^ a1 ^ a0 ^ b3 ^ a3;
        s[3][c] = b3 ^ a2 ^ a1 ^ b0 ^ a0;
    }
    return s;
}

AES::State& AES::addRoundKey(State& s, const KeySchedule& w, int round)
{
    // Round 3 uses words 12 to 15. A word is one column of the state, hence the swapped indices
    // below.
    const auto first = static_cast<std::size_t>(round) * Nb;
    for (std::size_t r = 0; r < 4; ++r)
        for (std::size_t c = 0; c < Nb; ++c)
            s[r][c] ^= w[first + c][r];
    return s;
}

AES::Word& AES::subWord(Word& w)
{
    for (auto& byte : w)
        byte = SBOX[byte];
    return w;
}

// Moves the first byte to the end: 1, 2, 3, 4 becomes 2, 3, 4, 1.
AES::Word& AES::rotWord(Word& w)
{
    std::rotate(w.begin(), w.begin() + 1, w.end());
    return w;
}
