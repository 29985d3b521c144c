/*
 * Tests the collision mesh: the bounding tree built from a source, appending surfaces to a source,
 * triangle-against-triangle crossing, and mesh-against-mesh intersection. The tree tests use
 * triangles collapsed to one point, so each centroid is known exactly and the contents of each
 * leaf reveal how the splits ordered them. expect_sound_tree walks the tree depth-first, left
 * child first, checking every structural rule on the way. It also checks that the mesh's leaf list
 * matches that walk.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

#include "collision/colmesh.h"
#include "collision/colmesh_intersect.h"
#include "collision/sweep.h"
#include "collision/support/mesh_helpers.h"
#include "collision/support/terrain_fixture.h"

using namespace kestrel;

namespace {

// Checks the tree's invariants: each triangle in exactly one leaf, leaves of at most 16, inner
// nodes with two children of at least 8, boxes that hold their triangles, leaves in walk order.
void expect_sound_tree(const ColMesh& mesh) {
    // seen counts the leaves holding each triangle; at() throws on an index past the triangle
    // count.
    std::vector<int> seen(mesh.tris.size(), 0);
    std::vector<const ColMeshNode*> walk_leaves;
    size_t below = 0;
    const auto visit = [&](auto&& self, const ColMeshNode* node) -> size_t {
        if (!node->left && !node->right) {
            EXPECT_LE(node->tris.size(), kColMeshLeafSize);
            walk_leaves.push_back(node);
            for (uint32_t t : node->tris) {
                ++seen.at(t);
                const ColMeshTriangle& tri = mesh.tris[t];
                for (uint32_t v : {tri.vert0, tri.vert1, tri.vert2}) {
                    const Vec3 p = mesh.verts[v];
                    // Non-finite vertices are left out of the box check, since no box can contain
                    // a NaN.
                    if (!vec3_finite(p)) continue;
                    EXPECT_TRUE(p.x >= node->box.min.x && p.x <= node->box.max.x && p.y >= node->box.min.y &&
                                p.y <= node->box.max.y && p.z >= node->box.min.z && p.z <= node->box.max.z);
                }
            }
            return node->tris.size();
        }
        EXPECT_TRUE(node->left && node->right);
        EXPECT_TRUE(node->tris.empty());
        // visit returns the number of triangles below a node, so its parent can check the halving:
        // the sides differ by at most one and the right side is the larger, e.g. 17 splits into 8
        // and 9.
        const size_t l = self(self, node->left), r = self(self, node->right);
        EXPECT_GE(l, 8u);
        EXPECT_GE(r, 8u);
        EXPECT_TRUE(l == r || l + 1 == r);
        return l + r;
    };
    ASSERT_NE(mesh.root, nullptr);
    below = visit(visit, mesh.root);
    EXPECT_EQ(below, mesh.tris.size());
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int n) { return n == 1; }));
    // The mesh's leaf list must be in the order of a left-first depth-first walk.
    EXPECT_EQ(walk_leaves, std::vector<const ColMeshNode*>(mesh.leaves.begin(), mesh.leaves.end()));
}

std::vector<uint32_t> tris_of(const ColMeshNode* leaf) { return {leaf->tris.begin(), leaf->tris.end()}; }

// n zero-size triangles, the t-th at at(t).
template <class F>
ColMeshPtr points_mesh(int n, F at) {
    std::vector<Tri> tris;
    for (int t = 0; t < n; ++t) {
        const Vec3 c = at(t);
        tris.push_back({c, c, c});
    }
    return mesh_of(tris);
}

TEST(ColMeshTree, LeafSizesFollowTheHalvingRule) {
    struct Case {
        int tris;
        std::vector<size_t> leaves;
    };
    // A node over 16 triangles gives floor(n/2) to the left and the rest to the right. So 33
    // splits into 16 and 17, then 17 into 8 and 9; 100 splits into 50 and 50, then 25 and 25, then
    // 12 and 13 each.
    const Case cases[] = {
        {0, {0}},
        {1, {1}},
        {16, {16}},
        {17, {8, 9}},
        {33, {16, 8, 9}},
        {64, {16, 16, 16, 16}},
        {100, {12, 13, 12, 13, 12, 13, 12, 13}},
    };
    for (const Case& c : cases) {
        ColMeshPtr mesh = points_mesh(c.tris, [](int t) { return Vec3{float(t), 0, 0}; });
        std::vector<size_t> sizes;
        for (const ColMeshNode* leaf : mesh->leaves) sizes.push_back(leaf->tris.size());
        EXPECT_EQ(sizes, c.leaves) << c.tris << " triangles";
        expect_sound_tree(*mesh);
    }
    ColMeshPtr empty = points_mesh(0, [](int) { return Vec3{}; });
    // An empty mesh still has a root leaf, and its box overlaps not even a box spanning ±1e30.
    EXPECT_FALSE(box3_overlaps(empty->root->box, {{-1e30f, -1e30f, -1e30f}, {1e30f, 1e30f, 1e30f}}));
    EXPECT_EQ(empty->root->left, nullptr);
}

TEST(ColMeshTree, SplitsOnTheWidestAxisPreferringYThenZ) {
    // 17 points; their order differs on each axis, so the left leaf names the split axis.
    const auto coord = [](int t, int axis) { return float(axis == 0 ? t : (t * (axis == 1 ? 5 : 7)) % 17); };
    struct Case {
        Vec3 extent;
        int axis;
    };
    // Scaling by the extent makes one axis widest. On ties y wins over z and x, and z wins over x:
    // (1,0,1) picks z and (2,2,1) picks y.
    const Case cases[] = {
        {{1, 1, 1}, 1}, {{1, 0, 1}, 2}, {{2, 1, 1}, 0}, {{1, 1, 2}, 2},
        {{1, 2, 2}, 1}, {{2, 1, 2}, 2}, {{2, 2, 1}, 1},
    };
    for (const Case& c : cases) {
        ColMeshPtr mesh = points_mesh(17, [&](int t) {
            return Vec3{coord(t, 0) * c.extent.x, coord(t, 1) * c.extent.y, coord(t, 2) * c.extent.z};
        });
        std::vector<uint32_t> order(17);
        std::iota(order.begin(), order.end(), 0u);
        std::stable_sort(order.begin(), order.end(),
                         [&](uint32_t a, uint32_t b) { return coord(a, c.axis) < coord(b, c.axis); });
        ASSERT_EQ(mesh->leaves.size(), 2u);
        // The left leaf must hold the first eight triangles in sorted order along the expected
        // axis, the right leaf the other nine.
        EXPECT_EQ(tris_of(mesh->leaves[0]), std::vector<uint32_t>(order.begin(), order.begin() + 8))
            << "extent " << c.extent.x << "," << c.extent.y << "," << c.extent.z;
        EXPECT_EQ(tris_of(mesh->leaves[1]), std::vector<uint32_t>(order.begin() + 8, order.end()));
    }
}

TEST(ColMeshTree, EqualCentroidsKeepTheirOrder) {
    // Odd triangles at x = 1, even ones at x = +0 or -0 (equal keys).
    ColMeshPtr mesh = points_mesh(17, [](int t) { return Vec3{t % 2 ? 1.0f : (t % 4 ? -0.0f : 0.0f), 0, 0}; });
    EXPECT_EQ(tris_of(mesh->leaves[0]), (std::vector<uint32_t>{0, 2, 4, 6, 8, 10, 12, 14}));
    EXPECT_EQ(tris_of(mesh->leaves[1]), (std::vector<uint32_t>{16, 1, 3, 5, 7, 9, 11, 13, 15}));
}

TEST(ColMeshTree, NonFiniteVerticesStillGiveASoundTree) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    ColMeshPtr mesh = points_mesh(200, [&](int t) {
        // NaN x on every seventh triangle, -inf x on other multiples of 11, and NaN z on multiples
        // of 13; each triangle must still land in exactly one leaf.
        const float x = t % 7 == 0 ? nan : t % 11 == 0 ? -inf : float((t * 37) % 101);
        return Vec3{x, float(t % 3), t % 13 == 0 ? nan : float(t)};
    });
    expect_sound_tree(*mesh);
    ColMeshPtr terrain(terrain_mesh(20));
    expect_sound_tree(*terrain);
}

TEST(ColMeshSource, AppendsSurfacesWithTheirNumbersAndWideIndices) {
    ColMeshSource* source = colmesh_source_new();
    // Only three of the 70001 vertices are nonzero, and indices up to 70000 go past 65535.
    std::vector<float> coords(3 * 70001, 0.0f);
    coords[3 * 40000 + 0] = -1;  // vertex 40000 = (-1, 0, -1)
    coords[3 * 40000 + 2] = -1;
    coords[3 * 65536 + 2] = 1;   // vertex 65536 = (0, 0, 1)
    coords[3 * 70000 + 0] = 1;   // vertex 70000 = (1, 0, -1)
    coords[3 * 70000 + 2] = -1;
    const uint32_t first[] = {1, 2, 3, 4, 5, 6};
    const uint32_t wide[] = {40000, 65536, 70000};
    // A call with zero triangles only adds vertices, and negative counts add nothing, so the
    // totals are 2+1 triangles and 3+5+69993 = 70001 vertices.
    colmesh_source_add_surface(source, 2, 3, first, coords.data(), 1);
    colmesh_source_add_surface(source, 0, 5, first, coords.data(), 2);  // vertices only
    colmesh_source_add_surface(source, -1, -3, first, coords.data(), 3);
    colmesh_source_add_surface(source, 1, 70001 - 8, wide, coords.data() + 3 * 8, 4);
    ASSERT_EQ(source->tris.size(), 3u);
    ASSERT_EQ(source->verts.size(), 70001u);
    const ColMeshTriangle& t1 = source->tris[1];
    EXPECT_EQ(t1.surface, 1);
    // index is the triangle's position within its surface, so the second triangle of surface 1 has
    // index 1.
    EXPECT_EQ(t1.index, 1);
    EXPECT_EQ(t1.vert0, 4u);
    EXPECT_EQ(t1.vert2, 6u);
    EXPECT_EQ(source->tris[2].surface, 4);
    EXPECT_EQ(source->tris[2].index, 0);

    ColMesh* mesh = colmesh_build(source);
    colmesh_source_free(source);  // the mesh keeps its own copy
    EXPECT_EQ(mesh->tris[2].vert0, 40000u);
    EXPECT_EQ(mesh->tris[2].vert2, 70000u);
    // A ray down through the wide-index triangle (which faces +y) reports surface 4.
    const Line3 ray{{0, 5, -0.5f}, {0, -10, 0}};
    const Xform3 place = placement({0, 0, 0});
    SweepHit hit;
    EXPECT_TRUE(colmesh_sweep(mesh, &ray, 0, &place, &hit));
    EXPECT_FLOAT_EQ(hit.time, 0.5f);
    EXPECT_EQ(hit.surface, 4);
    colmesh_free(mesh);
    // Both free functions accept null.
    colmesh_free(nullptr);
    colmesh_source_free(nullptr);
}

TEST(TriangleCrossing, EdgesThroughTheFace) {
    const Vec3 a[3] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
    struct Case {
        const char* name;
        Vec3 b[3];
        bool crosses;
    };
    // a lies in the z = 0 plane. The cases check b's edges passing through a's face or edge, edges
    // beside a, an edge stopping 0.1 above a's plane, and a b lying wholly in that plane.
    const Case cases[] = {
        {"edge through the face", {{0.5f, 0.5f, -1}, {0.5f, 0.5f, 1}, {3, 3, 1}}, true},
        {"edge through a's edge", {{1, 0, -1}, {1, 0, 1}, {1, -3, 0}}, true},
        {"edges beside the face", {{3, 3, -1}, {3, 3, 1}, {4, 4, 1}}, false},
        {"edge ends short of the plane", {{0.5f, 0.5f, 0.1f}, {0.5f, 0.5f, 1}, {0.6f, 0.5f, 2}}, false},
        {"all edges in a's plane", {{0.5f, 0.5f, 0}, {0.7f, 0.5f, 0}, {0.6f, 0.7f, 0}}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(triangle_crosses_triangle(a, c.b), c.crosses) << c.name;
    const Vec3 flat[3] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};  // zero area
    // A zero-area a reports no crossing even against the first case's b.
    EXPECT_FALSE(triangle_crosses_triangle(flat, cases[0].b));
}

TEST(ColMeshIntersects, CubesAgainstCubes) {
    ColMeshPtr cube = mesh_of(box_triangles({0, 0, 0}, {1, 1, 1}));
    ColMeshPtr small = mesh_of(box_triangles({0.4f, 0.4f, 0.4f}, {0.6f, 0.6f, 0.6f}));
    struct Case {
        const char* name;
        const ColMesh* mesh;
        Vec3 pos;
        bool hits;
    };
    // Only surfaces are compared, so a cube wholly inside another does not intersect it. Moved by
    // 0.5 in x, the small cube spans 0.9 to 1.1 and crosses the face at x = 1.
    const Case cases[] = {
        {"overlapping by half", cube.get(), {0.5f, 0.5f, 0.5f}, true},
        {"far apart", cube.get(), {10, 0, 0}, false},
        {"wholly inside", small.get(), {0, 0, 0}, false},
        {"poking through a face", small.get(), {0.5f, 0, 0}, true},
    };
    for (const Case& c : cases) {
        const Xform3 place = placement(c.pos);
        EXPECT_EQ(colmesh_intersects(c.mesh, cube.get(), &place), c.hits) << c.name;
    }
    ColMeshPtr empty = mesh_of({});
    const Xform3 still = placement({0, 0, 0});
    // An empty mesh on either side gives no intersection.
    EXPECT_FALSE(colmesh_intersects(empty.get(), cube.get(), &still));
    EXPECT_FALSE(colmesh_intersects(cube.get(), empty.get(), &still));
}

}  // namespace
