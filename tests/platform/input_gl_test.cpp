#include "platform/input.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <gtest/gtest.h>

#include <chrono>

#include "support/gl_window.h"

using namespace kestrel;

namespace {

// Drives the callbacks that input installed on the window, as the window system would.
class Input : public GlWindowTest {
protected:
    void SetUp() override {
        GlWindowTest::SetUp();
        window_ = glfwGetCurrentContext();
        ASSERT_NE(window_, nullptr);
        input_flush_keys();
    }
    void Key(int glfw_key, int action) {
        GLFWkeyfun f = glfwSetKeyCallback(window_, nullptr);
        glfwSetKeyCallback(window_, f);
        ASSERT_NE(f, nullptr);
        f(window_, glfw_key, 0, action, 0);
    }
    void Tap(int glfw_key) {
        Key(glfw_key, GLFW_PRESS);
        Key(glfw_key, GLFW_RELEASE);
    }
    void Scroll(double dy) {
        GLFWscrollfun f = glfwSetScrollCallback(window_, nullptr);
        glfwSetScrollCallback(window_, f);
        ASSERT_NE(f, nullptr);
        f(window_, 0, dy);
    }
    // Moves the pointer and pumps until the window system reports it there: the X server
    // handles the warp asynchronously, and other test processes share its pointer.
    void MoveAndSettle(int x, int y) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        do {
            input_move_mouse(x, y);
            input_poll();
            if (input_mouse_x() == x && input_mouse_y() == y) return;
        } while (std::chrono::steady_clock::now() < deadline);
    }
    void Close() {
        GLFWwindowclosefun f = glfwSetWindowCloseCallback(window_, nullptr);
        glfwSetWindowCloseCallback(window_, f);
        ASSERT_NE(f, nullptr);
        f(window_);
    }
    GLFWwindow* window_ = nullptr;
};

TEST_F(Input, HitsCountPressesUntilQueried) {
    Tap(GLFW_KEY_SPACE);
    Tap(GLFW_KEY_SPACE);
    Key(GLFW_KEY_SPACE, GLFW_PRESS);
    Key(GLFW_KEY_SPACE, GLFW_REPEAT);  // auto-repeat is not a new hit
    EXPECT_EQ(input_key_hits(32), 3);
    EXPECT_EQ(input_key_hits(32), 0);
    EXPECT_EQ(input_key_down(32), 1);
    Key(GLFW_KEY_SPACE, GLFW_RELEASE);
    EXPECT_EQ(input_key_down(32), 0);

    Tap(GLFW_KEY_ESCAPE);
    Key(GLFW_KEY_WORLD_1, GLFW_PRESS);  // no virtual-key code: ignored
    EXPECT_EQ(input_key_hits(9), 0);
    EXPECT_EQ(input_key_hits(-1), 0);
    EXPECT_EQ(input_key_hits(256), 0);
    input_flush_keys();
    EXPECT_EQ(input_key_hits(27), 0);
}

TEST(InputKeyCode, KeysMapToVirtualKeyCodes) {
    const std::pair<int, int> cases[] = {
        {GLFW_KEY_ESCAPE, 27},     {GLFW_KEY_TAB, 9},         {GLFW_KEY_ENTER, 13},    {GLFW_KEY_KP_ENTER, 13},
        {GLFW_KEY_BACKSPACE, 8},   {GLFW_KEY_A, 65},          {GLFW_KEY_Z, 90},        {GLFW_KEY_0, 48},
        {GLFW_KEY_9, 57},          {GLFW_KEY_KP_0, 96},       {GLFW_KEY_KP_1, 97},     {GLFW_KEY_KP_5, 101},
        {GLFW_KEY_KP_9, 105},      {GLFW_KEY_KP_MULTIPLY, 106},
        {GLFW_KEY_KP_ADD, 107},    {GLFW_KEY_KP_SUBTRACT, 109}, {GLFW_KEY_KP_DECIMAL, 110}, {GLFW_KEY_KP_DIVIDE, 111},
        {GLFW_KEY_F1, 112},        {GLFW_KEY_F12, 123},       {GLFW_KEY_LEFT, 37},     {GLFW_KEY_UP, 38},
        {GLFW_KEY_RIGHT, 39},      {GLFW_KEY_DOWN, 40},       {GLFW_KEY_LEFT_SHIFT, 160}, {GLFW_KEY_RIGHT_SHIFT, 161},
        {GLFW_KEY_LEFT_CONTROL, 162}, {GLFW_KEY_RIGHT_ALT, 165}, {GLFW_KEY_INSERT, 45}, {GLFW_KEY_DELETE, 46},
        {GLFW_KEY_HOME, 36},       {GLFW_KEY_END, 35},        {GLFW_KEY_PAGE_UP, 33},  {GLFW_KEY_PAGE_DOWN, 34},
        {GLFW_KEY_COMMA, 188},     {GLFW_KEY_UNKNOWN, 0},
    };
    for (auto [glfw_key, code] : cases) EXPECT_EQ(input_key_code(glfw_key), code) << "GLFW key " << glfw_key;
}

// Runs alone (suite name *Exclusive): the X pointer is shared by every window on the server.
class InputExclusive : public Input {};

TEST_F(InputExclusive, MouseMovesAndReportsSpeeds) {
    // The pointer belongs to the X server, which other test programs may share and move: a
    // disturbed round is tried again; a fault in the code fails every round.
    struct Seen {
        int x, y, xspeed, yspeed, xspeed_again;
        bool operator==(const Seen&) const = default;
    };
    const Seen want{100, 80, 30, -20, 0};
    Seen seen{};
    for (int round = 0; round < 5 && !(seen == want); ++round) {
        MoveAndSettle(100, 80);  // the position now comes back from the window system
        seen.x = input_mouse_x();
        seen.y = input_mouse_y();
        input_mouse_xspeed();
        input_mouse_yspeed();
        MoveAndSettle(130, 60);
        seen.xspeed = input_mouse_xspeed();
        seen.yspeed = input_mouse_yspeed();
        seen.xspeed_again = input_mouse_xspeed();
    }
    EXPECT_EQ(seen.x, want.x);
    EXPECT_EQ(seen.y, want.y);
    EXPECT_EQ(seen.xspeed, want.xspeed);
    EXPECT_EQ(seen.yspeed, want.yspeed);
    EXPECT_EQ(seen.xspeed_again, want.xspeed_again);

    input_mouse_zspeed();
    Scroll(1);
    Scroll(1);
    Scroll(-1);
    EXPECT_EQ(input_mouse_zspeed(), 1);
    EXPECT_EQ(input_mouse_zspeed(), 0);
}

TEST_F(Input, CloseRequestIsReportedOnceAndKeepsTheWindow) {
    EXPECT_EQ(input_close_requested(), 0);
    Close();
    EXPECT_EQ(input_close_requested(), 1);
    EXPECT_EQ(input_close_requested(), 0);
    EXPECT_TRUE(graphics_has_context());
    EXPECT_FALSE(glfwWindowShouldClose(window_));
}

TEST_F(Input, PollingInATightLoopIsCheap) {
    const auto start = std::chrono::steady_clock::now();
    int hits = 0;
    for (int i = 0; i < 500000; ++i) hits += input_key_hits(27);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(hits, 0);
    EXPECT_LT(ms, 1000.0);
}

}  // namespace
