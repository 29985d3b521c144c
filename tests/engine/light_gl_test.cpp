// Lights on a real context: the GL state written per type and the rotation of GL lights.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "engine/Camera.h"
#include "engine/Global.h"
#include "engine/Light.h"
#include "support/render_world.h"

using namespace kestrel;

namespace {

class LightGlTest : public SceneGlTest {
protected:
    static float Lightf(int n, GLenum what) {
        GLfloat v[4] = {-7, -7, -7, -7};
        glGetLightfv(GL_LIGHT0 + n, what, v);
        return v[0];
    }
    static std::array<float, 4> Light4(int n, GLenum what) {
        std::array<float, 4> v{};
        glGetLightfv(GL_LIGHT0 + n, what, v.data());
        return v;
    }
};

TEST_F(LightGlTest, UpdateWritesTheWholeStateOfItsType) {
    struct Case {
        int type;
        float w, constant, linear, quadratic, cutoff, exponent;
    };
    // Range 50 everywhere: 0.02.
    const std::vector<Case> cases = {
        {1, 0, 1, 0, 0, 180, 0},           // directional
        {2, 1, 0, 0.02f, 0, 180, 0},       // point
        {3, 1, 0, 0.02f, 0, 45, 10},       // spot, cone 90 -> cut-off 45
        {4, 1, 0, 0.02f, 0.02f, 180, 0},   // point with quadratic attenuation
    };
    auto cam = TCamera::CreateCamera();
    std::vector<LightPtr> lights;
    for (const Case& c : cases) {
        lights.push_back(TLight::CreateLight(c.type));
        lights.back()->LightRange(50);
        lights.back()->LightConeAngles(20, 90);
    }
    // Frame 1 puts light i on GL light i; frame 2 rotates nothing (4 updates, 4 in use), so
    // shuffle the types first to make every GL light serve another type.
    for (int frame = 0; frame < 2; ++frame) {
        if (frame == 1) {
            for (std::size_t i = 0; i < lights.size(); ++i) lights[i]->light_type = cases[(i + 1) % 4].type;
        }
        TGlobal::RenderWorld();
        for (std::size_t i = 0; i < lights.size(); ++i) {
            const Case& c = cases[(i + frame) % 4];
            const int n = static_cast<int>(i);
            EXPECT_TRUE(glIsEnabled(GL_LIGHT0 + n));
            EXPECT_FLOAT_EQ(Light4(n, GL_POSITION)[3], c.w) << "type " << c.type;
            EXPECT_FLOAT_EQ(Lightf(n, GL_CONSTANT_ATTENUATION), c.constant) << "type " << c.type;
            EXPECT_FLOAT_EQ(Lightf(n, GL_LINEAR_ATTENUATION), c.linear) << "type " << c.type;
            EXPECT_FLOAT_EQ(Lightf(n, GL_QUADRATIC_ATTENUATION), c.quadratic) << "type " << c.type;
            EXPECT_FLOAT_EQ(Lightf(n, GL_SPOT_CUTOFF), c.cutoff) << "type " << c.type;
            EXPECT_FLOAT_EQ(Lightf(n, GL_SPOT_EXPONENT), c.exponent) << "type " << c.type;
            EXPECT_EQ(Light4(n, GL_SPECULAR), (std::array<float, 4>{1, 1, 1, 1}));
        }
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(LightGlTest, PositionFollowsTheLightUnderTheCameraView) {
    auto cam = TCamera::CreateCamera();
    cam->PositionEntity(0, 0, -10, 0);
    auto light = TLight::CreateLight(2);
    light->PositionEntity(3, 4, 5, 0);
    TGlobal::RenderWorld();
    // Eye space: GL z is the API z negated, moved by the camera (10 behind the origin).
    const auto pos = Light4(0, GL_POSITION);
    EXPECT_NEAR(pos[0], 3, 1e-4);
    EXPECT_NEAR(pos[1], 4, 1e-4);
    EXPECT_NEAR(pos[2], -15, 1e-4);

    auto sun = TLight::CreateLight(1);
    sun->RotateEntity(0, 0, 0, 0);
    light->HideEntity();
    TGlobal::RenderWorld();  // light -> GL light 1 (rotation), sun -> GL light 0
    EXPECT_FALSE(glIsEnabled(GL_LIGHT1)) << "a hidden light switches its GL light off";
    const auto dir = Light4(0, GL_POSITION);
    EXPECT_NEAR(dir[2], 1, 1e-4) << "a directional light shines along its own +z (internal)";
    EXPECT_EQ(dir[3], 0.0f);
}

TEST_F(LightGlTest, GlLightsRotateOverTheFrameWithACopy) {
    auto cam = TCamera::CreateCamera();
    auto red = TLight::CreateLight(1);
    red->LightColor(255, 0, 0);
    auto green = TLight::CreateLight(1);
    green->LightColor(0, 255, 0);
    auto blue = std::dynamic_pointer_cast<TLight>(red->CopyEntity(nullptr));
    blue->LightColor(0, 0, 255);
    EXPECT_EQ(TLight::lights_in_use, 2);

    // Three updates a frame over two GL lights: red, green, blue take 0, 1, 0 in frame 1 and
    // 1, 0, 1 in frame 2; the last writer of each GL light shows.
    const std::vector<std::array<float, 2>> want_blue_on = {{1, 0}, {0, 1}, {1, 0}};
    for (const auto& w : want_blue_on) {
        TGlobal::RenderWorld();
        EXPECT_FLOAT_EQ(Light4(0, GL_DIFFUSE)[2], w[0]);
        EXPECT_FLOAT_EQ(Light4(1, GL_DIFFUSE)[2], w[1]);
        EXPECT_FLOAT_EQ(Light4(w[0] == 1 ? 1 : 0, GL_DIFFUSE)[1], 1.0f) << "green on the other one";
    }
    EXPECT_FALSE(glIsEnabled(GL_LIGHT2));
}

}  // namespace
