#pragma once
// Umbrella header of the native collision library.

#include "collision/geometry.h"
#include "collision/temp_pool.h"
#include "collision/colmesh.h"
#include "collision/colmesh_intersect.h"
#include "collision/sweep.h"
#include "collision/sweep_state.h"
#include "collision/collision_results.h"

namespace kestrel {

}  // namespace kestrel
