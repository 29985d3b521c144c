/*
 * Degree-based wrappers over the <cmath> functions that convert with fixed factors, plus integer
 * helpers that give defined results at the edges of the int range.
 */
#include "platform/degmath.h"

#include <climits>
#include <cmath>

namespace kestrel {

namespace {
constexpr double kToRad = 3.14159265358979323846 / 180.0;
constexpr double kToDeg = 180.0 / 3.14159265358979323846;
}  // namespace

double sin_deg(double degrees) { return std::sin(degrees * kToRad); }
double cos_deg(double degrees) { return std::cos(degrees * kToRad); }
double tan_deg(double degrees) { return std::tan(degrees * kToRad); }
double asin_deg(double x) { return std::asin(x) * kToDeg; }
double acos_deg(double x) { return std::acos(x) * kToDeg; }
double atan_deg(double x) { return std::atan(x) * kToDeg; }
double atan2_deg(double y, double x) { return std::atan2(y, x) * kToDeg; }

double math_sqrt(double x) { return std::sqrt(x); }
double float_abs(double x) { return std::fabs(x); }
// -INT_MIN has no int value, so that case returns INT_MAX.
int int_abs(int x) { return x >= 0 ? x : (x == INT_MIN ? INT_MAX : -x); }

double float_sign(double x) { return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0); }

int float_to_int(double x) {
    if (std::isnan(x)) return 0;
    if (x >= 2147483648.0) return INT_MAX;
    // -2147483648.5 passes both limits and truncates to INT_MIN, which fits, so the cast stays
    // defined.
    if (x <= -2147483649.0) return INT_MIN;
    return static_cast<int>(x);  // in range: the cast truncates toward zero
}

}  // namespace kestrel
