#include "collision/sweep.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "collision/sweep_state.h"
#include "collision/temp_pool.h"
#include "collision/tree_walk.h"

namespace kestrel {

namespace {

// Box corners: bit 0 selects max.x, bit 1 max.y, bit 2 max.z. Each face runs around so that
// (c1 - c0) x (c2 - c0) points out of the box; faces are tested in this order.
constexpr int kBoxFaces[6][4] = {
    {2, 3, 1, 0},  // z = min.z
    {3, 7, 5, 1},  // x = max.x
    {7, 6, 4, 5},  // z = max.z
    {6, 2, 0, 4},  // x = min.x
    {6, 7, 3, 2},  // y = max.y
    {0, 1, 5, 4},  // y = min.y
};

// Smaller root of A t^2 + B t + C = 0, or NaN when there is none (disc < 0).
inline float smaller_root(float a, float b, float c) {
    const float disc = b * b - 4.0f * a * c;
    if (disc < 0.0f) return std::nanf("");
    return (-b - std::sqrt(disc)) / (2.0f * a);
}

// normalize(a) . x >= 0, the test of a point x (from an edge's start) against the edge's inward
// normal direction a. Where |a . x| exceeds its rounding and that of the normalized product (a
// few ulps of |a|1 |x|1 each; 4e-6 is over thirty), both have the same sign and the square root
// is skipped. Lengths beyond the normal float range take the normalized form as it stands.
inline bool inward(Vec3 a, Vec3 x) {
    const float aa = vec3_dot(a, a);
    if (aa > 1e-30f && aa < 1e30f) {
        const float s = vec3_dot(a, x);
        const float bound = 4e-6f * (std::fabs(a.x) + std::fabs(a.y) + std::fabs(a.z)) *
                                (std::fabs(x.x) + std::fabs(x.y) + std::fabs(x.z)) + 1e-37f;
        if (s > bound) return true;
        if (s < -bound) return false;
    }
    return vec3_dot(vec3_normalize(a), x) >= 0.0f;
}

// normalize((p1 - p0) x (p2 - p0)). For a sliver the float product cancels: its error, a few ulps
// of |e1| |e2|, swamps |e1 x e2| and leaves a normal that is not at right angles to the edges,
// which the edge tests rely on. Below the threshold (an angle at p0 under ~14 degrees, or near
// 180) the product is formed again in double, where differences and products of floats are
// exact or nearly so; every other triangle keeps the float result.
inline Vec3 face_normal(Vec3 p0, Vec3 p1, Vec3 p2) {
    const Vec3 a = p1 - p0, b = p2 - p0;
    const Vec3 n = vec3_cross(a, b);
    if (vec3_dot(n, n) >= 0.0625f * vec3_dot(a, a) * vec3_dot(b, b)) return vec3_normalize(n);
    const double ax = double(p1.x) - p0.x, ay = double(p1.y) - p0.y, az = double(p1.z) - p0.z;
    const double bx = double(p2.x) - p0.x, by = double(p2.y) - p0.y, bz = double(p2.z) - p0.z;
    const double nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
    const double f = 1.0 / std::sqrt(nx * nx + ny * ny + nz * nz);  // a zero area gives NaN below
    return {float(nx * f), float(ny * f), float(nz * f)};
}

// The first steps of the triangle test: the face normal n, the time t at which the centre is r in
// front of the face's plane, and the centre c then. False when the face is met from behind or
// edge-on (a zero area gives NaN), or not before the recorded time.
[[gnu::always_inline]] inline bool face_contact(const SweepHit* hit, const Line3* line, float r, Vec3 p0, Vec3 p1,
                                                Vec3 p2, Vec3& n, float& t, Vec3& c) {
    const Vec3 o = line->origin, d = line->direction;
    n = face_normal(p0, p1, p2);
    const float nd = vec3_dot(n, d);
    if (!(nd < 0.0f)) return false;
    t = (r - vec3_dot(n, o - p0)) / nd;
    if (t > hit->time) return false;
    c = o + d * t;
    return true;
}

inline float frobenius(const Mat3& m) {
    return std::sqrt(vec3_dot(m.i, m.i) + vec3_dot(m.j, m.j) + vec3_dot(m.k, m.k));
}

// The rounding allowances of the walk (see TreeWalkQuery). Per mesh-frame axis, a box clip grows
// boxes by the radius plus a world-space slack carried through the inverse placement (a world
// offset of length L moves mesh axis a by at most L times the length of column a of `inv`). The
// slack covers the rounding of the world-space triangle tests, which may report a centre a little
// beyond r from its triangle: near-tangent edge and corner contacts by up to about 5e-4 (r + |d|),
// and large coordinates (magnitude S) by a few ulps, more for an ill-conditioned placement. The
// factors leave several times that.
void set_allowances(TreeWalkQuery& q, const Mat3& inv) {
    const Xform3& place = *q.place;
    const Line3& line = *q.line;
    const Box3& bounds = q.mesh->walk.bounds;
    // Largest coordinate magnitude in the mesh frame and in world space.
    const Vec3 e = q.o + q.d;
    float local = std::max({std::fabs(q.o.x), std::fabs(q.o.y), std::fabs(q.o.z), std::fabs(e.x), std::fabs(e.y),
                            std::fabs(e.z), std::fabs(bounds.min.x), std::fabs(bounds.min.y), std::fabs(bounds.min.z),
                            std::fabs(bounds.max.x), std::fabs(bounds.max.y), std::fabs(bounds.max.z)});
    const float ar = std::fabs(q.r);
    // A ray (r = 0) meets faces only: no edge or corner roots to round.
    const float tangent = ar > 0.0f ? 2e-3f * (ar + vec3_length(line.direction)) : 0.0f;
    if (q.identity) {  // one frame, condition 1
        const float reach = ar + tangent + 1e-5f * local;
        q.grow = {reach, reach, reach};
        q.size = local;
        q.tolerance = 1e-5f;
        q.placed = 0;
        return;
    }
    float world = 0;
    const auto widen = [&world](Vec3 p) { world = std::max({world, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)}); };
    widen(line.origin);
    widen(line.origin + line.direction);
    for (int c = 0; c < 8; ++c) widen(xform3_apply(place, box3_corner(bounds, c)));
    const float condition = frobenius(place.mat) * frobenius(inv) / 3.0f;  // 1: rotation, uniform scale
    const float reach = ar + tangent + 1e-5f * condition * world;
    q.grow = {reach * vec3_length({inv.i.x, inv.j.x, inv.k.x}), reach * vec3_length({inv.i.y, inv.j.y, inv.k.y}),
              reach * vec3_length({inv.i.z, inv.j.z, inv.k.z})};
    // The ray screen: world-space rounding seen in the mesh frame is at most the world size times
    // |inv|; a skewed placement also bends the sign of det by the square of its condition.
    q.size = std::max(local, world * frobenius(inv));
    q.tolerance = 1e-5f * condition * condition * condition;
    q.placed = q.size;
}

// Rows of unit length at right angles, to within a few ulps: the placement moves, turns and
// perhaps mirrors, but keeps distances.
bool keeps_distances(const Mat3& m) {
    constexpr float tol = 1e-6f;
    return std::fabs(vec3_dot(m.i, m.i) - 1) <= tol && std::fabs(vec3_dot(m.j, m.j) - 1) <= tol &&
           std::fabs(vec3_dot(m.k, m.k) - 1) <= tol && std::fabs(vec3_dot(m.i, m.j)) <= tol &&
           std::fabs(vec3_dot(m.j, m.k)) <= tol && std::fabs(vec3_dot(m.k, m.i)) <= tol;
}

bool line_finite(const Line3& line, float r) {
    return vec3_finite(line.origin) && vec3_finite(line.direction) && std::isfinite(r);
}

bool is_identity(const Xform3& x) {
    return x.mat.i.x == 1 && x.mat.i.y == 0 && x.mat.i.z == 0 && x.mat.j.x == 0 && x.mat.j.y == 1 &&
           x.mat.j.z == 0 && x.mat.k.x == 0 && x.mat.k.y == 0 && x.mat.k.z == 1 && x.pos.x == 0 && x.pos.y == 0 &&
           x.pos.z == 0;
}

}  // namespace

