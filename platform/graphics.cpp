#include "platform/graphics.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cerrno>  // program_invocation_short_name
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "platform/draw2d.h"
#include "platform/input.h"

namespace kestrel {

namespace {

using Clock = std::chrono::steady_clock;

struct Window {
    GLFWwindow* handle = nullptr;
    int width = 0;
    int height = 0;
    int depth = 0;
    int rate = 0;
    bool double_buffered = false;
    int swap_interval = -1;  // last value given to glfwSwapInterval, -1 before the first flip
    Clock::time_point last_flip{};
};

Window g_window;
unsigned g_generation = 0;  // of the last window opened
int g_default_flags = 0;
bool g_glfw_ready = false;

void PrintGlfwError(int code, const char* description) {
    std::fprintf(stderr, "graphics: GLFW error 0x%x: %s\n", code, description);
}

const char* Caption() { return program_invocation_short_name; }

void SetSwapInterval(int interval) {
    if (interval == g_window.swap_interval) return;  // avoid a driver call per frame
    glfwSwapInterval(interval);
    g_window.swap_interval = interval;
}

}  // namespace

void graphics_set_default_flags(int flags) { g_default_flags = flags; }

bool graphics_open(int width, int height, int depth, int rate, int flags) {
    graphics_close();
    if (width <= 0 || height <= 0) {
        std::fprintf(stderr, "graphics_open: invalid window size %dx%d\n", width, height);
        return false;
    }
    flags |= g_default_flags;

    // GLFW stays initialised once started: terminating it would unload the GL driver, which
    // then costs a second or more to load again for the next window.
    if (!g_glfw_ready) {
        glfwSetErrorCallback(PrintGlfwError);
        if (!glfwInit()) {
            std::fprintf(stderr, "graphics_open: cannot start the window system\n");
            return false;
        }
        g_glfw_ready = true;
    }

    // Default hints give a legacy (compatibility) context; a core profile would lose the
    // fixed-function pipeline and the extension string.
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_DOUBLEBUFFER, (flags & GRAPHICS_BACKBUFFER) ? GLFW_TRUE : GLFW_FALSE);
    glfwWindowHint(GLFW_ALPHA_BITS, (flags & GRAPHICS_ALPHABUFFER) ? 8 : 0);
    glfwWindowHint(GLFW_DEPTH_BITS, (flags & GRAPHICS_DEPTHBUFFER) ? 24 : 0);
    glfwWindowHint(GLFW_STENCIL_BITS, (flags & GRAPHICS_STENCILBUFFER) ? 8 : 0);
    const int accum = (flags & GRAPHICS_ACCUMBUFFER) ? 16 : 0;
    glfwWindowHint(GLFW_ACCUM_RED_BITS, accum);
    glfwWindowHint(GLFW_ACCUM_GREEN_BITS, accum);
    glfwWindowHint(GLFW_ACCUM_BLUE_BITS, accum);
    glfwWindowHint(GLFW_ACCUM_ALPHA_BITS, accum);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);

    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    GLFWwindow* handle = nullptr;
    if (depth == 0) {
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);  // shown once centred
        handle = glfwCreateWindow(width, height, Caption(), nullptr, nullptr);
        if (handle) {
            if (const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr) {
                int mx = 0, my = 0;
                glfwGetMonitorPos(monitor, &mx, &my);
                glfwSetWindowPos(handle, mx + std::max(0, (mode->width - width) / 2),
                                 my + std::max(0, (mode->height - height) / 2));
            }
            glfwShowWindow(handle);
        }
    } else {
        const int bits = depth <= 16 ? 5 : 8;
        glfwWindowHint(GLFW_RED_BITS, bits);
        glfwWindowHint(GLFW_GREEN_BITS, depth <= 16 ? 6 : 8);
        glfwWindowHint(GLFW_BLUE_BITS, bits);
        glfwWindowHint(GLFW_REFRESH_RATE, rate > 0 ? rate : GLFW_DONT_CARE);
        handle = glfwCreateWindow(width, height, Caption(), monitor, nullptr);
    }
    if (!handle) {
        std::fprintf(stderr, "graphics_open: cannot open a %dx%d window with flags %d\n", width, height, flags);
        return false;
    }

    glfwMakeContextCurrent(handle);
    ++g_generation;
    g_window = Window{};
    g_window.handle = handle;
    glfwGetFramebufferSize(handle, &g_window.width, &g_window.height);
    g_window.depth = depth;
    g_window.rate = rate;
    GLboolean double_buffered = GL_FALSE;
    glGetBooleanv(GL_DOUBLEBUFFER, &double_buffered);
    g_window.double_buffered = double_buffered == GL_TRUE;
    g_window.last_flip = Clock::now();

    input_attach_window(handle);
    draw_reset_state();
    return true;
}

void graphics_close() {
    if (g_window.handle) {
        draw_release_gl();  // while the context is still current
        input_attach_window(nullptr);
        glfwMakeContextCurrent(nullptr);
        glfwDestroyWindow(g_window.handle);
        g_window = Window{};
    }
}

bool graphics_has_context() {
    return g_window.handle != nullptr && glfwGetCurrentContext() == g_window.handle;
}

