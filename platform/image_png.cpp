// PNG reading and writing through libpng. libpng reports errors by longjmp, so each stage that
// can fail runs in its own small function holding the setjmp and only trivial locals; C++
// objects are made between stages.

#include <png.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <vector>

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
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    out->width = png_get_image_width(png, info);
    out->height = png_get_image_height(png, info);
    out->channels = png_get_channels(png, info);
    return true;
}

bool png_stage_rows(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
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

}  // namespace

PixmapPtr image_read_png(const std::uint8_t* data, std::size_t size) {
    if (size < 8 || png_sig_cmp(data, 0, 8) != 0) return nullptr;
    // The size is checked here, where it can be reported; libpng's own limit is the same.
    if (size >= 24 && std::memcmp(data + 12, "IHDR", 4) == 0 &&
        !image_size_allowed(be32(data + 16), be32(data + 20), "PNG"))
        return nullptr;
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
            if (format && image_size_allowed(hdr.width, hdr.height, "PNG"))
                out = pixmap_create_unfilled(static_cast<int>(hdr.width), static_cast<int>(hdr.height), format);
            if (out) {  // every row is written by the decoder or the image is dropped
                std::vector<png_bytep> rows(hdr.height);
                for (png_uint_32 y = 0; y < hdr.height; ++y) rows[y] = out->RowAddress(static_cast<int>(y));
                if (!png_stage_rows(png, rows.data())) out.reset();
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
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    struct stat st {};
    const bool regular = fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
    std::vector<png_byte> row(static_cast<std::size_t>(p.width) * 3);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, png_fail, png_quiet);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = info && png_stage_write(png, info, f, &p, row.data(), compression);
    if (png) png_destroy_write_struct(&png, info ? &info : nullptr);
    ok = ok && std::fflush(f) == 0 && !std::ferror(f);
    ok = std::fclose(f) == 0 && ok;
    if (!ok && regular) std::remove(path.c_str());  // leave no partial file behind
    return ok;
}

}  // namespace kestrel