SweepHit* sweephit_new() { return new SweepHit; }

void sweephit_free(SweepHit* hit) { delete hit; }

bool sweephit_update(SweepHit* hit, const Line3* line, float t, Vec3 n) {
    const float nd = vec3_dot(n, line->direction);
    if (!std::isfinite(t) || !vec3_finite(n)) return false;
    if (!(t <= hit->time)) return false;
    if (!(nd < 0.0f)) return false;
    if (!(-t * nd >= -0.001f)) return false;
    hit->normal = n;
    hit->time = t;
    return true;
}

bool sweep_sphere_sphere(SweepHit* hit, const Line3* line, float r, Vec3 centre, float target_radius) {
    const Vec3 d = line->direction;
    const float a = vec3_dot(d, d);
    if (a == 0.0f) return false;
    const Vec3 w = line->origin - centre;
    const float rr = r + target_radius;
    const float t = smaller_root(a, 2.0f * vec3_dot(d, w), vec3_dot(w, w) - rr * rr);
    if (!(t <= hit->time)) return false;  // also no root
    return sweephit_update(hit, line, t, vec3_normalize(w + d * t));
}

bool sweep_sphere_triangle(SweepHit* hit, const Line3* line, float r, Vec3 p0, Vec3 p1, Vec3 p2) {
    if (!(r > 0.0f)) return sweep_face(hit, line, r, p0, p1, p2);
    Vec3 n, c;
    float t;
    if (!face_contact(hit, line, r, p0, p1, p2, n, t, c)) return false;
    const Vec3 m0 = vec3_normalize(vec3_cross(n, p1 - p0));
    const Vec3 m1 = vec3_normalize(vec3_cross(n, p2 - p1));
    const Vec3 m2 = vec3_normalize(vec3_cross(n, p0 - p2));
    if (vec3_dot(m0, c - p0) >= 0.0f && vec3_dot(m1, c - p1) >= 0.0f && vec3_dot(m2, c - p2) >= 0.0f)
        return sweephit_update(hit, line, t, n);
    const bool e0 = sweep_sphere_edge(hit, p0, p1, n, m0, line, r);
    const bool e1 = sweep_sphere_edge(hit, p1, p2, n, m1, line, r);
    const bool e2 = sweep_sphere_edge(hit, p2, p0, n, m2, line, r);
    return e0 || e1 || e2;
}

