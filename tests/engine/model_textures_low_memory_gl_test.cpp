// Model files of many texture records: what a load takes in time and holds in memory.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/Brush.h"
#include "engine/Global.h"
#include "engine/LoadBudget.h"
#include "engine/Mesh.h"
#include "engine/Model.h"
#include "engine/Texture.h"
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

// Writes a PNG of width x height black pixels, deflated at `compression`: a few KB at any size
// at the default 9, some 55 KB at 1 for 2048 x 2048.
void WriteBlackPng(const std::string& name, int width, int height, int compression = 9) {
    PixmapPtr p = pixmap_create(width, height, PF_RGBA8888);
    ASSERT_TRUE(p && pixmap_save_png(*p, name, compression)) << name;
}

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

// A further texture of an image is charged before the image is read again, with what reading
// and uploading it hold meanwhile: a load refused at one holds at most its allowance beside
// what the first texture of the image holds. The images are large beside the allowance
// (44 MiB): as a texture a 2048 x 2048 one holds 37 MiB, so its third record is refused; a
// 2000 x 1000 one is raised to 2048 x 1024 through a copy while it uploads; a cube map of six
// 512 x 512 faces has no mip chain.
TEST_F(ModelTexturesLowMemoryGL, FurtherTexturesAreChargedBeforeTheirImageIsRead) {
    struct Case {
        const char* image;
        int width, height, flags;
        int records;  // more than the allowance takes
    };
    const Case cases[] = {
        {"square.png", 2048, 2048, 1, 3},
        {"wide.png", 2000, 1000, 1, 4},
        {"faces.png", 6 * 512, 512, 128, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.image);
        WriteBlackPng(c.image, c.width, c.height);
        std::size_t first = 0;  // held by the model's own texture of the image
        {
            AllocationLimit watch;
            const std::string one = Save("one.b3d", b3d::shapes::TextureRecords(1, c.image, c.flags));
            ASSERT_TRUE(TModel::LoadAnimB3D(one, nullptr));
            first = watch.MallocHeld();
        }
        ResetWorld();
        const b3d::Writer w = b3d::shapes::TextureRecords(c.records, c.image, c.flags);
        const std::string file = Save("model.b3d", w);
        AllocationLimit watch;
        try {
            TModel::LoadAnimB3D(file, nullptr);
            ADD_FAILURE() << "loaded";
        } catch (const KestrelError& e) {
            EXPECT_STREQ(e.what(), "Invalid b3d file");
        }
        EXPECT_LE(watch.PeakMallocHeld(), LoadBudget::HeldLimit(w.bytes.size()) + first) << "first " << first;
        EXPECT_TRUE(TGlobal::loaded_textures.IsEmpty());
        EXPECT_EQ(CountEntities(), 0);
        ResetWorld();
    }
}

// A further texture is charged what the driver holds of it, whose rows of every level are
// padded: a texture of a 1 x 16384 image holds 2.2 MB (its pixels, 64 KB), one of a 16384 x 1
// image 0.6 MB. The driver holds nothing of a cube map's faces that are not square: a cube map
// of six 1 x 16384 faces holds its image, 0.4 MB. However thin the image, a load holds at most
// its allowance beside the first texture of it, and loads when its textures fit.
TEST_F(ModelTexturesLowMemoryGL, ThinImagesAreChargedWhatTheDriverHoldsOfThem) {
    struct Case {
        const char* image;
        int width, height, flags;
        int records;
        bool loads;
    };
    const Case cases[] = {
        {"tall.png", 1, 16384, 1, 200, false},
        {"wide.png", 16384, 1, 1, 200, false},
        {"wide.png", 16384, 1, 1, 50, true},
        {"tall-faces.png", 6, 16384, 129, 200, false},
        {"tall-faces.png", 6, 16384, 129, 20, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.image) + ", " + std::to_string(c.records) + " records");
        WriteBlackPng(c.image, c.width, c.height);
        std::size_t first = 0;  // held by the model's own texture of the image
        {
            AllocationLimit watch;
            ASSERT_TRUE(
                TModel::LoadAnimB3D(Save("one.b3d", b3d::shapes::TextureRecords(1, c.image, c.flags)), nullptr));
            first = watch.MallocHeld();
        }
        ResetWorld();
        const b3d::Writer w = b3d::shapes::TextureRecords(c.records, c.image, c.flags);
        const std::string file = Save("model.b3d", w);
        std::string error;
        {
            AllocationLimit watch;
            try {
                EXPECT_TRUE(TModel::LoadAnimB3D(file, nullptr));
            } catch (const KestrelError& e) {
                error = e.what();
            }
            EXPECT_LE(watch.PeakMallocHeld(), LoadBudget::HeldLimit(w.bytes.size()) + first) << "first " << first;
        }
        EXPECT_EQ(error, c.loads ? "" : "Invalid b3d file");
        EXPECT_EQ(TGlobal::loaded_textures.Count(), c.loads ? static_cast<std::size_t>(c.records) : 0u);
        // The driver refuses each face that is not square, with this error.
        if (c.flags & TEX_CUBE_MAP) {
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_VALUE));
        }
        ResetWorld();
    }
}

