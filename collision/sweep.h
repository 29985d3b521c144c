#pragma once
// Swept-sphere tests: a sphere of radius r whose centre moves along a Line3 against a sphere, a
// triangle, an edge, a box and a whole collision mesh. Each test records its hit in a SweepHit
// when it is at least as early as the one recorded, and returns true exactly when it changed
// the record. Radius 0 is a ray (faces only). Times are fractions of the line; nothing allocates.

#include <cstdint>

#include "collision/colmesh.h"
#include "collision/geometry.h"

namespace kestrel {

struct SweepState;

struct SweepHit {
    float time = 1.0f;        // best hit so far; 1.0 means none yet
    Vec3 normal{0, 0, 0};     // unit normal of that hit, from the target towards the sphere
    int32_t surface = 0;      // surface and index of the last mesh triangle recorded
    int32_t triangle = 0;
};

SweepHit* sweephit_new();
void sweephit_free(SweepHit* hit);  // null: nothing

// Accepts (t, n) when t <= hit.time (equal times: the later test wins), n.d < 0 (moving into the
// surface) and -t*(n.d) >= -0.001 (the contact lies at most 0.001 behind the line's start, so a
// slightly negative t is a real result). Non-finite t or n is refused.
bool sweephit_update(SweepHit* hit, const Line3* line, float t, Vec3 n);

// Against the still sphere (centre, target_radius). A line of zero length never hits.
bool sweep_sphere_sphere(SweepHit* hit, const Line3* line, float r, Vec3 centre, float target_radius);
// Against the front face of p0, p1, p2 (normal (p1-p0)x(p2-p0)), then, when r > 0 and the face
// is missed, its three edges and corners.
bool sweep_sphere_triangle(SweepHit* hit, const Line3* line, float r, Vec3 p0, Vec3 p1, Vec3 p2);
// The face alone: sweep_sphere_triangle for r <= 0 (a ray, when r = 0).
bool sweep_face(SweepHit* hit, const Line3* line, float r, Vec3 p0, Vec3 p1, Vec3 p2);
// Against the edge a->b as a cylinder and its corner a. n is the face normal, m the edge's inward
// normal. Contacts beyond b are left to the edge that starts there.
bool sweep_sphere_edge(SweepHit* hit, Vec3 a, Vec3 b, Vec3 n, Vec3 m, const Line3* line, float r);
// Against an axis-aligned box in the line's own frame. Stops early once the next front face's
// plane lies beyond the recorded time, keeping what earlier faces recorded.
bool sweep_sphere_box(SweepHit* hit, const Line3* line, float r, const Box3* box);
// Against every triangle of `mesh` placed by `place` (mesh frame -> world). The tree is culled in
// the mesh's frame and triangles are tested in world space. On a recorded triangle also sets
// hit.surface and hit.triangle. A singular placement or non-finite input gives no hit.
bool colmesh_sweep(const ColMesh* mesh, const Line3* line, float r, const Xform3* place, SweepHit* hit);
// Chooses the test by collision method: 1 sphere (state.target_radius at place.pos, unscaled),
// 2 polygons (mesh, must not be null), 3 box (state.target_box in place's frame without its
// scale). Other methods, non-finite input, or a singular placement for methods 2 and 3: false.
bool sweep_by_method(const Line3* line, float r, const Xform3* place, const ColMesh* mesh, int method,
                     SweepHit* hit, const SweepState* state);

}  // namespace kestrel
