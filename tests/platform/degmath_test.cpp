/*
 * Checks the degree-based maths helpers. The trig functions take degrees and the inverse ones
 * return degrees, each case within 1e-12. float_to_int truncates toward zero and clamps values
 * outside int: infinities go to the limits and NaN goes to 0.
 */
#include "platform/degmath.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

using namespace kestrel;

namespace {

TEST(DegMath, TrigWorksInDegrees) {
    struct Case { double got, want; };
    // (1, 0) giving 90 and (0, -1) giving 180 show that atan2_deg takes y first and x second.
    const Case cases[] = {
        {sin_deg(30), 0.5}, {cos_deg(60), 0.5}, {tan_deg(45), 1}, {sin_deg(-90), -1},
        {asin_deg(1), 90}, {acos_deg(-1), 180}, {atan_deg(1), 45},
        {atan2_deg(1, 0), 90}, {atan2_deg(0, -1), 180}, {atan2_deg(-1, -1), -135}, {atan2_deg(0, 1), 0},
        {math_sqrt(2.25), 1.5}, {float_abs(-2.5), 2.5}, {float_sign(-0.1), -1}, {float_sign(0), 0}, {float_sign(3), 1},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_NEAR(cases[i].got, cases[i].want, 1e-12) << "case " << i;
    // acos of a value outside [-1, 1] yields NaN; it neither clamps nor throws.
    EXPECT_TRUE(std::isnan(acos_deg(2)));
}

TEST(DegMath, FloatToIntTruncatesAndSaturates) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case { double in; int out; };
    // 2147483647.9 truncates to INT_MAX itself, and 2147483648.0, one past it, is clamped.
    const Case cases[] = {
        {2.9, 2}, {-2.9, -2}, {0.999, 0}, {-0.5, 0}, {1e10, INT_MAX}, {-1e10, INT_MIN}, {inf, INT_MAX},
        {-inf, INT_MIN}, {nan, 0}, {2147483647.9, INT_MAX}, {-2147483648.9, INT_MIN}, {2147483648.0, INT_MAX},
    };
    for (const Case& c : cases) EXPECT_EQ(float_to_int(c.in), c.out) << c.in;
    EXPECT_EQ(int_abs(-7), 7);
    // INT_MIN has no positive int counterpart, so int_abs saturates it to INT_MAX.
    EXPECT_EQ(int_abs(INT_MIN), INT_MAX);
}

}  // namespace
