/*
 * Drives TTexture against a real GL context: loading images into power-of-two textures with mip
 * chains, alpha from brightness and masks, frames cut from sheets, cube maps from six-face strips,
 * back-buffer copies, refilling a texture in place, freeing, and the reports loaders give on bad
 * files. Each test runs in a fresh temporary directory inside one 64 x 64 window shared by the
 * suite, with the world reset before and after, so images written by WritePng are found by bare
 * name and the texture list starts empty.
 */
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/Brush.h"
#include "engine/Global.h"
#include "engine/Texture.h"
#include "platform/graphics.h"
#include "platform/pixmap.h"
#include "support/world.h"

using namespace kestrel;

namespace fs = std::filesystem;

namespace {

// Side of the suite's window, and the value TGlobal::height takes during each test.
constexpr int kWindow = 64;

// A small window of its own, a temporary working directory for image fixtures, the default
// filter ("", 9) and an empty texture list around each test.
class TextureGL : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // opened_ is false when the window or GLEW fails; SetUp then fails each test.
        opened_ = graphics_open(kWindow, kWindow, 0, 0, 42) && glewInit() == GLEW_OK;
    }
    static void TearDownTestSuite() { graphics_close(); }

    void SetUp() override {
        ASSERT_TRUE(opened_) << "no window under this display";
        old_dir_ = fs::current_path();
        // The process id keeps test programs running at once out of each other's fixtures.
        dir_ = fs::temp_directory_path() / ("kestrel_texture_gl_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        // Working inside dir_ lets fixtures be written and loaded by bare file name.
        fs::current_path(dir_);
        old_height_ = TGlobal::height;
        // The engine's recorded height is set to this window's and restored in TearDown.
        TGlobal::height = kWindow;
        // With a window open, ResetWorld also leaves the default filter ("", 9) in place, which
        // the load tests expect.
        ResetWorld();
    }
    void TearDown() override {
        ResetWorld();
        TGlobal::height = old_height_;
        fs::current_path(old_dir_);
        fs::remove_all(dir_);
        // Any GL error the test raised fails it here.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }


    // Writes an RGB PNG whose pixel (x, y) is colour(x, y) as 0xRRGGBB.
    static void WritePng(const std::string& name, int w, int h,
                         const std::function<std::uint32_t(int, int)>& colour) {
        // Alpha is forced to 0xFF, so images are opaque unless a load flag derives alpha.
        PixmapPtr p = pixmap_create(w, h, PF_RGBA8888);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) p->WritePixel(x, y, 0xFF000000u | colour(x, y));
        ASSERT_TRUE(pixmap_save_png(*p, name, 0)) << name;
    }

    // RGBA bytes of one level of the texture bound to `bind` (face `target`).
    static std::vector<std::uint8_t> TexImage(GLenum bind, GLuint name, GLenum target, int level) {
        glBindTexture(bind, name);
        GLint w = 0, h = 0;
        glGetTexLevelParameteriv(target, level, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(target, level, GL_TEXTURE_HEIGHT, &h);
        std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
        // An undefined level reports size 0, giving an empty result without a read.
        if (!out.empty()) glGetTexImage(target, level, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        return out;
    }
    static GLint LevelWidth(GLuint name, int level) {
        glBindTexture(GL_TEXTURE_2D, name);
        GLint w = -1;
        // A level past the mip chain reads width 0.
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &w);
        return w;
    }

    static inline bool opened_ = false;
    fs::path old_dir_, dir_;
    int old_height_ = 0;
};

TEST_F(TextureGL, LoadResizesToPowersOfTwoAndBuildsTheMipChain) {
    struct Case {
        bool filtered;  // default filter kept
        int image_w, image_h, flags;
        int want_flags, width, height, no_mipmaps;
    };
    // Sizes round up to powers of two (300 x 200 to 512 x 256, 64 stays 64) and the mip count is
    // the halvings down to 1: 512 gives 9, 8 gives 3, 1 gives 0. The default filter ORs in 9 (2
    // becomes 11); with no filter the flags stay as given and 300 x 200 gets no mipmaps.
    const std::vector<Case> cases = {
        {true, 300, 200, 0, 9, 512, 256, 9},
        {true, 300, 200, 2, 11, 512, 256, 9},
        {false, 300, 200, 0, 0, 512, 256, 0},
        {false, 8, 2, 8, 8, 8, 2, 3},
        {true, 64, 64, 0, 9, 64, 64, 6},
        {true, 1, 1, 0, 9, 1, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.image_w << "x" << c.image_h << " flags " << c.flags
                                          << (c.filtered ? " filtered" : " unfiltered"));
        // Clearing filters before the load makes it keep only its own flags; the default is put
        // back right after for later cases.
        if (!c.filtered) TTexture::ClearTextureFilters();
        WritePng("img.png", c.image_w, c.image_h, [](int x, int y) { return static_cast<std::uint32_t>(x * 3 + y); });
        TexturePtr t = TTexture::LoadTexture("img.png", c.flags, nullptr);
        TTexture::ClearTextureFilters();
        TTexture::TextureFilter("", 9);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->flags, c.want_flags);
        EXPECT_EQ(t->TextureWidth(), c.width);
        EXPECT_EQ(t->TextureHeight(), c.height);
        EXPECT_EQ(t->CountMipmaps(), c.no_mipmaps);
        ASSERT_EQ(t->gltex.size(), 1u);
        for (int level = 0; level <= c.no_mipmaps; ++level)
            EXPECT_EQ(LevelWidth(t->gltex[0], level), t->MipmapWidth(level)) << "level " << level;
        // The level after the last is undefined.
        EXPECT_EQ(LevelWidth(t->gltex[0], c.no_mipmaps + 1), 0);
        // The kept pixmap holds the image at its own size, before rounding.
        EXPECT_EQ(t->pixmap->width, c.image_w);
        EXPECT_EQ(t->pixmap->format, PF_RGBA8888);
        // Freed each case so the list is empty for the next.
        t->FreeTexture();
    }
}

