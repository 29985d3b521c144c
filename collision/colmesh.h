#pragma once
// Collision mesh: an unchanging copy of one mesh's triangles and vertices with an axis-aligned
// box tree whose leaves hold at most 16 triangles, and the source it is built from.

#include <cstdint>
#include <span>
#include <vector>

#include "collision/geometry.h"
#include "collision/walk_tree.h"

namespace kestrel {

struct ColMeshTriangle {
    int32_t surface;                // surface number the caller gave (the engine's are 1-based)
    uint32_t vert0, vert1, vert2;   // indices into the mesh's vertex array, in the order given
    int32_t index;                  // 0-based position within its colmesh_source_add_surface call
};

// Accumulator a collision mesh is built from.
struct ColMeshSource {
    std::vector<ColMeshTriangle> tris;
    std::vector<Vec3> verts;
};

struct ColMeshNode {
    Box3 box;                          // bounds of all three vertices of every triangle below
    ColMeshNode* left = nullptr;       // children of an inner node (both null in a leaf); the
    ColMeshNode* right = nullptr;      // nodes are owned by the ColMesh
    std::span<const uint32_t> tris;    // leaf: 1..16 indices into ColMesh::tris; inner: empty
};

// Built by colmesh_build, released by colmesh_free; never changes in between. Not copyable:
// nodes point into its own storage.
struct ColMesh {
    std::vector<Vec3> verts;
    std::vector<ColMeshTriangle> tris;
    ColMeshNode* root = nullptr;        // never null once built
    std::vector<ColMeshNode*> leaves;   // every leaf, depth first, left before right
    // Storage behind root/leaves: every node, and the triangle indices of all leaves.
    std::vector<ColMeshNode> nodes;
    std::vector<uint32_t> leaf_tris;
    WalkTree walk;  // the same tree as the sweep walk reads it

    ColMesh() = default;
    ColMesh(const ColMesh&) = delete;
    ColMesh& operator=(const ColMesh&) = delete;
};

// Leaves hold at most this many triangles; an inner node splits its list in halves.
constexpr uint32_t kColMeshLeafSize = 16;

ColMeshSource* colmesh_source_new();
// Appends tri_count triangles {surface, indices[3t..3t+2], index t}, then vert_count vertices
// from coords (x, y, z per vertex). Indices address the source's whole vertex array as it will
// stand when built (the caller adds its running vertex count). A count <= 0 appends nothing.
void colmesh_source_add_surface(ColMeshSource* source, int tri_count, int vert_count,
                                const uint32_t* indices, const float* coords, int surface);
void colmesh_source_free(ColMeshSource* source);  // null: nothing

// Copies the source's vertices and triangles and builds the box tree (split on the widest axis,
// ties y, z, x; halves by a stable sort of centroids). The source is unchanged; the caller owns
// the result and frees it with colmesh_free. Every index must be below the vertex count.
ColMesh* colmesh_build(const ColMeshSource* source);
void colmesh_free(ColMesh* mesh);  // null: nothing

}  // namespace kestrel
