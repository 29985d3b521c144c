#pragma once
// Decoders of whole image files held in memory, used by pixmap_load. Each returns null when
// the bytes are not a complete, valid image of its format or its memory cannot be had; none
// prints, throws, aborts or exits. None takes memory for more pixels than its data can fill.
// Result formats: grey -> PF_I8, grey + alpha -> PF_RGBA8888, RGB -> PF_RGB888,
// RGBA -> PF_RGBA8888 (palettes expanded).

#include <cstddef>
#include <cstdint>

#include "platform/pixmap.h"

namespace kestrel {

// True when a decoder may allocate a width x height image: both sides 1..IMAGE_MAX_SIDE.
// An image over the limit is refused with a debug-log line naming the format and size.
bool image_size_allowed(long long width, long long height, const char* format_name);
// pixmap_create for code that writes every row itself: pixel rows are not zero-filled first
// (row padding is). Null as pixmap_create.
PixmapPtr pixmap_create_unfilled(int width, int height, int format);
// pixmap_create_unfilled for a decoder's image; when the memory cannot be had, null with a
// debug-log line naming the format and size.
PixmapPtr image_pixmap_create(int width, int height, int format, const char* format_name);
// The debug-log line of a decoder that cannot have the memory for a width x height image;
// throws nothing (debug_log_nothrow).
void image_log_no_memory(long long width, long long height, const char* format_name);

PixmapPtr image_read_tga(const std::uint8_t* data, std::size_t size);
PixmapPtr image_read_jpeg(const std::uint8_t* data, std::size_t size);
PixmapPtr image_read_png(const std::uint8_t* data, std::size_t size);
PixmapPtr image_read_bmp(const std::uint8_t* data, std::size_t size);

}  // namespace kestrel
