// Cameras on a real context: projections, viewport and scissor, clearing, fog, the frustum
// test and projection of points.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/Camera.h"
#include "engine/Global.h"
#include "engine/Pivot.h"
#include "support/render_world.h"

using namespace kestrel;

namespace {

class CameraGlTest : public SceneGlTest {
protected:
    static std::vector<float> ReadDepth(int x, int y) {
        float d = -1;
        glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
        return {d};
    }
    static unsigned ReadRgb(int x, int y) {
        unsigned char p[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return (unsigned(p[0]) << 16) | (unsigned(p[1]) << 8) | p[2];
    }
    // Fills the whole window with colour 0x200000-ish red and depth 0.25.
    static void FillWindow() {
        glScissor(0, 0, TGlobal::width, TGlobal::height);
        glClearColor(1, 0, 0, 1);
        glClearDepth(0.25);
        glDepthMask(GL_FALSE);  // the camera must switch depth writes on itself
        glClear(GL_COLOR_BUFFER_BIT);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glDepthMask(GL_FALSE);
        glClearDepth(1.0);
    }
};

TEST_F(CameraGlTest, ProjectionsFollowModeZoomAndAspect) {
    // 320 x 200: aspect 1.6 as 1280 x 800, so zoom 1 gives fovy 2 atan(0.625) = 64.01 degrees.
    struct Case {
        int mode;
        float zoom, near_dist;
        float p0, p5, p10, p15;  // diagonal of the projection
    };
    const float n = 1, f = 1000;
    const float persp_z = -(f + n) / (f - n);
    const std::vector<Case> cases = {
        {1, 1, n, 1.0f, 1.6f, persp_z, 0.0f},
        {1, 2, n, 2.0f, 3.2f, persp_z, 0.0f},
        {2, 1, n, 1.0f, 1.6f, -2.0f / (f - n), 1.0f},  // x from -1 to 1 at near 1
        {2, 1, 2, 0.5f, 0.8f, -2.0f / (f - 2), 1.0f},   // ortho box = near-plane rectangle
        {0, 1, n, 1.0f, 1.0f, 1.0f, 1.0f},              // identity
    };
    auto cam = TCamera::CreateCamera();
    for (const Case& c : cases) {
        cam->CameraProjMode(c.mode);
        cam->CameraZoom(c.zoom);
        cam->CameraRange(c.near_dist, f);
        cam->Update();
        EXPECT_NEAR(cam->proj_mat[0], c.p0, 1e-4) << "mode " << c.mode << " zoom " << c.zoom;
        EXPECT_NEAR(cam->proj_mat[5], c.p5, 1e-4) << "mode " << c.mode << " zoom " << c.zoom;
        EXPECT_NEAR(cam->proj_mat[10], c.p10, 1e-4) << "mode " << c.mode;
        EXPECT_NEAR(cam->proj_mat[15], c.p15, 1e-4) << "mode " << c.mode;
    }
    const double fovy = 2 * std::atan(1.0 / (1.6 * 1.0)) * 180 / 3.14159265358979;
    EXPECT_NEAR(fovy, 64.01, 0.01);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(CameraGlTest, ModelviewIsTheInverseCameraMatrix) {
    auto cam = TCamera::CreateCamera();
    cam->PositionEntity(1, 2, -5, 0);
    cam->Update();
    // API (1, 2, -5) is internal (1, 2, 5); the view moves the world by its negation.
    EXPECT_NEAR(cam->mod_mat[12], -1, 1e-5);
    EXPECT_NEAR(cam->mod_mat[13], -2, 1e-5);
    EXPECT_NEAR(cam->mod_mat[14], -5, 1e-5);
    EXPECT_NEAR(cam->mod_mat[0], 1, 1e-5);

    cam->RotateEntity(0, 90, 0, 0);
    cam->Update();
    GLfloat m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], cam->mod_mat[i], 1e-6) << i;
    // Yawed 90 (facing -x): a point at API (-9, 2, -5) lies straight ahead on the view axis.
    cam->CameraProject(-9, 2, -5);
    EXPECT_NEAR(TCamera::ProjectedX(), TGlobal::width / 2.0f, 0.01f);
    EXPECT_NEAR(TCamera::ProjectedY(), TGlobal::height / 2.0f, 0.01f);
}

TEST_F(CameraGlTest, ViewportAndScissorAreTheStoredRectangle) {
    auto cam = TCamera::CreateCamera();
    cam->CameraViewport(10, 20, 100, 50);
    cam->Update();
    GLint vp[4], sc[4];
    glGetIntegerv(GL_VIEWPORT, vp);
    glGetIntegerv(GL_SCISSOR_BOX, sc);
    const int bottom = TGlobal::height - 50 - 20;
    const std::vector<int> want = {10, bottom, 100, 50};
    EXPECT_EQ(std::vector<int>(vp, vp + 4), want);
    EXPECT_EQ(std::vector<int>(sc, sc + 4), want);
    EXPECT_EQ(std::vector<int>(cam->viewport, cam->viewport + 4), want);
}

TEST_F(CameraGlTest, ClearModesClearOnlyInsideTheViewport) {
    struct Case {
        int color, zbuffer;
        bool colour_cleared, depth_cleared;
    };
    const std::vector<Case> cases = {
        {1, 1, true, true}, {1, 0, true, false}, {0, 1, false, true}, {0, 0, false, false}, {2, 2, false, false},
    };
    auto cam = TCamera::CreateCamera();
    cam->CameraClsColor(0, 0, 255);
    cam->CameraViewport(0, 0, 100, 100);  // the window's top-left corner
    const int in_x = 50, in_y = TGlobal::height - 50, out_x = 200, out_y = 20;
    for (const Case& c : cases) {
        FillWindow();
        cam->CameraClsMode(c.color, c.zbuffer);
        cam->Update();
        EXPECT_EQ(ReadRgb(in_x, in_y), c.colour_cleared ? 0x0000FFu : 0xFF0000u) << c.color << "," << c.zbuffer;
        EXPECT_FLOAT_EQ(ReadDepth(in_x, in_y)[0], c.depth_cleared ? 1.0f : 0.25f) << c.color << "," << c.zbuffer;
        EXPECT_EQ(ReadRgb(out_x, out_y), 0xFF0000u) << "outside the viewport";
        EXPECT_FLOAT_EQ(ReadDepth(out_x, out_y)[0], 0.25f) << "outside the viewport";
        if (c.depth_cleared) {
            EXPECT_EQ(GetInt(GL_DEPTH_WRITEMASK), GL_TRUE);
        }
    }
}

TEST_F(CameraGlTest, FogIsLinearFromModeOneAndOffBelow) {
    auto cam = TCamera::CreateCamera();
    cam->CameraFogColor(255, 0, 51);
    cam->CameraFogRange(5, 50);
    for (int mode : {1, 3}) {
        cam->CameraFogMode(mode);
        cam->Update();
        EXPECT_TRUE(glIsEnabled(GL_FOG)) << mode;
        EXPECT_EQ(GetInt(GL_FOG_MODE), GL_LINEAR);
        GLfloat start = 0, end = 0, colour[4] = {};
        glGetFloatv(GL_FOG_START, &start);
        glGetFloatv(GL_FOG_END, &end);
        glGetFloatv(GL_FOG_COLOR, colour);
        EXPECT_FLOAT_EQ(start, 5);
        EXPECT_FLOAT_EQ(end, 50);
        EXPECT_NEAR(colour[0], 1, 1e-6);
        EXPECT_NEAR(colour[2], 0.2, 1e-6);
    }
    for (int mode : {0, -2}) {
        cam->CameraFogMode(mode);
        cam->Update();
        EXPECT_FALSE(glIsEnabled(GL_FOG)) << mode;
    }
}

TEST_F(CameraGlTest, FrustumTestUsesTheBoundsCentreAndRadius) {
    auto cam = TCamera::CreateCamera();
    cam->Update();
    auto front = TPivot::CreatePivot(nullptr);
    front->PositionEntity(0, 0, 10, 0);
    auto behind = TPivot::CreatePivot(nullptr);
    behind->PositionEntity(0, 0, -10, 0);
    // In front: distance to the near plane (at 1) plus the radius 0.
    EXPECT_NEAR(cam->EntityInFrustum(front), 9.0f, 1e-3f);
    EXPECT_EQ(cam->EntityInFrustum(behind), 0.0f);
    behind->cull_radius = -11.5f;  // a sphere reaching past the near plane (11 away)
    EXPECT_GT(cam->EntityInFrustum(behind), 0.0f);

    // A mesh is tested at the centre of its bounds, not at its origin.
    auto mesh = RecordingMesh::Create(1.0f);
    mesh->PositionEntity(0, 0, -10, 0);
    EXPECT_EQ(cam->EntityInView(mesh), 0.0f);
    mesh->PositionMesh(0, 0, 20);  // geometry at world z = 10
    EXPECT_NEAR(cam->EntityInView(mesh), 9.0f + std::sqrt(3.0f), 1e-3f) << "bounds refreshed by EntityInView";
    mesh->ScaleEntity(1, 1, 3, 0);
    mesh->reset_bounds = 1;
    EXPECT_GT(cam->EntityInView(mesh), 9.0f + 3 * std::sqrt(3.0f) - 1e-3f) << "radius times the largest scale";
}

TEST_F(CameraGlTest, ProjectGivesPixelsFromTheViewportsTopLeft) {
    auto cam = TCamera::CreateCamera();
    cam->CameraViewport(20, 10, 200, 100);
    cam->Update();
    cam->CameraProject(0, 0, 10);  // on the view axis
    EXPECT_NEAR(TCamera::ProjectedX(), 100, 0.01f);
    EXPECT_NEAR(TCamera::ProjectedY(), 50, 0.01f);
    EXPECT_GT(TCamera::ProjectedZ(), 0.0f);
    EXPECT_LT(TCamera::ProjectedZ(), 1.0f);
    // The viewport's top edge at depth 10: y = 10 / (zoom * aspect) = 5.
    cam->CameraProject(0, 5, 10);
    EXPECT_NEAR(TCamera::ProjectedY(), 0, 0.01f);
    // A point in the eye plane cannot be projected: all 0.
    cam->CameraProject(1, 0, 0);
    EXPECT_EQ(TCamera::ProjectedZ(), 0.0f);
}

}  // namespace
