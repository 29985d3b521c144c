// Batch sprites on a real context (the batch update draws): quad slots and their reuse, batch
// ids, bounds and camera-facing quads.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/BatchSprite.h"
#include "engine/BatchSpriteMesh.h"
#include "engine/Brush.h"
#include "engine/Camera.h"
#include "engine/Global.h"
#include "engine/Pivot.h"
#include "engine/Sprite.h"
#include "engine/Surface.h"
#include "support/render_world.h"

using namespace kestrel;

namespace {

using BatchSpriteGlTest = SceneGlTest;

// Red level of the back buffer at the window's centre.
int CentreRed() {
    GLubyte p[4] = {};
    glReadPixels(TGlobal::width / 2, TGlobal::height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return p[0];
}

TEST_F(BatchSpriteGlTest, SlotsAreReusedLastFreedFirst) {
    auto a = TBatchSprite::CreateSprite();
    ASSERT_TRUE(a);
    EXPECT_EQ(TBatchSpriteMesh::batch_mesh_count, 1);
    auto batch = TBatchSprite::BatchSpriteEntity(a);
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->id, 1);
    EXPECT_EQ(TGlobal::batch_meshes[1], batch);
    EXPECT_EQ(batch->EntityClass(), "BatchSpriteMesh");
    EXPECT_EQ(batch->brush->fx, 35);
    EXPECT_FALSE(TGlobal::world_entities.Contains(a.get())) << "drawn only through its batch";
    auto b = TBatchSprite::CreateSprite();
    auto c = TBatchSprite::CreateSprite(batch);
    EXPECT_EQ(a->vertex_id, 0);
    EXPECT_EQ(b->vertex_id, 4);
    EXPECT_EQ(c->vertex_id, 8);
    EXPECT_EQ(batch->surf->CountVertices(), 12);
    EXPECT_EQ(batch->surf->CountTriangles(), 6);
    EXPECT_EQ(batch->surf->TriangleVertex(2, 0), 4);

    a->EntityPickMode(1, 0);
    a->EntityType(2, 0);
    a->FreeEntity();
    c->FreeEntity();
    c->FreeEntity();  // ignored
    EXPECT_TRUE(a->Freed());
    EXPECT_FALSE(TGlobal::pickable_entities.Contains(a.get())) << "a freed sprite picks nothing";
    EXPECT_FALSE(TGlobal::collision_type_lists[2]->Contains(a.get())) << "nor collides";
    EXPECT_EQ(batch->free_stack, (std::vector<int>{0, 8}));
    EXPECT_EQ(batch->num_sprites, 1);
    EXPECT_EQ(batch->sprite_list->Count(), 1u);
    EXPECT_FLOAT_EQ(batch->surf->VertexAlpha(8), 0.0f) << "a freed quad turns transparent";
    auto d = TBatchSprite::CreateSprite();
    auto e = TBatchSprite::CreateSprite();
    EXPECT_EQ(d->vertex_id, 8);
    EXPECT_EQ(e->vertex_id, 0);
    EXPECT_EQ(batch->surf->CountVertices(), 12) << "reused slots do not grow the surface";

    // Once every sprite is gone, the next update empties the surface; slots start again at 0.
    for (const auto& s : {b, d, e}) s->FreeEntity();
    batch->Update();
    EXPECT_EQ(batch->surf->CountVertices(), 0);
    EXPECT_TRUE(batch->free_stack.empty());
    EXPECT_EQ(TBatchSprite::CreateSprite()->vertex_id, 0);
}

TEST_F(BatchSpriteGlTest, BatchIdsGrowTheTableAndUnknownIdsAreIgnored) {
    EXPECT_EQ(TBatchSprite::BatchSpriteEntity(nullptr), nullptr);
    auto tenth = TBatchSprite::CreateBatchMesh(10);
    EXPECT_EQ(TBatchSpriteMesh::batch_mesh_count, 10);
    EXPECT_EQ(TGlobal::batch_meshes.size(), 15u);
    EXPECT_EQ(tenth->id, 10);
    for (int id = 1; id <= 10; ++id) EXPECT_TRUE(TGlobal::batch_meshes[id]) << id;
    EXPECT_EQ(TBatchSprite::BatchSpriteEntity(nullptr), tenth);
    // A lower id returns the newest batch; the lower one stays.
    EXPECT_EQ(TBatchSprite::CreateBatchMesh(3), tenth);

    auto holder = TPivot::CreatePivot(nullptr);
    TBatchSprite::BatchSpriteParent(20, holder, 0);  // no batch 20
    EXPECT_EQ(holder->CountChildren(), 0);
    TBatchSprite::BatchSpriteParent(0, holder, 0);  // the newest
    EXPECT_EQ(tenth->GetParent(), holder);

    // Loading with an unreadable image: the batch stays untextured and goes additive.
    auto loaded = TBatchSprite::LoadBatchTexture("no such image.png", 0, 99);
    EXPECT_EQ(loaded, tenth) << "an id out of range becomes the newest";
    EXPECT_EQ(loaded->brush->tex[0], nullptr);
    EXPECT_EQ(loaded->brush->blend, 3);
    EXPECT_EQ(TBatchSprite::LoadBatchTexture("no such image.png", 2, 4)->brush->blend, 0);
}

TEST_F(BatchSpriteGlTest, UpdateWritesQuadsFacingTheCameraAndTheirBounds) {
    auto cam = TCamera::CreateCamera();
    cam->PositionEntity(0, 0, -10, 0);
    auto sprite = TBatchSprite::CreateSprite();
    sprite->PositionEntity(2, 0, 0, 0);
    sprite->EntityColor(255, 0, 0);
    sprite->EntityAlpha(0.5f);
    auto batch = TBatchSprite::BatchSpriteEntity(sprite);

    TGlobal::RenderWorld();
    EXPECT_NEAR(batch->cull_radius, std::sqrt(3.0f), 1e-5) << "extent 2, halved, times sqrt 3";
    EXPECT_NEAR(batch->min_x, 1, 1e-5);
    EXPECT_NEAR(batch->max_x, 3, 1e-5);
    EXPECT_NEAR(batch->min_y, -1, 1e-5);
    auto s = batch->surf;
    EXPECT_NEAR(s->VertexX(0), 1, 1e-5);
    EXPECT_NEAR(s->VertexY(0), -1, 1e-5);
    EXPECT_NEAR(s->VertexX(2), 3, 1e-5);
    EXPECT_NEAR(s->VertexY(2), 1, 1e-5);
    EXPECT_FLOAT_EQ(s->VertexRed(1), 255);
    EXPECT_FLOAT_EQ(s->VertexGreen(1), 0);
    EXPECT_FLOAT_EQ(s->VertexAlpha(3), 0.5f);

    // Under any yaw the quad lies across the camera's view direction.
    for (float yaw : {25.0f, -30.0f}) {
        cam->RotateEntity(0, yaw, 0, 0);
        TGlobal::RenderWorld();
        const float fx = cam->mat->grid[2][0], fy = cam->mat->grid[2][1], fz = -cam->mat->grid[2][2];
        for (int k : {1, 3}) {
            const float ex = s->VertexX(k) - s->VertexX(0), ey = s->VertexY(k) - s->VertexY(0),
                        ez = s->VertexZ(k) - s->VertexZ(0);
            EXPECT_NEAR(ex * fx + ey * fy + ez * fz, 0, 1e-4) << "yaw " << yaw << " edge " << k;
            EXPECT_NEAR(std::sqrt(ex * ex + ey * ey + ez * ez), 2, 1e-4);
        }
    }
}

// Clearing the world drops the batch table: every sprite of a dropped batch is freed with it,
// loose or under a parent, so that freeing it later or making new sprites never touches the
// batches made afterwards.
TEST_F(BatchSpriteGlTest, ClearWorldFreesTheSpritesOfEveryBatch) {
    auto holder = TPivot::CreatePivot(nullptr);
    const std::vector<BatchSpritePtr> old = {TBatchSprite::CreateSprite(), TBatchSprite::CreateSprite(),
                                             TBatchSprite::CreateSprite(holder)};
    TGlobal::ClearWorld(1, 0, 0);
    for (const auto& s : old) {
        EXPECT_TRUE(s->Freed());
        EXPECT_EQ(TBatchSprite::BatchSpriteEntity(s), nullptr) << "its batch is gone";
    }

    auto fresh = TBatchSprite::CreateSprite();
    auto batch = TBatchSprite::BatchSpriteEntity(fresh);
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->id, 1);
    for (const auto& s : old) s->FreeEntity();  // freed already: nothing happens
    EXPECT_EQ(batch->num_sprites, 1);
    EXPECT_TRUE(batch->free_stack.empty());
    EXPECT_EQ(batch->sprite_list->Count(), 1u);
    EXPECT_EQ(TBatchSprite::CreateSprite()->vertex_id, 4);

