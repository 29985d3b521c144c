// Handles kept past FreeEntity: every operation on a freed entity of each class, or taking a
// freed entity as the other one, changes nothing and returns 0, 0.0, "" or null.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/Bone.h"
#include "engine/Camera.h"
#include "engine/Light.h"
#include "engine/Sprite.h"
#include "engine/Brush.h"
#include "engine/Camera.h"
#include "engine/Entity.h"
#include "engine/Global.h"
#include "engine/Light.h"
#include "engine/Matrix.h"
#include "engine/Mesh.h"
#include "engine/Pivot.h"
#include "engine/Sprite.h"
#include "engine/Surface.h"
#include "support/entity_world.h"

using namespace kestrel;

namespace {

using EntityPtr = std::shared_ptr<TEntity>;

// Adds nothing to EntityWorldTest; the checks below read the global world lists that the fixture's
// world fills: world_entities, pickable_entities, world_cameras and world_lights.
class FreedEntityTest : public EntityWorldTest {};

// Pairs a label, used only in failure messages, with a factory that returns a live entity of one
// class.
struct Maker {
    const char* name;
    std::function<EntityPtr()> make;
};

// Built once as a function-local static and reused on every call, so each loop in the tests walks
// the same six classes in the same order.
const std::vector<Maker>& Makers() {
    static const std::vector<Maker> makers = {
        {"pivot", [] { return TPivot::CreatePivot(nullptr); }},
        {"mesh", [] { return TMesh::CreateCube(); }},
        {"camera", [] { return TCamera::CreateCamera(); }},
        {"light", [] { return TLight::CreateLight(2); }},
        {"sprite", [] { return TSprite::CreateSprite(); }},
        {"bone",
         [] {
             // No creator is called for a bone, so it is set up step by step: class name, attached
             // at the root, listed in world_entities so it counts like the other classes, then its
             // matrix rebuilt.
             auto bone = std::make_shared<TBone>();
             bone->class_name = "Bone";
             bone->AddParent(nullptr);
             bone->EntityListAdd(TGlobal::world_entities);
             bone->RebuildMat();
             return bone;
         }},
    };
    return makers;
}

// What a freed entity holds, to show that nothing changed.
struct Snapshot {
    // Holds the local transform, name, flags, child count and animation state, plus the sizes of
    // four global lists, so a freed entity that changed or slipped back into a list would differ
    // from the earlier snapshot.
    float px, py, pz, sx, sy, sz, rx, ry, rz;
    std::string name;
    int hide, order, collision_type, pick_mode, children;
    int anim_mode, anim_seq, no_seqs;
    float anim_time;
    std::size_t world, pickable, cameras, lights;
    bool operator==(const Snapshot&) const = default;
};

// Copies every value out, so the snapshot stays fixed after later calls; the child count is cast
// to int to match the other counters.
Snapshot Take(const TEntity& e) {
    return {e.px, e.py, e.pz, e.sx, e.sy, e.sz, e.rx, e.ry, e.rz, e.name, e.hide, e.order, e.collision_type,
            e.pick_mode, static_cast<int>(e.child_list.Count()), e.anim_mode, e.anim_seq, e.no_seqs, e.anim_time,
            TGlobal::world_entities.Count(),
            TGlobal::pickable_entities.Count(), TGlobal::world_cameras.Count(), TGlobal::world_lights.Count()};
}

// For each class the entity first gets non-default state (position, name, collision type, pick
// mode, an extracted sequence playing ping-pong), so a freed operation that reset anything would
// show. A live pivot at (1, 2, 3) serves as the other entity.
TEST_F(FreedEntityTest, OperationsOnAFreedEntityChangeNothing) {
    for (const Maker& maker : Makers()) {
        EntityPtr e = maker.make();
        EntityPtr live = TPivot::CreatePivot(nullptr);
        live->PositionEntity(1, 2, 3, 0);
        e->PositionEntity(4, 5, 6, 0);
        e->NameEntity("kept");
        e->EntityType(7, 0);
        e->EntityPickMode(1, 0);
        e->ExtractAnimSeq(2, 4, 0);
        e->Animate(2, 1, 1, 0);
        e->FreeEntity();
        ASSERT_TRUE(e->Freed()) << maker.name;
        const Snapshot before = Take(*e);
        // Sets the transform result to (1, 1, 1) with no entities involved; the TFormedX check
        // after the loop then shows that transforms naming the freed entity left it alone.
        TEntity::TFormPoint(1, 1, 1, nullptr, nullptr);

        // Each operation is wrapped to return a float, so int, float and pointer results share one
        // check against 0. Entries prefixed "live", EntityVisible and the TForm calls pass the
        // freed entity as the other argument.
        const std::vector<std::pair<const char*, std::function<float()>>> ops = {
            {"PositionEntity", [&] { return float(e->PositionEntity(1, 1, 1, 1)); }},
            {"MoveEntity", [&] { return float(e->MoveEntity(1, 1, 1)); }},
            {"TranslateEntity", [&] { return float(e->TranslateEntity(1, 1, 1, 0)); }},
            {"ScaleEntity", [&] { return float(e->ScaleEntity(2, 2, 2, 1)); }},
            {"RotateEntity", [&] { return float(e->RotateEntity(10, 20, 30, 1)); }},
            {"TurnEntity", [&] { return float(e->TurnEntity(10, 20, 30, 0)); }},
            {"PointEntity", [&] { return float(e->PointEntity(live, 0)); }},
            {"EntityColor", [&] { return float(e->EntityColor(1, 2, 3)); }},
            {"EntityAlpha", [&] { return float(e->EntityAlpha(0.5f)); }},
            {"EntityShininess", [&] { return float(e->EntityShininess(0.5f)); }},
            {"EntityTexture", [&] { return float(e->EntityTexture(nullptr, 0, 0)); }},
            {"EntityBlend", [&] { return float(e->EntityBlend(3)); }},
            {"EntityFX", [&] { return float(e->EntityFX(1)); }},
            {"EntityAutoFade", [&] { return float(e->EntityAutoFade(1, 2)); }},
            {"PaintEntity", [&] { return float(e->PaintEntity(std::make_shared<TBrush>())); }},
            {"EntityOrder", [&] { return float(e->EntityOrder(3)); }},
            {"HideEntity", [&] { return float(e->HideEntity()); }},
            {"Hidden", [&] { return float(e->Hidden()); }},
            {"NameEntity", [&] { return float(e->NameEntity("other")); }},
            {"EntityParent", [&] { return float(e->EntityParent(live, 1)); }},
            {"EntityX", [&] { return e->EntityX(1); }},
            {"EntityY", [&] { return e->EntityY(0); }},
            {"EntityZ", [&] { return e->EntityZ(1); }},
            {"EntityPitch", [&] { return e->EntityPitch(1); }},
            {"EntityYaw", [&] { return e->EntityYaw(1); }},
            {"EntityRoll", [&] { return e->EntityRoll(0); }},
            {"EntityDistance", [&] { return e->EntityDistance(live); }},
            {"DeltaYaw", [&] { return e->DeltaYaw(live); }},
            {"DeltaPitch", [&] { return e->DeltaPitch(live); }},
            {"GetMatElement", [&] { return e->GetMatElement(3, 0); }},
            {"ResetEntity", [&] { return float(e->ResetEntity()); }},
            {"EntityRadius", [&] { return float(e->EntityRadius(3, 3)); }},
            {"EntityBox", [&] { return float(e->EntityBox(1, 1, 1, 1, 1, 1)); }},
            {"EntityType", [&] { return float(e->EntityType(9, 1)); }},
            {"EntityPickMode", [&] { return float(e->EntityPickMode(2, 1)); }},
            {"GetEntityType", [&] { return float(e->GetEntityType()); }},
            {"MeshCullRadius", [&] { return float(e->MeshCullRadius(5)); }},
            {"ExtractAnimSeq", [&] { return float(e->ExtractAnimSeq(0, 1, 0)); }},
            {"Animate", [&] { return float(e->Animate(1, 1, 0, 0)); }},
            {"SetAnimTime", [&] { return float(e->SetAnimTime(1, 0)); }},
            {"AnimSeq", [&] { return float(e->AnimSeq()); }},
            {"AnimLength", [&] { return float(e->AnimLength()); }},
            {"AnimTime", [&] { return e->AnimTime(); }},
            {"Animating", [&] { return float(e->Animating()); }},
            {"EntityPick", [&] { return float(e->EntityPick(10) != nullptr); }},
            {"EntityVisible", [&] { return float(live->EntityVisible(e, live) + live->EntityVisible(live, e)); }},
            {"EntityScaleX", [&] { return e->EntityScaleX(1); }},
            {"UpdateMat", [&] { return float(e->UpdateMat(1)); }},
            {"AddParent", [&] { return float(e->AddParent(live)); }},
            {"FreeEntity again", [&] { return float(e->FreeEntity()); }},
            {"live PointEntity", [&] { return float(live->PointEntity(e, 0)); }},
            {"live EntityParent", [&] { return float(live->EntityParent(e, 0)); }},
            {"live EntityDistance", [&] { return live->EntityDistance(e); }},
            {"TFormPoint", [&] { return float(TEntity::TFormPoint(1, 2, 3, e, nullptr)); }},
            {"TFormNormal", [&] { return float(TEntity::TFormNormal(1, 2, 3, nullptr, e)); }},
        };
        // The operations run one after another on the same freed entity, and every one is compared
        // with the same snapshot, so a change made by any of them fails at that operation and at
        // each one after it.
        for (const auto& [what, op] : ops) {
            EXPECT_EQ(op(), 0.0f) << maker.name << " " << what;
            EXPECT_TRUE(Take(*e) == before) << maker.name << " " << what;
        }
        // Sentinels of -1: if BoundingSphereNew wrote its outputs, x would no longer be -1.
        float x = -1, y = -1, z = -1, r = -1;
        EXPECT_EQ(e->BoundingSphereNew(x, y, z, r), 0) << maker.name;
        EXPECT_EQ(x, -1.0f) << maker.name;
        int counter = 0;
        EXPECT_EQ(e->GetChildFromAll(1, counter, nullptr), nullptr) << maker.name;
        EXPECT_EQ(e->CopyEntity(nullptr), nullptr) << maker.name;
        EXPECT_EQ(e->FindChild("x"), nullptr) << maker.name;
        EXPECT_EQ(e->EntityName(), "") << maker.name;
        EXPECT_EQ(e->EntityClass(), "") << maker.name;
        EXPECT_EQ(e->EntityCollided(7), nullptr) << maker.name;
        // Still 1 from the call before the loop; TFormPoint and TFormNormal with the freed entity
        // did not overwrite it.
        EXPECT_EQ(TEntity::TFormedX(), 1.0f) << maker.name;  // the last transform's result stands
        // EntityParent(live, 1) on the freed entity and live->EntityParent(e, 0) both attached
        // nothing.
        EXPECT_EQ(live->CountChildren(), 0) << maker.name;
        // Still 1, as positioned before the loop: live->PointEntity(e) and live->EntityParent(e)
        // did not move the live pivot.
        EXPECT_EQ(live->EntityX(0), 1.0f) << maker.name;
        // A new entity made under the freed one stays at the root.
        EntityPtr orphan = TPivot::CreatePivot(e);
        // A freed entity passed as the parent is not used, so the new pivot is placed at the root
        // and the freed entity gains no child.
        EXPECT_EQ(orphan->GetParent(), nullptr) << maker.name;
        EXPECT_EQ(e->CountChildren(), 0) << maker.name;
    }
}

// Vertex count and width are read while m is live, so the AddMesh calls in either direction can be
// checked for leaving the other cube unchanged.
TEST_F(FreedEntityTest, MeshOperationsOnAFreedMeshChangeNothing) {
    auto m = TMesh::CreateCube();
    auto other = TMesh::CreateCube();
    const int verts = m->CountVertices();
    const float width = m->MeshWidth();
    m->FreeEntity();
    EXPECT_EQ(m->CountSurfaces(), 0);
    EXPECT_EQ(m->CountVertices(), 0);
    EXPECT_EQ(m->CountTriangles(), 0);
    EXPECT_EQ(m->MeshWidth(), 0.0f);
    EXPECT_EQ(m->GetSurface(1), nullptr);
    EXPECT_EQ(m->CreateSurface(), nullptr);
    EXPECT_EQ(m->CopyMesh(), nullptr);
    EXPECT_EQ(m->CollapseAnimMesh(), nullptr);
    // Every call in the braced list runs, left to right, before the loop starts; the loop then
    // checks that each returned 0.
    for (int r : {m->ScaleMesh(2, 2, 2), m->PositionMesh(1, 1, 1), m->RotateMesh(0, 90, 0), m->FlipMesh(),
                  m->FitMesh(0, 0, 0, 9, 9, 9), m->UpdateNormals(), m->PaintMesh(std::make_shared<TBrush>()),
                  m->GetBounds(), m->Alpha(), m->AddMesh(other), other->AddMesh(m)})
        EXPECT_EQ(r, 0);
    EXPECT_EQ(other->CountVertices(), verts);  // nothing added either way
    EXPECT_EQ(other->MeshWidth(), width);
    // Only the other cube remains listed: freeing removed m, and none of the calls on it added an
    // entity.
    EXPECT_EQ(TGlobal::world_entities.Count(), 1u);
}

}  // namespace
