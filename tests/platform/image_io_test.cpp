#include "platform/pixmap.h"

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "platform/support/in_child.h"
#include "platform/support/image_bytes.h"
#include "platform/support/temp_dir.h"
#include "platform/system.h"

using namespace kestrel;

namespace {

// The support encoders beside this file's own of the same names.
using ::EncodeJpeg;
using ::JpegDeclaring;

// 2x2 24-bit BMP, rows padded to 4 bytes and stored bottom-up (top-down when top_down, the
// height then given negated); px is top-down BGR.
Bytes Bmp24(const std::uint8_t px[2][2][3], bool top_down = false) {
    Bytes b = {'B', 'M'};
    Put32(b, 54 + 16), Put32(b, 0), Put32(b, 54);
    Put32(b, 40), Put32(b, 2), Put32(b, top_down ? -2u : 2u), Put16(b, 1), Put16(b, 24);
    Put32(b, 0), Put32(b, 16), Put32(b, 2835), Put32(b, 2835), Put32(b, 0), Put32(b, 0);
    for (int i = 0; i < 2; ++i) {
        const int y = top_down ? i : 1 - i;
        for (int x = 0; x < 2; ++x) b.insert(b.end(), px[y][x], px[y][x] + 3);
        b.push_back(0), b.push_back(0);
    }
    return b;
}

Bytes TgaHeader(int type, int w, int h, int bpp, int descriptor) {
    Bytes b = {0, 0, static_cast<std::uint8_t>(type), 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(b, w), Put16(b, h);
    b.push_back(static_cast<std::uint8_t>(bpp)), b.push_back(static_cast<std::uint8_t>(descriptor));
    return b;
}

Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A JPEG of one colour: value holds its components.
Bytes EncodeJpeg(int w, int h, int components, const std::uint8_t* value) {
    return ::EncodeJpeg(w, h, components, [&](int, int, int c) { return value[c]; });
}

// A 1x1 PNG of the given colour type and depth; row holds the packed pixel.
void WritePng(const std::string& file, int color_type, int depth, const Bytes& row, const Bytes& palette = {},
              const Bytes& trns = {}) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, 1, 1, depth, color_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (!palette.empty())
        png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(palette.data()), static_cast<int>(palette.size() / 3));
    if (!trns.empty()) png_set_tRNS(png, info, trns.data(), static_cast<int>(trns.size()), nullptr);
    png_write_info(png, info);
    png_write_row(png, row.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

Bytes PngBytes(const TempDir& dir) {
    const std::string file = dir.File("made.png");
    WritePng(file, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3});
    return TempDir::Read(file);
}

// A small real JPEG whose frame header is changed to declare w x h.
Bytes JpegDeclaring(int w, int h, int components) {
    const std::uint8_t value[3] = {10, 20, 30};
    Bytes b = EncodeJpeg(8, 8, components, value);
    for (std::size_t i = 2; i + 8 < b.size(); ++i) {
        if (b[i] == 0xFF && b[i + 1] == 0xC0) {
            b[i + 5] = static_cast<std::uint8_t>(h >> 8), b[i + 6] = static_cast<std::uint8_t>(h);
            b[i + 7] = static_cast<std::uint8_t>(w >> 8), b[i + 8] = static_cast<std::uint8_t>(w);
            break;
        }
    }
    return b;
}

// Peak resident memory of this process so far, in MiB.
long PeakRssMiB() {
    rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss / 1024;
}

class ImageIo : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(ImageIo, PngKeepsTheFilesOwnFormat) {
    struct Case { const char* name; int color_type, depth; Bytes row, palette, trns; int format; std::uint32_t pixel; };
    const Case cases[] = {
        {"grey", PNG_COLOR_TYPE_GRAY, 8, {0x7F}, {}, {}, PF_I8, 0xFF7F7F7F},
        {"grey1", PNG_COLOR_TYPE_GRAY, 1, {0x80}, {}, {}, PF_I8, 0xFFFFFFFF},
        {"grey_alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0x40, 0x80}, {}, {}, PF_RGBA8888, 0x80404040},
        {"rgb", PNG_COLOR_TYPE_RGB, 8, {1, 2, 3}, {}, {}, PF_RGB888, 0xFF010203},
        {"rgb16", PNG_COLOR_TYPE_RGB, 16, {0x12, 0xFF, 0x34, 0x00, 0x56, 0x80}, {}, {}, PF_RGB888, 0xFF123456},
        {"rgba", PNG_COLOR_TYPE_RGBA, 8, {1, 2, 3, 4}, {}, {}, PF_RGBA8888, 0x04010203},
        {"palette", PNG_COLOR_TYPE_PALETTE, 8, {1}, {9, 9, 9, 10, 20, 30}, {}, PF_RGB888, 0xFF0A141E},
        {"palette_alpha", PNG_COLOR_TYPE_PALETTE, 8, {1}, {9, 9, 9, 10, 20, 30}, {255, 99}, PF_RGBA8888, 0x630A141E},
    };
    for (const Case& c : cases) {
        const std::string file = dir.File(std::string(c.name) + ".png");
        WritePng(file, c.color_type, c.depth, c.row, c.palette, c.trns);
        PixmapPtr p = pixmap_load(file);
        ASSERT_TRUE(p) << c.name;
        EXPECT_EQ(p->format, c.format) << c.name;
        EXPECT_EQ(p->ReadPixel(0, 0), c.pixel) << c.name;
    }
}

TEST_F(ImageIo, FilesLoadAndAnyCutGivesNull) {
    const std::uint8_t bgr[2][2][3] = {{{1, 2, 3}, {4, 5, 6}}, {{7, 8, 9}, {10, 11, 12}}};
    const std::uint8_t rgb[3] = {200, 100, 50}, grey[1] = {90};
    struct Case { const char* name; Bytes bytes; int format, w; std::uint32_t first, last; int tolerance; };
    const Case cases[] = {
        {"a.bmp", Bmp24(bgr), PF_RGB888, 2, 0xFF030201, 0xFF0C0B0A, 0},
        {"top-down.bmp", Bmp24(bgr, true), PF_RGB888, 2, 0xFF030201, 0xFF0C0B0A, 0},
        {"a.png", PngBytes(dir), PF_RGB888, 1, 0xFF010203, 0xFF010203, 0},
        // Bottom-up rows: the first stored pixel is the bottom one.
        {"a.tga", Cat(TgaHeader(2, 1, 2, 24, 0), {1, 2, 3, 4, 5, 6}), PF_RGB888, 1, 0xFF060504, 0xFF030201, 0},
        {"b.tga", Cat(TgaHeader(2, 1, 2, 32, 0x28), {1, 2, 3, 4, 5, 6, 7, 8}), PF_RGBA8888, 1, 0x04030201,
         0x08070605, 0},
        {"c.tga", Cat(TgaHeader(3, 2, 1, 8, 0x20), {33, 44}), PF_I8, 2, 0xFF212121, 0xFF2C2C2C, 0},
        {"rle.tga", Cat(TgaHeader(10, 2, 2, 24, 0x20), {0x83, 9, 8, 7}), PF_RGB888, 2, 0xFF070809, 0xFF070809, 0},
        {"a.jpg", EncodeJpeg(16, 8, 3, rgb), PF_RGB888, 16, 0xFFC86432, 0xFFC86432, 3},
        {"g.jpg", EncodeJpeg(8, 8, 1, grey), PF_I8, 8, 0xFF5A5A5A, 0xFF5A5A5A, 1},
    };
    auto near = [](std::uint32_t a, std::uint32_t b, int tol) {
        for (int s = 0; s < 32; s += 8)
            if (std::abs(static_cast<int>((a >> s) & 255) - static_cast<int>((b >> s) & 255)) > tol) return false;
        return true;
    };
    for (const Case& c : cases) {
        PixmapPtr p = pixmap_load(dir.Write(c.name, c.bytes));
        ASSERT_TRUE(p) << c.name;
        EXPECT_EQ(p->format, c.format) << c.name;
        EXPECT_EQ(p->width, c.w) << c.name;
        EXPECT_TRUE(near(p->ReadPixel(0, 0), c.first, c.tolerance)) << c.name << std::hex << " " << p->ReadPixel(0, 0);
        EXPECT_TRUE(near(p->ReadPixel(p->width - 1, p->height - 1), c.last, c.tolerance)) << c.name;

        // Every cut of the file, and a missing last byte above all, gives no image.
        for (std::size_t keep : {c.bytes.size() - 1, c.bytes.size() * 2 / 3, std::size_t{10}}) {
            const Bytes cut(c.bytes.begin(), c.bytes.begin() + static_cast<std::ptrdiff_t>(keep));
            EXPECT_FALSE(pixmap_load(dir.Write(std::string("cut-") + c.name, cut))) << c.name << " cut to " << keep;
        }
    }
}

TEST_F(ImageIo, UnreadableFilesGiveNull) {
    const std::uint8_t rgb[3] = {1, 2, 3};
    Bytes bad_png = PngBytes(dir);
    bad_png[bad_png.size() - 20] ^= 0x5A;  // inside the image data: the CRC no longer matches
    Bytes bad_jpeg = EncodeJpeg(16, 16, 3, rgb);
    bad_jpeg.resize(bad_jpeg.size() / 2);
    bad_jpeg.insert(bad_jpeg.end(), {0xFF, 0xD9});  // cut short and closed with an end marker
    const Bytes garbage = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e', 0, 1, 2, 3, 4, 5, 6, 7};

    EXPECT_FALSE(pixmap_load(dir.Write("bad.png", bad_png)));
    EXPECT_FALSE(pixmap_load(dir.Write("bad.jpg", bad_jpeg)));
    EXPECT_FALSE(pixmap_load(dir.Write("garbage.bin", garbage)));
    EXPECT_FALSE(pixmap_load(dir.Write("empty.png", {})));
    EXPECT_FALSE(pixmap_load(dir.File("missing.png")));
    EXPECT_FALSE(pixmap_load(dir.path()));
}

// Small files declaring huge images are refused from their headers: no reader allocates or
// fills the declared size first, nor one its data cannot fill (deflate expands at most
// 1032:1; a JPEG codes each block of a component in at least one bit). Sizes over the limit
// and JPEG data that cannot reach the last row are said through the debug log.
TEST_F(ImageIo, HugeDeclaredImagesAreRefusedCheaply) {
    Bytes bmp = {'B', 'M'};
    Put32(bmp, 0), Put32(bmp, 0), Put32(bmp, 54);
    Put32(bmp, 40), Put32(bmp, 16000), Put32(bmp, 16000), Put16(bmp, 1), Put16(bmp, 24);
    Put32(bmp, 0), Put32(bmp, 0), Put32(bmp, 2835), Put32(bmp, 2835), Put32(bmp, 0), Put32(bmp, 0);
    Bytes bmp_wide = bmp;
    bmp_wide[18] = 0x60, bmp_wide[19] = 0xEA;  // 60000 wide
    Bytes png_text = PngHeaderOnly(1, 1);
    PngChunk(png_text, "tEXt", {'k', 0, 'v'}, 0x7FFFFFF0u);
    png_text.resize(png_text.size() - 4);  // the CRC cannot follow a chunk that long
    JpegOptions arithmetic;
    arithmetic.arithmetic = true;
    const Bytes small_arith = EncodeJpeg(16, 16, 3, NoisePixel, arithmetic);
    const std::string too_large = "ERROR: Image too large: ";
    const std::string damaged = "ERROR: Damaged image: JPEG data ends before its last row";
    struct Case { const char* name; Bytes bytes; std::string log; };  // log: "" or the line's start
    const Case cases[] = {
        {"rle.tga", Cat(TgaHeader(10, 51504, 5635, 24, 0), {}), too_large},
        {"rle-short.tga", Cat(TgaHeader(10, 16000, 16000, 24, 0x20), {0x83, 9, 8, 7}), ""},
        {"raw-short.tga", Cat(TgaHeader(2, 16000, 16000, 32, 0x20), {1, 2, 3, 4}), ""},
        {"short.bmp", bmp, ""},
        {"wide.bmp", bmp_wide, too_large},
        {"zero-bits.bmp", BmpZeroBits(13772, 13772), ""},  // rows of no bytes "fit" any file
        {"short.jpg", JpegDeclaring(16000, 16000, 3), damaged},
        {"grey.jpg", JpegDeclaring(20000, 20000, 1), too_large},
        // Arithmetic coding reads zeros past the end marker without a warning.
        {"arith-end.jpg", JpegDataCut(JpegDeclaring(small_arith, 16384, 16384), 0), damaged},
        {"arith-short.jpg", JpegDeclaring(small_arith, 4000, 4000), damaged},
        {"short.png", PngHeaderOnly(16000, 16000), ""},
        {"short-data.png", PngWithData(16000, 16000, ZlibZerosStart(57)), ""},
        {"wide.png", PngHeaderOnly(30000, 30000), too_large},
        {"text.png", png_text, ""},
    };
    std::vector<std::string> log;
    debug_log_set_hook([&](const std::string& text) { log.push_back(text); });
    const long before = PeakRssMiB();
    for (const Case& c : cases) {
        log.clear();
        EXPECT_FALSE(pixmap_load(dir.Write(c.name, c.bytes))) << c.name;
        EXPECT_LT(PeakRssMiB() - before, 300) << c.name;
        if (!c.log.empty()) {
            EXPECT_EQ(log.size(), 1u) << c.name;
            const std::string line = log.empty() ? "" : log[0];
            EXPECT_EQ(line.rfind(c.log, 0), 0u) << c.name << ": " << line;
            if (c.log == too_large) {
                EXPECT_NE(line.find("(at most 16384 a side)"), std::string::npos) << c.name << ": " << line;
            }
        } else {
            EXPECT_TRUE(log.empty()) << c.name;
        }
    }
    debug_log_set_hook(nullptr);

    // The limit itself is an allowed size: an image 16384 wide loads.
    const Bytes edge = Cat(TgaHeader(3, IMAGE_MAX_SIDE, 1, 8, 0x20), Bytes(IMAGE_MAX_SIDE, 7));
    PixmapPtr p = pixmap_load(dir.Write("edge.tga", edge));
    ASSERT_TRUE(p);
    EXPECT_EQ(p->width, IMAGE_MAX_SIDE);
    EXPECT_EQ(p->ReadPixel(IMAGE_MAX_SIDE - 1, 0), 0xFF070707u);
}

// Arithmetic-coded JPEGs of every layout load whole; cut short and closed with an end marker
// (which arithmetic decoding reads past without a warning) they are damaged, and said so.
TEST_F(ImageIo, ArithmeticJpegsLoadWholeAndCutShortGiveNull) {
    struct Case { const char* name; int components; JpegOptions options; };
    JpegOptions plain, progressive, restarts;
    plain.arithmetic = progressive.arithmetic = restarts.arithmetic = true;
    progressive.progressive = true;
    restarts.restart_rows = 1;
    const Case cases[] = {{"grey", 1, plain}, {"rgb", 3, plain}, {"progressive", 3, progressive},
                          {"restarts", 3, restarts}};
    std::vector<std::string> log;
    debug_log_set_hook([&](const std::string& text) { log.push_back(text); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes whole = EncodeJpeg(96, 160, c.components, NoisePixel, c.options);
        log.clear();
        PixmapPtr p = pixmap_load(dir.Write("whole.jpg", whole));
        ASSERT_TRUE(p);
        EXPECT_EQ(p->width, 96);
        EXPECT_EQ(p->height, 160);
        EXPECT_EQ(p->format, c.components == 1 ? PF_I8 : PF_RGB888);
        EXPECT_TRUE(log.empty());
        // The last rows are the file's own, not a flat fill.
        std::set<std::uint32_t> bottom;
        for (int x = 0; x < 96; ++x) bottom.insert(p->ReadPixel(x, 159));
        EXPECT_GT(bottom.size(), 20u);

        for (std::size_t keep : {std::size_t{0}, std::size_t{40}, whole.size() / 3}) {
            log.clear();
            EXPECT_FALSE(pixmap_load(dir.Write("cut.jpg", JpegDataCut(whole, keep)))) << "data cut to " << keep;
            // A later scan may be cut inside its header, and a missing restart marker is found
            // by the decoder's own warning first: those are refused without the line.
            if (c.options.progressive || c.options.restart_rows) continue;
            ASSERT_EQ(log.size(), 1u) << "data cut to " << keep;
            EXPECT_EQ(log[0], "ERROR: Damaged image: JPEG data ends before its last row (96x160)");
        }
        EXPECT_FALSE(pixmap_load(dir.Write("short.jpg", Bytes(whole.begin(), whole.end() - 1))));
    }
    debug_log_set_hook(nullptr);
}

// Only regular files are read, and nothing else is waited on: a FIFO without a writer, an
// endless device and a folder all give null at once.
TEST_F(ImageIo, OnlyRegularFilesAreRead) {
    const std::string fifo = dir.File("fifo.png");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::vector<std::string> paths = {fifo, dir.path()};
    struct stat st {};
    if (stat("/dev/zero", &st) == 0) paths.push_back("/dev/zero");
    for (const std::string& path : paths)
        EXPECT_TRUE(InChildWithin(20, [&] { return pixmap_load(path) == nullptr; })) << path;
}

// A file larger than any image the readers accept is refused unread, with a log line.
TEST_F(ImageIo, FilesOverTheSizeLimitAreNotRead) {
    // A 32-bit TGA header of the largest size, padded (sparse) to one byte over the limit.
    const std::string big = dir.Write("big.tga", TgaHeader(2, IMAGE_MAX_SIDE, IMAGE_MAX_SIDE, 32, 0x20));
    ASSERT_EQ(truncate(big.c_str(), IMAGE_FILE_MAX_BYTES + 1), 0);
    EXPECT_TRUE(InChildWithin(20, [&] {
        std::vector<std::string> log;
        debug_log_set_hook([&](const std::string& text) { log.push_back(text); });
        const long before = PeakRssMiB();
        const bool refused = pixmap_load(big) == nullptr;
        const std::vector<std::string> want = {"ERROR: Image file too large: " + big + " (at most " +
                                               std::to_string(IMAGE_FILE_MAX_BYTES) + " bytes)"};
        return refused && PeakRssMiB() - before < 100 && log == want;
    }));
}

TEST_F(ImageIo, SavePngWritesRgbAndLoadsBack) {
    PixmapPtr src = pixmap_create(5, 3, PF_RGBA8888);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) src->WritePixel(x, y, 0x80000000u | (x * 50u) << 16 | (y * 90u) << 8 | 7u);
    struct Case { PixmapPtr image; int compression; };
    const Case cases[] = {{src, 0}, {src, 9}, {src->Window(1, 1, 3, 2), 6}, {src->Convert(PF_BGR888), 12},
                          {src->Convert(PF_I8), -1}};
    for (const Case& c : cases) {
        const std::string file = dir.File("out.png");
        ASSERT_TRUE(pixmap_save_png(*c.image, file, c.compression)) << c.compression;
        PixmapPtr back = pixmap_load(file);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->format, PF_RGB888);
        ASSERT_EQ(back->width, c.image->width);
        ASSERT_EQ(back->height, c.image->height);
        for (int y = 0; y < back->height; ++y)
            for (int x = 0; x < back->width; ++x)
                ASSERT_EQ(back->ReadPixel(x, y), c.image->ReadPixel(x, y) | 0xFF000000u) << x << "," << y;
    }
}

// Names in the folder, sorted.
std::vector<std::string> Listing(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A save replaces the file whole or not at all: a write that fails part way (the file-size
// limit stands in for a full disk) or a process ended by a signal in the middle of a save
// leaves the previous file as it was, and no other file beside it.
TEST_F(ImageIo, SaveReplacesTheFileWholeOrNotAtAll) {
    PixmapPtr old_image = pixmap_create(64, 32, PF_RGB888);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) old_image->WritePixel(x, y, 0xFF000000u | (x * 4u) << 8 | y);
    PixmapPtr new_image = pixmap_create(2048, 1024, PF_RGB888);
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 2048; ++x) new_image->WritePixel(x, y, 0xFF000000u | NoisePixel(x, y, 0) << 16);
    const std::string file = dir.File("map.png");
    ASSERT_TRUE(pixmap_save_png(*old_image, file, 0));
    ASSERT_EQ(chmod(file.c_str(), 0640), 0);
    const Bytes old_bytes = TempDir::Read(file);
    const std::vector<std::string> just_the_file = {"map.png"};

    {
        SCOPED_TRACE("a write that fails part way");
        rlimit limit {};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
        const rlimit small = {64 * 1024, limit.rlim_max};
        void (*old_handler)(int) = signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        errno = 0;
        const bool saved = pixmap_save_png(*new_image, file, 0);
        const int reason = errno;
        setrlimit(RLIMIT_FSIZE, &limit);
        signal(SIGXFSZ, old_handler);
        EXPECT_FALSE(saved);
        EXPECT_EQ(reason, EFBIG);
        EXPECT_EQ(TempDir::Read(file), old_bytes);
        EXPECT_EQ(Listing(dir.path()), just_the_file);
    }
    for (int delay_ms : {20, 90, 250}) {
        SCOPED_TRACE("ended by SIGTERM after " + std::to_string(delay_ms) + " ms of saving");
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (;;) pixmap_save_png(*new_image, file, 0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status));
        PixmapPtr back = pixmap_load(file);
        ASSERT_TRUE(back) << "the file is not a whole PNG";
        EXPECT_TRUE(back->width == 64 || back->width == 2048) << back->width;
        EXPECT_EQ(Listing(dir.path()), just_the_file);
    }
    {
        SCOPED_TRACE("a whole save keeps the file's permissions");
        ASSERT_TRUE(pixmap_save_png(*new_image, file, 0));
        struct stat st {};
        ASSERT_EQ(stat(file.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0640u);
        EXPECT_EQ(pixmap_load(file)->width, 2048);
        EXPECT_EQ(Listing(dir.path()), just_the_file);
    }
}

// What stands in a file's place is not written through: a symbolic link is replaced by the
// new file (its target stays as it was), a FIFO is refused at once instead of waited on, a
// folder is refused as one.
TEST_F(ImageIo, SaveNeverWritesThroughWhatStandsInThePlace) {
    PixmapPtr p = pixmap_create(4, 4, PF_RGB888);
    const std::string target = dir.Write("target.bin", {1, 2, 3});
    const std::string link = dir.File("link.png");
    ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
    EXPECT_TRUE(pixmap_save_png(*p, link, 0));
    struct stat st {};
    ASSERT_EQ(lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(TempDir::Read(target), (Bytes{1, 2, 3}));

    const std::string fifo = dir.File("fifo.png");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_TRUE(InChildWithin(20, [&] { return !pixmap_save_png(*p, fifo, 0) && errno == EEXIST; }));
    ASSERT_EQ(lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    errno = 0;
    EXPECT_FALSE(pixmap_save_png(*p, dir.path(), 0));
    EXPECT_EQ(errno, EISDIR);
    EXPECT_EQ(Listing(dir.path()), (std::vector<std::string>{"fifo.png", "link.png", "target.bin"}));
}

TEST_F(ImageIo, SavePngReportsFailure) {
    PixmapPtr p = pixmap_create(4, 4, PF_RGB888);
    EXPECT_FALSE(pixmap_save_png(*p, dir.File("no/such/dir.png"), 0));
    EXPECT_FALSE(pixmap_save_png(TPixmap{}, dir.File("empty.png"), 0));
    struct stat st {};
    EXPECT_NE(stat(dir.File("empty.png").c_str(), &st), 0);
    // A device that refuses the data: the write fails and the device is left alone.
    if (stat("/dev/full", &st) == 0) {
        EXPECT_FALSE(pixmap_save_png(*p, "/dev/full", 0));
        EXPECT_EQ(stat("/dev/full", &st), 0);
    }
}

}  // namespace
