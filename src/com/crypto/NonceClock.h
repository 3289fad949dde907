#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <optional>

// Source of the cipher's time nonces. The nonce is a clock reading in the form the gateway reads
// from the wire (see nonceAt); it has no random part, so two encryptions that took the same reading
// would share a keystream. The sign-in encrypts the user name and the password back to back, so each
// reading handed out is later than the one before (the previous one plus a millisecond when the clock
// has not moved on). The nonce keeps only the low byte of the milliseconds, so readings 256 ms apart
// within one second would share it too: such a reading is skipped for the next free one.
class NonceClock final
{
public:
    using Nonce = std::array<std::uint8_t, 8>;
    using Source = std::function<std::int64_t()>; // milliseconds since 1970-01-01 00:00:00 UTC

    explicit NonceClock(Source source);

    // The real clock, shared by every encryption of the run.
    static NonceClock& system();

    // The nonce of the next encryption, distinct from every earlier one of this clock (in a run
    // shorter than the 49 days after which the 32-bit reading comes round again).
    [[nodiscard]] Nonce next();

    // The wire form of one reading: the reading cut to a signed 32-bit count, its seconds (rounded down)
    // as four bytes least significant first, then the low byte of the millisecond remainder four times.
    [[nodiscard]] static Nonce nonceAt(std::int64_t msSinceEpoch);

private:
    Source m_source;
    std::optional<std::int64_t> m_lastReading;
    // Readings only move forward, so a seconds part once left never comes back: the low bytes used
    // within the current one are all that can repeat.
    std::int32_t m_seconds = 0;
    std::bitset<256> m_usedInSecond;
};
