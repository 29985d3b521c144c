/*
 * Wraps one Xlib connection for tests. It finds the top-level window a process maps, and reads
 * that window's size, its pixels and the pointer position. Each query returns 0, false or an empty
 * Shot when the connection failed. A process-wide error handler counts X errors instead of ending
 * the process, so a window that vanishes mid-query only makes that call fail. Xdo sends input by
 * running xdotool through the shell.
 */
#include "support/screen.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// This counter is process-wide because XSetErrorHandler is, so every XScreen adds to it.
int x_errors = 0;

// X errors (a window gone between two calls) are counted, not fatal.
int CountError(Display*, XErrorEvent*) {
    ++x_errors;
    return 0;
}

}  // namespace

XScreen::XScreen() {
    // A busy server can refuse a connection for a moment (a client just ended).
    for (int attempt = 0; attempt < 50 && !display_; ++attempt) {
        display_ = XOpenDisplay(nullptr);
        if (!display_) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (display_) XSetErrorHandler(CountError);
}

XScreen::~XScreen() {
    if (display_) XCloseDisplay(display_);
}

unsigned long XScreen::WindowOf(pid_t pid, double seconds) {
    if (!display_) return 0;
    // With only_if_exists True, the lookup returns None if no client has created the atom yet, and
    // the search then waits out the deadline without matching.
    const Atom pid_atom = XInternAtom(display_, "_NET_WM_PID", True);
    // Seconds are truncated to whole milliseconds; the do-while scans at least once even for 0
    // seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(static_cast<int>(seconds * 1000));
    do {
        // Only direct children of the root are checked, and only viewable ones.
        Window root_return, parent, *children = nullptr;
        unsigned int count = 0;
        unsigned long found = 0;
        if (pid_atom != None &&
            XQueryTree(display_, DefaultRootWindow(display_), &root_return, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count && found == 0; ++i) {
                XWindowAttributes attr;
                if (!XGetWindowAttributes(display_, children[i], &attr) || attr.map_state != IsViewable) continue;
                Atom type;
                int format;
                unsigned long items, after;
                unsigned char* data = nullptr;
                // Asks for one CARDINAL item; Xlib hands format-32 data back as longs, which is
                // why it is read as unsigned long.
                if (XGetWindowProperty(display_, children[i], pid_atom, 0, 1, False, XA_CARDINAL, &type, &format,
                                       &items, &after, &data) == Success &&
                    data && items == 1 && format == 32 && *reinterpret_cast<unsigned long*>(data) == static_cast<unsigned long>(pid))
                    found = children[i];
                if (data) XFree(data);
            }
            if (children) XFree(children);
        }
        if (found) return found;
        // Rescans every 50 ms until the deadline passes.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    } while (std::chrono::steady_clock::now() < deadline);
    return 0;
}

bool XScreen::Size(unsigned long window, int& width, int& height) {
    XWindowAttributes attr;
    if (!display_ || !XGetWindowAttributes(display_, window, &attr)) return false;
    width = attr.width;
    height = attr.height;
    return true;
}

Shot XScreen::Grab(unsigned long window) {
    Shot shot;
    int w = 0, h = 0;
    if (!Size(window, w, h)) return shot;
    XImage* image = XGetImage(display_, window, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), AllPlanes, ZPixmap);
    if (!image) return shot;
    shot.width = w;
    shot.height = h;
    shot.pixels.resize(static_cast<std::size_t>(w) * h);
    // A 32-bit little-endian image with 0xRRGGBB masks is copied row by row at bytes_per_line
    // stride. Any other layout goes pixel by pixel through XGetPixel.
    const bool direct = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 && image->green_mask == 0xFF00 &&
                        image->blue_mask == 0xFF && image->byte_order == LSBFirst;
    for (int y = 0; y < h; ++y) {
        std::uint32_t* row = shot.pixels.data() + static_cast<std::size_t>(y) * w;
        if (direct) {
            std::memcpy(row, image->data + static_cast<std::ptrdiff_t>(y) * image->bytes_per_line, static_cast<std::size_t>(w) * 4);
            // Clearing the top byte drops padding or alpha, so pixels compare as plain 0xRRGGBB.
            for (int x = 0; x < w; ++x) row[x] &= 0xFFFFFF;
        } else {
            for (int x = 0; x < w; ++x) row[x] = XGetPixel(image, x, y) & 0xFFFFFF;
        }
    }
    XDestroyImage(image);
    return shot;
}

bool XScreen::Pointer(unsigned long window, int& x, int& y) {
    Window root, child;
    int root_x, root_y;
    unsigned int mask;
    // Because of the short-circuit, x and y are written only when the display is connected.
    return display_ && XQueryPointer(display_, window, &root, &child, &root_x, &root_y, &x, &y, &mask);
}

// args is pasted into a shell command as given, so quoting is up to the caller; xdotool's output
// is discarded.
bool Xdo(const std::string& args) { return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()) == 0; }
