// Each image reader on bytes in memory. A decoded image must be whole: every pixel is read.

#include <cstddef>
#include <cstdint>

#include "platform/image_readers.h"

using namespace kestrel;

namespace {

// Reads every pixel so that the sanitizers see any row the reader left outside its memory.
std::uint32_t Touch(const PixmapPtr& p) {
    if (!p) return 0;
    if (p->width < 1 || p->height < 1 || p->width > IMAGE_MAX_SIDE || p->height > IMAGE_MAX_SIDE) __builtin_trap();
    std::uint32_t sum = 0;
    for (int y = 0; y < p->height; ++y)
        for (int x = 0; x < p->width; ++x) sum += p->ReadPixel(x, y);
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    volatile std::uint32_t sink = 0;
    sink = sink + Touch(image_read_tga(data, size));
    sink = sink + Touch(image_read_jpeg(data, size));
    sink = sink + Touch(image_read_png(data, size));
    sink = sink + Touch(image_read_bmp(data, size));
    return 0;
}
