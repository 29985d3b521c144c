#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/Brush.h"
#include "engine/Global.h"
#include "engine/Mesh.h"
#include "engine/Model.h"
#include "engine/Surface.h"
#include "engine/Texture.h"
#include "engine/support/model_world.h"
#include "platform/graphics.h"
#include "platform/pixmap.h"
#include "platform/system.h"

using namespace kestrel;

namespace {

// Model files with textures: needs the engine's window for uploads.
class ModelGlTest : public ModelWorldTest {
protected:
    static void SetUpTestSuite() {
        if (!graphics_has_context()) TGlobal::Graphics3D(64, 64, 0, 2, 0, -1);
    }
    void SetUp() override {
        ASSERT_TRUE(graphics_has_context()) << "no window under this display";
        ModelWorldTest::SetUp();
    }

    static void WritePng(const std::string& name, int side = 4) {
        PixmapPtr p = pixmap_create(side, side, PF_RGBA8888);
        ASSERT_TRUE(pixmap_save_png(*p, name, 0)) << name;
    }
    // Cuts a file to `percent` of its bytes.
    static void CutFile(const std::string& name, int percent) {
        std::filesystem::resize_file(name, std::filesystem::file_size(name) * static_cast<unsigned>(percent) / 100);
    }
    static int CountTextures() { return static_cast<int>(TGlobal::loaded_textures.Count()); }
};

TEST_F(ModelGlTest, TexturesResolveInsideTheModelsFolderOnly) {
    std::filesystem::create_directories("models/sub");
    WritePng("models/skin.png");
    WritePng("models/sub/inner.png");
    WritePng("outside.png");
    const std::string outside_abs = current_dir() + "/outside.png";

    b3d::Writer w;
    w.Header().Begin("TEXS");
    w.Texture("skin.png", 0x10009, 3, 0.5f, 0.25f, 2, 4, 1.5707964f);
    w.Texture("sub/inner.png");
    w.Texture("../skin.png");     // climbs out: tried as skin.png beside the model
    w.Texture("../outside.png");  // climbs out: outside.png is not beside the model
    w.Texture(outside_abs);       // absolute: likewise
    w.Texture("missing.png");
    w.End();
    w.Begin("BRUS").Int(3);
    w.Brush("painted", 1, 1, 1, 1, 0, 1, 0, {0, -1, 1});
    w.Brush("empty", 1, 1, 1, 1, 0, 1, 0, {3, 4, 99});
    w.End();
    w.Node("n").Begin("MESH").Int(-1);
    w.Begin("VRTS").Ints({0, 0, 0}).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).End();
    w.Begin("TRIS").Int(0).Ints({0, 1, 2}).End();
    w.Begin("TRIS").Int(1).Ints({0, 2, 1}).End();
    w.End().End().End();
    Save("models/robot.b3d", w);

    auto m = TModel::LoadAnimB3D("models/robot.b3d", nullptr);
    ASSERT_TRUE(m);
    EXPECT_EQ(CountTextures(), 3);
    ASSERT_EQ(m->CountSurfaces(), 2);
    const auto& painted = m->GetSurface(1)->brush;
    EXPECT_EQ(painted->no_texs, 3);
    ASSERT_TRUE(painted->tex[0]);
    ASSERT_TRUE(painted->tex[2]);
    EXPECT_FALSE(painted->tex[1]);
    const TTexture& skin = *painted->tex[0];
    EXPECT_EQ(skin.flags, 9);  // 0x10000 taken out: coordinate set 1
    EXPECT_EQ(skin.coords, 1);
    EXPECT_EQ(skin.blend, 3);
    EXPECT_FLOAT_EQ(skin.u_pos, 0.5f);  // stored as read
    EXPECT_FLOAT_EQ(skin.v_pos, 0.25f);
    EXPECT_FLOAT_EQ(skin.u_scale, 2);
    EXPECT_FLOAT_EQ(skin.v_scale, 4);
    EXPECT_NEAR(skin.angle, 90, 1e-4);
    EXPECT_NE(skin.TextureName().find("/models/skin.png"), std::string::npos);
    EXPECT_NE(painted->tex[2]->TextureName().find("/models/sub/inner.png"), std::string::npos);
    EXPECT_EQ(painted->tex[2]->coords, 0);

