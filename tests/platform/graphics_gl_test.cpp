/*
 * Checks opening, flipping and closing the graphics window and grabbing pixels from it on a real
 * display. Opening is checked for buffer flags reaching the context, default flags being added,
 * and invalid sizes or a missing DISPLAY failing with a message naming graphics_open. Flips are
 * checked for pacing at the window rate. Grabs are checked for row 0 being the top, zeros for
 * anything beyond the window, and the BGRA grab giving the same pixels bottom row first.
 */
#include "platform/graphics.h"

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "support/gl_window.h"

using namespace kestrel;

namespace {

GLint GetInt(GLenum name) {
    GLint v = 0;
    glGetIntegerv(name, &v);
    return v;
}

TEST(GraphicsOpen, BufferFlagsReachTheContext) {
    struct Case {
        int flags, default_flags;
        bool depth, accum, double_buffer;
    };
    // As the cases use them, flag 2 is the back buffer, 8 depth and 32 accumulation, so 42 = 2 + 8
    // + 32. The default flags are combined with the requested ones.
    const Case cases[] = {
        {42, 0, true, true, true},    // back + depth + accumulation
        {0, 2, false, false, true},   // the default flags add the back buffer
        {8, 0, true, false, false},   // depth only, single-buffered
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " defaults " << c.default_flags);
        graphics_set_default_flags(c.default_flags);
        ASSERT_TRUE(graphics_open(320, 200, 0, 0, c.flags));
        EXPECT_TRUE(graphics_has_context());
        EXPECT_EQ(graphics_width(), 320);
        EXPECT_EQ(graphics_height(), 200);
        EXPECT_EQ(GetInt(GL_DEPTH_BITS) > 0, c.depth);
        EXPECT_EQ(GetInt(GL_ACCUM_RED_BITS) > 0, c.accum);
        GLboolean db = GL_FALSE;
        glGetBooleanv(GL_DOUBLEBUFFER, &db);
        EXPECT_EQ(db == GL_TRUE, c.double_buffer);
        const auto* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        // glGetString(GL_EXTENSIONS) gives a nonempty string only in a compatibility context; a
        // core profile rejects this query.
        EXPECT_TRUE(ext != nullptr && ext[0] != 0) << "not a legacy context";
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        graphics_close();
        EXPECT_FALSE(graphics_has_context());
        // Closing also resets the reported width to 0.
        EXPECT_EQ(graphics_width(), 0);
    }
    // Restores the default flags so the last case's value does not carry into later opens.
    graphics_set_default_flags(0);
}

TEST(GraphicsOpen, InvalidSizeFailsWithMessage) {
    // A zero width and a negative height are both refused.
    for (auto [w, h] : {std::pair{0, 200}, std::pair{320, -1}}) {
        testing::internal::CaptureStderr();
        EXPECT_FALSE(graphics_open(w, h, 0, 0, 42));
        EXPECT_NE(testing::internal::GetCapturedStderr().find("graphics_open"), std::string::npos);
        EXPECT_FALSE(graphics_has_context());
        // With no context, grabbing gives null, and the BGRA grab returns false and leaves the
        // buffer's three 7s as they were.
        EXPECT_EQ(pixmap_grab(0, 0, 4, 4), nullptr);
        std::vector<std::uint8_t> kept(3, 7);
        EXPECT_FALSE(pixmap_grab_bgra(0, 0, 4, 4, kept));
        EXPECT_EQ(kept, std::vector<std::uint8_t>(3, 7));
    }
}

TEST(GraphicsOpenDeathTest, NoDisplayFailsWithMessage) {
    // The threadsafe style re-runs the test binary for the child, so the child does not inherit
    // this process's open window.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child unsets DISPLAY and exits with 0 only if the open fails; its stderr must then
    // contain "graphics_open".
    EXPECT_EXIT(
        {
            unsetenv("DISPLAY");
            std::exit(graphics_open(320, 200, 0, 0, 42) ? 1 : 0);
        },
        testing::ExitedWithCode(0), "graphics_open");
}

TEST(GraphicsFlip, WindowRatePacesFlips) {
    // 50 is the window rate here, so each flip period is 20 ms.
    ASSERT_TRUE(graphics_open(160, 120, 0, 50, 42));
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5; ++i) graphics_flip(-1);
    const auto ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    graphics_close();
    EXPECT_GE(ms, 4 * 20.0 - 1);  // 50 Hz: at least four whole periods between five flips
}

using PixmapGrab = GlWindowTest;

