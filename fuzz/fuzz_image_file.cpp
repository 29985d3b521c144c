// pixmap_load on the input written to a file: the file entry tries every reader in turn.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/pixmap.h"

using namespace kestrel;

namespace {

// One scratch file per process, removed at exit.
const std::string& ScratchPath() {
    static const std::string path = [] {
        char name[] = "/tmp/kestrel-fuzz-image-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) std::abort();
        close(fd);
        std::atexit([] { std::remove(ScratchPath().c_str()); });
        return std::string(name);
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(ScratchPath().c_str(), "wb");
    if (!f) std::abort();
    if (size && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);
    PixmapPtr p = pixmap_load(ScratchPath());
    if (p) {
        volatile std::uint32_t sink = 0;
        for (int y = 0; y < p->height; ++y)
            for (int x = 0; x < p->width; ++x) sink = sink + p->ReadPixel(x, y);
    }
    return 0;
}
