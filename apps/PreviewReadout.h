#pragma once
// The readout and marker of the program window: where the camera stands over the planet,
// as latitude/longitude text and as a position on the 512 x 256 preview map, and how the
// pointer over the preview turns the planet.

#include <string>

namespace kestrel {

constexpr int PREVIEW_WIDTH = 512;
constexpr int PREVIEW_HEIGHT = 256;

// Latitude and longitude in degrees of a point given in the planet mesh's space:
// lat 0 above the +y pole, 90 on the equator, 180 below the -y pole; lon in 0..360 after one
// wrapping step (a point on the -z axis has lon 90).
struct LatLon {
    float lat = 0;
    float lon = 0;
};
LatLon LatLonOfPoint(float x, float y, float z);

// "<digits>N" or "<digits>S" for lat - 90 (S only when strictly above 0); digits truncated
// toward zero, without sign.
std::string LatitudeText(float lat);
// "<digits>W" when lon - 180 is below 0, else "<digits>E"; digits as above.
std::string LongitudeText(float lon);
// Latitude text, "x", longitude text: "12Nx147E".
std::string ReadoutText(const LatLon& p);

// The marker's pixel on the preview (truncated): lon 0..360 over x 0..512, lat 0..180 over
// y 0..256; lat 180 gives y 256, one row below the preview.
struct PreviewPoint {
    int x = 0;
    int y = 0;
};
PreviewPoint MarkerOnPreview(const LatLon& p);

// Pointer (window pixels) to the planet's turn: inside when x < 512 and y < 256 (negative
// positions count as inside); yaw -90..270 over x 0..511, pitch -90..90 over y 0..255,
// both truncated toward zero.
struct PreviewTurn {
    bool inside = false;
    int yaw = 0;
    int pitch = 0;
};
PreviewTurn PreviewTurnAt(int mx, int my);

}  // namespace kestrel
