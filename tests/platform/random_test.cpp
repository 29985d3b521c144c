/*
 * Tests the global generator: how a seed sets the state, the 48271-multiplier steps modulo 2^31-1,
 * and how the unit, float-range and integer-range draws are built from those steps. All tests
 * share one state, so each test seeds before it draws and follows the steps through
 * random_state().
 */
#include "platform/random.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

using namespace kestrel;

namespace {

// Read during static initialisation, before any test can draw.
const int kInitialState = random_state();

// A seed keeps its low 31 bits when they lie in 1..2^31-2, and the state falls back to 4660
// otherwise. For example, 0x80000005 keeps 5, while -1 keeps 0x7FFFFFFF and INT_MIN keeps 0, and
// both of those are out of range.
TEST(Random, StartsAt4660AndSeedsByTheLow31Bits) {
    EXPECT_EQ(kInitialState, 4660);
    struct Case { int seed, state; };
    const Case cases[] = {
        {1, 1}, {12345, 12345}, {0, 4660}, {0x7FFFFFFF, 4660}, {-1, 4660},
        {INT_MIN, 4660}, {static_cast<int>(0x80000005u), 5}, {0x7FFFFFFE, 0x7FFFFFFE},
    };
    for (const Case& c : cases) {
        random_seed(c.seed);
        EXPECT_EQ(random_state(), c.state) << "seed " << c.seed;
    }
}

TEST(Random, FirstDrawsOfSeedOne) {
    // States after seeding 1: 48271, 182605794, 1291394886, 1914720637 (48271^k mod 2^31-1);
    // masked: 48268, 182605792, 217653060, 304107896.
    random_seed(1);
    // One unit draw takes two steps. It is the first masked state over 2^29, plus the second
    // masked state over a further 2^27.
    EXPECT_EQ(random_unit_double(), (48268 + 182605792 / 134217728.0) / 536870912.0);
    EXPECT_EQ(random_state(), 182605794);
    EXPECT_EQ(random_unit_double(), (217653060 + 304107896 / 134217728.0) / 536870912.0);
    EXPECT_EQ(random_state(), 1914720637);
}

TEST(Random, StepsMatchTheDirectModularProduct) {
    // Schrage's split must agree with 48271 * s mod (2^31 - 1) over the whole state range.
    for (int seed : {1, 2, 44487, 44488, 44489, 1000000, 123456789, 0x7FFFFFFE, 0x7FFFFFFD}) {
        random_seed(seed);
        std::int64_t s = seed;
        for (int i = 0; i < 50; ++i) {
            random_range(1, 0);
            s = 48271 * s % 2147483647;
            // random_range uses one unit draw, which is two steps; the 64-bit s keeps 48271 * s
            // from overflowing.
            s = 48271 * s % 2147483647;
            ASSERT_EQ(random_state(), s) << "seed " << seed << " draw " << i;
        }
    }
}

TEST(Random, RangesUseOneUnitDrawEach) {
    struct Case { double a, b, lo; };
    const Case cases[] = {{1, 0, 0}, {2, 4, 2}, {4, 2, 2}, {-3, -3, -3}};
    for (const Case& c : cases) {
        random_seed(77);
        const double u = random_unit_double();
        random_seed(77);
        // Reseeding replays the same u, so the result must be exactly min(a, b) + u*|b-a|; for (4,
        // 2) that is 2 + 2u.
        EXPECT_EQ(random_range(c.a, c.b), c.lo + u * std::abs(c.b - c.a)) << c.a << ", " << c.b;
    }
    random_seed(5);
    for (int i = 0; i < 1000; ++i) {
        const double u = random_unit_double();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
    }
}

TEST(Random, IntRangeIncludesBothEnds) {
    struct Case { int a, b, lo, hi; };
    const Case cases[] = {{3, 5, 3, 5}, {5, 3, 3, 5}, {-2, -2, -2, -2}, {-1, 1, -1, 1}, {INT_MIN, INT_MAX, INT_MIN, INT_MAX}};
    random_seed(2024);
    for (const Case& c : cases) {
        bool saw_lo = false, saw_hi = false;
        for (int i = 0; i < 500; ++i) {
            const int v = random_int_range(c.a, c.b);
            ASSERT_GE(v, c.lo);
            ASSERT_LE(v, c.hi);
            saw_lo |= v == c.lo, saw_hi |= v == c.hi;
        }
        // Only narrow ranges can be expected to hit both ends in 500 draws; the 64-bit difference
        // avoids overflow for INT_MIN..INT_MAX.
        if (static_cast<long long>(c.hi) - c.lo < 10) {
            EXPECT_TRUE(saw_lo && saw_hi) << c.a << ", " << c.b;
        }
    }
    // a + trunc(u * (d + 1)) with the same u.
    random_seed(9);
    const double u = random_unit_double();
    random_seed(9);
    EXPECT_EQ(random_int_range(10, 19), 10 + static_cast<int>(u * 10));
}

}  // namespace
