/*
 * Tests the colour tables that TGradient::Generate builds from gradient stops chosen by
 * SelectPlanetPreset or SelectGradientTable, and the preset rows applied to a TPlanet. Selection
 * sets shared state that Generate reads, so each selection must come before its TGradient is
 * generated. Expected entries are exact ints, including those where truncation leaves a channel
 * one below the exact blend.
 */
#include <gtest/gtest.h>

#include <array>

#include "planetgen/Gradient.h"
#include "planetgen/Planet.h"
#include "planetgen/Presets.h"

using namespace kestrel;

namespace {

// One table index and the red, green and blue expected there.
struct Entry {
    int index;
    std::array<int, 3> rgb;
};

// One preset name with the table entries checked for it.
struct GradientCase {
    const char* type;
    std::vector<Entry> entries;
};

// Table entries where single-precision steps and truncation show (an entry can fall one
// below the exact interpolation), for every preset's gradient.
const GradientCase kGradients[] = {
    {"moon", {{0, {64, 64, 64}}, {64, {111, 104, 96}}, {128, {159, 144, 128}}, {255, {254, 223, 191}},
              {256, {255, 224, 192}}}},
    {"mars", {{0, {38, 31, 35}}, {192, {181, 104, 84}}, {255, {240, 195, 163}}, {256, {243, 198, 167}}}},
    {"earth", {{0, {127, 168, 203}}, {128, {218, 240, 253}}, {255, {192, 156, 87}}, {256, {192, 153, 83}}}},
    {"arid", {{0, {45, 94, 101}}, {128, {108, 138, 141}}, {255, {253, 252, 250}}, {256, {255, 255, 255}}}},
    {"molten", {{0, {225, 226, 198}}, {1, {226, 227, 193}}, {128, {200, 67, 2}}, {255, {92, 35, 1}},
                {256, {92, 34, 0}}}},
};

TEST(Gradient, PresetTablesAtStatedEntries) {
    for (const GradientCase& c : kGradients) {
        ASSERT_NE(SelectPlanetPreset(c.type), nullptr) << c.type;
        TGradient g;
        EXPECT_EQ(g.Generate(), 0);
        // Every preset gives 256 steps, yet index 256 is also read below, one past the last step.
        EXPECT_EQ(g.steps, 256) << c.type;
        for (const Entry& e : c.entries) {
            const std::array<int, 3> got = {g.R[e.index], g.G[e.index], g.B[e.index]};
            EXPECT_EQ(got, e.rgb) << c.type << " entry " << e.index;
        }
    }
}

TEST(Gradient, InverseTableMirrorsStops) {
    SelectPlanetPreset("earth");
    TGradient g;
    g.Generate();
    // Earth has 21 stops, filled from index 1; inverse 1 makes them stored in reverse order.
    EXPECT_EQ(g.colors, 21);
    EXPECT_EQ(g.inverse, 1);
    // The last listed stop (100 %) becomes stop 1 at 0 %, the first (0 %) stop 21 at 100 %.
    EXPECT_EQ(g.GradientPercent[1], 0.0f);
    EXPECT_EQ(g.GradientRed[1], 127);
    EXPECT_EQ(g.GradientPercent[21], 100.0f);
    EXPECT_EQ(g.GradientBlue[21], 83);
    EXPECT_EQ(g.GradientPercent[0], 0.0f);  // the implicit black stop is never written
    EXPECT_EQ(g.GradientRed[0], 0);
}

TEST(Gradient, FirstStopAboveZeroBlendsFromBlack) {
    static const int table[] = {1, 256, 0, 50, 200, 100, 0};
    SelectGradientTable(table);
    TGradient g;
    g.Generate();
    EXPECT_EQ(g.R[0], 0);
    // R[64] is 100, half of R[128]'s 200, as a straight blend from the black at entry 0 gives.
    EXPECT_EQ(g.R[64], 100);  // halfway to entry 128
    EXPECT_EQ(g.G[64], 50);
    EXPECT_EQ(g.R[128], 200);
    EXPECT_EQ(g.R[129], 0);  // after the last stop's entry nothing is written
}

// Preset names match in any letter case. ApplyPlanetPreset copies each row's brush count, blend
// modes, textures and detail factor, and gives all five presets the same white tint, palette use,
// brush rotation and scales.
TEST(Presets, RowsMatchedCaseInsensitivelyAndCopiedIntoThePlanet) {
    struct Row {
        const char* type;
        int brushes, blend1, blend2;
        const char *texture1, *texture2;
        float detailfactor;
    };
    const Row rows[] = {
        {"Earth", 100, 5, 3, "textures/earth.png", "textures/hills1.png", 0.25f},
        {"ARID", 400, 5, 3, "textures/cracks.png", "textures/hills2.png", 0.5f},
        {"molten", 200, 3, 5, "textures/hills1.png", "textures/moon3.png", 0.5f},
        {"mars", 200, 3, 5, "textures/hills2.png", "textures/moon2.png", 0.5f},
        {"mOOn", 250, 5, 2, "textures/moon1.png", "textures/crater.png", 0.9f},
    };
    for (const Row& r : rows) {
        const PlanetPreset* p = SelectPlanetPreset(r.type);
        ASSERT_NE(p, nullptr) << r.type;
        TPlanet planet;
        ApplyPlanetPreset(*p, planet);
        EXPECT_EQ(planet.CubeMapBrushes, r.brushes) << r.type;
        EXPECT_EQ(planet.Blend1, r.blend1) << r.type;
        EXPECT_EQ(planet.Blend2, r.blend2) << r.type;
        EXPECT_EQ(planet.texture1, r.texture1) << r.type;
        EXPECT_EQ(planet.texture2, r.texture2) << r.type;
        EXPECT_EQ(planet.detailfactor, r.detailfactor) << r.type;
        EXPECT_EQ(planet.PlanetRGB, (std::array<int, 3>{255, 255, 255}));
        EXPECT_EQ(planet.USEPALETTE, 1);
        EXPECT_EQ(planet.BrushRotation, 1);
        EXPECT_EQ(planet.brushscale, (std::array<float, 2>{0.0625f, 0.25f}));
        EXPECT_EQ(planet.detailscale, (std::array<float, 2>{0.0625f, 0.25f}));
    }
    // A name with no row gives null.
    EXPECT_EQ(SelectPlanetPreset("venus"), nullptr);
}

TEST(Presets, PlanetDefaults) {
    // A TPlanet built without a preset starts from these values, and ApplyPlanetPreset overwrites
    // some of them, such as CubeMapBrushes, PlanetRGB and detailscale.
    TPlanet p;
    EXPECT_EQ(p.CubemapSize, 512);
    EXPECT_EQ(p.SphereMapSize, 1024);
    EXPECT_EQ(p.PlanetDetail, 64);
    EXPECT_EQ(p.CubeMapBrushes, 100);
    EXPECT_EQ(p.detailscale, (std::array<float, 2>{0.03125f, 0.125f}));
    EXPECT_EQ(p.PlanetRGB, (std::array<int, 3>{128, 128, 128}));
    EXPECT_EQ(p.Blend1, 3);
    EXPECT_EQ(p.Blend2, 5);
    EXPECT_EQ(p.seed, 1);
    EXPECT_EQ(p.USEPALETTE, 0);
    EXPECT_EQ(p.CALCSPHEREMAP, 1);
}

}  // namespace