TEST_F(TextureGL, AlphaFromBrightnessAndMaskReachTheUpload) {
    const std::uint32_t row[4] = {0xFFFFFF, 0x808080, 0xFF0000, 0x000000};
    WritePng("grey.png", 4, 1, [&](int x, int) { return row[x]; });
    struct Case {
        int flags;
        std::uint8_t alpha[4];
    };
    // Row: white, grey 0x80, red, black. Flag 2 takes alpha from brightness as the channel mean
    // (red: 255 / 3 = 85); flag 4 makes black transparent.
    const std::vector<Case> cases = {
        {0, {255, 255, 255, 255}},
        {2, {255, 128, 85, 0}},
        {4, {255, 255, 255, 0}},
        {6, {255, 255, 255, 0}},  // the mask sets every other pixel opaque
    };
    for (const Case& c : cases) {
        TexturePtr t = TTexture::LoadTexture("grey.png", c.flags, nullptr);
        ASSERT_NE(t, nullptr);
        const auto texels = TexImage(GL_TEXTURE_2D, t->gltex[0], GL_TEXTURE_2D, 0);
        ASSERT_EQ(texels.size(), 16u);
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(texels[static_cast<std::size_t>(x) * 4 + 3], c.alpha[x]) << "flags " << c.flags << " x " << x;
            // The kept pixmap carries the same alpha in its top byte as the upload.
            EXPECT_EQ(t->pixmap->ReadPixel(x, 0) >> 24, c.alpha[x]) << "flags " << c.flags << " x " << x;
        }
        t->FreeTexture();
    }
}

