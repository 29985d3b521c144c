// Writes the fuzz seed corpus: small images of every kind the readers take (into <dir>/image),
// stream scripts (into <dir>/stream), small models (into <dir>/b3d) and texture inputs (into
// <dir>/texture). Everything is made here; no outside samples.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>  // after <cstdio>: it uses FILE and size_t
#include <png.h>
#include <zlib.h>

#include "engine/support/b3d_shapes.h"
#include "engine/support/b3d_writer.h"
#include "platform/support/image_bytes.h"

namespace {

void Save(const std::filesystem::path& file, const Bytes& b) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f || (!b.empty() && std::fwrite(b.data(), 1, b.size(), f) != b.size())) std::exit(1);
    std::fclose(f);
}

// A figure of five quads (hips, torso, head, two arms) skinned to a branching skeleton:
// hips > spine > head, left arm, right arm. Every bone is keyed with a rotation at each of `frames`
// + 1 frames, the hips with a position too.
b3d::Writer Figure(int frames) {
    struct Part {
        const char* bone;
        float x, y;     // bone position in its parent's space
        float x0, y0;   // quad corner (model space)
        float w, h;     // quad size
        int parent;     // index of the parent bone, -1 for the mesh
    };
    const Part parts[] = {{"hips", 0, 0, -0.5f, 0, 1, 1, -1},      {"spine", 0, 1, -0.5f, 1, 1, 1, 0},
                          {"head", 0, 1, -0.3f, 2, 0.6f, 0.6f, 1}, {"arm_l", -0.5f, 1, -1.5f, 1.6f, 1, 0.4f, 1},
                          {"arm_r", 0.5f, 1, 0.5f, 1.6f, 1, 0.4f, 1}};
    const int n = static_cast<int>(std::size(parts));
    b3d::Writer w;
    w.Header().Node("figure").Begin("MESH").Int(-1);
    w.Begin("VRTS").Ints({1, 1, 2});
    for (const Part& p : parts)
        for (int c = 0; c < 4; ++c) {
            const float u = float(c & 1), v = float(c >> 1);
            w.Floats({p.x0 + u * p.w, p.y0 + v * p.h, 0, 0, 0, -1, u, v});
        }
    w.End().Begin("TRIS").Int(-1);
    for (int i = 0; i < n; ++i) w.Ints({4 * i, 4 * i + 2, 4 * i + 1, 4 * i + 1, 4 * i + 2, 4 * i + 3});
    w.End().End();  // TRIS, MESH
    w.Anim(frames, 25);
    // Children follow their parent before its node closes; the spine's three children are siblings.
    std::vector<int> open;
    for (int i = 0; i < n; ++i) {
        const Part& p = parts[i];
        while (!open.empty() && open.back() != p.parent) {
            w.End();
            open.pop_back();
        }
        w.Node(p.bone, p.x, p.y, 0).Begin("BONE");
        // Its quad, the lower edge shared with the parent; the lower edges of its children.
        for (int v = 4 * i; v < 4 * i + 4; ++v) w.Int(v).Float(v % 4 < 2 && i > 0 ? 0.7f : 1.0f);
        for (int c = i + 1; c < n; ++c)
            if (parts[c].parent == i) w.Int(4 * c).Float(0.3f).Int(4 * c + 1).Float(0.3f);
        w.End().Begin("KEYS").Int(p.parent < 0 ? 1 | 4 : 4);
        for (int f = 0; f <= frames; ++f) {
            const float a = 0.3f * std::sin(6.2831853f * static_cast<float>(f * (i + 1)) / static_cast<float>(frames));
            w.Int(f);
            if (p.parent < 0) w.Floats({0, 0.1f * a, 0});
            w.Floats({std::cos(a / 2), 0, 0, std::sin(a / 2)});
        }
        w.End();
        open.push_back(i);
    }
    for (std::size_t i = 0; i < open.size() + 2; ++i) w.End();  // the open bones, the figure, the header
    return w;
}

// A VRTS chunk of `n` positions only (no normals, colours or coordinate sets), a strip along x.
b3d::Writer& Strip(b3d::Writer& w, int n) {
    w.Begin("VRTS").Ints({0, 0, 0});
    for (int i = 0; i < n; ++i) w.Floats({float(i / 2), float(i % 2), 0});
    return w.End();
}

