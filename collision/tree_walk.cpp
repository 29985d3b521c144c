#include "collision/tree_walk.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "collision/simd4.h"

namespace kestrel {

namespace {

using simd4::F4;
using simd4::M4;

constexpr float kInf = std::numeric_limits<float>::infinity();

// Slopes beyond this stand for an axis along which the line does not move: a box whose slab does
// not hold the line then lies at |t| >= 1e20 times its distance, beyond any time the walk compares.
constexpr float kMaxSlope = 1e20f;

// Pending children: at most eight per level of a tree no deeper than the binary tree over 2^32
// triangles.
constexpr int kStackSize = kWalkWidth * 33;

// Per-line constants of the box clip (slab method, Kay and Kajiya 1986): box side s on axis a is
// crossed at t = (s - o[a]) / d[a]. The near side of a box is moved by grow towards the line and
// the far side away from it, which folds into the start points near[] and far[].
struct Slabs {
    alignas(16) float inv[4];  // lane 3 unused (0)
    alignas(16) float near[4];
    alignas(16) float far[4];
};

Slabs make_slabs(const TreeWalkQuery& q) {
    Slabs s{};
    const float o[3] = {q.o.x, q.o.y, q.o.z}, d[3] = {q.d.x, q.d.y, q.d.z}, g[3] = {q.grow.x, q.grow.y, q.grow.z};
    for (int a = 0; a < 3; ++a) {
        float inv = 1.0f / d[a];
        if (!(std::fabs(inv) <= kMaxSlope)) inv = std::copysign(kMaxSlope, d[a]);
        s.inv[a] = inv;
        const float toward = std::signbit(inv) ? -g[a] : g[a];
        s.near[a] = o[a] + toward;
        s.far[a] = o[a] - toward;
    }
    return s;
}

// Octant of the line: bit a set when it runs towards -a. It picks the near side of each box.
unsigned octant(const Slabs& s) {
    return (std::signbit(s.inv[0]) ? 1u : 0u) | (std::signbit(s.inv[1]) ? 2u : 0u) | (std::signbit(s.inv[2]) ? 4u : 0u);
}

// A node's child boxes as four-lane rows: box[row][half], rows low x, y, z, high x, y, z.
struct ChildBoxes {
    F4 box[6][2];
};

inline ChildBoxes child_boxes(const WalkNode& node) {
    ChildBoxes b;
    simd4::bytes_to_floats(&node.q[0][0], b.box);
    const F4 origin = simd4::load(node.origin), scale = simd4::load(node.scale);
    const F4 o[3] = {simd4::splat<0>(origin), simd4::splat<1>(origin), simd4::splat<2>(origin)};
    const F4 k[3] = {simd4::splat<0>(scale), simd4::splat<1>(scale), simd4::splat<2>(scale)};
    for (int row = 0; row < 6; ++row)
        for (int h = 0; h < 2; ++h) b.box[row][h] = o[row % 3] + b.box[row][h] * k[row % 3];
    return b;
}

// Entry and exit times of the line through four grown boxes, given per axis as the near and far
// sides for octant Oct. A NaN term (an infinite box) constrains nothing.
template <unsigned Oct>
inline void clip4(const Slabs& s, const F4 lo[3], const F4 hi[3], float t_max, F4& enter, F4& leave) {
    const F4 inv = simd4::load(s.inv), from_near = simd4::load(s.near), from_far = simd4::load(s.far);
    const F4& nx = Oct & 1 ? hi[0] : lo[0];
    const F4& ny = Oct & 2 ? hi[1] : lo[1];
    const F4& nz = Oct & 4 ? hi[2] : lo[2];
    const F4& fx = Oct & 1 ? lo[0] : hi[0];
    const F4& fy = Oct & 2 ? lo[1] : hi[1];
    const F4& fz = Oct & 4 ? lo[2] : hi[2];
    enter = simd4::max((nx - simd4::splat<0>(from_near)) * simd4::splat<0>(inv),
                       simd4::max((ny - simd4::splat<1>(from_near)) * simd4::splat<1>(inv),
                                  simd4::max((nz - simd4::splat<2>(from_near)) * simd4::splat<2>(inv),
                                             simd4::set1(-kInf))));
    leave = simd4::min((fx - simd4::splat<0>(from_far)) * simd4::splat<0>(inv),
                       simd4::min((fy - simd4::splat<1>(from_far)) * simd4::splat<1>(inv),
                                  simd4::min((fz - simd4::splat<2>(from_far)) * simd4::splat<2>(inv),
                                             simd4::set1(t_max))));
}

// Per-line constants of the ray's clip through a node's children, with the dequantization folded
// into the slab: t = (origin + q * scale - from) * inv = q * (scale * inv) + (origin - from) * inv.
template <unsigned Oct>
inline int clip_children(const Slabs& s, const WalkNode& node, float t_max, float enter_out[8]) {
    F4 rows[6][2];
    simd4::bytes_to_floats(&node.q[0][0], rows);
    const F4 inv = simd4::load(s.inv), origin = simd4::load(node.origin);
    const F4 slope = simd4::load(node.scale) * inv;
    const F4 at_near = (origin - simd4::load(s.near)) * inv, at_far = (origin - simd4::load(s.far)) * inv;
    const F4 sx = simd4::splat<0>(slope), sy = simd4::splat<1>(slope), sz = simd4::splat<2>(slope);
    const F4 nx = simd4::splat<0>(at_near), ny = simd4::splat<1>(at_near), nz = simd4::splat<2>(at_near);
    const F4 fx = simd4::splat<0>(at_far), fy = simd4::splat<1>(at_far), fz = simd4::splat<2>(at_far);
    constexpr int rx = Oct & 1 ? 3 : 0, ry = Oct & 2 ? 4 : 1, rz = Oct & 4 ? 5 : 2;  // near rows
    int mask = 0;
    for (int h = 0; h < 2; ++h) {
        const F4 enter = simd4::max(rows[rx][h] * sx + nx, simd4::max(rows[ry][h] * sy + ny,
                                                                      simd4::max(rows[rz][h] * sz + nz, simd4::set1(-kInf))));
        const F4 leave = simd4::min(rows[3 - rx][h] * sx + fx,
                                    simd4::min(rows[5 - ry][h] * sy + fy,
                                               simd4::min(rows[7 - rz][h] * sz + fz, simd4::set1(t_max))));
        simd4::store(enter_out + 4 * h, enter);
        mask |= simd4::bits(enter <= leave) << 4 * h;
    }
    return mask & ((1 << node.count) - 1);
}

// The four triangle boxes of a packet.
inline void packet_boxes(const TriPacket& p, F4 lo[3], F4 hi[3]) {
    for (int a = 0; a < 3; ++a) {
        const F4 v0 = simd4::load(p.v[0][a]), v1 = simd4::load(p.v[1][a]), v2 = simd4::load(p.v[2][a]);
        lo[a] = simd4::min(v0, simd4::min(v1, v2));
        hi[a] = simd4::max(v0, simd4::max(v1, v2));
    }
}

inline M4 overlaps_query(const TreeWalkQuery& q, const F4 lo[3], const F4 hi[3]) {
    return (lo[0] <= simd4::set1(q.query.max.x)) & (hi[0] >= simd4::set1(q.query.min.x)) &
           (lo[1] <= simd4::set1(q.query.max.y)) & (hi[1] >= simd4::set1(q.query.min.y)) &
           (lo[2] <= simd4::set1(q.query.max.z)) & (hi[2] >= simd4::set1(q.query.min.z));
}

// Starts loading the children the walk is about to read.
inline void prefetch_children(const WalkTree& tree, const WalkNode& node, int mask) {
    for (; mask; mask &= mask - 1) {
        const uint32_t c = node.first + uint32_t(__builtin_ctz(unsigned(mask)));
        const char* p = node.packets ? reinterpret_cast<const char*>(&tree.packets[c])
                                     : reinterpret_cast<const char*>(&tree.nodes[c]);
        __builtin_prefetch(p);
        __builtin_prefetch(p + 64);
        if (node.packets) __builtin_prefetch(p + 128);
    }
}

Vec3 lane_vertex(const TriPacket& p, int k, int lane) { return {p.v[k][0][lane], p.v[k][1][lane], p.v[k][2][lane]}; }

// The exact test of the packet's triangle in `lane` against `hit`: its box must overlap the query
// box, then sweep_sphere_triangle (sweep_face for a ray) runs in world space.
template <bool Ray>
inline bool test_triangle(const TreeWalkQuery& q, const TriPacket& p, int lane, SweepHit* hit) {
    Vec3 v[3] = {lane_vertex(p, 0, lane), lane_vertex(p, 1, lane), lane_vertex(p, 2, lane)};
    // The packet holds no NaN in a lane that reaches here, so plain min and max bound it.
    const Box3 box{{std::min({v[0].x, v[1].x, v[2].x}), std::min({v[0].y, v[1].y, v[2].y}),
                    std::min({v[0].z, v[1].z, v[2].z})},
                   {std::max({v[0].x, v[1].x, v[2].x}), std::max({v[0].y, v[1].y, v[2].y}),
                    std::max({v[0].z, v[1].z, v[2].z})}};
    if (!box3_overlaps(box, q.query)) return false;
    if (!q.identity)
        for (Vec3& c : v) c = xform3_apply(*q.place, c);
    return Ray ? sweep_face(hit, q.line, q.r, v[0], v[1], v[2]) : sweep_sphere_triangle(hit, q.line, q.r, v[0], v[1], v[2]);
}

// Tolerances of the sweep screen, for a placement that keeps distances (the mesh frame is world
// space turned, perhaps mirrored, and moved): the swept sphere, grown by the same slack as the
// box clip, is a cylinder of radius `reach` around the line.
struct SweepScreen {
    float o[3], d[3];  // the line in the mesh frame
    float front;       // q.front
    float radius;      // the sphere's radius, with room for rounding
    float reach;       // the sphere's radius plus the rounding slack of the exact test
    float dd;          // d . d
    float od;          // o . d
    float eps_axis;    // rounding of the projections on an axis e x d, times the packet's longest edge
    float eps_front;   // on N . d, times |N| + the longest edge times `placed`
    float eps_plane;   // on the plane distance, plus eps_plane_time times |best time|
    float eps_plane_time;
    float placed;      // q.placed
    float size;        // q.size
    float tolerance;   // q.tolerance
    float len;         // |d|
};

SweepScreen make_sweep_screen(const TreeWalkQuery& q) {
    SweepScreen k;
    k.o[0] = q.o.x, k.o[1] = q.o.y, k.o[2] = q.o.z;
    k.d[0] = q.d.x, k.d[1] = q.d.y, k.d[2] = q.d.z;
    k.front = q.front;
    const float len = vec3_length(q.d);
    k.reach = std::max({q.grow.x, q.grow.y, q.grow.z});
    k.radius = std::fabs(q.r) * (1.0f + q.tolerance);
    k.dd = vec3_dot(q.d, q.d);
    k.od = vec3_dot(q.o, q.d);
    k.eps_axis = 6.0f * q.tolerance * q.size * len;
    k.eps_front = q.tolerance * len;
    k.eps_plane = 6.0f * q.tolerance * q.size;
    k.eps_plane_time = q.tolerance * len;
    k.placed = q.placed;
    k.size = q.size;
    k.tolerance = q.tolerance;
    k.len = len;
    return k;
}

// The lanes of packet `p` whose triangle the swept sphere may touch at a time up to `best`. The
// exact test meets a triangle only from its front, and only once the sphere reaches its plane by
// `best`; then it touches the face or an edge, so the cylinder swept along the whole line meets
// the triangle: on each axis e x d (e an edge), along which the line stays put, the projections
// of the cylinder and of the triangle overlap (a separating-axis test).
inline int screen_sweep_packet(const SweepScreen& k, const TriPacket& p, float best) {
    using simd4::set1;
    F4 v[3][3];  // corner, axis
    for (int c = 0; c < 3; ++c)
        for (int a = 0; a < 3; ++a) v[c][a] = simd4::load(p.v[c][a]);
    const F4 d[3] = {set1(k.d[0]), set1(k.d[1]), set1(k.d[2])};
    const F4 o[3] = {set1(k.o[0]), set1(k.o[1]), set1(k.o[2])};
    const auto cross = [](const F4 a[3], const F4 b[3], F4 out[3]) {
        out[0] = a[1] * b[2] - a[2] * b[1];
        out[1] = a[2] * b[0] - a[0] * b[2];
        out[2] = a[0] * b[1] - a[1] * b[0];
    };
    const auto dot = [](const F4 a[3], const F4 b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    F4 e[3][3], w[3][3];  // edge c: corner c to corner c + 1; w: from corner c to the line's start
    for (int c = 0; c < 3; ++c)
        for (int a = 0; a < 3; ++a) e[c][a] = v[(c + 1) % 3][a] - v[c][a], w[c][a] = o[a] - v[c][a];
    // Face normal N = e0 x (p2 - p0).
    F4 n[3];
    const F4 to_p2[3] = {v[2][0] - v[0][0], v[2][1] - v[0][1], v[2][2] - v[0][2]};
    cross(e[0], to_p2, n);
    const F4 nd = dot(n, d);
    const F4 n_len = simd4::sqrt(dot(n, n));
    const F4 front = set1(k.front);
    // Front facing (the front turned round when the placement mirrors), and the plane reached by
    // `best`: the centre at `best` no farther in front of it than the radius. That is the exact
    // test's own first step, which is plain arithmetic: rounding slack is all it needs.
    // Placed vertices tilt the world-space face a little, and N itself is off, in direction and
    // length, by a few ulps of edge^2, more than |N| for a sliver: that allowance grows with the
    // edge and with the distance from the start to the face and the radius.
    const float tilt = k.tolerance * p.edge * (k.placed + p.edge);
    const F4 slack = set1(k.eps_plane + k.eps_plane_time * std::fabs(best));
    M4 ok = nd * front <= set1(k.eps_front) * n_len + set1(tilt * k.len);
    ok = ok & ((dot(n, w[0]) + set1(best) * nd) * front <=
               n_len * (set1(k.radius) + slack) +
                   set1(tilt * (2.0f * k.size + k.radius + std::fabs(best) * k.len)));
    // Some corner no farther along d than the sphere's front at `best`.
    const F4 along = simd4::min(dot(v[0], d), simd4::min(dot(v[1], d), dot(v[2], d)));
    ok = ok & (along <= set1(k.od + best * k.dd + (k.reach + k.eps_plane + k.eps_plane_time * std::fabs(best)) * k.len));
    if (!simd4::bits(ok)) return 0;
    // On axis a = e x d the line projects to a . w, the cylinder to that +- reach |a|, the
    // triangle (relative to the edge's start) to [0, z] with z = a . (opposite corner - start),
    // which is -N . d for all three edges.
    const F4 zero = set1(0.0f), z = zero - nd;
    const F4 z_lo = simd4::min(z, zero), z_hi = simd4::max(z, zero);
    const F4 eps = set1(k.eps_axis * p.edge), reach = set1(k.reach);
    for (int c = 0; c < 3; ++c) {
        F4 a[3];
        cross(e[c], d, a);
        const F4 at = dot(a, w[c]);
        const F4 spread = reach * simd4::sqrt(dot(a, a)) + eps;
        ok = ok & (at <= z_hi + spread) & (at >= z_lo - spread);
    }
    return simd4::bits(ok);
}

template <unsigned Oct>
bool walk_sweep(const TreeWalkQuery& q, const Slabs& s, SweepHit* hit) {
    const WalkTree& tree = q.mesh->walk;
    const SweepScreen k = make_sweep_screen(q);
    struct Pending {
        uint32_t node;
        float enter;  // when the line enters the node's grown box
    };
    Pending stack[kStackSize];
    int top = 0;
    stack[top++] = {0, -kInf};
    bool result = false;
    while (top > 0) {
        const Pending e = stack[--top];
        // Equal times still count: of two equal hits the later one wins.
        if (e.enter > hit->time) continue;
        const WalkNode& node = tree.nodes[e.node];
        const ChildBoxes b = child_boxes(node);
        alignas(16) float enter_at[8];
        int mask = 0;
        for (int h = 0; h < 2; ++h) {
            const F4 lo[3] = {b.box[0][h], b.box[1][h], b.box[2][h]}, hi[3] = {b.box[3][h], b.box[4][h], b.box[5][h]};
            F4 enter, leave;
            clip4<Oct>(s, lo, hi, hit->time, enter, leave);
            simd4::store(enter_at + 4 * h, enter);
            mask |= simd4::bits(overlaps_query(q, lo, hi) & (enter <= leave)) << 4 * h;
        }
        mask &= (1 << node.count) - 1;
        prefetch_children(tree, node, mask);
        if (!node.packets) {
            // Pushed last to first, so that they are walked in order.
            for (int c = node.count - 1; c >= 0; --c)
                if (mask >> c & 1) stack[top++] = {node.first + uint32_t(c), enter_at[c]};
            continue;
        }
        for (; mask; mask &= mask - 1) {
            const TriPacket& p = tree.packets[node.first + uint32_t(__builtin_ctz(unsigned(mask)))];
            F4 lo[3], hi[3], enter, leave;
            packet_boxes(p, lo, hi);
            clip4<Oct>(s, lo, hi, hit->time, enter, leave);
            // A hit lowers the record; a later lane's clip used the older, later time, which only
            // lets more through.
            int lanes = simd4::bits(overlaps_query(q, lo, hi) & (enter <= leave));
            if (q.rigid && lanes) lanes &= screen_sweep_packet(k, p, hit->time);
            for (; lanes; lanes &= lanes - 1) {
                const int lane = __builtin_ctz(unsigned(lanes));
                if (test_triangle<false>(q, p, lane, hit)) {
                    hit->surface = p.surface[lane];
                    hit->triangle = p.index[lane];
                    result = true;
                }
            }
        }
    }
    return result;
}

// Tolerances of the ray screen. They cover the rounding of both the screen and the exact test
// that follows it, so that a triangle the exact test accepts always passes the screen. With a
// packet's longest edge e and the length placed (q.placed):
//   barycentric numerators (u, v, w times det): eps_u (e + placed)
//   det, near zero for a ray along the face:    eps_det e (e + placed)
//   t times det:                                eps_t e (6 size e + 2 size placed) + eps_t_time |best| e^2
struct RayScreen {
    float o[3], d[3];  // d: the mesh-frame direction times q.front
    float eps_u;
    float eps_det;
    float eps_t;
    float eps_t_time;
    float size;
    float placed;
    float front;       // q.front
};

RayScreen make_screen(const TreeWalkQuery& q) {
    RayScreen k;
    k.o[0] = q.o.x, k.o[1] = q.o.y, k.o[2] = q.o.z;
    k.d[0] = q.d.x * q.front, k.d[1] = q.d.y * q.front, k.d[2] = q.d.z * q.front;
    const float len = vec3_length(q.d);
    // Distances from the line's start to a vertex, and to the origin, stay under 6 * size.
    k.eps_u = 6.0f * q.tolerance * q.size * len;
    k.eps_det = q.tolerance * len;
    k.eps_t = q.tolerance;
    k.eps_t_time = q.tolerance * len;
    k.size = q.size;
    k.placed = q.placed;
    k.front = q.front;
    return k;
}

// The lanes of packet `p` whose triangle the ray may meet from the front at a time up to `best`:
// the Moller-Trumbore test (Moller and Trumbore 1997) without its division, every bound loosened
// by the screen's tolerances.
inline int screen_packet(const RayScreen& k, const TriPacket& p, float best) {
    using simd4::set1;
    const F4 p0x = simd4::load(p.v[0][0]), p0y = simd4::load(p.v[0][1]), p0z = simd4::load(p.v[0][2]);
    const F4 e1x = simd4::load(p.v[1][0]) - p0x, e1y = simd4::load(p.v[1][1]) - p0y,
             e1z = simd4::load(p.v[1][2]) - p0z;
    const F4 e2x = simd4::load(p.v[2][0]) - p0x, e2y = simd4::load(p.v[2][1]) - p0y,
             e2z = simd4::load(p.v[2][2]) - p0z;
    const F4 dx = set1(k.d[0]), dy = set1(k.d[1]), dz = set1(k.d[2]);
    // P = d x e2, det = e1 . P (positive for a front face), T = o - p0.
    const F4 px = dy * e2z - dz * e2y, py = dz * e2x - dx * e2z, pz = dx * e2y - dy * e2x;
    const F4 det = e1x * px + e1y * py + e1z * pz;
    const F4 tx = set1(k.o[0]) - p0x, ty = set1(k.o[1]) - p0y, tz = set1(k.o[2]) - p0z;
    const F4 u = tx * px + ty * py + tz * pz;
    // Q = T x e1; v = d . Q, t = e2 . Q (all three times det).
    const F4 qx = ty * e1z - tz * e1y, qy = tz * e1x - tx * e1z, qz = tx * e1y - ty * e1x;
    const F4 v = dx * qx + dy * qy + dz * qz;
    const F4 t = e2x * qx + e2y * qy + e2z * qz;
    const F4 w = det - u - v;
    const float edge = p.edge;
    const F4 eps_u = set1(-k.eps_u * (edge + k.placed));
    const F4 eps_det = set1(-k.eps_det * edge * (edge + k.placed));
    const F4 eps_t = set1(k.eps_t * edge * k.size * (6.0f * edge + 2.0f * k.placed) +
                          k.eps_t_time * std::fabs(best) * edge * edge);
    // t does not depend on d, so it keeps its sign when the front is turned around; det does not.
    return simd4::bits((det >= eps_det) & (u >= eps_u) & (v >= eps_u) & (w >= eps_u) &
                       (t * set1(k.front) <= set1(best) * det + eps_t));
}

template <unsigned Oct>
bool walk_ray(const TreeWalkQuery& q, const Slabs& s, SweepHit* hit) {
    const WalkTree& tree = q.mesh->walk;
    const RayScreen k = make_screen(q);
    struct Pending {
        uint32_t node;
        float enter;
    };
    Pending stack[kStackSize];
    int top = 0;
    stack[top++] = {0, -kInf};
    // The best hit so far, and its triangle's leaf-order position (-1: none from this mesh).
    SweepHit best = *hit;
    int64_t best_position = -1;
    while (top > 0) {
        const Pending e = stack[--top];
        if (e.enter > best.time) continue;  // reached only after the best hit so far
        const WalkNode& node = tree.nodes[e.node];
        alignas(16) float enter_at[8];
        int mask = clip_children<Oct>(s, node, best.time, enter_at);
        if (!mask) continue;
        prefetch_children(tree, node, mask);
        if (!node.packets) {
            // Nearest on top: the children in order of entry time, pushed farthest first.
            int order[kWalkWidth], n = 0;
            for (; mask; mask &= mask - 1) {
                const int c = __builtin_ctz(unsigned(mask));
                int at = n++;
                for (; at > 0 && enter_at[order[at - 1]] < enter_at[c]; --at) order[at] = order[at - 1];
                order[at] = c;
            }
            for (int i = 0; i < n; ++i) stack[top++] = {node.first + uint32_t(order[i]), enter_at[order[i]]};
            continue;
        }
        for (; mask; mask &= mask - 1) {
            const int c = __builtin_ctz(unsigned(mask));
            if (enter_at[c] > best.time) continue;
            const TriPacket& p = tree.packets[node.first + uint32_t(c)];
            for (int lanes = screen_packet(k, p, best.time); lanes; lanes &= lanes - 1) {
                const int lane = __builtin_ctz(unsigned(lanes));
                const int64_t position = int64_t(p.first) + lane;
                // A ray's result from one triangle depends on the record only through its time,
                // so the walk's order is free; ties go to the triangle later in leaf order.
                SweepHit trial = best;
                if (!test_triangle<true>(q, p, lane, &trial)) continue;
                if (trial.time == best.time && position < best_position) continue;
                best = trial;
                best.surface = p.surface[lane];
                best.triangle = p.index[lane];
                best_position = position;
            }
        }
    }
    if (best_position < 0) return false;
    *hit = best;
    return true;
}

}  // namespace

bool tree_walk_sweep(const TreeWalkQuery& q, SweepHit* hit) {
    if (q.mesh->walk.nodes.empty()) return false;  // no triangle can be hit
    const Slabs s = make_slabs(q);
    switch (octant(s)) {
        case 0: return walk_sweep<0>(q, s, hit);
        case 1: return walk_sweep<1>(q, s, hit);
        case 2: return walk_sweep<2>(q, s, hit);
        case 3: return walk_sweep<3>(q, s, hit);
        case 4: return walk_sweep<4>(q, s, hit);
        case 5: return walk_sweep<5>(q, s, hit);
        case 6: return walk_sweep<6>(q, s, hit);
        default: return walk_sweep<7>(q, s, hit);
    }
}

bool tree_walk_ray(const TreeWalkQuery& q, SweepHit* hit) {
    if (q.mesh->walk.nodes.empty()) return false;  // no triangle can be hit
    const Slabs s = make_slabs(q);
    switch (octant(s)) {
        case 0: return walk_ray<0>(q, s, hit);
        case 1: return walk_ray<1>(q, s, hit);
        case 2: return walk_ray<2>(q, s, hit);
        case 3: return walk_ray<3>(q, s, hit);
        case 4: return walk_ray<4>(q, s, hit);
        case 5: return walk_ray<5>(q, s, hit);
        case 6: return walk_ray<6>(q, s, hit);
        default: return walk_ray<7>(q, s, hit);
    }
}

}  // namespace kestrel
