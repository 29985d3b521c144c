// Render loop without GL: the draw sequence of the render list and the fade table.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Camera.h"
#include "engine/Global.h"
#include "engine/Quill2D.h"
#include "support/render_world.h"

using namespace kestrel;

namespace {

using RenderLoopTest = SceneTest;

struct Entry {
    std::string name;
    int order;
    float alpha_order;
};

std::vector<std::string> Sequence(const std::vector<Entry>& added) {
    TList<TMesh> list;
    for (const Entry& e : added) {
        auto m = RecordingMesh::Create();
        m->NameEntity(e.name);
        m->order = e.order;
        m->alpha_order = e.alpha_order;
        TGlobal::RenderListAdd(m, list);
    }
    std::vector<std::string> out;
    for (const auto& m : list) out.push_back(m->EntityName());
    return out;
}

TEST_F(RenderLoopTest, RenderListKeepsTheFourDrawOrderRules) {
    struct Case {
        std::vector<Entry> added;
        std::vector<std::string> drawn;
    };
    const std::vector<Case> cases = {
        // Positive first, opaque newest first, transparent far to near, negative last.
        {{{"o2", 2, 0}, {"a1", 0, 0}, {"a2", 0, 0}, {"near", 0, 1}, {"far", 0, 100}, {"n1", -1, 0}},
         {"o2", "a2", "a1", "far", "near", "n1"}},
        // Positive orders descending, the newest first among equals.
        {{{"p1", 1, 0}, {"p3", 3, 0}, {"p2a", 2, 0}, {"p2b", 2, 0}}, {"p3", "p2b", "p2a", "p1"}},
        // Negative orders: -1 before -2, the newest last among equals.
        {{{"m2", -2, 0}, {"m1a", -1, 0}, {"m1b", -1, 0}, {"a", 0, 0}}, {"a", "m1a", "m1b", "m2"}},
        // Transparent meshes pass negative ones; equal distances keep the newest later.
        {{{"neg", -1, 0}, {"t5a", 0, 5}, {"t9", 0, 9}, {"t5b", 0, 5}}, {"t9", "t5a", "t5b", "neg"}},
        // A positive order stays first, even when it is transparent and nearer.
        {{{"pt", 1, 2}, {"t", 0, 50}}, {"pt", "t"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Sequence(c.added), c.drawn);
        ClearScene();
    }
}

TEST_F(RenderLoopTest, AutoFadeIsLinearBetweenNearAndFar) {
    struct Case {
        float distance, fade_near, fade_far, alpha;
    };
    const std::vector<Case> cases = {
        {5, 10, 20, 0}, {15, 10, 20, 0.5f}, {25, 10, 20, 1}, {10, 10, 20, 1}, {20, 10, 20, 1}, {12, 10, 10, 1},
    };
    auto cam = TCamera::CreateCamera();
    auto mesh = RecordingMesh::Create();
    for (const Case& c : cases) {
        mesh->PositionEntity(0, 0, c.distance, 0);
        mesh->EntityAutoFade(c.fade_near, c.fade_far);
        TGlobal::AutoFade(cam, mesh);
        EXPECT_FLOAT_EQ(mesh->fade_alpha, c.alpha) << "distance " << c.distance;
    }
}

TEST_F(RenderLoopTest, WithoutAContextNothingIsRenderedOrSwitched) {
    auto cam = TCamera::CreateCamera();
    cam->CameraViewport(0, 0, 64, 64);
    RecordingMesh::Create()->PositionEntity(0, 0, 10, 0);
    for (int aa : {0, 4}) {
        TGlobal::AntiAlias(aa);
        EXPECT_EQ(TGlobal::RenderWorld(), 0);
    }
    EXPECT_EQ(TGlobal::RenderCamera(cam), 0);
    EXPECT_TRUE(RecordingMesh::drawn.empty());
    EXPECT_EQ(cam->mod_mat[15], 0.0) << "the camera was not updated";
    EXPECT_EQ(TQuill2D::BeginCanvas2D(), 0);
    EXPECT_EQ(TQuill2D::Text(0, 0, "x"), 0);
    EXPECT_EQ(TQuill2D::EndCanvas2D(), 0);
    TGlobal::AntiAlias(0);
}

}  // namespace
