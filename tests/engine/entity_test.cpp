// Entity hierarchy and transforms: placement, angles, pointing, space conversion,
// re-parenting, child queries, list order, freeing and copying.

#include <any>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Entity.h"
#include "engine/Global.h"
#include "engine/Matrix.h"
#include "engine/Pivot.h"
#include "support/entity_world.h"

using namespace kestrel;

namespace {

using EntityPtr = std::shared_ptr<TEntity>;
using Vec = std::array<float, 3>;

constexpr float kTol = 1e-3f;

// Each call makes a new pivot; with the default null parent it sits at the root. The free test
// counts world_entities, so each pivot made here is in that list.
EntityPtr Pivot(const EntityPtr& parent = nullptr) { return TPivot::CreatePivot(parent); }

// Flag 0 reads parent-relative values and flag 1 reads world values. Both return z in API sign,
// even though the engine stores z negated.
Vec Local(const EntityPtr& e) { return {e->EntityX(0), e->EntityY(0), e->EntityZ(0)}; }
Vec World(const EntityPtr& e) { return {e->EntityX(1), e->EntityY(1), e->EntityZ(1)}; }
// TFormPoint, TFormVector and TFormNormal share one static result. Read it before the next TForm
// call overwrites it.
Vec Formed() { return {TEntity::TFormedX(), TEntity::TFormedY(), TEntity::TFormedZ()}; }

void ExpectVec(const Vec& got, const Vec& want, const std::string& what, float tol = kTol) {
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], tol) << what << " axis " << i;
}

// The world matrix every node of the subtree would get from a full rebuild of its locals.
void ExpectMatricesRebuilt(const EntityPtr& e, const std::string& what) {
    // RebuildMat writes into e->mat in place, so the old world matrix is copied first. A node
    // whose cached matrix differs from what a rebuild of its locals gives then fails. The
    // recursion covers the whole subtree.
    const TMatrix before = *e->mat;
    e->RebuildMat();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_NEAR(e->mat->grid[r][c], before.grid[r][c], kTol) << what;
    for (const auto& child : e->child_list) ExpectMatricesRebuilt(child, what + "/child");
}

class EntityTest : public EntityWorldTest {};

