// pixmap_load on the input written to a file: the file entry tries every reader in turn.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/pixmap.h"
#include "ScratchFile.h"

using namespace kestrel;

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
