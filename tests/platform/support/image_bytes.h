#pragma once
// Image files made byte by byte for the reader tests: encoders over libjpeg and zlib, and the
// hostile files the readers must refuse cheaply.

#include <cstdint>
#include <functional>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

void Put16(Bytes& b, unsigned v);  // little-endian
void Put32(Bytes& b, unsigned v);
void PutBE32(Bytes& b, unsigned v);

// A PNG chunk with a correct CRC; `length` is the declared length (data may be shorter).
void PngChunk(Bytes& b, const char* type, const Bytes& data, unsigned length);
// Signature and header of a PNG declaring w x h with the given colour type (8-bit samples),
// and nothing else.
Bytes PngHeaderOnly(unsigned w, unsigned h, int colour_type = 6);
// A PNG declaring w x h 8-bit RGB whose image data is `idat` as it is, then the end chunk.
Bytes PngWithData(unsigned w, unsigned h, const Bytes& idat);
// A w x h PNG of 8-bit samples of a colour type (0 grey, 2 RGB, 6 RGBA); pixel(x, y, c)
// gives each sample.
Bytes EncodePng(int w, int h, int colour_type, const std::function<std::uint8_t(int, int, int)>& pixel);
// The first `keep` bytes of a zlib stream of a megabyte of zeros: deflate data that starts
// well and stops.
Bytes ZlibZerosStart(std::size_t keep);

struct JpegOptions {
    bool arithmetic = false;
    bool progressive = false;
    int restart_rows = 0;  // a restart marker every that many MCU rows (0: none)
    int quality = 95;
};
// A JPEG of w x h with 1 (grey) or 3 (RGB) components; pixel(x, y, c) gives each sample.
Bytes EncodeJpeg(int w, int h, int components, const std::function<std::uint8_t(int, int, int)>& pixel,
                 const JpegOptions& options = {});
// Noise-like samples that compress poorly, so that the data runs to the last row.
std::uint8_t NoisePixel(int x, int y, int c);
// The JPEG with the size in its frame header changed to w x h.
Bytes JpegDeclaring(Bytes jpeg, int w, int h);
// The JPEG's first `keep` bytes of entropy-coded data after its first scan header, then an
// end-of-image marker (keep 0: the marker follows the header).
Bytes JpegDataCut(const Bytes& jpeg, std::size_t keep);

// 26 bytes: a BMP with the 12-byte header declaring w x h at 0 bits per pixel.
Bytes BmpZeroBits(unsigned w, unsigned h);
