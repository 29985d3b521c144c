#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "collision/sweep.h"
#include "collision/support/mesh_helpers.h"
#include "collision/support/terrain_fixture.h"

namespace {

// Bounds, in the mesh's frame, of the sphere swept along the line (placed world space).
Box3 swept_bounds_in_mesh(const Line3& line, float r, const Xform3& place) {
    const Mat3& m = place.mat;
    const float det = mat3_det(m);
    const Vec3 c0 = vec3_cross(m.j, m.k) * (1 / det), c1 = vec3_cross(m.k, m.i) * (1 / det),
               c2 = vec3_cross(m.i, m.j) * (1 / det);
    const Mat3 inv{{c0.x, c1.x, c2.x}, {c0.y, c1.y, c2.y}, {c0.z, c1.z, c2.z}};
    const Xform3 to_mesh{inv, mat3_apply(inv, -place.pos)};
    const Vec3 o = line.origin, e = line.origin + line.direction;
    Box3 box = box3_empty();
    for (int c = 0; c < 8; ++c)
        box3_add(box, xform3_apply(to_mesh, {(c & 1) ? std::max(o.x, e.x) + r : std::min(o.x, e.x) - r,
                                             (c & 2) ? std::max(o.y, e.y) + r : std::min(o.y, e.y) - r,
                                             (c & 4) ? std::max(o.z, e.z) + r : std::min(o.z, e.z) - r}));
    return box;
}

// Every triangle near the swept sphere (its box overlaps the swept bounds), in leaf order, against
// one shared record: the walk without its tree.
SweepHit test_every_triangle(const ColMesh& mesh, const Line3& line, float r, const Xform3& place) {
    const Box3 near = swept_bounds_in_mesh(line, r, place);
    SweepHit hit;
    for (const ColMeshNode* leaf : mesh.leaves)
        for (uint32_t index : leaf->tris) {
            const ColMeshTriangle& tri = mesh.tris[index];
            const Vec3 v[3] = {mesh.verts[tri.vert0], mesh.verts[tri.vert1], mesh.verts[tri.vert2]};
            Box3 box = box3_empty();
            for (const Vec3& p : v) box3_add(box, p);
            if (!box3_overlaps(box, near)) continue;
            if (sweep_sphere_triangle(&hit, &line, r, xform3_apply(place, v[0]), xform3_apply(place, v[1]),
                                      xform3_apply(place, v[2]))) {
                hit.surface = tri.surface;
                hit.triangle = tri.index;
            }
        }
    return hit;
}

Mat3 turn_and_scale(float yaw_deg, float pitch_deg, Vec3 scale) {
    const float y = yaw_deg * 3.14159265f / 180, p = pitch_deg * 3.14159265f / 180;
    const Vec3 i{std::cos(y), 0, -std::sin(y)};
    const Vec3 j{0, std::cos(p), std::sin(p)};
    const Vec3 j2 = vec3_normalize(j - i * vec3_dot(i, j));
    const Vec3 k = vec3_cross(i, j2);
    return {i * scale.x, j2 * scale.y, k * scale.z};
}

// The box-tree walk skips only triangles that cannot change the record: it finds the same time,
// normal and triangle as testing every triangle near the swept sphere directly.
TEST(ColMeshWalk, MatchesTestingEveryTriangle) {
    ColMeshPtr terrain(terrain_mesh(40));
    const Xform3 placements[] = {
        placement({0, 0, 0}),
        placement({-20, 3, 5}, turn_and_scale(30, 10, {1, 1, 1})),
        placement({5, -2, -30}, turn_and_scale(-70, 25, {2, 0.5f, 1.5f})),
    };
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<float> unit(0, 1);
    int hits = 0, runs = 0;
    for (const Xform3& place : placements) {
        for (int n = 0; n < 400; ++n) {
            // Long slanted rays through the ground, lines that stay above it, and short moves that
            // start just above it (local frame).
            const float r = n % 3 == 0 ? 0.0f : n % 3 == 1 ? 0.3f : 1.5f;
            Vec3 a{unit(rng) * 40, 0, unit(rng) * 40}, b;
            switch (n % 4) {
                case 0:
                case 1:
                    a.y = kTerrainMaxHeight + r + unit(rng) * 4;
                    b = {a.x + (unit(rng) - 0.5f) * 60, -kTerrainMaxHeight - unit(rng) * 20, a.z + (unit(rng) - 0.5f) * 60};
                    break;
                case 2:
                    a.y = kTerrainMaxHeight + r + 0.1f;
                    b = {unit(rng) * 40, a.y + unit(rng), unit(rng) * 40};
                    break;
                default:
                    a.y = terrain_height(a.x, a.z) + r + unit(rng) * 0.3f;
                    b = a + Vec3{unit(rng) - 0.5f, -unit(rng), unit(rng) - 0.5f};
            }
            const Vec3 wa = xform3_apply(place, a);
            const Line3 line{wa, xform3_apply(place, b) - wa};
            const SweepHit direct = test_every_triangle(*terrain, line, r, place);
            SweepHit walked;
            const bool hit = colmesh_sweep(terrain.get(), &line, r, &place, &walked);
            ++runs;
            ASSERT_EQ(hit, direct.time < 1.0f) << "run " << runs;
            EXPECT_EQ(walked.time, direct.time) << "run " << runs;
            EXPECT_TRUE(walked.normal.x == direct.normal.x && walked.normal.y == direct.normal.y &&
                        walked.normal.z == direct.normal.z) << "run " << runs;
            EXPECT_EQ(walked.triangle, direct.triangle) << "run " << runs;
            hits += hit;
        }
    }
    EXPECT_GT(hits, runs / 2);
}

}  // namespace
