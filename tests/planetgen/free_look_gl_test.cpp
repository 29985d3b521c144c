// Free-look steering with the real pointer and held keys, and centring the mouse.

#include <GL/glew.h>
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "engine/Global.h"
#include "engine/Pivot.h"
#include "planetgen/FreeLook.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "support/engine_world.h"

namespace {

// Runs alone (suite name *Exclusive): the X pointer is shared by every window on the server.
class FreeLookExclusive : public EngineWorldTest {
protected:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

    static void SetUpTestSuite() { TGlobal::Graphics3D(kWidth, kHeight, 0, 2, 0, -1); }
    static void TearDownTestSuite() { graphics_close(); }
    void SetUp() override {
        ASSERT_TRUE(graphics_has_context()) << "no window (is DISPLAY set?)";
        EngineWorldTest::SetUp();
        input_flush_keys();
    }
    void TearDown() override {
        input_flush_keys();
        EngineWorldTest::TearDown();
    }

    // A key pressed (down) or released, delivered as the window system would.
    static void Key(int glfw_key, bool down) {
        GLFWwindow* w = glfwGetCurrentContext();
        GLFWkeyfun f = glfwSetKeyCallback(w, nullptr);
        glfwSetKeyCallback(w, f);
        ASSERT_NE(f, nullptr);
        f(w, glfw_key, 0, down ? GLFW_PRESS : GLFW_RELEASE, 0);
    }
    // Moves the pointer and pumps until the window system reports it there (the X server
    // warps it asynchronously).
    static bool Settle(int x, int y) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        do {
            input_move_mouse(x, y);
            input_poll();
            if (input_mouse_x() == x && input_mouse_y() == y) return true;
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }
};

TEST_F(FreeLookExclusive, AtRestWithTheMouseCentredNothingMoves) {
    CenterMouse();
    ASSERT_TRUE(Settle(kWidth / 2, kHeight / 2));
    EXPECT_EQ(input_mouse_x(), 320);
    EXPECT_EQ(input_mouse_y(), 240);
    auto e = TPivot::CreatePivot(nullptr);
    e->PositionEntity(1, 2, 3, 0);
    e->RotateEntity(10, 20, 0, 0);
    for (float exponent : {0.5f, 1.0f, 3.0f}) FreeLook(e, 5, exponent, 30, 10);
    EXPECT_EQ(e->EntityX(0), 1.0f);
    EXPECT_EQ(e->EntityY(0), 2.0f);
    EXPECT_EQ(e->EntityZ(0), 3.0f);
    EXPECT_NEAR(e->EntityPitch(0), 10, 1e-3);
    EXPECT_NEAR(e->EntityYaw(0), 20, 1e-3);
    EXPECT_NEAR(e->EntityRoll(0), 0, 1e-3);
}

TEST_F(FreeLookExclusive, HeldKeysMoveAndRollAndTheMouseTurns) {
    ASSERT_TRUE(Settle(kWidth / 2, kHeight / 2));
    struct Case {
        const char* what;
        std::vector<int> keys;
        float z, roll;
    };
    const std::vector<Case> cases = {
        {"W", {GLFW_KEY_W}, 2, 0},
        {"up arrow", {GLFW_KEY_UP}, 2, 0},
        {"W and up", {GLFW_KEY_W, GLFW_KEY_UP}, 4, 0},
        {"S", {GLFW_KEY_S}, -2, 0},
        {"W and down cancel", {GLFW_KEY_W, GLFW_KEY_DOWN}, 0, 0},
        {"W and left Shift", {GLFW_KEY_W, GLFW_KEY_LEFT_SHIFT}, 22, 0},
        {"W and both Shifts", {GLFW_KEY_W, GLFW_KEY_LEFT_SHIFT, GLFW_KEY_RIGHT_SHIFT}, 42, 0},
        {"A rolls left", {GLFW_KEY_A}, 0, 15},
        {"right arrow rolls right", {GLFW_KEY_RIGHT}, 0, -15},
    };
    for (const Case& c : cases) {
        for (int k : c.keys) Key(k, true);
        auto e = TPivot::CreatePivot(nullptr);
        FreeLook(e, 2, 1, 30, 15);
        EXPECT_NEAR(e->EntityZ(0), c.z, 1e-4) << c.what;
        EXPECT_NEAR(e->EntityX(0), 0, 1e-4) << c.what;
        EXPECT_NEAR(e->EntityRoll(0), c.roll, 1e-3) << c.what;
        for (int k : c.keys) Key(k, false);
        FreeLook(e, 2, 1, 30, 15);
        EXPECT_NEAR(e->EntityZ(0), c.z, 1e-4) << c.what << ": released";
        e->FreeEntity();
    }

    // The pointer a quarter of the width left of the centre and a quarter of the height
    // below it: mapped to 0.5 and 0.5, squared by the exponent, times the turn rate 8.
    ASSERT_TRUE(Settle(kWidth / 4, kHeight * 3 / 4));
    auto e = TPivot::CreatePivot(nullptr);
    FreeLook(e, 2, 2, 8, 15);
    EXPECT_NEAR(e->EntityYaw(0), 2, 1e-3);
    EXPECT_NEAR(e->EntityPitch(0), 2, 1e-3);
    EXPECT_NEAR(e->EntityRoll(0), 0, 1e-3);
    // Odd-signed: the right and upper quarters turn the other way.
    ASSERT_TRUE(Settle(kWidth * 3 / 4, kHeight / 4));
    auto f = TPivot::CreatePivot(nullptr);
    FreeLook(f, 2, 2, 8, 15);
    EXPECT_NEAR(f->EntityYaw(0), -2, 1e-3);
    EXPECT_NEAR(f->EntityPitch(0), -2, 1e-3);
}

TEST_F(FreeLookExclusive, CenterMouseResetStartsTheSpeedsAtTheCentre) {
    ASSERT_TRUE(Settle(10, 20));
    input_mouse_xspeed();
    input_mouse_yspeed();
    CenterMouseReset();
    ASSERT_TRUE(Settle(kWidth / 2, kHeight / 2));
    EXPECT_EQ(input_mouse_xspeed(), 0);
    EXPECT_EQ(input_mouse_yspeed(), 0);
    EXPECT_EQ(input_mouse_zspeed(), 0);
    ASSERT_TRUE(Settle(kWidth / 2 + 7, kHeight / 2 - 3));
    EXPECT_EQ(input_mouse_xspeed(), 7);
    EXPECT_EQ(input_mouse_yspeed(), -3);
}

}  // namespace
