#pragma once
// Collision state of one moving ellipsoid (radii rx, ry, rx, handled as a sphere of radius rx in a
// space whose y is scaled by rx/ry), its response steps (stop, slide, limited slide, crease,
// cancel) and the per-target tests for collisions and picks. Results go to collision_results.

#include <cstdint>

#include "collision/colmesh.h"
#include "collision/geometry.h"
#include "collision/sweep.h"

namespace kestrel {

// A point X is on or in front of the plane when normal.X + constant >= 0.
struct SweepPlane {
    Vec3 normal;
    float constant;
};

struct SweepState {
    Vec3 dest{};              // destination of the move; y scaled
    Vec3 current{};           // centre now; starts at the source; y scaled
    Vec3 radii{};             // as passed in (x: radius, y: sets the scale, z unused)
    Vec3 start{};             // the source, unscaled; the final position of a cancelled move
    Xform3 space{};           // world -> scaled space: identity with mat.j.y = y_scale
    float radius = 0;         // sphere radius in scaled space (radii.x)
    float y_unscale = 1;      // ry/rx, or 1 when unscaled
    float y_scale = 1;        // rx/ry, or 1 when unscaled
    int32_t plane_count = 0;  // stored sliding planes, 0..2
    SweepPlane planes[2]{};
    Line3 line{};             // sweep of the current step, scaled space
    Vec3 first_dir{};         // direction of the first sweep
    float remaining = 0;      // length of travel still allowed
    float remaining_xz = 0;   // horizontal (x, z) length still allowed
    int32_t responses = 0;    // collision_respond calls; 10 marks a cancelled move
    float target_radius = 1;  // target sphere radius (method 1)
    Box3 target_box{{1, 1, 1}, {1, 1, 1}};  // target box (method 3), target's own frame
};

// A state for the move from source to dest. Equal radii, or a zero radius, leave space unscaled.
// The caller owns the result (sweepstate_free).
SweepState* sweepstate_new(const Vec3* dest, const Vec3* source, const Vec3* radii);
// Stores the target sphere radius and box (target's own units); returns state.
SweepState* sweepstate_set_target(SweepState* state, float radius, float min_x, float min_y, float min_z,
                                  float max_x, float max_y, float max_z);
void sweepstate_free(SweepState* state);  // null: nothing

// Tests one target against the state's current sweep, in scaled space (place is composed with
// state.space when scaled). On a hit writes normal (scaled space), time, surface and triangle to
// collision_results; on a miss writes nothing.
bool collision_test(SweepState* state, SweepHit* hit, const Xform3* place, const ColMesh* mesh, int method);
// One response step for the hit the last tests left (response 1 stop, 2 slide, 3 slide limited to
// the outstanding horizontal travel, other: slide unlimited). Writes collision_results.contact.
// True: test again along state.line. The tenth step, or two parallel planes met in turn, cancels.
bool collision_respond(SweepState* state, SweepHit* hit, int response);
// False when no response ran (nothing written). Otherwise writes final_pos: the start of a
// cancelled move, else dest unscaled (dest.y is unscaled in place: call once per state).
bool collision_final_position(SweepState* state);
// One pick target: the caller's line and radius, unscaled; state supplies the target radius and
// box only. On a hit writes normal, time, surface, triangle and the contact point on the surface.
bool pick_test(const SweepState* state, const Line3* line, float radius, SweepHit* hit, const Xform3* place,
               const ColMesh* mesh, int method);

}  // namespace kestrel
