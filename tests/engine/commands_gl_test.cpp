// The commands that need the engine's window: graphics start-up, wireframe, lights, the
// render loop, the texture creators, loaders and back-buffer copy, and loaded sprites.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "support/render_world.h"

using namespace kestrel;

namespace fs = std::filesystem;

namespace {

constexpr int kWindow = 64;

// The engine's window opened through the command set, an emptied world, a temporary working
// directory for image fixtures and an empty texture list around each test.
class CommandsGL : public SceneTest {
protected:
    static void SetUpTestSuite() {
        if (!graphics_has_context()) Graphics3D(kWindow, kWindow, 0, 2);
    }
    static void TearDownTestSuite() { graphics_close(); }

    void SetUp() override {
        ASSERT_TRUE(graphics_has_context()) << "no window under this display";
        SceneTest::SetUp();
        old_dir_ = fs::current_path();
        dir_ = fs::temp_directory_path() / ("kestrel_commands_gl_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        fs::current_path(dir_);
        FreeAll();
    }
    void TearDown() override {
        SceneTest::TearDown();
        FreeAll();
        fs::current_path(old_dir_);
        fs::remove_all(dir_);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    static void FreeAll() {
        ResetWorld();
    }

    // An opaque RGB PNG of one colour (0xRRGGBB).
    static void WritePng(const std::string& name, int w, int h, std::uint32_t colour) {
        PixmapPtr p = pixmap_create(w, h, PF_RGBA8888);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) p->WritePixel(x, y, 0xFF000000u | colour);
        ASSERT_TRUE(pixmap_save_png(*p, name, 0)) << name;
    }
    // RGBA of texel (0, 0) of level 0 of a 2D texture.
    static std::vector<std::uint8_t> FirstTexel(GLuint name) {
        glBindTexture(GL_TEXTURE_2D, name);
        GLint w = 0, h = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        std::vector<std::uint8_t> texels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
        if (!texels.empty()) glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        texels.resize(4);
        return texels;
    }

    fs::path old_dir_, dir_;
};

TEST_F(CommandsGL, Graphics3DAndWireframe) {
    EXPECT_EQ(TGlobal::width, kWindow);
    EXPECT_EQ(TGlobal::height, kWindow);
    EXPECT_EQ(TGlobal::mode, 2);
    EXPECT_EQ(TGlobal::rate, 60);
    GLboolean doubled = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &doubled);
    EXPECT_TRUE(doubled);
    GLint depth_bits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depth_bits);
    EXPECT_GT(depth_bits, 0);  // flags -1 by default: back, depth and accumulation buffers

    for (const int enable : {1, 0}) {
        EXPECT_EQ(Wireframe(enable), 0);
        GLint modes[2] = {-1, -1};
        glGetIntegerv(GL_POLYGON_MODE, modes);
        EXPECT_EQ(modes[0], enable ? GL_LINE : GL_FILL);
    }
}

TEST_F(CommandsGL, Lights) {
    auto pivot = CreatePivot();
    const LightPtr directional = CreateLight();
    const LightPtr spot = CreateLight(3, pivot);
    ASSERT_NE(directional, nullptr);
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(directional->light_type, 1);
    EXPECT_EQ(directional->EntityClass(), "Light");
    EXPECT_EQ(spot->GetParent(), pivot);
    EXPECT_TRUE(TGlobal::world_lights.Contains(spot.get()));
    EXPECT_EQ(TLight::lights_in_use, 2);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));

    EXPECT_EQ(LightColor(spot, 255, 51, 0), 0);
    EXPECT_FLOAT_EQ(spot->red, 1.0f);
    EXPECT_FLOAT_EQ(spot->green, 0.2f);
    EXPECT_EQ(LightRange(spot, 50), 0);
    EXPECT_FLOAT_EQ(spot->range, 0.02f);
    EXPECT_EQ(LightConeAngles(spot, 20, 90), 0);
    EXPECT_FLOAT_EQ(spot->inner_ang, 10.0f);
    EXPECT_FLOAT_EQ(spot->outer_ang, 45.0f);

    // The light's own free gives its GL light back.
    EXPECT_EQ(FreeEntity(spot), 0);
    EXPECT_FALSE(TGlobal::world_lights.Contains(spot.get()));
    EXPECT_EQ(TLight::lights_in_use, 1);
    EXPECT_FALSE(glIsEnabled(GL_LIGHT1));
}

// RenderWorld renders every visible camera; with antialiasing, once per pass.
TEST_F(CommandsGL, RenderWorldDrawsEveryVisibleCamera) {
    auto mesh = RecordingMesh::Create();
    auto shown = CreateCamera();
    auto hidden = CreateCamera();
    PositionEntity(shown, 0, 0, -5);
    HideEntity(hidden);
    EXPECT_EQ(RenderWorld(), 0);
    EXPECT_EQ(RecordingMesh::drawn.size(), 1u);
    AntiAlias(4);
    EXPECT_EQ(RenderWorld(), 0);
    EXPECT_EQ(RecordingMesh::drawn.size(), 5u);
    EXPECT_EQ(TGlobal::aa_pass, 0);
    AntiAlias(0);
}

