// Whole frames through RenderWorld with the real mesh renderer: a lit cube, a blended sprite,
// a textured batch sprite, wireframe and accumulation antialiasing, checked on the pixels.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "engine/BatchSprite.h"
#include "engine/BatchSpriteMesh.h"
#include "engine/Brush.h"
#include "engine/Camera.h"
#include "engine/Global.h"
#include "engine/Light.h"
#include "engine/Mesh.h"
#include "engine/Sprite.h"
#include "engine/Texture.h"
#include "platform/pixmap.h"
#include "support/render_world.h"

using namespace kestrel;

namespace {

class SceneRenderGlTest : public SceneGlTest {
protected:
    void TearDown() override {
        TGlobal::Wireframe(0);
        TGlobal::AntiAlias(0);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        SceneGlTest::TearDown();
    }
    // Pixel at window (x, y) from the top-left: r, g, b.
    static std::vector<int> Pixel(int x, int y) {
        std::uint8_t p[4] = {};
        glReadPixels(x, TGlobal::height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return {p[0], p[1], p[2]};
    }
    static void ExpectNear(const std::vector<int>& got, const std::vector<int>& want, int tolerance, const char* what) {
        for (int i = 0; i < 3; ++i) EXPECT_LE(std::abs(got[i] - want[i]), tolerance) << what << " channel " << i
                                                                                  << ": " << got[i] << " vs " << want[i];
    }
    static int Cx() { return TGlobal::width / 2; }
    static int Cy() { return TGlobal::height / 2; }
};

TEST_F(SceneRenderGlTest, LitCubeOnTheClearColour) {
    auto cam = TCamera::CreateCamera();
    cam->CameraClsColor(0, 0, 80);
    cam->PositionEntity(0, 0, -5, 0);
    auto cube = TMesh::CreateCube();
    cube->EntityColor(255, 255, 255);
    TGlobal::AmbientLight(0, 0, 0);

    TGlobal::RenderWorld();
    ExpectNear(Pixel(5, 5), {0, 0, 80}, 1, "background");
    const int dark = Pixel(Cx(), Cy())[0];
    EXPECT_LE(dark, 2) << "no light, no ambient";

    // A directional light along +z shines onto the face looking at the camera.
    auto sun = TLight::CreateLight(1);
    TGlobal::RenderWorld();
    const auto lit = Pixel(Cx(), Cy());
    EXPECT_GE(lit[0], 240);
    EXPECT_EQ(lit[0], lit[2]) << "white light on a white cube";
    sun->TurnEntity(0, 180, 0, 0);  // now from behind the cube
    TGlobal::RenderWorld();
    EXPECT_LE(Pixel(Cx(), Cy())[0], 2);
    TGlobal::AmbientLight(127.5f, 127.5f, 127.5f);
}

TEST_F(SceneRenderGlTest, HalfTransparentFullBrightSpriteOverBlack) {
    auto cam = TCamera::CreateCamera();
    auto sprite = TSprite::CreateSprite();
    sprite->PositionEntity(0, 0, 5, 0);
    sprite->EntityColor(255, 0, 0);
    sprite->EntityAlpha(0.5f);
    TGlobal::RenderWorld();
    ExpectNear(Pixel(Cx(), Cy()), {128, 0, 0}, 3, "red at alpha 0.5");
    ExpectNear(Pixel(2, 2), {0, 0, 0}, 0, "outside the quad");
}

TEST_F(SceneRenderGlTest, TexturedBatchSpritesDrawInOneMesh) {
    auto cam = TCamera::CreateCamera();
    auto tex = TTexture::CreateTexture(4, 4, TEX_COLOR, 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) tex->pixmap->WritePixel(x, y, 0xFF00FF00u);
    tex->UploadFrame(tex->pixmap, 0);
    auto left = TBatchSprite::CreateSprite();
    left->PositionEntity(-2, 0, 8, 0);
    auto right = TBatchSprite::CreateSprite();
    right->PositionEntity(2, 0, 8, 0);
    right->EntityColor(255, 0, 0);  // vertex colour modulates the texture
    auto batch = TBatchSprite::BatchSpriteEntity(right);
    batch->EntityTexture(tex, 0, 0);

    TGlobal::RenderWorld();
    // Camera at the origin, zoom 1: x = 2 at depth 8 lies a quarter width from the centre.
    const int dx = TGlobal::width / 8;
    ExpectNear(Pixel(Cx() - dx, Cy()), {0, 255, 0}, 3, "green texture, white sprite");
    ExpectNear(Pixel(Cx() + dx, Cy()), {0, 0, 0}, 3, "green texture under a red sprite");
    ExpectNear(Pixel(Cx(), Cy()), {0, 0, 0}, 0, "between the quads");
}

TEST_F(SceneRenderGlTest, WireframeDrawsOutlinesOnly) {
    auto cam = TCamera::CreateCamera();
    auto sprite = TSprite::CreateSprite();
    sprite->PositionEntity(0, 0, 4, 0);
    TGlobal::Wireframe(1);
    TGlobal::RenderWorld();
    ExpectNear(Pixel(Cx() + 10, Cy() - 20), {0, 0, 0}, 0, "inside the outline");
    // The quad's left edge at x = -1, depth 4: an eighth of the width left of the centre.
    const int edge_x = Cx() - TGlobal::width / 8;
    int white = 0;
    for (int x = edge_x - 2; x <= edge_x + 2; ++x) white += Pixel(x, Cy() + 10)[0] > 200;
    EXPECT_GE(white, 1);
}

TEST_F(SceneRenderGlTest, AccumulationAntialiasingBlendsTheCubesEdges) {
    auto cam = TCamera::CreateCamera();
    auto cube = TMesh::CreateCube();
    cube->PositionEntity(0, 0, 6, 0);
    cube->RotateEntity(0, 0, 20, 0);
    cube->EntityFX(1);
    auto count_partial = []() {
        std::vector<unsigned char> px(static_cast<std::size_t>(TGlobal::width * TGlobal::height * 4));
        glReadPixels(0, 0, TGlobal::width, TGlobal::height, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
        int partial = 0;
        for (std::size_t i = 0; i < px.size(); i += 4) partial += px[i] > 20 && px[i] < 235;
        return partial;
    };
    TGlobal::RenderWorld();
    EXPECT_EQ(count_partial(), 0);
    ExpectNear(Pixel(Cx(), Cy()), {255, 255, 255}, 0, "full bright cube");
    TGlobal::AntiAlias(4);
    TGlobal::RenderWorld();
    EXPECT_GT(count_partial(), 40);
    // The accumulation return on this driver comes back brighter than linear: the inside
    // stays white rather than the exact sum.
    EXPECT_GE(Pixel(Cx(), Cy())[0], 250);
}

}  // namespace
