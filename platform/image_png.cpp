// PNG reading and writing through libpng. libpng reports errors by longjmp, so each stage that
// can fail runs in its own small function holding the setjmp and only trivial locals; C++
// objects are made between stages.

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "platform/file_replacement.h"
#include "platform/image_readers.h"

namespace kestrel {

namespace {

struct MemSource {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

[[noreturn]] void png_fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void png_quiet(png_structp, png_const_charp) {}

void png_read_mem(png_structp png, png_bytep out, std::size_t n) {
    auto* src = static_cast<MemSource*>(png_get_io_ptr(png));
    if (n > src->size - src->pos) png_error(png, "truncated");
    std::memcpy(out, src->data + src->pos, n);
    src->pos += n;
}

struct PngHeader {
    png_uint_32 width, height;
    int channels;
    int passes;  // 7 when interlaced, else 1
};

// Reads the chunks up to the image data and sets the transforms to 8-bit grey, RGB or RGBA
// (grey with alpha becomes RGBA, palettes and transparency keys are expanded).
bool png_stage_header(png_structp png, png_infop info, PngHeader* out) {
    if (setjmp(png_jmpbuf(png))) return false;
    // Text, profile and palette-suggestion chunks are skipped unread: a short file may declare
    // one of gigabytes.
    static const png_byte kSkipped[] = "tEXt\0zTXt\0iTXt\0iCCP\0sPLT\0eXIf";
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kSkipped, 6);
    png_set_user_limits(png, IMAGE_MAX_SIDE, IMAGE_MAX_SIDE);
    png_read_info(png, info);
    const int color = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    if (depth == 16) png_set_strip_16(png);
    if (color == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (color == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    const bool key = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (key) png_set_tRNS_to_alpha(png);
    if (color == PNG_COLOR_TYPE_GRAY_ALPHA || (color == PNG_COLOR_TYPE_GRAY && key)) png_set_gray_to_rgb(png);
    out->passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    out->width = png_get_image_width(png, info);
    out->height = png_get_image_height(png, info);
    out->channels = png_get_channels(png, info);
    return true;
}

// The first row (of the first pass, when interlaced) into `row`.
bool png_stage_first_row(png_structp png, png_bytep row) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_row(png, row, nullptr);
    return true;
}

// Every other row of every pass into the image, then the chunks after the image data. An
// interlaced pass writes only its own pixels into a row, so rows build up over the passes.
bool png_stage_rows(png_structp png, TPixmap* out, int passes) {
    if (setjmp(png_jmpbuf(png))) return false;
    for (int pass = 0; pass < passes; ++pass)
        for (int y = pass == 0 ? 1 : 0; y < out->height; ++y) png_read_row(png, out->RowAddress(y), nullptr);
    png_read_end(png, nullptr);
    return true;
}

bool png_stage_write(png_structp png, png_infop info, std::FILE* f, const TPixmap* p, png_bytep row,
                     int level) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_init_io(png, f);
    png_set_compression_level(png, level);
    // Row filters only pay off when deflate works on them.
    if (level == 0) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, static_cast<png_uint_32>(p->width), static_cast<png_uint_32>(p->height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < p->height; ++y) {
        if (p->format == PF_RGB888) {
            png_write_row(png, p->RowAddress(y));
            continue;
        }
        png_bytep d = row;
        for (int x = 0; x < p->width; ++x, d += 3) {
            const std::uint32_t argb = p->ReadPixel(x, y);
            d[0] = static_cast<png_byte>(argb >> 16);
            d[1] = static_cast<png_byte>(argb >> 8);
            d[2] = static_cast<png_byte>(argb);
        }
        png_write_row(png, row);
    }
    png_write_end(png, nullptr);
    return true;
}

std::uint32_t be32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// True when a file of `size` bytes can hold the image data its header declares: deflate
// expands at most 1032:1, and the data is at least one filter byte and the packed samples
// per row (interlacing only adds to it).
bool png_long_enough(const std::uint8_t* data, std::size_t size) {
    const unsigned long long width = be32(data + 16), height = be32(data + 20);
    const unsigned depth = data[24], color = data[25];
    const unsigned channels = color == 2 ? 3 : color == 4 ? 2 : color == 6 ? 4 : 1;
    const unsigned long long row = (width * channels * depth + 7) / 8 + 1;
    return static_cast<unsigned long long>(size) * 1032 >= row * height;
}

}  // namespace

PixmapPtr image_read_png(const std::uint8_t* data, std::size_t size) {
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) return nullptr;
    if (size >= 26 && std::memcmp(data + 12, "IHDR", 4) == 0) {
        // The size is checked here, where it can be reported; libpng's own limit is the same.
        if (!image_size_allowed(be32(data + 16), be32(data + 20), "PNG")) return nullptr;
        if (!png_long_enough(data, size)) return nullptr;  // too short to hold its own image
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, png_fail, png_quiet);
    if (!png) return nullptr;
    png_infop info = png_create_info_struct(png);
    MemSource src{data, size, 0};
    PixmapPtr out;
    PngHeader hdr{};
    if (info) {
        png_set_read_fn(png, &src, png_read_mem);
        if (png_stage_header(png, info, &hdr)) {
            const int format = hdr.channels == 1 ? PF_I8
                             : hdr.channels == 3 ? PF_RGB888
                             : hdr.channels == 4 ? PF_RGBA8888 : 0;
            // The image is only taken once its first row has decoded: a file whose data is
            // broken from the start costs one row.
            const std::size_t row_bytes = static_cast<std::size_t>(hdr.width) * hdr.channels;
            std::unique_ptr<png_byte[]> first(format && image_size_allowed(hdr.width, hdr.height, "PNG")
                                                  ? new (std::nothrow) png_byte[row_bytes]()
                                                  : nullptr);
            if (first && png_stage_first_row(png, first.get()))
                out = image_pixmap_create(static_cast<int>(hdr.width), static_cast<int>(hdr.height), format, "PNG");
            if (out) {  // every row is written by the decoder or the image is dropped
                std::memcpy(out->RowAddress(0), first.get(), row_bytes);
                if (!png_stage_rows(png, out.get(), hdr.passes)) out.reset();
            }
        }
    }
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    return out;
}

bool pixmap_save_png(const TPixmap& p, const std::string& path, int compression) {
    if (p.width <= 0 || p.height <= 0 || !p.pixels || p.BytesPerPixel() == 0) return false;
    if (compression < 0) compression = 0;
    if (compression > 9) compression = 9;
    std::unique_ptr<png_byte[]> row(new (std::nothrow) png_byte[static_cast<std::size_t>(p.width) * 3]);
    if (!row) {
        errno = ENOMEM;
        return false;
    }
    // The old file stays whole until the new one is: it is replaced in one rename at the end.
    FileReplacement out(path);
    if (!out.File()) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_fail, png_quiet);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    const bool written = info && png_stage_write(png, info, out.File(), &p, row.get(), compression);
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    return written && out.Commit();
}

}  // namespace kestrel