    auto cam = TCamera::CreateCamera();
    cam->PositionEntity(0, 0, -10, 0);
    TGlobal::RenderWorld();
    EXPECT_EQ(batch->surf->CountVertices(), 8);
    EXPECT_FLOAT_EQ(batch->surf->VertexAlpha(0), 1.0f);
}

// A batch's hidden camera sprite is a listed "Sprite", so a loop that frees every sprite frees
// it too: the next render makes it again (and skips the batch that frame); the one after
// draws the batch facing the camera as before.
TEST_F(BatchSpriteGlTest, AFreedCameraSpriteIsMadeAgain) {
    auto cam = TCamera::CreateCamera();
    cam->PositionEntity(0, 0, -10, 0);
    auto sprite = TBatchSprite::CreateSprite();
    sprite->EntityColor(255, 0, 0);
    auto batch = TBatchSprite::BatchSpriteEntity(sprite);
    TGlobal::RenderWorld();
    ASSERT_GT(CentreRed(), 200);

    for (const auto& e : TGlobal::world_entities.ToVector())
        if (e->EntityClass() == "Sprite") e->FreeEntity();
    ASSERT_TRUE(batch->cam_sprite->Freed());
    TGlobal::RenderWorld();
    ASSERT_TRUE(batch->cam_sprite);
    EXPECT_FALSE(batch->cam_sprite->Freed());
    EXPECT_EQ(batch->cam_sprite->GetParent(), batch);
    EXPECT_EQ(batch->cam_sprite->EntityClass(), "Sprite");
    TGlobal::RenderWorld();
    EXPECT_GT(CentreRed(), 200);
}

}  // namespace
