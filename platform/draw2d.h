#pragma once
// 2D drawing over the graphics window's GL context, in window pixels (origin top-left).
// The layer sets up its own GL state when the window opens (orthographic projection,
// no depth test, no lighting); the engine saves and restores that state around 3D rendering.

#include <string>

#include "platform/pixmap.h"

namespace kestrel {

enum DrawBlend : int {
    DRAW_BLEND_MASK = 1,
    DRAW_BLEND_SOLID = 2,
    DRAW_BLEND_ALPHA = 3,   // source alpha, one minus source alpha
    DRAW_BLEND_LIGHT = 4,   // additive
    DRAW_BLEND_SHADE = 5,   // multiply
};

void draw_set_color(int r, int g, int b);  // 0..255
void draw_set_alpha(float alpha);           // 0..1
void draw_set_blend(int mode);
// A line from (x1, y1) to (x2, y2); last_pixel != 0 includes the end pixel.
void draw_line(float x1, float y1, float x2, float y2, int last_pixel);
void draw_rect(float x, float y, float width, float height);
// A filled ellipse inside the box (x, y, width, height).
void draw_oval(float x, float y, float width, float height);
// Text in the built-in fixed font (8 x 16 pixels a character), top-left at (x, y).
void draw_text(const std::string& text, float x, float y);
int draw_text_width(const std::string& text);
int draw_text_height(const std::string& text);
// Draws a pixmap unscaled with its top-left at (x, y).
void draw_pixmap(const TPixmap& p, float x, float y);
// The fixed-font routine with its own 2D projection, for use from inside 3D state:
// binds the font texture to GL_TEXTURE_2D and leaves it enabled.
void draw_text_overlay(const std::string& text, int x, int y);
// Sets the layer's GL state for the current window (viewport, y-down orthographic projection
// over the window, identity modelview, no depth test, lighting or texturing, the current
// blend mode). graphics_open calls it.
void draw_reset_state();
// Deletes the layer's GL textures; graphics_close calls it while the context is current.
void draw_release_gl();

}  // namespace kestrel
