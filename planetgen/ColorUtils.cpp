/*
 * Packs and unpacks 0xAARRGGBB pixels by shifting through unsigned int, so the sign bit never
 * spreads. It also provides range mapping, one-step wrapping and 3D distance, all computed in
 * double precision.
 */
#include "planetgen/ColorUtils.h"

#include <cmath>

namespace kestrel {

namespace {
inline unsigned U(int v) { return static_cast<unsigned>(v); }
}  // namespace

int GetAlpha(int argb) { return static_cast<int>((U(argb) >> 24) & 255u); }
int GetRed(int argb) { return static_cast<int>((U(argb) >> 16) & 255u); }
int GetGreen(int argb) { return static_cast<int>((U(argb) >> 8) & 255u); }
int GetBlue(int argb) { return static_cast<int>(U(argb) & 255u); }

int CombineARGB(int a, int r, int g, int b) {
    // Parts are made unsigned before shifting, so alpha 255 sets the top bit without signed
    // overflow; (255, 16, 32, 48) gives 0xFF102030.
    return static_cast<int>((U(a) << 24) | (U(r) << 16) | (U(g) << 8) | U(b));
}

int CombineRGB(int r, int g, int b) { return static_cast<int>((U(r) << 16) | (U(g) << 8) | U(b)); }

float MapRange(float v, float from_low, float from_high, float to_low, float to_high) {
    // For example v = 5 mapped from 0..10 onto 100..200 gives t = 0.5 and the result 150.
    const double t = (static_cast<double>(v) - from_low) / (static_cast<double>(from_high) - from_low);
    return static_cast<float>(to_low + t * (static_cast<double>(to_high) - to_low));
}

float WrapValue(float v, float low, float range) {
    if (v < low) return v + range;
    // Both tests are strict, so low and low + range come back unchanged; low 0, range 360, v 370
    // gives 10.
    if (v > low + range) return v - range;
    return v;
}

float Distance3D(float x1, float y1, float z1, float x2, float y2, float z2) {
    const double dx = static_cast<double>(x1) - x2;
    const double dy = static_cast<double>(y1) - y2;
    const double dz = static_cast<double>(z1) - z2;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

}  // namespace kestrel
