#pragma once
// Results of the last collision and pick calls: module-level slots that each call overwrites and
// that keep their value until then (all zero at start-up).

#include <cstdint>

#include "collision/geometry.h"

namespace kestrel {

struct CollisionResults {
    Vec3 final_pos{};      // collision_final_position
    int32_t triangle = 0;  // collision_test, pick_test
    int32_t surface = 0;   // collision_test, pick_test
    float time = 0;        // collision_test, pick_test
    Vec3 normal{};         // collision_test, pick_test
    Vec3 contact{};        // collision_respond, pick_test
};

extern CollisionResults collision_results;

float collision_result_x();
float collision_result_y();
float collision_result_z();
float contact_x();
float contact_y();
float contact_z();
float contact_normal_x();
float contact_normal_y();
float contact_normal_z();
float contact_time();
int contact_surface();   // the number given to colmesh_source_add_surface
int contact_triangle();  // index within that surface

}  // namespace kestrel
