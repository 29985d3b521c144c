/*
 * Drives a sliding move of an ellipsoid, treated as a sphere of radius radii.x in a space whose y
 * axis is scaled by radii.x / radii.y. sweepstate_new sets up the move and sweepstate_set_target
 * supplies the sphere and box used by methods 1 and 3. collision_test sweeps the current line
 * against one target and copies an improved hit into the shared collision_results.
 * collision_respond turns the recorded hit into a new slide line, keeping at most two earlier
 * sliding planes that later targets must lie in front of. collision_final_position reports the end
 * point with y unscaled.
 */
#include "collision/sweep_state.h"

#include <cassert>
#include <cmath>

#include "collision/collision_results.h"
#include "collision/temp_pool.h"

namespace kestrel {

namespace {

void record_hit(const SweepHit& hit) {
    collision_results.normal = hit.normal;
    collision_results.time = hit.time;
    collision_results.surface = hit.surface;
    collision_results.triangle = hit.triangle;
}

// Ends the move where the centre is now.
bool stop(SweepState* s) {
    s->dest = s->current;
    return false;
}

}  // namespace

SweepState* sweepstate_new(const Vec3* dest, const Vec3* source, const Vec3* radii) {
    assert(dest && source && radii && "sweepstate_new: null argument");
    auto* s = new SweepState;
    s->space = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}};
    s->dest = *dest;
    s->current = *source;
    s->radii = *radii;
    s->start = *source;
    s->radius = radii->x;
    // A zero radius would make the scale 0 or infinite: such an ellipsoid stays unscaled.
    if (radii->x != radii->y && radii->x != 0.0f && radii->y != 0.0f) {
        // Example: radii (2, 4, 2) give y_scale 0.5, so a height of 4 becomes 2 and the ellipsoid
        // becomes a sphere of radius 2.
        s->y_scale = radii->x / radii->y;
        s->y_unscale = 1.0f / s->y_scale;
        s->space.mat.j.y = s->y_scale;
        s->current.y *= s->y_scale;
        s->dest.y *= s->y_scale;
    }
    // Line, first_dir and remaining lengths are all measured in the scaled space.
    const Vec3 d = s->dest - s->current;
    s->line = {s->current, d};
    s->first_dir = d;
    s->remaining = vec3_length(d);
    s->remaining_xz = std::sqrt(d.x * d.x + d.z * d.z);
    return s;
}

SweepState* sweepstate_set_target(SweepState* state, float radius, float min_x, float min_y, float min_z,
                                  float max_x, float max_y, float max_z) {
    state->target_radius = radius;
    state->target_box = {{min_x, min_y, min_z}, {max_x, max_y, max_z}};
    return state;
}

void sweepstate_free(SweepState* state) { delete state; }

bool collision_test(SweepState* state, SweepHit* hit, const Xform3* place, const ColMesh* mesh, int method) {
    assert(state && hit && place && "collision_test: null argument");
    const Xform3* target = place;
    // Applying place and then space squashes the target exactly as the ellipsoid was squashed, so
    // the sphere sweep stands in for it.
    if (state->y_scale != 1.0f) {
        const Xform3 scaled = xform3_then(*place, state->space);
        Mat3* m = geometry_temp_mat3();
        *m = scaled.mat;
        Xform3* x = geometry_temp_xform3();
        *x = {*m, scaled.pos};
        target = x;
    }
    // False when the record was not improved, so collision_results keeps its earlier values.
    if (!sweep_by_method(&state->line, state->radius, target, mesh, method, hit, state)) return false;
    record_hit(*hit);
    return true;
}