// A 64 x 32 sheet of 16 x 16 cells; cell c = column + 4 * row has red 20 * c + 10.
TEST_F(TextureGL, AnimFramesAreCutRowByRow) {
    // Red 20 * cell + 10 gives each of the eight cells a distinct first byte.
    WritePng("sheet.png", 64, 32,
             [](int x, int y) { return static_cast<std::uint32_t>(20 * (x / 16 + 4 * (y / 16)) + 10) << 16; });
    struct Case {
        int first, count;
        std::vector<int> cells;
    };
    // The sheet has 4 columns and 2 rows. Frame n comes from column n mod 4 and row (n div 4) mod
    // 2: first 13 gives column 1, row 3 mod 2 = 1, cell 5; first 6 with count 4 runs 6, 7, then
    // wraps to 0, 1.
    const std::vector<Case> cases = {
        {5, 3, {5, 6, 7}},
        {0, 1, {0}},
        {13, 2, {5, 6}},       // first row wraps: (13 div 4) mod 2
        {6, 4, {6, 7, 0, 1}},  // past the last row: back to the top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "first " << c.first << " count " << c.count);
        TexturePtr t = TTexture::LoadAnimTexture("sheet.png", 0, 16, 16, c.first, c.count, nullptr);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->no_frames, c.count);
        ASSERT_EQ(t->gltex.size(), c.cells.size());
        // Each frame gets a GL name of its own.
        EXPECT_EQ(std::set<unsigned>(t->gltex.begin(), t->gltex.end()).size(), c.cells.size());
        EXPECT_EQ(t->TextureWidth(), 16);
        for (std::size_t j = 0; j < c.cells.size(); ++j) {
            const auto texels = TexImage(GL_TEXTURE_2D, t->gltex[j], GL_TEXTURE_2D, 0);
            ASSERT_EQ(texels.size(), 16u * 16u * 4u);
            // Checks the red byte of the first and last texel of each frame.
            EXPECT_EQ(texels.front(), 20 * c.cells[j] + 10) << "frame " << j;
            EXPECT_EQ(texels[texels.size() - 4], 20 * c.cells[j] + 10) << "frame " << j;
        }
        t->FreeTexture();
    }
}

TEST_F(TextureGL, FrameLayoutsThatDoNotFitGiveNull) {
    WritePng("sheet.png", 64, 32, [](int, int) { return 0x123456u; });
    struct Case {
        int frame_w, frame_h, first, count;
    };
    // Zero frame height or width, a frame wider (128) or taller (64) than the sheet, no frames,
    // and a negative first frame all fail.
    const std::vector<Case> cases = {{16, 0, 0, 1}, {0, 16, 0, 1}, {128, 16, 0, 1}, {16, 64, 0, 1},
                                     {16, 16, 0, 0}, {16, 16, -1, 1}};
    auto tex = std::make_shared<TTexture>();
    for (const Case& c : cases) {
        EXPECT_EQ(TTexture::LoadAnimTexture("sheet.png", 0, c.frame_w, c.frame_h, c.first, c.count, tex), nullptr)
            << c.frame_w << "x" << c.frame_h << " first " << c.first << " count " << c.count;
        // A failed load lists nothing and leaves the texture passed in unfilled.
        EXPECT_TRUE(TGlobal::loaded_textures.IsEmpty());
        EXPECT_EQ(tex->file, "");
        EXPECT_EQ(tex->pixmap, nullptr);
    }
}

// Six 16 x 16 faces side by side; face i has red 40 * i + 20.
TEST_F(TextureGL, CubeMapFacesAndReuse) {
    WritePng("cube.png", 96, 16, [](int x, int) { return static_cast<std::uint32_t>(40 * (x / 16) + 20) << 16; });
    // The strip's faces go, left to right, to -X, +Z, +X, -Z, +Y and -Y.
    const GLenum load_order[6] = {GL_TEXTURE_CUBE_MAP_NEGATIVE_X, GL_TEXTURE_CUBE_MAP_POSITIVE_Z,
                                  GL_TEXTURE_CUBE_MAP_POSITIVE_X, GL_TEXTURE_CUBE_MAP_NEGATIVE_Z,
                                  GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y};
    TexturePtr t = TTexture::LoadCubeMapTexture("cube.png", 128, nullptr);
    ASSERT_NE(t, nullptr);
    // 137 = 128 (cube map) + 9 from the default filter, yet CountMipmaps reports none.
    EXPECT_EQ(t->flags, 137);
    EXPECT_EQ(t->CountMipmaps(), 0);
    // Face side is the strip width over six: 96 / 6 = 16.
    EXPECT_EQ(t->TextureWidth(), 16);
    ASSERT_EQ(t->gltex.size(), 1u);
    for (int i = 0; i < 6; ++i) {
        const auto texels = TexImage(GL_TEXTURE_CUBE_MAP, t->gltex[0], load_order[i], 0);
        ASSERT_EQ(texels.size(), 16u * 16u * 4u);
        EXPECT_EQ(texels[0], 40 * i + 20) << "face " << i;
    }

    // Equal settings reuse the listed cube map; other settings load another.
    EXPECT_EQ(TTexture::LoadCubeMapTexture("cube.png", 128, nullptr), t);
    // A 2D loader asked for flag 128 finds the same listed cube map.
    EXPECT_EQ(TTexture::LoadTexture("cube.png", 128, nullptr), t);
    EXPECT_EQ(TGlobal::loaded_textures.Count(), 1u);
    // Flags 130 differ, so a second cube map is loaded and listed.
    TexturePtr other = TTexture::LoadCubeMapTexture("cube.png", 130, nullptr);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, t);
    EXPECT_EQ(TGlobal::loaded_textures.Count(), 2u);

    // A 2D load of the same file is never reused.
    TexturePtr a = TTexture::LoadTexture("cube.png", 0, nullptr);
    TexturePtr b = TTexture::LoadTexture("cube.png", 0, nullptr);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    EXPECT_NE(a->gltex[0], b->gltex[0]);
    // Two cube maps plus two separate 2D loads.
    EXPECT_EQ(TGlobal::loaded_textures.Count(), 4u);
}

