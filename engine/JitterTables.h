#pragma once
// Sub-pixel sample offsets for accumulation antialiasing.

namespace kestrel {

// Offsets (x, y) in [0, 1), one row per pass, for 2, 3, 4, 5, 6, 8, 9, 12 and 16 samples.
extern const float jitter_2[2][2];
extern const float jitter_3[3][2];
extern const float jitter_4[4][2];
extern const float jitter_5[5][2];
extern const float jitter_6[6][2];
extern const float jitter_8[8][2];
extern const float jitter_9[9][2];
extern const float jitter_12[12][2];
extern const float jitter_16[16][2];

// The table for a sample count (1 reads as 2), or null for counts without one. Sets
// passes to the table's row count (0 when null).
const float (*jitter_table(int samples, int& passes))[2];

}  // namespace kestrel
