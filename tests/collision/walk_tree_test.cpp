/*
 * Checks the packed walk tree that a ColMesh carries, then sweeps through it.
 * expect_sound_walk_tree starts at node 0 with an unbounded box and decodes each child's quantized
 * box. It recurses through inner nodes down to packet nodes. There it compares every lane with the
 * mesh's leaf order and counts how often each position appears. The first test runs that check on
 * meshes chosen for awkward geometry (flat, huge, non-finite, tiny, empty) and bounds the tree's
 * size; the second shows that non-finite triangles neither get hit nor hide a good one.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "collision/colmesh.h"
#include "collision/sweep.h"
#include "collision/walk_tree.h"
#include "collision/support/mesh_helpers.h"
#include "collision/support/terrain_fixture.h"

using namespace kestrel;

namespace {

// Non-finite vertices are planted in the test meshes, and unused or unhittable lanes must hold NaN
// in every coordinate.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Only triangles whose three vertices are all finite belong in the tree; any other triangle must
// appear in no lane.
bool finite_triangle(const ColMesh& mesh, uint32_t t) {
    const ColMeshTriangle& tri = mesh.tris[t];
    return vec3_finite(mesh.verts[tri.vert0]) && vec3_finite(mesh.verts[tri.vert1]) &&
           vec3_finite(mesh.verts[tri.vert2]);
}

// Walks the tree as the sweep walk reads it (child boxes decoded with the same float arithmetic)
// and checks: every child box holds what lies below it; every triangle with finite vertices sits
// in exactly one packet lane, at its leaf-order position, with its vertices, surface and index;
// packets are met in leaf order; no other lane holds a number.
void expect_sound_walk_tree(const ColMesh& mesh) {
    const WalkTree& tree = mesh.walk;
    // Lane count per leaf-order position; the final loop demands exactly 1 for finite triangles
    // and 0 otherwise, so both duplicates and omissions show up.
    std::vector<int> seen(mesh.leaf_tris.size(), 0);
    // Starting at -1 lets position 0 pass the strictly-greater test; int64 keeps the comparison
    // with uint32 positions from wrapping.
    int64_t last_position = -1;
    const auto holds = [](float lo, float hi, float x) { return lo <= x && x <= hi; };
    // Checks the subtree below node `n`; every vertex below must lie in `box` (the node's own).
    const auto visit = [&](auto&& self, uint32_t n, const Box3& box) -> void {
        ASSERT_LT(n, tree.nodes.size());
        const WalkNode& node = tree.nodes[n];
        // Every node must have at least one child and no more than the walk width.
        ASSERT_GE(node.count, 1);
        ASSERT_LE(node.count, kWalkWidth);
        for (int c = 0; c < node.count; ++c) {
            Box3 child;
            float* lo[3] = {&child.min.x, &child.min.y, &child.min.z};
            float* hi[3] = {&child.max.x, &child.max.y, &child.max.z};
            // Rows 0-2 of q hold child c's minimum and rows 3-5 its maximum; e.g. origin 2, q 4
            // and scale 0.5 decode to 4.
            for (int a = 0; a < 3; ++a) {
                *lo[a] = node.origin[a] + float(node.q[a][c]) * node.scale[a];
                *hi[a] = node.origin[a] + float(node.q[3 + a][c]) * node.scale[a];
            }
            // For inner nodes, first + c indexes child nodes; for packet nodes it indexes packets.
            if (!node.packets) {
                self(self, node.first + uint32_t(c), child);
                continue;
            }
            ASSERT_LT(node.first + c, tree.packets.size());
            const TriPacket& p = tree.packets[node.first + uint32_t(c)];
            EXPECT_GT(int64_t(p.first), last_position) << "packets out of leaf order";
            last_position = p.first;
            for (uint32_t lane = 0; lane < 4; ++lane) {
                const bool used = lane < p.count;
                const uint32_t position = p.first + lane;
                const bool hittable = used && finite_triangle(mesh, mesh.leaf_tris[position]);
                for (int k = 0; k < 3; ++k) {
                    const Vec3 v{p.v[k][0][lane], p.v[k][1][lane], p.v[k][2][lane]};
                    if (!hittable) {
                        EXPECT_TRUE(std::isnan(v.x) && std::isnan(v.y) && std::isnan(v.z));
                        continue;
                    }
                    const ColMeshTriangle& tri = mesh.tris[mesh.leaf_tris[position]];
                    const Vec3 want = mesh.verts[k == 0 ? tri.vert0 : k == 1 ? tri.vert1 : tri.vert2];
                    EXPECT_TRUE(v.x == want.x && v.y == want.y && v.z == want.z);
                    // Each vertex must lie in its own packet's box and also in the parent box
                    // passed down, which is unbounded at the root.
                    EXPECT_TRUE(holds(child.min.x, child.max.x, v.x) && holds(child.min.y, child.max.y, v.y) &&
                                holds(child.min.z, child.max.z, v.z))
                        << "vertex outside its packet's box";
                    EXPECT_TRUE(holds(box.min.x, box.max.x, v.x) && holds(box.min.y, box.max.y, v.y) &&
                                holds(box.min.z, box.max.z, v.z))
                        << "vertex outside its node's box";
                }
                if (!hittable) continue;
                ++seen[position];
                const ColMeshTriangle& tri = mesh.tris[mesh.leaf_tris[position]];
                EXPECT_EQ(p.surface[lane], tri.surface);
                EXPECT_EQ(p.index[lane], tri.index);
            }
        }
    };
    // An empty tree is accepted only when the mesh has no finite triangle.
    if (tree.nodes.empty()) {
        for (uint32_t t = 0; t < mesh.tris.size(); ++t) EXPECT_FALSE(finite_triangle(mesh, t));
        return;
    }
    visit(visit, 0, Box3{{-kInf, -kInf, -kInf}, {kInf, kInf, kInf}});
    for (size_t position = 0; position < seen.size(); ++position)
        EXPECT_EQ(seen[position], finite_triangle(mesh, mesh.leaf_tris[position]) ? 1 : 0) << "position " << position;
}

TEST(WalkTree, HoldsEveryTriangleOnceInLeafOrderUnderBoxesThatBoundIt) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> unit(0, 1);
    const auto random_point = [&](float scale) { return Vec3{unit(rng), unit(rng), unit(rng)} * scale; };
    std::vector<Tri> soup, flat, huge, broken;
    for (int n = 0; n < 300; ++n) {
        soup.push_back({random_point(10), random_point(10), random_point(10)});
        // Every vertex at y = 7: the nodes' y extents are zero.
        flat.push_back({Vec3{float(n % 17), 7, float(n / 17)}, Vec3{float(n % 17), 7, float(n / 17) + 1},
                        Vec3{float(n % 17) + 1, 7, float(n / 17)}});
        // One vertex ranges over ±1.5e37 while the other two stay within 0..1, so node extents and
        // scales approach the float limit.
        huge.push_back({random_point(3e37f) - Vec3{1.5e37f, 1.5e37f, 1.5e37f}, random_point(1), random_point(1)});
        // Some vertices NaN or infinite, and whole leaves of them.
        Tri t{random_point(5), random_point(5), random_point(5)};
        if (n % 5 == 0) t[n % 3].x = kNaN;
        if (n % 7 == 0) t[(n + 1) % 3].z = -kInf;
        // Forty consecutive triangles each get an infinite vertex, so whole leaves may hold
        // nothing hittable.
        if (n >= 200 && n < 240) t[0].y = kInf;
        broken.push_back(t);
    }
    const std::vector<Tri> one{{Vec3{0, 0, 0}, Vec3{0, 0, 1}, Vec3{1, 0, 0}}};
    std::vector<Tri> all_nan(20, Tri{Vec3{kNaN, 0, 0}, Vec3{0, 0, 1}, Vec3{1, 0, 0}});
    const ColMeshPtr meshes[] = {ColMeshPtr(terrain_mesh(40)), mesh_of(soup), mesh_of(flat), mesh_of(huge),
                                 mesh_of(broken), mesh_of(one), mesh_of(std::vector<Tri>(soup.begin(), soup.begin() + 17)),
                                 mesh_of({}), mesh_of(all_nan)};
    for (const ColMeshPtr& mesh : meshes) {
        SCOPED_TRACE(testing::Message() << mesh->tris.size() << " triangles");
        expect_sound_walk_tree(*mesh);
    }
    // The empty mesh and the all-NaN mesh both build no nodes.
    EXPECT_TRUE(meshes[7]->walk.nodes.empty());
    EXPECT_TRUE(meshes[8]->walk.nodes.empty());

    // The tree needs fewer bytes than a box and a vertex copy per triangle did.
    const ColMesh& terrain = *meshes[0];
    const size_t bytes = terrain.walk.nodes.size() * sizeof(WalkNode) + terrain.walk.packets.size() * sizeof(TriPacket);
    // The bound is per triangle: a Box3, three Vec3 and two int32.
    EXPECT_LT(bytes, terrain.tris.size() * (sizeof(Box3) + 3 * sizeof(Vec3) + 2 * sizeof(int32_t)));
}

// Triangles with vertices that are not finite are never met, and do not hide the others.
TEST(WalkTree, SweepsPastTrianglesThatAreNotFinite) {
    const Tri good{Vec3{-1, 0, -1}, Vec3{-1, 0, 1}, Vec3{1, 0, -1}};
    std::vector<Tri> tris;
    for (int n = 0; n < 40; ++n) {
        Tri bad = good;
        // The bad vertex rotates over the three corners, alternating between NaN in x and infinity
        // in y.
        bad[n % 3] = n % 2 ? Vec3{kNaN, 0, 0} : Vec3{0, kInf, 0};
        tris.push_back(bad);
    }
    // The good triangle lands at input position 20, between 20 bad triangles before it and 20
    // after.
    tris.insert(tris.begin() + 20, good);
    ColMeshPtr mesh = mesh_of(tris);
    const Xform3 place = placement({0, 0, 0});
    for (float r : {0.0f, 0.25f}) {
        const Line3 down{{-0.5f, 3, -0.5f}, {0, -6, 0}};
        SweepHit hit;
        ASSERT_TRUE(colmesh_sweep(mesh.get(), &down, r, &place, &hit)) << "r " << r;
        // The centre starts at y 3 and moves by -6, so the sphere meets y 0 when the centre
        // reaches y r: r 0.25 gives t = 2.75 / 6. The point (-0.5, -0.5) lies inside the good
        // triangle.
        EXPECT_FLOAT_EQ(hit.time, (3 - r) / 6) << "r " << r;
        EXPECT_EQ(hit.triangle, 20);
    }
}

}  // namespace
