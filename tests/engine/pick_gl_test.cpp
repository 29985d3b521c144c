// Picking through a camera's last rendered view.

#include <gtest/gtest.h>

#include <memory>

#include "engine/Camera.h"
#include "engine/Global.h"
#include "engine/Pick.h"
#include "engine/Pivot.h"
#include "support/render_world.h"

using namespace kestrel;

namespace {

using CameraPickGlTest = SceneGlTest;

std::shared_ptr<TPivot> Ball(float x, float y, float z) {
    auto p = TPivot::CreatePivot(nullptr);
    p->PositionEntity(x, y, z, 0);
    p->EntityPickMode(1, 0);
    return p;
}

TEST_F(CameraPickGlTest, PicksAlongTheViewRayOfTheLastRender) {
    auto cam = TCamera::CreateCamera();
    auto ahead = Ball(0, 0, 10);
    auto aside = Ball(6, 2, 20);
    const float cx = TGlobal::width / 2.0f, cy = TGlobal::height / 2.0f;

    TPick::LinePick(0, 0, 30, 0, 0, -40, 0);  // a pick to compare with
    const float time = TPick::PickedTime();
    EXPECT_EQ(cam->CameraPick(cx, cy), nullptr);  // never rendered: nothing to pick through
    EXPECT_EQ(TPick::PickedEntity(), ahead);
    EXPECT_EQ(TPick::PickedTime(), time);

    cam->Update();
    EXPECT_EQ(cam->CameraPick(cx, cy), ahead);
    EXPECT_NEAR(TPick::PickedZ(), 9, 1e-3);  // the near side of the unit sphere
    EXPECT_NEAR(TPick::PickedNZ(), -1, 1e-3);

    // Where the other ball is drawn, it is picked (the view's z is the API's).
    cam->CameraProject(6, 2, 20);
    EXPECT_EQ(TPick::CameraPick(cam, TCamera::ProjectedX(), TCamera::ProjectedY()), aside);
    EXPECT_NEAR(TPick::PickedZ(), 19, 0.05f);

    // The view of the last render counts, not where the camera is now.
    cam->TurnEntity(0, 90, 0, 0);
    EXPECT_EQ(cam->CameraPick(cx, cy), ahead);
    EXPECT_EQ(cam->CameraPick(1, 1), nullptr);
}

}  // namespace
