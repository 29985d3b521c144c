/*
 * Computes smoothed per-vertex normals by merging nearby positions in a tolerant ordered map, plus
 * a one-sided segment-triangle test and an Euler-to-quaternion conversion. smooth_vertex_normals
 * works in two passes: the first adds each triangle's unit face normal to the map entry of each
 * corner's position, and the second looks up every vertex's position and normalises that sum.
 * Vertices stored twice at one spot share an entry and so get the same normal. The three helpers
 * share no state.
 */
#include "engine/smooth_normals.h"

#include <cmath>
#include <map>

namespace kestrel {

namespace {

struct Pos {
    float x, y, z;
};

struct Sum {
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

// Tolerant ordering: positions within 1e-6 on every axis compare equal. Not transitive, so
// which key a position joins depends on insertion order.
struct position_less {
    bool operator()(const Pos& a, const Pos& b) const {
        constexpr float eps = 1e-6f;
        if (std::fabs(a.x - b.x) > eps) return a.x < b.x;
        if (std::fabs(a.y - b.y) > eps) return a.y < b.y;
        if (std::fabs(a.z - b.z) > eps) return a.z < b.z;
        return false;
    }
};

using vertex_map = std::map<Pos, Sum, position_less>;

// The entry of p: the first key not less than p when p is not less than it either, else a new
// zero entry inserted right there.
Sum& Lookup(vertex_map& map, const Pos& p) {
    auto it = map.lower_bound(p);
    // lower_bound gives the first key not less than p; if p is not less than that key either, the
    // two compare equal under the tolerance, so the existing entry is reused.
    if (it != map.end() && !map.key_comp()(p, it->first)) return it->second;
    return map.emplace_hint(it, p, Sum{})->second;
}

Pos At(const float* positions, int v) { return {positions[3 * v], positions[3 * v + 1], positions[3 * v + 2]}; }

}  // namespace

int triangle_vertex_index(int triangle, int corner, const std::uint16_t* indices) {
    // Corners count from the end: corner 0 reads indices[3t + 2] and corner 2 reads indices[3t].
    return indices[3 * triangle + 2 - corner];
}

void smooth_vertex_normals(int tri_count, int vert_count, const std::uint16_t* indices, const float* positions,
                           float* normals) {
    if (vert_count <= 0) return;
    vertex_map map;
    for (int i = 0; i < tri_count; ++i) {
        const int i0 = indices[3 * i], i1 = indices[3 * i + 1], i2 = indices[3 * i + 2];
        if (i0 >= vert_count || i1 >= vert_count || i2 >= vert_count) continue;  // past the positions
        const Pos p0 = At(positions, i0), p1 = At(positions, i1), p2 = At(positions, i2);
        const float ax = p1.x - p0.x, ay = p1.y - p0.y, az = p1.z - p0.z;
        const float bx = p2.x - p1.x, by = p2.y - p1.y, bz = p2.z - p1.z;
        // Cross product of the edges p0->p1 and p1->p2. For example, p0 = (0,0,0), p1 = (1,0,0)
        // and p2 = (1,1,0) give a = (1,0,0), b = (0,1,0) and n = (0,0,1).
        float nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
        const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
        const bool has_area = len > 0.0f;  // a degenerate triangle has no direction to add
        if (has_area) {
            nx /= len;
            ny /= len;
            nz /= len;
        }
        for (int c = 0; c < 3; ++c) {
            Sum& s = Lookup(map, At(positions, triangle_vertex_index(i, c, indices)));
            if (!has_area) continue;
            s.x += nx;
            s.y += ny;
            s.z += nz;
        }
    }
    for (int k = 0; k < vert_count; ++k) {
        // A vertex that no counted triangle touched finds or inserts a zero sum here and takes the
        // (0, 0, 0) branch.
        const Sum& s = Lookup(map, At(positions, k));
        const float len = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z);
        float* n = normals + 3 * k;
        if (len > 0.0f) {
            n[0] = s.x / len;
            n[1] = s.y / len;
            n[2] = s.z / len;
        } else {
            n[0] = n[1] = n[2] = 0.0f;
        }
    }
}

int segment_triangle_intersect(const float* p, const float* q, const float* t0, const float* t1, const float* t2,
                               float& w, float& u, float& v, float& t) {
    auto sub = [](const float* a, const float* b, float* r) {
        r[0] = a[0] - b[0];
        r[1] = a[1] - b[1];
        r[2] = a[2] - b[2];
    };
    auto cross = [](const float* a, const float* b, float* r) {
        r[0] = a[1] * b[2] - a[2] * b[1];
        r[1] = a[2] * b[0] - a[0] * b[2];
        r[2] = a[0] * b[1] - a[1] * b[0];
    };
    auto dot = [](const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    float d[3], e1[3], e2[3], n[3], s[3], m[3];
    // d runs from q back to p, so l = d·n is positive only when the segment goes against the
    // normal, that is, into the triangle's front.
    sub(p, q, d);
    sub(t1, t0, e1);
    sub(t2, t0, e2);
    cross(e1, e2, n);
    const float l = dot(d, n);
    if (l <= 0.0f) return 0;  // from behind, or parallel
    sub(p, t0, s);
    // t, u and v stay scaled by l until the end, so each range check compares against l instead of
    // dividing first.
    t = dot(n, s);
    if (t < 0.0f || t > l) return 0;
    cross(d, s, m);
    u = dot(e2, m);
    if (u < 0.0f || u > l) return 0;
    v = -dot(e1, m);
    if (v < 0.0f || u + v > l) return 0;
    // After the division t is a fraction of the segment: t = l/2 gives a hit halfway from p to q.
    t /= l;
    u /= l;
    v /= l;
    w = 1.0f - u - v;
    return 1;
}

void euler_to_quaternion(float* q, float a, float b, float c) {
    // Each angle enters halved, with a and c negated; at zero angles q becomes (1, 0, 0, 0).
    const float A = -a / 2.0f, B = b / 2.0f, C = -c / 2.0f;
    const float sA = std::sin(A), cA = std::cos(A), sB = std::sin(B), cB = std::cos(B);
    const float sC = std::sin(C), cC = std::cos(C);
    q[0] = cA * cB * cC - sA * sB * sC;
    q[1] = sA * cB * cC - cA * sB * sC;
    q[2] = cA * sB * cC + sA * cB * sC;
    q[3] = cA * cB * sC + sA * sB * cC;
}

}  // namespace kestrel
