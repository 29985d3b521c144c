#pragma once
// Terrain grid shared by the collision tests and benchmarks: `cells` x `cells` unit squares from
// (0, 0) to (cells, cells) in x and z, two upward-facing triangles each, over a smooth height field
// of a few units.

#include <cmath>
#include <cstdint>
#include <vector>

#include "collision/colmesh.h"

using namespace kestrel;

inline float terrain_height(float x, float z) {
    return 2.0f * std::sin(x * 0.37f) * std::cos(z * 0.29f) + 0.5f * std::sin((x + z) * 1.3f);
}

// Largest |terrain_height|.
constexpr float kTerrainMaxHeight = 2.5f;

// One surface (number 1) of 2 * cells^2 triangles. The caller frees it with colmesh_source_free.
inline ColMeshSource* terrain_source(int cells) {
    const int side = cells + 1;
    std::vector<float> coords;
    coords.reserve(static_cast<size_t>(side) * side * 3);
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x) {
            coords.push_back(static_cast<float>(x));
            coords.push_back(terrain_height(static_cast<float>(x), static_cast<float>(z)));
            coords.push_back(static_cast<float>(z));
        }
    std::vector<uint32_t> indices;
    indices.reserve(static_cast<size_t>(cells) * cells * 6);
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x) {
            const uint32_t a = z * side + x, b = a + 1, c = a + side, d = c + 1;
            // (a, c, b) and (b, c, d) face +y.
            for (uint32_t v : {a, c, b, b, c, d}) indices.push_back(v);
        }
    ColMeshSource* source = colmesh_source_new();
    colmesh_source_add_surface(source, 2 * cells * cells, side * side, indices.data(), coords.data(), 1);
    return source;
}

// The terrain's collision mesh; the caller frees it with colmesh_free.
inline ColMesh* terrain_mesh(int cells) {
    ColMeshSource* source = terrain_source(cells);
    ColMesh* mesh = colmesh_build(source);
    colmesh_source_free(source);
    return mesh;
}
