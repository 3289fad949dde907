#include "com/crypto/NonceClock.h"

#include <algorithm>
#include <utility>

#include <QDateTime>

namespace {

struct Parts
{
    std::int32_t seconds;
    std::uint8_t millisecondByte;
};

Parts partsOf(std::int64_t msSinceEpoch)
{
    // Modulo 2^32 into a signed 32-bit count (two's complement conversion, defined since C++20).
    const auto t = static_cast<std::int32_t>(static_cast<std::uint32_t>(msSinceEpoch));
    // Seconds rounded towards minus infinity, remainder with the sign of t (from -999 to 999).
    const std::int32_t remainder = t % 1000;
    const std::int32_t seconds = t / 1000 - (remainder < 0 ? 1 : 0);
    return {seconds, static_cast<std::uint8_t>(static_cast<std::uint32_t>(remainder) & 0xFF)};
}

} // namespace

NonceClock::NonceClock(Source source)
    : m_source(std::move(source))
{ }

NonceClock& NonceClock::system()
{
    static NonceClock clock([] { return QDateTime::currentMSecsSinceEpoch(); });
    return clock;
}

NonceClock::Nonce NonceClock::next()
{
    std::int64_t reading = m_source();
    if (m_lastReading)
        reading = std::max(reading, *m_lastReading + 1);
    // Ends within two seconds' worth of readings: a new seconds part has every low byte free.
    for (;; ++reading) {
        const Parts parts = partsOf(reading);
        if (!m_lastReading || parts.seconds != m_seconds) {
            m_seconds = parts.seconds;
            m_usedInSecond.reset();
        }
        if (!m_usedInSecond.test(parts.millisecondByte)) {
            m_usedInSecond.set(parts.millisecondByte);
            m_lastReading = reading;
            return nonceAt(reading);
        }
    }
}

NonceClock::Nonce NonceClock::nonceAt(std::int64_t msSinceEpoch)
{
    const Parts parts = partsOf(msSinceEpoch);
    const auto s = static_cast<std::uint32_t>(parts.seconds);
    const std::uint8_t m = parts.millisecondByte;
    return {static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(s >> 8), static_cast<std::uint8_t>(s >> 16),
        static_cast<std::uint8_t>(s >> 24), m, m, m, m};
}
