#pragma once
// Rotation quaternion helpers: matrix and Euler conversion, spherical interpolation.

namespace kestrel {

class TMatrix;

// TQuaternion: plain components, 0 on construction; the operations are class functions that
// take the components separately (w, x, y, z). Inputs are not normalised.
class TQuaternion {
public:
    float w = 0.0f, x = 0.0f, y = 0.0f, z = 0.0f;

    // Writes the rotation into rows/columns 0..2 of m.grid and grid[3][3] = 1; row 3
    // columns 0..2 and column 3 rows 0..2 keep their values. Then every element strictly
    // within +-0.0001 becomes 0. Returns 0.
    static int QuatToMat(float w, float x, float y, float z, TMatrix& m);
    // Angles in degrees, read from the rotation matrix QuatToMat builds. Returns 0.
    static int QuatToEuler(float w, float x, float y, float z, float& pitch, float& yaw, float& roll);
    // Interpolates a (t = 0) to b (t = 1) along the shorter arc, componentwise in whatever
    // order the caller uses for both. Returns 1 (r = a) when every component of a and b
    // differs by less than 0.001, else 0. The result is not renormalised.
    static int Slerp(float a1, float a2, float a3, float a4, float b1, float b2, float b3, float b4,
                     float& r1, float& r2, float& r3, float& r4, float t);
};

// Euler angles a, b, c (radians) to a quaternion written to q[0..3].
void euler_to_quaternion(float* q, float a, float b, float c);

}  // namespace kestrel
