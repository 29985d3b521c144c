/*
 * Checks the 2D drawing calls on a real GL window from the GlWindowTest fixture. Each case clears
 * the colour buffer, draws, grabs the frame back and counts lit pixels inside and outside an
 * expected box, or compares single pixels. Lines, ovals, blend modes, text and pixmaps in several
 * formats are covered. One test sets up 3D-like GL state first, to show that the text overlay
 * still draws and leaves that state as it found it.
 */
#include "platform/draw2d.h"

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "support/gl_window.h"

using namespace kestrel;

namespace {

using Draw2D = GlWindowTest;

// Reads the current matrix mode, so a test can check that a draw call left it as it was.
GLint GetMatrixMode() {
    GLint m = 0;
    glGetIntegerv(GL_MATRIX_MODE, &m);
    return m;
}

// Lit pixels inside and outside the box [x0, x1) x [y0, y1).
struct Coverage {
    int inside = 0, outside = 0;
};

// Only the low 24 bits are compared, so alpha is ignored and a pixel counts as lit if any colour
// channel is nonzero. The box is half-open: x0 ≤ x < x1.
Coverage Count(const TPixmap& f, int x0, int y0, int x1, int y1) {
    Coverage c;
    for (int y = 0; y < f.height; ++y)
        for (int x = 0; x < f.width; ++x)
            if ((f.ReadPixel(x, y) & 0xFFFFFF) != 0) ++(x >= x0 && x < x1 && y >= y0 && y < y1 ? c.inside : c.outside);
    return c;
}

TEST_F(Draw2D, LineEndsExactlyWithOrWithoutTheLastPixel) {
    struct Case {
        // last says whether the end point is plotted: 10,20 to 30,20 is 20 pixels without it and
        // 21 with it.
        int x1, y1, x2, y2, last, pixels;
    };
    const Case cases[] = {
        {10, 20, 30, 20, 0, 20}, {10, 20, 30, 20, 1, 21},  // horizontal
        {50, 10, 50, 40, 0, 30}, {50, 10, 50, 40, 1, 31},  // vertical
        {90, 60, 70, 60, 1, 21},                           // right to left
        {100, 100, 110, 110, 1, 11},                       // diagonal
        {70, 70, 70, 70, 0, 0},  {70, 70, 70, 70, 1, 1},   // a single point
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2 << " last " << c.last);
        glClear(GL_COLOR_BUFFER_BIT);
        draw_line(c.x1, c.y1, c.x2, c.y2, c.last);
        const PixmapPtr f = Frame();
        // The box is the whole window, so inside is every lit pixel.
        EXPECT_EQ(Count(*f, 0, 0, kWidth, kHeight).inside, c.pixels);
        if (c.pixels > 0) {
            // The start pixel is plotted, in white, whenever anything is drawn at all.
            EXPECT_EQ(Rgb(*f, c.x1, c.y1), 0xFFFFFFu);
        }
        // The end point is lit exactly when last is set; the single point with last 0 draws
        // nothing.
        EXPECT_EQ(Rgb(*f, c.x2, c.y2) != 0, c.last != 0);
    }
}