// A keyed bone: a BONE chunk weighting `verts` fully, then rotations at frames 0..frames.
b3d::Writer& KeyedBone(b3d::Writer& w, std::initializer_list<int> verts, int frames) {
    w.Begin("BONE");
    for (int v : verts) w.Int(v).Float(1);
    w.End().Begin("KEYS").Int(4);
    for (int f = 0; f <= frames; ++f) w.Int(f).Floats({std::cos(0.1f * f), 0, std::sin(0.1f * f), 0});
    return w.End();
}

std::uint8_t Px(int x, int y, int c) { return static_cast<std::uint8_t>(x * 40 + y * 70 + c * 90); }

// w x h BMP of 1, 4, 8 (palette), 16, 24 or 32 bits per pixel, rows bottom-up (top-down when
// h < 0). Compression 3 adds 5-6-5 bit fields (16 bits only).
Bytes Bmp(int w, int h, int bpp, int compression = 0) {
    const int rows = h < 0 ? -h : h;
    const int row = (w * bpp + 31) / 32 * 4;
    const int palette = bpp <= 8 ? (1 << bpp) * 4 : 0;
    const int masks = compression == 3 ? 12 : 0;
    Bytes b = {'B', 'M'};
    Put32(b, 54 + masks + palette + row * rows), Put32(b, 0), Put32(b, 54 + masks + palette);
    Put32(b, 40), Put32(b, static_cast<unsigned>(w)), Put32(b, static_cast<unsigned>(h)), Put16(b, 1), Put16(b, bpp);
    Put32(b, compression), Put32(b, row * rows), Put32(b, 2835), Put32(b, 2835), Put32(b, 0), Put32(b, 0);
    if (masks) Put32(b, 0xF800), Put32(b, 0x07E0), Put32(b, 0x001F);
    for (int i = 0; i < palette / 4; ++i)
        b.insert(b.end(), {std::uint8_t(i * 7), std::uint8_t(255 - i), std::uint8_t(i * 3), 0});
    for (int y = 0; y < rows; ++y) {
        const std::size_t start = b.size();
        for (int i = 0; i < (w * bpp + 7) / 8; ++i) b.push_back(Px(i, y, 1));
        b.resize(start + row, 0);
    }
    return b;
}

// w x h BMP with the 12-byte (OS/2) header: 8 bits with a 3-byte palette, or 24 bits.
Bytes BmpOs2(int w, int h, int bpp) {
    const int row = (w * bpp + 31) / 32 * 4;
    const int palette = bpp == 8 ? 256 * 3 : 0;
    Bytes b = {'B', 'M'};
    Put32(b, 26 + palette + row * h), Put32(b, 0), Put32(b, 26 + palette);
    Put32(b, 12), Put16(b, w), Put16(b, h), Put16(b, 1), Put16(b, bpp);
    for (int i = 0; i < palette / 3; ++i)
        b.insert(b.end(), {std::uint8_t(i), std::uint8_t(i * 5), std::uint8_t(255 - i)});
    for (int y = 0; y < h; ++y) {
        const std::size_t start = b.size();
        for (int i = 0; i < w * bpp / 8; ++i) b.push_back(Px(i, y, 2));
        b.resize(start + row, 0);
    }
    return b;
}

