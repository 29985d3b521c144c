#pragma once
// Decoders of whole image files held in memory, used by pixmap_load. Each returns null when
// the bytes are not a complete, valid image of its format; none prints, aborts or exits.
// Result formats: grey -> PF_I8, grey + alpha -> PF_RGBA8888, RGB -> PF_RGB888,
// RGBA -> PF_RGBA8888 (palettes expanded).

#include <cstddef>
#include <cstdint>

#include "platform/pixmap.h"

namespace kestrel {

PixmapPtr image_read_tga(const std::uint8_t* data, std::size_t size);
PixmapPtr image_read_jpeg(const std::uint8_t* data, std::size_t size);
PixmapPtr image_read_png(const std::uint8_t* data, std::size_t size);
PixmapPtr image_read_bmp(const std::uint8_t* data, std::size_t size);

}  // namespace kestrel
