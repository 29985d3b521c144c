#pragma once
// Module-level state of the generator's main unit, shared by the program and generation.

#include <array>
#include <memory>

#include "engine/Texture.h"
#include "platform/pixmap.h"

namespace kestrel {

class TCam;
class TFlag;
class TGradient;
class TTime;

extern int ScreenWidth;   // window size after it opens; restores the camera viewport
extern int ScreenHeight;  // after each generation
extern std::shared_ptr<TCam> MainCamera;       // the viewing camera, moved for captures
extern std::shared_ptr<TTime> Stopwatch;       // prints the timing lines
extern std::shared_ptr<TFlag> Flags;           // handle of the named flags (empty key)
extern std::shared_ptr<TGradient> MainGradient;  // the planet type's colour table
// Entries 0 and 1: the preset's ordinary and detail brush textures (null when unreadable).
extern std::array<std::shared_ptr<TTexture>, 99> BrushTextures;
// The six cube faces of the last generation, RGB888, CubemapSize square.
extern std::array<PixmapPtr, 6> FacePixmaps;

}  // namespace kestrel
