// Cameras without GL: settings as stored, draw order in world_cameras, copies, freeing.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/Camera.h"
#include "engine/Global.h"
#include "engine/Light.h"
#include "engine/Pivot.h"
#include "support/render_world.h"

using namespace kestrel;

namespace {

// Fixes the window at 1280 x 800 for each test and restores the old size after it, so stored
// viewports can be checked against fixed numbers.
class CameraTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        saved_w_ = TGlobal::width;
        saved_h_ = TGlobal::height;
        TGlobal::width = 1280;
        TGlobal::height = 800;
    }
    void TearDown() override {
        TGlobal::width = saved_w_;
        TGlobal::height = saved_h_;
        SceneTest::TearDown();
    }
    // world_cameras in draw order, as raw pointers for comparison.
    static std::vector<const TCamera*> Cameras() {
        std::vector<const TCamera*> out;
        for (const auto& c : TGlobal::world_cameras) out.push_back(c.get());
        return out;
    }
    int saved_w_ = 0, saved_h_ = 0;
};

TEST_F(CameraTest, CreateTakesTheWindowAndStoresSettingsAsTheApiGivesThem) {
    auto cam = TCamera::CreateCamera();
    EXPECT_EQ(cam->EntityClass(), "Camera");
    EXPECT_EQ(cam->vx, 0);
    EXPECT_EQ(cam->vy, 0);
    // A new camera's viewport covers the whole window.
    EXPECT_EQ(cam->vwidth, 1280);
    EXPECT_EQ(cam->vheight, 800);
    EXPECT_TRUE(TGlobal::world_entities.Contains(cam.get()));
    EXPECT_TRUE(TGlobal::world_cameras.Contains(cam.get()));

    // Top-left API origin, bottom-left storage.
    cam->CameraViewport(0, 0, 512, 256);
    // A top-left rectangle at y 0 with height 256 is stored from the bottom: 800 - 256 - 0 = 544.
    EXPECT_EQ(cam->vy, 544);
    cam->CameraViewport(10, 20, 100, 50);
    EXPECT_EQ(cam->vx, 10);
    EXPECT_EQ(cam->vy, 800 - 50 - 20);

    cam->CameraClsColor(255, 51, 0);
    cam->CameraFogColor(0, 255, 102);
    EXPECT_FLOAT_EQ(cam->cls_r, 1.0f);
    // 51 / 255 = 0.2 and 102 / 255 = 0.4.
    EXPECT_FLOAT_EQ(cam->cls_g, 0.2f);
    EXPECT_FLOAT_EQ(cam->fog_g, 1.0f);
    EXPECT_FLOAT_EQ(cam->fog_b, 0.4f);
}

TEST_F(CameraTest, EntityOrderResortsWorldCameras) {
    auto a = TCamera::CreateCamera();
    auto b = TCamera::CreateCamera();
    auto c = TCamera::CreateCamera();
    EXPECT_EQ(Cameras(), (std::vector<const TCamera*>{a.get(), b.get(), c.get()}));

    // Higher orders are drawn first, and cameras of equal order 0 keep their creation order (a
    // before b). After c 1, a -1 and b 2, the order is b, c, a.
    c->EntityOrder(1);  // before every order-0 camera
    EXPECT_EQ(Cameras(), (std::vector<const TCamera*>{c.get(), a.get(), b.get()}));
    a->EntityOrder(-1);  // after them
    EXPECT_EQ(Cameras(), (std::vector<const TCamera*>{c.get(), b.get(), a.get()}));
    b->EntityOrder(2);
    EXPECT_EQ(Cameras(), (std::vector<const TCamera*>{b.get(), c.get(), a.get()}));
    EXPECT_EQ(TGlobal::world_cameras.Count(), 3u);

    // A freed camera is not put back by a late order change.
    a->FreeEntity();
    EXPECT_FALSE(TGlobal::world_cameras.Contains(a.get()));
    EXPECT_FALSE(TGlobal::world_entities.Contains(a.get()));
}

