// The platform's random generator that rnd( ) and the random options draw from.
#include "platform/Services.h"

#include <gtest/gtest.h>

using namespace sx;

namespace {

TEST(LegacyRandom, SequenceWithoutSeed)
{
    LegacyRandom r;
    const float expected[] = {0.7055475f, 0.533424f, 0.5795186f, 0.2895625f, 0.301948f};
    for (float e : expected)
        EXPECT_FLOAT_EQ(r.next(), e);
}

TEST(LegacyRandom, RandomizeWithAValueUsesTheHighWordOfTheDouble)
{
    LegacyRandom r;
    r.seed(1.0); // high word 0x3FF00000 folds to 0x3FF0 in the middle bytes
    EXPECT_EQ(r.state(), 0x3FF000u);
    EXPECT_EQ(r.next(), 12832451.0f / 16777216.0f);
    // The outer bytes of the seed stay: the same value after other draws seeds differently.
    LegacyRandom a, b;
    b.next();
    a.seed(5.0);
    b.seed(5.0);
    EXPECT_NE(a.state(), b.state());
    EXPECT_EQ(a.state() & 0xFFFF00u, b.state() & 0xFFFF00u);
}

TEST(LegacyRandom, RandomizeFromTheTimerUsesTheSingleBits)
{
    LegacyRandom r;
    r.seedFromTimer(32400.5f); // bits 0x46FD2100
    EXPECT_EQ(r.state(), 0x67FD00u);
    EXPECT_EQ(r.next(), 12560323.0f / 16777216.0f);
    // Two timers a second apart give different sequences (the double's high word would not
    // always tell them apart).
    LegacyRandom x, y;
    x.seedFromTimer(32400.0f);
    y.seedFromTimer(32401.0f);
    EXPECT_NE(x.next(), y.next());
}

TEST(LegacyRandom, StaysInRange)
{
    LegacyRandom r;
    r.seedFromTimer(12345.678f);
    for (int i = 0; i < 100000; ++i) {
        const float v = r.next();
        ASSERT_GE(v, 0.0f);
        ASSERT_LT(v, 1.0f);
    }
}

} // namespace
