/*
 * Turns a point in the planet mesh's space into latitude and longitude, then into the readout text
 * and the marker's pixel on the preview, and turns a pointer position over the preview into the
 * planet's yaw and pitch; none of the functions keeps state.
 */
#include "apps/PreviewReadout.h"

#include <cmath>

#include "planetgen/planetgen.h"
#include "platform/degmath.h"
#include "platform/text.h"

namespace kestrel {

LatLon LatLonOfPoint(float x, float y, float z) {
    const double xd = x, zd = z;
    LatLon p;
    p.lat = static_cast<float>(atan2_deg(math_sqrt(std::pow(xd, 2.0) + std::pow(zd, 2.0)), y));
    // A point on the -z axis (x 0, z -1): atan2 gives 0, so lon is 90.
    p.lon = static_cast<float>(atan2_deg(x, -zd) + 90);
    p.lon = WrapValue(p.lon, 0, 360);
    p.lat = WrapValue(p.lat, 0, 180);
    return p;
}

std::string LatitudeText(float lat) {
    const float d = lat - 90;
    // lat 102.7 gives d 12.7 and "12S"; lat 90 gives d 0 and "0N".
    return string_from_int(int_abs(float_to_int(d))) + (d > 0 ? "S" : "N");
}

std::string LongitudeText(float lon) {
    const float d = lon - 180;
    return string_from_int(int_abs(float_to_int(d))) + (d < 0 ? "W" : "E");
}

std::string ReadoutText(const LatLon& p) { return LatitudeText(p.lat) + "x" + LongitudeText(p.lon); }

PreviewPoint MarkerOnPreview(const LatLon& p) {
    return {float_to_int(MapRange(p.lon, 0, 360, 0, PREVIEW_WIDTH)),
            float_to_int(MapRange(p.lat, 0, 180, 0, PREVIEW_HEIGHT))};
}

PreviewTurn PreviewTurnAt(int mx, int my) {
    PreviewTurn t;
    t.inside = mx < PREVIEW_WIDTH && my < PREVIEW_HEIGHT;
    if (!t.inside) return t;
    t.yaw = float_to_int(MapRange(static_cast<float>(mx), 0, PREVIEW_WIDTH - 1, -90, 270));
    t.pitch = float_to_int(MapRange(static_cast<float>(my), 0, PREVIEW_HEIGHT - 1, -90, 90));
    return t;
}

}  // namespace kestrel
