// Model files of many texture records: what a load takes in time and holds in memory.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "engine/Global.h"
#include "engine/LoadBudget.h"
#include "engine/Mesh.h"
#include "engine/Model.h"
#include "engine/support/b3d_shapes.h"
#include "engine/support/model_world.h"
#include "platform/graphics.h"
#include "platform/pixmap.h"
#include "platform/support/allocation_limit.h"
#include "platform/system.h"

using namespace kestrel;

namespace {

// A small window, the default filter ("", 9) and an empty world around each test, in a scratch
// directory.
class ModelTexturesLowMemoryGL : public ModelWorldTest {
protected:
    static void SetUpTestSuite() { opened_ = graphics_open(64, 64, 0, 0, 42) && glewInit() == GLEW_OK; }
    static void TearDownTestSuite() { graphics_close(); }
    void SetUp() override {
        ASSERT_TRUE(opened_) << "no window under this display";
        ModelWorldTest::SetUp();
    }
    void TearDown() override {
        ModelWorldTest::TearDown();
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    static inline bool opened_ = false;
};

// Every record of a texture list costs about the same, whatever the records before it: four
// times the records take about four times as long (a walk of the texture list per record
// makes it sixteen times, and seconds). What a load holds at its peak, the driver's texture
// objects included, stays within the allowance of its file; a load past its allowance is
// refused and leaves nothing behind. Image names of one letter keep the records small (30
// bytes), so that each texture is a large share of its record's allowance.
TEST_F(ModelTexturesLowMemoryGL, TextureRecordsCostTheSameEachAndStayWithinTheAllowance) {
    PixmapPtr faces = pixmap_create(6, 1, PF_RGBA8888);
    ASSERT_TRUE(pixmap_save_png(*faces, "c", 0));
    PixmapPtr pixel = pixmap_create(1, 1, PF_RGBA8888);
    ASSERT_TRUE(pixmap_save_png(*pixel, "i", 0));
    struct Case {
        const char* what;
        std::function<b3d::Writer(int)> write;
        int records;  // the smaller size; the larger is four times as many
    };
    const Case cases[] = {
        {"cube-map records of one image of six faces, each with its own offset",
         [](int n) { return b3d::shapes::CubeMapRecords(n, "c"); }, 5000},
        {"records of one 1 x 1 image", [](int n) { return b3d::shapes::RepeatedImageRecords(n, "i"); }, 20000},
    };
    using Clock = std::chrono::steady_clock;
    for (const Case& c : cases) {
        double seconds[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            const int records = c.records << (2 * k);
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(records));
            const b3d::Writer w = c.write(records);
            const std::string file = Save("model.b3d", w);
            bool refused = false;
            {
                AllocationLimit watch;
                const auto start = Clock::now();
                try {
                    EXPECT_TRUE(TModel::LoadAnimB3D(file, nullptr));
                } catch (const KestrelError& e) {
                    EXPECT_STREQ(e.what(), "Invalid b3d file");
                    refused = true;
                }
                seconds[k] = std::chrono::duration<double>(Clock::now() - start).count();
                EXPECT_LE(watch.PeakMallocHeld(), LoadBudget::HeldLimit(w.bytes.size()));
            }
            if (refused) {
                EXPECT_TRUE(TGlobal::loaded_textures.IsEmpty());
                EXPECT_EQ(CountEntities(), 0);
            } else {
                EXPECT_EQ(TGlobal::loaded_textures.Count(), static_cast<std::size_t>(records));
            }
            ResetWorld();
        }
        EXPECT_LT(seconds[1], 8 * seconds[0] + 0.25) << c.what << ": " << seconds[0] << " s for " << c.records
                                                      << " records, " << seconds[1] << " s for four times as many";
    }
}

}  // namespace