TEST_F(TextureGL, BackBufferToTexCopiesTheTopLeftCorner) {
    TexturePtr cube = TTexture::CreateCubeMapTexture(16, 16, 128, nullptr);
    TexturePtr flat = TTexture::CreateTexture(16, 16, 0, 2, nullptr);
    ASSERT_NE(cube, nullptr);
    ASSERT_NE(flat, nullptr);
    // Scissoring is off so the clear fills the whole back buffer green.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    struct Case {
        int face;
        GLenum filled;
    };
    // Cube faces as SetCubeFace numbers them: 4 to -Y, 5 to +Y, 1 to +Z.
    const std::vector<Case> cases = {{4, GL_TEXTURE_CUBE_MAP_NEGATIVE_Y}, {5, GL_TEXTURE_CUBE_MAP_POSITIVE_Y},
                                     {1, GL_TEXTURE_CUBE_MAP_POSITIVE_Z}};
    for (const Case& c : cases) {
        TexturePtr t = TTexture::CreateCubeMapTexture(16, 16, 128, nullptr);
        t->SetCubeFace(c.face);
        t->BackBufferToTex(0, 0);
        // The six face targets are consecutive enums from +X to -Z.
        for (GLenum face = GL_TEXTURE_CUBE_MAP_POSITIVE_X; face <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z; ++face) {
            const auto texels = TexImage(GL_TEXTURE_CUBE_MAP, t->gltex[0], face, 0);
            // Byte 1 is green: 255 only on the face copied into, 0 on faces never written.
            EXPECT_EQ(texels[1], face == c.filled ? 255 : 0)
                << "cube_face " << c.face << " target 0x" << std::hex << face;
        }
    }
    cube->SetCubeFace(6);  // no such face: nothing copied
    cube->BackBufferToTex(0, 0);
    EXPECT_EQ(TexImage(GL_TEXTURE_CUBE_MAP, cube->gltex[0], GL_TEXTURE_CUBE_MAP_NEGATIVE_Y, 0)[1], 0);

    // Arguments are mip level, then frame: frame 1 is filled and frame 0 still reads 0.
    flat->BackBufferToTex(0, 1);
    EXPECT_EQ(TexImage(GL_TEXTURE_2D, flat->gltex[1], GL_TEXTURE_2D, 0)[1], 255);
    EXPECT_EQ(TexImage(GL_TEXTURE_2D, flat->gltex[0], GL_TEXTURE_2D, 0)[1], 0);
    flat->FreeTexture();
    // TearDown's GL error check covers this call.
    flat->BackBufferToTex(0, 0);  // freed: no names left, nothing copied
}

