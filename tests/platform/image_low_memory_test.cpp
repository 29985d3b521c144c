// The image readers and pixmap operations on a machine short of memory, and what they ask of
// it: no allocation larger than the data can fill, no exception, one image per step.

#include "platform/pixmap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "platform/image_readers.h"
#include "platform/support/allocation_limit.h"
#include "platform/support/image_bytes.h"
#include "platform/support/temp_dir.h"
#include "platform/system.h"

using namespace kestrel;

namespace {

constexpr std::size_t kKiB = 1024, kMiB = 1024 * 1024;

// Debug-log lines while it exists.
struct LogLines {
    std::vector<std::string> lines;
    LogLines() { debug_log_set_hook([this](const std::string& text) { lines.push_back(text); }); }
    ~LogLines() { debug_log_set_hook(nullptr); }
};

// w x h BMP with bits per pixel 1 (two-colour palette) or 24, rows bottom-up.
Bytes Bmp(int w, int h, int bpp) {
    const int row = (w * bpp + 31) / 32 * 4;
    const int palette = bpp == 1 ? 8 : 0;
    Bytes b = {'B', 'M'};
    Put32(b, 54 + palette + row * h), Put32(b, 0), Put32(b, 54 + palette);
    Put32(b, 40), Put32(b, w), Put32(b, h), Put16(b, 1), Put16(b, bpp);
    Put32(b, 0), Put32(b, row * h), Put32(b, 2835), Put32(b, 2835), Put32(b, 0), Put32(b, 0);
    if (bpp == 1) b.insert(b.end(), {0, 0, 0, 0, 255, 255, 255, 0});
    for (int y = 0; y < h; ++y)
        for (int i = 0; i < row; ++i) b.push_back(NoisePixel(i, y, 0));
    return b;
}

// w x h run-length TGA, 32 bits, of one colour: a few bytes for many pixels.
Bytes TgaRle(int w, int h) {
    Bytes b = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(b, w), Put16(b, h);
    b.push_back(32), b.push_back(0x28);
    for (long left = static_cast<long>(w) * h; left > 0; left -= 128) {
        b.push_back(static_cast<std::uint8_t>(0x80 | (std::min(left, 128L) - 1)));
        b.insert(b.end(), {10, 20, 30, 255});
    }
    return b;
}

// Files that declare more than their data can fill are refused before the declared image's
// memory is asked for: at most a row, or the file itself, is taken.
TEST(ImageLowMemory, HostileFilesAskForNoMemoryTheirDataCannotFill) {
    TempDir dir;
    JpegOptions arithmetic;
    arithmetic.arithmetic = true;
    struct Case { const char* name; Bytes bytes; };
    const Case cases[] = {
        // 26 bytes declaring 13772 x 13772 at 0 bits per pixel: 569 MB.
        {"zero-bits.bmp", BmpZeroBits(13772, 13772)},
        // 114 bytes declaring 16000 x 16000 RGB with the start of a deflate stream: 768 MB.
        {"short-data.png", PngWithData(16000, 16000, ZlibZerosStart(57))},
        // Long enough for its 2000 x 2000 image, but the data is broken from its first byte.
        {"broken-data.png", PngWithData(2000, 2000, Bytes(12000, 0x5A))},
        // An arithmetic-coded 16384 x 16384 RGB image whose end marker follows its header.
        {"arith-end.jpg", JpegDataCut(JpegDeclaring(EncodeJpeg(16, 16, 3, NoisePixel, arithmetic), 16384, 16384), 0)},
        // An arithmetic-coded 1024 x 1024 grey image with the data of its first rows only.
        {"arith-cut.jpg", JpegDataCut(EncodeJpeg(1024, 1024, 1, NoisePixel, arithmetic), 3000)},
    };
    for (const Case& c : cases) {
        const std::string file = dir.Write(c.name, c.bytes);
        AllocationLimit watch;
        EXPECT_FALSE(pixmap_load(file)) << c.name;
        EXPECT_LT(watch.LargestAsked(), 64 * kKiB) << c.name;
    }
}

// An image too large for the memory at hand gives null and says so, like any unreadable
// file; nothing is thrown.
TEST(ImageLowMemory, ImagesTooLargeForTheMemoryGiveNullAndALine) {
    TempDir dir;
    // Smooth pictures: their files are far smaller than their images.
    auto smooth = [](int x, int y, int c) { return static_cast<std::uint8_t>(x / 2 + y / 3 + c * 40); };
    PixmapPtr picture = pixmap_create(512, 512, PF_RGB888);
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) picture->WritePixel(x, y, 0xFF000000u | smooth(x, y, 0) << 8);
    ASSERT_TRUE(pixmap_save_png(*picture, dir.File("a.png"), 9));
    const std::string raw_bmp = dir.Write("raw.bmp", Bmp(512, 512, 24));
    struct Case { std::string file, line; };
    const std::vector<Case> cases = {
        {dir.File("a.png"), "ERROR: Not enough memory for image: PNG of 512x512"},
        {dir.Write("a.jpg", EncodeJpeg(512, 512, 3, smooth)), "ERROR: Not enough memory for image: JPEG of 512x512"},
        {dir.Write("a.bmp", Bmp(512, 512, 1)), "ERROR: Not enough memory for image: BMP of 512x512"},
        {dir.Write("a.tga", TgaRle(512, 512)), "ERROR: Not enough memory for image: TGA of 512x512"},
        {raw_bmp, "ERROR: Not enough memory to read image file: " + raw_bmp},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(pixmap_load(c.file)) << c.file;  // readable with the memory there is
        LogLines log;
        AllocationLimit limit(256 * kKiB);
        EXPECT_FALSE(pixmap_load(c.file)) << c.file;
        EXPECT_GT(limit.Refused(), 0u) << c.file;
        EXPECT_EQ(log.lines, std::vector<std::string>{c.line});
    }
}

