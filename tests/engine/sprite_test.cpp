// Sprites without GL: the quad, loading without an image, copies and the sprite matrices the
// render loop makes for each view mode.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/Brush.h"
#include "engine/Camera.h"
#include "engine/Global.h"
#include "engine/Matrix.h"
#include "engine/Sprite.h"
#include "engine/Surface.h"
#include "support/render_world.h"

using namespace kestrel;

namespace {

using SpriteTest = SceneTest;

// CreateSprite makes one surface of four corners on z = 0 and registers the sprite in
// world_entities; the rest of the test pins the quad's layout and the sprite's default settings.
TEST_F(SpriteTest, CreateMakesOneFullBrightQuad) {
    auto sprite = TSprite::CreateSprite();
    EXPECT_EQ(sprite->EntityClass(), "Sprite");
    EXPECT_TRUE(TGlobal::world_entities.Contains(sprite.get()));
    ASSERT_EQ(sprite->CountSurfaces(), 1);
    auto s = sprite->GetSurface(1);
    ASSERT_EQ(s->CountVertices(), 4);
    ASSERT_EQ(s->CountTriangles(), 2);
    struct Corner {
        float x, y, u, v;
    };
    // Corners in vertex order, each with its texture coordinates: v is 1 at y = -1 and 0 at y = 1,
    // so the image's first row lands on the quad's top edge.
    const std::vector<Corner> corners = {{-1, -1, 0, 1}, {-1, 1, 0, 0}, {1, 1, 1, 0}, {1, -1, 1, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(s->VertexX(i), corners[i].x) << i;
        EXPECT_FLOAT_EQ(s->VertexY(i), corners[i].y) << i;
        EXPECT_FLOAT_EQ(s->VertexZ(i), 0) << i;
        EXPECT_FLOAT_EQ(s->VertexU(i), corners[i].u) << i;
        EXPECT_FLOAT_EQ(s->VertexV(i), corners[i].v) << i;
    }
    const std::vector<int> tris = {s->TriangleVertex(0, 0), s->TriangleVertex(0, 1), s->TriangleVertex(0, 2),
                                   s->TriangleVertex(1, 0), s->TriangleVertex(1, 1), s->TriangleVertex(1, 2)};
    // Both triangles fan out from vertex 0, splitting the quad along its 0–2 diagonal.
    EXPECT_EQ(tris, (std::vector<int>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(sprite->brush->fx, 1);
    EXPECT_EQ(sprite->view_mode, 1);
    EXPECT_EQ(sprite->scale_x, 1);
    EXPECT_EQ(sprite->scale_y, 1);
    EXPECT_EQ(sprite->handle_x, 0);
    // RenderMatrix hands out the sprite's own mat_sp, the matrix that UpdateSprites fills.
    EXPECT_EQ(sprite->RenderMatrix(), sprite->mat_sp.get());
}

TEST_F(SpriteTest, LoadWithoutAnImageGivesAnUntexturedSprite) {
    struct Case {
        int flags, blend;
    };
    // Without an image, blend follows from the flags alone: flags 0 and 1 give 3, while 2, 4 and
    // their sum 6 give 0.
    for (const Case c : std::vector<Case>{{0, 3}, {1, 3}, {2, 0}, {4, 0}, {6, 0}}) {
        auto sprite = TSprite::LoadSprite("no such image.png", c.flags);
        ASSERT_TRUE(sprite);
        EXPECT_EQ(sprite->brush->tex[0], nullptr);
        EXPECT_EQ(sprite->brush->no_texs, 0);
        EXPECT_EQ(sprite->brush->blend, c.blend) << "flags " << c.flags;
        // The surface's brush is checked separately, since it must carry the same blend as the
        // sprite's brush.
        EXPECT_EQ(sprite->GetSurface(1)->brush->blend, c.blend) << "surface follows, flags " << c.flags;
    }
}

TEST_F(SpriteTest, CopySharesTheQuadAndTakesTheSpriteSettings) {
    auto sprite = TSprite::CreateSprite();
    sprite->RotateSprite(30);
    sprite->ScaleSprite(2, 3);
    sprite->HandleSprite(0.5f, -0.5f);
    sprite->SpriteViewMode(2);
    sprite->EntityColor(255, 0, 0);
    // mat_sp is set to identity with one marked cell (7), so the check on the copy shows the
    // matrix values are carried over.
    sprite->mat_sp->LoadIdentity();
    sprite->mat_sp->grid[3][1] = 7;

    auto copy = std::dynamic_pointer_cast<TSprite>(sprite->CopyEntity(nullptr));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->EntityClass(), "Sprite");
    // The copy points at the same surface list, while brush and col_tree are its own;
    // EntityColor's 255 shows up as 1 in the copied brush.
    EXPECT_EQ(copy->surf_list, sprite->surf_list);
    EXPECT_EQ(copy->CountSurfaces(), 1);
    EXPECT_NE(copy->brush, sprite->brush);
    EXPECT_FLOAT_EQ(copy->brush->red, 1);
    EXPECT_FLOAT_EQ(copy->brush->green, 0);
    EXPECT_EQ(copy->brush->fx, 1);
    EXPECT_FLOAT_EQ(copy->angle, 30);
    EXPECT_FLOAT_EQ(copy->scale_y, 3);
    EXPECT_FLOAT_EQ(copy->handle_y, -0.5f);
    EXPECT_EQ(copy->view_mode, 2);
    EXPECT_FLOAT_EQ(copy->mat_sp->grid[3][1], 7);
    EXPECT_NE(copy->col_tree, sprite->col_tree);
}

TEST_F(SpriteTest, SpriteMatricesForEachViewMode) {
    auto cam = TCamera::CreateCamera();
    cam->RotateEntity(10, 40, 0, 0);
    auto facing = TSprite::CreateSprite();
    facing->PositionEntity(1, 2, 3, 0);
    facing->RotateSprite(90);
    facing->ScaleSprite(2, 4);
    facing->HandleSprite(1, 0);
    auto fixed = TSprite::CreateSprite();
    fixed->PositionEntity(-1, 0, 5, 0);
    fixed->RotateEntity(0, 0, 45, 0);
    fixed->ScaleSprite(3, 1);
    fixed->SpriteViewMode(2);
    // Snapshot taken before UpdateSprites, to show that a mode-2 sprite's entity matrix comes out
    // unchanged.
    const TMatrix fixed_mat = *fixed->mat;

    TList<TMesh> list;
    list.AddLast(facing);
    list.AddLast(fixed);
    // UpdateSprites builds mat_sp for each sprite in the list according to its view_mode, using
    // the camera's matrix for facing sprites.
    TGlobal::UpdateSprites(cam, list);

    // Facing: the camera's orientation at the sprite's place (in mat too), then roll 90,
    // scale (2, 4) and the handle moved by -1 along the rolled, scaled x axis.
    TMatrix want;
    want.Overwrite(*cam->mat);
    want.grid[3][0] = 1;
    want.grid[3][1] = 2;
    // PositionEntity(1, 2, 3) is stored with z negated, so the position row reads (1, 2, -3).
    want.grid[3][2] = -3;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(facing->mat->grid[r][c], want.grid[r][c], 1e-5) << r << c;
    }
    want.RotateRoll(90);
    want.Scale(2, 4, 1);
    // HandleSprite(1, 0) shifts the quad by -1 along its own x, applied after the roll and scale.
    want.Translate(-1, 0, 0);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(facing->mat_sp->grid[r][c], want.grid[r][c], 1e-5) << r << c;
    }
    // The handle moves the quad by -1 along its own x, which roll 90 turned onto the camera's
    // y axis (scaled by 2).
    EXPECT_NEAR(facing->mat_sp->grid[3][1], 2 - 2 * cam->mat->grid[1][1], 1e-4);

    // Mode 2: its own matrix, scaled; the entity matrix untouched.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(fixed->mat->grid[r][c], fixed_mat.grid[r][c], 1e-6);
            // ScaleSprite(3, 1) stretches only row 0, the x axis; y keeps scale 1 and the position
            // row is unchanged.
            const float s = r == 0 ? 3.0f : 1.0f;
            EXPECT_NEAR(fixed->mat_sp->grid[r][c], fixed_mat.grid[r][c] * s, 1e-5) << r << c;
        }
    }
}

TEST_F(SpriteTest, AFreedSpriteKeepsItsSettings) {
    auto sprite = TSprite::CreateSprite();
    sprite->FreeEntity();
    // On a freed sprite each setter returns 0 and leaves the defaults that CreateSprite set.
    for (int r : {sprite->RotateSprite(9), sprite->ScaleSprite(2, 2), sprite->HandleSprite(1, 1),
                  sprite->SpriteViewMode(2)})
        EXPECT_EQ(r, 0);
    EXPECT_EQ(sprite->angle, 0);
    EXPECT_EQ(sprite->scale_x, 1);
    EXPECT_EQ(sprite->handle_x, 0);
    EXPECT_EQ(sprite->view_mode, 1);
}

}  // namespace
