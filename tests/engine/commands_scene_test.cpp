/*
 * Checks the free-standing scene commands against the entity, camera and light objects they act
 * on, with no window needed. Most tests build a table of named rows, and RunRows hands each row a
 * fresh object from a factory lambda. Each row calls one command and then reads the object's own
 * fields or member getters to see the effect. Tests that change TGlobal statics save them first
 * and put them back at the end. The last test passes null objects to every command and expects
 * empty results with the world left unchanged.
 */
#include "engine/CommandsScene.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Brush.h"
#include "engine/Camera.h"
#include "engine/Global.h"
#include "engine/Light.h"
#include "engine/Matrix.h"
#include "engine/Mesh.h"
#include "engine/Pivot.h"
#include "engine/Sprite.h"
#include "engine/Surface.h"
#include "engine/Texture.h"
#include "support/entity_world.h"
#include "support/command_rows.h"

using namespace kestrel;

namespace {

using EntityPtr = std::shared_ptr<TEntity>;
using SceneCommands = EntityWorldTest;

// AntiAlias and AmbientLight only write TGlobal statics, so they are saved here and restored at
// the end; EXPECT_* never returns early, so the restore always runs and later tests see the old
// values.
TEST(WorldCommands, SettingsWithoutGraphics) {
    const int enabled = TGlobal::aa_enabled, passes = TGlobal::aa_passes;
    const float r = TGlobal::ambient_red, g = TGlobal::ambient_green, b = TGlobal::ambient_blue;

    // A nonzero pass count turns anti-aliasing on and stores the count, so 4 gives enabled 1 and
    // passes 4; 0 turns it off.
    EXPECT_EQ(AntiAlias(4), 0);
    EXPECT_EQ(TGlobal::aa_enabled, 1);
    EXPECT_EQ(TGlobal::aa_passes, 4);
    EXPECT_EQ(AntiAlias(0), 0);
    EXPECT_EQ(TGlobal::aa_enabled, 0);

    // Colour components in 0..255 are stored as fractions of 255: 255 becomes 1.0, 51 becomes 0.2
    // and 0 stays 0.
    EXPECT_EQ(AmbientLight(255, 51, 0), 0);
    EXPECT_FLOAT_EQ(TGlobal::ambient_red, 1.0f);
    EXPECT_FLOAT_EQ(TGlobal::ambient_green, 0.2f);
    EXPECT_FLOAT_EQ(TGlobal::ambient_blue, 0.0f);

    // Restore the saved globals so the order in which tests run does not matter.
    TGlobal::aa_enabled = enabled;
    TGlobal::aa_passes = passes;
    TGlobal::ambient_red = r;
    TGlobal::ambient_green = g;
    TGlobal::ambient_blue = b;
}

// Each row gets a fresh pivot at the origin under a parent pivot at (10, 0, 0).
TEST_F(SceneCommands, PlacementHierarchyAndTransforms) {
    // Every check reads local values with flag 0 and world values with flag 1. The parent is only
    // moved, not turned or scaled, so world x is local x plus 10.
    const std::vector<Row<EntityPtr>> rows = {
        {"PositionEntity", [](const EntityPtr& e) {
             EXPECT_EQ(PositionEntity(e, 1, 2, 3), 0);  // local by default
             // Local (1, 2, 3) under the parent at x 10 reads as world x 11, while local z stays
             // 3.
             EXPECT_FLOAT_EQ(e->EntityX(1), 11.0f);
             EXPECT_FLOAT_EQ(e->EntityZ(0), 3.0f);
             // With the global flag set, the same numbers are a world position, so world x is 1
             // and local x becomes -9.
             EXPECT_EQ(PositionEntity(e, 1, 2, 3, 1), 0);
             EXPECT_FLOAT_EQ(e->EntityX(1), 1.0f);
         }},
        {"MoveEntity", [](const EntityPtr& e) {
             // Yaw -90 turns the entity's forward axis (+z) onto +x.
             e->RotateEntity(0, -90, 0, 0);  // facing +x
             // MoveEntity goes along the entity's own turned axes, so a step of 2 in local z lands
             // at x 2 and z 0. NEAR covers the float error from the turn.
             EXPECT_EQ(MoveEntity(e, 0, 0, 2), 0);
             EXPECT_NEAR(e->EntityX(0), 2.0f, 1e-5);
             EXPECT_NEAR(e->EntityZ(0), 0.0f, 1e-5);
         }},
        {"TranslateEntity", [](const EntityPtr& e) {
             e->RotateEntity(0, -90, 0, 0);  // the entity's own turn does not enter
             // Unlike MoveEntity, the turn is ignored here: a step of 2 in z stays a step in z.
             EXPECT_EQ(TranslateEntity(e, 0, 0, 2), 0);
             EXPECT_FLOAT_EQ(e->EntityZ(0), 2.0f);
         }},
        {"ScaleEntity", [](const EntityPtr& e) {
             EXPECT_EQ(ScaleEntity(e, 2, 3, 4), 0);
             EXPECT_FLOAT_EQ(e->EntityScaleX(0), 2.0f);
             EXPECT_FLOAT_EQ(e->EntityScaleZ(0), 4.0f);
         }},
        {"RotateEntity", [](const EntityPtr& e) {
             EXPECT_EQ(RotateEntity(e, 10, 20, 30), 0);
             EXPECT_FLOAT_EQ(e->EntityPitch(0), 10.0f);
             EXPECT_FLOAT_EQ(e->EntityYaw(0), 20.0f);
             EXPECT_FLOAT_EQ(e->EntityRoll(0), 30.0f);
         }},
        {"TurnEntity", [](const EntityPtr& e) {
             e->RotateEntity(0, 20, 0, 0);
             // TurnEntity adds to the current rotation: yaw 20 plus 15 gives 35.
             EXPECT_EQ(TurnEntity(e, 0, 15, 0), 0);
             EXPECT_FLOAT_EQ(e->EntityYaw(0), 35.0f);
         }},
        {"PointEntity", [](const EntityPtr& e) {
             auto target = TPivot::CreatePivot(nullptr);
             target->PositionEntity(20, 0, 0, 0);  // +x of the entity at world (10, 0, 0)
             // The target is 10 units along world +x from the entity. Facing +x is yaw -90, the
             // same turn used in the MoveEntity row.
             EXPECT_EQ(PointEntity(e, target), 0);
             EXPECT_NEAR(e->EntityYaw(1), -90.0f, 1e-4);
         }},
        {"EntityParent", [](const EntityPtr& e) {
             auto other = TPivot::CreatePivot(nullptr);
             other->PositionEntity(0, 5, 0, 0);
             // The world position (10, 0, 0) is kept under the new parent at (0, 5, 0), so local y
             // becomes -5 and world x stays 10.
             EXPECT_EQ(EntityParent(e, other), 0);  // keeps the world placement by default
             EXPECT_EQ(e->GetParent(), other);
             EXPECT_FLOAT_EQ(e->EntityX(1), 10.0f);
             EXPECT_FLOAT_EQ(e->EntityY(0), -5.0f);
             // Detaching with 0 as the third argument leaves the entity with no parent.
             EXPECT_EQ(EntityParent(e, nullptr, 0), 0);
             EXPECT_EQ(e->GetParent(), nullptr);
         }},
        {"GetParent", [](const EntityPtr& e) {
             // The command returns the member's parent. That parent pivot has no parent of its
             // own, so asking twice gives null.
             EXPECT_EQ(GetParent(e), e->GetParent());
             EXPECT_NE(GetParent(e), nullptr);
             EXPECT_EQ(GetParent(GetParent(e)), nullptr);
         }},
        {"CountChildren/GetChild/FindChild", [](const EntityPtr& e) {
             // a and b are direct children of e; deep hangs one level lower, under a.
             auto a = TPivot::CreatePivot(e);
             auto b = TPivot::CreatePivot(e);
             auto deep = TPivot::CreatePivot(a);
             deep->NameEntity("deep");
             // Only direct children count, so the grandchild deep is not included and the count is
             // 2.
             EXPECT_EQ(CountChildren(e), 2);
             EXPECT_EQ(GetChild(e, 2), b);  // from 1
             // Children are numbered from 1, so index 3 is past the two children and gives null.
             EXPECT_EQ(GetChild(e, 3), nullptr);
             // The name search reaches the grandchild under a, not only direct children.
             EXPECT_EQ(FindChild(e, "deep"), deep);
             EXPECT_EQ(FindChild(e, "none"), nullptr);
         }},
        {"NameEntity/EntityName/EntityClass", [](const EntityPtr& e) {
             EXPECT_EQ(NameEntity(e, "rig"), 0);
             EXPECT_EQ(e->EntityName(), "rig");
             EXPECT_EQ(EntityName(e), "rig");
             EXPECT_EQ(EntityClass(e), "Pivot");
         }},
        {"position, angle and scale getters", [](const EntityPtr& e) {
             // With the parent at (10, 0, 0) scaled by 2, the world position is (10 + 2*1, 2*2,
             // 2*3) = (12, 4, 6). Uniform scale leaves the angles alone, apart from float error,
             // hence NEAR.
             e->GetParent()->ScaleEntity(2, 2, 2, 0);
             e->PositionEntity(1, 2, 3, 0);
             e->RotateEntity(10, 20, 30, 0);
             EXPECT_FLOAT_EQ(EntityX(e), 1.0f);  // local by default
             EXPECT_FLOAT_EQ(EntityX(e, 1), 12.0f);
             EXPECT_FLOAT_EQ(EntityY(e), 2.0f);
             EXPECT_FLOAT_EQ(EntityY(e, 1), 4.0f);
             EXPECT_FLOAT_EQ(EntityZ(e), 3.0f);
             EXPECT_FLOAT_EQ(EntityZ(e, 1), 6.0f);
             EXPECT_FLOAT_EQ(EntityPitch(e), 10.0f);
             EXPECT_NEAR(EntityPitch(e, 1), 10.0f, 1e-3);
             EXPECT_FLOAT_EQ(EntityYaw(e), 20.0f);
             EXPECT_NEAR(EntityYaw(e, 1), 20.0f, 1e-3);
             EXPECT_FLOAT_EQ(EntityRoll(e), 30.0f);
             EXPECT_NEAR(EntityRoll(e, 1), 30.0f, 1e-3);
             // World scale is the parent's 2 times the local scale: 3, 4 and 5 become 6, 8 and 10.
             e->ScaleEntity(3, 4, 5, 0);
             EXPECT_FLOAT_EQ(EntityScaleX(e), 3.0f);
             EXPECT_FLOAT_EQ(EntityScaleX(e, 1), 6.0f);
             EXPECT_FLOAT_EQ(EntityScaleY(e, 1), 8.0f);
             EXPECT_FLOAT_EQ(EntityScaleZ(e, 1), 10.0f);
         }},
        {"EntityDistance/DeltaYaw/DeltaPitch", [](const EntityPtr& e) {
             auto other = TPivot::CreatePivot(nullptr);
             // The entity is at world (10, 0, 0), so the offset is (3, -4, 0) and the distance is
             // sqrt(9 + 16) = 5.
             other->PositionEntity(13, -4, 0, 0);  // 3 right of and 4 below the entity
             EXPECT_FLOAT_EQ(EntityDistance(e, other), 5.0f);
             // The target lies to the +x side, which is yaw -90 as in the PointEntity row.
             EXPECT_NEAR(DeltaYaw(e, other), -90.0f, 1e-4);
             // Only agreement with the member and the sign are checked here, not an exact pitch.
             EXPECT_NEAR(DeltaPitch(e, other), e->DeltaPitch(other), 1e-6);
             EXPECT_GT(DeltaPitch(e, other), 0.0f);  // below: looking down
         }},
        {"GetMatElement", [](const EntityPtr& e) {
             e->PositionEntity(1, 2, 3, 0);
             // Row 3 holds the world translation: local x 1 plus the parent's 10 gives 11, and y
             // stays 2.
             EXPECT_FLOAT_EQ(GetMatElement(e, 3, 0), 11.0f);  // the matrix element, not 0
             EXPECT_FLOAT_EQ(GetMatElement(e, 3, 1), 2.0f);
             EXPECT_FLOAT_EQ(GetMatElement(e, 3, 2), -3.0f);  // stored z
             // With no rotation or scale, the diagonal stays 1.
             EXPECT_FLOAT_EQ(GetMatElement(e, 0, 0), 1.0f);
         }},
        {"TFormPoint/TFormVector/TFormNormal", [](const EntityPtr& e) {
             e->ScaleEntity(2, 2, 2, 0);
             // The point (1, 1, 1) goes from the entity's space to world space (nullptr). Scale 2
             // gives (2, 2, 2), and the entity's world position adds (10, 0, 0), giving (12, 2,
             // 2). The result is read back through TFormedX/Y/Z, which hold the last transform.
             EXPECT_EQ(TFormPoint(1, 1, 1, e, nullptr), 0);
             EXPECT_FLOAT_EQ(TFormedX(), 12.0f);
             EXPECT_FLOAT_EQ(TFormedY(), 2.0f);
             EXPECT_FLOAT_EQ(TFormedZ(), 2.0f);
             // A vector skips the translation, so (1, 0, 0) only picks up the scale of 2.
             EXPECT_EQ(TFormVector(1, 0, 0, e, nullptr), 0);
             EXPECT_FLOAT_EQ(TFormedX(), 2.0f);
             // A normal comes back at unit length: (0, 0, 3) becomes (0, 0, 1). The free TFormedZ
             // and the static TEntity::TFormedZ report the same last result.
             EXPECT_EQ(TFormNormal(0, 0, 3, e, nullptr), 0);
             EXPECT_FLOAT_EQ(TFormedZ(), 1.0f);
             EXPECT_FLOAT_EQ(TEntity::TFormedZ(), 1.0f);
         }},
    };
    // The factory builds a new parent at (10, 0, 0) and a child pivot at its origin for each row.
    RunRows<EntityPtr>(rows, [] {
        auto parent = TPivot::CreatePivot(nullptr);
        parent->PositionEntity(10, 0, 0, 0);
        return EntityPtr(TPivot::CreatePivot(parent));
    });
}

// Each row gets a fresh cube.
TEST_F(SceneCommands, AppearanceVisibilityAndOrder) {
    // The appearance commands write into the mesh's own brush, which the checks read back.
    const std::vector<Row<MeshPtr>> rows = {
        {"EntityColor", [](const MeshPtr& m) {
             // 255 becomes 1.0 and 51 becomes 0.2; red and blue are the two values checked.
             EXPECT_EQ(EntityColor(m, 255, 0, 51), 0);
             EXPECT_FLOAT_EQ(m->brush->red, 1.0f);
             EXPECT_FLOAT_EQ(m->brush->blue, 0.2f);
         }},
        {"EntityAlpha", [](const MeshPtr& m) {
             EXPECT_EQ(EntityAlpha(m, 0.5f), 0);
             EXPECT_FLOAT_EQ(m->brush->alpha, 0.5f);
         }},
        {"EntityShininess", [](const MeshPtr& m) {
             EXPECT_EQ(EntityShininess(m, 0.25f), 0);
             EXPECT_FLOAT_EQ(m->brush->shine, 0.25f);
         }},
        {"EntityTexture", [](const MeshPtr& m) {
             auto texture = std::make_shared<TTexture>();
             // With frame and slot omitted, the texture goes into slot 0.
             EXPECT_EQ(EntityTexture(m, texture), 0);  // frame 0, slot 0
             EXPECT_EQ(m->brush->tex[0], texture);
             EXPECT_EQ(EntityTexture(m, texture, 0, 2), 0);
             EXPECT_EQ(m->brush->tex[2], texture);
             // Filling slot 2 raises no_texs to 3, one past the highest slot used.
             EXPECT_EQ(m->brush->no_texs, 3);
         }},
        {"EntityBlend", [](const MeshPtr& m) {
             EXPECT_EQ(EntityBlend(m, 3), 0);
             EXPECT_EQ(m->brush->blend, 3);
             // The blend reaches the brush of the cube's first surface as well as the entity
             // brush.
             EXPECT_EQ(m->GetSurface(1)->brush->blend, 3);
         }},
        {"EntityFX", [](const MeshPtr& m) {
             EXPECT_EQ(EntityFX(m, 9), 0);
             EXPECT_EQ(m->brush->fx, 9);
         }},
        {"EntityAutoFade", [](const MeshPtr& m) {
             // Setting fade distances also switches auto_fade on.
             EXPECT_EQ(EntityAutoFade(m, 5, 50), 0);
             EXPECT_EQ(m->auto_fade, 1);
             EXPECT_FLOAT_EQ(m->fade_near, 5.0f);
             EXPECT_FLOAT_EQ(m->fade_far, 50.0f);
         }},
        {"PaintEntity", [](const MeshPtr& m) {
             // PaintEntity copies the brush's values (red 0, fx 2) into the mesh's brush, but the
             // mesh keeps its own brush object, so it does not become b.
             BrushPtr b = TBrush::CreateBrush(0, 255, 0);
             b->BrushFX(2);
             EXPECT_EQ(PaintEntity(m, b), 0);
             EXPECT_FLOAT_EQ(m->brush->red, 0.0f);
             EXPECT_EQ(m->brush->fx, 2);
             EXPECT_NE(m->brush, b);
         }},
        {"EntityOrder", [](const MeshPtr& m) {
             EXPECT_EQ(EntityOrder(m, -2), 0);
             EXPECT_EQ(m->order, -2);
         }},
        {"HideEntity/ShowEntity", [](const MeshPtr& m) {
             EXPECT_EQ(HideEntity(m), 0);
             EXPECT_EQ(m->Hidden(), 1);
             EXPECT_EQ(ShowEntity(m), 0);
             EXPECT_EQ(m->Hidden(), 0);
         }},
        {"MeshCullRadius", [](const MeshPtr& m) {
             EXPECT_EQ(MeshCullRadius(m, 4), 0);
             // The radius of 4 is stored negated, as -4.
             EXPECT_FLOAT_EQ(m->cull_radius, -4.0f);
         }},
    };
    RunRows<MeshPtr>(rows, [] { return TMesh::CreateCube(nullptr); });
}

// EntityTexture and PaintEntity serve meshes, sprites included; any other entity is left as it was.
TEST_F(SceneCommands, MeshOnlyAppearance) {
    // A sprite takes the texture and the paint like any mesh.
    auto texture = std::make_shared<TTexture>();
    auto sprite = TSprite::CreateSprite(nullptr);
    EXPECT_EQ(EntityTexture(sprite, texture), 0);
    EXPECT_EQ(sprite->brush->tex[0], texture);
    EXPECT_EQ(PaintEntity(sprite, TBrush::CreateBrush(0, 0, 0)), 0);
    EXPECT_FLOAT_EQ(sprite->brush->red, 0.0f);

    // A pivot's brush is left as created: no textures, and red still 1.0 after painting it black.
    auto pivot = TPivot::CreatePivot(nullptr);
    EXPECT_EQ(EntityTexture(pivot, texture), 0);
    EXPECT_EQ(PaintEntity(pivot, TBrush::CreateBrush(0, 0, 0)), 0);
    EXPECT_EQ(pivot->brush->no_texs, 0);
    EXPECT_FLOAT_EQ(pivot->brush->red, 1.0f);
}

TEST_F(SceneCommands, CopyAndFreeRunTheEntitysOwnClass) {
    // The command version of CreatePivot registers the pivot in world_entities and attaches it to
    // the parent given, if any.
    auto pivot = CreatePivot();
    ASSERT_NE(pivot, nullptr);
    EXPECT_EQ(pivot->EntityClass(), "Pivot");
    EXPECT_TRUE(TGlobal::world_entities.Contains(pivot.get()));
    auto child = CreatePivot(pivot);
    EXPECT_EQ(child->GetParent(), pivot);

    const MeshPtr mesh = TMesh::CreateCube(nullptr);
    auto parent = TPivot::CreatePivot(nullptr);
    // The copy of pivot has the same class and one copied child, and it has no parent because none
    // was given.
    const EntityPtr pivot_copy = CopyEntity(pivot);
    const EntityPtr mesh_copy = CopyEntity(mesh, parent);
    EXPECT_NE(std::dynamic_pointer_cast<TPivot>(pivot_copy), nullptr);
    EXPECT_EQ(pivot_copy->CountChildren(), 1);
    EXPECT_EQ(pivot_copy->GetParent(), nullptr);
    ASSERT_NE(std::dynamic_pointer_cast<TMesh>(mesh_copy), nullptr);
    // The copied cube keeps its 24 vertices (4 for each of 6 faces) and goes under the parent that
    // was passed in.
    EXPECT_EQ(std::dynamic_pointer_cast<TMesh>(mesh_copy)->CountVertices(), 24);
    EXPECT_EQ(mesh_copy->GetParent(), parent);

    // Only the mesh's own free drops its animation surfaces.
    mesh->anim_surf_list.AddLast(std::make_shared<TSurface>());
    // Freeing the mesh clears the animation surface added just above and removes the mesh from
    // world_entities.
    EXPECT_EQ(FreeEntity(mesh), 0);
    EXPECT_TRUE(mesh->anim_surf_list.IsEmpty());
    EXPECT_FALSE(TGlobal::world_entities.Contains(mesh.get()));
    // Freeing the pivot also takes its child out of world_entities.
    EXPECT_EQ(FreeEntity(pivot), 0);
    EXPECT_FALSE(TGlobal::world_entities.Contains(pivot.get()));
    EXPECT_FALSE(TGlobal::world_entities.Contains(child.get()));
}

// Each row gets a fresh camera in an 800-pixel-high window.
TEST_F(SceneCommands, CameraSettings) {
    // CameraViewport reads TGlobal::height, so it is set to 800 for the rows and put back
    // afterwards.
    const int height = TGlobal::height;
    TGlobal::height = 800;
    const std::vector<Row<CameraPtr>> rows = {
        {"CameraViewport", [](const CameraPtr& c) {
             EXPECT_EQ(CameraViewport(c, 0, 0, 512, 256), 0);
             EXPECT_EQ(c->vwidth, 512);
             // A viewport 256 high at top y 0 in an 800-high window starts 800 - 0 - 256 = 544
             // pixels from the bottom.
             EXPECT_EQ(c->vy, 544);  // stored from the window's bottom
         }},
        {"CameraClsColor", [](const CameraPtr& c) {
             // Clear colour components are divided by 255: 255 becomes 1.0 and 51 becomes 0.2.
             EXPECT_EQ(CameraClsColor(c, 255, 51, 0), 0);
             EXPECT_FLOAT_EQ(c->cls_r, 1.0f);
             EXPECT_FLOAT_EQ(c->cls_g, 0.2f);
         }},
        {"CameraClsMode", [](const CameraPtr& c) {
             EXPECT_EQ(CameraClsMode(c, 0, 1), 0);
             EXPECT_EQ(c->cls_color, 0);
             EXPECT_EQ(c->cls_zbuffer, 1);
         }},
        {"CameraRange", [](const CameraPtr& c) {
             EXPECT_EQ(CameraRange(c, 0.5f, 50), 0);
             EXPECT_FLOAT_EQ(c->range_near, 0.5f);
             EXPECT_FLOAT_EQ(c->range_far, 50.0f);
         }},
        {"CameraZoom", [](const CameraPtr& c) {
             EXPECT_EQ(CameraZoom(c, 2), 0);
             EXPECT_FLOAT_EQ(c->zoom, 2.0f);
         }},
        {"CameraProjMode", [](const CameraPtr& c) {
             EXPECT_EQ(CameraProjMode(c, 2), 0);
             EXPECT_EQ(c->proj_mode, 2);
         }},
        {"CameraFogMode", [](const CameraPtr& c) {
             EXPECT_EQ(CameraFogMode(c, 1), 0);
             EXPECT_EQ(c->fog_mode, 1);
         }},
        {"CameraFogColor", [](const CameraPtr& c) {
             // Fog colour uses the same scaling: 255 becomes 1.0 and 51 becomes 0.2.
             EXPECT_EQ(CameraFogColor(c, 0, 255, 51), 0);
             EXPECT_FLOAT_EQ(c->fog_g, 1.0f);
             EXPECT_FLOAT_EQ(c->fog_b, 0.2f);
         }},
        {"CameraFogRange", [](const CameraPtr& c) {
             EXPECT_EQ(CameraFogRange(c, 5, 10), 0);
             EXPECT_FLOAT_EQ(c->fog_range_near, 5.0f);
             EXPECT_FLOAT_EQ(c->fog_range_far, 10.0f);
         }},
    };
    RunRows<CameraPtr>(rows, [] { return TCamera::CreateCamera(nullptr); });
    // Restore the window height saved above.
    TGlobal::height = height;
}

TEST_F(SceneCommands, CreateCameraCopyAndFree) {
    // Without a parent, a new camera gets a viewport as wide as the window and is registered in
    // world_cameras.
    const CameraPtr camera = CreateCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->EntityClass(), "Camera");
    EXPECT_EQ(camera->vwidth, TGlobal::width);
    EXPECT_TRUE(TGlobal::world_cameras.Contains(camera.get()));
    auto pivot = TPivot::CreatePivot(nullptr);
    EXPECT_EQ(CreateCamera(pivot)->GetParent(), pivot);

