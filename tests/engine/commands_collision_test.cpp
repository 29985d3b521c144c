/*
 * Checks the collision and pick commands against the class functions they forward to. Rules go
 * into TGlobal::collision_pairs, one per type pair. Entity settings land on fields and on the
 * per-type lists. After UpdateWorld, the record commands read the same contacts as the entity's
 * own getters. Pick commands must leave the same ten Picked values as TPick's static functions,
 * and a miss resets only entity and time. Null and freed entities must return empty results and
 * leave the last pick as it was.
 */
#include "engine/CommandsCollision.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "engine/Camera.h"
#include "engine/CollisionPair.h"
#include "engine/CommandsScene.h"
#include "engine/Global.h"
#include "engine/Mesh.h"
#include "engine/Pick.h"
#include "engine/Pivot.h"
#include "engine/Surface.h"
#include "engine/Vector.h"
#include "support/command_rows.h"
#include "support/scene_world.h"

using namespace kestrel;

namespace {

using CollisionCommands = SceneWorldTest;
using PickCommands = SceneWorldTest;
using EntityPtr = std::shared_ptr<TEntity>;

// Reads the rules in stored order as (source type, target type, method, response).
std::vector<std::array<int, 4>> Pairs() {
    std::vector<std::array<int, 4>> pairs;
    for (const auto& p : TGlobal::collision_pairs)
        pairs.push_back({p->src_type, p->des_type, p->col_method, p->response});
    return pairs;
}

TEST_F(CollisionCommands, Rules) {
    EXPECT_EQ(Collisions(1, 2, 1, 1), 0);
    EXPECT_EQ(Collisions(1, 3, 2, 2), 0);
    EXPECT_EQ(Collisions(1, 2, 3, 2), 0);  // a known pair takes the new method and response
    // The third call replaced the (1, 2) rule in place, so it stays first and there are still two
    // rules.
    EXPECT_EQ(Pairs(), (std::vector<std::array<int, 4>>{{1, 2, 3, 2}, {1, 3, 2, 2}}));
    EXPECT_EQ(ClearCollisions(), 0);
    EXPECT_TRUE(TGlobal::collision_pairs.IsEmpty());
}

// Each row gets a fresh pivot with a child pivot.
TEST_F(CollisionCommands, Settings) {
    const std::vector<Row<EntityPtr>> rows = {
        {"EntityType/GetEntityType", [](const EntityPtr& e) {
             const EntityPtr child = e->GetChild(1);
             EXPECT_EQ(EntityType(e, 3), 0);  // not recursive by default
             EXPECT_EQ(GetEntityType(e), 3);
             EXPECT_EQ(GetEntityType(child), 0);
             // Setting type 3 adds the entity to that type's list. Re-typing to 4 recursively also
             // types the child and takes e out of list 3.
             EXPECT_TRUE(TGlobal::collision_type_lists[3]->Contains(e.get()));
             EXPECT_EQ(EntityType(e, 4, 1), 0);
             EXPECT_EQ(GetEntityType(child), 4);
             EXPECT_FALSE(TGlobal::collision_type_lists[3]->Contains(e.get()));
             EXPECT_EQ(EntityType(e, 100), 0);  // outside 0..99: ignored
             EXPECT_EQ(GetEntityType(e), 4);
         }},
        {"EntityRadius", [](const EntityPtr& e) {
             EXPECT_EQ(EntityRadius(e, 2), 0);  // y radius follows x
             EXPECT_EQ(e->radius_x, 2.0f);
             EXPECT_EQ(e->radius_y, 2.0f);
             EXPECT_EQ(EntityRadius(e, 2, 3), 0);
             EXPECT_EQ(e->radius_y, 3.0f);
         }},
        {"EntityBox", [](const EntityPtr& e) {
             EXPECT_EQ(EntityBox(e, 1, 2, 3, 4, 5, 6), 0);
             EXPECT_EQ((std::array<float, 6>{e->box_x, e->box_y, e->box_z, e->box_w, e->box_h, e->box_d}),
                       (std::array<float, 6>{1, 2, 3, 4, 5, 6}));
         }},
        {"ResetEntity", [](const EntityPtr& e) {
             e->EntityType(1, 0);
             // One update settles the old position. ResetEntity then makes the new place (5, 6, 7)
             // the old one and empties the records, so the next update sweeps no move.
             TGlobal::UpdateWorld(1);
             e->PositionEntity(5, 6, 7, 0);
             EXPECT_EQ(ResetEntity(e), 0);
             EXPECT_EQ((std::array<float, 3>{e->old_x, e->old_y, e->old_z}), (std::array<float, 3>{5, 6, 7}));
             EXPECT_EQ(e->CountCollisions(), 0);
         }},
    };
    RunRows<EntityPtr>(rows, [] {
        Empty();
        auto p = TPivot::CreatePivot(nullptr);
        TPivot::CreatePivot(p);
        return EntityPtr(p);
    });
}

// A unit sphere dropped onto a floor under a slide rule; the record commands read what the
// entity holds.
TEST_F(CollisionCommands, RecordsOfTheLastUpdate) {
    auto floor = Floor(0, 10);
    EntityType(floor, 2);
    Collisions(1, 2, 2, 2);
    auto ball = TPivot::CreatePivot(nullptr);
    PositionEntity(ball, 0, 3, 0);
    EntityRadius(ball, 1);
    EntityType(ball, 1);
    // The ball moves from y 3 to y -3 and crosses the floor at y 0. The slide rule leaves it
    // resting at 1.001, its radius of 1 plus a gap of 0.001, while x still reaches 2.
    PositionEntity(ball, 2, -3, 0);
    UpdateWorld(1);

    ASSERT_EQ(CountCollisions(ball), 1);
    EXPECT_NEAR(EntityY(ball, 1), 1.001f, 1e-4);
    EXPECT_NEAR(CollisionY(ball, 1), 0, 1e-4);  // the contact on the floor
    EXPECT_NEAR(CollisionNY(ball, 1), 1, 1e-5);
    EXPECT_GT(CollisionTime(ball, 1), 0.0f);
    EXPECT_LT(CollisionTime(ball, 1), 1.0f);
    EXPECT_EQ(CollisionEntity(ball, 1), floor);
    EXPECT_EQ(CollisionSurface(ball, 1), floor->GetSurface(1));
    // EntityCollided looks up the entity of the given type that was met; the floor is type 2 and
    // nothing of type 3 was touched.
    EXPECT_EQ(EntityCollided(ball, 2), floor);
    EXPECT_EQ(EntityCollided(floor, 1), ball);  // met by a mover of type 1
    EXPECT_EQ(EntityCollided(ball, 3), nullptr);
    for (int i : {1, 2}) {
        SCOPED_TRACE(i);  // record 1, and one beyond the records
        EXPECT_EQ(CollisionX(ball, i), ball->CollisionX(i));
        EXPECT_EQ(CollisionY(ball, i), ball->CollisionY(i));
        EXPECT_EQ(CollisionZ(ball, i), ball->CollisionZ(i));
        EXPECT_EQ(CollisionNX(ball, i), ball->CollisionNX(i));
        EXPECT_EQ(CollisionNY(ball, i), ball->CollisionNY(i));
        EXPECT_EQ(CollisionNZ(ball, i), ball->CollisionNZ(i));
        EXPECT_EQ(CollisionTime(ball, i), ball->CollisionTime(i));
        EXPECT_EQ(CollisionEntity(ball, i), ball->CollisionEntity(i));
        EXPECT_EQ(CollisionSurface(ball, i), ball->CollisionSurface(i));
        EXPECT_EQ(CollisionTriangle(ball, i), ball->CollisionTriangle(i));
    }
    // Records are numbered from 1, so both 0 and one past the count give null.
    EXPECT_EQ(CollisionEntity(ball, 2), nullptr);
    EXPECT_EQ(CollisionEntity(ball, 0), nullptr);

    // Cleared rules move nothing.
    ClearCollisions();
    PositionEntity(ball, 2, -3, 0);
    UpdateWorld(1);
    EXPECT_EQ(CountCollisions(ball), 0);
    // With no rules the move to y -3 passes through the floor unchanged and nothing is recorded.
    EXPECT_EQ(EntityY(ball, 1), -3.0f);
}

// The ten Picked values as the pick class holds them.
struct Picked {
    float x, y, z, nx, ny, nz, time;
    EntityPtr entity;
    std::shared_ptr<TSurface> surface;
    int triangle;
    // The defaulted equality compares all ten fields, so one EXPECT_EQ compares a whole pick
    // state.
    bool operator==(const Picked&) const = default;
};
// Reads the pick state through the commands; ByClass reads it through TPick. Equal results show
// the commands forward without changing values.
Picked ByCommands() {
    return {PickedX(),  PickedY(),    PickedZ(),      PickedNX(),      PickedNY(),
            PickedNZ(), PickedTime(), PickedEntity(), PickedSurface(), PickedTriangle()};
}
Picked ByClass() {
    return {TPick::PickedX(),      TPick::PickedY(),       TPick::PickedZ(),        TPick::PickedNX(),
            TPick::PickedNY(),     TPick::PickedNZ(),      TPick::PickedTime(),     TPick::PickedEntity(),
            TPick::PickedSurface(), TPick::PickedTriangle()};
}

TEST_F(PickCommands, EntityPickModeJoinsAndLeavesThePickables) {
    auto p = TPivot::CreatePivot(nullptr);
    // Pick mode 3 also sets obscurer to 1 by default and joins the pickable list; mode 0 with
    // obscurer 0 leaves the list.
    EXPECT_EQ(EntityPickMode(p, 3), 0);
    EXPECT_EQ(p->pick_mode, 3);
    EXPECT_EQ(p->obscurer, 1);
    EXPECT_TRUE(TGlobal::pickable_entities.Contains(p.get()));
    EXPECT_EQ(EntityPickMode(p, 0, 0), 0);
    EXPECT_EQ(p->obscurer, 0);
    EXPECT_FALSE(TGlobal::pickable_entities.Contains(p.get()));
}

// LinePick passes all seven values, the radius included: a line passing 1.3 from the centre of
// a unit ball misses it thin and hits it swept by a sphere of 0.5.
TEST_F(PickCommands, LinePickSweepsWithTheGivenRadius) {
    auto ball = Ball(0, 0, 0, 1);
    auto mesh = Floor(-5, 10);
    mesh->EntityPickMode(2, 1);

    // The line runs along z at x = 1.3, 0.3 beyond the unit radius, so a thin line misses it. A
    // sweep of 0.5 reaches out to 1.5 and hits.
    EXPECT_EQ(LinePick(1.3f, 0, -10, 0, 0, 20), nullptr);  // thin by default
    EXPECT_EQ(PickedTime(), 1.0f);
    EXPECT_EQ(LinePick(1.3f, 0, -10, 0, 0, 20, 0.5f), ball);
    const Picked by_command = ByCommands();
    EXPECT_EQ(by_command, ByClass());
    EXPECT_EQ(TPick::LinePick(1.3f, 0, -10, 0, 0, 20, 0.5f), ball);
    EXPECT_EQ(ByClass(), by_command);
    // The contact lies on the near side of the ball, which the line meets first coming from z =
    // -10.
    EXPECT_GT(PickedZ(), -1.0f);
    EXPECT_LT(PickedZ(), 0.0f);
    EXPECT_EQ(PickedSurface(), nullptr);

    // A polygon hit names the surface; a miss after it clears only entity and time.
    EXPECT_EQ(LinePick(3, 10, 3, 0, -20, 0), mesh);
    EXPECT_EQ(PickedSurface(), mesh->GetSurface(1));
    EXPECT_NEAR(PickedY(), -5, 1e-5);
    EXPECT_NEAR(PickedNY(), 1, 1e-5);
    EXPECT_NEAR(PickedTime(), 0.75f, 1e-6);
    Picked hit = ByCommands();
    // At x = 30 the line passes beside the floor. Only entity and time reset; the other fields
    // keep the last hit.
    EXPECT_EQ(LinePick(30, 10, 3, 0, -20, 0), nullptr);
    hit.entity = nullptr;
    hit.time = 1.0f;
    EXPECT_EQ(ByCommands(), hit);
}

TEST_F(PickCommands, EntityPickEntityVisibleAndCameraPick) {
    auto target = Ball(5, 0, 0, 1);
    auto looker = Pivot(0, 0, 0);
    looker->RotateEntity(0, -90, 0, 0);  // faces +x
    // The ball's near face is at x = 4. Range 3 falls short of it, while range 10 reaches it and
    // PickedX reads 4.
    EXPECT_EQ(EntityPick(looker, 3), nullptr);
    EXPECT_EQ(EntityPick(looker, 10), target);
    EXPECT_NEAR(PickedX(), 4, 1e-4);

    auto far_side = Pivot(10, 0, 0);
    const Picked before = ByCommands();
    // The ball stands between looker and far_side, so only the target is visible. The equal Picked
    // values show that EntityVisible leaves the last pick alone.
    EXPECT_EQ(EntityVisible(looker, target), 1);  // the target itself is met first
    EXPECT_EQ(EntityVisible(looker, far_side), 0);
    EXPECT_EQ(ByCommands(), before);

    // A camera whose last render left identity matrices over a 100 x 100 window looks from
    // z = 1 to z = -1 through its centre.
    const int height = TGlobal::height;
    TGlobal::height = 100;
    auto camera = TCamera::CreateCamera(nullptr);
    // Indices 0, 5, 10 and 15 are the diagonal of a 4 x 4 matrix, so both matrices become
    // identity.
    for (int i = 0; i < 16; ++i) camera->mod_mat[i] = camera->proj_mat[i] = (i % 5 == 0) ? 1.0 : 0.0;
    camera->viewport[2] = camera->viewport[3] = 100;
    auto ahead = Ball(0, 0, 0, 0.5f);
    // The centre pixel casts a line of length 2 from z = 1 toward z = -1. It meets the 0.5 ball at
    // z = 0.5, a quarter of the way along, so the time is 0.25.
    EXPECT_EQ(CameraPick(camera, 50, 50), ahead);
    EXPECT_NEAR(PickedZ(), 0.5f, 1e-5);
    EXPECT_NEAR(PickedTime(), 0.25f, 1e-5);
    // Pixel 5 lies near the window's left edge, so its line passes outside the 0.5 ball.
    EXPECT_EQ(CameraPick(camera, 5, 50), nullptr);
    // TGlobal::height is shared by all tests, so it is put back as it was.
    TGlobal::height = height;
}

// Null and freed entities pick nothing and leave the last pick alone.
TEST_F(PickCommands, NullAndFreedEntitiesPickNothing) {
    auto ball = Ball(0, 0, 0, 1);
    auto freed = Pivot(0, 0, -5);
    freed->FreeEntity();
    auto freed_camera = TCamera::CreateCamera(nullptr);
    freed_camera->viewport[2] = freed_camera->viewport[3] = 100;
    freed_camera->FreeEntity();
    // A known pick state that every call below must leave unchanged.
    ASSERT_EQ(LinePick(0, 0, -5, 0, 0, 10), ball);
    const Picked before = ByCommands();

    EXPECT_EQ(EntityPick(nullptr, 10), nullptr);
    EXPECT_EQ(EntityPick(freed, 10), nullptr);
    EXPECT_EQ(CameraPick(nullptr, 1, 1), nullptr);
    EXPECT_EQ(CameraPick(freed_camera, 50, 50), nullptr);
    EXPECT_EQ(EntityVisible(nullptr, ball), 0);
    EXPECT_EQ(EntityVisible(ball, nullptr), 0);
    EXPECT_EQ(EntityVisible(freed, ball), 0);
    EXPECT_EQ(EntityVisible(ball, freed), 0);
    EXPECT_EQ(ByCommands(), before);
}

TEST(VectorCommands, YawAndPitch) {
    struct Case {
        float x, y, z, yaw, pitch;
    };
    // Angles in degrees: +x gives yaw -90, +y gives pitch -90, and (1, 0, 1) gives yaw -45.
    for (const Case c : {Case{0, 0, 1, 0, 0}, Case{1, 0, 0, -90, 0}, Case{-1, 0, 0, 90, 0}, Case{0, 1, 0, 0, -90},
                         Case{0, -1, 0, 0, 90}, Case{1, 0, 1, -45, 0}, Case{0, 1, 1, 0, -45}}) {
        SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.z);
        EXPECT_NEAR(VectorYaw(c.x, c.y, c.z), c.yaw, 1e-4);
        EXPECT_NEAR(VectorPitch(c.x, c.y, c.z), c.pitch, 1e-4);
        // Exact equality shows the command returns TVector's value unchanged.
        EXPECT_EQ(VectorYaw(c.x, c.y, c.z), TVector::VectorYaw(c.x, c.y, c.z));
        EXPECT_EQ(VectorPitch(c.x, c.y, c.z), TVector::VectorPitch(c.x, c.y, c.z));
    }
}

