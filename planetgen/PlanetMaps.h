#pragma once
// The CPU side of generation: captured views mapped into faces and the cube cross, and the
// equirectangular sphere map resampled from the six faces.

#include <array>
#include <cstdint>

#include "platform/pixmap.h"

namespace kestrel {

class TGradient;

// Tile (column, row) of each cube face in the 4 x 3 cube cross.
inline constexpr int kCubeCrossTile[6][2] = {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {1, 2}, {1, 0}};

// Maps one captured size x size view into `face` and its tile of `cubemap` (both RGB888).
// `capture` holds BGRA bytes, the bottom row first and tightly packed, as the platform's
// pixmap_grab_bgra reads the window's top-left square. Face pixel (A, B) is the view's pixel
// (size - 1 - A, B) (mirrored left to right, row 0 at the top); in the tile it is also
// flipped top to bottom. With a gradient each pixel becomes (R[k], G[k], B[k]) of its red
// level k, else it keeps its colour.
void MapCapture(const std::uint8_t* capture, int size, const TGradient* gradient, TPixmap& face, TPixmap& cubemap,
                int face_index);

// Fills `sphere` (RGB888, W x H) from the six faces (RGB888, face_size square), nearest
// pixel: row y looks at latitude 180 y / (H - 1) from +y, column x at longitude
// -360 x / (W - 1). Where each pixel samples is worked out once per set of sizes and kept.
// ESC (polled about once per row; the platform pumps events at most every few
// milliseconds) ends the program with the map partly written.
void BuildSphereMap(const std::array<PixmapPtr, 6>& faces, int face_size, TPixmap& sphere);
// The share of BuildSphereMap that face `face_index` (0..5) makes: the pixels of `sphere`
// that sample it, and no others. Filling from the six faces, in any order, gives the whole
// map. With poll_escape, ESC is polled about once per row and ends the program.
void FillSphereMapFromFace(const TPixmap& face, int face_index, int face_size, TPixmap& sphere, bool poll_escape);

// The face and pixel (u, v) a unit direction samples, as BuildSphereMap picks them: the
// dominant axis (x before y before z on ties) chooses the face.
struct FaceSample {
    int face, u, v;
};
FaceSample SampleDirection(float vx, float vy, float vz, int face_size);

}  // namespace kestrel