    // The copy carries the zoom of 3 and is registered in world_cameras like the original.
    camera->CameraZoom(3);
    const auto copy = std::dynamic_pointer_cast<TCamera>(CopyEntity(camera));
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->zoom, 3.0f);
    EXPECT_TRUE(TGlobal::world_cameras.Contains(copy.get()));
    EXPECT_EQ(FreeEntity(camera), 0);  // the camera's own free leaves world_cameras
    EXPECT_FALSE(TGlobal::world_cameras.Contains(camera.get()));
}

// A camera whose last render left identity matrices and the given viewport.
CameraPtr CameraWithViewport(int width, int height) {
    // The viewport is placed at the window's top-left, so its bottom edge is TGlobal::height -
    // height pixels up.
    CameraPtr c = TCamera::CreateCamera(nullptr);
    c->CameraViewport(0, TGlobal::height - height, width, height);
    // Indices 0, 5, 10 and 15 (i % 5 == 0) form the diagonal of a 4x4 matrix, so both matrices
    // become identity and a projected point is just its -1..1 coordinate mapped onto the viewport.
    for (int i = 0; i < 16; ++i) c->mod_mat[i] = c->proj_mat[i] = (i % 5 == 0) ? 1.0 : 0.0;
    // These viewport entries are set directly, as a render would leave them, because the
    // projection reads this array.
    c->viewport[2] = width;
    c->viewport[3] = height;
    return c;
}