unsigned graphics_context_generation() { return graphics_has_context() ? g_generation : 0; }

void graphics_delete_names(GLNameKind kind, unsigned generation, unsigned* names, int count) {
    const bool live = generation != 0 && generation == graphics_context_generation();
    for (int i = 0; i < count; ++i) {
        if (names[i] == 0) continue;
        if (live && kind == GL_NAME_TEXTURE) glDeleteTextures(1, &names[i]);
        if (live && kind == GL_NAME_BUFFER && glDeleteBuffersARB) glDeleteBuffersARB(1, &names[i]);
        names[i] = 0;
    }
}

int graphics_width() { return g_window.width; }
int graphics_height() { return g_window.height; }

void graphics_flip(int sync) {
    if (!g_window.handle) return;  // nothing to show
    // A window with a rate is paced here; otherwise sync waits for the display's refresh.
    const bool paced = sync != 0 && g_window.depth == 0 && g_window.rate > 0;
    SetSwapInterval(sync != 0 && !paced ? 1 : 0);
    if (paced) {
        const auto period = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double, std::milli>(1000.0 / g_window.rate));
        const auto due = g_window.last_flip + period;
        if (Clock::now() < due) std::this_thread::sleep_until(due);
    }
    if (g_window.double_buffered)
        glfwSwapBuffers(g_window.handle);
    else
        glFlush();
    g_window.last_flip = Clock::now();
    input_poll();
}

namespace {

// The part of the rectangle (x, y, width, height), from the window's top-left, that lies
// inside the window: columns [x0, x1) and rows [y0, y1) from the top. Empty when x0 >= x1
// or y0 >= y1.
struct WindowPart {
    int x0, y0, x1, y1;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
};

WindowPart ClipToWindow(int x, int y, int width, int height) {
    return {std::max(x, 0), std::max(y, 0), std::min(x + width, g_window.width), std::min(y + height, g_window.height)};
}

// Reads a non-empty window part as BGRA (the driver's own order, its cheapest read), the
// bottom row first, into `dst`, whose rows lie row_pixels pixels apart.
void ReadBgra(const WindowPart& part, int row_pixels, std::uint8_t* dst) {
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, row_pixels);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_PACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_PACK_LSB_FIRST, GL_FALSE);
    glReadBuffer(g_window.double_buffered ? GL_BACK : GL_FRONT);
    glReadPixels(part.x0, g_window.height - part.y1, part.x1 - part.x0, part.y1 - part.y0, GL_BGRA,
                 GL_UNSIGNED_BYTE, dst);
    glPopClientAttrib();
}

}  // namespace

PixmapPtr pixmap_grab(int x, int y, int width, int height) {
    if (!graphics_has_context() || width <= 0 || height <= 0) return nullptr;
    PixmapPtr p = pixmap_create(width, height, PF_RGBA8888, 4);
    if (!p) return nullptr;

    // Only the part inside the window is read; the rest stays zero.
    const WindowPart part = ClipToWindow(x, y, width, height);
    if (part.empty()) return p;
    const int x0 = part.x0, y0 = part.y0, x1 = part.x1, y1 = part.y1;
    const int w = x1 - x0;
    // GL delivers the bottom row first: the rows land upside down and are flipped below.
    ReadBgra(part, p->pitch / 4, p->RowAddress(y0 - y) + (x0 - x) * 4);

    // Rows [y0 - y, y1 - y) of the pixmap now hold the image upside down, as BGRA.
    auto convert = [](std::uint8_t* row, int n) {
        for (int i = 0; i < n; ++i) std::swap(row[i * 4], row[i * 4 + 2]);
    };
    int top = y0 - y, bottom = y1 - 1 - y;
    const int bytes = w * 4;
    for (; top < bottom; ++top, --bottom) {
        std::uint8_t* a = p->RowAddress(top) + (x0 - x) * 4;
        std::uint8_t* b = p->RowAddress(bottom) + (x0 - x) * 4;
        std::swap_ranges(a, a + bytes, b);
        convert(a, w);
        convert(b, w);
    }
    if (top == bottom) convert(p->RowAddress(top) + (x0 - x) * 4, w);
    return p;
}

bool pixmap_grab_bgra(int x, int y, int width, int height, std::vector<std::uint8_t>& out) {
    if (!graphics_has_context() || width <= 0 || height <= 0) return false;
    const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    const WindowPart part = ClipToWindow(x, y, width, height);
    const bool whole = part.x0 == x && part.y0 == y && part.x1 == x + width && part.y1 == y + height;
    // Zeroed only when some of the rectangle lies outside the window.
    if (whole)
        out.resize(bytes);
    else
        out.assign(bytes, 0);
    if (part.empty()) return true;
    // The window's lowest row read is row (y + height - y1) from the rectangle's bottom.
    const std::size_t first = (static_cast<std::size_t>(y + height - part.y1) * static_cast<std::size_t>(width) +
                               static_cast<std::size_t>(part.x0 - x)) * 4;
    ReadBgra(part, width, out.data() + first);
    return true;
}

void graphics_flush() {
    if (graphics_has_context()) glFlush();
}

}  // namespace kestrel
