// HUD elements on a 1280 x 800 engine window: placement in the parent's space, styling, the
// pixels they cover, and texture-coordinate offsets.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/Brush.h"
#include "engine/Camera.h"
#include "engine/Global.h"
#include "engine/Sprite.h"
#include "engine/Surface.h"
#include "engine/Texture.h"
#include "planetgen/HUD.h"
#include "platform/graphics.h"
#include "support/engine_world.h"

namespace {

// Fixture opening one 1280 x 800 window for the whole suite. Each test needs its GL context and
// starts and ends with an empty HUDList, the global list that THUD::New appends to.
class HudGlTest : public EngineWorldTest {
protected:
    static constexpr int kWidth = 1280;
    static constexpr int kHeight = 800;

    static void SetUpTestSuite() { TGlobal::Graphics3D(kWidth, kHeight, 0, 2, 0, -1); }
    static void TearDownTestSuite() { graphics_close(); }
    void SetUp() override {
        ASSERT_TRUE(graphics_has_context()) << "no window (is DISPLAY set?)";
        EngineWorldTest::SetUp();
        HUDList.Clear();
    }
    void TearDown() override {
        HUDList.Clear();
        EngineWorldTest::TearDown();
    }
};

TEST_F(HudGlTest, DrawHUDPlacesAndStylesTheSpriteInItsParentsSpace) {
    auto cam = TCamera::CreateCamera(nullptr);
    auto hud = THUD::New();
    EXPECT_EQ(HUDList.Last(), hud);
    hud->parent = cam;
    // DrawHUD returns 0 and changes nothing while no sprite exists.
    EXPECT_EQ(hud->DrawHUD(), 0) << "no sprite yet: nothing happens";
    const auto sprite = hud->CreateHUD();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(hud->sprite, sprite);
    // CreateHUD parents the sprite to hud->parent, so the placement below is in the camera's
    // space.
    EXPECT_EQ(sprite->GetParent(), cam);

    hud->DrawHUD();
    // Pixel (0, 0) maps to x = -kWidth / 2 and y = +kHeight / 2 at depth kWidth / 2. The pixel
    // probes in the next test show that one unit there covers one pixel.
    EXPECT_FLOAT_EQ(sprite->EntityX(0), -640);
    EXPECT_FLOAT_EQ(sprite->EntityY(0), 400);
    EXPECT_NEAR(sprite->EntityZ(0), 640, 1e-3);
    // Scale is half of width and Height; 30 and 10 give 15 and 5 further down.
    EXPECT_EQ(sprite->scale_x, 64.0f);
    EXPECT_EQ(sprite->scale_y, 64.0f);
    EXPECT_EQ(sprite->brush->fx, 9);
    EXPECT_EQ(sprite->brush->blend, 1);
    EXPECT_EQ(sprite->order, -1);
    EXPECT_EQ(sprite->Hidden(), 0);
    EXPECT_EQ(sprite->brush->tex[0], nullptr);

    // Other values, a texture, order 0 (the sprite keeps its order) and hidden.
    auto tex = TTexture::CreateTexture(8, 8, 1, 1);
    hud->x = 100;
    hud->y = 50;
    hud->width = 30;
    hud->Height = 10;
    hud->fx = 1;
    hud->blend = 3;
    hud->order = 0;
    hud->texture = tex;
    hud->visible = 0;
    hud->DrawHUD();
    // x 100 moves right to -640 + 100 = -540, and y 50 moves down to 400 - 50 = 350.
    EXPECT_FLOAT_EQ(sprite->EntityX(0), -540);
    EXPECT_FLOAT_EQ(sprite->EntityY(0), 350);
    EXPECT_EQ(sprite->scale_x, 15.0f);
    EXPECT_EQ(sprite->scale_y, 5.0f);
    EXPECT_EQ(sprite->brush->fx, 1);
    EXPECT_EQ(sprite->brush->blend, 3);
    // Order 0 leaves the sprite's earlier order of -1 in place.
    EXPECT_EQ(sprite->order, -1);
    EXPECT_EQ(sprite->brush->tex[0], tex);
    // visible 0 hides the sprite when DrawHUD runs.
    EXPECT_EQ(sprite->Hidden(), 1);

    // Show and hide leave `visible` alone.
    hud->ShowHUD();
    EXPECT_EQ(sprite->Hidden(), 0);
    EXPECT_EQ(hud->visible, 0);
    hud->visible = 1;
    hud->HideHUD();
    EXPECT_EQ(sprite->Hidden(), 1);
    EXPECT_EQ(hud->visible, 1);
}

TEST_F(HudGlTest, TheSpriteCoversItsPixelRectangle) {
    auto cam = TCamera::CreateCamera(nullptr);
    // The background is black, so a covered pixel reads as the untextured sprite's white.
    cam->CameraClsColor(0, 0, 0);
    auto hud = THUD::New();
    hud->parent = cam;
    hud->CreateHUD();
    hud->x = 300;
    hud->y = 200;
    hud->width = 80;
    hud->Height = 40;
    hud->DrawHUD();
    TGlobal::RenderWorld();
    const PixmapPtr frame = pixmap_grab(0, 0, kWidth, kHeight);
    ASSERT_TRUE(frame);
    // Centred on (300, 200): x 260..340, y 180..220; looked at 2 pixels in and out.
    struct Probe {
        int x, y;
        bool covered;
    };
    const std::vector<Probe> probes = {
        {300, 200, true}, {262, 182, true}, {337, 217, true}, {262, 217, true},
        {257, 200, false}, {343, 200, false}, {300, 177, false}, {300, 223, false},
    };
    for (const Probe& p : probes) {
        // Alpha is masked off, so only the colour decides coverage.
        const std::uint32_t rgb = frame->ReadPixel(p.x, p.y) & 0xFFFFFF;
        EXPECT_EQ(rgb == 0xFFFFFF, p.covered) << "(" << p.x << ", " << p.y << "): " << std::hex << rgb;
    }
}

TEST_F(HudGlTest, UpdateUVShiftsTheFourCorners) {
    auto hud = THUD::New();
    hud->CreateHUD();
    // The offsets are added to the base coordinates (0, 1), (0, 0), (1, 0) and (1, 1) of vertices
    // 0 to 3, so (0.25, -2) gives the corners below.
    hud->UpdateUV(0.25f, -2);
    const auto s = hud->sprite->GetSurface(1);
    const float want[4][2] = {{0.25f, -1}, {0.25f, -2}, {1.25f, -2}, {1.25f, -1}};
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(s->VertexU(v, 0), want[v][0]) << v;
        EXPECT_EQ(s->VertexV(v, 0), want[v][1]) << v;
    }
    // The shift is measured from the base coordinates, not from the last call, so zero offsets
    // undo it.
    hud->UpdateUV(0, 0);  // the sprite's own coordinates again
    EXPECT_EQ(s->VertexV(0, 0), 1.0f);
    EXPECT_EQ(s->VertexU(2, 0), 1.0f);
}

}  // namespace
