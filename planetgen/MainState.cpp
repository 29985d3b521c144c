/*
 * Defines the main unit's shared globals. They stay zero or empty until the program and
 * TPlanet::Init fill them.
 */
#include "planetgen/MainState.h"

#include "planetgen/Cam.h"
#include "planetgen/Flag.h"
#include "planetgen/Gradient.h"
#include "planetgen/Time.h"

namespace kestrel {

int ScreenWidth = 0;
int ScreenHeight = 0;
std::shared_ptr<TCam> MainCamera;
std::shared_ptr<TTime> Stopwatch;
std::shared_ptr<TFlag> Flags;
std::shared_ptr<TGradient> MainGradient;
std::array<std::shared_ptr<TTexture>, 99> BrushTextures;
std::array<PixmapPtr, 6> FacePixmaps;

}  // namespace kestrel