TEST_F(Draw2D, OvalFillsItsBoxOnly) {
    struct Case {
        float x, y, w, h;
    };
    const Case cases[] = {{100, 50, 40, 20}, {200.5f, 200.5f, 5, 5}, {300, 100, 9, 30}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.w << "x" << c.h);
        glClear(GL_COLOR_BUFFER_BIT);
        draw_oval(c.x, c.y, c.w, c.h);
        const PixmapPtr f = Frame();
        // The box starts at the truncated origin and rounds the far edge up: for 200.5 with size
        // 5, x0 = 200 and x1 = int(206.499) = 206.
        const int x0 = int(c.x), y0 = int(c.y), x1 = int(c.x + c.w + 0.999f), y1 = int(c.y + c.h + 0.999f);
        const Coverage cov = Count(*f, x0, y0, x1, y1);
        EXPECT_EQ(cov.outside, 0);
        // An ellipse covers π·w·h/4: 40x20 gives about 628 pixels. The tolerance is 10%, but at
        // least 4 pixels, which matters for the 5x5 case at about 19.6.
        const double area = 3.14159265 * c.w * c.h / 4;
        EXPECT_NEAR(cov.inside, area, std::max(area * 0.1, 4.0));
        EXPECT_NE(Rgb(*f, int(c.x + c.w / 2), int(c.y + c.h / 2)), 0u) << "centre";
        // The corners of the box lie outside the ellipse, so they must stay dark.
        EXPECT_EQ(Rgb(*f, x0, y0), 0u) << "corner";
        EXPECT_EQ(Rgb(*f, x1 - 1, y1 - 1), 0u) << "corner";
    }
}

TEST_F(Draw2D, BlendModesMixWithTheBackground) {
    struct Case {
        int mode;
        float alpha;
        int r, g, b;
    };
    // Background (200, 100, 50); source colour (100, 200, 255).
    const Case cases[] = {
        {DRAW_BLEND_SOLID, 0.5f, 100, 200, 255},
        {DRAW_BLEND_MASK, 0.5f, 100, 200, 255},
        {DRAW_BLEND_MASK, 0.4f, 200, 100, 50},
        {DRAW_BLEND_ALPHA, 0.5f, 150, 150, 152},
        {DRAW_BLEND_LIGHT, 0.5f, 250, 200, 177},
        {DRAW_BLEND_SHADE, 1.0f, 78, 78, 50},
    };
    // Tracing the cases: solid ignores alpha. Mask draws the source at 0.5 but not at 0.4. Alpha
    // averages at 0.5, giving (50+255)/2 = 152.5, read as 152. Light adds the source scaled by
    // alpha: 50+255·0.5 = 177.5, read as 177. Shade multiplies: 200·100/255 ≈ 78.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " alpha " << c.alpha);
        glClearColor(200 / 255.0f, 100 / 255.0f, 50 / 255.0f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        draw_set_blend(c.mode);
        draw_set_alpha(c.alpha);
        draw_set_color(100, 200, 255);
        draw_rect(10, 10, 20, 20);
        // Reads one pixel at 15,15, inside the 20x20 rectangle drawn at 10,10; the checks below
        // allow ±2 per channel for rounding.
        const std::uint32_t p = Rgb(*pixmap_grab(15, 15, 1, 1), 0, 0);
        EXPECT_NEAR(int(p >> 16), c.r, 2);
        EXPECT_NEAR(int(p >> 8 & 0xFF), c.g, 2);
        EXPECT_NEAR(int(p & 0xFF), c.b, 2);
    }
}

TEST_F(Draw2D, TextInkStaysInItsCellsWithoutBackground) {
    // Each character takes an 8-pixel cell 16 high, so "Hg" is 2 × 8 = 16 wide.
    EXPECT_EQ(draw_text_width("Hg"), 16);
    EXPECT_EQ(draw_text_width(""), 0);
    EXPECT_EQ(draw_text_width("\xC3\xA9t\xC3\xA9"), 24);  // UTF-8: one cell per character
    EXPECT_EQ(draw_text_height("Hg"), 16);

    for (int mode : {DRAW_BLEND_SOLID, DRAW_BLEND_ALPHA}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        glClear(GL_COLOR_BUFFER_BIT);
        draw_set_blend(mode);
        draw_set_color(0, 255, 0);
        draw_text("Hg", 40, 60);
        const PixmapPtr f = Frame();
        // The box is the two 8x16 cells of "Hg" drawn at 40,60.
        const Coverage cov = Count(*f, 40, 60, 56, 76);
        EXPECT_EQ(cov.outside, 0);
        EXPECT_GT(cov.inside, 20);
        EXPECT_LT(cov.inside, 16 * 16 / 2);  // the cell background is not painted
        // In both modes the stem pixel comes out as exactly the set colour.
        EXPECT_EQ(Rgb(*f, 41, 66), 0x00FF00u) << "left stem of H";
    }
}

