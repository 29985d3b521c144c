/*
 * Tests turning in-memory pixmaps into listed OpenGL textures: flags, power-of-two resizing, mip
 * chains read back from the GL, alpha options, how many random draws each call takes, image
 * copying, brushes and single-colour textures. The suite opens one 64 x 64 window for all its
 * tests. Each test starts and ends with the filters reset to the single default and every listed
 * texture freed, so the count of loaded textures starts at zero. Levels binds frame 0 and asks the
 * GL for the size of each level until one reports width 0.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/Brush.h"
#include "engine/Global.h"
#include "engine/Texture.h"
#include "planetgen/Kit.h"
#include "planetgen/PixTexture.h"
#include "platform/graphics.h"
#include "platform/random.h"

using namespace kestrel;

namespace {

// A small window and the default filter ("", 9); the texture list emptied around each test.
class PixTextureGL : public ::testing::Test {
protected:
    // glewInit runs only once a window, and so a GL context, exists. If either step fails, every
    // test stops in SetUp.
    static void SetUpTestSuite() { opened_ = graphics_open(64, 64, 0, 0, 42) && glewInit() == GLEW_OK; }
    static void TearDownTestSuite() { graphics_close(); }
    void SetUp() override {
        ASSERT_TRUE(opened_) << "no window under this display";
        TTexture::ClearTextureFilters();
        TTexture::TextureFilter("", 9);
        FreeAll();
    }
    void TearDown() override {
        FreeAll();
        TTexture::ClearTextureFilters();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    static void FreeAll() {
        // Freeing walks a vector taken before the loop, not the list itself.
        for (const auto& t : TGlobal::loaded_textures.ToVector()) t->FreeTexture();
    }
    // Sizes of the uploaded levels of the texture's frame 0.
    static std::vector<std::pair<int, int>> Levels(const TTexture& t) {
        std::vector<std::pair<int, int>> out;
        glBindTexture(GL_TEXTURE_2D, t.gltex[0]);
        // Levels 0 to 12 cover sides up to 4096, and the first level of width 0 ends the chain.
        for (int level = 0; level <= 12; ++level) {
            GLint w = 0, h = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &h);
            if (w == 0) break;
            out.emplace_back(w, h);
        }
        return out;
    }
    static inline bool opened_ = false;
};

TEST_F(PixTextureGL, FlagsSizesAndMipChains) {
    const struct {
        int w, h, format, flags;
        int expect_flags, expect_w, expect_h, expect_mips;
    } cases[] = {
        {512, 512, PF_RGB888, 48, 57, 512, 512, 9},
        {300, 200, PF_RGB888, 48, 57, 512, 256, 9},
        {8, 2, PF_RGBA8888, 0, 9, 8, 2, 3},
    };
    // Expected flags are the given ones with the default filter's 9 added: 48 gives 57 and 0 gives
    // 9. A 300 x 200 image grows to 512 x 256 and halves down to 1 x 1, with the height held at 1
    // once it gets there, giving 10 levels and so 9 mipmaps. An 8 x 2 image gives 8x2, 4x1, 2x1
    // and 1x1, which is 3 mipmaps.
    for (const auto& c : cases) {
        PixmapPtr img = pixmap_create(c.w, c.h, c.format);
        auto tex = LoadTextureFromPixmap(*img, c.flags);
        ASSERT_NE(tex, nullptr);
        EXPECT_EQ(tex->flags, c.expect_flags);
        EXPECT_EQ(tex->no_frames, 1);
        EXPECT_EQ(tex->width, c.expect_w);
        EXPECT_EQ(tex->height, c.expect_h);
        EXPECT_EQ(tex->no_mipmaps, c.expect_mips);
        const auto levels = Levels(*tex);
        ASSERT_EQ(static_cast<int>(levels.size()), c.expect_mips + 1);
        EXPECT_EQ(levels.front(), std::make_pair(c.expect_w, c.expect_h));
        EXPECT_EQ(levels.back(), std::make_pair(1, 1));
        EXPECT_EQ(tex->pixmap->format, PF_RGBA8888);
        // Each texture holds an RGBA8888 copy. Converted RGB888 pixels get alpha 255, while the
        // blank RGBA8888 image keeps its alpha of 0.
        EXPECT_EQ(tex->pixmap->ReadPixel(0, 0) >> 24, c.format == PF_RGB888 ? 255u : 0u);
        EXPECT_EQ(tex->file.rfind("pixmap", 0), 0u);
    }
    EXPECT_EQ(TGlobal::loaded_textures.Count(), 3u);
}

TEST_F(PixTextureGL, AlphaMaskCopiesAndOneDrawPerCall) {
    PixmapPtr rgb = pixmap_create(2, 1, PF_RGB888);
    rgb->WritePixel(0, 0, 0xFF306090u);
    PixmapPtr rgba = pixmap_create(2, 1, PF_RGBA8888);
    rgba->WritePixel(0, 0, 0x40306090u);

    // Seeding first lets the draws be counted: each call below should take exactly one draw, the
    // refused cube-map call included.
    random_seed(5);
    auto a = LoadTextureFromPixmap(*rgb, 2);  // alpha from brightness
    // Here 0x60 matches the mean of the channels 0x30, 0x60 and 0x90: (48 + 96 + 144) / 3 = 96.
    EXPECT_EQ(a->pixmap->ReadPixel(0, 0), 0x60306090u);
    auto b = LoadTextureFromPixmap(*rgba, 2);  // the image's own alpha
    EXPECT_EQ(b->pixmap->ReadPixel(0, 0), 0x40306090u);
    auto m = LoadTextureFromPixmap(*rgb, 4);   // black turns transparent
    // Pixel 1 was never written, so it is black and masked out. Pixel 0 is not black and stays
    // opaque.
    EXPECT_EQ(m->pixmap->ReadPixel(1, 0) >> 24, 0u);
    EXPECT_EQ(m->pixmap->ReadPixel(0, 0) >> 24, 255u);
    auto cube = LoadTextureFromPixmap(*rgb, 128);  // no cube map from memory
    EXPECT_EQ(cube, nullptr);
    // The state after the four calls is compared with four plain draws from the same seed.
    const int state = random_state();
    random_seed(5);
    for (int i = 0; i < 4; ++i) random_unit_double();
    EXPECT_EQ(random_state(), state);  // one draw per call, the cube map's too

    // Each call gives a new listed texture with its own copy of the image.
    rgba->WritePixel(0, 0, 0);
    // Clearing the source after loading leaves b's copy unchanged.
    EXPECT_EQ(b->pixmap->ReadPixel(0, 0), 0x40306090u);
    auto b2 = LoadTextureFromPixmap(*rgba, 2);
    EXPECT_NE(b2, b);
    EXPECT_NE(b2->file, b->file);
    // Textures a, b, m and b2 are listed, and the refused cube-map call added nothing.
    EXPECT_EQ(TGlobal::loaded_textures.Count(), 4u);
}

TEST_F(PixTextureGL, BrushAndColourTexture) {
    PixmapPtr img = pixmap_create(4, 4, PF_RGB888);
    // The last two arguments become the texture's u and v scales, and the brush's red is 1.
    auto brush = LoadBrushFromPixmap(*img, 1, 2.0f, 3.0f);
    ASSERT_NE(brush->tex[0], nullptr);
    EXPECT_EQ(brush->no_texs, 1);
    EXPECT_EQ(brush->tex[0]->u_scale, 2.0f);
    EXPECT_EQ(brush->tex[0]->v_scale, 3.0f);
    EXPECT_EQ(brush->red, 1.0f);

    auto tex = CreateColorTexture(8, 0, 255, 128, 0, 0.5f);
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(tex->width, 8);
    // Alpha 0.5 is stored as 0x7F, and the colour 255, 128, 0 reaches the image's last pixel at
    // (7, 7).
    EXPECT_EQ(tex->pixmap->ReadPixel(7, 7), 0x7FFF8000u);
    // A size of 0 gives no texture.
    EXPECT_EQ(CreateColorTexture(0, 0, 1, 1, 1, 1), nullptr);
}

}  // namespace
