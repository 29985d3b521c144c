/*
 * Converts quaternions to rotation matrices and Euler angles, and interpolates between two of
 * them. QuatToMat and QuatToEuler build the matrix with one helper, so the angles come from the
 * same snapped values. Slerp does its trig in degrees through the platform helpers.
 */
#include "engine/Quaternion.h"

#include <cmath>

#include "engine/Matrix.h"
#include "platform/degmath.h"

namespace kestrel {

namespace {
// The rotation part of QuatToMat (rows/columns 0..2 and grid[3][3]), then the snap to 0.
void fill_rotation(float w, float x, float y, float z, TMatrix& m) {
    // This is the standard rotation matrix of a unit quaternion. With w = 1 and x = y = z = 0 it
    // gives the identity in the 3x3 part.
    auto& g = m.grid;
    g[0][0] = 1 - 2 * (y * y + z * z);
    g[0][1] = 2 * (x * y - w * z);
    g[0][2] = 2 * (x * z + w * y);
    g[1][0] = 2 * (x * y + w * z);
    g[1][1] = 1 - 2 * (x * x + z * z);
    g[1][2] = 2 * (y * z - w * x);
    g[2][0] = 2 * (x * z - w * y);
    g[2][1] = 2 * (y * z + w * x);
    g[2][2] = 1 - 2 * (x * x + y * y);
    g[3][3] = 1;
    for (auto& row : g)
        for (float& v : row)
            if (v > -0.0001f && v < 0.0001f) v = 0.0f;
}
}  // namespace

int TQuaternion::QuatToMat(float w, float x, float y, float z, TMatrix& m) {
    fill_rotation(w, x, y, z, m);
    return 0;
}

int TQuaternion::QuatToEuler(float w, float x, float y, float z, float& pitch, float& yaw, float& roll) {
    TMatrix m;
    fill_rotation(w, x, y, z, m);
    const auto& g = m.grid;
    // The second atan2 argument is never negative, so pitch stays within -90..90 degrees.
    pitch = static_cast<float>(atan2_deg(g[2][1], std::sqrt(g[2][0] * g[2][0] + g[2][2] * g[2][2])));
    yaw = static_cast<float>(atan2_deg(g[2][0], g[2][2]));
    roll = static_cast<float>(atan2_deg(g[0][1], g[1][1]));
    return 0;
}

int TQuaternion::Slerp(float a1, float a2, float a3, float a4, float b1, float b2, float b3, float b4,
                       float& r1, float& r2, float& r3, float& r4, float t) {
    // Near-equal inputs return a copy of a, with 1, before any trig runs.
    if (std::fabs(a1 - b1) < 0.001f && std::fabs(a2 - b2) < 0.001f && std::fabs(a3 - b3) < 0.001f &&
        std::fabs(a4 - b4) < 0.001f) {
        r1 = a1;
        r2 = a2;
        r3 = a3;
        r4 = a4;
        return 1;
    }
    float d = a1 * b1 + a2 * b2 + a3 * b3 + a4 * b4;
    if (d <= 0.0f) {  // take the shorter arc
        b1 = -b1;
        b2 = -b2;
        b3 = -b3;
        b4 = -b4;
        d = -d;
    }
    float k0, k1;
    // As the arc nears zero, sin(omega) nears 0, so plain linear weights replace the ratio. With d
    // = 0, omega is 90 and s is 1; t = 0.5 gives both weights sin 45, about 0.707.
    if (1.0f - d > 0.0001f) {
        const double omega = acos_deg(d);
        const double s = sin_deg(omega);
        k0 = static_cast<float>(sin_deg((1.0 - t) * omega) / s);
        k1 = static_cast<float>(sin_deg(t * omega) / s);
    } else {
        k0 = 1.0f - t;
        k1 = t;
    }
    r1 = k0 * a1 + k1 * b1;
    r2 = k0 * a2 + k1 * b2;
    r3 = k0 * a3 + k1 * b3;
    r4 = k0 * a4 + k1 * b4;
    return 0;
}

void euler_to_quaternion(float* q, float a, float b, float c) {
    // These are half angles, with a and c negated; the products below combine the three half-angle
    // rotations.
    const float A = -a / 2.0f, B = b / 2.0f, C = -c / 2.0f;
    const float sA = std::sin(A), cA = std::cos(A), sB = std::sin(B), cB = std::cos(B);
    const float sC = std::sin(C), cC = std::cos(C);
    q[0] = cA * cB * cC - sA * sB * sC;
    q[1] = sA * cB * cC - cA * sB * sC;
    q[2] = cA * sB * cC + sA * cB * sC;
    q[3] = cA * cB * sC + sA * sB * cC;
}

}  // namespace kestrel
