#include "engine/SmoothNormals.h"

#include "engine/Surface.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <numeric>
#include <tuple>
#include <vector>

namespace kestrel {

namespace {

constexpr float kTolerance = 1e-6f;
// Grid cells twice the tolerance wide: two positions within tolerance always lie in the same
// or neighbouring cells, whatever the rounding of the division.
constexpr double kCell = 2.0 * kTolerance;

// A position's grid cell, and its exact bits to order equal positions together.
struct Key {
    long long x, y, z;
    std::uint32_t bx, by, bz;
    auto operator<=>(const Key&) const = default;
};

long long CellOf(float v) {
    const double c = std::floor(v / kCell);
    if (std::isnan(c)) return 0;
    return static_cast<long long>(std::clamp(c, -9e18, 9e18));
}

// Same test as the tolerance comparison: no axis apart by more than the tolerance.
bool Near(const float* a, const float* b) {
    return !(std::fabs(a[0] - b[0]) > kTolerance) && !(std::fabs(a[1] - b[1]) > kTolerance) &&
           !(std::fabs(a[2] - b[2]) > kTolerance);
}

int Root(std::vector<int>& parent, int v) {
    while (parent[v] != v) v = parent[v] = parent[parent[v]];
    return v;
}

void Join(std::vector<int>& parent, int a, int b) {
    a = Root(parent, a);
    b = Root(parent, b);
    if (a != b) parent[std::max(a, b)] = std::min(a, b);
}

// group[v] for v < count: one index shared by every vertex whose position is within tolerance
// of another in the group (the transitive closure). Vertices are sorted once by grid cell;
// equal positions join at once, and each distinct position looks for neighbours only in the
// 27 cells around its own.
std::vector<int> GroupPositions(int count, const float* positions) {
    std::vector<Key> key(static_cast<std::size_t>(count));
    for (int v = 0; v < count; ++v) {
        const float* p = positions + 3 * v;
        key[v] = {CellOf(p[0]), CellOf(p[1]), CellOf(p[2]), std::bit_cast<std::uint32_t>(p[0]),
                  std::bit_cast<std::uint32_t>(p[1]), std::bit_cast<std::uint32_t>(p[2])};
    }
    std::vector<int> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) { return key[a] < key[b]; });
    std::vector<int> group(static_cast<std::size_t>(count));
    std::iota(group.begin(), group.end(), 0);
    std::vector<int> distinct;  // one vertex per distinct position, in sorted order
    distinct.reserve(order.size());
    for (int v : order) {
        if (!distinct.empty() && key[distinct.back()] == key[v]) {
            Join(group, distinct.back(), v);
        } else {
            distinct.push_back(v);
        }
    }
    auto cell_less = [&](int v, const Key& k) {
        const Key& a = key[v];
        return std::tie(a.x, a.y, a.z) < std::tie(k.x, k.y, k.z);
    };
    for (int v : distinct) {
        const Key& k = key[v];
        for (long long dx = -1; dx <= 1; ++dx) {
            for (long long dy = -1; dy <= 1; ++dy) {
                // Cells (x+dx, y+dy, z-1 .. z+1) are adjacent in the sorted order.
                const Key from{k.x + dx, k.y + dy, k.z - 1, 0, 0, 0};
                const long long last_z = k.z + 1;
                for (auto it = std::lower_bound(distinct.begin(), distinct.end(), from, cell_less);
                     it != distinct.end(); ++it) {
                    const Key& o = key[*it];
                    if (o.x != from.x || o.y != from.y || o.z > last_z) break;
                    if (*it != v && Near(positions + 3 * v, positions + 3 * *it)) Join(group, v, *it);
                }
            }
        }
    }
    for (int v = 0; v < count; ++v) group[v] = Root(group, v);
    return group;
}

}  // namespace

int triangle_vertex_index(int triangle, int corner, const std::uint16_t* indices) {
    return indices[3 * triangle + 2 - corner];
}

void smooth_vertex_normals(int tri_count, int vert_count, const std::uint16_t* indices, const float* positions,
                           float* normals) {
    if (vert_count <= 0) return;
    if (tri_count <= 0) {
        std::fill(normals, normals + 3 * static_cast<std::size_t>(vert_count), 0.0f);  // no face to add
        return;
    }
    const std::vector<int> group = GroupPositions(vert_count, positions);
    std::vector<float> sum(static_cast<std::size_t>(vert_count) * 3, 0.0f);  // per group
    for (int i = 0; i < tri_count; ++i) {
        const int i0 = indices[3 * i], i1 = indices[3 * i + 1], i2 = indices[3 * i + 2];
        if (i0 >= vert_count || i1 >= vert_count || i2 >= vert_count) continue;  // past the positions
        const float* p0 = positions + 3 * i0;
        const float* p1 = positions + 3 * i1;
        const float* p2 = positions + 3 * i2;
        const float ax = p1[0] - p0[0], ay = p1[1] - p0[1], az = p1[2] - p0[2];
        const float bx = p2[0] - p1[0], by = p2[1] - p1[1], bz = p2[2] - p1[2];
        float nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
        const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
        if (!(len > 0.0f)) continue;  // a degenerate triangle has no direction to add
        nx /= len;
        ny /= len;
        nz /= len;
        for (int c = 0; c < 3; ++c) {
            float* s = sum.data() + 3 * group[triangle_vertex_index(i, c, indices)];
            s[0] += nx;
            s[1] += ny;
            s[2] += nz;
        }
    }
    for (int k = 0; k < vert_count; ++k) {
        const float* s = sum.data() + 3 * group[k];
        const float len = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
        float* n = normals + 3 * k;
        if (len > 0.0f) {
            n[0] = s[0] / len;
            n[1] = s[1] / len;
            n[2] = s[2] / len;
        } else {
            n[0] = n[1] = n[2] = 0.0f;
        }
    }
}

void smooth_surface_normals(TSurface& s) {
    const auto nv = static_cast<std::size_t>(std::max(s.no_verts, 0));
    const auto nt = static_cast<std::size_t>(std::max(s.no_tris, 0));
    if (s.vert_coords.size() < nv * 3 || s.vert_norm.size() < nv * 3 || s.tris.size() < nt * 3) return;  // unsafe
    smooth_vertex_normals(s.no_tris, s.no_verts, s.tris.data(), s.vert_coords.data(), s.vert_norm.data());
    s.reset_vbo |= VBO_NORMALS;
}

}  // namespace kestrel
