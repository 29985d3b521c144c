/*
 * Per-channel blend formulas as small integer functions, several built from others. Linear, pin
 * and vivid light choose burn/darken or dodge/lighten by whether a is below 128, and hard mix
 * thresholds vivid light. Divisions by 128 or 256 are unsigned shifts, which match division only
 * for non-negative products.
 */
#include "planetgen/BlendModes.h"

#include <algorithm>
#include <cstdlib>

namespace kestrel {

namespace {
// Logical right shift of a 32-bit int.
inline int Shr(int v, int n) { return static_cast<int>(static_cast<unsigned>(v) >> n); }
}  // namespace

int BlendEntry() {
    // The platform's basic modules need no start-up; the unit defines nothing else.
    return 0;
}

int BlendLinearBurn(int a, int b) { return a + b >= 256 ? a + b - 255 : 0; }
int BlendLinearDodge(int a, int b) { return std::min(a + b, 255); }
int BlendLinearLight(int a, int b) {
    // For a = 200 this is a dodge of b by 144, so b = 100 gives 244.
    return a < 128 ? BlendLinearBurn(b, 2 * a) : BlendLinearDodge(b, 2 * (a - 128));
}
int BlendPinLight(int a, int b) { return a < 128 ? BlendDarken(b, 2 * a) : BlendLighten(b, 2 * (a - 128)); }
int BlendVividLight(int a, int b) {
    return a < 128 ? BlendColorBurn(b, 2 * a) : BlendColorDodge(b, 2 * (a - 128));
}
int BlendHardMix(int a, int b) { return BlendVividLight(a, b) < 128 ? 0 : 255; }
int BlendHardLight(int a, int b) {
    return b < 128 ? Shr(a * b, 7) : 255 - Shr((255 - b) * (255 - a), 7);
}
int BlendScreen(int a, int b) { return 255 - Shr((255 - a) * (255 - b), 8); }
int BlendLighten(int a, int b) { return a > b ? a : b; }
int BlendDarken(int a, int b) { return a < b ? a : b; }
int BlendDifference(int a, int b) { return std::abs(a - b); }
int BlendNegation(int a, int b) { return 255 - std::abs(255 - a - b); }
int BlendExclusion(int a, int b) { return a + b - Shr(a * b, 7); }
int BlendOverlay(int a, int b) {
    return a < 128 ? Shr(a * b, 7) : 255 - Shr((255 - a) * (255 - b), 7);
}
// The a = 255 case returns before the division by 255 - a; for example a = 127, b = 64 gives 4096
// / 128 = 32.
int BlendReflect(int a, int b) { return a == 255 ? 255 : std::min((b * b) / (255 - a), 255); }
// b = 0 is caught before dividing; with a = 255 any other b gives 255, because 255 - a is 0.
int BlendColorBurn(int a, int b) { return b == 0 ? 0 : std::max(255 - ((255 - a) * 256) / b, 0); }
int BlendColorDodge(int a, int b) { return b == 255 ? 255 : std::min((a * 256) / (255 - b), 255); }
int BlendSoftLight(int a, int b) {
    const int m = Shr(a * b, 8);
    const int s = 255 - Shr((255 - a) * (255 - b), 8);
    // Moves from multiply m towards screen s by a / 256: a = 0 gives 0, and a = 255 gives nearly
    // s.
    return m + Shr(a * (s - m), 8);
}
int BlendMultiply(int a, int b) { return Shr(a * b, 8); }
int BlendAverage(int a, int b) { return Shr(a + b, 1); }

}  // namespace kestrel