// ProjectedX/Y/Z read the last projection of any camera.
TEST_F(SceneCommands, ProjectedReadsTheLastProjection) {
    CameraPtr small = CameraWithViewport(100, 100), large = CameraWithViewport(200, 200);
    // With identity matrices, x 0.5 maps to (0.5 + 1) / 2 * 100 = 75 on the small viewport.
    EXPECT_EQ(CameraProject(small, 0.5f, 0, 0), 0);
    EXPECT_FLOAT_EQ(ProjectedX(), 75.0f);
    // Projecting through the second camera replaces the stored result. x 0.5 now gives 150, and y
    // 0.5 gives 150 from the bottom, which is 200 - 150 = 50 from the top.
    EXPECT_EQ(CameraProject(large, 0.5f, 0.5f, 0), 0);
    EXPECT_FLOAT_EQ(ProjectedX(), 150.0f);
    EXPECT_FLOAT_EQ(ProjectedY(), 50.0f);  // from the viewport's top, downwards
    EXPECT_FLOAT_EQ(ProjectedZ(), 0.5f);
}

// EntityInView truncates the camera's value toward zero (the camera's value is never negative).
TEST_F(SceneCommands, EntityInViewTruncates) {
    CameraPtr camera = TCamera::CreateCamera(nullptr);
    // Setting every plane distance to 100 puts the origin well inside all of them. Only the near
    // plane's distance is then varied below.
    auto pivot = TPivot::CreatePivot(nullptr);  // at the origin, radius 0
    for (auto& plane : camera->frustum) plane[3] = 100.0f;
    struct Case {
        float near_distance;
        int in_view;
    };
    // The pivot has radius 0, so the result follows the near-plane distance: 0.7 gives 0, 2.9
    // gives 2 and 1.0 gives 1. The origin behind the near plane (-0.5) also gives 0.
    for (const Case c : {Case{0.7f, 0}, Case{2.9f, 2}, Case{1.0f, 1}, Case{-0.5f, 0}}) {
        camera->frustum[5][3] = c.near_distance;  // distance of the origin to the near plane
        EXPECT_EQ(EntityInView(pivot, camera), c.in_view) << c.near_distance;
    }
}

