// readme_picture: makes a small PNG for the README, from a window on the X display or from
// an image file, scaled (bilinear) to a given width with the height in proportion.
//   readme_picture window <X window id> <out.png> <width>
//   readme_picture file <in.png> <out.png> <width>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/pixmap.h"

using namespace kestrel;

namespace {

// The window's content as an RGB pixmap; null when it cannot be read.
PixmapPtr GrabWindow(unsigned long window) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return nullptr;
    PixmapPtr shot;
    XWindowAttributes attr;
    if (XGetWindowAttributes(display, window, &attr)) {
        XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attr.width),
                                  static_cast<unsigned>(attr.height), AllPlanes, ZPixmap);
        if (image) {
            shot = pixmap_create(attr.width, attr.height, PF_RGB888);
            for (int y = 0; shot && y < attr.height; ++y)
                for (int x = 0; x < attr.width; ++x) shot->WritePixel(x, y, XGetPixel(image, x, y) & 0xFFFFFF);
            XDestroyImage(image);
        }
    }
    XCloseDisplay(display);
    return shot;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: readme_picture window <id> <out.png> <width>\n"
                             "       readme_picture file <in.png> <out.png> <width>\n");
        return 2;
    }
    const std::string mode = argv[1];
    PixmapPtr picture = mode == "window" ? GrabWindow(std::strtoul(argv[2], nullptr, 0))
                                         : mode == "file" ? pixmap_load(argv[2]) : nullptr;
    if (!picture) {
        std::fprintf(stderr, "readme_picture: cannot read %s\n", argv[2]);
        return 1;
    }
    const int width = std::atoi(argv[4]);
    if (width > 0 && width != picture->width) {
        // Halve first while the picture is more than twice too wide: the filter reads 2x2.
        while (picture->width >= 2 * width) picture = pixmap_resize(*picture, picture->width / 2, picture->height / 2);
        picture = pixmap_resize(*picture, width, picture->height * width / picture->width);
    }
    if (!picture || !pixmap_save_png(*picture, argv[3], 9)) {
        std::fprintf(stderr, "readme_picture: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
