/*
 * Fixed tables of sub-pixel offsets, one (x, y) row per accumulation pass, and a lookup that maps
 * a sample count to its table. jitter_table returns a pointer to rows of two floats and reports
 * the row count through `passes`, so a caller loops `passes` times and reads row[i][0] and
 * row[i][1]. The counts and their tables are fixed at compile time, and nothing is computed or
 * changed at run time.
 */
#include "engine/JitterTables.h"

namespace kestrel {

const float jitter_2[2][2] = {{0.25f, 0.75f}, {0.75f, 0.25f}};
const float jitter_3[3][2] = {
    {0.5033922635f, 0.8317967229f}, {0.7806016275f, 0.2504380877f}, {0.2261828938f, 0.4131553612f}};
const float jitter_4[4][2] = {{0.375f, 0.25f}, {0.125f, 0.75f}, {0.875f, 0.25f}, {0.625f, 0.75f}};
const float jitter_5[5][2] = {{0.5f, 0.5f}, {0.3f, 0.1f}, {0.7f, 0.9f}, {0.9f, 0.3f}, {0.1f, 0.7f}};
const float jitter_6[6][2] = {{0.4646464646f, 0.4646464646f}, {0.1313131313f, 0.7979797979f},
                              {0.5353535353f, 0.8686868686f}, {0.8686868686f, 0.5353535353f},
                              {0.7979797979f, 0.1313131313f}, {0.2020202020f, 0.2020202020f}};
const float jitter_8[8][2] = {{0.5625f, 0.4375f}, {0.0625f, 0.9375f}, {0.3125f, 0.6875f}, {0.6875f, 0.8125f},
                              {0.8125f, 0.1875f}, {0.9375f, 0.5625f}, {0.4375f, 0.0625f}, {0.1875f, 0.3125f}};
const float jitter_9[9][2] = {{0.5f, 0.5f},
                              {0.1666666666f, 0.9444444444f},
                              {0.5f, 0.1666666666f},
                              {0.5f, 0.8333333333f},
                              {0.1666666666f, 0.2777777777f},
                              {0.8333333333f, 0.3888888888f},
                              {0.1666666666f, 0.6111111111f},
                              {0.8333333333f, 0.7222222222f},
                              {0.8333333333f, 0.0555555555f}};
const float jitter_12[12][2] = {{0.4166666666f, 0.625f}, {0.9166666666f, 0.875f}, {0.25f, 0.375f},
                                {0.4166666666f, 0.125f}, {0.75f, 0.125f},         {0.0833333333f, 0.125f},
                                {0.75f, 0.625f},         {0.25f, 0.875f},         {0.5833333333f, 0.375f},
                                {0.9166666666f, 0.375f}, {0.0833333333f, 0.625f}, {0.5833333333f, 0.875f}};
const float jitter_16[16][2] = {{0.375f, 0.4375f}, {0.625f, 0.0625f}, {0.875f, 0.1875f}, {0.125f, 0.0625f},
                                {0.375f, 0.6875f}, {0.875f, 0.4375f}, {0.625f, 0.5625f}, {0.375f, 0.9375f},
                                {0.625f, 0.3125f}, {0.125f, 0.5625f}, {0.125f, 0.8125f}, {0.375f, 0.1875f},
                                {0.875f, 0.9375f}, {0.875f, 0.6875f}, {0.125f, 0.3125f}, {0.625f, 0.8125f}};

// Returns a pointer to the first row of a two-column table. `passes` always equals the chosen
// array's first dimension, so callers may index rows 0 to passes - 1.
const float (*jitter_table(int samples, int& passes))[2] {
    switch (samples) {
        case 1:
        // A single sample has no table of its own and falls through to the two-sample table,
        // giving 2 passes.
        case 2: passes = 2; return jitter_2;
        case 3: passes = 3; return jitter_3;
        case 4: passes = 4; return jitter_4;
        case 5: passes = 5; return jitter_5;
        case 6: passes = 6; return jitter_6;
        case 8: passes = 8; return jitter_8;
        case 9: passes = 9; return jitter_9;
        case 12: passes = 12; return jitter_12;
        case 16: passes = 16; return jitter_16;
        // Any other count, such as 7, 10 or 0, gives null with passes set to 0, so a caller must
        // test the pointer before reading rows.
        default: passes = 0; return nullptr;
    }
}

}  // namespace kestrel
