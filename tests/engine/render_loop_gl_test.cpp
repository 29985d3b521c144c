// Render loop on a real context: which meshes are drawn, in which order and how often, and
// accumulation antialiasing.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "engine/Brush.h"
#include "engine/Camera.h"
#include "engine/Global.h"
#include "engine/Pivot.h"
#include "engine/Sprite.h"
#include "support/render_world.h"

using namespace kestrel;

namespace {

class RenderLoopGlTest : public SceneGlTest {
protected:
    static std::vector<std::string> Drawn() {
        std::vector<std::string> out;
        for (const TMesh* m : RecordingMesh::drawn) out.push_back(m->EntityName());
        return out;
    }
    static std::shared_ptr<RecordingMesh> Mesh(const std::string& name, float z, float half = 1.0f) {
        auto m = RecordingMesh::Create(half);
        m->NameEntity(name);
        m->PositionEntity(0, 0, z, 0);
        return m;
    }
};

TEST_F(RenderLoopGlTest, CullsHiddenTransparentAndOutOfViewMeshes) {
    auto cam = TCamera::CreateCamera();
    Mesh("front", 10);
    auto behind = Mesh("behind", -10);
    auto behind_fx16 = Mesh("behind fx16", -20);
    behind_fx16->EntityFX(16 | 2);
    auto behind_fx3 = Mesh("behind fx3", -30);
    behind_fx3->EntityFX(3);
    auto hidden = Mesh("hidden", 10);
    auto holder = TPivot::CreatePivot(nullptr);
    auto child = Mesh("hidden parent", 10);
    child->EntityParent(holder, 1);
    holder->HideEntity();
    hidden->HideEntity();
    auto clear = Mesh("alpha 0", 10);
    clear->EntityAlpha(0);
    clear->alpha_order = -5;
    // A view test below 1 culls: a point-sized mesh just past the near plane.
    auto tiny = Mesh("tiny", 1.5f, 0.0f);

    TGlobal::RenderWorld();
    auto drawn = Drawn();
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(drawn, (std::vector<std::string>{"behind fx16", "front"}));
    EXPECT_EQ(clear->alpha_order, -5) << "a skipped mesh keeps its sort key";
    (void)behind;
    (void)tiny;
}

TEST_F(RenderLoopGlTest, DrawsInDrawOrderWithSortKeysFromTheCamera) {
    auto cam = TCamera::CreateCamera();
    cam->PositionEntity(0, 0, -5, 0);
    auto neg = Mesh("n1", 10);
    neg->EntityOrder(-1);
    auto far_t = Mesh("far", 30);
    far_t->EntityAlpha(0.5f);
    auto a1 = Mesh("a1", 10);
    auto near_t = Mesh("near", 20);
    near_t->EntityBlend(3);
    auto pos = Mesh("o2", 50);
    pos->EntityOrder(2);
    auto a2 = Mesh("a2", 10);

    TGlobal::RenderWorld();
    EXPECT_EQ(Drawn(), (std::vector<std::string>{"o2", "a2", "a1", "far", "near", "n1"}));
    EXPECT_FLOAT_EQ(far_t->alpha_order, 35 * 35);
    EXPECT_FLOAT_EQ(near_t->alpha_order, 25 * 25);
    EXPECT_EQ(a1->alpha_order, 0.0f);
}

// The frame's draw sequence equals the render list that RenderListAdd builds from the same
// meshes in world order, for ties of every kind.
TEST_F(RenderLoopGlTest, DrawSequenceEqualsTheRenderListRules) {
    struct Added {
        const char* name;
        int order;
        float z, alpha;  // alpha below 1: transparent, sorted by distance
    };
    const std::vector<std::vector<Added>> cases = {
        // Equal positive orders: the newest first.
        {{"p1a", 1, 10, 1}, {"p3", 3, 10, 1}, {"p1b", 1, 10, 1}, {"p3b", 3, 10, 1}},
        // Equal negative orders: the newest last; -1 before -2; order 0 between.
        {{"m2", -2, 10, 1}, {"m1a", -1, 10, 1}, {"o", 0, 10, 1}, {"m1b", -1, 10, 1}, {"m2b", -2, 10, 1}},
        // Transparent at equal distances: the newest later; farther first; opaque ones before.
        {{"t20a", 0, 20, 0.5f}, {"o1", 0, 10, 1}, {"t30", 0, 30, 0.5f}, {"t20b", 0, 20, 0.5f}, {"o2", 0, 10, 1}},
        // A positive order stays first even when it is transparent and nearer.
        {{"pt", 1, 10, 0.5f}, {"t", 0, 40, 0.5f}, {"p", 2, 10, 1}, {"n", -1, 10, 0.5f}},
    };
    for (const auto& added : cases) {
        auto cam = TCamera::CreateCamera();
        std::vector<std::shared_ptr<RecordingMesh>> meshes;
        for (const Added& a : added) {
            meshes.push_back(Mesh(a.name, a.z));
            meshes.back()->EntityOrder(a.order);
            meshes.back()->EntityAlpha(a.alpha);
        }
        TGlobal::RenderWorld();
        TList<TMesh> list;
        for (const auto& e : TGlobal::world_entities)
            if (auto m = std::dynamic_pointer_cast<TMesh>(e)) TGlobal::RenderListAdd(m, list);
        std::vector<std::string> want;
        for (const auto& m : list) want.push_back(m->EntityName());
        EXPECT_EQ(Drawn(), want);
        ClearScene();
    }
}

// Opaque meshes of order 0 go first among the opaque ones, newest first; building the frame's
// list of them costs what appending meshes of order -1 costs (the fastest of three frames of
// each order, taken in turns).
TEST_F(RenderLoopGlTest, OpaqueMeshesCostNoMoreThanAppendedOnes) {
    auto cam = TCamera::CreateCamera();
    std::vector<std::shared_ptr<RecordingMesh>> meshes;
    for (int i = 0; i < 20000; ++i) meshes.push_back(RecordingMesh::Create(0.01f));
    for (const auto& m : meshes) m->PositionEntity(0, 0, 10, 0);
    double best[2] = {1e9, 1e9};  // order -1, order 0
    for (int run = 0; run < 3; ++run) {
        for (int k = 0; k < 2; ++k) {
            for (const auto& m : meshes) m->EntityOrder(k - 1);
            RecordingMesh::drawn.clear();
            const auto start = std::chrono::steady_clock::now();
            TGlobal::RenderWorld();
            best[k] = std::min(best[k], std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            ASSERT_EQ(RecordingMesh::drawn.size(), meshes.size());
        }
    }
    EXPECT_EQ(RecordingMesh::drawn.front(), meshes.back().get()) << "the newest opaque mesh first";
    EXPECT_LT(best[1], 2 * best[0] + 0.005) << best[1] << " s at order 0, " << best[0] << " s at order -1";
}

TEST_F(RenderLoopGlTest, CamerasRenderInOrderUnlessHiddenOrWithoutArea) {
    auto first = TCamera::CreateCamera();
    auto second = TCamera::CreateCamera();
    auto empty = TCamera::CreateCamera();
    empty->CameraViewport(0, 0, 0, 0);
    auto hidden = TCamera::CreateCamera();
    hidden->HideEntity();
    Mesh("m", 10);
    second->EntityOrder(1);

    TGlobal::RenderWorld();
    EXPECT_EQ(RecordingMesh::drawn.size(), 2u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "no GL error from the empty viewport";
    for (const auto& cam : {empty, hidden}) EXPECT_EQ(cam->mod_mat[15], 0.0) << "never updated";
    // The last camera drawn is `first`: second (order 1) came before it.
    GLint vp[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    EXPECT_EQ(vp[2], first->vwidth);
    EXPECT_EQ(first->mod_mat[15], 1.0);
}

TEST_F(RenderLoopGlTest, AntiAliasRendersEveryCameraOncePerPass) {
    TCamera::CreateCamera();
    TCamera::CreateCamera();
    Mesh("m", 10);
    TGlobal::AntiAlias(4);
    TGlobal::RenderWorld();
    EXPECT_EQ(RecordingMesh::drawn.size(), 8u);
    EXPECT_EQ(TGlobal::aa_pass, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    TGlobal::AntiAlias(0);
}

TEST_F(RenderLoopGlTest, SpritesFaceTheCameraBeforeAnyMeshDraws) {
    auto cam = TCamera::CreateCamera();
    cam->RotateEntity(0, 30, 0, 0);
    auto sprite = TSprite::CreateSprite();
    sprite->PositionEntity(-5, 0, 8, 0);  // ahead of the turned camera
    TGlobal::RenderWorld();
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(sprite->mat_sp->grid[r][c], cam->mat->grid[r][c], 1e-5);
    }
    EXPECT_NEAR(sprite->mat_sp->grid[3][0], -5, 1e-5);
    EXPECT_NEAR(sprite->mat_sp->grid[3][2], -8, 1e-5);
}

// The edge of a white square, drawn with 8 jittered passes, gets in-between values that a
// plain render does not have.
TEST_F(RenderLoopGlTest, AccumulationAntialiasingSoftensAnEdge) {
    auto cam = TCamera::CreateCamera();
    auto square = Mesh("square", 10, 2.0f);
    square->paint = true;
    square->RotateEntity(0, 0, 17, 0);  // slanted edges cross pixels at every fraction

    auto count_partial = []() {
        std::vector<unsigned char> px(static_cast<std::size_t>(TGlobal::width * TGlobal::height * 4));
        glReadPixels(0, 0, TGlobal::width, TGlobal::height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        int partial = 0;
        for (std::size_t i = 0; i < px.size(); i += 4) {
            if (px[i] > 20 && px[i] < 235) ++partial;
        }
        return partial;
    };
    TGlobal::RenderWorld();
    EXPECT_EQ(count_partial(), 0) << "a plain render has only black and white";
    TGlobal::AntiAlias(8);
    TGlobal::RenderWorld();
    EXPECT_GT(count_partial(), 50) << "jittered passes blend the edge pixels";
    TGlobal::AntiAlias(0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