TEST_F(PixmapGrab, RowZeroIsTheTopAndOutsideStaysEmpty) {
    glClearColor(0.2f, 0.4f, 0.6f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);  // red over the top half only (GL counts rows from the bottom)
    glScissor(0, kHeight / 2, kWidth, kHeight / 2);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    const PixmapPtr all = Frame();
    ASSERT_TRUE(all);
    // The grab is RGBA8888, with alpha read back as 0xFF.
    EXPECT_EQ(all->format, PF_RGBA8888);
    EXPECT_EQ(all->ReadPixel(5, 0), 0xFFFF0000u);
    EXPECT_EQ(all->ReadPixel(5, kHeight / 2 - 1), 0xFFFF0000u);
    // A clear colour of 0.2, 0.4, 0.6 times 255 is 51, 102, 153, which is 0x33, 0x66, 0x99.
    EXPECT_EQ(all->ReadPixel(5, kHeight / 2), 0xFF336699u);
    EXPECT_EQ(all->ReadPixel(kWidth - 1, kHeight - 1), 0xFF336699u);

    // Straddling the right edge and the middle: the part beyond the window reads 0.
    const PixmapPtr part = pixmap_grab(kWidth - 4, kHeight / 2 - 2, 8, 4);
    ASSERT_TRUE(part);
    ASSERT_EQ(part->width, 8);
    ASSERT_EQ(part->height, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x) {
            // Columns 4 to 7 lie at kWidth and beyond, so they read 0. Rows 0 and 1 are kHeight/2
            // − 2 and − 1, in the red top half.
            const std::uint32_t want = x >= 4 ? 0u : (y < 2 ? 0xFFFF0000u : 0xFF336699u);
            EXPECT_EQ(part->ReadPixel(x, y), want) << x << "," << y;
        }
    // A zero-width grab gives null.
    EXPECT_EQ(pixmap_grab(0, 0, 0, 5), nullptr);
}

// The reused-buffer grab gives what pixmap_grab gives, as BGRA bytes with the bottom row
// first, also for rectangles partly or wholly outside the window (zero there, whatever the
// buffer held before).
TEST_F(PixmapGrab, BgraGrabIsTheGrabBottomRowFirst) {
    glClearColor(0.2f, 0.4f, 0.6f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);  // a red block straddling the middle of the right edge
    // GL counts rows from the bottom, so the red block covers the last 6 columns and 5 rows around
    // the middle.
    glScissor(kWidth - 6, kHeight / 2 - 3, 6, 5);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    struct Rect {
        int x, y, w, h;
    };
    // The rectangles are the whole window, one straddling the right edge, one past the top-left
    // corner and one wholly to the right of the window.
    const Rect rects[] = {
        {0, 0, kWidth, kHeight}, {kWidth - 4, kHeight / 2 - 2, 8, 4}, {-3, -2, 8, 6}, {kWidth + 10, 0, 4, 4},
    };
    // The buffer starts at 16 bytes and is refilled with 0xEE before each grab, so any byte the
    // grab fails to write would show. The grab must resize it to w·h·4.
    std::vector<std::uint8_t> bgra(16, 0xEE);
    for (const Rect& r : rects) {
        SCOPED_TRACE(testing::Message() << r.x << "," << r.y << " " << r.w << "x" << r.h);
        std::fill(bgra.begin(), bgra.end(), 0xEE);
        ASSERT_TRUE(pixmap_grab_bgra(r.x, r.y, r.w, r.h, bgra));
        const PixmapPtr want = pixmap_grab(r.x, r.y, r.w, r.h);
        ASSERT_EQ(bgra.size(), static_cast<std::size_t>(r.w) * r.h * 4);
        for (int row = 0; row < r.h; ++row) {
            for (int x = 0; x < r.w; ++x) {
                const std::uint8_t* p = &bgra[(static_cast<std::size_t>(row) * r.w + x) * 4];
                // Reassembles the B, G, R, A bytes into the ARGB value that ReadPixel returns.
                const std::uint32_t got = std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 |
                                          std::uint32_t{p[1]} << 8 | p[0];
                // Buffer row 0 must match pixmap row h − 1, the bottom one.
                ASSERT_EQ(got, want->ReadPixel(x, r.h - 1 - row)) << "x " << x << " row " << row << " from the bottom";
            }
        }
    }
    // A zero-height grab returns false.
    EXPECT_FALSE(pixmap_grab_bgra(0, 0, 5, 0, bgra));
}

}  // namespace