// TGA of `type` (2 true colour, 3 grey, 1 colour-mapped; +8 run-length) with bpp bits; a
// colour map has four entries of map_bits (15, 16 or 24) bits.
Bytes Tga(int type, int w, int h, int bpp, int descriptor, int map_bits = 24) {
    const bool mapped = (type & 7) == 1;
    Bytes b = {3, std::uint8_t(mapped ? 1 : 0), std::uint8_t(type)};
    Put16(b, 0), Put16(b, mapped ? 4 : 0), b.push_back(mapped ? std::uint8_t(map_bits) : 0);
    Put16(b, 0), Put16(b, 0), Put16(b, w), Put16(b, h);
    b.push_back(std::uint8_t(bpp)), b.push_back(std::uint8_t(descriptor));
    b.insert(b.end(), {'i', 'd', '!'});
    if (mapped)
        for (int i = 0; i < 4; ++i) {
            if (map_bits == 24) b.insert(b.end(), {std::uint8_t(i * 60), std::uint8_t(200 - i * 40), 7});
            else Put16(b, 0x7C00u >> (i * 5) | 0x8000u);
        }
    const int bytes = (bpp + 7) / 8;
    if (type < 8) {
        for (int i = 0; i < w * h; ++i)
            for (int c = 0; c < bytes; ++c) b.push_back(mapped ? std::uint8_t(i % 4) : Px(i % w, i / w, c));
        return b;
    }
    // Alternating run and raw packets.
    for (int i = 0; i < w * h;) {
        const int n = std::min(w * h - i, (i / 3) % 2 ? 3 : 2);
        const bool run = (i / 5) % 2 == 0;
        b.push_back(std::uint8_t((run ? 0x80 : 0) | (n - 1)));
        for (int k = 0; k < (run ? 1 : n); ++k)
            for (int c = 0; c < bytes; ++c) b.push_back(mapped ? std::uint8_t((i + k) % 4) : Px(i + k, 0, c));
        i += n;
    }
    return b;
}