bool sweep_face(SweepHit* hit, const Line3* line, float r, Vec3 p0, Vec3 p1, Vec3 p2) {
    Vec3 n, c;
    float t;
    if (!face_contact(hit, line, r, p0, p1, p2, n, t, c)) return false;
    // Each edge's inward normal is needed only while the point is still inside the edges before
    // it, and only where the plain product leaves its sign open.
    if (inward(vec3_cross(n, p1 - p0), c - p0) && inward(vec3_cross(n, p2 - p1), c - p1) &&
        inward(vec3_cross(n, p0 - p2), c - p2))
        return sweephit_update(hit, line, t, n);
    return false;
}

bool sweep_sphere_edge(SweepHit* hit, Vec3 a, Vec3 b, Vec3 n, Vec3 m, const Line3* line, float r) {
    const Vec3 o = line->origin, d = line->direction;
    const Vec3 ab = b - a;
    const float len = vec3_length(ab);
    const Vec3 u = ab * (1.0f / len);
    const Vec3 w = o - a;
    // Across the edge, in the (m, n) plane.
    const float h0 = vec3_dot(n, w), h1 = vec3_dot(n, d);
    const float g0 = vec3_dot(m, w), g1 = vec3_dot(m, d);
    const float A = h1 * h1 + g1 * g1;
    if (A == 0.0f) return false;  // motion along the edge, or none
    float t = smaller_root(A, 2.0f * (g0 * g1 + h0 * h1), h0 * h0 + g0 * g0 - r * r);
    if (!(t <= hit->time)) return false;
    const float uw = vec3_dot(u, w), ud = vec3_dot(u, d);
    const float s = uw + t * ud;
    if (s > len) return false;  // the far corner belongs to the next edge
    Vec3 normal;
    if (s >= 0.0f) {
        normal = n * (h0 + t * h1) + m * (g0 + t * g1);
    } else {
        // The sphere meets the corner a.
        const float A2 = A + ud * ud;
        if (A2 == 0.0f) return false;
        t = smaller_root(A2, 2.0f * (uw * ud + g0 * g1 + h0 * h1), h0 * h0 + g0 * g0 + uw * uw - r * r);
        if (!(t <= hit->time)) return false;
        normal = n * (h0 + t * h1) + m * (g0 + t * g1) + u * (uw + t * ud);
    }
    return sweephit_update(hit, line, t, vec3_normalize(normal));
}

bool sweep_sphere_box(SweepHit* hit, const Line3* line, float r, const Box3* box) {
    const Vec3 o = line->origin, d = line->direction;
    Vec3 corner[8];
    for (int c = 0; c < 8; ++c) corner[c] = box3_corner(*box, c);
    bool result = false;
    for (const auto& face : kBoxFaces) {
        const Vec3 c[4] = {corner[face[0]], corner[face[1]], corner[face[2]], corner[face[3]]};
        const Vec3 n = vec3_normalize(vec3_cross(c[1] - c[0], c[2] - c[0]));
        const float nd = vec3_dot(n, d);
        if (!(nd < 0.0f)) continue;
        const float t = (r - vec3_dot(n, o - c[0])) / nd;
        // The box is not touched before its latest front plane: nothing here beats the record.
        // What earlier faces recorded stands.
        if (t > hit->time) return result;
        const Vec3 at = o + d * t;
        Vec3 m[4];
        bool inside = true;
        for (int e = 0; e < 4; ++e) {
            m[e] = vec3_normalize(vec3_cross(n, c[(e + 1) & 3] - c[e]));
            inside = inside && vec3_dot(m[e], at - c[e]) >= 0.0f;
        }
        if (inside) {
            result = sweephit_update(hit, line, t, n) || result;
            continue;
        }
        if (r > 0.0f)
            for (int e = 0; e < 4; ++e) result = sweep_sphere_edge(hit, c[e], c[(e + 1) & 3], n, m[e], line, r) || result;
    }
    return result;
}

