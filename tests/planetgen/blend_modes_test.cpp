/*
 * Checks the integer blend functions from BlendModes.h in two ways. A table of hand-picked input
 * pairs pins each formula where its integer shortcuts and clamps change the result. A sweep over a
 * coarse grid of the 0..255 range checks that HardLight equals Overlay with its arguments swapped,
 * and that every listed function stays within 0..255.
 */
#include <gtest/gtest.h>

#include "planetgen/BlendModes.h"

using namespace kestrel;

namespace {

// One table row holds the function under test, its two channel inputs and the exact expected
// result; name labels a failing row.
struct BlendCase {
    const char* name;
    int (*fn)(int, int);
    int a, b, expected;
};

// The edges where the formulas' shortcuts (>> 8 for / 255, >> 7, clamps) show.
const BlendCase kCases[] = {
    {"Multiply white", BlendMultiply, 255, 255, 254},
    {"Screen black", BlendScreen, 0, 0, 1},
    {"LinearBurn below", BlendLinearBurn, 128, 127, 0},
    {"LinearBurn at", BlendLinearBurn, 128, 128, 1},
    {"LinearDodge clamp", BlendLinearDodge, 200, 100, 255},
    {"LinearDodge sum", BlendLinearDodge, 20, 30, 50},
    {"LinearLight dark", BlendLinearLight, 64, 200, 73},
    {"LinearLight bright", BlendLinearLight, 192, 100, 228},
    {"PinLight dark", BlendPinLight, 50, 120, 100},
    {"PinLight bright", BlendPinLight, 200, 100, 144},
    {"VividLight dark", BlendVividLight, 100, 200, 185},
    {"VividLight bright", BlendVividLight, 200, 100, 230},
    {"Overlay below", BlendOverlay, 127, 255, 253},
    {"Overlay at", BlendOverlay, 128, 255, 255},
    {"HardLight below", BlendHardLight, 255, 127, 253},
    {"HardLight at", BlendHardLight, 255, 128, 255},
    {"Lighten", BlendLighten, 3, 9, 9},
    {"Darken", BlendDarken, 3, 9, 3},
    {"Difference", BlendDifference, 3, 9, 6},
    {"Negation", BlendNegation, 200, 100, 210},
    {"Reflect a=255", BlendReflect, 255, 0, 255},
    {"Reflect clamp", BlendReflect, 254, 16, 255},
    {"Reflect small", BlendReflect, 0, 16, 1},
    {"ColorBurn b=0", BlendColorBurn, 77, 0, 0},
    {"ColorBurn clamp", BlendColorBurn, 0, 255, 0},
    {"ColorBurn a=255", BlendColorBurn, 255, 13, 255},
    {"ColorDodge b=255", BlendColorDodge, 77, 255, 255},
    {"ColorDodge small", BlendColorDodge, 1, 0, 1},
    {"ColorDodge clamp", BlendColorDodge, 128, 127, 255},
    {"Exclusion white", BlendExclusion, 255, 255, 2},
    {"Exclusion mid", BlendExclusion, 128, 128, 128},
    {"SoftLight a=0", BlendSoftLight, 0, 200, 0},
    {"SoftLight white", BlendSoftLight, 255, 255, 254},
    {"HardMix mid", BlendHardMix, 128, 128, 255},
    {"HardMix below", BlendHardMix, 127, 127, 0},
    {"Average", BlendAverage, 255, 254, 254},
};

TEST(BlendModes, FormulasAtTheirEdges) {
    // Every row is checked even after a failure, since EXPECT_EQ does not stop the loop. For
    // example, Multiply of 255 and 255 expects 254 because 255 * 255 = 65025 and 65025 >> 8 = 254.
    // Average of 255 and 254 expects 254, half of 509 truncated.
    for (const BlendCase& c : kCases) EXPECT_EQ(c.fn(c.a, c.b), c.expected) << c.name;
}

TEST(BlendModes, HardLightIsOverlaySwappedAndResultsStayInRange) {
    // Every blend function of the header is listed, so the range check covers each one on the same
    // grid.
    int (*const all[])(int, int) = {BlendLinearBurn, BlendLinearDodge, BlendLinearLight, BlendPinLight,
                                    BlendVividLight, BlendHardMix,     BlendHardLight,   BlendScreen,
                                    BlendLighten,    BlendDarken,      BlendDifference,  BlendNegation,
                                    BlendExclusion,  BlendOverlay,     BlendReflect,     BlendColorBurn,
                                    BlendColorDodge, BlendSoftLight,   BlendMultiply,    BlendAverage};
    // Steps of 3 and 5 still land on 0 and 255 (85 * 3 and 51 * 5), so both ends of each axis are
    // among the sampled pairs.
    for (int a = 0; a < 256; a += 3) {
        for (int b = 0; b < 256; b += 5) {
            // ASSERT stops the test at the first mismatching pair, whose inputs are streamed into
            // the message.
            ASSERT_EQ(BlendHardLight(a, b), BlendOverlay(b, a)) << a << "," << b;
            for (auto fn : all) {
                const int r = fn(a, b);
                ASSERT_GE(r, 0) << a << "," << b;
                ASSERT_LE(r, 255) << a << "," << b;
            }
        }
    }
    // BlendEntry is called twice and must give 0 both times.
    EXPECT_EQ(BlendEntry(), 0);
    EXPECT_EQ(BlendEntry(), 0);
}

}  // namespace
