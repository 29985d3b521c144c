#pragma once
// Planet-type presets: brush count, brush images and blends, detail share and gradient.

#include <array>
#include <string>

#include "planetgen/Gradient.h"

namespace kestrel {

class TPlanet;

// One row of the preset table. Every preset also sets PlanetRGB {255, 255, 255},
// USEPALETTE 1, BrushRotation 1 and both size ranges {0.0625, 0.25} (ApplyPlanetPreset).
struct PlanetPreset {
    const char* name;        // lower case
    int CubeMapBrushes;
    int Blend1;              // texture blend of the ordinary brushes (2 multiply, 3 add, 5 multiply x2)
    int Blend2;              // texture blend of the detail brushes
    const char* texture1;    // brush images, relative to the working directory
    const char* texture2;
    float detailfactor;      // a brush is a detail brush when its test draw exceeds this
    GradientTable gradient;
};

// "earth", "arid", "molten", "mars", "moon", in the order they are matched.
extern const std::array<PlanetPreset, 5> PlanetPresets;

// The first preset whose name equals the lower-cased type; also selects its gradient table
// for the next TGradient::Generate. Null, selecting nothing, for an unknown type.
const PlanetPreset* SelectPlanetPreset(const std::string& planet_type);
// Copies the preset's values (and the common ones above) into the planet's fields.
void ApplyPlanetPreset(const PlanetPreset& preset, TPlanet& planet);

}  // namespace kestrel
