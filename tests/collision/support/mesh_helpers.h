#pragma once
// Small builders for collision-test meshes.

#include <array>
#include <memory>
#include <vector>

#include "collision/colmesh.h"

using namespace kestrel;

struct ColMeshDeleter {
    void operator()(ColMesh* m) const { colmesh_free(m); }
};
using ColMeshPtr = std::unique_ptr<ColMesh, ColMeshDeleter>;

using Tri = std::array<Vec3, 3>;

// A mesh whose surfaces are given in order (surface numbers 1, 2, ..); each triangle has its own
// three vertices.
ColMeshPtr mesh_of_surfaces(const std::vector<std::vector<Tri>>& surfaces);
inline ColMeshPtr mesh_of(const std::vector<Tri>& tris) { return mesh_of_surfaces({tris}); }

// The 12 outward-facing triangles of the box from lo to hi.
std::vector<Tri> box_triangles(Vec3 lo, Vec3 hi);

inline Xform3 placement(Vec3 pos, Mat3 mat = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}) { return {mat, pos}; }