bool collision_respond(SweepState* s, SweepHit* hit, int response) {
    assert(s && hit && "collision_respond: null argument");
    const Vec3 n = hit->normal, o = s->line.origin, d = s->line.direction;
    s->responses += 1;
    const Vec3 c = o + d * hit->time;
    collision_results.contact = {c.x - s->radius * n.x, (c.y - s->radius * n.y) * s->y_unscale,
                                 c.z - s->radius * n.z};
    // Counted before the check, so the tenth response cancels, and collision_final_position then
    // returns start.
    if (s->responses >= 10) return false;  // cancelled: the final position is the start

    // Sliding plane: the tangent plane moved 0.001 out along the normal.
    const float D = vec3_dot(n, c) + 0.001f;
    // u is the line fraction at which the centre reaches the sliding plane, and it replaces
    // hit->time.
    const float u = (D - vec3_dot(n, o)) / vec3_dot(n, d);
    hit->time = u;
    if (u > 0.0f) {
        s->current = o + d * u;
        // Example: remaining 10 and u 0.25 leave 7.5.
        s->remaining *= 1.0f - u;
        s->remaining_xz *= 1.0f - u;
    }
    if (response == 1) return stop(s);

    // dest projected onto the sliding plane, for a unit n.
    const Vec3 P = s->dest - n * (vec3_dot(n, s->dest) - D);
    Vec3 Q = P;
    const auto in_front = [](const SweepPlane& pl, Vec3 x) { return vec3_dot(pl.normal, x) + pl.constant >= 0.0f; };
    if (s->plane_count == 1) {
        const SweepPlane& pl = s->planes[0];
        if (in_front(pl, P)) {
            s->plane_count = 0;
        } else {
            const Vec3 m = pl.normal;
            if (std::fabs(vec3_dot(n, m)) >= 0.999999f) {
                s->responses = 10;  // parallel planes: cancel the move
                return false;
            }
            // Slide along the crease where the two planes meet.
            const Vec3 e = vec3_normalize(vec3_cross(n, m));
            const Vec3 w = vec3_cross(n, e);
            // D times n lies on the sliding plane; the extra term corrects to first order for n
            // not being exactly unit length.
            const Vec3 p0 = n * (D - D * (vec3_dot(n, n) - 1.0f));
            // Moving along w stays in the sliding plane, and sigma reaches the old plane, so q
            // lies on the crease and Q is dest projected onto it.
            const float sigma = -(vec3_dot(m, p0) + pl.constant) / vec3_dot(m, w);
            const Vec3 q = p0 + w * sigma;
            const float along = vec3_dot(e, s->dest - q) / vec3_dot(e, e);
            Q = q + e * along;
        }
    } else if (s->plane_count == 2) {
        if (!in_front(s->planes[0], P) || !in_front(s->planes[1], P)) return stop(s);
        s->plane_count = 0;
    }

    Vec3 v = Q - s->current;
    if (vec3_dot(v, s->first_dir) <= 0.0f) return stop(s);  // would turn back against the move
    if (response == 2) {
        const float len = vec3_length(v);
        if (len <= 0.000001f) return stop(s);
        if (len > s->remaining) v = v * (s->remaining / len);
    } else if (response == 3) {
        const float len_xz = std::sqrt(v.x * v.x + v.z * v.z);
        if (len_xz <= 0.000001f) return stop(s);
        if (len_xz > s->remaining_xz) v = v * (s->remaining_xz / len_xz);
    }
    s->line = {s->current, v};
    s->dest = s->current + v;
    // Branches above leave plane_count at 0 or 1 here, so after this push it is at most 2.
    s->planes[s->plane_count] = {n, -D};
    s->plane_count += 1;
    return true;
}

// dest is unscaled in place, so this is meant to run once per move.
bool collision_final_position(SweepState* state) {
    assert(state && "collision_final_position: null state");
    if (state->responses == 0) return false;
    if (state->responses > 9) {
        collision_results.final_pos = state->start;
        return true;
    }
    state->dest.y *= state->y_unscale;
    collision_results.final_pos = state->dest;
    return true;
}

// Sweeps a caller-given line without the state's y scaling. The state only provides target_radius
// and target_box.
bool pick_test(const SweepState* state, const Line3* line, float radius, SweepHit* hit, const Xform3* place,
               const ColMesh* mesh, int method) {
    assert(state && line && hit && place && "pick_test: null argument");
    if (!sweep_by_method(line, radius, place, mesh, method, hit, state)) return false;
    record_hit(*hit);
    collision_results.contact = line->origin + line->direction * hit->time - hit->normal * radius;
    return true;
}

}  // namespace kestrel
