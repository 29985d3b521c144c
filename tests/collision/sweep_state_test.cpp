/*
 * Exercises the full move path: sweep state, collision test, response and results. Most cases go
 * through run_move against small fixture meshes. Other tests check the identity-radii placement
 * shortcut directly, the ten-step cancellation over terrain, and how pick_test writes or keeps its
 * contact results. The fixture builds its meshes for each test, and the other tests build their
 * own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "collision/collision_results.h"
#include "collision/sweep.h"
#include "collision/sweep_state.h"
#include "collision/temp_pool.h"
#include "collision/support/mesh_helpers.h"
#include "collision/support/move_driver.h"
#include "collision/support/terrain_fixture.h"

using namespace kestrel;

namespace {

void expect_vec_near(Vec3 got, Vec3 want, float tol, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.z, want.z, tol) << what;
}

// Quad a, b, c, d (wound so that (b - a) x (c - a) is its front) as two triangles.
std::vector<Tri> quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) { return {{a, b, c}, {a, c, d}}; }

// Joins two triangle lists, so several pieces become one surface when passed to mesh_of.
std::vector<Tri> operator+(std::vector<Tri> a, const std::vector<Tri>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class CollisionMoves : public ::testing::Test {
protected:
    // Floor y = 0 facing up; slope y = x / 2 facing up and back; walls x = 0 (facing +x, for z >= 0)
    // and z = 0 (facing +z, for x >= 0).
    ColMeshPtr floor = mesh_of({Tri{Vec3{-10, 0, 10}, Vec3{10, 0, 10}, Vec3{0, 0, -10}}});
    ColMeshPtr slope = mesh_of({Tri{Vec3{-20, -10, 20}, Vec3{20, 10, 20}, Vec3{0, 0, -20}}});
    std::vector<Tri> wall_x = quad({0, -10, 0}, {0, 10, 0}, {0, 10, 10}, {0, -10, 10});
    std::vector<Tri> wall_z = quad({0, -10, 0}, {10, -10, 0}, {10, 10, 0}, {0, 10, 0});
    std::vector<Tri> ground = quad({-10, 0, -10}, {-10, 0, 10}, {10, 0, 10}, {10, 0, -10});
    ColMeshPtr corner = mesh_of(wall_x + wall_z);
    ColMeshPtr room = mesh_of(wall_x + wall_z + ground);
    // Long floor under a ceiling that sinks 0.001 per unit of x: nearly parallel, facing down.
    ColMeshPtr wedge = mesh_of(quad({-10, 0, -50}, {-10, 0, 50}, {100, 0, 50}, {100, 0, -50}) +
                               std::vector<Tri>{{Vec3{-10, 2.06f, -50}, Vec3{100, 1.95f, 0}, Vec3{-10, 2.06f, 50}}});

    static MoveTarget polygons(const ColMesh* mesh, int response) {
        // Identity placement with method 2 (polygons) and the given response. The radius and box
        // keep their defaults, which the polygon method does not use.
        return {{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}}, mesh, 2, response};
    }
};

TEST_F(CollisionMoves, ResponsesEndWhereExpected) {
    struct Case {
        const char* name;
        Vec3 from, to, radii;
        MoveTarget target;
        size_t records;          // 0: no response ran, nothing is written
        Vec3 final_pos;
    };
    // Worked values: a unit sphere stops at y = 1.001, its radius plus 0.001. A y radius of 2
    // gives 2.002, which is the same gap scaled by 2. A zero x radius ends at 0.001, as a point
    // would, and a zero y radius still ends at 1.001.
    const Case cases[] = {
        {"stop on the floor", {0, 5, 0}, {0, -5, 0}, {1, 1, 1}, polygons(floor.get(), 1), 1, {0, 1.001f, 0}},
        {"slide along the floor", {0, 5, 0}, {3, -5, 0}, {1, 1, 1}, polygons(floor.get(), 2), 1, {3, 1.001f, 0}},
        {"vertical onto a slope slides down it", {0, 5, 0}, {0, -5, 0}, {1, 1, 1}, polygons(slope.get(), 2), 1,
         {-2.447661f, -0.104678f, 0}},
        {"vertical onto a slope under the horizontal limit stays", {0, 5, 0}, {0, -5, 0}, {1, 1, 1},
         polygons(slope.get(), 3), 1, {0, 1.119152f, 0}},
        {"any other response slides without limit", {0, 5, 0}, {0, -5, 0}, {1, 1, 1}, polygons(slope.get(), 7), 1,
         {-2.447661f, -0.104678f, 0}},
        {"horizontal into a slope climbs it", {-4, 1, 0}, {6, 1, 0}, {1, 1, 1}, polygons(slope.get(), 2), 1,
         {4.752339f, 3.495322f, 0}},
        {"horizontal into a slope climbs it under the limit", {-4, 1, 0}, {6, 1, 0}, {1, 1, 1},
         polygons(slope.get(), 3), 1, {4.752339f, 3.495322f, 0}},
        {"ellipsoid stops at its y radius", {0, 5, 0}, {0, -5, 0}, {1, 2, 1}, polygons(floor.get(), 1), 1,
         {0, 2.002f, 0}},
        {"zero x radius moves as a point", {0, 5, 0}, {0, -5, 0}, {0, 1, 0}, polygons(floor.get(), 1), 1,
         {0, 0.001f, 0}},
        {"zero y radius stays a sphere", {0, 5, 0}, {0, -5, 0}, {1, 0, 1}, polygons(floor.get(), 1), 1,
         {0, 1.001f, 0}},
        {"no contact", {0, 5, 0}, {0, 3, 0}, {1, 1, 1}, polygons(floor.get(), 2), 0, {}},
        {"into a corner slides along the crease", {3, 0, 4}, {-2, 3, -1}, {1, 1, 1}, polygons(corner.get(), 2), 2,
         {1.001f, 3, 1.001f}},
        {"a nearly parallel plane closing the gap cancels", {0, 1.2f, 0}, {60, -0.2f, 0}, {1, 1, 1},
         polygons(wedge.get(), 2), 2, {0, 1.2f, 0}},
        {"a third plane behind the slide stops it", {3, 3, 4}, {-2, -2, -1}, {1, 1, 1}, polygons(room.get(), 2), 3,
         {1.001f, 1.001f, 1.001f}},
    };
    for (const Case& c : cases) {
        // Sentinel value: if a case runs no response, it must leave it untouched.
        collision_results.final_pos = {-7, -7, -7};
        const MoveOutcome out = run_move(c.from, c.to, c.radii, {c.target});
        EXPECT_EQ(out.records.size(), c.records) << c.name;
        if (c.records == 0) {
            EXPECT_FALSE(out.final_pos) << c.name;
            EXPECT_EQ(collision_results.final_pos.x, -7) << c.name;
            continue;
        }
        ASSERT_TRUE(out.final_pos) << c.name;
        // Slides and climbs pass through several float steps, hence the loose 2e-4 tolerance.
        expect_vec_near(*out.final_pos, c.final_pos, 2e-4f, c.name);
    }
}

TEST_F(CollisionMoves, RecordsContactInWorldSpaceAndNormalInScaledSpace) {
    const MoveOutcome out = run_move({0, 4, 0}, {3, -6, 0}, {1, 2, 1}, {polygons(floor.get(), 2)});
    ASSERT_EQ(out.records.size(), 1u);
    const MoveRecord& r = out.records[0];
    // Scaled: from y = 2 to y = -3; the unit sphere meets y = 0 at t = 0.2.
    EXPECT_NEAR(r.time, 0.2f, 1e-6f);
    expect_vec_near(r.normal, {0, 1, 0}, 1e-6f, "normal");
    // The contact point is reported in world space: x = 3 × 0.2 = 0.6, on the plane y = 0.
    expect_vec_near(r.contact, {0.6f, 0, 0}, 1e-5f, "contact");
    EXPECT_EQ(r.surface, 1);
    // The floor mesh is a single triangle, so this is triangle 0 of surface 1.
    EXPECT_EQ(r.triangle, 0);
}

TEST_F(CollisionMoves, EqualRadiiUseThePlacementUnchanged) {
    const Vec3 from{0, 5, 0}, to{0, -5, 0}, radii{1, 1, 1};
    SweepState* state = sweepstate_new(&to, &from, &radii);
    // With all radii equal, the y scale and unscale come out exactly 1.
    EXPECT_EQ(state->y_scale, 1.0f);
    EXPECT_EQ(state->y_unscale, 1.0f);
    // Take the pool counter now, so the test can count how many transforms the call takes.
    const uint32_t used = geometry_temp_pool.xform_count;
    const MoveTarget t = polygons(floor.get(), 1);
    SweepHit hit;
    EXPECT_TRUE(collision_test(state, &hit, &t.place, t.mesh, 2));
    EXPECT_EQ(geometry_temp_pool.xform_count, used + 1);  // the inverse only: no composed placement
    sweepstate_free(state);
}

// Long moves over rough ground: some need ten response steps, and those are cancelled.
TEST(CollisionRespond, TenStepsCancelTheMove) {
    // The start points sit at x 10–14 and z 45.5–49.5. The longest move adds 20 to x and subtracts
    // 10 from z, so it ends at x 34 at most and z 35.5 at least, inside the 60-cell grid.
    ColMeshPtr ground(terrain_mesh(60));
    const MoveTarget target{{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}}, ground.get(), 2, 2};
    int cancelled = 0;
    for (int z = 45; z < 50; ++z)
        for (int x = 10; x < 15; ++x)
            for (float len : {10.0f, 20.0f})
                for (float drop : {3.0f, 8.0f})
                    for (float side : {0.0f, -0.5f}) {
                        // Start 1.3 above the terrain at this point, so the unit sphere begins
                        // clear of the ground beneath it.
                        const Vec3 from{float(x), terrain_height(float(x), z + 0.5f) + 1.3f, z + 0.5f};
                        const Vec3 to{from.x + len, from.y - drop, from.z + len * side};
                        const MoveOutcome out = run_move(from, to, {1, 1, 1}, {target});
                        // A move never makes more than ten records. Exactly ten means it was
                        // cancelled, and then the final position must equal the start with zero
                        // tolerance.
                        ASSERT_LE(out.records.size(), 10u);
                        if (out.records.size() < 10) continue;
                        ++cancelled;
                        ASSERT_TRUE(out.final_pos);
                        expect_vec_near(*out.final_pos, from, 0, "cancelled move");
                    }
    // At least one of the 5 × 5 × 2 × 2 × 2 = 200 moves must reach the cap, so the cancel path is
    // actually run.
    EXPECT_GT(cancelled, 0);
}

TEST(PickTest, WritesTheContactOnTheSurfaceAndKeepsResultsOnAMiss) {
    // Surface 2's first triangle has all three corners equal and so has no area. Its second
    // triangle lies on z = 0 and covers the origin, which is why hits report surface 2, triangle
    // 1.
    ColMeshPtr mesh = mesh_of_surfaces({{Tri{Vec3{5, 5, 0}, Vec3{6, 5, 0}, Vec3{5, 6, 0}}},
                                        {Tri{Vec3{9, 9, 9}, Vec3{9, 9, 9}, Vec3{9, 9, 9}},
                                         Tri{Vec3{-1, -1, 0}, Vec3{1, -1, 0}, Vec3{0, 1, 0}}}});
    const Vec3 zero{0, 0, 0};
    // pick_test takes its line and radius as arguments, so the state is built from zeros.
    SweepState* state = sweepstate_new(&zero, &zero, &zero);
    const Xform3 place = placement({0, 0, 0});
    struct Case {
        const char* name;
        Line3 line;
        float radius;
        bool hits;
        float time;
        Vec3 contact;
    };
    // The ray falls from z = 5 by 20 and meets z = 0 at 5/20 = 0.25. The unit sphere touches at z
    // = 1, at 4/20 = 0.2, with the contact directly under its centre. The third line comes from
    // behind the face, so it misses and the second case's results remain.
    const Case cases[] = {
        {"ray at a quarter", {{0, 0, 5}, {0, 0, -20}}, 0, true, 0.25f, {0, 0, 0}},
        {"sphere, contact on the face", {{0.5f, 0, 5}, {0, 0, -20}}, 1, true, 0.2f, {0.5f, 0, 0}},
        {"miss keeps the last results", {{0, 0, -5}, {0, 0, 20}}, 0, false, 0.2f, {0.5f, 0, 0}},
    };
    for (const Case& c : cases) {
        SweepHit hit;
        EXPECT_EQ(pick_test(state, &c.line, c.radius, &hit, &place, mesh.get(), 2), c.hits) << c.name;
        EXPECT_NEAR(contact_time(), c.time, 1e-6f) << c.name;
        expect_vec_near({contact_x(), contact_y(), contact_z()}, c.contact, 1e-5f, c.name);
        // The normal must be exactly (0,0,1) in every case, including the miss, where it is left
        // over from before.
        expect_vec_near({contact_normal_x(), contact_normal_y(), contact_normal_z()}, {0, 0, 1}, 0, c.name);
        EXPECT_EQ(contact_surface(), 2) << c.name;
        EXPECT_EQ(contact_triangle(), 1) << c.name;
    }
    sweepstate_free(state);
}

}  // namespace