void PngWrite(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
void PngFlush(png_structp) {}

Bytes Png(int w, int h, int color, int depth, bool interlace, bool extras) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) std::exit(1);
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    png_set_IHDR(png, info, w, h, depth, color, interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (color == PNG_COLOR_TYPE_PALETTE) {
        png_color pal[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {10, 20, 30}};
        png_set_PLTE(png, info, pal, 4);
        if (extras) {
            png_byte alpha[2] = {0, 128};
            png_set_tRNS(png, info, alpha, 2, nullptr);
        }
    }
    if (extras) {
        png_text text{};
        text.compression = PNG_TEXT_COMPRESSION_NONE;
        text.key = const_cast<char*>("Comment");
        text.text = const_cast<char*>("seed");
        png_set_text(png, info, &text, 1);
        png_set_gAMA(png, info, 0.45);
    }
    png_write_info(png, info);
    const int channels = color == PNG_COLOR_TYPE_RGB ? 3 : color == PNG_COLOR_TYPE_RGBA ? 4
                       : color == PNG_COLOR_TYPE_GRAY_ALPHA ? 2 : 1;
    const std::size_t row_bytes = (static_cast<std::size_t>(w) * channels * depth + 7) / 8;
    std::vector<Bytes> rows(h, Bytes(row_bytes));
    std::vector<png_bytep> pointers;
    for (int y = 0; y < h; ++y) {
        for (std::size_t i = 0; i < row_bytes; ++i) {
            const std::uint8_t v = Px(static_cast<int>(i), y, 1);
            // Palette indices stay below the four entries.
            rows[y][i] = color != PNG_COLOR_TYPE_PALETTE ? v : depth == 8 ? v % 4 : v & 0x55;
        }
        pointers.push_back(rows[y].data());
    }
    png_write_image(png, pointers.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A JPEG of the corpus pattern with the given coding (quality 75).
Bytes Jpeg(int w, int h, int components, JpegOptions options) {
    options.quality = 75;
    return EncodeJpeg(w, h, components, [components](int x, int y, int c) { return Px(x * components + c, y, 2); },
                      options);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_fuzz_corpus <dir>\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path image = fs::path(argv[1]) / "image", stream = fs::path(argv[1]) / "stream",
                   texture = fs::path(argv[1]) / "texture";
    fs::create_directories(image);
    fs::create_directories(stream);
    fs::create_directories(texture);

    Save(image / "rgb24.bmp", Bmp(3, 2, 24));
    Save(image / "argb32-topdown.bmp", Bmp(2, -3, 32));
    Save(image / "palette8.bmp", Bmp(5, 2, 8));
    Save(image / "palette1.bmp", Bmp(13, 3, 1));
    Save(image / "palette4.bmp", Bmp(7, 3, 4));
    Save(image / "rgb555.bmp", Bmp(5, 3, 16));
    Save(image / "rgb565-bitfields.bmp", Bmp(5, -3, 16, 3));
    Save(image / "os2-rgb24.bmp", BmpOs2(3, 2, 24));
    Save(image / "os2-palette8.bmp", BmpOs2(5, 3, 8));
    Save(image / "rgb16.tga", Tga(2, 3, 2, 16, 0x20));
    Save(image / "rgb15-bottom.tga", Tga(2, 4, 3, 15, 0));
    Save(image / "mapped16.tga", Tga(1, 3, 3, 8, 0, 16));
    Save(image / "rle16.tga", Tga(10, 4, 3, 16, 0x20));
    Save(image / "rle-mapped15.tga", Tga(9, 5, 2, 8, 0, 15));
    Save(image / "rgb24.tga", Tga(2, 3, 2, 24, 0));
    Save(image / "rgba32-top.tga", Tga(2, 2, 2, 32, 0x28));
    Save(image / "grey8.tga", Tga(3, 4, 2, 8, 0x20));
    Save(image / "mapped8.tga", Tga(1, 3, 3, 8, 0));
    Save(image / "rle24.tga", Tga(10, 4, 3, 24, 0x20));
    Save(image / "rle32.tga", Tga(10, 3, 3, 32, 0x08));
    Save(image / "rle-grey.tga", Tga(11, 5, 2, 8, 0));
    Save(image / "rle-mapped.tga", Tga(9, 4, 2, 8, 0));
    Save(image / "grey.png", Png(3, 2, PNG_COLOR_TYPE_GRAY, 8, false, false));
    Save(image / "grey1.png", Png(9, 2, PNG_COLOR_TYPE_GRAY, 1, false, false));
    Save(image / "grey-alpha.png", Png(2, 2, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, true));
    Save(image / "rgb.png", Png(3, 3, PNG_COLOR_TYPE_RGB, 8, false, false));
    Save(image / "rgb16-interlaced.png", Png(9, 9, PNG_COLOR_TYPE_RGB, 16, true, false));
    Save(image / "rgba.png", Png(2, 3, PNG_COLOR_TYPE_RGBA, 8, false, true));
    Save(image / "palette.png", Png(4, 2, PNG_COLOR_TYPE_PALETTE, 8, false, false));
    Save(image / "palette2-trns.png", Png(7, 3, PNG_COLOR_TYPE_PALETTE, 2, true, true));
    Save(image / "rgb-interlaced.png", Png(10, 7, PNG_COLOR_TYPE_RGB, 8, true, false));
    Save(image / "rgba16.png", Png(3, 4, PNG_COLOR_TYPE_RGBA, 16, false, false));
    Save(image / "grey-alpha16-interlaced.png", Png(5, 5, PNG_COLOR_TYPE_GRAY_ALPHA, 16, true, false));
    Save(image / "grey4.png", Png(6, 3, PNG_COLOR_TYPE_GRAY, 4, false, false));
    Save(image / "rgb.jpg", Jpeg(16, 8, 3, {}));
    Save(image / "grey.jpg", Jpeg(9, 7, 1, {}));
    Save(image / "progressive.jpg", Jpeg(17, 9, 3, {.progressive = true}));
    Save(image / "arith.jpg", Jpeg(16, 8, 3, {.arithmetic = true}));
    Save(image / "arith-grey.jpg", Jpeg(9, 17, 1, {.arithmetic = true}));
    Save(image / "arith-progressive.jpg", Jpeg(17, 9, 3, {.arithmetic = true, .progressive = true}));
    Save(image / "arith-restarts.jpg", Jpeg(16, 48, 3, {.arithmetic = true, .restart_rows = 1}));
    Save(image / "restarts.jpg", Jpeg(16, 48, 3, {.restart_rows = 1}));

    // Inputs that once cost far more memory than their size: an arithmetic-coded 16384 x
    // 16384 JPEG ending after its header, a BMP of 0 bits per pixel, a PNG whose data stops.
    const Bytes arith16 = Jpeg(16, 16, 3, {.arithmetic = true});
    Save(image / "arith-header-only.jpg", JpegDataCut(JpegDeclaring(arith16, 16384, 16384), 0));
    Save(image / "zero-bits.bmp", BmpZeroBits(13772, 13772));
    Save(image / "short-data.png", PngWithData(16000, 16000, ZlibZerosStart(57)));

    // Texture inputs: any bytes are valid ones; these start fuzz_texture_prepare off with
    // pixels that are black now and then, for the mask.
    for (int k = 0; k < 6; ++k) {
        Bytes t = {std::uint8_t(k), std::uint8_t(5 + k), std::uint8_t(3 + k), std::uint8_t(k % 3), std::uint8_t(k % 2),
                   std::uint8_t(k * 5 % 16), std::uint8_t(k & 1)};
        for (int i = 0; i < 200; ++i) t.push_back(i % 7 == 0 ? 0 : Px(i, k, 0));
        t.insert(t.end(), {1, 2, 1, 2, 1, 3, 1, 5, 9, 17});
        Save(texture / ("t" + std::to_string(k)), t);
    }

    // Stream inputs: an op script over a file made from the front of the input (the layout
    // fuzz_stream reads); any bytes make a valid script, these only start it off.
    Bytes s1 = {16, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 16; ++i) s1.push_back(std::uint8_t(i * 17));
    s1.insert(s1.end(), {1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 3, 1, 0, 0, 2, 8, 0, 3, 4, 7, 200});
    Save(stream / "reads", s1);
    Bytes s2 = {'a', '\r', '\n', 'b', '\n', '\n', 'c', 8, 8, 8, 8, 0, 2, 1, 7, 1, 255, 255};
    Save(stream / "lines", s2);
    Save(stream / "empty", {});

    // Models: a triangle; nested nodes with textures, brushes, colours and two coordinate sets;
    // a small skinned grid; a skinned figure of 300 frames; keys past the frame count, a
    // key-only node and an unknown chunk; surfaces of two brushes over one large vertex block;
    // then shapes whose cost grows faster than their size once the fuzzer repeats their parts.
    const fs::path b3d_dir = fs::path(argv[1]) / "b3d";
    fs::create_directories(b3d_dir);
    Save(b3d_dir / "triangle.b3d", b3d::Triangle().bytes);
    {
        b3d::Writer w;
        w.Header().Begin("TEXS").Texture("a.png", 0x10009, 3, 0.5f, 0.5f, 2, 2, 1).Texture("../b.png").End();
        w.Begin("BRUS").Int(2).Brush("b", 0.5f, 1, 1, 1, 0, 1, 2, {0, 1}).Brush("c", 1, 1, 1, 0.5f, 0, 3, 0, {-1, 0}).End();
        w.Node("root", 1, 2, 3).Node("group", 0, 1, 0, 2, 2, 2, 0.7f, 0.7f, 0, 0).Node("leaf").Begin("MESH").Int(0);
        w.Begin("VRTS").Ints({3, 2, 2});
        for (int i = 0; i < 4; ++i) w.Floats({float(i), float(i & 1), 0, 0, 0, 1, 0.5f, 0.5f, 1, 1, 0, 1, 1, 0});
        w.End();
        w.Begin("TRIS").Int(0).Ints({0, 1, 2}).End().Begin("TRIS").Int(1).Ints({1, 3, 2}).End();
        w.End().End().End().End().End();
        Save(b3d_dir / "nested.b3d", w.bytes);
    }
    Save(b3d_dir / "skinned.b3d", b3d::SkinnedGrid(2, 2, 3).bytes);
    Save(b3d_dir / "figure.b3d", Figure(300).bytes);
    {
        b3d::Writer w;
        w.Header().Node("body").Begin("MESH").Int(-1);
        w.Begin("VRTS").Ints({0, 0, 0}).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).End();
        w.Begin("TRIS").Int(-1).Ints({0, 1, 2}).End().End().Anim(2);
        w.Node("bone").Begin("BONE").Int(0).Float(0.5f).Int(2).Float(1).End();
        w.Begin("KEYS").Int(7).Int(3).Floats({1, 2, 3, 1, 1, 1, 1, 0, 0, 0}).End();
        w.Node("keyed").Begin("KEYS").Int(1).Int(1).Floats({1, 1, 1}).End().End().End();
        w.Begin("XTRA").Str("TRIS").End().End().End();
        Save(b3d_dir / "keys.b3d", w.bytes);
    }
    {
        // 2048 vertices; surfaces of two brushes in turn: disjoint windows, one sharing a window
        // with the one before, one spanning the block; animated, one bone weighting a stripe.
        b3d::Writer w;
        w.Header().Begin("BRUS").Int(0).Brush("a", 1, 0, 0, 1, 0, 1, 0, {}).Brush("b", 0, 0, 1, 1, 0, 1, 0, {}).End();
        w.Node("block").Begin("MESH").Int(0).Begin("VRTS").Ints({0, 0, 0});
        for (int i = 0; i < 2048; ++i) w.Floats({float(i % 64), float(i / 64), 0});
        w.End();
        const int windows[][2] = {{0, 500}, {500, 1000}, {600, 900}, {1000, 2047}, {0, 2047}, {1500, 1600}};
        for (int s = 0; s < 6; ++s) {
            w.Begin("TRIS").Int(s % 2);
            for (int v = windows[s][0]; v + 2 <= windows[s][1]; v += 25) w.Ints({v, v + 1, v + 2});
            w.Ints({windows[s][0], windows[s][1], windows[s][1] - 1}).End();
        }
        w.End().Anim(4).Node("stripe").Begin("BONE");
        for (int v = 0; v < 2048; v += 64) w.Int(v).Float(1);
        w.End().Begin("KEYS").Int(1).Int(0).Floats({0, 0, 0}).Int(4).Floats({0, 1, 0}).End().End().End().End();
        Save(b3d_dir / "surfaces.b3d", w.bytes);
    }
    {
        // A 4 KB node name, then 200 empty BONE chunks: each bone takes a copy of the name.
        b3d::Writer w;
        w.Header().Node("body").Begin("MESH").Int(-1);
        Strip(w, 3).Begin("TRIS").Int(-1).Ints({0, 1, 2}).End().End();
        w.Node(std::string(4096, 'n'));
        for (int i = 0; i < 200; ++i) w.Begin("BONE").End();
        w.End().End().End();
        Save(b3d_dir / "long-name-bones.b3d", w.bytes);
    }
    {
        // A brush with a 3 KB name, then 150 one-triangle TRIS chunks of brushes 0 and -1 in
        // turn: each is a new surface, and every other one takes a copy of the brush.
        b3d::Writer w;
        w.Header().Begin("BRUS").Int(0).Brush(std::string(3000, 'b'), 1, 1, 1, 1, 0, 1, 0, {}).End();
        w.Node("body").Begin("MESH").Int(-1);
        Strip(w, 3);
        for (int i = 0; i < 150; ++i) w.Begin("TRIS").Int(i % 2 ? -1 : 0).Ints({0, 1, 2}).End();
        w.End().End().End();
        Save(b3d_dir / "long-brush-surfaces.b3d", w.bytes);
    }
    {
        // 300 (MESH, BONE) pairs under one node: each mesh's bone table is sized to the bones
        // read so far in the whole load.
        b3d::Writer w;
        w.Header().Node("root").Begin("MESH").Int(-1).End().Node("pairs");
        for (int i = 0; i < 300; ++i) w.Begin("MESH").Int(-1).End().Begin("BONE").End();
        w.End().End().End();
        Save(b3d_dir / "mesh-bone-pairs.b3d", w.bytes);
    }
    {
        // A skinned, animated mesh whose bone chain has a keyed node without mesh or bone in
        // its middle: hip > middle (KEYS only) > knee.
        b3d::Writer w;
        w.Header().Node("body").Begin("MESH").Int(-1);
        Strip(w, 6).Begin("TRIS").Int(-1).Ints({0, 1, 2, 3, 4, 5}).End().End().Anim(4);
        w.Node("hip");
        KeyedBone(w, {0, 1, 2}, 4);
        w.Node("middle", 0, 1, 0).Begin("KEYS").Int(1).Int(0).Floats({0, 1, 0}).Int(4).Floats({0, 1.5f, 0}).End();
        w.Node("knee", 0, 1, 0);
        KeyedBone(w, {3, 4, 5}, 4);
        w.End().End().End().End().End();
        Save(b3d_dir / "keyed-middle.b3d", w.bytes);
    }
    {
        // An animated mesh whose node closes before its skeleton: a second top-level node,
        // pelvis { lthigh { lknee }, rthigh { rknee } }, each bone keyed and weighting a vertex.
        b3d::Writer w;
        w.Header().Node("body").Begin("MESH").Int(-1);
        Strip(w, 5).Begin("TRIS").Int(-1).Ints({0, 1, 2, 2, 3, 4}).End().End().Anim(3).End();
        w.Node("pelvis");
        KeyedBone(w, {0}, 3);
        for (int side = 0; side < 2; ++side) {
            w.Node(side ? "rthigh" : "lthigh", side ? 0.5f : -0.5f, -1, 0);
            KeyedBone(w, {1 + 2 * side}, 3);
            w.Node(side ? "rknee" : "lknee", 0, -1, 0);
            KeyedBone(w, {2 + 2 * side}, 3);
            w.End().End();
        }
        w.End().End();
        Save(b3d_dir / "detached-skeleton.b3d", w.bytes);
    }
    {
        // 100 TRIS chunks over 64 vertices without normals, each followed by an empty TEXS
        // chunk: every TRIS chunk ends a run, finishing a surface and smoothing the mesh.
        b3d::Writer w;
        w.Header().Node("body").Begin("MESH").Int(-1);
        Strip(w, 64);
        for (int i = 0; i < 100; ++i) {
            const int v = i % 62;
            w.Begin("TRIS").Int(-1).Ints({v, v + 1, v + 2}).End().Begin("TEXS").End();
        }
        w.End().End().End();
        Save(b3d_dir / "tris-between-chunks.b3d", w.bytes);
    }
    {
        // 240 one-triangle surfaces of brushes 0 and 1 in turn, animated, then one BONE chunk of
        // 400 records: each weights its vertex in every surface that holds it.
        b3d::Writer w;
        w.Header().Begin("BRUS").Int(0).Brush("a", 1, 0, 0, 1, 0, 1, 0, {}).Brush("b", 0, 0, 1, 1, 0, 1, 0, {}).End();
        w.Node("body").Begin("MESH").Int(-1);
        Strip(w, 64);
        for (int i = 0; i < 240; ++i) {
            const int v = i % 62;
            w.Begin("TRIS").Int(i % 2).Ints({v, v + 1, v + 2}).End();
        }
        w.End().Anim(2).Node("bone").Begin("BONE");
        for (int i = 0; i < 400; ++i) w.Int(i * 7 % 64).Float(0.25f + 0.5f * float(i % 3) / 2);
        w.End().End().End().End();
        Save(b3d_dir / "bone-over-surfaces.b3d", w.bytes);
    }
    {
        // A TEXS chunk naming one image 150 times, each record with its own offset, and a
        // brush using the first and last of them on a triangle.
        b3d::Writer w;
        w.Header().Begin("TEXS");
        for (int i = 0; i < 150; ++i) w.Texture("skin.png", 1, 2, 0.01f * float(i), 0.5f - 0.005f * float(i));
        w.End().Begin("BRUS").Int(2).Brush("skin", 1, 1, 1, 1, 0, 1, 0, {0, 149}).End();
        w.Node("body").Begin("MESH").Int(0);
        Strip(w, 3).Begin("TRIS").Int(0).Ints({0, 1, 2}).End().End().End().End();
        Save(b3d_dir / "one-image-many-records.b3d", w.bytes);
    }
    // 600 vertices without normals, all but two within a micrometre of the origin, under two
    // triangles: every crowded position within the smoothing tolerance of the rest.
    Save(b3d_dir / "crowded-cluster.b3d", b3d::shapes::CrowdedCluster(600, 2).bytes);
    // Many records of one small image, each with its own offset, so that each is a texture of
    // its own: 200 cube maps of six 1 x 1 faces, and 300 plain 1 x 1 images; and 300 records of
    // the image cut short, which fails to read. The brush uses the first and the last.
    const struct {
        const char* file;
        const char* image;
        int flags, records;
    } records[] = {{"cube-map-records.b3d", "cube.png", 128 | 1, 200},
                   {"one-pixel-records.b3d", "one.png", 1, 300},
                   {"cut-image-records.b3d", "cut.png", 1, 300}};
    for (const auto& r : records) {
        b3d::Writer w;
        w.Header().Begin("TEXS");
        for (int i = 0; i < r.records; ++i) w.Texture(r.image, r.flags, 2, 0.001f * float(i));
        w.End().Begin("BRUS").Int(2).Brush("skin", 1, 1, 1, 1, 0, 1, 0, {0, r.records - 1}).End();
        w.Node("body").Begin("MESH").Int(0);
        Strip(w, 3).Begin("TRIS").Int(0).Ints({0, 1, 2}).End().End().End().End();
        Save(b3d_dir / r.file, w.bytes);
    }
    return 0;
}