// A null object is outside every command's contract: nothing happens and the result is empty.
TEST_F(SceneCommands, NullObjectsGiveEmptyResults) {
    // A default-constructed pointer is null; other is a real pivot so that the two-object commands
    // get one valid argument.
    const EntityPtr e;
    auto other = TPivot::CreatePivot(nullptr);

    // Copying a null entity returns null and must not create anything under other; the count check
    // at the end covers this.
    EXPECT_EQ(CopyEntity(e, other), nullptr);
    EXPECT_EQ(FreeEntity(e), 0);
    EXPECT_EQ(PositionEntity(e, 1, 2, 3, 0), 0);
    EXPECT_EQ(MoveEntity(e, 1, 2, 3), 0);
    EXPECT_EQ(TranslateEntity(e, 1, 2, 3, 0), 0);
    EXPECT_EQ(ScaleEntity(e, 1, 2, 3, 0), 0);
    EXPECT_EQ(RotateEntity(e, 1, 2, 3, 0), 0);
    EXPECT_EQ(TurnEntity(e, 1, 2, 3, 0), 0);
    EXPECT_EQ(PointEntity(e, other, 0), 0);
    EXPECT_EQ(EntityParent(e, other, 1), 0);
    EXPECT_EQ(GetParent(e), nullptr);
    EXPECT_EQ(CountChildren(e), 0);
    EXPECT_EQ(GetChild(e, 1), nullptr);
    EXPECT_EQ(FindChild(e, "x"), nullptr);
    EXPECT_EQ(NameEntity(e, "x"), 0);
    EXPECT_EQ(EntityName(e), "");
    EXPECT_EQ(EntityClass(e), "");
    // Each getter is called with the global flag set, and each must give 0 for a null entity.
    for (const auto getter : {&EntityX, &EntityY, &EntityZ, &EntityPitch, &EntityYaw, &EntityRoll, &EntityScaleX,
                              &EntityScaleY, &EntityScaleZ})
        EXPECT_EQ(getter(e, 1), 0.0f);
    EXPECT_EQ(EntityDistance(e, other), 0.0f);
    EXPECT_EQ(DeltaYaw(e, other), 0.0f);
    EXPECT_EQ(DeltaPitch(e, other), 0.0f);
    EXPECT_EQ(GetMatElement(e, 3, 0), 0.0f);

    EXPECT_EQ(EntityColor(e, 1, 2, 3), 0);
    EXPECT_EQ(EntityAlpha(e, 0.5f), 0);
    EXPECT_EQ(EntityShininess(e, 0.5f), 0);
    EXPECT_EQ(EntityTexture(e, std::make_shared<TTexture>()), 0);
    EXPECT_EQ(EntityBlend(e, 1), 0);
    EXPECT_EQ(EntityFX(e, 1), 0);
    EXPECT_EQ(EntityAutoFade(e, 1, 2), 0);
    EXPECT_EQ(PaintEntity(e, TBrush::CreateBrush(0, 0, 0)), 0);
    EXPECT_EQ(EntityOrder(e, 1), 0);
    EXPECT_EQ(ShowEntity(e), 0);
    EXPECT_EQ(HideEntity(e), 0);
    EXPECT_EQ(MeshCullRadius(e, 1), 0);

    const CameraPtr camera;
    EXPECT_EQ(CameraViewport(camera, 0, 0, 1, 1), 0);
    EXPECT_EQ(CameraClsColor(camera, 1, 2, 3), 0);
    EXPECT_EQ(CameraClsMode(camera, 0, 0), 0);
    EXPECT_EQ(CameraRange(camera, 1, 2), 0);
    EXPECT_EQ(CameraZoom(camera, 2), 0);
    EXPECT_EQ(CameraProjMode(camera, 2), 0);
    EXPECT_EQ(CameraFogMode(camera, 1), 0);
    EXPECT_EQ(CameraFogColor(camera, 1, 2, 3), 0);
    EXPECT_EQ(CameraFogRange(camera, 1, 2), 0);
    EXPECT_EQ(CameraProject(camera, 1, 2, 3), 0);
    // Both orders are tried: a real entity with a null camera, then a null entity with a real
    // camera.
    EXPECT_EQ(EntityInView(other, camera), 0);
    EXPECT_EQ(EntityInView(e, TCamera::CreateCamera(nullptr)), 0);
    const LightPtr light;
    EXPECT_EQ(LightColor(light, 1, 2, 3), 0);
    EXPECT_EQ(LightRange(light, 5), 0);
    EXPECT_EQ(LightConeAngles(light, 10, 20), 0);

    // Only other and the camera made for EntityInView exist, so no command on a null object
    // created or kept an entity.
    EXPECT_EQ(TGlobal::world_entities.Count(), 2u);  // `other` and the camera made above
    // The parenting and pointing calls on the null entity attached nothing to other.
    EXPECT_EQ(other->CountChildren(), 0);
}

}  // namespace
