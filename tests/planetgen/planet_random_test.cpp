/*
 * Checks the seeded random generator and the order in which a brush takes its draws from it.
 * StatedSequence fixes the state after seeding and after single draws, and shows that seeds 0 and
 * 0x7FFFFFFF land on one state. It also checks that integer draws reach both ends of their range.
 * The brush tests seed the generator, call DrawBrush on the planet from MoonPlanet and compare
 * each drawn field with fixed values. The last test replays plain unit draws to show how many
 * draws one brush uses.
 */
#include <gtest/gtest.h>

#include <array>

#include "planetgen/Planet.h"
#include "platform/random.h"

using namespace kestrel;

namespace {

TEST(PlanetRandom, StatedSequence) {
    random_seed(1);
    EXPECT_EQ(random_state(), 1);
    random_unit_double();
    random_seed(1);
    random_int_range(0, 0);  // one unit draw: two steps
    EXPECT_EQ(random_state(), 182605794);
    random_seed(1);
    EXPECT_EQ(random_unit_double(), 8.990869022751369e-05);
    // Seeding with 0 or with 0x7FFFFFFF leaves the same state, 4660, so these two seeds give one
    // and the same sequence.
    for (int s : {0, 0x7FFFFFFF}) {
        random_seed(s);
        EXPECT_EQ(random_state(), 4660);
    }
    // I(0, 255) reaches both ends.
    random_seed(7);
    bool lo = false, hi = false;
    // 5000 draws over 256 values make missing either end very unlikely, and each ASSERT stops at
    // the first value out of range.
    for (int i = 0; i < 5000; ++i) {
        const int v = random_int_range(0, 255);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 255);
        lo |= v == 0;
        hi |= v == 255;
    }
    EXPECT_TRUE(lo && hi);
}

// The program's planet: PlanetScale1 0.5 and the moon preset's ranges and detail factor.
TPlanet MoonPlanet() {
    TPlanet p;
    p.PlanetScale1 = 0.5f;
    p.brushscale = {0.0625f, 0.25f};
    p.detailscale = {0.0625f, 0.25f};
    p.detailfactor = 0.9f;
    return p;
}

// The values hold only for this exact draw order, so adding, dropping or reordering a draw in
// DrawBrush shifts every later field and fails these checks.
TEST(PlanetRandom, FirstBrushesOfASeed) {
    const TPlanet p = MoonPlanet();
    random_seed(1);
    BrushDraws b = DrawBrush(p);
    EXPECT_FLOAT_EQ(b.scale, 0.03125843033194542f);
    EXPECT_FALSE(b.detail);
    EXPECT_FLOAT_EQ(b.x, 74.36456298828125f);
    EXPECT_FLOAT_EQ(b.y, -88.01934051513672f);
    EXPECT_FLOAT_EQ(b.z, -89.67506408691406f);
    EXPECT_EQ(b.grey, (std::array<int, 4>{91, 84, 94, 129}));
    EXPECT_FLOAT_EQ(b.alpha[0], 0.9048469066619873f);
    EXPECT_FLOAT_EQ(b.alpha[3], 0.6061371564865112f);
    EXPECT_FLOAT_EQ(b.roll, 2829746688.0f);
    b = DrawBrush(p);
    EXPECT_FLOAT_EQ(b.x, -53.234615325927734f);
    EXPECT_EQ(b.grey, (std::array<int, 4>{94, 112, 101, 248}));

    // Seed 22 starts with a detail brush: its extra draw shifts everything after it.
    random_seed(22);
    b = DrawBrush(p);
    EXPECT_TRUE(b.detail);
    EXPECT_FLOAT_EQ(b.scale, 0.048134543001651764f);
    EXPECT_FLOAT_EQ(b.x, -36.42549514770508f);
    EXPECT_EQ(b.grey, (std::array<int, 4>{60, 22, 36, 232}));
    b = DrawBrush(p);
    EXPECT_FALSE(b.detail);
    EXPECT_FLOAT_EQ(b.z, -73.63121032714844f);
    EXPECT_FLOAT_EQ(b.roll, 2655248640.0f);
}

TEST(PlanetRandom, BrushTakesFourteenDrawsOrFifteenAndRollZeroStillDraws) {
    TPlanet p = MoonPlanet();
    // With BrushRotation 0 the roll comes out 0, yet the draw for it is still taken, so the count
    // of draws does not depend on the rotation.
    p.BrushRotation = 0;
    for (int seed : {1, 22}) {
        random_seed(seed);
        const BrushDraws b = DrawBrush(p);
        EXPECT_EQ(b.roll, 0.0f);
        const int state = random_state();
        random_seed(seed);
        // A detail brush takes 15 unit draws and any other brush takes 14; equal states show that
        // DrawBrush used exactly that many.
        for (int i = 0; i < (b.detail ? 15 : 14); ++i) random_unit_double();
        EXPECT_EQ(random_state(), state) << seed;
    }
}

}  // namespace
