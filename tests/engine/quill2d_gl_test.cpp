// The 3D/2D switch on a real context: balanced stacks over many frames, the state each side
// gets back, and text from inside the 3D state.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <vector>

#include "engine/Camera.h"
#include "engine/Global.h"
#include "engine/Quill2D.h"
#include "platform/draw2d.h"
#include "support/render_world.h"

using namespace kestrel;

namespace {

class Quill2DGlTest : public SceneGlTest {
protected:
    static std::vector<GLint> StackDepths() {
        return {GetInt(GL_ATTRIB_STACK_DEPTH), GetInt(GL_CLIENT_ATTRIB_STACK_DEPTH),
                GetInt(GL_MODELVIEW_STACK_DEPTH), GetInt(GL_PROJECTION_STACK_DEPTH),
                GetInt(GL_TEXTURE_STACK_DEPTH)};
    }
};

TEST_F(Quill2DGlTest, FramesKeepTheStacksBalancedAndEachSideItsState) {
    auto cam = TCamera::CreateCamera();
    cam->CameraFogMode(1);
    auto mesh = RecordingMesh::Create();
    mesh->PositionEntity(0, 0, 5, 0);
    const auto depths = StackDepths();
    GLfloat projection_2d[16] = {};

    for (int frame = 0; frame < 100; ++frame) {
        TGlobal::RenderWorld();
        TQuill2D::Text(2, 2, "frame");  // from inside the 3D state
        TQuill2D::BeginCanvas2D();
        if (frame == 0) glGetFloatv(GL_PROJECTION_MATRIX, projection_2d);
        draw_set_blend(DRAW_BLEND_ALPHA);
        draw_rect(1, 1, 4, 4);
        TQuill2D::EndCanvas2D();
    }
    EXPECT_EQ(StackDepths(), depths);
    EXPECT_EQ(RecordingMesh::drawn.size(), 100u);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    // The 2D layer's window-pixel projection (y down).
    EXPECT_NEAR(projection_2d[0], 2.0f / TGlobal::width, 1e-6);
    EXPECT_NEAR(projection_2d[5], -2.0f / TGlobal::height, 1e-6);

    // The engine's defaults after EndCanvas2D.
    for (GLenum cap : {GL_LIGHTING, GL_DEPTH_TEST, GL_FOG, GL_CULL_FACE, GL_SCISSOR_TEST, GL_NORMALIZE,
                       GL_VERTEX_ARRAY, GL_COLOR_ARRAY, GL_NORMAL_ARRAY})
        EXPECT_TRUE(glIsEnabled(cap)) << "capability 0x" << std::hex << cap;
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(GetInt(GL_ALPHA_TEST_FUNC), GL_GEQUAL);
    GLfloat ref = 0;
    glGetFloatv(GL_ALPHA_TEST_REF, &ref);
    EXPECT_FLOAT_EQ(ref, 0.5f);
    EXPECT_EQ(GetInt(GL_DEPTH_FUNC), GL_LEQUAL);
    EXPECT_EQ(GetInt(GL_LIGHT_MODEL_COLOR_CONTROL), GL_SEPARATE_SPECULAR_COLOR);

    // BeginCanvas2D hands the 2D layer its settings back as they were before the 3D frame.
    TQuill2D::BeginCanvas2D();
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND)) << "the blend mode set by the last 2D frame";
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    EXPECT_EQ(std::vector<GLfloat>(projection, projection + 16), std::vector<GLfloat>(projection_2d, projection_2d + 16));
    TQuill2D::EndCanvas2D();
}

TEST_F(Quill2DGlTest, TextDrawsWhiteInItsOwnProjectionAndLeavesLightingOn) {
    auto cam = TCamera::CreateCamera();
    cam->CameraProjMode(0);  // a projection the text must not inherit
    TGlobal::RenderWorld();
    glEnable(GL_TEXTURE_2D);
    glBlendFunc(GL_ONE, GL_ZERO);  // a surface's last blend function
    glColor3f(0, 0, 1);

    TQuill2D::Text(0, 0, "MMMM");
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(GetInt(GL_BLEND_SRC), GL_SRC_ALPHA);
    EXPECT_EQ(GetInt(GL_BLEND_DST), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // White glyph pixels in the window's top-left 32 x 16 cell block, nothing below it.
    std::vector<unsigned char> px(static_cast<std::size_t>(TGlobal::width * 32 * 4));
    glReadPixels(0, TGlobal::height - 32, TGlobal::width, 32, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    int white_in = 0, white_out = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < TGlobal::width; ++x) {
            const unsigned char* p = &px[static_cast<std::size_t>((y * TGlobal::width + x) * 4)];
            if (p[0] < 250 || p[1] < 250 || p[2] < 250) continue;
            const bool in_text = x < 32 && y >= 16;  // rows read bottom-up
            (in_text ? white_in : white_out) += 1;
        }
    }
    EXPECT_GT(white_in, 20);
    EXPECT_EQ(white_out, 0);
}

}  // namespace
