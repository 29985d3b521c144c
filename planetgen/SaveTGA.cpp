#include "planetgen/SaveTGA.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "platform/stream.h"
#include "platform/text.h"

namespace kestrel {

int SaveTGA(const TPixmap& image, const std::string& name) {
    std::string path = name;
    if (string_to_lower(string_right(path, 4)) != ".tga") path += ".tga";
    errno = 0;
    StreamPtr out = stream_open_write(path);
    if (!out) {
        std::cerr << "SaveTGA: cannot create " << path << ": " << std::strerror(errno) << "\n";
        return 0;
    }
    out->WriteByte(0);   // image ID length
    out->WriteByte(0);   // no colour map
    out->WriteByte(2);   // uncompressed true colour
    out->WriteShort(0);  // colour-map first entry
    out->WriteShort(0);  // colour-map length
    out->WriteByte(0);   // colour-map entry size
    out->WriteShort(0);  // x origin
    out->WriteShort(0);  // y origin
    out->WriteShort(image.width);
    out->WriteShort(image.height);
    out->WriteByte(32);  // bits per pixel
    out->WriteByte(8);   // 8 alpha bits, origin bottom left
    for (int y = image.height - 1; y >= 0; --y)
        for (int x = 0; x < image.width; ++x) out->WriteInt(static_cast<int>(image.ReadPixel(x, y)));
    if (!out->Close()) {
        const int err = errno;
        std::remove(path.c_str());
        std::cerr << "SaveTGA: cannot write " << path << ": " << std::strerror(err) << "\n";
    }
    return 0;
}

}  // namespace kestrel
