#pragma once
// Colour gradients: a table of stops turned into a 257-entry lookup of captured grey levels.

#include <array>
#include <span>

namespace kestrel {

// A gradient definition read by TGradient::Generate, as a flat run of ints: colors, steps
// (the table entry 100 % maps to), inverse (non-zero: percent p becomes 100 - p and the stop
// order is reversed), then colors x (percent 0..100, red, green, blue 0..255). steps must be
// at most 256 and percents within 0..100.
using GradientTable = std::span<const int>;

// The five built-in gradients.
extern const GradientTable MoonGradient;
extern const GradientTable MarsGradient;
extern const GradientTable EarthGradient;
extern const GradientTable AridGradient;
extern const GradientTable MoltenGradient;

// Chooses the table the next Generate reads (the preset selection does this). The table must
// outlive that call; the built-in ones do.
void SelectGradientTable(GradientTable table);

// TGradient: stop arrays (index 0 is the implicit black stop at 0 %, stops at 1..colors) and
// the lookup tables R, G, B. Entry k (0..255) is the colour of captured red level k; entry 256
// is computed and never looked up. Entries after the last stop's entry keep their old value.
class TGradient {
public:
    int colors = 0;   // stops read
    int steps = 0;    // last table index (100 %)
    int inverse = 0;  // mirror flag read
    std::array<float, 257> P{};  // not used
    std::array<int, 257> R{};
    std::array<int, 257> G{};
    std::array<int, 257> B{};
    std::array<float, 257> GradientPercent{};
    std::array<int, 257> GradientRed{};
    std::array<int, 257> GradientGreen{};
    std::array<int, 257> GradientBlue{};

    virtual ~TGradient() = default;

    // Reads the selected table from its start into the stop arrays and interpolates each
    // segment into R, G, B: the per-entry step is rounded to single precision and applied in
    // double, each entry truncated. Nothing selected: nothing changes. Returns 0.
    int Generate();
};

}  // namespace kestrel