TEST_F(TextureGL, CreateMakesUnfilteredListedTextures) {
    TexturePtr t = TTexture::CreateTexture(100, 50, 0, 2, nullptr);
    ASSERT_NE(t, nullptr);
    // Created textures are listed and, unlike loads, get no default filter flags.
    EXPECT_TRUE(TGlobal::loaded_textures.Contains(t.get()));
    EXPECT_EQ(t->flags, 0);
    EXPECT_EQ(t->no_frames, 2);
    // 100 x 50 rounds to 128 x 64; the pixmap holds both frames side by side, 2 x 100 = 200 wide.
    EXPECT_EQ(t->TextureWidth(), 128);
    EXPECT_EQ(t->TextureHeight(), 64);
    EXPECT_EQ(t->pixmap->width, 200);
    ASSERT_EQ(t->gltex.size(), 2u);
    EXPECT_NE(t->gltex[0], t->gltex[1]);
    EXPECT_EQ(LevelWidth(t->gltex[1], 0), 128);

    // With the cube-map bit, frames are forced to one and no mipmaps are made even with flag 8;
    // the pixmap is six 8-wide faces, 48.
    TexturePtr cube = TTexture::CreateTexture(8, 8, 128 | 8, 3, nullptr);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(cube->gltex.size(), 1u);
    EXPECT_EQ(cube->no_frames, 1);
    EXPECT_EQ(cube->CountMipmaps(), 0);
    EXPECT_EQ(cube->pixmap->width, 48);

    const std::size_t listed = TGlobal::loaded_textures.Count();
    // Zero width, zero frames and negative height give null.
    EXPECT_EQ(TTexture::CreateTexture(0, 8, 0, 1, nullptr), nullptr);
    EXPECT_EQ(TTexture::CreateTexture(8, 8, 0, 0, nullptr), nullptr);
    EXPECT_EQ(TTexture::CreateCubeMapTexture(8, -1, 0, nullptr), nullptr);
    // Images too large to hold: the whole image, its width, or a frame raised to powers of two.
    EXPECT_EQ(TTexture::CreateTexture(70000, 70000, 0, 1, nullptr), nullptr);
    EXPECT_EQ(TTexture::CreateTexture(1 << 30, 1, 0, 4, nullptr), nullptr);
    EXPECT_EQ(TTexture::CreateTexture(20000, 20000, 0, 1, nullptr), nullptr);
    // Six faces of side 2^29 need an image 3 x 2^30 wide, past int range.
    EXPECT_EQ(TTexture::CreateCubeMapTexture(1 << 29, 1, 128, nullptr), nullptr);
    // No failed create left a texture listed.
    EXPECT_EQ(TGlobal::loaded_textures.Count(), listed);
}

