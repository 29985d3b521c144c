/*
 * Tests engine-wide TGlobal settings that need no window: anti-alias pass counts and jitter rows,
 * the jitter tables, ambient light scaling, one-time module init, and what Graphics3D stores when
 * its window cannot open. All of these read and write TGlobal statics. Cases therefore run in
 * order on shared state, and some tests finish by setting a neutral value back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Global.h"
#include "engine/JitterTables.h"
#include "engine/Matrix.h"
#include "platform/graphics.h"

using namespace kestrel;

namespace {

struct Row {
    float x, y;
};

// Calls AntiAlias with each count in turn; the last call's state is checked.
TEST(AntiAlias, PassCountsAndJitterRows) {
    struct Case {
        std::string name;
        std::vector<int> calls;
        int enabled, passes;
        std::vector<Row> rows;  // aa_jitter rows 0.. expected
    };
    // Cases are not reset between each other, so each starts from the state the previous one left.
    // A count of 0 only switches anti-aliasing off and keeps the pass count and rows. A count with
    // no table (7, -1, 17) switches it off and sets passes to 0.
    const std::vector<Case> cases = {
        {"1 reads as 2", {1}, 1, 2, {{0.25f, 0.75f}, {0.75f, 0.25f}}},
        {"4", {4}, 1, 4, {{0.375f, 0.25f}, {0.125f, 0.75f}, {0.875f, 0.25f}, {0.625f, 0.75f}}},
        {"16 starts", {16}, 1, 16, {{0.375f, 0.4375f}, {0.625f, 0.0625f}}},
        {"3", {3}, 1, 3, {{0.5033922635f, 0.8317967229f}, {0.7806016275f, 0.2504380877f}, {0.2261828938f, 0.4131553612f}}},
        {"12 then 0 keeps passes", {12, 0}, 0, 12, {{0.4166666666f, 0.625f}}},
        {"8 then 7: off, no passes", {8, 7}, 0, 0, {{0.5625f, 0.4375f}}},
        {"-1", {5, -1}, 0, 0, {}},
        {"17", {5, 17}, 0, 0, {}},
        {"off then on again", {0, 9}, 1, 9, {{0.5f, 0.5f}, {0.1666666666f, 0.9444444444f}}},
    };
    for (const Case& c : cases) {
        // AntiAlias returns 0 for every count, rejected ones included.
        for (int n : c.calls) EXPECT_EQ(TGlobal::AntiAlias(n), 0);
        EXPECT_EQ(TGlobal::aa_enabled, c.enabled) << c.name;
        EXPECT_EQ(TGlobal::aa_passes, c.passes) << c.name;
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            EXPECT_FLOAT_EQ(TGlobal::aa_jitter[i][0], c.rows[i].x) << c.name << " row " << i;
            EXPECT_FLOAT_EQ(TGlobal::aa_jitter[i][1], c.rows[i].y) << c.name << " row " << i;
        }
    }
}

// Going from 16 to 4 passes copies only four rows, so rows 4 to 15 must still equal the 16-sample
// table exactly.
TEST(AntiAlias, FewerPassesLeaveLaterRowsAlone) {
    TGlobal::AntiAlias(16);
    TGlobal::AntiAlias(4);
    EXPECT_EQ(TGlobal::aa_passes, 4);
    EXPECT_FLOAT_EQ(TGlobal::aa_jitter[0][0], 0.375f);
    EXPECT_FLOAT_EQ(TGlobal::aa_jitter[1][0], 0.125f);  // from the 4-sample table
    for (int i = 4; i < 16; ++i) {
        EXPECT_EQ(TGlobal::aa_jitter[i][0], jitter_16[i][0]) << "row " << i;
        EXPECT_EQ(TGlobal::aa_jitter[i][1], jitter_16[i][1]) << "row " << i;
    }
    TGlobal::AntiAlias(0);
}

TEST(JitterTables, OffsetsLieInTheUnitSquare) {
    for (int n : {1, 2, 3, 4, 5, 6, 8, 9, 12, 16}) {
        int passes = -1;
        // jitter_table returns the table for n as rows of two floats and writes its pass count
        // through the reference; n = 1 gives the 2-row table.
        const float(*t)[2] = jitter_table(n, passes);
        ASSERT_NE(t, nullptr) << n;
        EXPECT_EQ(passes, n == 1 ? 2 : n);
        for (int i = 0; i < passes; ++i)
            for (int k = 0; k < 2; ++k) {
                EXPECT_GE(t[i][k], 0.0f) << n << " row " << i;
                EXPECT_LT(t[i][k], 1.0f) << n << " row " << i;
            }
    }
    int passes = -1;
    // 10 has no table: null is returned and passes is set to 0 rather than left at -1.
    EXPECT_EQ(jitter_table(10, passes), nullptr);
    EXPECT_EQ(passes, 0);
}

TEST(AmbientLight, StoresApiColourOver255Unclamped) {
    struct Case {
        float r, g, b, want_r, want_g, want_b;
    };
    // Each channel is divided by 255 with no clamp: 510 gives 2, -255 gives -1, 51 gives 0.2.
    for (const Case& c : std::vector<Case>{{255, 255, 255, 1, 1, 1}, {510, 0, -255, 2, 0, -1}, {51, 102, 0, 0.2f, 0.4f, 0}}) {
        EXPECT_EQ(TGlobal::AmbientLight(c.r, c.g, c.b), 0);
        EXPECT_FLOAT_EQ(TGlobal::ambient_red, c.want_r);
        EXPECT_FLOAT_EQ(TGlobal::ambient_green, c.want_g);
        EXPECT_FLOAT_EQ(TGlobal::ambient_blue, c.want_b);
    }
    // Sets ambient back to 0.5 per channel (127.5 / 255) for later tests.
    TGlobal::AmbientLight(127.5f, 127.5f, 127.5f);
}

TEST(EngineModuleInit, MakesTheScratchMatrixOnce) {
    EXPECT_EQ(EngineModuleInit(), 0);
    auto first = TGlobal::batch_matrix;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->grid[0][0], 0.0f);
    EXPECT_EQ(EngineModuleInit(), 0);
    // The second call keeps the same object, so equal pointers show the scratch matrix was made
    // only once.
    EXPECT_EQ(TGlobal::batch_matrix, first);
}

// A window that cannot open (here: an empty size) leaves no context and runs no GL set-up,
// yet the settings are stored after the depth rule: modes 0 and 1 keep the depth (0 becomes
// 16), every other mode forces 0.
TEST(Graphics3D, StoresSettingsAndFailedOpenMakesNoGlCalls) {
    struct Case {
        int depth, mode, rate, want_depth;
    };
    // Counted first so the test can show that a failed open added no texture filter.
    const std::size_t filters = TGlobal::texture_filters.Count();
    // Worked cases: depth 0 with mode 0 or 1 becomes 16, depth 24 with mode 1 stays 24, and modes
    // 2, 3 and -1 give 0 whatever depth was asked.
    for (const Case& c : std::vector<Case>{{32, 2, 60, 0}, {0, 0, 0, 16}, {24, 1, 75, 24}, {0, 1, 0, 16},
                                          {32, 3, 0, 0}, {16, -1, 0, 0}}) {
        EXPECT_EQ(TGlobal::Graphics3D(0, 0, c.depth, c.mode, c.rate, -1), 0);
        EXPECT_EQ(TGlobal::depth, c.want_depth) << "depth " << c.depth << " mode " << c.mode;
        EXPECT_EQ(TGlobal::mode, c.mode);
        EXPECT_EQ(TGlobal::rate, c.rate);
    }
    EXPECT_FALSE(graphics_has_context());
    EXPECT_EQ(TGlobal::texture_filters.Count(), filters);
    // Stays 0 because no GL set-up ran after the failed open.
    EXPECT_EQ(TGlobal::vbo_enabled, 0);
}

// Ten empty slots at start; the batch sprites grow the array when they make a higher id.
TEST(TGlobal, BatchMeshesStartWithTenEmptySlots) {
    EXPECT_EQ(TGlobal::batch_meshes.size(), 10u);
    for (const auto& slot : TGlobal::batch_meshes) EXPECT_FALSE(slot);
}

}  // namespace
