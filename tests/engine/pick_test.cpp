#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "engine/ColTree.h"
#include "engine/Mesh.h"
#include "engine/Pick.h"
#include "engine/Pivot.h"
#include "engine/Surface.h"
#include "engine/support/scene_world.h"

using namespace kestrel;

namespace {

using PickTest = SceneWorldTest;

TEST_F(PickTest, NearestSphereWinsAndAMissKeepsTheOtherValues) {
    auto near_ball = Ball(0, 0, 0, 1);
    auto far_ball = Ball(0, 0, 5, 1);
    EXPECT_EQ(TPick::LinePick(0, 0, -10, 0, 0, 20, 0), near_ball);
    EXPECT_FLOAT_EQ(TPick::PickedTime(), 0.45f);  // touches at z = -1 of -10..10
    EXPECT_NEAR(TPick::PickedZ(), -1, 1e-5);
    EXPECT_NEAR(TPick::PickedNZ(), -1, 1e-5);
    EXPECT_EQ(TPick::PickedSurface(), nullptr);
    EXPECT_EQ(TPick::PickedTriangle(), 0);

    // A swept sphere of radius 0.5 touches half a unit earlier.
    EXPECT_EQ(TPick::LinePick(0, 0, -10, 0, 0, 20, 0.5f), near_ball);
    EXPECT_FLOAT_EQ(TPick::PickedTime(), 8.5f / 20);
    EXPECT_NEAR(TPick::PickedZ(), -1, 1e-5);  // the point on the surface, not the sphere's centre

    EXPECT_EQ(TPick::LinePick(10, 0, -10, 0, 0, 20, 0), nullptr);
    EXPECT_EQ(TPick::PickedEntity(), nullptr);
    EXPECT_EQ(TPick::PickedTime(), 1.0f);
    EXPECT_NEAR(TPick::PickedZ(), -1, 1e-5);
    EXPECT_NEAR(TPick::PickedNZ(), -1, 1e-5);
}

TEST_F(PickTest, EqualDistanceGoesToTheLaterEntity) {
    Ball(0, 0, 0, 1);
    auto later = Ball(0, 0, 0, 1);
    EXPECT_EQ(TPick::LinePick(0, 0, -10, 0, 0, 20, 0), later);
}

TEST_F(PickTest, WhichTargetsAreTested) {
    struct Case {
        const char* what;
        std::function<std::shared_ptr<TEntity>()> make;
        bool picked;
        float time;  // of the ray (0, 0, -10) -> (0, 0, 10)
    };
    const std::vector<Case> cases = {
        {"hidden", [] { auto b = Ball(0, 0, 0, 1); b->HideEntity(); return b; }, false, 0},
        {"hidden parent",
         [] {
             auto p = TPivot::CreatePivot(nullptr);
             auto b = Ball(0, 0, 0, 1);
             b->EntityParent(p, 1);
             p->HideEntity();
             return b;
         },
         false, 0},
        {"pivot by polygons", [] { auto b = Ball(0, 0, 0, 1); b->EntityPickMode(2, 0); return b; }, false, 0},
        {"unknown mode", [] { auto b = Ball(0, 0, 0, 1); b->EntityPickMode(7, 0); return b; }, false, 0},
        // The default box -1..1 turned 45 degrees about y: its corner faces the ray.
        {"pivot box turned with it",
         [] {
             auto b = Ball(0, 0, 0, 1);
             b->EntityPickMode(3, 0);
             b->RotateEntity(0, 45, 0, 0);
             return b;
         },
         true, (10 - std::sqrt(2.0f)) / 20},
        {"box moved with its entity",
         [] {
             auto b = Ball(0, 0, 3, 1);
             b->EntityPickMode(3, 0);
             b->EntityBox(-1, -1, 1, 2, 2, 1);  // z 1..2 of the entity: world 4..5
             return b;
         },
         true, 14.0f / 20},
        {"mesh by sphere",
         [] {
             auto m = Floor(-5, 1);  // the floor lies far from the ray; the sphere does not
             m->EntityRadius(2, 0);
             m->EntityPickMode(1, 0);
             return m;
         },
         true, 8.0f / 20},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Empty();
        auto e = k.make();
        auto got = TPick::LinePick(0, 0, -10, 0, 0, 20, 0);
        EXPECT_EQ(got, k.picked ? e : nullptr);
        if (k.picked) {
            EXPECT_NEAR(TPick::PickedTime(), k.time, 1e-5);
        }
    }
    // A mesh picked as a sphere still gets its collision mesh.
    Empty();
    auto m = Floor(-5, 1);
    m->EntityPickMode(1, 0);
    TPick::LinePick(0, 0, -10, 0, 0, 20, 0);
    EXPECT_NE(m->col_tree->c_col_tree, nullptr);
}

TEST_F(PickTest, PolygonHitsNameSurfaceAndTriangle) {
    auto m = TMesh::CreateMesh();
    // Surface 1: a floor at y = 0 over x 0..2; surface 2: two squares at y = 1, the second over
    // x 4..6 (triangles 2 and 3 of that surface).
    AddQuad(*m->CreateSurface(), 0, 0, 0, 0, 0, 2, 2, 0, 0);
    auto second = m->CreateSurface();
    AddQuad(*second, 8, 1, 0, 0, 0, 2, 2, 0, 0);
    AddQuad(*second, 4, 1, 0, 0, 0, 2, 2, 0, 0);
    m->EntityPickMode(2, 0);
    m->PositionEntity(0, 0, 5, 0);  // moved along z: the mesh's z is mirrored the engine's way

    EXPECT_EQ(TPick::LinePick(5.5f, 10, 5.2f, 0, -20, 0, 0), m);
    EXPECT_EQ(TPick::PickedSurface(), second);
    EXPECT_EQ(TPick::PickedTriangle(), 2);  // (o, o + u, o + v) holds x 4..5.x near z = o.z
    EXPECT_NEAR(TPick::PickedY(), 1, 1e-5);
    EXPECT_NEAR(TPick::PickedZ(), 5.2f, 1e-5);
    EXPECT_NEAR(TPick::PickedNY(), 1, 1e-5);
    EXPECT_NEAR(TPick::PickedTime(), 9.0f / 20, 1e-6);

    EXPECT_EQ(TPick::LinePick(1, 10, 6.5f, 0, -20, 0, 0), m);
    EXPECT_EQ(TPick::PickedSurface(), m->GetSurface(1));
    EXPECT_EQ(TPick::PickedTriangle(), 1);
    // z 0..2 of the mesh lies at world z 5..7, not -5..-7.
    EXPECT_EQ(TPick::LinePick(1, 10, -6, 0, -20, 0, 0), nullptr);

    // The next pick after a geometry change sees the new geometry.
    m->ScaleMesh(1, 3, 1);
    EXPECT_EQ(TPick::LinePick(5.5f, 10, 5.2f, 0, -20, 0, 0), m);
    EXPECT_NEAR(TPick::PickedY(), 3, 1e-5);
}

TEST_F(PickTest, EntityPickLooksAlongTheEntityZAxis) {
    auto target = Ball(5, 0, 0, 1);
    auto looker = Pivot(0, 0, 0);
    looker->RotateEntity(0, -90, 0, 0);  // faces +x
    EXPECT_EQ(looker->EntityPick(10), target);
    EXPECT_NEAR(TPick::PickedX(), 4, 1e-4);
    EXPECT_NEAR(TPick::PickedTime(), 0.4f, 1e-5);
    EXPECT_EQ(looker->EntityPick(3), nullptr);  // too short
    EXPECT_EQ(looker->LinePick(5, 5, 0, 0, -10, 0, 0), target);
}

TEST_F(PickTest, EntityVisibleLeavesTheLastPickAlone) {
    auto a = Pivot(0, 0, -10);
    auto b = Ball(0, 0, 10, 1);
    EXPECT_EQ(TPick::LinePick(0, 0, 20, 0, 0, -20, 0), b);
    const float time = TPick::PickedTime(), z = TPick::PickedZ();

    EXPECT_EQ(a->EntityVisible(a, b), 1);  // b itself is met first
    auto wall = Ball(0, 0, 0, 2);
    EXPECT_EQ(TPick::EntityVisible(a, b), 0);
    wall->HideEntity();
    EXPECT_EQ(TPick::EntityVisible(a, b), 1);
    EXPECT_EQ(TPick::PickedEntity(), b);
    EXPECT_EQ(TPick::PickedTime(), time);
    EXPECT_EQ(TPick::PickedZ(), z);
}

}  // namespace
