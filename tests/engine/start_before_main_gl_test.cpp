// The engine started before main, as a global engine object starts it: from a namespace-scope
// initialiser that runs ahead of every initialiser of the engine library (init_priority). A
// program of its own, since the order of start-up across units is what is tested.

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "engine/BatchSprite.h"
#include "engine/Camera.h"
#include "engine/Global.h"
#include "engine/Matrix.h"
#include "support/render_world.h"

using namespace kestrel;

namespace {

struct EarlyEngine {
    EarlyEngine() { EngineModuleInit(); }
};
__attribute__((init_priority(101))) EarlyEngine early_engine;

using StartBeforeMainGlTest = SceneGlTest;

// What the start-up made is still there once main runs, and a batch sprite, whose quad is
// built in the start-up's scratch matrix, renders.
TEST_F(StartBeforeMainGlTest, ScratchMatrixSurvivesAndBatchSpritesRender) {
    ASSERT_TRUE(TGlobal::batch_matrix) << "the start-up's scratch matrix is gone";
    EXPECT_EQ(TGlobal::batch_matrix->grid[0][0], 0.0f);

    auto cam = TCamera::CreateCamera();
    cam->PositionEntity(0, 0, -10, 0);
    auto sprite = TBatchSprite::CreateSprite();
    sprite->EntityColor(255, 0, 0);
    TGlobal::RenderWorld();
    GLubyte p[4] = {};
    glReadPixels(TGlobal::width / 2, TGlobal::height / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    EXPECT_GT(p[0], 200) << "the red batch sprite covers the centre";
}

}  // namespace
