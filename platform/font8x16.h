#pragma once
// The built-in fixed font: 8 x 16 pixel cells for the printable ASCII characters 32..126.

#include <cstdint>

namespace kestrel {

constexpr int FONT8X16_WIDTH = 8;
constexpr int FONT8X16_HEIGHT = 16;
constexpr int FONT8X16_FIRST = 32;  // first character with a glyph
constexpr int FONT8X16_LAST = 126;  // last character with a glyph

// The 16 row bytes of character `c`, top row first, bit 7 the leftmost pixel.
// Characters outside FONT8X16_FIRST..FONT8X16_LAST give a blank cell. Static storage.
const std::uint8_t* font8x16_glyph(int c);

}  // namespace kestrel