// The view test's value is a float; the command truncates it toward zero and saturates one
// beyond the int range (an entity five billion units ahead) instead of wrapping it.
TEST_F(CommandsGL, EntityInViewSaturatesAFarEntity) {
    auto cam = CreateCamera();
    CameraRange(cam, 1, 1e10f);
    struct Case {
        float z;
        int least, most;
    };
    for (const Case& c : {Case{10, 1, 9}, Case{5e9f, INT_MAX, INT_MAX}, Case{-10, 0, 0}}) {
        auto pivot = CreatePivot();
        PositionEntity(pivot, 0, 0, c.z);
        RenderWorld();
        const int v = EntityInView(pivot, cam);
        EXPECT_GE(v, c.least) << "z " << c.z;
        EXPECT_LE(v, c.most) << "z " << c.z;
    }
}

TEST_F(CommandsGL, TextureCreatorsAndLoaders) {
    WritePng("rock.png", 30, 20, 0x336699);
    WritePng("strip.png", 32, 8, 0xFF0000);

    // LoadTexture(file, flags) is the class function with a null texture to fill.
    TexturePtr loaded = LoadTexture("rock.png", 2);
    TexturePtr like = TTexture::LoadTexture("rock.png", 2, nullptr);
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(like, nullptr);
    EXPECT_NE(loaded, like);
    EXPECT_EQ(loaded->flags, like->flags);
    EXPECT_EQ(loaded->file, like->file);
    EXPECT_EQ(loaded->TextureWidth(), 32);
    EXPECT_EQ(loaded->TextureHeight(), 32);
    EXPECT_NE(loaded->gltex[0], like->gltex[0]);
    EXPECT_TRUE(TGlobal::loaded_textures.Contains(loaded.get()));

    TexturePtr plain = LoadTexture("rock.png");
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->flags, 9);  // colour by default, mipmapped by the start-up's filter
    EXPECT_EQ(LoadTexture("no_such.png"), nullptr);

    TexturePtr strip = LoadAnimTexture("strip.png", 1, 8, 8, 1, 3);
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->no_frames, 3);
    EXPECT_EQ(strip->TextureWidth(), 8);
    EXPECT_EQ(LoadAnimTexture("strip.png", 1, 64, 8, 0, 1), nullptr);  // frame wider than the image

    TexturePtr made = CreateTexture(100, 50);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->flags, 1);
    EXPECT_EQ(made->no_frames, 1);
    EXPECT_EQ(made->TextureWidth(), 128);
    EXPECT_TRUE(TGlobal::loaded_textures.Contains(made.get()));
    TexturePtr frames = CreateTexture(16, 16, 0, 4);
    ASSERT_NE(frames, nullptr);
    EXPECT_EQ(frames->gltex.size(), 4u);
    EXPECT_EQ(CreateTexture(0, 16), nullptr);

    const std::size_t listed = TGlobal::loaded_textures.Count();
    const GLuint name = made->gltex[0];
    EXPECT_EQ(FreeTexture(made), nullptr);
    EXPECT_EQ(TGlobal::loaded_textures.Count(), listed - 1);
    EXPECT_FALSE(glIsTexture(name));
}

// LoadSprite textures the quad from the image; additive unless the flags ask for alpha or a mask.
TEST_F(CommandsGL, LoadSpriteTexturesTheQuad) {
    WritePng("glow.png", 16, 16, 0xFFCC00);
    auto parent = CreatePivot();
    const SpritePtr additive = LoadSprite("glow.png", 1, parent);
    ASSERT_NE(additive, nullptr);
    EXPECT_EQ(additive->GetParent(), parent);
    const TexturePtr texture = additive->brush->tex[0];
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->TextureWidth(), 16);
    EXPECT_TRUE(TGlobal::loaded_textures.Contains(texture.get()));
    EXPECT_EQ(FirstTexel(texture->gltex[0]), (std::vector<std::uint8_t>{0xFF, 0xCC, 0x00, 0xFF}));
    EXPECT_EQ(additive->brush->blend, 3);

    const SpritePtr alpha = LoadSprite("glow.png", 2);
    ASSERT_NE(alpha, nullptr);
    EXPECT_NE(alpha->brush->tex[0], nullptr);
    EXPECT_EQ(alpha->brush->blend, 0);
}

TEST_F(CommandsGL, BackBufferToTexCopiesIntoTheTexture) {
    TexturePtr t = CreateTexture(16, 16, 0, 2);
    ASSERT_NE(t, nullptr);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(BackBufferToTex(t), 0);  // level 0 of frame 0
    EXPECT_EQ(FirstTexel(t->gltex[0])[1], 255);
    EXPECT_EQ(FirstTexel(t->gltex[1])[1], 0);
    EXPECT_EQ(BackBufferToTex(t, 0, 1), 0);
    EXPECT_EQ(FirstTexel(t->gltex[1])[1], 255);
    glEnable(GL_SCISSOR_TEST);
}

}  // namespace