bool colmesh_sweep(const ColMesh* mesh, const Line3* line, float r, const Xform3* place, SweepHit* hit) {
    assert(mesh && line && place && hit && "colmesh_sweep: null argument");
    if (!mesh->root) return false;
    if (!line_finite(*line, r) || !xform3_finite(*place)) return false;
    // A line of zero length meets every face edge-on: no triangle test can accept it.
    if (line->direction.x == 0 && line->direction.y == 0 && line->direction.z == 0) return false;

    TreeWalkQuery q{};
    q.mesh = mesh;
    q.line = line;
    q.r = r;
    q.place = place;
    q.identity = is_identity(*place);
    const Vec3 o = line->origin, e = line->origin + line->direction;
    const Box3 swept{{std::min(o.x, e.x) - r, std::min(o.y, e.y) - r, std::min(o.z, e.z) - r},
                     {std::max(o.x, e.x) + r, std::max(o.y, e.y) + r, std::max(o.z, e.z) + r}};
    const Mat3& pm = place->mat;
    Mat3* inv = geometry_temp_mat3();
    Xform3* to_mesh = geometry_temp_xform3();
    if (q.identity) {
        // Mesh frame = world frame: the inverse is the identity, and every transform by it would
        // be exact (up to the sign of a zero), so the walk takes the line as it is.
        *inv = pm;
        *to_mesh = {pm, {0, 0, 0}};
        q.query = swept;
        q.o = o;
        q.d = line->direction;
        q.front = 1;
        q.rigid = true;
    } else {
        const float det = mat3_det(pm);
        if (det == 0.0f) return false;  // singular placement: nothing can be mapped back

        // Inverse by cofactors: the adjugate over the determinant.
        const Vec3 c0 = vec3_cross(pm.j, pm.k), c1 = vec3_cross(pm.k, pm.i), c2 = vec3_cross(pm.i, pm.j);
        const float f = 1.0f / det;
        *inv = {{c0.x * f, c1.x * f, c2.x * f}, {c0.y * f, c1.y * f, c2.y * f}, {c0.z * f, c1.z * f, c2.z * f}};
        *to_mesh = {*inv, mat3_apply(*inv, -place->pos)};
        if (!xform3_finite(*to_mesh)) return false;
        q.query = box3_empty();
        for (int c = 0; c < 8; ++c) box3_add(q.query, xform3_apply(*to_mesh, box3_corner(swept, c)));
        q.o = xform3_apply(*to_mesh, o);
        q.d = mat3_apply(*inv, line->direction);
        q.front = det > 0 ? 1.0f : -1.0f;
        q.rigid = keeps_distances(pm);
    }
    set_allowances(q, *inv);
    return r == 0.0f ? tree_walk_ray(q, hit) : tree_walk_sweep(q, hit);
}

bool sweep_by_method(const Line3* line, float r, const Xform3* place, const ColMesh* mesh, int method,
                     SweepHit* hit, const SweepState* state) {
    assert(line && place && hit && state && "sweep_by_method: null argument");
    if (!line_finite(*line, r) || !xform3_finite(*place)) return false;
    switch (method) {
        case 1:
            return sweep_sphere_sphere(hit, line, r, place->pos, state->target_radius);
        case 2:
            assert(mesh && "sweep_by_method: polygon method needs a collision mesh");
            return colmesh_sweep(mesh, line, r, place, hit);
        case 3: {
            if (mat3_det(place->mat) == 0.0f) return false;
            // The target's frame without its scale; its inverse rotation is the transpose.
            const Vec3 i = vec3_normalize(place->mat.i), j = vec3_normalize(place->mat.j),
                       k = vec3_normalize(place->mat.k);
            Mat3* rot = geometry_temp_mat3();
            *rot = {{i.x, j.x, k.x}, {i.y, j.y, k.y}, {i.z, j.z, k.z}};
            Xform3* to_box = geometry_temp_xform3();
            *to_box = {*rot, mat3_apply(*rot, -place->pos)};
            const Vec3 o = xform3_apply(*to_box, line->origin);
            const Line3 local{o, xform3_apply(*to_box, line->origin + line->direction) - o};
            if (!sweep_sphere_box(hit, &local, r, &state->target_box)) return false;
            const Vec3 n = hit->normal;
            hit->normal = i * n.x + j * n.y + k * n.z;
            return true;
        }
        default:
            return false;
    }
}

}  // namespace kestrel
