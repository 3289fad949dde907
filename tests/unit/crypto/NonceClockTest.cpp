/*
 * Checks how a millisecond reading becomes an 8-byte nonce and how next() keeps successive nonces
 * apart. The layout is tested first on nonceAt, which then serves as the yardstick for next(). The
 * clocks are lambdas over a local variable that a test moves or holds still. Because a nonce keeps
 * only the low byte of the remainder, different readings can share one, and next() has to pass
 * over those.
 */
#include <cstdint>
#include <set>

#include <gtest/gtest.h>

#include <QByteArray>

#include "com/crypto/NonceClock.h"

namespace {

QByteArray hexOf(const NonceClock::Nonce& nonce)
{
    return QByteArray(reinterpret_cast<const char*>(nonce.data()), qsizetype(nonce.size())).toHex(' ');
}

struct NonceCase
{
    const char* name;
    std::int64_t ms;
    const char* hex;
};

void PrintTo(const NonceCase& c, std::ostream* os)
{
    *os << c.name;
}

class NonceAtTest : public ::testing::TestWithParam<NonceCase>
{ };

TEST_P(NonceAtTest, WritesSecondsAndTheLowByteOfTheRemainder)
{
    EXPECT_EQ(hexOf(NonceClock::nonceAt(GetParam().ms)), QByteArray(GetParam().hex));
}

// Seconds are rounded down, while the remainder keeps the reading's sign: -1 gives second -1 and
// remainder -1, hence eight ff bytes. The seconds come low byte first, then the remainder's low
// byte four times; 1500 leaves 500, or 1f4, written as f4.
INSTANTIATE_TEST_SUITE_P(Readings, NonceAtTest,
    ::testing::Values(
        // 1,700,000,000,000 ms cut to 32 bits is -807,049,216: seconds -807,050, remainder -216.
        NonceCase {"worked_example", 1'700'000'000'000, "76 af f3 ff 28 28 28 28"},
        NonceCase {"epoch", 0, "00 00 00 00 00 00 00 00"},
        NonceCase {"last_ms_of_second_0", 999, "00 00 00 00 e7 e7 e7 e7"},
        NonceCase {"second_1", 1000, "01 00 00 00 00 00 00 00"},
        NonceCase {"second_1_and_a_half", 1500, "01 00 00 00 f4 f4 f4 f4"},
        NonceCase {"most_negative_32_bit", 2'147'483'648, "64 3b df ff 78 78 78 78"},
        NonceCase {"before_the_epoch", -1, "ff ff ff ff ff ff ff ff"},
        NonceCase {"only_32_bits_count", 1'700'000'000'000 + (std::int64_t {1} << 32), "76 af f3 ff 28 28 28 28"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NonceClockTest, FollowsAMovingClock)
{
    std::int64_t now = 1'766'700'000'000;
    NonceClock clock([&] { return now; });
    for (int i = 0; i < 5; ++i) {
        now += 7;
        EXPECT_EQ(clock.next(), NonceClock::nonceAt(now));
    }
}

// The sign-in encrypts the user name and the password within one millisecond: they must not share a nonce.
TEST(NonceClockTest, AStoppedClockStillGivesLaterReadings)
{
    const std::int64_t now = 1'700'000'000'000;
    NonceClock clock([&] { return now; });
    EXPECT_EQ(clock.next(), NonceClock::nonceAt(now));
    EXPECT_EQ(clock.next(), NonceClock::nonceAt(now + 1));
    EXPECT_EQ(clock.next(), NonceClock::nonceAt(now + 2));
}

TEST(NonceClockTest, AClockThatGoesBackStillGivesLaterReadings)
{
    std::int64_t now = 1'766'700'000'500;
    NonceClock clock([&] { return now; });
    EXPECT_EQ(clock.next(), NonceClock::nonceAt(now));
    now -= 300;
    // The clock now stands 300 ms before the reading already used, so now + 301 is one millisecond
    // after that one.
    EXPECT_EQ(clock.next(), NonceClock::nonceAt(now + 301));
}

TEST(NonceClockTest, SkipsAReadingWhoseNonceWasAlreadyGiven)
{
    // These two readings, 256 ms apart, fall in one second and share the low byte of the remainder.
    const std::int64_t first = 1'700'000'000'000 - 256;
    // Cut to 32 bits, the two readings leave the remainders -472 and -216, and both have the low
    // byte 28.
    const std::int64_t second = 1'700'000'000'000;
    ASSERT_EQ(NonceClock::nonceAt(first), NonceClock::nonceAt(second));

    std::int64_t now = first;
    NonceClock clock([&] { return now; });
    EXPECT_EQ(clock.next(), NonceClock::nonceAt(first));
    now = second;
    EXPECT_EQ(clock.next(), NonceClock::nonceAt(second + 1));
}

TEST(NonceClockTest, NoNonceRepeatsOverManySecondsOfAStoppedClock)
{
    const std::int64_t now = 1'766'700'000'000;
    NonceClock clock([&] { return now; });
    std::set<NonceClock::Nonce> seen;
    // One second offers at most 256 different low bytes, so 5000 distinct nonces need readings
    // spread over at least 20 seconds, although the clock never moves.
    for (int i = 0; i < 5000; ++i)
        ASSERT_TRUE(seen.insert(clock.next()).second) << i;
}

} // namespace
