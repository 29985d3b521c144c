#pragma once
// The X display as a user sees it: top-level windows of a process, their size, what they
// show, and where the pointer is. Input is sent with xdotool, as a user's tools would.

#include <cstdint>
#include <string>
#include <sys/types.h>
#include <vector>

// What a window shows: 0xRRGGBB pixels, row 0 at the top.
struct Shot {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

class XScreen {
public:
    // Connects to $DISPLAY; Connected() tells whether that worked.
    XScreen();
    ~XScreen();
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;

    bool Connected() const { return display_ != nullptr; }
    // The first viewable top-level window whose _NET_WM_PID is `pid`, waiting up to
    // `seconds` for it; 0 when none appears.
    unsigned long WindowOf(pid_t pid, double seconds);
    // Size of the window's drawing area; false when it cannot be read.
    bool Size(unsigned long window, int& width, int& height);
    // The window's content; empty on an X error.
    Shot Grab(unsigned long window);
    // Pointer position relative to the window's top-left.
    bool Pointer(unsigned long window, int& x, int& y);

private:
    struct _XDisplay* display_ = nullptr;
};

// Runs "xdotool <args>" on $DISPLAY; true on exit code 0.
bool Xdo(const std::string& args);
