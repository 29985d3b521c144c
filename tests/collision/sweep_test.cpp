/*
 * Checks the sweep primitives for sphere against triangle, sphere, box and edge: their hit times,
 * normals, and the rule that an earlier record stays. It also checks sweephit_update's acceptance
 * rules, colmesh_sweep's choice of surface and triangle, and how sweep_by_method applies a
 * placement for each method. Times are fractions of a line's direction, so time 1 is the end of
 * the move.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "collision/sweep.h"
#include "collision/sweep_state.h"
#include "collision/support/mesh_helpers.h"

using namespace kestrel;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

void expect_vec_near(Vec3 got, Vec3 want, float tol, const char* what) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.z, want.z, tol) << what;
}

// The direction is b - a, so time 1 lands exactly on b.
Line3 from_to(Vec3 a, Vec3 b) { return {a, b - a}; }

enum class Kind { Triangle, Sphere, Box, Edge };

// Triangle: corners a, b, c. Sphere: centre a, radius b.x. Box: min a, max b. Edge: a -> b with
// face normal c (the inward edge normal follows from them).
struct PrimitiveCase {
    const char* name;
    Kind kind;
    Line3 line;
    float r;
    Vec3 a, b, c;
    bool hits;
    float time;
    Vec3 normal;
};

// Sends a case to its primitive. For an edge, the inward normal is normalize(c × (b - a)). With c
// = (0,0,1) and b - a = (2,0,0), this gives (0,1,0).
bool run(const PrimitiveCase& c, SweepHit* hit) {
    switch (c.kind) {
        case Kind::Triangle: return sweep_sphere_triangle(hit, &c.line, c.r, c.a, c.b, c.c);
        case Kind::Sphere: return sweep_sphere_sphere(hit, &c.line, c.r, c.a, c.b.x);
        case Kind::Box: {
            const Box3 box{c.a, c.b};
            return sweep_sphere_box(hit, &c.line, c.r, &box);
        }
        case Kind::Edge: {
            const Vec3 m = vec3_normalize(vec3_cross(c.c, c.b - c.a));
            return sweep_sphere_edge(hit, c.a, c.b, c.c, m, &c.line, c.r);
        }
    }
    return false;
}

TEST(SweepPrimitives, TimesAndNormals) {
    const Vec3 p0{-1, -1, 0}, p1{1, -1, 0}, p2{0, 1, 0};  // faces +z
    const Vec3 lo{-1, -1, -1}, hi{1, 1, 1};
    // The component of a unit normal at 45 degrees.
    const float h = std::sqrt(0.5f);
    // Worked values. A ray from z = 5 moving -10 meets z = 0 at 0.5. A unit sphere meets it at z =
    // 1, at 0.4. For the corner, the centre passes sqrt(0.5) sideways from (1,-1,0), so it touches
    // at height sqrt(0.5): (5 - 0.7071)/10 = 0.42929. A start 0.0005 inside gives a small negative
    // time that is still accepted, while 0.002 inside is rejected. The "zero-area" corners all lie
    // on y = -1. Two unit spheres touch at x = 2, at 3/10 = 0.3.
    const PrimitiveCase cases[] = {
        {"ray onto the face", Kind::Triangle, from_to({0, 0, 5}, {0, 0, -5}), 0, p0, p1, p2, true, 0.5f, {0, 0, 1}},
        {"ray onto the back", Kind::Triangle, from_to({0, 0, -5}, {0, 0, 5}), 0, p0, p1, p2, false, 0, {}},
        {"ray onto an edge line", Kind::Triangle, from_to({0, -1, 5}, {0, -1, -5}), 0, p0, p1, p2, true, 0.5f, {0, 0, 1}},
        {"ray just outside", Kind::Triangle, from_to({0, -1.001f, 5}, {0, -1.001f, -5}), 0, p0, p1, p2, false, 0, {}},
        {"sphere onto the face", Kind::Triangle, from_to({0, 0, 5}, {0, 0, -5}), 1, p0, p1, p2, true, 0.4f, {0, 0, 1}},
        {"sphere beside", Kind::Triangle, from_to({3, 0, 5}, {3, 0, -5}), 1, p0, p1, p2, false, 0, {}},
        {"sphere onto a corner", Kind::Triangle, from_to({1.5f, -1.5f, 5}, {1.5f, -1.5f, -5}), 1, p0, p1, p2, true,
         0.42929f, {0.5f, -0.5f, h}},
        {"sphere onto an edge", Kind::Triangle, from_to({0, -4, 3}, {0, 0, -1}), 1, p0, p1, p2, true, 0.57322f,
         {0, -h, h}},
        {"starting 0.0005 too close", Kind::Triangle, from_to({0, 0, 0.9995f}, {0, 0, -5}), 1, p0, p1, p2, true,
         -0.0005f / 5.9995f, {0, 0, 1}},
        {"starting 0.002 too close", Kind::Triangle, from_to({0, 0, 0.998f}, {0, 0, -5}), 1, p0, p1, p2, false, 0, {}},
        {"zero-area triangle", Kind::Triangle, from_to({0, 0, 5}, {0, 0, -5}), 1, p0, p1, {3, -1, 0}, false, 0, {}},

        {"sphere onto sphere", Kind::Sphere, from_to({5, 0, 0}, {-5, 0, 0}), 1, {0, 0, 0}, {1, 0, 0}, {}, true, 0.3f,
         {1, 0, 0}},
        {"sphere past sphere", Kind::Sphere, from_to({5, 3, 0}, {-5, 3, 0}), 1, {0, 0, 0}, {1, 0, 0}, {}, false, 0, {}},
        {"zero-length line", Kind::Sphere, from_to({1, 0, 0}, {1, 0, 0}), 1, {0, 0, 0}, {1, 0, 0}, {}, false, 0, {}},

        {"ray onto the top face", Kind::Box, from_to({0, 0, 5}, {0, 0, -5}), 0, lo, hi, {}, true, 0.4f, {0, 0, 1}},
        {"sphere onto the +x face", Kind::Box, from_to({5, 0, 0}, {-5, 0, 0}), 0.5f, lo, hi, {}, true, 0.35f,
         {1, 0, 0}},
        {"sphere onto an edge", Kind::Box, from_to({3, 3, 0}, {-3, -3, 0}), 1, lo, hi, {}, true, 0.21548f, {h, h, 0}},
        {"ray past the box", Kind::Box, from_to({1.5f, 0, 5}, {1.5f, 0, -5}), 0, lo, hi, {}, false, 0, {}},
        {"ray along the diagonal: the later face wins the tie", Kind::Box, from_to({3, 3, 0}, {-3, -3, 0}), 0, lo, hi,
         {}, true, 1.0f / 3, {0, 1, 0}},

        {"edge side", Kind::Edge, from_to({1, -3, 0}, {1, 3, 0}), 1, {0, 0, 0}, {2, 0, 0}, {0, 0, 1}, true, 1.0f / 3,
         {0, -1, 0}},
        {"edge start corner", Kind::Edge, from_to({-3, -3, 0}, {3, 3, 0}), 1, {0, 0, 0}, {2, 0, 0}, {0, 0, 1}, true,
         0.38215f, {-h, -h, 0}},
        {"beyond the edge end", Kind::Edge, from_to({3, -3, 0}, {3, 3, 0}), 1, {0, 0, 0}, {2, 0, 0}, {0, 0, 1}, false,
         0, {}},
        {"along the edge", Kind::Edge, from_to({-5, 0, 0.5f}, {5, 0, 0.5f}), 1, {0, 0, 0}, {2, 0, 0}, {0, 0, 1},
         false, 0, {}},
    };
    for (const PrimitiveCase& c : cases) {
        SweepHit hit;
        const bool got = run(c, &hit);
        EXPECT_EQ(got, c.hits) << c.name;
        if (c.hits) {
            EXPECT_NEAR(hit.time, c.time, 1e-5f) << c.name;
            expect_vec_near(hit.normal, c.normal, 1e-4f, c.name);
        } else {
            // A miss leaves the record at its defaults: time 1 and a zero normal.
            EXPECT_EQ(hit.time, 1.0f) << c.name;
            EXPECT_EQ(vec3_length(hit.normal), 0.0f) << c.name;
        }
        // A record already earlier than the target is never replaced.
        SweepHit early;
        // A record set 0.01 before the hit (or at 0 for a miss) must not be replaced.
        early.time = c.hits ? c.time - 0.01f : 0.0f;
        EXPECT_FALSE(run(c, &early)) << c.name;
    }
}

TEST(SweepAcceptance, TimeDirectionAndStartTolerance) {
    // Moving -z with length 5, so the normal (0,0,1) faces against the motion.
    const Line3 line{{0, 0, 0}, {0, 0, -5}};
    struct Case {
        const char* name;
        float recorded, t;
        Vec3 n;
        bool accepted;
    };
    // Acceptance needs a time no later than the recorded one (ties go to the newer test), a normal
    // facing against the motion, and finite values.
    const Case cases[] = {
        {"earlier", 1.0f, 0.5f, {0, 0, 1}, true},
        {"equal time: the later test wins", 0.5f, 0.5f, {0, 0, 1}, true},
        {"later", 0.5f, 0.6f, {0, 0, 1}, false},
        {"moving along the surface", 1.0f, 0.5f, {1, 0, 0}, false},
        {"moving out of the surface", 1.0f, 0.5f, {0, 0, -1}, false},
        {"0.0005 behind the start", 1.0f, -0.0001f, {0, 0, 1}, true},
        {"0.005 behind the start", 1.0f, -0.001f, {0, 0, 1}, false},
        {"no time", 1.0f, kNaN, {0, 0, 1}, false},
        {"no normal", 1.0f, 0.5f, {kNaN, 0, 1}, false},
    };
    for (const Case& c : cases) {
        SweepHit hit;
        hit.time = c.recorded;
        EXPECT_EQ(sweephit_update(&hit, &line, c.t, c.n), c.accepted) << c.name;
        // A rejected update leaves the recorded time untouched.
        EXPECT_EQ(hit.time, c.accepted ? c.t : c.recorded) << c.name;
    }
    SweepHit* made = sweephit_new();
    // sweephit_new starts at time 1 with surface and triangle 0.
    EXPECT_EQ(made->time, 1.0f);
    EXPECT_EQ(made->surface, 0);
    EXPECT_EQ(made->triangle, 0);
    sweephit_free(made);
    sweephit_free(nullptr);
}

TEST(SweepMesh, ReportsTheLaterOfEqualTrianglesAndKeepsItOnNonMeshHits) {
    const Tri face{Vec3{-1, -1, 0}, Vec3{1, -1, 0}, Vec3{0, 1, 0}};
    const Tri other{Vec3{5, -1, 0}, Vec3{7, -1, 0}, Vec3{6, 1, 0}};
    // Surface 2 repeats surface 1's first triangle after an unrelated one.
    ColMeshPtr mesh = mesh_of_surfaces({{face}, {other, face}});
    const Xform3 place = placement({0, 0, 0});
    const Line3 ray = from_to({0, 0, 5}, {0, 0, -5});
    SweepHit hit;
    ASSERT_TRUE(colmesh_sweep(mesh.get(), &ray, 0, &place, &hit));
    EXPECT_FLOAT_EQ(hit.time, 0.5f);
    EXPECT_EQ(hit.surface, 2);
    EXPECT_EQ(hit.triangle, 1);

    // A nearer sphere takes time and normal, not surface and triangle.
    SweepState* state = sweepstate_new(&ray.origin, &ray.origin, &ray.origin);
    // The target is a sphere of radius 1 with an empty box. Only sweep_by_method reads this state.
    sweepstate_set_target(state, 1, 0, 0, 0, 0, 0, 0);
    const Xform3 sphere_place = placement({0, 0, 2});
    // The sphere sits at z = 2 with radius 1, so a ray from z = 5 moving -10 reaches z = 3 at 0.2.
    ASSERT_TRUE(sweep_by_method(&ray, 0, &sphere_place, nullptr, 1, &hit, state));
    EXPECT_FLOAT_EQ(hit.time, 0.2f);
    EXPECT_EQ(hit.surface, 2);
    EXPECT_EQ(hit.triangle, 1);
    sweepstate_free(state);

    // Placed 2 below, the same mesh is met later; a mesh without triangles is never met.
    const Xform3 lowered = placement({0, 0, -2});
    SweepHit second;
    // Lowered by 2, the face lies at z = -2 and is met at 7/10.
    EXPECT_TRUE(colmesh_sweep(mesh.get(), &ray, 0, &lowered, &second));
    EXPECT_FLOAT_EQ(second.time, 0.7f);
    ColMeshPtr empty = mesh_of({});
    SweepHit none;
    EXPECT_FALSE(colmesh_sweep(empty.get(), &ray, 1, &place, &none));
}

TEST(SweepByMethod, FollowsThePlacementPerMethod) {
    ColMeshPtr triangle = mesh_of({Tri{Vec3{-1, -1, 0}, Vec3{1, -1, 0}, Vec3{0, 1, 0}}});
    const Mat3 unit{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const Mat3 doubled{{2, 0, 0}, {0, 2, 0}, {0, 0, 2}};
    const Mat3 turned{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}};  // local z runs along world x
    const Mat3 flat{{1, 0, 0}, {0, 0, 0}, {0, 0, 1}};
    const Line3 down = from_to({0, 0, 5}, {0, 0, -5});
    const Line3 west = from_to({10, 0, 0}, {-10, 0, 0});
    struct Case {
        const char* name;
        int method;
        Xform3 place;
        Line3 line;
        float r;
        bool hits;
        float time;
        Vec3 normal;
    };
    // The sphere radius 1 and sweep radius 1 touch at x = 2: 8/20 = 0.4, with the matrix ignored.
    // The doubled triangle covers (1.2,-1.5), which the original does not. The box keeps z ±3 and
    // is met at 2/10. Turned, its local z spans world x ±3 at z = 1, met at 7/20 = 0.35. A flat
    // matrix, an unknown method or any NaN input gives no hit.
    const Case cases[] = {
        {"sphere, its radius unscaled", 1, {doubled, {0, 0, 0}}, west, 1, true, 0.4f, {1, 0, 0}},
        {"polygons, moved", 2, {unit, {0, 0, -2}}, down, 0, true, 0.7f, {0, 0, 1}},
        {"polygons, scaled", 2, {doubled, {0, 0, 0}}, from_to({1.2f, -1.5f, 5}, {1.2f, -1.5f, -5}), 0, true, 0.5f, {0, 0, 1}},
        {"polygons, singular", 2, {flat, {0, 0, 0}}, down, 0, false, 0, {}},
        {"box, its size unscaled", 3, {doubled, {0, 0, 0}}, down, 0, true, 0.2f, {0, 0, 1}},
        {"box, turned and moved", 3, {turned, {0, 0, 1}}, from_to({10, 0, 1}, {-10, 0, 1}), 0, true, 0.35f, {1, 0, 0}},
        {"box, singular", 3, {flat, {0, 0, 0}}, down, 0, false, 0, {}},
        {"unknown method", 4, {unit, {0, 0, 0}}, down, 1, false, 0, {}},
        {"non-finite line", 1, {unit, {0, 0, 0}}, from_to({kNaN, 0, 5}, {0, 0, -5}), 1, false, 0, {}},
        {"non-finite placement", 2, {unit, {0, kNaN, 0}}, down, 0, false, 0, {}},
        {"non-finite radius", 3, {unit, {0, 0, 0}}, down, kNaN, false, 0, {}},
    };
    SweepState* state = sweepstate_new(&down.origin, &down.origin, &down.origin);
    // The target used by methods 1 and 3 is a unit sphere and the box (-1,-1,-3)–(1,1,3).
    sweepstate_set_target(state, 1, -1, -1, -3, 1, 1, 3);
    for (const Case& c : cases) {
        SweepHit hit;
        EXPECT_EQ(sweep_by_method(&c.line, c.r, &c.place, triangle.get(), c.method, &hit, state), c.hits) << c.name;
        if (!c.hits) continue;
        EXPECT_NEAR(hit.time, c.time, 1e-5f) << c.name;
        expect_vec_near(hit.normal, c.normal, 1e-5f, c.name);
    }
    sweepstate_free(state);
}

}  // namespace

namespace {

// Rounding can put a later face's plane beyond a hit an earlier face just recorded (a ray through
// a box corner); the face hit stands and is reported.
TEST(SweepBox, EarlyEndKeepsAFaceAlreadyRecorded) {
    const Box3 box{{-0.421598852f, -0.640395761f, -0.451892197f}, {2.11411738f, 1.19039571f, 2.29155326f}};
    const Line3 ray{{5.67720413f, 1.44470501f, 1.39078808f}, {-7.12617397f, -0.508618593f, -3.68536043f}};
    SweepHit hit;
    // For these exact values the test needs a real hit: a time below 1 and a normal of unit
    // length.
    EXPECT_TRUE(sweep_sphere_box(&hit, &ray, 0, &box));
    EXPECT_LT(hit.time, 1.0f);
    EXPECT_NEAR(vec3_length(hit.normal), 1.0f, 1e-6f);
}

}  // namespace
