#pragma once
// Polled keyboard and mouse input by Windows virtual-key code (27 ESC, 9 TAB, 13 ENTER,
// 32 SPACE, 37..40 arrows, 48..57 digits, 65..90 letters, 96..111 keypad, 160/161 shift ...).
// Events are pumped from the window at most every few milliseconds, so polling is cheap.

struct GLFWwindow;

namespace kestrel {

// Presses of `code` since the last query for that code (a press and release between two
// polls count as one hit). 0 for codes outside 0..255 or without a window.
int input_key_hits(int code);
// 1 while `code` is held, else 0.
int input_key_down(int code);
// Forgets all pending hits and held keys.
void input_flush_keys();
// Mouse position in client pixels, origin top-left.
int input_mouse_x();
int input_mouse_y();
void input_move_mouse(int x, int y);
// Change of mouse x, y and wheel since the previous reading of the same value.
int input_mouse_xspeed();
int input_mouse_yspeed();
int input_mouse_zspeed();
// 1 once after the user asked to close the window, else 0.
int input_close_requested();
// Pumps window events now (normally done lazily by the queries above).
void input_poll();
// Connects input to the window's events and forgets all state (graphics_open and
// graphics_close call it; null detaches).
void input_attach_window(GLFWwindow* window);
// The virtual-key code of a GLFW key, 0 for keys without one.
int input_key_code(int glfw_key);

}  // namespace kestrel