    const auto& empty = m->GetSurface(2)->brush;
    EXPECT_EQ(empty->no_texs, 3);
    for (int j = 0; j < 8; ++j) EXPECT_FALSE(empty->tex[static_cast<std::size_t>(j)]) << j;
    int listed_skins = 0;
    for (const auto& t : TGlobal::loaded_textures)
        listed_skins += t->TextureName().find("/models/skin.png") != std::string::npos;
    EXPECT_EQ(listed_skins, 2);  // "../skin.png" found by its base name
}

TEST_F(ModelGlTest, FailedLoadsLeaveNoTextureListed) {
    WritePng("skin.png");
    auto before = TTexture::LoadTexture("skin.png", 1);
    ASSERT_TRUE(before);

    b3d::Writer broken;
    broken.Header().Begin("TEXS").Texture("skin.png").Texture("skin.png", 8).End();
    broken.Node("n").Begin("MESH").Int(-1).Begin("VRTS").Ints({0, 0, 0}).Floats({0, 0});  // cut short
    Save("broken.b3d", broken);
    try {
        TModel::LoadAnimB3D("broken.b3d", nullptr);
        ADD_FAILURE() << "no error";
    } catch (const KestrelError& e) {
        EXPECT_STREQ(e.what(), "Invalid b3d file");
    }
    EXPECT_EQ(CountTextures(), 1);
    EXPECT_EQ(TGlobal::loaded_textures.ToVector()[0], before);

    b3d::Writer bone_root;
    bone_root.Header().Begin("TEXS").Texture("skin.png").End().Node("b").Begin("BONE").End().End().End();
    EXPECT_EQ(TModel::LoadAnimB3D(Save("bone.b3d", bone_root), nullptr), nullptr);
    EXPECT_EQ(CountTextures(), 1);
    EXPECT_EQ(CountEntities(), 0);
}

// Each record of a texture list loads its image anew: the first texture of each image file is
// the model's own, every further one is charged to the model's allowance.
TEST_F(ModelGlTest, ImagesLoadedAgainAreChargedToTheModel) {
    for (int i = 0; i < 8; ++i) WritePng("image" + std::to_string(i) + ".png", 512);
    struct Case {
        const char* name;
        std::vector<std::string> records;
        int textures;  // listed after the load; 0: refused
    };
    auto repeat = [](int n, const std::vector<std::string>& names) {
        std::vector<std::string> r;
        for (int i = 0; i < n; ++i) r.push_back(names[static_cast<std::size_t>(i) % names.size()]);
        return r;
    };
    const Case cases[] = {
        {"eight images, each named once", repeat(8, {"image0.png", "image1.png", "image2.png", "image3.png",
                                                     "image4.png", "image5.png", "image6.png", "image7.png"}),
         8},
        {"one image named three times", repeat(3, {"image0.png"}), 3},
        {"one image named 60 times", repeat(60, {"image0.png"}), 0},
        {"one image under three names, 60 times", repeat(60, {"image0.png", "./image0.png", ".//image0.png"}), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        b3d::Writer w;
        w.Header().Begin("TEXS");
        for (std::size_t i = 0; i < c.records.size(); ++i) w.Texture(c.records[i], 1, 2, float(i));  // own offsets
        w.End().Begin("BRUS").Int(1).Brush("skin", 1, 1, 1, 1, 0, 1, 0, {0}).End();
        w.Node("n").Begin("MESH").Int(0).Begin("VRTS").Ints({0, 0, 0}).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).End();
        w.Begin("TRIS").Int(-1).Ints({0, 1, 2}).End().End().End().End();
        std::string error;
        try {
            EXPECT_TRUE(TModel::LoadAnimB3D(Save("model.b3d", w), nullptr));
        } catch (const KestrelError& e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.textures == 0 ? "Invalid b3d file" : "");
        EXPECT_EQ(CountTextures(), c.textures);
        EXPECT_EQ(CountEntities(), c.textures == 0 ? 0 : 1);
        ResetWorld();
        for (const auto& t : TGlobal::loaded_textures.ToVector()) t->FreeTexture();
    }
}