// An image file that fails to read is read once in a load: its later records get no texture
// without reading it again. Reading a 2048 x 2048 PNG cut short takes some 0.1 s under the
// sanitizers, up to where it fails: 320 records of it load in about the time of one. (Cut to
// 95%, its data is long enough for its image, so the reader does not refuse it from its size.)
TEST_F(ModelTexturesLowMemoryGL, AnImageThatFailsToReadIsReadOncePerLoad) {
    WriteBlackPng("cut.png", 2048, 2048, 1);
    std::filesystem::resize_file("cut.png", std::filesystem::file_size("cut.png") * 95 / 100);
    using Clock = std::chrono::steady_clock;
    const int records[2] = {1, 320};
    double seconds[2] = {0, 0};
    for (int k = 0; k < 2; ++k) {
        const std::string file = Save("model.b3d", b3d::shapes::RepeatedImageRecords(records[k], "cut.png"));
        const auto start = Clock::now();
        EXPECT_TRUE(TModel::LoadAnimB3D(file, nullptr));
        seconds[k] = std::chrono::duration<double>(Clock::now() - start).count();
        EXPECT_TRUE(TGlobal::loaded_textures.IsEmpty());
        ResetWorld();
    }
    EXPECT_LT(seconds[1], 4 * seconds[0] + 0.5)
        << seconds[0] << " s for one record, " << seconds[1] << " s for " << records[1];
}

// An image that decodes but gives no cube map (under six pixels wide) is decoded once in a load
// for cube maps: its later cube-map records get no texture without decoding it again (some 3 ms
// each under the sanitizers), whether a 2D record of it comes before them or after, which gets
// its texture all the same.
TEST_F(ModelTexturesLowMemoryGL, AnImageThatGivesNoCubeMapIsDecodedOnceForCubeMapRecords) {
    WriteBlackPng("narrow.png", 5, 16384);
    // `cubes` cube-map records of the image, each with its own offset, and a 2D record of it
    // first or last; a brush of the 2D record's texture paints the mesh.
    auto model = [](int cubes, bool plain_first) {
        b3d::Writer w;
        w.Header().Begin("TEXS");
        if (plain_first) w.Texture("narrow.png", 1);
        for (int i = 0; i < cubes; ++i) w.Texture("narrow.png", 128, 2, float(i + 1));
        if (!plain_first) w.Texture("narrow.png", 1);
        w.End().Begin("BRUS").Int(1).Brush("skin", 1, 1, 1, 1, 0, 1, 0, {plain_first ? 0 : cubes}).End();
        w.Node("m").Begin("MESH").Int(0);
        b3d::shapes::GridVertices(w, 3);
        w.Begin("TRIS").Int(-1).Ints({0, 1, 2}).End();
        return w.End().End().End();
    };
    using Clock = std::chrono::steady_clock;
    for (const bool plain_first : {false, true}) {
        SCOPED_TRACE(plain_first ? "the 2D record first" : "the 2D record last");
        const int records[2] = {1, 1280};
        double seconds[2] = {0, 0};
        for (int k = 0; k < 2; ++k) {
            const std::string file = Save("model.b3d", model(records[k], plain_first));
            const auto start = Clock::now();
            const auto m = TModel::LoadAnimB3D(file, nullptr);
            seconds[k] = std::chrono::duration<double>(Clock::now() - start).count();
            ASSERT_TRUE(m);
            ASSERT_EQ(TGlobal::loaded_textures.Count(), 1u);
            EXPECT_EQ(TGlobal::loaded_textures.ToVector()[0], m->brush->tex[0]);
            EXPECT_EQ(m->brush->tex[0]->flags & TEX_CUBE_MAP, 0);
            ResetWorld();
        }
        EXPECT_LT(seconds[1], 4 * seconds[0] + 0.5)
            << seconds[0] << " s for one cube-map record, " << seconds[1] << " s for " << records[1];
    }
}

}  // namespace
