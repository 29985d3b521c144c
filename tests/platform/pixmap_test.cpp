/*
 * Checks the pixmap functions in each of the six byte layouts: creation with zeroed, aligned rows,
 * ARGB reads and writes, conversion, windows into a parent's memory, key-colour masking and
 * resizing. Conversion and constant-image resizing take their expected values from WritePixel
 * followed by ReadPixel, so they test agreement with the pixel accessors rather than fixed bytes.
 * Interpolation and halving are checked against worked numbers and a byte-by-byte average. Several
 * cases read through windows whose pitch is wider than their rows, so code that steps by width
 * instead of pitch fails them.
 */
#include "platform/pixmap.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kestrel;

namespace {

// Every format these tests build pixmaps in; 7 lies outside them and is refused at creation.
const int kFormats[] = {PF_I8, PF_A8, PF_BGR888, PF_RGB888, PF_BGRA8888, PF_RGBA8888};

// Each pixel is written through WritePixel, so it stores only what the format keeps of argb.
PixmapPtr Filled(int w, int h, int format, std::uint32_t argb) {
    PixmapPtr p = pixmap_create(w, h, format);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) p->WritePixel(x, y, argb);
    return p;
}

TEST(Pixmap, CreateIsZeroedAndAlignsRows) {
    struct Case { int w, h, format, align, pitch; };
    // Pitch is width times bytes per pixel rounded up to align: 3 x 3 = 9 bytes becomes 12 at
    // align 4 and stays 9 at align 1, and a 5-byte grey row becomes 8 at align 8.
    const Case cases[] = {
        {3, 2, PF_RGB888, 4, 12}, {3, 2, PF_RGB888, 1, 9}, {5, 1, PF_I8, 8, 8},
        {2, 2, PF_RGBA8888, 4, 8}, {1, 1, PF_A8, 4, 4},
    };
    for (const Case& c : cases) {
        PixmapPtr p = pixmap_create(c.w, c.h, c.format, c.align);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->pitch, c.pitch) << c.w << "x" << c.h << " format " << c.format;
        for (int i = 0; i < p->pitch * p->height; ++i) ASSERT_EQ(p->pixels[i], 0);
    }
    // A side that is zero or negative, or an unknown format, gives null rather than an empty
    // pixmap.
    EXPECT_FALSE(pixmap_create(0, 4, PF_RGB888));
    EXPECT_FALSE(pixmap_create(4, -1, PF_RGB888));
    EXPECT_FALSE(pixmap_create(4, 4, 7));
    EXPECT_FALSE(pixmap_create(1 << 16, 1 << 16, PF_RGBA8888));  // over 2 GiB
}

TEST(Pixmap, PixelsReadAndWriteAsArgbInEveryFormat) {
    struct Case { int format; std::uint32_t back; std::vector<std::uint8_t> bytes; };
    // Alpha 0x80, red 0x30, green 0x60, blue 0x90: four distinct bytes, so a swapped channel shows
    // both in the colour read back and in the stored byte order.
    const std::uint32_t written = 0x80306090;
    const Case cases[] = {
        {PF_I8, 0xFF606060, {0x60}},
        {PF_A8, 0x80FFFFFF, {0x80}},
        {PF_BGR888, 0xFF306090, {0x90, 0x60, 0x30}},
        {PF_RGB888, 0xFF306090, {0x30, 0x60, 0x90}},
        {PF_BGRA8888, 0x80306090, {0x90, 0x60, 0x30, 0x80}},
        {PF_RGBA8888, 0x80306090, {0x30, 0x60, 0x90, 0x80}},
    };
    for (const Case& c : cases) {
        PixmapPtr p = pixmap_create(3, 2, c.format);
        pixmap_write_pixel(*p, 1, 1, written);
        EXPECT_EQ(pixmap_read_pixel(*p, 1, 1), c.back) << "format " << c.format;
        // Pixel (1,1) begins one pixel's bytes into row 1, and RowAddress steps rows by pitch.
        const std::uint8_t* at = p->RowAddress(1) + p->BytesPerPixel();
        EXPECT_EQ(std::vector<std::uint8_t>(at, at + c.bytes.size()), c.bytes) << "format " << c.format;
        EXPECT_EQ(p->BytesPerPixel(), static_cast<int>(c.bytes.size()));
    }
    // Format 0 is not a pixel format and has no bytes per pixel.
    EXPECT_EQ(pixmap_bytes_per_pixel(0), 0);
}

TEST(Pixmap, ConvertMatchesPixelReadsInEveryPair) {
    // Half-transparent, opaque black, fully transparent white and a fourth mix, so alpha handling
    // shows in every target.
    const std::uint32_t colours[] = {0x80306090, 0xFF000000, 0x00FFFFFF, 0xC0102030};
    for (int from : kFormats) {
        PixmapPtr src = pixmap_create(4, 1, from);
        for (int x = 0; x < 4; ++x) src->WritePixel(x, 0, colours[x]);
        for (int to : kFormats) {
            PixmapPtr dst = pixmap_convert(*src, to);
            ASSERT_TRUE(dst);
            EXPECT_EQ(dst->format, to);
            // The expected value is the source colour written once into the target format and read
            // back, so a conversion must lose exactly what a single WritePixel loses.
            PixmapPtr expect = pixmap_create(4, 1, to);
            for (int x = 0; x < 4; ++x) {
                expect->WritePixel(x, 0, src->ReadPixel(x, 0));
                EXPECT_EQ(dst->ReadPixel(x, 0), expect->ReadPixel(x, 0)) << from << " -> " << to << " x " << x;
            }
        }
    }
}

