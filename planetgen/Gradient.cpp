/*
 * Expands a selected colour-stop table into per-step R, G, B arrays. A table holds the colour
 * count, the step count and an inverse flag, followed by a percent and red, green and blue for
 * each stop. SelectGradientTable must run before Generate, which otherwise returns without
 * writing. Generate fills the stop arrays from index 1, then interpolates linearly between
 * neighbouring stops.
 */
#include "planetgen/Gradient.h"

#include <algorithm>

namespace kestrel {

namespace {

constexpr int kMoon[] = {2, 256, 0, 0, 64, 64, 64, 100, 255, 224, 192};
constexpr int kMars[] = {4,  256, 0,   0,   38,  31, 35,  75,  181, 104, 84,
                         95, 215, 153, 126, 100, 243, 199, 167};
constexpr int kEarth[] = {21,  256, 1,   0,   192, 154, 83,  2,   195, 167, 107, 4,   202, 185, 130,
                          6,   211, 202, 157, 8,   222, 214, 163, 10,  232, 225, 182, 12,  239, 235,
                          192, 16,  225, 228, 181, 24,  209, 215, 171, 28,  189, 204, 150, 36,  168,
                          198, 143, 44,  148, 191, 139, 48,  172, 208, 165, 50,  218, 240, 253, 52,
                          206, 231, 249, 54,  196, 223, 244, 56,  185, 213, 237, 58,  173, 203, 230,
                          64,  160, 194, 222, 70,  146, 181, 213, 100, 127, 168, 203};
constexpr int kArid[] = {9,   256, 1,  0,   255, 255, 255, 10,  219, 191, 143, 15,  214, 153, 103,
                         20,  181, 148, 105, 30,  158, 128, 79,  48,  128, 106, 70,  50,  108, 138,
                         141, 52,  90,  125, 144, 100, 45,  94,  101};
constexpr int kMolten[] = {9,  256, 0,   0,  225, 226, 198, 5,  244, 238, 147, 10,  226, 198, 28,
                           35, 226, 113, 0,  50,  200, 67,  2,  60,  170, 0,   0,   70,  138, 56,
                           6,  80,  118, 46, 3,   100, 92,  35, 1};

// Empty until SelectGradientTable runs; Generate reads it from the start on every call.
GradientTable g_selected;

}  // namespace

const GradientTable MoonGradient{kMoon};
const GradientTable MarsGradient{kMars};
const GradientTable EarthGradient{kEarth};
const GradientTable AridGradient{kArid};
const GradientTable MoltenGradient{kMolten};

void SelectGradientTable(GradientTable table) { g_selected = table; }

int TGradient::Generate() {
    if (g_selected.size() < 3) return 0;  // nothing selected
    std::size_t at = 0;
    auto next = [&]() { return g_selected[at++]; };
    colors = next();
    steps = next();
    inverse = next();
    for (int k = 1; k <= colors; ++k) {
        const int percent = next();
        // inverse reverses the stop order and mirrors the percents; with two stops, the second one
        // listed lands at index 1 with 100 - percent.
        const int index = inverse != 0 ? colors + 1 - k : k;
        GradientPercent[index] = static_cast<float>(inverse != 0 ? 100 - percent : percent);
        GradientRed[index] = next();
        GradientGreen[index] = next();
        GradientBlue[index] = next();
    }
    for (int i = 0; i < colors; ++i) {
        // The percent becomes a step index, truncated and capped at steps; 64 percent of 256 steps
        // gives 163.
        const int s = std::min(static_cast<int>(static_cast<double>(GradientPercent[i] * steps) * 1.0 / 100), steps);
        const int e =
            std::min(static_cast<int>(static_cast<double>(GradientPercent[i + 1] * steps) * 1.0 / 100), steps);
        const int n = e - s;
        if (n < 0) continue;  // a stop listed out of order: the segment writes nothing
        // Stops that fall on the same step write only the earlier colour at s.
        if (n == 0) {
            R[s] = GradientRed[i];
            G[s] = GradientGreen[i];
            B[s] = GradientBlue[i];
            continue;
        }
        // dr is the per-step fall from stop i to stop i + 1; red going from 64 to 255 over 100
        // steps gives -1.91.
        const double dr = static_cast<float>(GradientRed[i] - GradientRed[i + 1]) / static_cast<float>(n);
        const double dg = static_cast<float>(GradientGreen[i] - GradientGreen[i + 1]) / static_cast<float>(n);
        const double db = static_cast<float>(GradientBlue[i] - GradientBlue[i + 1]) / static_cast<float>(n);
        // j runs up to n inclusive, so the end step is written here and then again as the start of
        // the next segment.
        for (int j = 0; j <= n; ++j) {
            R[s + j] = static_cast<int>(GradientRed[i] - dr * j);
            G[s + j] = static_cast<int>(GradientGreen[i] - dg * j);
            B[s + j] = static_cast<int>(GradientBlue[i] - db * j);
        }
    }
    return 0;
}

}  // namespace kestrel