// Filling a texture that already holds GL names deletes the names it replaces.
TEST_F(TextureGL, RefillingATextureDeletesItsOldNames) {
    // Any pixel content serves here; only the GL names are checked.
    WritePng("sheet.png", 64, 32, [](int x, int) { return static_cast<std::uint32_t>(x); });
    WritePng("cube.png", 96, 16, [](int x, int) { return static_cast<std::uint32_t>(x); });
    using Make = std::function<TexturePtr(TexturePtr)>;
    const Make three_frames = [](TexturePtr t) { return TTexture::LoadAnimTexture("sheet.png", 0, 16, 16, 0, 3, t); };
    const Make cube = [](TexturePtr t) { return TTexture::LoadCubeMapTexture("cube.png", 128, t); };
    struct Case {
        const char* what;
        Make first, refill;
    };
    // Refills cover the same loader again, fewer frames, creation over loaded frames, and cube
    // maps refilled or replaced by a 2D load.
    const std::vector<Case> cases = {
        {"LoadTexture again", [](TexturePtr t) { return TTexture::LoadTexture("sheet.png", 0, t); },
         [](TexturePtr t) { return TTexture::LoadTexture("sheet.png", 0, t); }},
        {"fewer frames", three_frames,
         [](TexturePtr t) { return TTexture::LoadAnimTexture("sheet.png", 0, 16, 16, 0, 1, t); }},
        {"CreateTexture", three_frames, [](TexturePtr t) { return TTexture::CreateTexture(8, 8, 0, 2, t); }},
        {"CreateCubeMapTexture", three_frames,
         [](TexturePtr t) { return TTexture::CreateCubeMapTexture(8, 8, 128, t); }},
        {"cube map reloaded into itself", cube, cube},
        {"2D over a cube map", cube, [](TexturePtr t) { return TTexture::LoadTexture("sheet.png", 0, t); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case fills a fresh texture, then refills it; the refill must return the same
        // object.
        TexturePtr t = c.first(std::make_shared<TTexture>());
        ASSERT_NE(t, nullptr);
        // Copied before the refill, which may replace them.
        const std::vector<unsigned> old_names = t->gltex;
        ASSERT_EQ(c.refill(t), t);
        ASSERT_FALSE(t->gltex.empty());
        // Every name the texture holds after the refill must be a live texture.
        for (unsigned name : t->gltex) EXPECT_TRUE(glIsTexture(name)) << "new name " << name;
        const std::set<unsigned> now(t->gltex.begin(), t->gltex.end());
        for (unsigned name : old_names) {
            // Names kept by the refill may stay; each replaced one must be deleted.
            if (now.count(name) == 0) {
                EXPECT_FALSE(glIsTexture(name)) << "old name " << name << " still alive";
            }
        }
        ResetWorld();
    }
}

// Filling a texture again with images of the shape its names hold refills them in place:
// the same names, every level and frame with the new texels. Another shape, or a level
// redefined by a back-buffer copy, gets new names of the right sizes.
TEST_F(TextureGL, RefillingWithTheSameShapeKeepsTheNames) {
    // Set of red bytes across all texels, to check a level holds one colour only.
    auto red_of = [](const std::vector<std::uint8_t>& texels) {
        std::set<int> reds;
        for (std::size_t i = 0; i < texels.size(); i += 4) reds.insert(texels[i]);
        return reds;
    };
    // Every level of every frame holds red `red` only, at the sizes of the mip chain.
    auto expect_levels = [&](const TTexture& t, int red) {
        for (std::size_t j = 0; j < t.gltex.size(); ++j) {
            for (int level = 0; level <= t.no_mipmaps; ++level) {
                SCOPED_TRACE(testing::Message() << "frame " << j << " level " << level);
                EXPECT_EQ(LevelWidth(t.gltex[j], level), t.MipmapWidth(level));
                EXPECT_EQ(red_of(TexImage(GL_TEXTURE_2D, t.gltex[j], GL_TEXTURE_2D, level)), std::set<int>{red});
            }
        }
    };
    auto plain = [&](const char* name, int w, int h, int red) {
        WritePng(name, w, h, [red](int, int) { return static_cast<std::uint32_t>(red) << 16; });
    };
    plain("a.png", 16, 8, 10);
    plain("b.png", 16, 8, 20);
    plain("wide.png", 32, 8, 30);
    plain("sheet.png", 64, 32, 40);
    plain("sheet2.png", 64, 32, 50);

    TexturePtr t = TTexture::LoadTexture("a.png", 0, nullptr);
    ASSERT_NE(t, nullptr);
    std::vector<unsigned> names = t->gltex;
    // Same 16 x 8 shape: same names, every mip level now red 20.
    ASSERT_EQ(TTexture::LoadTexture("b.png", 0, t), t);
    EXPECT_EQ(t->gltex, names);
    expect_levels(*t, 20);

    // Another shape: new names, the old one deleted.
    ASSERT_EQ(TTexture::LoadTexture("wide.png", 0, t), t);
    EXPECT_FALSE(glIsTexture(names[0]));
    EXPECT_EQ(t->TextureWidth(), 32);
    expect_levels(*t, 30);

    // Frames: three of one shape, then three again.
    ASSERT_EQ(TTexture::LoadAnimTexture("sheet.png", 0, 16, 16, 0, 3, t), t);
    names = t->gltex;
    // Cells 1 to 3 of another 64 x 32 sheet are again three 16 x 16 frames, so the names stay.
    ASSERT_EQ(TTexture::LoadAnimTexture("sheet2.png", 0, 16, 16, 1, 3, t), t);
    EXPECT_EQ(t->gltex, names);
    expect_levels(*t, 50);

    // A level copied from the back buffer takes the copy's size: the next fill replaces it.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Copies into level 1 of frame 0 at the copy's size: 16 wide where the chain expects 8.
    t->BackBufferToTex(1, 0);
    EXPECT_EQ(LevelWidth(t->gltex[0], 1), 16);
    ASSERT_EQ(TTexture::LoadAnimTexture("sheet.png", 0, 16, 16, 0, 3, t), t);
    // Level 1 is back at 8 wide and red 40 like every other level.
    expect_levels(*t, 40);
}

// A reload never writes into the image the texture held: whoever else holds it keeps it.
TEST_F(TextureGL, RefillLeavesAnImageHeldElsewhereAlone) {
    WritePng("a.png", 4, 4, [](int, int) { return 0x100000u; });
    WritePng("b.png", 4, 4, [](int, int) { return 0x200000u; });
    for (bool whole : {true, false}) {
        SCOPED_TRACE(whole ? "the pixmap held" : "a window of it held");
        TexturePtr t = TTexture::LoadTexture("a.png", 0, nullptr);
        ASSERT_NE(t, nullptr);
        // Either the whole pixmap or a 2 x 2 window into it stays held outside the texture.
        const PixmapPtr held = whole ? t->pixmap : t->pixmap->Window(0, 0, 2, 2);
        ASSERT_EQ(TTexture::LoadTexture("b.png", 0, t), t);
        // 0xFF100000: opaque, red 0x10 from a.png, untouched by the reload of b.png.
        EXPECT_EQ(held->ReadPixel(1, 1), 0xFF100000u);
        EXPECT_EQ(t->pixmap->ReadPixel(1, 1), 0xFF200000u);
    }
}

TEST_F(TextureGL, FreeTextureLeavesTheListAndDeletesTheNames) {
    WritePng("a.png", 4, 4, [](int, int) { return 0x808080u; });
    TexturePtr t = TTexture::LoadTexture("a.png", 0, nullptr);
    ASSERT_NE(t, nullptr);
    // Loading into a listed texture lists it again.
    ASSERT_EQ(TTexture::LoadTexture("a.png", 0, t), t);
    // One texture, two list entries.
    EXPECT_EQ(TGlobal::loaded_textures.Count(), 2u);
    const GLuint name = t->gltex[0];
    EXPECT_TRUE(glIsTexture(name));

    BrushPtr brush = TBrush::CreateBrush(255, 255, 255);
    brush->BrushTexture(t, 0, 0);
    // FreeTexture drops every list entry of t, deletes its names and releases its images, while
    // the brush keeps its reference to t.
    t->FreeTexture();
    EXPECT_TRUE(TGlobal::loaded_textures.IsEmpty());
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_TRUE(t->gltex.empty());
    EXPECT_EQ(t->pixmap, nullptr);
    EXPECT_TRUE(t->cube_pixmap.empty());
    EXPECT_EQ(brush->tex[0], t);

    // The list may hold the only reference.
    TTexture::LoadTexture("a.png", 0, nullptr);
    // The load's result is dropped, leaving the list as the only holder.
    ASSERT_EQ(TGlobal::loaded_textures.Count(), 1u);
    // Freeing through that only reference must still finish with the list empty.
    TGlobal::loaded_textures.First()->FreeTexture();
    EXPECT_TRUE(TGlobal::loaded_textures.IsEmpty());
}

TEST_F(TextureGL, FreeTextureAfterTheWindowIsGone) {
    WritePng("a.png", 4, 4, [](int, int) { return 0x808080u; });
    TexturePtr t = TTexture::LoadTexture("a.png", 0, nullptr);
    ASSERT_NE(t, nullptr);
    // Frees with no context: names and list entry are still cleared.
    graphics_close();
    t->FreeTexture();
    EXPECT_TRUE(t->gltex.empty());
    EXPECT_TRUE(TGlobal::loaded_textures.IsEmpty());
    // The suite shares one window, so it is reopened for the tests that follow.
    opened_ = graphics_open(kWindow, kWindow, 0, 0, 42) && glewInit() == GLEW_OK;
    ASSERT_TRUE(opened_);
}

TEST_F(TextureGL, UnreadableFilesGiveNullAndListNothing) {
    WritePng("good.png", 96, 16, [](int, int) { return 0x404040u; });
    std::ofstream("corrupt.png") << "not an image at all";
    std::ofstream("empty.png");
    fs::create_directory("folder.png");
    using Loader = std::function<TexturePtr(const std::string&, TexturePtr)>;
    // LoadBrush is checked through its first texture slot.
    const std::vector<std::pair<const char*, Loader>> loaders = {
        {"LoadTexture", [](const std::string& f, TexturePtr t) { return TTexture::LoadTexture(f, 0, t); }},
        {"LoadAnimTexture",
         [](const std::string& f, TexturePtr t) { return TTexture::LoadAnimTexture(f, 2, 4, 4, 0, 2, t); }},
        {"LoadCubeMapTexture",
         [](const std::string& f, TexturePtr t) { return TTexture::LoadCubeMapTexture(f, 128, t); }},
        {"LoadBrush", [](const std::string& f, TexturePtr) { return TBrush::LoadBrush(f, 0, 1, 1)->tex[0]; }},
    };
    // A missing file, a missing directory, bytes that are no image, an empty file and a directory
    // named like an image.
    for (const char* file : {"missing.png", "no/dir/missing.png", "corrupt.png", "empty.png", "folder.png"}) {
        for (const auto& [what, load] : loaders) {
            auto tex = std::make_shared<TTexture>();
            EXPECT_EQ(load(file, tex), nullptr) << what << " " << file;
            EXPECT_TRUE(TGlobal::loaded_textures.IsEmpty()) << what << " " << file;
            // A failed load leaves the texture passed in without file or flags.
            EXPECT_EQ(tex->file, "") << what << " " << file;
            EXPECT_EQ(tex->flags, 0) << what << " " << file;
        }
    }
    // A cube-map image must be at least six pixels wide.
    WritePng("narrow.png", 5, 16, [](int, int) { return 0x404040u; });
    EXPECT_EQ(TTexture::LoadCubeMapTexture("narrow.png", 128, nullptr), nullptr);
    EXPECT_TRUE(TGlobal::loaded_textures.IsEmpty());
}

// The loaders say what became of the image file: decoded (whether or not a texture was made of
// it), found but unreadable, or not read at all.
TEST_F(TextureGL, LoadersSayWhatBecameOfTheImageFile) {
    WritePng("good.png", 96, 16, [](int, int) { return 0x404040u; });
    WritePng("narrow.png", 5, 16, [](int, int) { return 0x404040u; });
    std::ofstream("corrupt.png") << "not an image at all";
    fs::create_directory("folder.png");
    using Loader = std::function<TexturePtr(const std::string&, ImageFileRead*)>;
    // These pass a report pointer as the last argument; 200 x 200 frames cannot fit a 96 x 16
    // image.
    const Loader plain = [](const std::string& f, ImageFileRead* r) { return TTexture::LoadTexture(f, 0, nullptr, r); };
    const Loader unfit = [](const std::string& f, ImageFileRead* r) {
        return TTexture::LoadAnimTexture(f, 0, 200, 200, 0, 1, nullptr, r);
    };
    const Loader cube = [](const std::string& f, ImageFileRead* r) {
        return TTexture::LoadCubeMapTexture(f, 128, nullptr, r);
    };
    struct Case {
        const char* what;
        const char* file;
        const Loader& load;
        bool made;
        ImageFileRead read;
    };
    // The cube-map case before the last lists good.png, so the last finds it listed and reuses it
    // without reading the file; a decoded image that then fails still reports read.
    const Case cases[] = {
        {"missing", "missing.png", plain, false, ImageFileRead::not_read},
        {"a folder", "folder.png", cube, false, ImageFileRead::not_read},
        {"not an image", "corrupt.png", plain, false, ImageFileRead::unreadable},
        {"not an image, as a cube map", "corrupt.png", cube, false, ImageFileRead::unreadable},
        {"an image", "good.png", plain, true, ImageFileRead::read},
        {"an image its frames do not fit", "good.png", unfit, false, ImageFileRead::read},
        {"an image too narrow for a cube map", "narrow.png", cube, false, ImageFileRead::read},
        {"a cube map", "good.png", cube, true, ImageFileRead::read},
        {"a cube map equal to a listed one", "good.png", cube, true, ImageFileRead::not_read},
    };
    for (const Case& c : cases) {
        auto read = static_cast<ImageFileRead>(-1);
        EXPECT_EQ(c.load(c.file, &read) != nullptr, c.made) << c.what;
        EXPECT_EQ(read, c.read) << c.what;
    }
}

TEST_F(TextureGL, LoadFallsBackToTheBareFileName) {
    WritePng("plain.png", 4, 4, [](int, int) { return 0x808080u; });
    // The directories do not exist, so the loader retries the bare name in the working directory.
    TexturePtr t = TTexture::LoadTexture("no/such/dir/plain.png", 0, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->file, "plain.png");
    // TextureName gives the path under the working directory.
    EXPECT_EQ(t->TextureName(), fs::current_path().string() + "/plain.png");
}

}  // namespace
