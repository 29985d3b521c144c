/*
 * Builds image files byte by byte for the reader tests. Little- and big-endian writers feed the
 * PNG chunk and BMP builders. EncodePng and EncodeJpeg drive libpng and libjpeg with a pixel(x, y,
 * c) callback and collect the output in a Bytes vector. FindSegment walks a JPEG's marker
 * segments, so that JpegDeclaring can rewrite the frame size and JpegDataCut can cut the
 * entropy-coded data short.
 */
#include "platform/support/image_bytes.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

void Put16(Bytes& b, unsigned v) { b.push_back(v & 255), b.push_back((v >> 8) & 255); }
void Put32(Bytes& b, unsigned v) { Put16(b, v & 0xFFFF), Put16(b, v >> 16); }
// PNG stores lengths, sizes and CRCs with the most significant byte first.
void PutBE32(Bytes& b, unsigned v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
}

void PngChunk(Bytes& b, const char* type, const Bytes& data, unsigned length) {
    PutBE32(b, length);
    const std::size_t start = b.size();
    b.insert(b.end(), type, type + 4);
    b.insert(b.end(), data.begin(), data.end());
    // The CRC covers the type and the data but not the length field, so even a declared length
    // that disagrees with the data gets a valid CRC.
    PutBE32(b, static_cast<unsigned>(crc32(0, b.data() + start, static_cast<unsigned>(b.size() - start))));
}

Bytes PngHeaderOnly(unsigned w, unsigned h, int colour_type) {
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    PutBE32(ihdr, w), PutBE32(ihdr, h);
    // After the two sizes come bit depth 8, the colour type, and compression, filter and interlace
    // methods of 0, making 13 bytes in all.
    ihdr.insert(ihdr.end(), {8, static_cast<std::uint8_t>(colour_type), 0, 0, 0});
    PngChunk(b, "IHDR", ihdr, 13);
    return b;
}

Bytes PngWithData(unsigned w, unsigned h, const Bytes& idat) {
    Bytes b = PngHeaderOnly(w, h, 2);
    PngChunk(b, "IDAT", idat, static_cast<unsigned>(idat.size()));
    PngChunk(b, "IEND", {}, 0);
    return b;
}

namespace {

void PngWriteBytes(png_structp png, png_bytep data, png_size_t n) {
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}
void PngFlush(png_structp) {}

}  // namespace

Bytes EncodePng(int w, int h, int colour_type, const std::function<std::uint8_t(int, int, int)>& pixel) {
    Bytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by longjmp back to this point, and this turns them into an exception.
    if (setjmp(png_jmpbuf(png))) throw std::runtime_error("EncodePng failed");
    png_set_write_fn(png, &out, PngWriteBytes, PngFlush);
    png_set_IHDR(png, info, w, h, 8, colour_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Samples per pixel are 3 for type 2 (RGB), 4 for type 6 (RGBA), 2 for type 4 (grey-alpha),
    // and 1 for anything else.
    const int channels = colour_type == 2 ? 3 : colour_type == 6 ? 4 : colour_type == 4 ? 2 : 1;
    Bytes row(static_cast<std::size_t>(w) * channels);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) row[static_cast<std::size_t>(x * channels + c)] = pixel(x, y, c);
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

Bytes ZlibZerosStart(std::size_t keep) {
    const Bytes zeros(1 << 20, 0);
    uLongf size = compressBound(static_cast<uLong>(zeros.size()));
    Bytes z(size);
    compress2(z.data(), &size, zeros.data(), static_cast<uLong>(zeros.size()), 9);
    // A keep larger than the compressed size returns the whole stream.
    z.resize(std::min<std::size_t>(keep, size));
    return z;
}

Bytes EncodeJpeg(int w, int h, int components, const std::function<std::uint8_t(int, int, int)>& pixel,
                 const JpegOptions& options) {
    jpeg_compress_struct ci{};
    jpeg_error_mgr err{};
    ci.err = jpeg_std_error(&err);
    jpeg_create_compress(&ci);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    // libjpeg allocates mem and sets size. The buffer is copied out and released with free after
    // the compressor is destroyed.
    jpeg_mem_dest(&ci, &mem, &size);
    ci.image_width = w, ci.image_height = h, ci.input_components = components;
    ci.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    // in_color_space must already be set here, because jpeg_set_defaults chooses its settings from
    // it.
    jpeg_set_defaults(&ci);
    jpeg_set_quality(&ci, options.quality, TRUE);
    ci.arith_code = options.arithmetic ? TRUE : FALSE;
    ci.restart_in_rows = options.restart_rows;
    if (options.progressive) jpeg_simple_progression(&ci);
    jpeg_start_compress(&ci, TRUE);
    Bytes row(static_cast<std::size_t>(w) * components);
    while (ci.next_scanline < ci.image_height) {
        const int y = static_cast<int>(ci.next_scanline);
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < components; ++c) row[static_cast<std::size_t>(x * components + c)] = pixel(x, y, c);
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&ci, &r, 1);
    }
    jpeg_finish_compress(&ci);
    jpeg_destroy_compress(&ci);
    Bytes out(mem, mem + size);
    std::free(mem);
    return out;
}

