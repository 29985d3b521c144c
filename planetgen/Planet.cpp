#include "planetgen/Planet.h"

#include "platform/random.h"

namespace kestrel {

BrushDraws DrawBrush(const TPlanet& p) {
    BrushDraws d;
    d.scale = static_cast<float>(random_range(p.brushscale[0] * p.PlanetScale1, p.brushscale[1] * p.PlanetScale1));
    d.detail = random_range(1, 0) > p.detailfactor;
    if (d.detail)
        d.scale = static_cast<float>(random_range(p.detailscale[0] * p.PlanetScale1, p.detailscale[1] * p.PlanetScale1));
    d.x = static_cast<float>(random_range(-100, 100));
    d.y = static_cast<float>(random_range(-100, 100));
    d.z = static_cast<float>(random_range(-100, 100));
    for (int& g : d.grey) g = random_int_range(0, 255);
    for (float& a : d.alpha) a = static_cast<float>(random_range(1, 0));
    d.roll = static_cast<float>(p.BrushRotation * random_range(4294967296.0, 0));
    return d;
}

}  // namespace kestrel
