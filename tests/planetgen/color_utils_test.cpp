/*
 * Tests the packing helpers that split and build 32-bit ARGB ints, and the numeric helpers for
 * ranges, wrapping, distance, field of view, power mapping and channel spread. Each is checked
 * against exact values, with no shared state between tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <climits>

#include "planetgen/ColorUtils.h"
#include "planetgen/Kit.h"

using namespace kestrel;

namespace {

TEST(ColorUtils, ChannelsAndPacking) {
    // 0xFF102030 does not fit a positive int, so c is negative. Its bytes give alpha 0xFF = 255,
    // red 0x10 = 16, green 0x20 = 32 and blue 0x30 = 48.
    const int c = static_cast<int>(0xFF102030u);
    EXPECT_EQ(GetAlpha(c), 255);
    EXPECT_EQ(GetRed(c), 16);
    EXPECT_EQ(GetGreen(c), 32);
    EXPECT_EQ(GetBlue(c), 48);
    EXPECT_EQ(CombineRGB(255, 255, 255), 0x00FFFFFF);
    EXPECT_EQ(CombineRGB(256, 0, 0), 0x01000000);  // spills into alpha
    EXPECT_EQ(CombineARGB(255, 16, 32, 48), c);
    // CombineRGBA takes alpha last but stores it in the top byte: 0xFFFF0000 read as an int is
    // -65536.
    EXPECT_EQ(CombineRGBA(255, 0, 0, 255), -65536);
    EXPECT_EQ(CombineRGBA(16, 32, 48, 255), c);
}

TEST(ColorUtils, NumericHelpers) {
    const struct {
        float got, expected;
    } cases[] = {
        {MapRange(0, 1, -1, 0, 511), 255.5f},
        {MapRange(10, 0, 10, 5, -5), -5.0f},
        {WrapValue(-10, 0, 360), 350.0f},
        {WrapValue(370, 0, 360), 10.0f},
        {WrapValue(360, 0, 360), 360.0f},
        {WrapValue(-400, 0, 360), -40.0f},
        {Distance3D(1, 2, 3, 4, 6, 3), 5.0f},
    };
    // These are exact float comparisons. For example, MapRange(0, 1, -1, 0, 511) is half way from
    // 1 to -1, giving 255.5. WrapValue keeps 360 itself and moves -400 by one period only, to -40.
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
    EXPECT_NEAR(MapRange(256, 0, 511, -90, 270), 90.35f, 0.01f);
    EXPECT_NEAR(FovToZoom(90), 1.0, 1e-9);
    // Both values match 1 / tan(fov / 2): tan 45 degrees is 1 and tan 30 degrees is 1 / sqrt(3).
    EXPECT_NEAR(FovToZoom(60), std::sqrt(3.0), 1e-9);
    EXPECT_EQ(MapPower(5, 0, 1.0f, 10, 0, 100), 50);
    EXPECT_EQ(MapPower(5, 0, 2.0f, 10, 0, 100), 5);
    EXPECT_EQ(MapPower(-5, 0, 1.0f, 10, 0, 100), -50);  // truncated toward zero
}

TEST(ColorUtils, ChannelSpread) {
    EXPECT_EQ(ChannelSpread(CombineRGB(77, 77, 77)), 255);
    EXPECT_EQ(ChannelSpread(CombineRGB(200, 100, 100)), 172);
    EXPECT_EQ(ChannelSpread(CombineRGB(100, 200, 100)), 172);
    // Full range would divide by zero: it gives the value below every other colour's.
    EXPECT_EQ(ChannelSpread(CombineRGB(255, 0, 0)), -32257);
    EXPECT_EQ(ChannelSpread(CombineRGB(0, 128, 255)), -32257);
    EXPECT_LT(ChannelSpread(CombineRGB(255, 0, 0)), ChannelSpread(CombineRGB(255, 1, 1)));
}

}  // namespace