TEST(Pixmap, WindowSharesMemoryAndIsClipped) {
    PixmapPtr p = pixmap_create(8, 6, PF_RGB888);
    PixmapPtr w = p->Window(2, 3, 4, 2);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->pitch, p->pitch);
    w->WritePixel(1, 1, 0xFF112233);
    EXPECT_EQ(p->ReadPixel(3, 4), 0xFF112233u);
    // The window's first row begins 3 rows down and 2 pixels of 3 bytes across in its parent's
    // memory.
    EXPECT_EQ(w->RowAddress(0), p->RowAddress(3) + 2 * 3);

    struct Case { int x, y, w, h, ex, ey, ew, eh; };
    // Each case is the asked-for rectangle and then the clipped origin and size: (-2,-1,5,4) loses
    // 2 columns and 1 row off the image to become 3 x 3 at (0,0), and (6,4,10,10) keeps only the 2
    // x 2 left at the corner.
    const Case clipped[] = {{-2, -1, 5, 4, 0, 0, 3, 3}, {6, 4, 10, 10, 6, 4, 2, 2}, {0, 0, 8, 6, 0, 0, 8, 6}};
    for (const Case& c : clipped) {
        PixmapPtr cw = pixmap_window(*p, c.x, c.y, c.w, c.h);
        ASSERT_TRUE(cw);
        EXPECT_EQ(cw->width, c.ew);
        EXPECT_EQ(cw->height, c.eh);
        EXPECT_EQ(cw->pixels, p->RowAddress(c.ey) + c.ex * 3);
    }
    // Rectangles wholly outside the image, or empty, give null: column 8 is past the last, and -3
    // plus width 3 ends before column 0.
    EXPECT_FALSE(p->Window(8, 0, 2, 2));
    EXPECT_FALSE(p->Window(-3, 0, 3, 2));
    EXPECT_FALSE(p->Window(1, 1, 0, 2));

    // The window keeps the memory alive after its parent is gone; a copy owns its own.
    PixmapPtr copy = w->Copy();
    p.reset();
    EXPECT_EQ(w->ReadPixel(1, 1), 0xFF112233u);
    copy->WritePixel(1, 1, 0xFF000000);
    EXPECT_EQ(w->ReadPixel(1, 1), 0xFF112233u);
    // The 4-pixel RGB copy has packed rows of its own, 12 bytes, not the parent's 24-byte pitch.
    EXPECT_EQ(copy->pitch, 12);
}

TEST(Pixmap, MaskClearsKeyColourAndAveragesItsNeighbours) {
    // Row 0: red, key, blue; row 1: key, key, green; row 2: all key.
    PixmapPtr p = pixmap_create(3, 3, PF_RGB888);
    const std::uint32_t key = 0xFF102030;
    const std::uint32_t px[3][3] = {{0xFFFF0000, key, 0xFF0000FF}, {key, key, 0xFF00FF00}, {key, key, key}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) p->WritePixel(x, y, px[y][x]);
    // The key is given as separate red, green and blue bytes, matching key's 0x10, 0x20 and 0x30.
    PixmapPtr m = pixmap_mask(*p, 0x10, 0x20, 0x30);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->format, PF_RGBA8888);
    // Pixels that are not the key keep their colour with full alpha.
    EXPECT_EQ(m->ReadPixel(0, 0), 0xFFFF0000u);
    EXPECT_EQ(m->ReadPixel(2, 1), 0xFF00FF00u);
    EXPECT_EQ(m->ReadPixel(1, 0), 0x00555555u);  // red, blue, green: 255 / 3 each
    EXPECT_EQ(m->ReadPixel(1, 1), 0x00555555u);
    EXPECT_EQ(m->ReadPixel(0, 1), 0x00FF0000u);  // only red is near
    EXPECT_EQ(m->ReadPixel(0, 2), key & 0x00FFFFFFu);  // no other colour nearby
    EXPECT_EQ(p->ReadPixel(1, 1), key);  // source untouched
}

