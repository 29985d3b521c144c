#pragma once
// The graphics window with its OpenGL context (GLFW, legacy/compatibility profile).

#include <cstdint>
#include <vector>

#include "platform/pixmap.h"

namespace kestrel {

// Buffer flags of graphics_open.
enum GraphicsFlags : int {
    GRAPHICS_BACKBUFFER = 2,
    GRAPHICS_ALPHABUFFER = 4,
    GRAPHICS_DEPTHBUFFER = 8,
    GRAPHICS_STENCILBUFFER = 16,
    GRAPHICS_ACCUMBUFFER = 32,
};

// Flags added to every later open (the engine sets GRAPHICS_BACKBUFFER).
void graphics_set_default_flags(int flags);
// Opens the window and makes its GL context current. depth 0: a captioned window centred on
// the desktop; other depths: full screen. rate > 0 paces graphics_flip in software.
// Returns false (with a message on standard error) when no window or context can be made;
// then no GL call may follow. A second open closes the first window.
bool graphics_open(int width, int height, int depth, int rate, int flags);
void graphics_close();
// True while a window with a current GL context exists.
bool graphics_has_context();
// Generation of the current GL context: counts up from 1 with every window opened; 0 without
// a context. A GL name is valid only in the generation that made it: store the two together.
unsigned graphics_context_generation();

// Kinds of GL name graphics_delete_names deletes.
enum GLNameKind : int {
    GL_NAME_TEXTURE = 1,
    GL_NAME_BUFFER = 2,  // ARB buffer objects (entry points loaded by GLEW)
};
// Deletes `count` GL names of `kind` made in context `generation` and sets them to 0. Only
// names of the current generation are deleted: names of a closed context died with it (the
// numbers may already belong to a newer context's objects) and are only forgotten. Zero names
// are skipped.
void graphics_delete_names(GLNameKind kind, unsigned generation, unsigned* names, int count);
// Size of the open window's drawing area in pixels (a full-screen window whose size the
// monitor cannot take gets the monitor's); 0 without a window.
int graphics_width();
int graphics_height();
// Shows the back buffer. sync != 0 waits for the refresh (or the software pacing of rate).
void graphics_flip(int sync);
// A new RGBA8888 pixmap of the back buffer's rectangle, row 0 at the top, (x, y) from the
// window's top-left. Null without a context or for an empty rectangle.
PixmapPtr pixmap_grab(int x, int y, int width, int height);
// The grab for repeated reads: the back buffer's rectangle (x, y, width, height), (x, y) from
// the window's top-left, into `out` as the driver reads it fastest: BGRA bytes, the bottom
// row first, width * 4 bytes a row. `out` is resized to fit (its memory is reused from call
// to call); the part outside the window reads 0. False, with `out` untouched, without a
// context or for an empty rectangle.
bool pixmap_grab_bgra(int x, int y, int width, int height, std::vector<std::uint8_t>& out);
// Starts the GL commands issued so far without waiting for them (glFlush): a software
// rasteriser draws them on its own threads while the caller goes on. Nothing without a
// context.
void graphics_flush();

}  // namespace kestrel
