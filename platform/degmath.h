#pragma once
// Degree-based trigonometry and number helpers, in double precision.

namespace kestrel {

double sin_deg(double degrees);
double cos_deg(double degrees);
double tan_deg(double degrees);
// Inverse functions return degrees: asin and atan in -90..90, acos in 0..180
// (NaN outside -1..1 for asin and acos).
double asin_deg(double x);
double acos_deg(double x);
double atan_deg(double x);
// Four-quadrant arc tangent of y / x in degrees, -180..180; y (the sine side) first.
double atan2_deg(double y, double x);

double math_sqrt(double x);  // NaN for x < 0
double float_abs(double x);
// |x|; INT_MIN, whose magnitude has no int, gives INT_MAX.
int int_abs(int x);
// -1, 0 or 1 by the sign of x (0 for 0 and NaN).
double float_sign(double x);
// Truncation toward zero. NaN gives 0; values beyond the int range give INT_MIN or INT_MAX.
int float_to_int(double x);

}  // namespace kestrel
