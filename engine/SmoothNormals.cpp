#include "engine/SmoothNormals.h"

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
    if (it != map.end() && !map.key_comp()(p, it->first)) return it->second;
    return map.emplace_hint(it, p, Sum{})->second;
}

Pos At(const float* positions, int v) { return {positions[3 * v], positions[3 * v + 1], positions[3 * v + 2]}; }

}  // namespace

int triangle_vertex_index(int triangle, int corner, const std::uint16_t* indices) {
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

}  // namespace kestrel
