#include "collision/temp_pool.h"

namespace kestrel {

// Constant-initialised, so it is ready before any static constructor runs.
constinit GeometryTempPool geometry_temp_pool;

Mat3* geometry_temp_mat3() {
    GeometryTempPool& p = geometry_temp_pool;
    return &p.mats[p.mat_count++ & (GeometryTempPool::kSlots - 1)];
}

Xform3* geometry_temp_xform3() {
    GeometryTempPool& p = geometry_temp_pool;
    return &p.xforms[p.xform_count++ & (GeometryTempPool::kSlots - 1)];
}

}  // namespace kestrel