TEST_F(CollisionCommands, NullEntityGivesEmptyResults) {
    const EntityPtr e;
    EXPECT_EQ(EntityType(e, 1, 1), 0);
    EXPECT_EQ(GetEntityType(e), 0);
    EXPECT_EQ(EntityRadius(e, 1, 1), 0);
    EXPECT_EQ(EntityBox(e, 0, 0, 0, 1, 1, 1), 0);
    EXPECT_EQ(ResetEntity(e), 0);
    EXPECT_EQ(EntityCollided(e, 1), nullptr);
    EXPECT_EQ(CountCollisions(e), 0);
    for (const auto getter : {&CollisionX, &CollisionY, &CollisionZ, &CollisionNX, &CollisionNY, &CollisionNZ,
                              &CollisionTime})
        EXPECT_EQ(getter(e, 1), 0.0f);
    EXPECT_EQ(CollisionEntity(e, 1), nullptr);
    EXPECT_EQ(CollisionSurface(e, 1), nullptr);
    EXPECT_EQ(CollisionTriangle(e, 1), 0);
    EXPECT_EQ(EntityPickMode(e, 1, 1), 0);
    // A null entity joins no list. Type list 1 may not exist yet, so either null or empty passes.
    EXPECT_TRUE(TGlobal::pickable_entities.IsEmpty());
    EXPECT_TRUE(TGlobal::collision_type_lists[1] == nullptr || TGlobal::collision_type_lists[1]->IsEmpty());
}

}  // namespace
