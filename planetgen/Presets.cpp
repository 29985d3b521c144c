/*
 * Holds the planet-type preset table, looks a row up by name and copies it into a TPlanet.
 * SelectPlanetPreset also selects the row's gradient table, so a caller looks a type up first and
 * then passes the returned row to ApplyPlanetPreset.
 */
#include "planetgen/Presets.h"

#include "planetgen/Planet.h"
#include "platform/text.h"

namespace kestrel {

// Columns follow PlanetPreset: name, brush count, Blend1, Blend2, texture1, texture2,
// detailfactor, gradient; "moon" draws 250 brushes with detailfactor 0.9.
const std::array<PlanetPreset, 5> PlanetPresets = {{
    {"earth", 100, 5, 3, "textures/earth.png", "textures/hills1.png", 0.25f, EarthGradient},
    {"arid", 400, 5, 3, "textures/cracks.png", "textures/hills2.png", 0.5f, AridGradient},
    {"molten", 200, 3, 5, "textures/hills1.png", "textures/moon3.png", 0.5f, MoltenGradient},
    {"mars", 200, 3, 5, "textures/hills2.png", "textures/moon2.png", 0.5f, MarsGradient},
    {"moon", 250, 5, 2, "textures/moon1.png", "textures/crater.png", 0.9f, MoonGradient},
}};

const PlanetPreset* SelectPlanetPreset(const std::string& planet_type) {
    // Names are stored lower case, so "Earth" and "EARTH" both match "earth".
    const std::string key = string_to_lower(planet_type);
    for (const PlanetPreset& p : PlanetPresets) {
        if (key == p.name) {
            // The gradient table changes only on a match; an unknown type leaves the current
            // selection.
            SelectGradientTable(p.gradient);
            return &p;
        }
    }
    return nullptr;
}

void ApplyPlanetPreset(const PlanetPreset& preset, TPlanet& planet) {
    planet.PlanetRGB = {255, 255, 255};
    planet.USEPALETTE = 1;
    planet.BrushRotation = 1;
    planet.brushscale = {0.0625f, 0.25f};
    // The same range as brushscale, not TPlanet's default detail range {0.03125, 0.125}.
    planet.detailscale = {0.0625f, 0.25f};
    planet.CubeMapBrushes = preset.CubeMapBrushes;
    planet.Blend1 = preset.Blend1;
    planet.Blend2 = preset.Blend2;
    planet.texture1 = preset.texture1;
    planet.texture2 = preset.texture2;
    planet.detailfactor = preset.detailfactor;
}

}  // namespace kestrel
