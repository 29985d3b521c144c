#pragma once
// Fixture for GL tests: one window per test suite, cleared to black before each test with
// the 2D layer's state and draw settings reset.

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/draw2d.h"
#include "platform/graphics.h"

using namespace kestrel;

class GlWindowTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 640;
    static constexpr int kHeight = 480;

    static void SetUpTestSuite() { graphics_open(kWidth, kHeight, 0, 0, 42); }
    static void TearDownTestSuite() { graphics_close(); }

    void SetUp() override {
        ASSERT_TRUE(graphics_has_context()) << "no window (is DISPLAY set?)";
        draw_reset_state();
        draw_set_color(255, 255, 255);
        draw_set_alpha(1);
        draw_set_blend(DRAW_BLEND_SOLID);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // The whole back buffer, row 0 at the top.
    static PixmapPtr Frame() { return pixmap_grab(0, 0, kWidth, kHeight); }
    static std::uint32_t Rgb(const TPixmap& p, int x, int y) { return p.ReadPixel(x, y) & 0xFFFFFF; }
};