// Cube-map records with equal settings share one texture: a further one gets the listed
// texture, read and charged nothing. A strip of six 1024 x 1024 faces would be charged some
// 58 MB as a texture of its own, more than this small file's allowance.
TEST_F(ModelGlTest, EqualCubeMapRecordsOfALargeImageShareItsTextureFree) {
    PixmapPtr strip = pixmap_create(6 * 1024, 1024, PF_RGBA8888);
    ASSERT_TRUE(pixmap_save_png(*strip, "sky.png", 9));
    b3d::Writer w;
    w.Header().Begin("TEXS").Texture("sky.png", 129).Texture("sky.png", 129).End();
    w.Begin("BRUS").Int(2).Brush("sky", 1, 1, 1, 1, 0, 1, 0, {0, 1}).End();
    w.Node("n").Begin("MESH").Int(0).Begin("VRTS").Ints({0, 0, 0}).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).End();
    w.Begin("TRIS").Int(-1).Ints({0, 1, 2}).End().End().End().End();

    std::shared_ptr<TMesh> m;
    try {
        m = TModel::LoadAnimB3D(Save("sky.b3d", w), nullptr);
    } catch (const KestrelError& e) {
        FAIL() << e.what();
    }
    ASSERT_TRUE(m);
    EXPECT_EQ(CountTextures(), 1);
    ASSERT_TRUE(m->brush->tex[0]);
    EXPECT_EQ(m->brush->tex[0]->width, 1024);
    EXPECT_EQ(m->brush->tex[1], m->brush->tex[0]);
}

// Records naming an image file that fails to read get no texture, whatever name or flags they
// give it, and the rest of the model loads. The file is read once in a load, not once for good:
// made whole again, the next load makes its textures.
TEST_F(ModelGlTest, RecordsOfAnImageThatFailsToReadGetNoTexture) {
    WritePng("skin.png");
    WritePng("cut.png", 64);
    CutFile("cut.png", 95);
    b3d::Writer w;
    w.Header().Begin("TEXS").Texture("cut.png").Texture("skin.png").Texture("./cut.png").Texture("cut.png", 128);
    w.End().Begin("BRUS").Int(4).Brush("skin", 1, 1, 1, 1, 0, 1, 0, {0, 1, 2, 3}).End();
    w.Node("n").Begin("MESH").Int(0).Begin("VRTS").Ints({0, 0, 0}).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).End();
    w.Begin("TRIS").Int(-1).Ints({0, 1, 2}).End().End().End().End();
    const std::string file = Save("model.b3d", w);

    auto m = TModel::LoadAnimB3D(file, nullptr);
    ASSERT_TRUE(m);
    EXPECT_EQ(CountTextures(), 1);
    const auto& tex = m->brush->tex;
    EXPECT_FALSE(tex[0]);
    ASSERT_TRUE(tex[1]);
    EXPECT_EQ(tex[1]->file, "skin.png");
    EXPECT_FALSE(tex[2]);
    EXPECT_FALSE(tex[3]);
    ResetWorld();

    WritePng("cut.png", 64);
    m = TModel::LoadAnimB3D(file, nullptr);
    ASSERT_TRUE(m);
    EXPECT_EQ(CountTextures(), 4);
    for (int j = 0; j < 4; ++j) EXPECT_TRUE(m->brush->tex[static_cast<std::size_t>(j)]) << j;
}

}  // namespace
