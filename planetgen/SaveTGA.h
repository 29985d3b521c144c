#pragma once
// Uncompressed 32-bit TGA export of an image.

#include <string>

#include "platform/pixmap.h"

namespace kestrel {

// Writes an 18-byte header (type 2, 32 bits, descriptor 8: bottom-left origin) and the
// pixels bottom row first, each 0xAARRGGBB as a little-endian int (bytes B, G, R, A; alpha 255
// for formats without it). ".tga" is appended unless the name ends in it (any case). When the
// file cannot be written the reason goes to standard error and no file is left. Returns 0.
int SaveTGA(const TPixmap& image, const std::string& name);

}  // namespace kestrel
