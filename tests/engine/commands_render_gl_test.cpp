// One frame of a program written with the command set alone: window, camera, light, a
// textured cube, a sprite, the render, a text overlay and the flip; then its pixels.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/engine.h"
#include "support/render_world.h"

using namespace kestrel;

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 200;

// The engine's window opened by Graphics3D, an emptied world and a working directory holding
// the cube's image.
class CommandsRender : public SceneTest {
protected:
    static void SetUpTestSuite() {
        if (!graphics_has_context()) Graphics3D(kWidth, kHeight, 0, 2);
    }
    static void TearDownTestSuite() { graphics_close(); }

    void SetUp() override {
        ASSERT_TRUE(graphics_has_context()) << "no window under this display";
        SceneTest::SetUp();
        old_dir_ = fs::current_path();
        dir_ = fs::temp_directory_path() / ("kestrel_commands_render_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        fs::current_path(dir_);
        // An orange image: the lit cube shows red above green above blue.
        PixmapPtr image = pixmap_create(16, 16, PF_RGBA8888);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) image->WritePixel(x, y, 0xFFFF8000u);
        ASSERT_TRUE(pixmap_save_png(*image, "orange.png", 0));
    }
    void TearDown() override {
        SceneTest::TearDown();
        TGlobal::ambient_red = TGlobal::ambient_green = TGlobal::ambient_blue = 0.5f;
        for (const auto& t : TGlobal::loaded_textures.ToVector()) FreeTexture(t);
        fs::current_path(old_dir_);
        fs::remove_all(dir_);
    }

    // Pixel (x, y) of the frame, from the top-left, as 0xRRGGBB.
    static std::uint32_t At(const PixmapPtr& frame, int x, int y) { return frame->ReadPixel(x, y) & 0xFFFFFFu; }
    static int Red(std::uint32_t c) { return static_cast<int>(c >> 16 & 0xFF); }
    static int Green(std::uint32_t c) { return static_cast<int>(c >> 8 & 0xFF); }
    static int Blue(std::uint32_t c) { return static_cast<int>(c & 0xFF); }

    fs::path old_dir_, dir_;
};

TEST_F(CommandsRender, LitTexturedCubeSpriteAndTextReachTheScreen) {
    AmbientLight(0, 0, 0);  // only the light can make the cube visible

    auto camera = CreateCamera();
    CameraClsColor(camera, 0, 0, 64);
    PositionEntity(camera, 0, 0, -5);

    auto light = CreateLight();  // directional, shining along +z from behind the camera
    ASSERT_NE(light, nullptr);
    LightColor(light, 255, 255, 255);

    auto cube = CreateCube();
    EntityTexture(cube, LoadTexture("orange.png"));

    auto sprite = TSprite::CreateSprite();  // the sprite's own command comes with its family
    EntityColor(sprite, 0, 255, 0);
    PositionEntity(sprite, 2.5f, 1.2f, 0);
    ScaleEntity(sprite, 0.3f, 0.3f, 0.3f);

    RenderWorld();
    Text(4, 4, "KESTREL");
    BeginCanvas2D();
    EndCanvas2D();
    const PixmapPtr frame = pixmap_grab(0, 0, kWidth, kHeight);  // what the flip shows
    graphics_flip(0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    CameraProject(camera, 0, 0, -1);  // the middle of the cube's front face
    const int cube_x = static_cast<int>(ProjectedX()), cube_y = static_cast<int>(ProjectedY());
    CameraProject(camera, EntityX(sprite, 1), EntityY(sprite, 1), EntityZ(sprite, 1));
    const int sprite_x = static_cast<int>(ProjectedX()), sprite_y = static_cast<int>(ProjectedY());
    ASSERT_TRUE(cube_x > 0 && cube_x < kWidth && cube_y > 0 && cube_y < kHeight) << cube_x << "," << cube_y;
    ASSERT_TRUE(sprite_x > 0 && sprite_x < kWidth && sprite_y > 0 && sprite_y < kHeight) << sprite_x << "," << sprite_y;

    // Background: the camera's clear colour.
    EXPECT_EQ(At(frame, kWidth - 2, kHeight - 2), 0x000040u);

    // The sprite: full bright, green.
    EXPECT_EQ(At(frame, sprite_x, sprite_y), 0x00FF00u);

    // The text: white pixels inside its 8 x 16 cells, none on the rows below them.
    int white = 0, below = 0;
    for (int x = 4; x < 4 + 7 * 8; ++x) {
        for (int y = 4; y < 20; ++y) white += At(frame, x, y) == 0xFFFFFFu;
        below += At(frame, x, 21) == 0xFFFFFFu;
    }
    EXPECT_GT(white, 40);
    EXPECT_EQ(below, 0);

    // The cube: the texture's orange, lit by the light alone (no ambient) face-on.
    const std::uint32_t lit = At(frame, cube_x, cube_y);
    EXPECT_GT(Red(lit), 200) << std::hex << lit;
    EXPECT_GT(Red(lit), Green(lit) + 60) << std::hex << lit;
    EXPECT_GT(Green(lit), Blue(lit) + 60) << std::hex << lit;

    // Without the light the cube goes dark; the full-bright sprite stays.
    HideEntity(light);
    RenderWorld();
    BeginCanvas2D();
    EndCanvas2D();
    const PixmapPtr unlit_frame = pixmap_grab(0, 0, kWidth, kHeight);
    graphics_flip(0);
    const std::uint32_t unlit = At(unlit_frame, cube_x, cube_y);
    EXPECT_LT(Red(unlit), 20) << std::hex << unlit;
    EXPECT_EQ(At(unlit_frame, sprite_x, sprite_y), 0x00FF00u);
}

}  // namespace