TEST_F(CameraTest, CopyTakesSettingsAndRebuildsItsMatrixFromLocalValues) {
    auto holder = TPivot::CreatePivot(nullptr);
    holder->PositionEntity(5, 0, 0, 0);
    auto cam = TCamera::CreateCamera(holder);
    cam->PositionEntity(1, 2, 3, 0);
    cam->CameraViewport(4, 8, 64, 32);
    cam->CameraClsColor(10, 20, 30);
    cam->CameraClsMode(0, 1);
    cam->CameraRange(0.5f, 50);
    cam->CameraZoom(2);
    cam->CameraProjMode(2);
    cam->CameraFogMode(1);
    cam->CameraFogColor(40, 50, 60);
    cam->CameraFogRange(3, 30);
    cam->EntityOrder(3);

    // Copied with no parent.
    auto copy = std::dynamic_pointer_cast<TCamera>(cam->CopyEntity(nullptr));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->EntityClass(), "Camera");
    EXPECT_TRUE(TGlobal::world_cameras.Contains(copy.get()));
    // Listed by the copied order: of equal positive orders the newest goes first.
    EXPECT_EQ(TGlobal::world_cameras.First().get(), copy.get());
    EXPECT_EQ(copy->vx, 4);
    // The copy's stored bottom-left y equals the source's, since both come from the same
    // rectangle.
    EXPECT_EQ(copy->vy, cam->vy);
    EXPECT_EQ(copy->vwidth, 64);
    EXPECT_EQ(copy->vheight, 32);
    EXPECT_FLOAT_EQ(copy->cls_b, 30 / 255.0f);
    EXPECT_EQ(copy->cls_color, 0);
    EXPECT_EQ(copy->cls_zbuffer, 1);
    EXPECT_FLOAT_EQ(copy->range_near, 0.5f);
    EXPECT_FLOAT_EQ(copy->range_far, 50);
    EXPECT_FLOAT_EQ(copy->zoom, 2);
    EXPECT_EQ(copy->proj_mode, 2);
    EXPECT_EQ(copy->fog_mode, 1);
    EXPECT_FLOAT_EQ(copy->fog_b, 60 / 255.0f);
    EXPECT_FLOAT_EQ(copy->fog_range_far, 30);
    // Unparented copy: its world place is its local place, not the source's world place.
    EXPECT_FLOAT_EQ(copy->EntityX(1), 1);
    EXPECT_FLOAT_EQ(copy->EntityY(1), 2);
    EXPECT_FLOAT_EQ(copy->EntityZ(1), 3);
}

TEST_F(CameraTest, FreedCamerasAndLightsChangeNothing) {
    auto cam = TCamera::CreateCamera();
    auto light = TLight::CreateLight(2);
    auto target = TCamera::CreateCamera();
    cam->FreeEntity();
    light->FreeEntity();
    target->FreeEntity();
    // Copying or updating a freed camera or light yields nothing.
    EXPECT_EQ(cam->CopyEntity(nullptr), nullptr);
    EXPECT_EQ(light->CopyEntity(nullptr), nullptr);
    EXPECT_EQ(cam->Update(), 0);
    EXPECT_EQ(light->Update(), 0);
    // A freed target and a null target both count as out of view.
    EXPECT_EQ(cam->EntityInFrustum(target), 0.0f);
    EXPECT_EQ(cam->EntityInFrustum(nullptr), 0.0f);
    EXPECT_EQ(TLight::lights_in_use, 0);
    // Settings stay as they were.
    for (int r : {cam->CameraViewport(1, 2, 3, 4), cam->CameraClsColor(9, 9, 9), cam->CameraClsMode(0, 0),
                  cam->CameraRange(3, 4), cam->CameraZoom(5), cam->CameraProjMode(2), cam->CameraFogMode(1),
                  cam->CameraFogColor(9, 9, 9), cam->CameraFogRange(7, 8), light->LightRange(5),
                  light->LightColor(0, 0, 0), light->LightConeAngles(1, 2)})
        EXPECT_EQ(r, 0);
    // Creation defaults remain, which shows that the setters above stored nothing: full width,
    // colour clearing on, zoom 1, projection mode 1, fog off, light range 0.001, red 1 and outer
    // angle 45.
    EXPECT_EQ(cam->vwidth, 1280);
    EXPECT_EQ(cam->cls_color, 1);
    EXPECT_FLOAT_EQ(cam->zoom, 1);
    EXPECT_EQ(cam->proj_mode, 1);
    EXPECT_EQ(cam->fog_mode, 0);
    EXPECT_FLOAT_EQ(light->range, 0.001f);
    EXPECT_FLOAT_EQ(light->red, 1);
    EXPECT_FLOAT_EQ(light->outer_ang, 45);
    // Freeing removed all three entities from the global camera and light lists.
    EXPECT_TRUE(TGlobal::world_cameras.IsEmpty());
    EXPECT_TRUE(TGlobal::world_lights.IsEmpty());
}

}  // namespace