// Placement setters with and without parents; the parent is at the origin, unturned,
// unless the case moves it.
TEST_F(EntityTest, PlacementLocalAndGlobal) {
    // act gets the parent even in unparented cases; p is always made. local and world are the
    // expected positions after act.
    struct Case {
        const char* what;
        bool parented;
        std::function<void(TEntity& parent, TEntity& e)> act;
        Vec local, world;
    };
    // In "global position under moved parent", world 1 minus parent x 10 gives local -9. Under the
    // turned, scaled parent, world (5,0,1) is (0,0,1) from the parent, which is local +x under yaw
    // 90. Dividing by scale 2 gives 0.5. In "global translate keeps the parent's scale", the
    // global step is not divided by the parent's scale: local 1 shows as world 2.
    const std::vector<Case> cases = {
        {"position, no parent", false, [](TEntity&, TEntity& e) { e.PositionEntity(1, 2, 3, 0); },
         {1, 2, 3}, {1, 2, 3}},
        {"global position, no parent", false, [](TEntity&, TEntity& e) { e.PositionEntity(1, 2, 3, 1); },
         {1, 2, 3}, {1, 2, 3}},
        {"position under moved parent", true,
         [](TEntity& p, TEntity& e) { p.PositionEntity(10, 0, 0, 0); e.PositionEntity(1, 2, 3, 0); },
         {1, 2, 3}, {11, 2, 3}},
        {"global position under moved parent", true,
         [](TEntity& p, TEntity& e) { p.PositionEntity(10, 0, 0, 0); e.PositionEntity(1, 2, 3, 1); },
         {-9, 2, 3}, {1, 2, 3}},
        {"position under turned parent", true,
         [](TEntity& p, TEntity& e) {
             p.RotateEntity(0, 90, 0, 0);
             p.PositionEntity(5, 0, 0, 0);
             e.PositionEntity(1, 0, 0, 0);
         },
         {1, 0, 0}, {5, 0, 1}},
        {"global position under turned, scaled parent", true,
         [](TEntity& p, TEntity& e) {
             p.RotateEntity(0, 90, 0, 0);
             p.ScaleEntity(2, 2, 2, 0);
             p.PositionEntity(5, 0, 0, 0);
             e.PositionEntity(5, 0, 1, 1);
         },
         {0.5f, 0, 0}, {5, 0, 1}},
        {"global translate under turned parent", true,
         [](TEntity& p, TEntity& e) {
             p.RotateEntity(0, 90, 0, 0);
             p.PositionEntity(5, 0, 0, 0);
             e.TranslateEntity(1, 0, 0, 1);
         },
         {0, 0, -1}, {6, 0, 0}},
        {"local translate under turned parent", true,
         [](TEntity& p, TEntity& e) {
             p.RotateEntity(0, 90, 0, 0);
             p.PositionEntity(5, 0, 0, 0);
             e.TranslateEntity(1, 0, 0, 0);
         },
         {1, 0, 0}, {5, 0, 1}},
        {"global translate keeps the parent's scale", true,
         [](TEntity& p, TEntity& e) { p.ScaleEntity(2, 2, 2, 0); e.TranslateEntity(1, 0, 0, 1); },
         {1, 0, 0}, {2, 0, 0}},
        {"move follows own axes", false,
         [](TEntity&, TEntity& e) { e.RotateEntity(0, 90, 0, 0); e.MoveEntity(0, 0, 1); },
         {-1, 0, 0}, {-1, 0, 0}},
        {"move ignores the parent's turn locally", true,
         [](TEntity& p, TEntity& e) { p.RotateEntity(0, 90, 0, 0); e.MoveEntity(0, 0, 1); },
         {0, 0, 1}, {-1, 0, 0}},
        {"parent scale carries the offset", true,
         [](TEntity& p, TEntity& e) { p.ScaleEntity(2, 2, 2, 0); e.PositionEntity(1, 0, 0, 0); },
         {1, 0, 0}, {2, 0, 0}},
    };
    // Each case builds a fresh parent and entity, so no case sees state left by another.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EntityPtr p = Pivot();
        EntityPtr e = Pivot(c.parented ? p : nullptr);
        c.act(*p, *e);
        ExpectVec(Local(e), c.local, "local");
        ExpectVec(World(e), c.world, "world");
        // pz keeps the local z with its sign flipped, so a local z of 3 is stored as -3.
        EXPECT_NEAR(e->pz, -c.local[2], kTol) << "z is stored negated";
        // Carrying the local origin from e to world goes through e's world matrix. This
        // cross-checks the matrix against the world getters.
        TEntity::TFormPoint(0, 0, 0, e, nullptr);
        ExpectVec(Formed(), c.world, "origin carried to world");
    }
}

