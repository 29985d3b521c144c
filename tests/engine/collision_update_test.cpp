#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/CollisionPair.h"
#include "engine/CollisionUpdate.h"
#include "engine/Global.h"
#include "engine/Mesh.h"
#include "engine/Pivot.h"
#include "engine/Surface.h"
#include "engine/support/scene_world.h"

using namespace kestrel;

namespace {

using CollisionUpdateTest = SceneWorldTest;

// A unit sphere of type 1 at `from` (its sweep starts there), moved to `to`.
std::shared_ptr<TPivot> Mover(const std::array<float, 3>& from, const std::array<float, 3>& to, float rx = 1,
                              float ry = 0) {
    auto p = TPivot::CreatePivot(nullptr);
    p->EntityRadius(rx, ry);
    p->PositionEntity(from[0], from[1], from[2], 0);
    p->EntityType(1, 0);
    p->PositionEntity(to[0], to[1], to[2], 0);
    return p;
}

TEST_F(CollisionUpdateTest, RulesAreOnePerTypePairAndTypesStayInRange) {
    TGlobal::Collisions(1, 2, 1, 1);
    TGlobal::Collisions(1, 3, 2, 2);
    TGlobal::Collisions(1, 2, 3, 2);
    TGlobal::Collisions(100, 2, 2, 2);
    TGlobal::Collisions(1, -1, 2, 2);
    std::vector<std::array<int, 4>> pairs;
    for (const auto& p : TGlobal::collision_pairs) pairs.push_back({p->src_type, p->des_type, p->col_method, p->response});
    EXPECT_EQ(pairs, (std::vector<std::array<int, 4>>{{1, 2, 3, 2}, {1, 3, 2, 2}}));
    TGlobal::ClearCollisions();
    EXPECT_TRUE(TGlobal::collision_pairs.IsEmpty());
}

TEST_F(CollisionUpdateTest, ResponsesAgainstAFloor) {
    struct Case {
        const char* what;
        int response;
        std::array<float, 3> from, to, radii, want;
    };
    const Case cases[] = {
        {"stop", 1, {0, 3, 0}, {3, 0, 0}, {1, 0}, {1.999f, 1.001f, 0}},
        {"slide", 2, {0, 3, 0}, {3, 0, 0}, {1, 0}, {3, 1.001f, 0}},
        {"limited slide", 3, {0, 3, 0}, {3, 0, 0}, {1, 0}, {3, 1.001f, 0}},
        {"ellipsoid stands on its y radius", 2, {0, 5, 0}, {3, 0, 0}, {1, 2}, {3, 2.002f, 0}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Empty();
        auto floor = Floor(0, 10);
        floor->EntityType(2, 0);
        TGlobal::Collisions(1, 2, 2, k.response);
        auto m = Mover(k.from, k.to, k.radii[0], k.radii[1]);
        UpdateCollisions();
        EXPECT_NEAR(m->EntityX(1), k.want[0], 2e-3);
        EXPECT_NEAR(m->EntityY(1), k.want[1], 2e-4);
        EXPECT_NEAR(m->EntityZ(1), k.want[2], 1e-4);
        ASSERT_GE(m->CountCollisions(), 1);
        EXPECT_EQ(m->CollisionEntity(1), floor);
        EXPECT_EQ(m->CollisionSurface(1), floor->GetSurface(1));
        EXPECT_NEAR(m->CollisionY(1), 0, 1e-4);
        EXPECT_NEAR(m->CollisionNY(1), 1, 1e-4);
        EXPECT_GT(m->CollisionTime(1), 0);
        EXPECT_LT(m->CollisionTime(1), 1);
        // The old position follows, so the next update without a move meets nothing.
        EXPECT_EQ(m->old_y, m->EntityY(1));
        UpdateCollisions();
        EXPECT_EQ(m->CountCollisions(), 0);
    }
}

// Response 3 keeps a vertical drop onto a slope where it lands; response 2 slides down it.
TEST_F(CollisionUpdateTest, LimitedSlideHoldsOnASlope) {
    for (int response : {2, 3}) {
        SCOPED_TRACE(response);
        Empty();
        auto slope = TMesh::CreateMesh();
        // Rises along +x at 45 degrees; faces up and back towards -x.
        AddQuad(*slope->CreateSurface(), -10, -10, -10, 0, 0, 20, 20, 20, 0);
        slope->EntityType(2, 0);
        TGlobal::Collisions(1, 2, 2, response);
        auto m = Mover({0, 3, 0}, {0, 0, 0});
        UpdateCollisions();
        if (response == 3) {
            EXPECT_NEAR(m->EntityX(1), 0, 1e-4);
            EXPECT_NEAR(m->EntityY(1), std::sqrt(2.0f) + 0.001f * std::sqrt(2.0f), 1e-3);
        } else {
            EXPECT_LT(m->EntityX(1), -0.5f);
        }
    }
}

TEST_F(CollisionUpdateTest, CornerSlidesAlongTheCrease) {
    auto walls = TMesh::CreateMesh();
    auto s = walls->CreateSurface();
    AddQuad(*s, -10, -10, 0, 0, 20, 0, 20, 0, 0);  // the plane z = 0, facing -z
    AddQuad(*s, 0, -10, -10, 0, 0, 20, 0, 20, 0);  // the plane x = 0, facing -x
    walls->EntityType(2, 0);
    TGlobal::Collisions(1, 2, 2, 2);
    auto m = Mover({-3, 0, -3}, {1, 2, 1});
    UpdateCollisions();
    EXPECT_NEAR(m->EntityX(1), -1.001f, 1e-3);
    EXPECT_NEAR(m->EntityZ(1), -1.001f, 1e-3);
    EXPECT_GT(m->EntityY(1), 1.0f);  // still travelling up the crease
    EXPECT_GE(m->CountCollisions(), 2);
}

TEST_F(CollisionUpdateTest, NearestContactPicksTheRuleResponse) {
    // Type 3 stops, type 2 slides; the ball of type 3 lies before the floor of type 2.
    auto floor = Floor(0, 10);
    floor->EntityType(2, 0);
    auto ball = TPivot::CreatePivot(nullptr);
    ball->PositionEntity(0, 4, 0, 0);
    ball->EntityType(3, 0);
    TGlobal::Collisions(1, 2, 2, 2);
    TGlobal::Collisions(1, 3, 1, 1);
    auto m = Mover({-4, 4, 0}, {4, 0, 0});
    UpdateCollisions();
    ASSERT_EQ(m->CountCollisions(), 1);
    EXPECT_EQ(m->CollisionEntity(1), ball);
    EXPECT_EQ(m->CollisionSurface(1), nullptr);  // a sphere has no surface
    EXPECT_EQ(m->CollisionTriangle(1), 0);
    EXPECT_LT(m->EntityX(1), -1.0f);  // stopped at the ball

    // A rule on the same pair of types changes the response in place.
    Empty();
    floor = Floor(0, 10);
    floor->EntityType(2, 0);
    TGlobal::Collisions(1, 2, 2, 1);
    m = Mover({0, 3, 0}, {3, 0, 0});
    TGlobal::Collisions(1, 2, 2, 2);
    UpdateCollisions();
    EXPECT_NEAR(m->EntityX(1), 3, 1e-4);
}

TEST_F(CollisionUpdateTest, WhoIsMovedAndWhoIsMet) {
    struct Case {
        const char* what;
        int records;  // the mover is stopped by the box only when it meets it
    };
    const Case cases[] = {
        {"hidden source", 0},
        {"unmoved source", 0},
        {"hidden target", 0},
        {"pivot under a polygon rule", 0},
        {"no rules", 0},
        {"same type never meets itself", 0},
        {"box of the target", 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Empty();
        const std::string what = k.what;
        auto target = TPivot::CreatePivot(nullptr);
        target->PositionEntity(0, 0, 5, 0);
        target->EntityType(2, 0);
        if (what != "no rules") TGlobal::Collisions(1, what == "same type never meets itself" ? 1 : 2,
                                                    what == "pivot under a polygon rule" ? 2 : 3, 1);
        if (what == "hidden target") target->HideEntity();
        auto m = Mover({0, 0, 0}, {0, 0, 10});
        if (what == "hidden source") m->HideEntity();
        if (what == "unmoved source") m->ResetEntity();
        m->collision.push_back(std::make_shared<TCollisionImpact>());  // left from an earlier update
        m->no_collisions = 1;
        const float z = m->EntityZ(1);
        UpdateCollisions();
        EXPECT_EQ(m->CountCollisions(), k.records);
        EXPECT_EQ(m->collision.size(), static_cast<std::size_t>(k.records));
        if (k.records == 0) {
            EXPECT_EQ(m->EntityZ(1), z);
        } else {
            EXPECT_NEAR(m->EntityZ(1), 5 - 1 - 1 - 0.001f, 1e-3);  // the box's face is at 4
        }
        if (what == "hidden source") {
            EXPECT_EQ(m->old_z, 0);  // keeps sweeping from where it was hidden
            m->ShowEntity();
            UpdateCollisions();
            EXPECT_NEAR(m->EntityZ(1), 2.999f, 1e-3);
        } else {
            EXPECT_EQ(m->old_z, m->EntityZ(1));
        }
    }
}

TEST_F(CollisionUpdateTest, ASourceMovedEarlierIsMetWhereItEnded) {
    // Two sources of type 1 under rule (1, 1): the first is stopped by the floor (type 2); the
    // second then meets the first at its corrected place.
    auto floor = Floor(0, 10);
    floor->EntityType(2, 0);
    TGlobal::Collisions(1, 2, 2, 1);
    TGlobal::Collisions(1, 1, 1, 1);
    auto first = Mover({0, 3, 0}, {0, -5, 0});
    auto second = Mover({0, 6, 0}, {0, 2.5f, 0});
    UpdateCollisions();
    EXPECT_NEAR(first->EntityY(1), 1.001f, 1e-4);
    ASSERT_EQ(second->CountCollisions(), 1);
    EXPECT_EQ(second->CollisionEntity(1), first);
    EXPECT_NEAR(second->EntityY(1), 3.002f, 1e-3);
    EXPECT_EQ(EntityMoved(second, nullptr), 0);
    second->TranslateEntity(0, 1, 0, 0);
    EXPECT_EQ(EntityMoved(second, nullptr), 1);
}

}  // namespace
