// TGA and BMP reading through stb_image, fed from memory by callbacks that notice when the
// decoder asks for bytes past the end (stb_image itself fills missing data with zeros).

#include <algorithm>
#include <cstring>
#include <new>

namespace {

// stb_image allocates through the C++ allocator like the rest of the image code, so that its
// images can be handed on to a pixmap. It only ever grows a buffer in the readers left out.
[[maybe_unused]] void* stb_realloc_sized(void* p, std::size_t old_size, std::size_t new_size) {
    void* q = ::operator new(new_size, std::nothrow);
    if (q && p) std::memcpy(q, p, std::min(old_size, new_size));
    if (q) ::operator delete(p);
    return q;
}

}  // namespace

#define STBI_MALLOC(size) ::operator new(size, std::nothrow)
#define STBI_FREE(p) ::operator delete(p)
#define STBI_REALLOC_SIZED(p, old_size, new_size) stb_realloc_sized(p, old_size, new_size)
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wstringop-overflow"  // GCC 12 at -O3 misreads the format conversion loops
#endif
#include <stb_image.h>
#pragma GCC diagnostic pop

#include <memory>

#include "platform/image_readers.h"

namespace kestrel {

namespace {

struct StbSource {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
    bool overrun;  // the decoder wanted bytes after the end
};

int stb_read(void* user, char* out, int n) {
    auto* s = static_cast<StbSource*>(user);
    if (s->pos >= s->size) {
        s->overrun = true;
        return 0;
    }
    const std::size_t k = std::min(static_cast<std::size_t>(n), s->size - s->pos);
    std::memcpy(out, s->data + s->pos, k);
    s->pos += k;
    return static_cast<int>(k);
}

void stb_skip(void* user, int n) {
    auto* s = static_cast<StbSource*>(user);
    if (n < 0) {
        const std::size_t back = static_cast<std::size_t>(-static_cast<long long>(n));
        s->pos = back > s->pos ? 0 : s->pos - back;
    } else if (static_cast<std::size_t>(n) > s->size - s->pos) {
        s->overrun = true;
        s->pos = s->size;
    } else {
        s->pos += static_cast<std::size_t>(n);
    }
}

int stb_eof(void* user) {
    auto* s = static_cast<StbSource*>(user);
    return s->pos >= s->size;
}

bool is_bmp(const std::uint8_t* data, std::size_t size) { return size >= 2 && data[0] == 'B' && data[1] == 'M'; }

unsigned le16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }

std::uint32_t le32(const std::uint8_t* p) { return le16(p) | static_cast<std::uint32_t>(le16(p + 2)) << 16; }

// Plausibility checks against the file's length, made before stb_image allocates the whole
// image. Uncompressed TGA rows are read in blocks whose shortfall stb_image ignores, so their
// size is checked exactly: header, id, colour map and width * height pixels. Run-length data
// needs at least one byte per 128 pixels (one packet header).
bool tga_long_enough(const std::uint8_t* d, std::size_t size) {
    if (size < 18) return false;
    const unsigned type = d[2];
    const unsigned long long map = d[1] ? static_cast<unsigned long long>(le16(d + 5)) * ((d[7] + 7u) / 8u) : 0;
    const unsigned long long pixels = static_cast<unsigned long long>(le16(d + 12)) * le16(d + 14);
    const unsigned long long head = 18ull + d[0] + map;
    if (type == 1 || type == 2 || type == 3) return size >= head + pixels * ((d[16] + 7u) / 8u);
    if (type == 9 || type == 10 || type == 11) return size >= head + (pixels + 127) / 128;
    return true;  // not a type stb_image reads
}

// BMP pixel rows (stb_image reads no run-length BMP) padded to 4 bytes, after the file header
// and the info header. Only the format's bit depths count: with any other (0 above all, whose
// rows would take no bytes) the file is refused before stb_image takes the image's memory.
bool bmp_long_enough(const std::uint8_t* d, std::size_t size, int width, int height) {
    if (size < 18) return false;
    const std::uint32_t header = le32(d + 14);
    const std::size_t bpp_at = header == 12 ? 24 : 28;
    if (size < bpp_at + 2) return false;
    const unsigned long long bpp = le16(d + bpp_at);
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return false;
    const unsigned long long row = (static_cast<unsigned long long>(width) * bpp + 31) / 32 * 4;
    return size >= 14ull + header + row * static_cast<unsigned long long>(height);
}

PixmapPtr read_stb(const std::uint8_t* data, std::size_t size, bool bmp) {
    StbSource src{data, size, 0, false};
    const stbi_io_callbacks io{stb_read, stb_skip, stb_eof};
    int w = 0, h = 0, n = 0;
    // The header alone first: the size is checked before stb_image allocates the image.
    if (!stbi_info_from_callbacks(&io, &src, &w, &h, &n) || src.overrun) return nullptr;
    // The header reports the height of a BMP stored top-down negated.
    const long long height = bmp && h < 0 ? -static_cast<long long>(h) : h;
    if (!image_size_allowed(w, height, bmp ? "BMP" : "TGA")) return nullptr;
    if (bmp ? !bmp_long_enough(data, size, w, static_cast<int>(height)) : !tga_long_enough(data, size))
        return nullptr;
    src = StbSource{data, size, 0, false};
    stbi_uc* px = stbi_load_from_callbacks(&io, &src, &w, &h, &n, 0);
    if (!px) {
        const char* why = stbi_failure_reason();
        if (why && std::strcmp(why, "outofmem") == 0) image_log_no_memory(w, h, bmp ? "BMP" : "TGA");
        return nullptr;
    }
    std::unique_ptr<stbi_uc, void (*)(stbi_uc*)> image(px, [](stbi_uc* p) { stbi_image_free(p); });
    if (src.overrun || n < 1 || n > 4) return nullptr;  // read past the end: not the file's own pixels
    if (n == 2) {  // grey + alpha widens to RGBA
        PixmapPtr out = image_pixmap_create(w, h, PF_RGBA8888, bmp ? "BMP" : "TGA");
        if (!out) return nullptr;
        const stbi_uc* s = px;
        for (int y = 0; y < h; ++y) {
            std::uint8_t* d = out->RowAddress(y);
            for (int x = 0; x < w; ++x, s += 2, d += 4) d[0] = d[1] = d[2] = s[0], d[3] = s[1];
        }
        return out;
    }
    // Other layouts are the pixmap's own: the decoded rows are handed on, not copied.
    try {
        auto out = std::make_shared<TPixmap>();
        out->width = w;
        out->height = h;
        out->pitch = w * n;
        out->format = n == 1 ? PF_I8 : n == 3 ? PF_RGB888 : PF_RGBA8888;
        out->pixels = px;
        // Should the shared owner fail to be made, it frees the rows itself.
        out->memory = std::shared_ptr<std::uint8_t[]>(image.release(), [](std::uint8_t* p) { stbi_image_free(p); });
        return out;
    } catch (const std::bad_alloc&) {
        image_log_no_memory(w, h, bmp ? "BMP" : "TGA");
        return nullptr;
    }
}

}  // namespace

PixmapPtr image_read_tga(const std::uint8_t* data, std::size_t size) {
    if (is_bmp(data, size)) return nullptr;
    return read_stb(data, size, false);
}

PixmapPtr image_read_bmp(const std::uint8_t* data, std::size_t size) {
    if (!is_bmp(data, size)) return nullptr;
    return read_stb(data, size, true);
}

}  // namespace kestrel
