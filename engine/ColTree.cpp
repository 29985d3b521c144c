#include "engine/ColTree.h"

#include <vector>

#include "collision/colmesh.h"
#include "collision/geometry.h"
#include "engine/Matrix.h"
#include "engine/Mesh.h"
#include "engine/Surface.h"

namespace kestrel {

TColTree::~TColTree() { colmesh_free(c_col_tree); }

int TColTree::TreeCheck(const TMesh& mesh) {
    if (reset_col_tree == 1) {
        colmesh_free(c_col_tree);
        c_col_tree = nullptr;
        reset_col_tree = 0;
    }
    if (c_col_tree) return 0;  // still matches the geometry

    ColMeshSource* source = colmesh_source_new();
    std::vector<uint32_t> indices;
    std::vector<int32_t> tri_numbers;
    std::vector<float> coords;
    uint32_t offset = 0;
    for (int s = 1; s <= mesh.CountSurfaces(); ++s) {
        const auto surf = mesh.GetSurface(s);
        if (!surf) break;
        const int n = surf->no_tris;
        const int v = surf->no_verts;
        if (n <= 0 || v <= 0) continue;
        if (surf->tris.size() < static_cast<std::size_t>(n) * 3 ||
            surf->vert_coords.size() < static_cast<std::size_t>(v) * 3)
            continue;  // arrays shorter than their counts: nothing safe to read

        // Corners back in the order they were given, raised by the vertices before this
        // surface; a triangle pointing past the surface's vertices is left out.
        indices.clear();
        tri_numbers.clear();
        for (int t = 0; t < n; ++t) {
            const uint32_t a = surf->tris[3 * t + 2], b = surf->tris[3 * t + 1], c = surf->tris[3 * t];
            if (a >= static_cast<uint32_t>(v) || b >= static_cast<uint32_t>(v) || c >= static_cast<uint32_t>(v))
                continue;
            indices.insert(indices.end(), {a + offset, b + offset, c + offset});
            tri_numbers.push_back(t);
        }
        coords.assign(surf->vert_coords.begin(), surf->vert_coords.begin() + 3 * v);
        for (int i = 0; i < v; ++i) coords[3 * i + 2] = -coords[3 * i + 2];

        const std::size_t first = source->tris.size();
        colmesh_source_add_surface(source, static_cast<int>(tri_numbers.size()), v, indices.data(), coords.data(), s);
        // Hits report a triangle's number within its surface, whether or not some were left out.
        for (std::size_t i = 0; i < tri_numbers.size(); ++i) source->tris[first + i].index = tri_numbers[i];
        offset += static_cast<uint32_t>(v);
    }
    c_col_tree = colmesh_build(source);
    colmesh_source_free(source);
    return 0;
}

Xform3* TColTree::TargetPlacement(const TMatrix& mat, Vec3* i, Vec3* j, Vec3* k, Vec3* pos, Mat3* m, Xform3* out) {
    const auto& g = mat.grid;
    vec3_set(i, g[0][0], g[0][1], -g[0][2]);
    vec3_set(j, g[1][0], g[1][1], -g[1][2]);
    vec3_set(k, -g[2][0], -g[2][1], g[2][2]);
    vec3_set(pos, g[3][0], g[3][1], -g[3][2]);
    mat3_set(m, i, j, k);
    return xform3_set(out, m, pos);
}

}  // namespace kestrel
