/*
 * Keeps one global input state that GLFW callbacks on the attached window feed: key presses count
 * hits and set held flags, scrolls add to a wheel total, and a close request is latched instead of
 * closing the window. Queries pump events lazily through PumpIfDue, which also rereads the cursor,
 * so a value can be up to one pump interval old. input_attach_window has to run before queries see
 * anything; it resets all state, and each speed reading compares with the value saved at the
 * previous reading of the same axis.
 */
#include "platform/input.h"

#include <GL/glew.h>
#include <GLFW/glfw3.h>

#include <array>
#include <chrono>
#include <cmath>

namespace kestrel {

namespace {

using Clock = std::chrono::steady_clock;
// Queries pump window events at most this often, so a tight polling loop stays cheap.
constexpr auto kPumpInterval = std::chrono::milliseconds(5);

struct InputState {
    GLFWwindow* window = nullptr;
    Clock::time_point last_pump{};
    // Presses per virtual-key code since that code was last queried; every code from
    // input_key_code is below 256, so it indexes safely.
    std::array<int, 256> hits{};
    // 1 from a press until its release.
    std::array<unsigned char, 256> down{};
    int mouse_x = 0, mouse_y = 0;
    double wheel = 0;  // scroll notches since the window opened
    int speed_x = 0, speed_y = 0, speed_z = 0;  // values at the last speed readings
    bool close_requested = false;
};

// Shared by the callbacks and the queries, so only one window is served at a time.
InputState g_in;

// Floor counts only whole notches: a total of 2.5 gives 2, and -0.5 gives -1.
int WheelNotches() { return static_cast<int>(std::floor(g_in.wheel)); }

// Floors to whole pixels, so -0.3 becomes -1 rather than 0.
void ReadCursor() {
    double x = 0, y = 0;
    glfwGetCursorPos(g_in.window, &x, &y);
    g_in.mouse_x = static_cast<int>(std::floor(x));
    g_in.mouse_y = static_cast<int>(std::floor(y));
}

// The callbacks run inside glfwPollEvents and update hits, down, wheel and close_requested.
void Pump() {
    g_in.last_pump = Clock::now();
    glfwPollEvents();
    if (g_in.window) ReadCursor();  // a callback cannot detach it, but stay safe
}

// Without a window nothing is pumped, and queries return the last state (all zeros after a reset).
void PumpIfDue() {
    if (g_in.window && Clock::now() - g_in.last_pump >= kPumpInterval) Pump();
}

// GLFW_REPEAT is ignored, so a held key counts as one hit.
void OnKey(GLFWwindow*, int key, int, int action, int) {
    const int code = input_key_code(key);
    if (code == 0) return;  // no virtual-key code for this key
    if (action == GLFW_PRESS) {
        ++g_in.hits[code];
        g_in.down[code] = 1;
    } else if (action == GLFW_RELEASE) {
        g_in.down[code] = 0;
    }
}

void OnScroll(GLFWwindow*, double, double dy) { g_in.wheel += dy; }

void OnClose(GLFWwindow* window) {
    g_in.close_requested = true;
    glfwSetWindowShouldClose(window, GLFW_FALSE);  // the program decides whether to close
}

}  // namespace

// F1..F12 map to 112..123 and keypad digits to 96..105; for example F5 gives 112 + 4 = 116.
int input_key_code(int glfw_key) {
    if ((glfw_key >= GLFW_KEY_A && glfw_key <= GLFW_KEY_Z) || (glfw_key >= GLFW_KEY_0 && glfw_key <= GLFW_KEY_9))
        return glfw_key;  // same codes
    if (glfw_key >= GLFW_KEY_F1 && glfw_key <= GLFW_KEY_F12) return 112 + (glfw_key - GLFW_KEY_F1);
    if (glfw_key >= GLFW_KEY_KP_0 && glfw_key <= GLFW_KEY_KP_9) return 96 + (glfw_key - GLFW_KEY_KP_0);
    switch (glfw_key) {
    case GLFW_KEY_BACKSPACE: return 8;
    case GLFW_KEY_TAB: return 9;
    case GLFW_KEY_ENTER: case GLFW_KEY_KP_ENTER: return 13;
    case GLFW_KEY_PAUSE: return 19;
    case GLFW_KEY_CAPS_LOCK: return 20;
    case GLFW_KEY_ESCAPE: return 27;
    case GLFW_KEY_SPACE: return 32;
    case GLFW_KEY_PAGE_UP: return 33;
    case GLFW_KEY_PAGE_DOWN: return 34;
    case GLFW_KEY_END: return 35;
    case GLFW_KEY_HOME: return 36;
    case GLFW_KEY_LEFT: return 37;
    case GLFW_KEY_UP: return 38;
    case GLFW_KEY_RIGHT: return 39;
    case GLFW_KEY_DOWN: return 40;
    case GLFW_KEY_PRINT_SCREEN: return 44;
    case GLFW_KEY_INSERT: return 45;
    case GLFW_KEY_DELETE: return 46;
    case GLFW_KEY_KP_MULTIPLY: return 106;
    case GLFW_KEY_KP_ADD: return 107;
    case GLFW_KEY_KP_SUBTRACT: return 109;
    case GLFW_KEY_KP_DECIMAL: return 110;
    case GLFW_KEY_KP_DIVIDE: return 111;
    case GLFW_KEY_NUM_LOCK: return 144;
    case GLFW_KEY_SCROLL_LOCK: return 145;
    case GLFW_KEY_LEFT_SHIFT: return 160;
    case GLFW_KEY_RIGHT_SHIFT: return 161;
    case GLFW_KEY_LEFT_CONTROL: return 162;
    case GLFW_KEY_RIGHT_CONTROL: return 163;
    case GLFW_KEY_LEFT_ALT: return 164;
    case GLFW_KEY_RIGHT_ALT: return 165;
    case GLFW_KEY_SEMICOLON: return 186;
    case GLFW_KEY_EQUAL: return 187;
    case GLFW_KEY_COMMA: return 188;
    case GLFW_KEY_MINUS: return 189;
    case GLFW_KEY_PERIOD: return 190;
    case GLFW_KEY_SLASH: return 191;
    case GLFW_KEY_GRAVE_ACCENT: return 192;
    case GLFW_KEY_LEFT_BRACKET: return 219;
    case GLFW_KEY_BACKSLASH: return 220;
    case GLFW_KEY_RIGHT_BRACKET: return 221;
    case GLFW_KEY_APOSTROPHE: return 222;
    default: return 0;
    }
}

// The old window's callbacks are removed first so that its events cannot write into the new state.
// Seeding speed_x and speed_y with the cursor makes the first speed reading 0 rather than the
// whole position.
void input_attach_window(GLFWwindow* window) {
    if (g_in.window) {
        glfwSetKeyCallback(g_in.window, nullptr);
        glfwSetScrollCallback(g_in.window, nullptr);
        glfwSetWindowCloseCallback(g_in.window, nullptr);
    }
    g_in = InputState{};
    g_in.window = window;
    if (!window) return;
    glfwSetKeyCallback(window, OnKey);
    glfwSetScrollCallback(window, OnScroll);
    glfwSetWindowCloseCallback(window, OnClose);
    ReadCursor();
    g_in.speed_x = g_in.mouse_x;
    g_in.speed_y = g_in.mouse_y;
    g_in.last_pump = Clock::now();
}

void input_poll() {
    if (g_in.window) Pump();
}

// Reading clears the count: two presses return 2, and the next call returns 0.
int input_key_hits(int code) {
    if (code < 0 || code > 255) return 0;
    PumpIfDue();
    const int n = g_in.hits[code];
    g_in.hits[code] = 0;
    return n;
}

int input_key_down(int code) {
    if (code < 0 || code > 255) return 0;
    PumpIfDue();
    return g_in.down[code];
}

void input_flush_keys() {
    // Polling first lets queued presses land in hits and down, and then the fills below clear
    // them.
    input_poll();  // presses still queued in the window system are flushed too
    g_in.hits.fill(0);
    g_in.down.fill(0);
}

int input_mouse_x() {
    PumpIfDue();
    return g_in.mouse_x;
}

int input_mouse_y() {
    PumpIfDue();
    return g_in.mouse_y;
}

void input_move_mouse(int x, int y) {
    if (!g_in.window) return;  // no window to move the pointer in
    glfwSetCursorPos(g_in.window, x, y);
    // The cache is updated at once so the next position query sees the move without a pump; the
    // speed baselines stay put, so the next speed reading includes the jump.
    g_in.mouse_x = x;
    g_in.mouse_y = y;
}

// A cursor that moves from 100 to 130 returns 30 here, then 0 until it moves again.
int input_mouse_xspeed() {
    PumpIfDue();
    const int d = g_in.mouse_x - g_in.speed_x;
    g_in.speed_x = g_in.mouse_x;
    return d;
}

int input_mouse_yspeed() {
    PumpIfDue();
    const int d = g_in.mouse_y - g_in.speed_y;
    g_in.speed_y = g_in.mouse_y;
    return d;
}

int input_mouse_zspeed() {
    PumpIfDue();
    const int z = WheelNotches();
    const int d = z - g_in.speed_z;
    g_in.speed_z = z;
    return d;
}

int input_close_requested() {
    PumpIfDue();
    // The latch is cleared on read, so a request is reported once.
    const bool requested = g_in.close_requested;
    g_in.close_requested = false;
    return requested ? 1 : 0;
}

}  // namespace kestrel
