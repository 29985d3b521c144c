#include "platform/pixmap.h"

#include <cassert>
#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "platform/image_readers.h"

namespace kestrel {

namespace {

// Per-format pixel access, resolved at compile time so row loops carry no format switch.
template <int F>
inline std::uint32_t px_load(const std::uint8_t* p) {
    if constexpr (F == PF_I8) {
        const std::uint32_t g = p[0];
        return 0xFF000000u | (g << 16) | (g << 8) | g;
    } else if constexpr (F == PF_A8) {
        return (std::uint32_t{p[0]} << 24) | 0x00FFFFFFu;
    } else if constexpr (F == PF_BGR888) {
        return 0xFF000000u | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
    } else if constexpr (F == PF_RGB888) {
        return 0xFF000000u | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    } else if constexpr (F == PF_BGRA8888) {
        return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
    } else {
        return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    }
}

template <int F>
inline void px_store(std::uint8_t* p, std::uint32_t argb) {
    const std::uint8_t a = argb >> 24, r = argb >> 16, g = argb >> 8, b = argb;
    if constexpr (F == PF_I8) {
        p[0] = static_cast<std::uint8_t>((r + g + b) / 3);
    } else if constexpr (F == PF_A8) {
        p[0] = a;
    } else if constexpr (F == PF_BGR888) {
        p[0] = b, p[1] = g, p[2] = r;
    } else if constexpr (F == PF_RGB888) {
        p[0] = r, p[1] = g, p[2] = b;
    } else if constexpr (F == PF_BGRA8888) {
        p[0] = b, p[1] = g, p[2] = r, p[3] = a;
    } else {
        p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    }
}

template <int S, int D>
void convert_rows(const TPixmap& src, TPixmap& dst) {
    constexpr int sb = S == PF_I8 || S == PF_A8 ? 1 : (S == PF_BGR888 || S == PF_RGB888 ? 3 : 4);
    constexpr int db = D == PF_I8 || D == PF_A8 ? 1 : (D == PF_BGR888 || D == PF_RGB888 ? 3 : 4);
    for (int y = 0; y < src.height; ++y) {
        const std::uint8_t* s = src.RowAddress(y);
        std::uint8_t* d = dst.RowAddress(y);
        if constexpr (S == PF_RGB888 && D == PF_RGBA8888) {
            // The bytes in order plus an opaque alpha: the common case of a texture upload.
            for (int x = 0; x < src.width; ++x, s += 3, d += 4) d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = 255;
        } else {
            for (int x = 0; x < src.width; ++x, s += sb, d += db) px_store<D>(d, px_load<S>(s));
        }
    }
}

using ConvertFn = void (*)(const TPixmap&, TPixmap&);

template <int S>
ConvertFn converter_to(int dst) {
    switch (dst) {
        case PF_I8: return &convert_rows<S, PF_I8>;
        case PF_A8: return &convert_rows<S, PF_A8>;
        case PF_BGR888: return &convert_rows<S, PF_BGR888>;
        case PF_RGB888: return &convert_rows<S, PF_RGB888>;
        case PF_BGRA8888: return &convert_rows<S, PF_BGRA8888>;
        case PF_RGBA8888: return &convert_rows<S, PF_RGBA8888>;
        default: return nullptr;
    }
}

ConvertFn converter(int src, int dst) {
    switch (src) {
        case PF_I8: return converter_to<PF_I8>(dst);
        case PF_A8: return converter_to<PF_A8>(dst);
        case PF_BGR888: return converter_to<PF_BGR888>(dst);
        case PF_RGB888: return converter_to<PF_RGB888>(dst);
        case PF_BGRA8888: return converter_to<PF_BGRA8888>(dst);
        case PF_RGBA8888: return converter_to<PF_RGBA8888>(dst);
        default: return nullptr;
    }
}

// Bilinear resampling with pixel centres aligned (source coordinate (x + 0.5) * sw / dw - 0.5,
// clamped to the edge), so halving averages 2x2 blocks exactly. Every format stores one byte
// per channel, so channels are filtered as raw bytes. Weights are 11-bit fixed point.
constexpr int kWeightBits = 11;
constexpr std::uint32_t kOne = 1u << kWeightBits;

struct Tap {
    int i0, i1;          // source indices (bytes for columns, rows for rows)
    std::uint32_t w;     // weight of i1, 0..kOne
};

std::vector<Tap> make_taps(int src_len, int dst_len, int stride) {
    std::vector<Tap> taps(static_cast<std::size_t>(dst_len));
    const double scale = static_cast<double>(src_len) / dst_len;
    for (int i = 0; i < dst_len; ++i) {
        double s = (i + 0.5) * scale - 0.5;
        if (s < 0) s = 0;
        if (s > src_len - 1) s = src_len - 1;
        const int i0 = static_cast<int>(s);
        const int i1 = i0 + 1 < src_len ? i0 + 1 : i0;
        const auto w = static_cast<std::uint32_t>((s - i0) * kOne + 0.5);
        taps[static_cast<std::size_t>(i)] = {i0 * stride, i1 * stride, w};
    }
    return taps;
}

template <int C>
void resize_rows(const TPixmap& src, TPixmap& dst) {
    const std::vector<Tap> cols = make_taps(src.width, dst.width, C);
    const std::vector<Tap> rows = make_taps(src.height, dst.height, 1);
    for (int y = 0; y < dst.height; ++y) {
        const Tap& ry = rows[static_cast<std::size_t>(y)];
        const std::uint8_t* top = src.RowAddress(ry.i0);
        const std::uint8_t* bot = src.RowAddress(ry.i1);
        const std::uint32_t wy1 = ry.w, wy0 = kOne - ry.w;
        std::uint8_t* d = dst.RowAddress(y);
        for (const Tap& cx : cols) {
            const std::uint32_t wx1 = cx.w, wx0 = kOne - cx.w;
            for (int c = 0; c < C; ++c) {
                const std::uint32_t t = top[cx.i0 + c] * wx0 + top[cx.i1 + c] * wx1;
                const std::uint32_t b = bot[cx.i0 + c] * wx0 + bot[cx.i1 + c] * wx1;
                *d++ = static_cast<std::uint8_t>((t * wy0 + b * wy1 + (1u << (2 * kWeightBits - 1))) >>
                                                 (2 * kWeightBits));
            }
        }
    }
}

// Each side either halved exactly or kept: every pixel is the rounded mean of its 2 x 2
// block, a kept side counting its one pixel twice. This is what resize_rows gives for these
// sizes (weights 1/2 and 1/2, or 1 and 0), without the weights.
template <int C>
void halve_rows(const TPixmap& src, TPixmap& dst) {
    const int step_x = dst.width == src.width ? 0 : C;  // byte step to the block's second column
    const bool keep_rows = dst.height == src.height;
    for (int y = 0; y < dst.height; ++y) {
        const std::uint8_t* top = src.RowAddress(keep_rows ? y : 2 * y);
        const std::uint8_t* bot = keep_rows ? top : top + src.pitch;
        std::uint8_t* d = dst.RowAddress(y);
        const int x_step = step_x ? 2 * C : C;
        for (int x = 0; x < dst.width; ++x, top += x_step, bot += x_step, d += C) {
            for (int c = 0; c < C; ++c)
                d[c] = static_cast<std::uint8_t>((top[c] + top[c + step_x] + bot[c] + bot[c + step_x] + 2) >> 2);
        }
    }
}

// True when each side of the resize is halved exactly or kept.
bool is_halving(const TPixmap& src, int width, int height) {
    return (width == src.width || src.width == 2 * width) && (height == src.height || src.height == 2 * height);
}

}  // namespace

int pixmap_bytes_per_pixel(int format) {
    switch (format) {
        case PF_I8:
        case PF_A8: return 1;
        case PF_BGR888:
        case PF_RGB888: return 3;
        case PF_BGRA8888:
        case PF_RGBA8888: return 4;
        default: return 0;
    }
}

std::uint32_t TPixmap::ReadPixel(int x, int y) const {
    assert(x >= 0 && x < width && y >= 0 && y < height && "TPixmap::ReadPixel: outside the pixmap");
    const std::uint8_t* p = RowAddress(y);
    switch (format) {
        case PF_I8: return px_load<PF_I8>(p + x);
        case PF_A8: return px_load<PF_A8>(p + x);
        case PF_BGR888: return px_load<PF_BGR888>(p + x * 3);
        case PF_RGB888: return px_load<PF_RGB888>(p + x * 3);
        case PF_BGRA8888: return px_load<PF_BGRA8888>(p + x * 4);
        case PF_RGBA8888: return px_load<PF_RGBA8888>(p + x * 4);
        default: return 0;
    }
}

void TPixmap::WritePixel(int x, int y, std::uint32_t argb) {
    assert(x >= 0 && x < width && y >= 0 && y < height && "TPixmap::WritePixel: outside the pixmap");
    std::uint8_t* p = RowAddress(y);
    switch (format) {
        case PF_I8: px_store<PF_I8>(p + x, argb); break;
        case PF_A8: px_store<PF_A8>(p + x, argb); break;
        case PF_BGR888: px_store<PF_BGR888>(p + x * 3, argb); break;
        case PF_RGB888: px_store<PF_RGB888>(p + x * 3, argb); break;
        case PF_BGRA8888: px_store<PF_BGRA8888>(p + x * 4, argb); break;
        case PF_RGBA8888: px_store<PF_RGBA8888>(p + x * 4, argb); break;
        default: break;
    }
}

std::shared_ptr<TPixmap> TPixmap::Copy() const {
    PixmapPtr out = pixmap_create_unfilled(width, height, format);
    if (!out) return out;
    const std::size_t row_bytes = static_cast<std::size_t>(width) * BytesPerPixel();
    for (int y = 0; y < height; ++y) std::memcpy(out->RowAddress(y), RowAddress(y), row_bytes);
    return out;
}

std::shared_ptr<TPixmap> TPixmap::Convert(int to_format) const {
    if (to_format == format) return Copy();
    ConvertFn fn = converter(format, to_format);
    if (!fn) return nullptr;
    PixmapPtr out = pixmap_create_unfilled(width, height, to_format);  // every pixel is written
    if (out) fn(*this, *out);
    return out;
}

std::shared_ptr<TPixmap> TPixmap::Window(int x, int y, int w, int h) const {
    long long x0 = x, y0 = y, x1 = static_cast<long long>(x) + w, y1 = static_cast<long long>(y) + h;
    if (x0 < 0) x0 = 0;
    if (y0 < 0) y0 = 0;
    if (x1 > width) x1 = width;
    if (y1 > height) y1 = height;
    if (x1 <= x0 || y1 <= y0) return nullptr;  // nothing of the rectangle lies inside
    auto out = std::make_shared<TPixmap>();
    out->width = static_cast<int>(x1 - x0);
    out->height = static_cast<int>(y1 - y0);
    out->pitch = pitch;
    out->format = format;
    out->memory = memory;
    out->pixels = RowAddress(static_cast<int>(y0)) + x0 * BytesPerPixel();
    return out;
}

namespace {

PixmapPtr create(int width, int height, int format, int align, bool zero_fill) {
    const int bpp = pixmap_bytes_per_pixel(format);
    if (width <= 0 || height <= 0 || bpp == 0) return nullptr;
    if (align < 1) align = 1;
    const long long row = static_cast<long long>(width) * bpp;
    const long long pitch = (row + align - 1) / align * align;
    const long long bytes = pitch * height;
    if (bytes > INT_MAX) return nullptr;  // pitch and offsets are ints
    // Pixel memory comes from a non-throwing allocation: an image too large for the machine
    // is a null result like any other that cannot be made.
    const auto n = static_cast<std::size_t>(bytes);
    std::uint8_t* raw = zero_fill ? new (std::nothrow) std::uint8_t[n]() : new (std::nothrow) std::uint8_t[n];
    if (!raw) return nullptr;
    try {
        std::shared_ptr<std::uint8_t[]> memory(raw);  // frees raw itself if it throws
        auto p = std::make_shared<TPixmap>();
        p->width = width;
        p->height = height;
        p->pitch = static_cast<int>(pitch);
        p->format = format;
        if (!zero_fill && pitch > row)
            for (int y = 0; y < height; ++y) std::memset(raw + y * pitch + row, 0, pitch - row);
        p->memory = std::move(memory);
        p->pixels = raw;
        return p;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

PixmapPtr pixmap_create(int width, int height, int format, int align) {
    return create(width, height, format, align, true);
}

PixmapPtr pixmap_create_unfilled(int width, int height, int format) {
    return create(width, height, format, 4, false);
}

std::uint32_t pixmap_read_pixel(const TPixmap& p, int x, int y) { return p.ReadPixel(x, y); }
void pixmap_write_pixel(TPixmap& p, int x, int y, std::uint32_t argb) { p.WritePixel(x, y, argb); }
PixmapPtr pixmap_copy(const TPixmap& p) { return p.Copy(); }
PixmapPtr pixmap_convert(const TPixmap& p, int format) { return p.Convert(format); }
PixmapPtr pixmap_window(const TPixmap& p, int x, int y, int w, int h) { return p.Window(x, y, w, h); }

bool pixmap_mask_in_place(TPixmap& p, int r, int g, int b) {
    if (p.format != PF_RGBA8888) return false;
    const std::uint32_t key = (static_cast<std::uint32_t>(r & 255) << 16) |
                              (static_cast<std::uint32_t>(g & 255) << 8) | static_cast<std::uint32_t>(b & 255);
    auto has_key_colour = [&](const std::uint8_t* s) {
        return ((std::uint32_t{s[0]} << 16) | (std::uint32_t{s[1]} << 8) | s[2]) == key;
    };
    // Pixels are done in row order, so of a pixel's neighbours those before it are done
    // already: a done key pixel has alpha 0 (its colour may have changed) and every other
    // done pixel alpha 255 with its colour kept. Pixels after it are untouched.
    const int w = p.width, h = p.height;
    for (int y = 0; y < h; ++y) {
        std::uint8_t* d = p.RowAddress(y);
        for (int x = 0; x < w; ++x, d += 4) {
            if (!has_key_colour(d)) {
                d[3] = 255;
                continue;
            }
            // Average of the 8-neighbours that are not the key colour; the key colour if none.
            unsigned sr = 0, sg = 0, sb = 0, n = 0;
            for (int ny = y - 1; ny <= y + 1; ++ny) {
                if (ny < 0 || ny >= h) continue;
                const std::uint8_t* row = p.RowAddress(ny);
                for (int nx = x - 1; nx <= x + 1; ++nx) {
                    if (nx < 0 || nx >= w || (nx == x && ny == y)) continue;
                    const std::uint8_t* q = row + nx * 4;
                    const bool done = ny < y || (ny == y && nx < x);
                    if (done ? q[3] == 0 : has_key_colour(q)) continue;
                    sr += q[0], sg += q[1], sb += q[2], ++n;
                }
            }
            if (n) {
                d[0] = static_cast<std::uint8_t>(sr / n);
                d[1] = static_cast<std::uint8_t>(sg / n);
                d[2] = static_cast<std::uint8_t>(sb / n);
            }
            d[3] = 0;
        }
    }
    return true;
}

PixmapPtr pixmap_mask(const TPixmap& p, int r, int g, int b) {
    PixmapPtr out = p.Convert(PF_RGBA8888);  // a copy when it is RGBA8888 already
    if (out) pixmap_mask_in_place(*out, r, g, b);
    return out;
}

PixmapPtr pixmap_resize(const TPixmap& p, int width, int height) {
    PixmapPtr out = pixmap_create_unfilled(width, height, p.format);  // every pixel is written
    if (!out || p.width <= 0 || p.height <= 0) return nullptr;
    const bool halving = is_halving(p, width, height);
    try {
        switch (p.BytesPerPixel()) {
            case 1: halving ? halve_rows<1>(p, *out) : resize_rows<1>(p, *out); break;
            case 3: halving ? halve_rows<3>(p, *out) : resize_rows<3>(p, *out); break;
            default: halving ? halve_rows<4>(p, *out) : resize_rows<4>(p, *out); break;
        }
    } catch (const std::bad_alloc&) {
        return nullptr;  // no memory for the filter taps
    }
    return out;
}

}  // namespace kestrel