TEST_F(EntityTest, AnglesReadBackLocalAndGlobal) {
    struct Case {
        const char* what;
        std::function<void(TEntity& parent, TEntity& e)> act;
        Vec local, world;  // pitch, yaw, roll
    };
    const std::vector<Case> cases = {
        {"pitch", [](TEntity&, TEntity& e) { e.RotateEntity(30, 0, 0, 0); }, {30, 0, 0}, {30, 0, 0}},
        {"yaw", [](TEntity&, TEntity& e) { e.RotateEntity(0, -90, 0, 0); }, {0, -90, 0}, {0, -90, 0}},
        {"roll", [](TEntity&, TEntity& e) { e.RotateEntity(0, 0, 45, 0); }, {0, 0, 45}, {0, 0, 45}},
        {"all three", [](TEntity&, TEntity& e) { e.RotateEntity(-20, 130, -60, 0); },
         {-20, 130, -60}, {-20, 130, -60}},
        {"straight down has world yaw and roll 0", [](TEntity&, TEntity& e) { e.RotateEntity(90, 0, 0, 0); },
         {90, 0, 0}, {90, 0, 0}},
        {"straight up", [](TEntity&, TEntity& e) { e.RotateEntity(-90, 0, 0, 0); }, {-90, 0, 0}, {-90, 0, 0}},
        {"turn adds locally, global flag ignored",
         [](TEntity&, TEntity& e) { e.RotateEntity(10, 20, 30, 0); e.TurnEntity(5, 5, 5, 1); },
         {15, 25, 35}, {15, 25, 35}},
        {"local yaw under turned parent",
         [](TEntity& p, TEntity& e) { p.RotateEntity(0, 30, 0, 0); e.RotateEntity(0, 20, 0, 0); },
         {0, 20, 0}, {0, 50, 0}},
        {"global yaw under turned parent",
         [](TEntity& p, TEntity& e) { p.RotateEntity(0, 30, 0, 0); e.RotateEntity(0, 20, 0, 1); },
         {0, -10, 0}, {0, 20, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EntityPtr p = Pivot();
        // e is always parented; the parent is only moved in the cases that turn it.
        EntityPtr e = Pivot(p);
        c.act(*p, *e);
        ExpectVec({e->EntityPitch(0), e->EntityYaw(0), e->EntityRoll(0)}, c.local, "local");
        ExpectVec({e->EntityPitch(1), e->EntityYaw(1), e->EntityRoll(1)}, c.world, "world");
        // rx holds the local pitch negated, so pitch 30 is stored as -30.
        EXPECT_NEAR(e->rx, -c.local[0], kTol) << "pitch is stored negated";
    }
}

// Undoing a zero scale flattens that axis to 0 instead of filling values with infinities.
TEST_F(EntityTest, ZeroScalesAndZeroNormalsStayFinite) {
    struct Case {
        const char* what;
        // Worked values for the flat parent. Global (7,4,5) minus the parent (3,0,0) is (4,4,5).
        // Dividing by scale (0,2,1) gives (0,2,5), and the zero-scale x becomes 0. Carried back
        // out, that is (3,4,5).
        std::function<Vec(TEntity& parent, TEntity& e)> act;  // parent scaled (0, 2, 1) at (3, 0, 0)
        Vec want;
    };
    const std::vector<Case> cases = {
        {"global position under a flat parent", [](TEntity&, TEntity& e) {
             e.PositionEntity(7, 4, 5, 1);
             return Local(e.shared_from_this());
         }, {0, 2, 5}},
        {"world position under a flat parent", [](TEntity&, TEntity& e) {
             e.PositionEntity(7, 4, 5, 1);
             return World(e.shared_from_this());
         }, {3, 4, 5}},
        {"global scale under a flat parent", [](TEntity&, TEntity& e) {
             // A global scale of 1 divides by the parent's scale: 1/0 becomes 0, then 1/2 and 1/1.
             e.ScaleEntity(1, 1, 1, 1);
             return Vec{e.sx, e.sy, e.sz};
         }, {0, 0.5f, 1}},
        {"point into a flat entity", [](TEntity& p, TEntity&) {
             // World (5,4,1) minus the origin (3,0,0) is (2,4,1). Divided by (0,2,1) that gives
             // (0,2,1). The vector case skips the translation and still lands on (0,2,1).
             TEntity::TFormPoint(5, 4, 1, nullptr, p.shared_from_this());
             return Formed();
         }, {0, 2, 1}},
        {"vector into a flat entity", [](TEntity& p, TEntity&) {
             TEntity::TFormVector(5, 4, 1, nullptr, p.shared_from_this());
             return Formed();
         }, {0, 2, 1}},
        {"zero-length normal", [](TEntity& p, TEntity&) {
             // A zero-length normal cannot be normalised, so the expected result is all zeros.
             TEntity::TFormNormal(0, 0, 0, p.shared_from_this(), nullptr);
             return Formed();
         }, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EntityPtr p = Pivot();
        p->PositionEntity(3, 0, 0, 0);
        p->ScaleEntity(0, 2, 1, 0);
        EntityPtr e = Pivot(p);
        ExpectVec(c.act(*p, *e), c.want, "result");
        // Every case also checks that the child's world matrix holds no infinity or NaN.
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) EXPECT_TRUE(std::isfinite(e->GetMatElement(r, k))) << r << "," << k;
    }
}

TEST_F(EntityTest, GetMatElementReadsTheWorldMatrix) {
    EntityPtr e = Pivot();
    e->PositionEntity(1, 2, 3, 0);
    e->ScaleEntity(4, 5, 6, 0);
    // Row 3 holds the translation with z negated, giving (1,2,-3). The diagonal holds the scale.
    // Indices outside 0..3 read as 0.
    const struct { int row, column; float want; } cases[] = {
        {3, 0, 1}, {3, 1, 2}, {3, 2, -3}, {3, 3, 1}, {0, 0, 4}, {1, 1, 5}, {2, 2, 6}, {0, 1, 0},
        {-1, 0, 0}, {4, 0, 0}, {0, -1, 0}, {0, 4, 0}};
    for (const auto& c : cases) EXPECT_EQ(e->GetMatElement(c.row, c.column), c.want) << c.row << "," << c.column;
}

TEST_F(EntityTest, NearZeroWorldPitchReadsExactlyZero) {
    EntityPtr e = Pivot();
    e->RotateEntity(0.00005f, 0, 0, 0);
    EXPECT_FLOAT_EQ(e->EntityPitch(0), 0.00005f);
    // Local pitch returns the stored 0.00005. The world pitch, read back from the matrix, comes
    // out exactly 0.
    EXPECT_EQ(e->EntityPitch(1), 0.0f);
}

TEST_F(EntityTest, GlobalScaleDividesByEveryAncestor) {
    EntityPtr g = Pivot();
    EntityPtr p = Pivot(g);
    EntityPtr e = Pivot(p);
    // The ancestors' scales multiply to (6,12,1.5). A global scale of 1 therefore leaves local
    // values of 1/6, 1/12 and 1/1.5. A local scale of 2 then gives world values of 12, 24 and 3.
    g->ScaleEntity(3, 3, 3, 0);
    p->ScaleEntity(2, 4, 0.5f, 0);
    e->ScaleEntity(1, 1, 1, 1);
    ExpectVec({e->EntityScaleX(0), e->EntityScaleY(0), e->EntityScaleZ(0)}, {1 / 6.0f, 1 / 12.0f, 1 / 1.5f}, "local");
    ExpectVec({e->EntityScaleX(1), e->EntityScaleY(1), e->EntityScaleZ(1)}, {1, 1, 1}, "world");
    e->ScaleEntity(2, 2, 2, 0);
    ExpectVec({e->EntityScaleX(1), e->EntityScaleY(1), e->EntityScaleZ(1)}, {12, 24, 3}, "world after local");
}

// PointEntity and DeltaYaw/DeltaPitch agree, and the deltas stay absolute once facing.
TEST_F(EntityTest, PointEntityAndDeltas) {
    // offset is the world step from e to the target. parent_yaw turns e's parent and roll is
    // passed to PointEntity. yaw and pitch are the expected world angles, for example: +x gives
    // yaw -90, and -y (below) gives pitch 90.
    struct Case {
        Vec offset;  // target minus entity, world
        float parent_yaw, roll;
        float yaw, pitch;
    };
    const std::vector<Case> cases = {
        {{0, 0, 5}, 0, 0, 0, 0},     {{5, 0, 0}, 0, 0, -90, 0},   {{-5, 0, 0}, 0, 0, 90, 0},
        {{3, 0, 3}, 0, 0, -45, 0},   {{0, -5, 0}, 0, 0, 0, 90},   {{0, 5, 5}, 0, 0, 0, -45},
        {{5, 0, 0}, 0, 25, -90, 0},  {{3, 0, 3}, 40, 0, -45, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset[0] << "," << c.offset[1] << "," << c.offset[2]
                                        << " parent yaw " << c.parent_yaw);
        EntityPtr p = Pivot();
        p->RotateEntity(0, c.parent_yaw, 0, 0);
        EntityPtr e = Pivot(p);
        // Placing e globally keeps its world position at (1,2,3) whatever the parent's yaw. The
        // target is a root pivot at that point plus the offset.
        e->PositionEntity(1, 2, 3, 1);
        EntityPtr t = Pivot();
        t->PositionEntity(1 + c.offset[0], 2 + c.offset[1], 3 + c.offset[2], 0);

        // The deltas give the absolute world heading to the target, not one relative to e's
        // current turn. The case with parent yaw 40 still expects -45.
        EXPECT_NEAR(e->DeltaYaw(t), c.yaw, kTol);
        EXPECT_NEAR(e->DeltaPitch(t), c.pitch, kTol);
        e->PointEntity(t, c.roll);
        EXPECT_NEAR(e->EntityYaw(1), c.yaw, kTol);
        EXPECT_NEAR(e->EntityPitch(1), c.pitch, kTol);
        EXPECT_NEAR(e->EntityRoll(1), c.roll, kTol);
        EXPECT_NEAR(e->DeltaYaw(t), c.yaw, kTol) << "delta is absolute, not 0 once facing";
        const float len = std::sqrt(c.offset[0] * c.offset[0] + c.offset[1] * c.offset[1] + c.offset[2] * c.offset[2]);
        EXPECT_NEAR(e->EntityDistance(t), len, kTol);
        // Squared distances run up to 50 here, so the float error grows with them and the
        // tolerance is widened.
        EXPECT_NEAR(e->EntityDistanceSquared0(t), len * len, 1e-2f);
    }
}

// Space conversion through a scaled, turned, nested pair of entities.
TEST_F(EntityTest, TFormRoundTripsAndRelations) {
    EntityPtr a = Pivot();
    a->PositionEntity(1, 2, 3, 0);
    // Each entity gets non-uniform scale, all three angles and an offset, so every matrix term
    // takes part in the round trips.
    a->RotateEntity(10, 20, 30, 0);
    a->ScaleEntity(2, 1, 0.5f, 0);
    EntityPtr b = Pivot(a);
    b->PositionEntity(-4, 5, 6, 0);
    b->RotateEntity(-30, 45, 60, 0);
    b->ScaleEntity(1, 3, 1, 0);

    // Carrying b's origin from b into a gives b's local position.
    TEntity::TFormPoint(0, 0, 0, b, a);
    ExpectVec(Formed(), {-4, 5, 6}, "child origin in parent space is its local position");

    const std::vector<Vec> points = {{0, 0, 0}, {1, 0, 0}, {3, -2, 7}, {-1, -1, -1}};
    for (const EntityPtr& space : {a, b}) {
        for (const Vec& v : points) {
            SCOPED_TRACE(testing::Message() << (space == a ? "a" : "b") << " point " << v[0] << "," << v[1] << "," << v[2]);
            // World into space and back must return the input. Formed is copied at once because
            // the next TForm call replaces it.
            TEntity::TFormPoint(v[0], v[1], v[2], nullptr, space);
            const Vec in = Formed();
            TEntity::TFormPoint(in[0], in[1], in[2], space, nullptr);
            ExpectVec(Formed(), v, "point round trip");

            TEntity::TFormVector(v[0], v[1], v[2], nullptr, space);
            const Vec vin = Formed();
            TEntity::TFormVector(vin[0], vin[1], vin[2], space, nullptr);
            ExpectVec(Formed(), v, "vector round trip");

            // A vector is the difference of the carried point and the carried origin.
            TEntity::TFormPoint(v[0], v[1], v[2], space, nullptr);
            const Vec pw = Formed();
            TEntity::TFormPoint(0, 0, 0, space, nullptr);
            const Vec ow = Formed();
            TEntity::TFormVector(v[0], v[1], v[2], space, nullptr);
            ExpectVec(Formed(), {pw[0] - ow[0], pw[1] - ow[1], pw[2] - ow[2]}, "vector ignores translation");

            if (v != Vec{0, 0, 0}) {
                // This still reads the world vector from the TFormVector call just made, before
                // TFormNormal replaces the shared result.
                const Vec vw = Formed();
                TEntity::TFormNormal(v[0], v[1], v[2], space, nullptr);
                const Vec n = Formed();
                const float len = std::sqrt(vw[0] * vw[0] + vw[1] * vw[1] + vw[2] * vw[2]);
                ExpectVec(n, {vw[0] / len, vw[1] / len, vw[2] / len}, "normal is the unit vector");
            }
        }
    }
}

TEST_F(EntityTest, TFormFollowsApiHandedness) {
    EntityPtr e = Pivot();
    e->PositionEntity(2, 0, 0, 0);
    // Under yaw 90, local +z maps to world -x and local +x maps to world +z. World (-1,0,0) is 3
    // units ahead of e at (2,0,0), so it reads (0,0,3) in e's space.
    e->RotateEntity(0, 90, 0, 0);  // faces -x
    TEntity::TFormPoint(0, 0, 1, e, nullptr);
    ExpectVec(Formed(), {1, 0, 0}, "one unit ahead");
    TEntity::TFormVector(1, 0, 0, e, nullptr);
    ExpectVec(Formed(), {0, 0, 1}, "its right is +z");
    TEntity::TFormPoint(-1, 0, 0, nullptr, e);
    ExpectVec(Formed(), {0, 0, 3}, "world point in its space");
}

TEST_F(EntityTest, EntityParentKeepsPlacementAsAsked) {
    struct Case {
        const char* what;
        bool to_p;          // else to the root
        bool start_under_p;  // start parented to p with global 0
        int global;
        Vec world;
        float world_yaw, world_scale;
    };
    // p: at (10, 0, 0), yaw 90, scale 2. e: world (1, 2, 3), yaw 30, with a child one unit ahead.
    const std::vector<Case> cases = {
        {"global keeps world placement", true, false, 1, {1, 2, 3}, 30, 1},
        {"local keeps old world values as locals", true, false, 0, {4, 4, 2}, 120, 2},
        {"to the root keeps world placement", false, true, 0, {4, 4, 2}, 120, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EntityPtr p = Pivot();
        p->RotateEntity(0, 90, 0, 0);
        p->ScaleEntity(2, 2, 2, 0);
        p->PositionEntity(10, 0, 0, 0);
        EntityPtr old_parent = Pivot();
        // The old parent is offset in y, so e's old locals (1,9,3) differ from its world values.
        // That separates "world values become locals" from "old locals kept".
        old_parent->PositionEntity(0, -7, 0, 0);
        EntityPtr e = Pivot(old_parent);
        e->PositionEntity(1, 2, 3, 1);
        e->RotateEntity(0, 30, 0, 1);
        EntityPtr child = Pivot(e);
        // The child sits one unit ahead of e. After the move its world position must match e's new
        // matrix, so the child's matrices must be refreshed too.
        child->PositionEntity(0, 0, 1, 0);
        // In the root case e is first moved under p with global 0, giving world (4,4,2). It then
        // leaves for the root.
        if (c.start_under_p) e->EntityParent(p, 0);

        e->EntityParent(c.to_p ? p : nullptr, c.global);

        EXPECT_EQ(e->GetParent(), c.to_p ? p : nullptr);
        EXPECT_EQ(old_parent->CountChildren(), 0);
        EXPECT_EQ(p->CountChildren(), c.to_p ? 1 : 0);
        ExpectVec(World(e), c.world, "world position");
        EXPECT_NEAR(e->EntityYaw(1), c.world_yaw, kTol);
        EXPECT_NEAR(e->EntityScaleX(1), c.world_scale, kTol);
        TEntity::TFormPoint(0, 0, 1, e, nullptr);
        ExpectVec(World(child), Formed(), "child follows");
    }
}

TEST_F(EntityTest, EntityParentRefusesCycles) {
    EntityPtr a = Pivot();
    EntityPtr b = Pivot(a);
    EntityPtr c = Pivot(b);
    b->PositionEntity(1, 0, 0, 0);
    const struct {
        EntityPtr e, new_parent;
    } cases[] = {{a, a}, {a, b}, {a, c}, {b, c}, {c, c}};
    for (const auto& k : cases) {
        k.e->EntityParent(k.new_parent, 1);
        EXPECT_EQ(a->GetParent(), nullptr);
        EXPECT_EQ(b->GetParent(), a);
        EXPECT_EQ(c->GetParent(), b);
        EXPECT_EQ(a->CountChildren() + b->CountChildren() + c->CountChildren(), 2);
        ExpectVec(World(c), {1, 0, 0}, "unchanged");
    }
}

TEST_F(EntityTest, ChildQueries) {
    EntityPtr root = Pivot();
    EntityPtr c1 = Pivot(root);
    EntityPtr g1 = Pivot(c1);
    EntityPtr c2 = Pivot(root);
    c1->NameEntity("one");
    g1->NameEntity("target");
    c2->NameEntity("target");

    EXPECT_EQ(root->CountChildren(), 2);
    // GetChild counts from 1. Index 0, negative indices and indices past the child count give
    // null.
    const struct { int n; EntityPtr want; } children[] = {{0, nullptr}, {1, c1}, {2, c2}, {3, nullptr}, {-1, nullptr}};
    for (const auto& k : children) EXPECT_EQ(root->GetChild(k.n), k.want) << "GetChild " << k.n;

    const struct { const char* name; EntityPtr want; } finds[] = {
        {"target", g1}, {"one", c1}, {"Target", nullptr}, {"", nullptr}};
    for (const auto& k : finds) EXPECT_EQ(root->FindChild(k.name), k.want) << "FindChild " << k.name;

    EXPECT_EQ(TEntity::CountAllChildren(root, 0), 3);
    EXPECT_EQ(TEntity::CountAllChildren(g1, 0), 0);
    const EntityPtr preorder[] = {nullptr, c1, g1, c2, nullptr};
    // The counter is passed by reference and counts nodes across the walk, so it restarts at 0
    // before each call. n is a 1-based preorder index over the descendants.
    for (int n = 1; n <= 4; ++n) {
        int counter = 0;
        EXPECT_EQ(root->GetChildFromAll(n, counter, nullptr), preorder[n]) << "descendant " << n;
    }
    int counter = 0;
    // When a start entity is passed, the walk covers that entity's subtree instead of root's.
    EXPECT_EQ(root->GetChildFromAll(1, counter, c1), g1) << "walks the given entity";
}

TEST_F(EntityTest, ListAddKeepsDrawOrder) {
    const int orders[] = {2, 5, 0, -1, 5, -1, 0};
    std::vector<EntityPtr> made;
    TList<TEntity> list;
    for (int o : orders) {
        EntityPtr e = Pivot();
        e->order = o;
        e->EntityListAdd(list);
        made.push_back(e);
    }
    // 5 (second), 5 (first), 2, 0 (first), 0 (second), -1 (first), -1 (second).
    const int want[] = {4, 1, 0, 2, 6, 3, 5};
    std::size_t i = 0;
    // The message prints i - 1 because i has already moved past the checked position.
    for (const auto& e : list) EXPECT_EQ(e, made[static_cast<std::size_t>(want[i++])]) << "position " << i - 1;
    EXPECT_EQ(i, made.size());
    for (const auto& e : made) {
        // any_cast on a pointer returns null if link holds another type. Dereferencing the link
        // must give back the same entity.
        const auto* link = std::any_cast<TList<TEntity>::Link>(&e->link);
        ASSERT_NE(link, nullptr) << "the entity keeps its link";
        EXPECT_EQ(**link, e);
    }
}

// Freeing one level of a three-level chain frees it and everything under it.
TEST_F(EntityTest, FreeEntityLeavesEveryListAndFreesTheSubtree) {
    for (int freed = 0; freed < 3; ++freed) {
        SCOPED_TRACE(testing::Message() << "freeing level " << freed);
        std::vector<EntityPtr> chain{Pivot()};
        for (int i = 1; i < 3; ++i) chain.push_back(Pivot(chain.back()));
        for (auto& e : chain) {
            // Type 4 puts each level into collision_type_lists[4], and the pick mode puts it into
            // pickable_entities. Freeing has to take every freed level out of each list.
            e->EntityType(4, 0);
            e->EntityPickMode(1, 0);
        }
        // weak_ptrs watch the levels without keeping them alive.
        std::vector<std::weak_ptr<TEntity>> watch(chain.begin(), chain.end());

        chain[static_cast<std::size_t>(freed)]->FreeEntity();
        EXPECT_EQ(chain[static_cast<std::size_t>(freed)]->mat, nullptr);
        EXPECT_EQ(chain[static_cast<std::size_t>(freed)]->brush, nullptr);
        EXPECT_FALSE(chain[static_cast<std::size_t>(freed)]->link.has_value());
        EXPECT_EQ(chain[static_cast<std::size_t>(freed)]->GetParent(), nullptr);
        // The levels above the freed one remain, so the freed index equals the count still listed.
        const std::size_t kept = static_cast<std::size_t>(freed);
        EXPECT_EQ(TGlobal::world_entities.Count(), kept);
        EXPECT_EQ(TGlobal::pickable_entities.Count(), kept);
        EXPECT_EQ(TGlobal::collision_type_lists[4]->Count(), kept);
        if (freed > 0) {
            EXPECT_EQ(chain[kept - 1]->CountChildren(), 0);
        }

        // This drops the test's own references to the freed levels. An expired watcher then shows
        // nothing else still holds them.
        chain.resize(kept);
        for (std::size_t i = kept; i < watch.size(); ++i) EXPECT_TRUE(watch[i].expired()) << "level " << i;
        // The world lists are cleared so the next level starts from empty counts.
        ResetWorld();
    }
}

TEST_F(EntityTest, FreeingEntitiesThatNameEachOtherReleasesThem) {
    EntityPtr a = Pivot();
    EntityPtr b = Pivot();
    // Each entity keeps a collision impact that names the other, forming a shared_ptr cycle. Both
    // can only expire if FreeEntity clears these impacts.
    for (auto [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
        auto hit = std::make_shared<TCollisionImpact>();
        hit->ent = to;
        from->collision.push_back(hit);
        from->no_collisions = 1;
    }
    std::weak_ptr<TEntity> wa = a, wb = b;
    a->FreeEntity();
    b->FreeEntity();
    a.reset();
    b.reset();
    EXPECT_TRUE(wa.expired());
    EXPECT_TRUE(wb.expired());
}

// Copies of a pivot subtree: class, settings, lists and world matrices.
TEST_F(EntityTest, CopyEntityBuildsCorrectWorldMatrices) {
    // The root pass has q null. The second pass copies under a parent that is moved and turned by
    // yaw 90.
    for (bool under_parent : {false, true}) {
        SCOPED_TRACE(under_parent ? "under a turned parent" : "at the root");
        EntityPtr s = Pivot();
        s->PositionEntity(1, 2, 3, 0);
        s->RotateEntity(0, 30, 0, 0);
        s->ScaleEntity(2, 2, 2, 0);
        s->NameEntity("s");
        s->EntityType(5, 0);
        s->EntityPickMode(2, 1);
        s->EntityOrder(3);
        // The source is hidden, yet the copy is expected to have hide 0. EntityPickMode's second
        // argument shows up in the copy as obscurer 1.
        s->HideEntity();
        EntityPtr c = Pivot(s);
        c->PositionEntity(0, 0, 4, 0);
        c->RotateEntity(20, 0, 0, 0);
        EntityPtr g = Pivot(c);
        g->PositionEntity(1, 0, 0, 0);
        EntityPtr q;
        if (under_parent) {
            q = Pivot();
            q->PositionEntity(-5, 0, 0, 0);
            q->RotateEntity(0, 90, 0, 0);
        }

        // CopyEntity returns a pivot, placed under q and entered in the world, collision-type and
        // pick lists like its source.
        EntityPtr copy = s->CopyEntity(q);
        ASSERT_NE(std::dynamic_pointer_cast<TPivot>(copy), nullptr);
        EXPECT_EQ(copy->GetParent(), q);
        EXPECT_EQ(copy->EntityClass(), "Pivot");
        EXPECT_EQ(copy->EntityName(), "s");
        EXPECT_EQ(copy->order, 3);
        EXPECT_EQ(copy->hide, 0);
        EXPECT_EQ(copy->GetEntityType(), 5);
        EXPECT_EQ(copy->pick_mode, 2);
        EXPECT_EQ(copy->obscurer, 1);
        EXPECT_TRUE(TGlobal::world_entities.Contains(copy.get()));
        EXPECT_TRUE(TGlobal::collision_type_lists[5]->Contains(copy.get()));
        EXPECT_TRUE(TGlobal::pickable_entities.Contains(copy.get()));
        EXPECT_EQ(TEntity::CountAllChildren(copy, 0), 2);
        // The copy has its own two descendants, and the source keeps its single child.
        EXPECT_EQ(s->CountChildren(), 1);

        ExpectMatricesRebuilt(copy, "copy");
        const EntityPtr sources[] = {s, c, g};
        // Each node has exactly one child, so GetChild(1) walks down the copied chain.
        const EntityPtr copies[] = {copy, copy->GetChild(1), copy->GetChild(1)->GetChild(1)};
        for (int i = 0; i < 3; ++i) {
            const Vec src = World(sources[i]);
            // Each copied node keeps its source's locals. Its world position must equal the
            // source's world position carried through q, which does nothing when q is null.
            TEntity::TFormPoint(src[0], src[1], src[2], q, nullptr);
            ExpectVec(World(copies[i]), Formed(), "copied node " + std::to_string(i));
        }
        ResetWorld();
    }
}

}  // namespace