std::uint8_t NoisePixel(int x, int y, int c) {
    std::uint32_t v = static_cast<std::uint32_t>(x) * 73856093u ^ static_cast<std::uint32_t>(y) * 19349663u ^
                      static_cast<std::uint32_t>(c) * 83492791u;
    v ^= v >> 13;
    v *= 0x5bd1e995u;
    return static_cast<std::uint8_t>(v >> 24);
}

namespace {

// Start-of-frame markers are 0xC0 to 0xCF, except 0xC4, 0xC8 and 0xCC, which JPEG uses for other
// segments.
bool IsFrameMarker(std::uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }

// Offset of the first marker `want` (by predicate) at a segment boundary.
std::size_t FindSegment(const Bytes& b, const std::function<bool(std::uint8_t)>& want) {
    // Offset 2 skips the start-of-image marker, which has no length field.
    std::size_t i = 2;
    while (i + 4 <= b.size() && b[i] == 0xFF) {
        if (want(b[i + 1])) return i;
        // The big-endian length counts its own two bytes but not the marker, hence the extra 2.
        i += 2 + (static_cast<std::size_t>(b[i + 2]) << 8 | b[i + 3]);
    }
    throw std::runtime_error("JPEG segment not found");
}

}  // namespace

Bytes JpegDeclaring(Bytes jpeg, int w, int h) {
    const std::size_t i = FindSegment(jpeg, IsFrameMarker);
    // A frame header holds the marker, the length and the precision, then height and width
    // big-endian at offsets 5 and 7.
    jpeg[i + 5] = static_cast<std::uint8_t>(h >> 8), jpeg[i + 6] = static_cast<std::uint8_t>(h);
    jpeg[i + 7] = static_cast<std::uint8_t>(w >> 8), jpeg[i + 8] = static_cast<std::uint8_t>(w);
    return jpeg;
}

Bytes JpegDataCut(const Bytes& jpeg, std::size_t keep) {
    const std::size_t sos = FindSegment(jpeg, [](std::uint8_t m) { return m == 0xDA; });
    // Entropy-coded data starts right after the scan header, whose length is counted from sos + 2.
    const std::size_t data = sos + 2 + (static_cast<std::size_t>(jpeg[sos + 2]) << 8 | jpeg[sos + 3]);
    Bytes out(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(std::min(jpeg.size(), data + keep)));
    while (!out.empty() && out.back() == 0xFF) out.pop_back();  // no half marker before the end
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

Bytes BmpZeroBits(unsigned w, unsigned h) {
    Bytes b = {'B', 'M'};
    // File size 26, zero reserved, and pixel data at offset 26, right after the headers, so no
    // pixel bytes follow.
    Put32(b, 26), Put32(b, 0), Put32(b, 26);
    // A 12-byte core header with 16-bit width and height, one plane, and 0 bits per pixel.
    Put32(b, 12), Put16(b, w), Put16(b, h), Put16(b, 1), Put16(b, 0);
    return b;
}
