// Image file loading: the whole file is read once and offered to each reader in turn.

#include <cstdio>
#include <memory>
#include <new>
#include <string>

#include "platform/files.h"
#include "platform/image_readers.h"
#include "platform/system.h"

namespace kestrel {

namespace {

// The whole of a regular file of at most IMAGE_FILE_MAX_BYTES. False when it cannot be
// opened or read, is not a regular file, or is larger (said) or cannot be held (said).
bool read_whole_file(const std::string& path, FileBytes& out) {
    switch (file_read_whole(path, IMAGE_FILE_MAX_BYTES, out)) {
    case FileRead::ok:
        return true;
    case FileRead::too_large:
        debug_log("ERROR: Image file too large: " + path + " (at most " + std::to_string(IMAGE_FILE_MAX_BYTES) +
                  " bytes)");
        return false;
    case FileRead::no_memory:
        debug_log_nothrow("ERROR: Not enough memory to read image file: ", path);
        return false;
    default:
        return false;
    }
}

}  // namespace

bool image_size_allowed(long long width, long long height, const char* format_name) {
    if (width < 1 || height < 1) return false;
    if (width <= IMAGE_MAX_SIDE && height <= IMAGE_MAX_SIDE) return true;
    debug_log(std::string("ERROR: Image too large: ") + format_name + " of " + std::to_string(width) + "x" +
              std::to_string(height) + " (at most " + std::to_string(IMAGE_MAX_SIDE) + " a side)");
    return false;
}

void image_log_no_memory(long long width, long long height, const char* format_name) {
    char what[64];  // formatted in place: memory is short
    std::snprintf(what, sizeof what, "%s of %lldx%lld", format_name, width, height);
    debug_log_nothrow("ERROR: Not enough memory for image: ", what);
}

PixmapPtr image_pixmap_create(int width, int height, int format, const char* format_name) {
    PixmapPtr p = pixmap_create_unfilled(width, height, format);
    if (!p) image_log_no_memory(width, height, format_name);
    return p;
}

PixmapPtr pixmap_load(const std::string& path) {
    try {
        FileBytes bytes;
        if (!read_whole_file(path, bytes) || bytes.size == 0) return nullptr;
        using Reader = PixmapPtr (*)(const std::uint8_t*, std::size_t);
        for (Reader read : {image_read_tga, image_read_jpeg, image_read_png, image_read_bmp}) {
            if (PixmapPtr p = read(bytes.data.get(), bytes.size)) return p;
        }
        return nullptr;
    } catch (const std::bad_alloc&) {
        // Large buffers are asked for without throwing; this is a small one at the very end.
        return nullptr;
    }
}

}  // namespace kestrel
