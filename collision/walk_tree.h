#pragma once
// The collision mesh's box tree in the form the sweep walk reads: eight-wide nodes whose child
// boxes are quantized to bytes, over packets of up to four triangles stored lane by lane for
// four-wide tests. Built from the mesh's binary tree: the triangles of each binary leaf form
// packets in runs of up to four, in leaf order; a subtree of at most eight packets becomes a node
// over them; a larger one a node over the up to eight subtrees found by opening its biggest
// subtrees first. Subtrees without a triangle that can be hit are left out.

#include <cstdint>
#include <vector>

#include "collision/geometry.h"

namespace kestrel {

struct ColMesh;

constexpr int kWalkWidth = 8;

// Child c's box on axis a runs from origin[a] + q[a][c] * scale[a] to origin[a] + q[3 + a][c] *
// scale[a] (float arithmetic, in that order), rounded outwards at build so that it holds the
// child's triangles. The children are `count` consecutive nodes, or packets, from `first`.
struct alignas(64) WalkNode {
    uint8_t q[6][kWalkWidth];  // rows: low x, y, z, high x, y, z; column: child
    float origin[4];           // x, y, z, 0
    float scale[4];            // x, y, z, 0
    uint32_t first;
    uint8_t count;             // 1..8
    uint8_t packets;           // 1: the children are packets
    uint8_t unused[42];
};
static_assert(sizeof(WalkNode) == 128, "two cache lines per node");

// Up to four triangles of one binary leaf, consecutive in leaf order. A lane whose triangle has a
// vertex that is not finite, and every unused lane, holds NaN: such a triangle never makes a hit.
struct alignas(64) TriPacket {
    float v[3][3][4];    // corner, axis, lane
    int32_t surface[4];  // each lane's ColMeshTriangle::surface and ::index
    int32_t index[4];
    uint32_t first;      // position of lane 0's triangle in ColMesh::leaf_tris; the lanes follow it
    uint32_t count;      // lanes in use, 1..4
    float edge;          // longest edge of the packet's triangles (rounded up)
    uint32_t unused;
};
static_assert(sizeof(TriPacket) == 192, "three cache lines per packet");

struct WalkTree {
    std::vector<WalkNode> nodes;  // the root first; empty when no triangle can be hit
    std::vector<TriPacket> packets;
    Box3 bounds = box3_empty();  // bounds of every triangle with finite vertices
};

// Fills `tree` from the built binary tree of `mesh` (root, leaves and leaf_tris in place).
void walk_tree_build(WalkTree& tree, const ColMesh& mesh);

}  // namespace kestrel
