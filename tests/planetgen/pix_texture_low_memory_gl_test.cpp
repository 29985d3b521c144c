// Textures made from images in memory on a machine short of memory, and what they hold.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Global.h"
#include "engine/Texture.h"
#include "planetgen/PixTexture.h"
#include "platform/graphics.h"
#include "platform/pixmap.h"
#include "platform/random.h"
#include "platform/support/allocation_limit.h"
#include "platform/system.h"

using namespace kestrel;

namespace {

constexpr std::size_t kKiB = 1024, kMiB = 1024 * 1024;

// A small window and the default filter ("", 9); the texture list emptied around each test.
class PixTextureLowMemoryGL : public ::testing::Test {
protected:
    static void SetUpTestSuite() { opened_ = graphics_open(64, 64, 0, 0, 42) && glewInit() == GLEW_OK; }
    static void TearDownTestSuite() { graphics_close(); }
    void SetUp() override {
        ASSERT_TRUE(opened_) << "no window under this display";
        TTexture::ClearTextureFilters();
        TTexture::TextureFilter("", 9);
        FreeAll();
        debug_log_set_hook([this](const std::string& text) { log_.push_back(text); });
    }
    void TearDown() override {
        debug_log_set_hook(nullptr);
        FreeAll();
        TTexture::ClearTextureFilters();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    static void FreeAll() {
        for (const auto& t : TGlobal::loaded_textures.ToVector()) t->FreeTexture();
    }
    // A 1024 x 1024 image of `format` with no black pixel.
    static PixmapPtr Picture(int format) {
        PixmapPtr p = pixmap_create(1024, 1024, format);
        for (int y = 0; y < 1024; ++y)
            for (int x = 0; x < 1024; ++x) p->WritePixel(x, y, 0xFF000000u | 0x10101u * (1 + (x + y) % 250));
        return p;
    }
    static inline bool opened_ = false;
    std::vector<std::string> log_;
};

// Too large for the memory at hand: null, one line, nothing listed, the caller's image as it
// was, and the random draw still taken.
TEST_F(PixTextureLowMemoryGL, ATextureTooLargeGivesNullAndListsNothing) {
    for (int format : {PF_RGBA8888, PF_RGB888}) {
        SCOPED_TRACE(format);
        PixmapPtr image = Picture(format);
        const std::uint32_t corner = image->ReadPixel(0, 0);
        random_seed(7);
        random_range(1, 0);
        const double after_one_draw = random_range(1, 0);
        random_seed(7);
        log_.clear();
        {
            AllocationLimit limit(2 * kMiB);
            EXPECT_FALSE(LoadTextureFromPixmap(*image, TEX_MASKED));
        }
        EXPECT_EQ(random_range(1, 0), after_one_draw);
        ASSERT_EQ(log_.size(), 1u);
        EXPECT_EQ(log_[0].rfind("ERROR: Not enough memory for texture: pixmap", 0), 0u) << log_[0];
        EXPECT_EQ(TGlobal::loaded_textures.Count(), 0u);
        EXPECT_EQ(image->ReadPixel(0, 0), corner);
    }
}

// The texture's own copy of the image is the only full-size image made: the mask works on
// it. Beside it, the rest of the mip chain (a third of it), made before the upload.
TEST_F(PixTextureLowMemoryGL, AMaskedTextureHoldsItsCopyAndItsMipChain) {
    PixmapPtr image = Picture(PF_RGBA8888);
    AllocationLimit watch;
    TexturePtr t = LoadTextureFromPixmap(*image, TEX_MASKED);
    ASSERT_TRUE(t);
    const std::size_t rgba = 1024 * 1024 * 4;
    EXPECT_LT(watch.PeakHeld(), rgba + rgba / 3 + 256 * kKiB) << watch.PeakHeld();
    EXPECT_TRUE(log_.empty());
}

}  // namespace