TEST_F(Draw2D, TextOverlayDrawsOverAnyThreeDState) {
    // 3D-like state: lighting, a depth test every fragment fails, a perspective projection.
    glClearDepth(0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(1);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(-1, 1, -1, 1, 1, 100);
    GLfloat before[16], after[16];
    glGetFloatv(GL_PROJECTION_MATRIX, before);
    glColor3f(1, 1, 1);

    draw_text_overlay("AB", 200, 100);

    const PixmapPtr f = Frame();
    const Coverage cov = Count(*f, 200, 100, 216, 116);
    EXPECT_EQ(cov.outside, 0);
    EXPECT_GT(cov.inside, 20);
    // After the overlay these capabilities are enabled, and the matrix mode and projection matrix
    // match what was set before it.
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_EQ(GetMatrixMode(), GL_PROJECTION);
    glGetFloatv(GL_PROJECTION_MATRIX, after);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(before[i], after[i]) << i;
    glDepthFunc(GL_LEQUAL);
    // glGetError reports any error raised since the last check, so this covers the whole test, the
    // overlay included.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST_F(Draw2D, PixmapLandsPixelExactInEveryFormat) {
    struct Case {
        int format, width, height, align;
        int parent_width;  // > width: draw a window at x = 1 of a wider pixmap, sharing its pitch
    };
    const Case cases[] = {
        {PF_RGB888, 5, 3, 4, 5},    // rows padded to 4 bytes
        {PF_BGR888, 5, 3, 4, 5},
        {PF_RGBA8888, 3, 2, 4, 3},
        {PF_BGRA8888, 3, 2, 4, 3},
        {PF_I8, 5, 3, 4, 5},
        {PF_RGB888, 7, 2, 1, 7},    // unpadded rows
        {PF_RGB888, 2, 3, 4, 8},    // window, pitch 24: a whole number of pixels
        {PF_RGB888, 2, 3, 4, 5},    // window, pitch 16: not a whole number of pixels
        {PF_RGB888, 512, 256, 4, 512},
    };
    constexpr int kX = 33, kY = 17;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " " << c.width << "x" << c.height << " align "
                                        << c.align << " in " << c.parent_width);
        PixmapPtr parent = pixmap_create(c.parent_width, c.height, c.format, c.align);
        ASSERT_TRUE(parent);
        // Gives every parent pixel an opaque colour derived from x and y, so misplaced rows or
        // swapped channels show up.
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.parent_width; ++x)
                parent->WritePixel(x, y, 0xFF000000u | (x * 37 + 11) % 256 << 16 | (y * 53 + 7) % 256 << 8 |
                                             (x * y + 101) % 256);
        // A window at x = 1 reads the parent's rows with the parent's pitch; when the widths
        // match, the parent itself is drawn.
        PixmapPtr p = c.parent_width > c.width ? pixmap_window(*parent, 1, 0, c.width, c.height) : parent;
        ASSERT_TRUE(p);

        glClear(GL_COLOR_BUFFER_BIT);
        draw_set_color(255, 0, 0);  // pixmaps are not tinted
        draw_pixmap(*p, kX, kY);
        const PixmapPtr f = Frame();
        int wrong = 0;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                if (Rgb(*f, kX + x, kY + y) != (p->ReadPixel(x, y) & 0xFFFFFF) && ++wrong < 5)
                    ADD_FAILURE() << "pixel " << x << "," << y;
        EXPECT_EQ(wrong, 0);
        const Coverage cov = Count(*f, kX, kY, kX + c.width, kY + c.height);
        // Nothing outside the pixmap's own box may be lit.
        EXPECT_EQ(cov.outside, 0);
    }
}

}  // namespace
