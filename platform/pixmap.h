#pragma once
// Images in memory: width, height, row pitch in bytes and pixel format.

#include <cstdint>
#include <memory>
#include <string>

namespace kestrel {

// Pixel formats. Pixels are read and written as 0xAARRGGBB whatever the format:
// formats without alpha read alpha 255 and drop it on write; I8 reads as grey (and stores the
// mean of red, green and blue), A8 reads as white.
enum PixmapFormat : int {
    PF_I8 = 1,
    PF_A8 = 2,
    PF_BGR888 = 3,
    PF_RGB888 = 4,
    PF_BGRA8888 = 5,
    PF_RGBA8888 = 6,
};

// Bytes per pixel of a format; 0 for an unknown format.
int pixmap_bytes_per_pixel(int format);

// TPixmap: a view of pixel memory. `memory` keeps the bytes alive; a window made by
// Window() shares its parent's memory and pitch. Byte order in memory follows the format
// name (RGBA8888: R, G, B, A at increasing addresses).
class TPixmap {
public:
    int width = 0;
    int height = 0;
    int pitch = 0;   // bytes from one row to the next
    int format = 0;  // PixmapFormat
    std::uint8_t* pixels = nullptr;  // address of row 0, column 0
    std::shared_ptr<std::uint8_t[]> memory;

    std::uint8_t* RowAddress(int y) const { return pixels + static_cast<std::ptrdiff_t>(y) * pitch; }
    int BytesPerPixel() const { return pixmap_bytes_per_pixel(format); }

    // 0xAARRGGBB of pixel (x, y); the caller keeps x, y inside the pixmap.
    std::uint32_t ReadPixel(int x, int y) const;
    void WritePixel(int x, int y, std::uint32_t argb);

    // A new pixmap with its own memory and the same content and format.
    std::shared_ptr<TPixmap> Copy() const;
    // A new pixmap in `format` (a copy when the format is already that).
    std::shared_ptr<TPixmap> Convert(int format) const;
    // A pixmap sharing this one's memory and pitch for the rectangle (x, y, w, h),
    // clipped to this pixmap; null when nothing is left.
    std::shared_ptr<TPixmap> Window(int x, int y, int w, int h) const;
};

using PixmapPtr = std::shared_ptr<TPixmap>;

// A new zero-filled pixmap; rows padded to a multiple of `align` bytes (1, 2, 4, 8, ...).
// Null for a non-positive size, an unknown format, more than 2 GiB of pixels, or memory that
// cannot be had. Every operation below that makes a pixmap is null in those cases too.
PixmapPtr pixmap_create(int width, int height, int format, int align = 4);
std::uint32_t pixmap_read_pixel(const TPixmap& p, int x, int y);
void pixmap_write_pixel(TPixmap& p, int x, int y, std::uint32_t argb);
PixmapPtr pixmap_copy(const TPixmap& p);
PixmapPtr pixmap_convert(const TPixmap& p, int format);
PixmapPtr pixmap_window(const TPixmap& p, int x, int y, int w, int h);
// A new RGBA8888 pixmap: pixels of exactly (r, g, b) get alpha 0 and the average colour of
// their 8 neighbours that are not of that colour (the colour stays when there are none);
// every other pixel gets alpha 255.
PixmapPtr pixmap_mask(const TPixmap& p, int r, int g, int b);
// pixmap_mask done on an RGBA8888 pixmap itself, with no second image; false, changing
// nothing, for any other format.
bool pixmap_mask_in_place(TPixmap& p, int r, int g, int b);
// A new pixmap of (width, height) in the source format, bilinear filtered with pixel centres
// aligned (halving averages 2x2 blocks); edges are clamped. Null for a non-positive size.
PixmapPtr pixmap_resize(const TPixmap& p, int width, int height);

// Largest width or height an image file may declare: more than the engine can use as a
// texture. Larger images are refused from their header, before any pixel memory is taken.
constexpr int IMAGE_MAX_SIDE = 16384;

// Largest image file pixmap_load reads: an uncompressed 32-bit image of IMAGE_MAX_SIDE a
// side, with 16 MiB to spare for headers, colour maps and chunk framing. No image the
// readers accept needs a larger file (a stored 16-bit RGBA PNG of that size would).
constexpr std::int64_t IMAGE_FILE_MAX_BYTES =
    std::int64_t{IMAGE_MAX_SIDE} * IMAGE_MAX_SIDE * 4 + (std::int64_t{16} << 20);

// Loads an image file, trying the TGA, JPEG, PNG and BMP readers. The pixmap keeps the
// file's own format (an RGB file comes back without alpha). Null when no reader can read it;
// only regular files are read (a FIFO or device is refused without waiting). Said through
// the debug log: a file over IMAGE_FILE_MAX_BYTES, an image declaring a side over
// IMAGE_MAX_SIDE, a JPEG whose data ends before its last row, and memory that cannot be had.
PixmapPtr pixmap_load(const std::string& path);
// Writes 24-bit RGB PNG with zlib compression level 0..9; false (errno set) when it cannot
// be written. The file is replaced whole (FileReplacement): a save that fails or is cut short
// leaves the previous file as it was and no partial or temporary file behind.
bool pixmap_save_png(const TPixmap& p, const std::string& path, int compression);

}  // namespace kestrel
