#pragma once
// Geometry temporaries: two rings of 64 matrices and 64 placements that the swept tests use
// instead of heap allocations.

#include <cstdint>

#include "collision/geometry.h"

namespace kestrel {

// Taking a slot yields slot (counter mod 64) and advances the counter (unsigned, wraps). The
// slot keeps whatever its last user left in it and stays valid until its ring has been used 64
// more times. Every slot starts as the identity (placements with pos (0, 0, 0)).
struct GeometryTempPool {
    static constexpr uint32_t kSlots = 64;
    Mat3 mats[kSlots];
    Xform3 xforms[kSlots];
    uint32_t mat_count = 0;
    uint32_t xform_count = 0;

    constexpr GeometryTempPool() : mats(), xforms() {
        for (uint32_t s = 0; s < kSlots; ++s) {
            mats[s] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
            xforms[s] = {mats[s], {0, 0, 0}};
        }
    }
};

// Module-level pool; single thread only.
extern GeometryTempPool geometry_temp_pool;

Mat3* geometry_temp_mat3();
Xform3* geometry_temp_xform3();

}  // namespace kestrel
