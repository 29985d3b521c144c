// Image file loading: the whole file is read once and offered to each reader in turn.

#include <cstdio>
#include <string>
#include <vector>

#include "platform/image_readers.h"
#include "platform/system.h"

namespace kestrel {

namespace {

// The file's bytes; false when it cannot be opened or read (a directory cannot be read).
bool read_whole_file(const std::string& path, std::vector<std::uint8_t>& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::uint8_t chunk[65536];
    bool ok = true;
    for (;;) {
        const std::size_t n = std::fread(chunk, 1, sizeof chunk, f);
        out.insert(out.end(), chunk, chunk + n);
        if (n < sizeof chunk) {
            ok = !std::ferror(f);
            break;
        }
    }
    std::fclose(f);
    return ok;
}

}  // namespace

bool image_size_allowed(long long width, long long height, const char* format_name) {
    if (width < 1 || height < 1) return false;
    if (width <= IMAGE_MAX_SIDE && height <= IMAGE_MAX_SIDE) return true;
    debug_log(std::string("ERROR: Image too large: ") + format_name + " of " + std::to_string(width) + "x" +
              std::to_string(height) + " (at most " + std::to_string(IMAGE_MAX_SIDE) + " a side)");
    return false;
}

PixmapPtr pixmap_load(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (!read_whole_file(path, bytes) || bytes.empty()) return nullptr;
    using Reader = PixmapPtr (*)(const std::uint8_t*, std::size_t);
    for (Reader read : {image_read_tga, image_read_jpeg, image_read_png, image_read_bmp}) {
        if (PixmapPtr p = read(bytes.data(), bytes.size())) return p;
    }
    return nullptr;
}

}  // namespace kestrel