TEST(Pixmap, ResizeOfConstantImageStaysConstant) {
    struct Case { int format, w, h, nw, nh; };
    const Case cases[] = {
        {PF_RGB888, 7, 5, 16, 16}, {PF_RGBA8888, 300, 200, 512, 256}, {PF_I8, 9, 9, 2, 3},
        {PF_BGRA8888, 64, 64, 1, 1}, {PF_A8, 1, 1, 5, 3},
    };
    for (const Case& c : cases) {
        // The colour has alpha 0xC8, so formats with alpha are checked too; cases cover enlarging,
        // shrinking to 1 x 1 and stretching from 1 x 1.
        PixmapPtr r = pixmap_resize(*Filled(c.w, c.h, c.format, 0xC8649632), c.nw, c.nh);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->format, c.format);
        EXPECT_EQ(r->width, c.nw);
        EXPECT_EQ(r->height, c.nh);
        // The expected value is the colour as this format stores it, not the raw ARGB.
        PixmapPtr expect = Filled(1, 1, c.format, 0xC8649632);
        for (int y = 0; y < c.nh; ++y)
            for (int x = 0; x < c.nw; ++x) ASSERT_EQ(r->ReadPixel(x, y), expect->ReadPixel(0, 0)) << c.format;
    }
    // A zero target width gives null.
    EXPECT_FALSE(pixmap_resize(*Filled(2, 2, PF_I8, 0), 0, 4));
}

TEST(Pixmap, ResizeInterpolatesBetweenPixelCentres) {
    // 2x2 grey: 0 and 255 on the top row, 255 and 0 below.
    PixmapPtr p = pixmap_create(2, 2, PF_I8);
    p->pixels[0] = 0, p->pixels[1] = 255;
    p->RowAddress(1)[0] = 255, p->RowAddress(1)[1] = 0;
    PixmapPtr up = pixmap_resize(*p, 4, 4);
    // Output pixel x samples source x/2 - 0.25, centre to centre, clamped at the edges: x = 1
    // lands at 0.25 and gives 255 x 0.25 = 63.75, rounded to 64; pixels beyond the outer centres
    // keep 0 and 255.
    const int expect[4][4] = {
        {0, 64, 191, 255}, {64, 96, 159, 191}, {191, 159, 96, 64}, {255, 191, 64, 0}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(up->RowAddress(y)[x], expect[y][x]) << x << "," << y;

    // Halving averages each 2x2 block, also from a window whose pitch is wider than its rows.
    PixmapPtr big = pixmap_create(6, 4, PF_RGB888);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) big->WritePixel(x, y, 0xFF000000u | (x * 40 + y * 10) << 16 | 7u);
    PixmapPtr half = pixmap_resize(*big->Window(2, 0, 4, 4), 2, 2);
    // Block (0,0) covers parent columns 2 and 3, rows 0 and 1, whose red values 80, 120, 90 and
    // 130 average 105; blue stays 7 everywhere.
    EXPECT_EQ(half->ReadPixel(0, 0), 0xFF000000u | (100u + 5u) << 16 | 7u);
    EXPECT_EQ(half->ReadPixel(1, 1), 0xFF000000u | (180u + 25u) << 16 | 7u);
}

// Halving a side (or keeping it) averages each 2 x 2 block, rounded, a kept side counting
// its pixel twice: for all byte widths, mip-chain sizes down to 1 and a window with a wider
// pitch than its rows.
TEST(Pixmap, HalvingAveragesBlocksRounded) {
    struct Case { int format, w, h, nw, nh; };
    const Case cases[] = {
        {PF_RGBA8888, 16, 8, 8, 4}, {PF_RGBA8888, 2, 1, 1, 1}, {PF_RGBA8888, 1, 4, 1, 2},
        {PF_RGBA8888, 8, 2, 4, 2},  {PF_RGB888, 6, 6, 3, 3},   {PF_RGB888, 5, 4, 5, 2},
        {PF_I8, 4, 4, 2, 2},        {PF_A8, 7, 7, 7, 7},
    };
    std::uint32_t seed = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " " << c.w << "x" << c.h << " -> " << c.nw << "x"
                                        << c.nh);
        // Three spare columns make the parent wider than the window taken at column 2, so reading
        // by width instead of pitch would pick up the wrong bytes.
        PixmapPtr big = pixmap_create(c.w + 3, c.h, c.format);
        for (int i = 0; i < big->pitch * big->height; ++i) {
            // Linear congruential steps fill every byte, row padding included, with the same
            // pseudo-random values on every run.
            seed = seed * 1103515245u + 12345u;
            big->pixels[i] = static_cast<std::uint8_t>(seed >> 16);
        }
        PixmapPtr src = big->Window(2, 0, c.w, c.h);
        PixmapPtr out = pixmap_resize(*src, c.nw, c.nh);
        ASSERT_TRUE(out);
        const int bpp = src->BytesPerPixel();
        for (int y = 0; y < c.nh; ++y) {
            // A kept side reads the same row twice (y0 equals y1), which is how its pixel counts
            // double.
            const int y0 = c.nh == c.h ? y : 2 * y, y1 = c.nh == c.h ? y : 2 * y + 1;
            for (int x = 0; x < c.nw; ++x) {
                const int x0 = c.nw == c.w ? x : 2 * x, x1 = c.nw == c.w ? x : 2 * x + 1;
                for (int k = 0; k < bpp; ++k) {
                    auto at = [&](int px, int py) { return src->RowAddress(py)[px * bpp + k]; };
                    // Adding 2 before dividing by 4 rounds halves up: a sum of 6 gives 2, not 1.
                    const int want = (at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1) + 2) / 4;
                    ASSERT_EQ(out->RowAddress(y)[x * bpp + k], want) << x << "," << y << " byte " << k;
                }
            }
        }
    }
}

}  // namespace
