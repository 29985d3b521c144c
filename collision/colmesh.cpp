#include "collision/colmesh.h"

#include <algorithm>
#include <bit>
#include <cassert>

namespace kestrel {

namespace {

// Sort key giving floats a total order: -0 equals +0, NaNs sort beyond the infinities.
uint32_t order_key(float f) {
    if (f == 0.0f) f = 0.0f;
    const uint32_t b = std::bit_cast<uint32_t>(f);
    return (b & 0x80000000u) ? ~b : (b | 0x80000000u);
}

// Nodes of the tree over n triangles (a leaf, or an inner node over both halves).
size_t count_nodes(uint32_t n) {
    return n <= kColMeshLeafSize ? 1 : 1 + count_nodes(n / 2) + count_nodes(n - n / 2);
}

class TreeBuilder {
public:
    explicit TreeBuilder(ColMesh& mesh) : mesh_(mesh) {
        const size_t n = mesh.tris.size();
        for (auto& k : keys_) k.resize(n);
        for (size_t t = 0; t < n; ++t) {
            const ColMeshTriangle& tri = mesh.tris[t];
            const Vec3 a = mesh.verts[tri.vert0], b = mesh.verts[tri.vert1], c = mesh.verts[tri.vert2];
            // 0.33333334 is the float nearest one third.
            keys_[0][t] = order_key((a.x + b.x + c.x) * 0.33333334f);
            keys_[1][t] = order_key((a.y + b.y + c.y) * 0.33333334f);
            keys_[2][t] = order_key((a.z + b.z + c.z) * 0.33333334f);
        }
    }

    // Builds the node over tris [first, first + n), reordering that range in place; a leaf keeps
    // a view of its range, which no later step reorders.
    ColMeshNode* Build(uint32_t* first, uint32_t n) {
        assert(mesh_.nodes.size() < mesh_.nodes.capacity() && "colmesh_build: node storage must not move");
        ColMeshNode* node = &mesh_.nodes.emplace_back();
        node->box = Bound(first, n);
        if (n <= kColMeshLeafSize) {
            node->tris = std::span<const uint32_t>(first, n);
            mesh_.leaves.push_back(node);
            return node;
        }
        // Widest axis; among equal extents y first, then z, then x.
        const float ex = node->box.max.x - node->box.min.x;
        const float ey = node->box.max.y - node->box.min.y;
        const float ez = node->box.max.z - node->box.min.z;
        const int axis = (ey >= ex && ey >= ez) ? 1 : (ez >= ex ? 2 : 0);
        const uint32_t* key = keys_[axis].data();
        std::stable_sort(first, first + n, [key](uint32_t a, uint32_t b) { return key[a] < key[b]; });
        node->left = Build(first, n / 2);
        node->right = Build(first + n / 2, n - n / 2);
        return node;
    }

private:
    Box3 Bound(const uint32_t* first, uint32_t n) const {
        Box3 box = box3_empty();
        for (uint32_t i = 0; i < n; ++i) {
            const ColMeshTriangle& tri = mesh_.tris[first[i]];
            box3_add(box, mesh_.verts[tri.vert0]);
            box3_add(box, mesh_.verts[tri.vert1]);
            box3_add(box, mesh_.verts[tri.vert2]);
        }
        return box;
    }

    ColMesh& mesh_;
    std::vector<uint32_t> keys_[3];  // centroid sort key of every triangle, per axis
};

}  // namespace

ColMeshSource* colmesh_source_new() { return new ColMeshSource; }

void colmesh_source_add_surface(ColMeshSource* source, int tri_count, int vert_count,
                                const uint32_t* indices, const float* coords, int surface) {
    assert(source && "colmesh_source_add_surface: null source");
    for (int t = 0; t < tri_count; ++t) {
        const uint32_t* v = indices + 3 * static_cast<size_t>(t);
        source->tris.push_back({surface, v[0], v[1], v[2], t});
    }
    for (int v = 0; v < vert_count; ++v) {
        const float* c = coords + 3 * static_cast<size_t>(v);
        source->verts.push_back({c[0], c[1], c[2]});
    }
}

void colmesh_source_free(ColMeshSource* source) { delete source; }

ColMesh* colmesh_build(const ColMeshSource* source) {
    assert(source && "colmesh_build: null source");
    auto* mesh = new ColMesh;
    mesh->verts = source->verts;
    mesh->tris = source->tris;
    const auto n = static_cast<uint32_t>(mesh->tris.size());
#ifndef NDEBUG
    for (const ColMeshTriangle& t : mesh->tris)
        assert(t.vert0 < mesh->verts.size() && t.vert1 < mesh->verts.size() && t.vert2 < mesh->verts.size() &&
               "colmesh_build: vertex index out of range");
#endif
    mesh->leaf_tris.resize(n);
    for (uint32_t t = 0; t < n; ++t) mesh->leaf_tris[t] = t;
    mesh->nodes.reserve(count_nodes(n));
    TreeBuilder builder(*mesh);
    mesh->root = builder.Build(mesh->leaf_tris.data(), n);
    walk_tree_build(mesh->walk, *mesh);
    return mesh;
}

void colmesh_free(ColMesh* mesh) { delete mesh; }

}  // namespace kestrel
