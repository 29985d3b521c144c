/*
 * Computes smooth vertex normals. Each triangle's unit face normal is added to a sum shared by
 * every vertex in its position group, and each vertex then takes its group's normalised sum.
 * Vertices that group_positions puts together therefore get one normal. smooth_surface_normals
 * checks a surface's array sizes, runs this, and marks its normals for upload.
 */
#include "engine/SmoothNormals.h"

#include "engine/GroupPositions.h"
#include "engine/Surface.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <vector>

namespace kestrel {

int triangle_vertex_index(int triangle, int corner, const std::uint16_t* indices) {
    // Corners are read in reverse: corner 0 of triangle 1 is indices[5], and corner 2 is
    // indices[3].
    return indices[3 * triangle + 2 - corner];
}

void smooth_vertex_normals(int tri_count, int vert_count, const std::uint16_t* indices, const float* positions,
                           float* normals) {
    if (vert_count <= 0) return;
    if (tri_count <= 0) {
        std::fill(normals, normals + 3 * static_cast<std::size_t>(vert_count), 0.0f);  // no face to add
        return;
    }
    const std::vector<int> group = group_positions(vert_count, positions);
    std::vector<float> sum(static_cast<std::size_t>(vert_count) * 3, 0.0f);  // per group
    for (int i = 0; i < tri_count; ++i) {
        const int i0 = indices[3 * i], i1 = indices[3 * i + 1], i2 = indices[3 * i + 2];
        // Indices are unsigned 16-bit, so only the upper bound needs a check.
        if (i0 >= vert_count || i1 >= vert_count || i2 >= vert_count) continue;  // past the positions
        const float* p0 = positions + 3 * i0;
        const float* p1 = positions + 3 * i1;
        const float* p2 = positions + 3 * i2;
        const float ax = p1[0] - p0[0], ay = p1[1] - p0[1], az = p1[2] - p0[2];
        const float bx = p2[0] - p1[0], by = p2[1] - p1[1], bz = p2[2] - p1[2];
        // This is the cross product of edges p0->p1 and p1->p2, so its direction follows the
        // winding in the index array.
        float nx = ay * bz - az * by, ny = az * bx - ax * bz, nz = ax * by - ay * bx;
        const float len = std::sqrt(nx * nx + ny * ny + nz * nz);
        // The negated test also skips a NaN length.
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
            // A zero sum, as when a group's faces cancel, gives a zero normal instead of a
            // division by zero.
            n[0] = n[1] = n[2] = 0.0f;
        }
    }
}

void smooth_surface_normals(TSurface& s) {
    const auto nv = static_cast<std::size_t>(std::max(s.no_verts, 0));
    const auto nt = static_cast<std::size_t>(std::max(s.no_tris, 0));
    if (s.vert_coords.size() < nv * 3 || s.vert_norm.size() < nv * 3 || s.tris.size() < nt * 3) return;  // unsafe
    smooth_vertex_normals(s.no_tris, s.no_verts, s.tris.data(), s.vert_coords.data(), s.vert_norm.data());
    // Flags the normals for re-upload to the vertex buffer.
    s.reset_vbo |= VBO_NORMALS;
}

}  // namespace kestrel