// When memory stays short, every allocation from the nth on failing (for each n until the read
// makes fewer), each reader gives null or its image and throws nothing: the line saying that
// memory ran out cannot throw either.
TEST(ImageLowMemory, ReadersThrowNothingWhenMemoryStaysShort) {
    using Reader = PixmapPtr (*)(const std::uint8_t*, std::size_t);
    struct Case { const char* what; Bytes bytes; Reader read; };
    const Case cases[] = {
        {"PNG", EncodePng(64, 48, 2, NoisePixel), image_read_png},
        {"JPEG", EncodeJpeg(64, 48, 3, NoisePixel), image_read_jpeg},
        {"BMP", Bmp(64, 48, 24), image_read_bmp},
        {"TGA", TgaRle(64, 48), image_read_tga},
    };
    LogLines log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.read(c.bytes.data(), c.bytes.size()));
        for (std::size_t n = 1;; ++n) {
            bool failed = false, escaped = false;
            {
                AllocationFailure failure(n, AllocationFailure::Later::refused);
                try {
                    c.read(c.bytes.data(), c.bytes.size());
                } catch (const std::bad_alloc&) {
                    escaped = true;
                }
                failed = failure.Failed();
            }
            EXPECT_FALSE(escaped) << "std::bad_alloc escaped with allocations from " << n << " on failing";
            if (!failed) break;
        }
    }
}

// Every operation that makes a pixmap gives null when its memory cannot be had.
TEST(ImageLowMemory, PixmapOperationsGiveNullWhenMemoryRunsOut) {
    PixmapPtr p = pixmap_create(512, 512, PF_RGBA8888);
    ASSERT_TRUE(p);
    AllocationLimit limit(256 * kKiB);
    EXPECT_FALSE(pixmap_create(512, 512, PF_RGBA8888));
    EXPECT_FALSE(p->Copy());
    EXPECT_FALSE(p->Convert(PF_RGB888));
    EXPECT_FALSE(pixmap_mask(*p, 0, 0, 0));
    EXPECT_FALSE(pixmap_resize(*p, 300, 300));
    EXPECT_TRUE(pixmap_resize(*p, 64, 64));  // what fits is still made
    EXPECT_TRUE(pixmap_mask_in_place(*p, 0, 0, 0));  // needs no memory at all
}

// A decoded image is handed on as the pixmap, not copied: the file and the image are all a
// load holds at once.
TEST(ImageLowMemory, DecodedImagesAreHandedOn) {
    TempDir dir;
    const Bytes bmp = Bmp(1024, 512, 24);
    const std::string file = dir.Write("a.bmp", bmp);
    AllocationLimit watch;
    PixmapPtr p = pixmap_load(file);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->format, PF_RGB888);
    const std::size_t image = 1024u * 512u * 3u;
    EXPECT_LT(watch.PeakHeld(), bmp.size() + image + 64 * kKiB);
    EXPECT_LT(watch.PeakHeld(), 4 * kMiB);
}

}  // namespace
