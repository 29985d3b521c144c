#pragma once
// Euler angles and unit quaternions: one set of formulas, computed in the caller's precision.

#include <algorithm>
#include <cmath>

#include "platform/degmath.h"

namespace kestrel {

template <class T>
struct QuatParts {
    T x, y, z, w;
};

// The unit quaternion of the rotation (pitch, yaw, roll), degrees, the way the entity
// commands turn (roll taken negated), computed in T.
template <class T>
QuatParts<T> EulerToQuatParts(T pitch, T yaw, T roll) {
    const T cp = static_cast<T>(cos_deg(pitch / T(2))), sp = static_cast<T>(sin_deg(pitch / T(2)));
    const T cy = static_cast<T>(cos_deg(yaw / T(2))), sy = static_cast<T>(sin_deg(yaw / T(2)));
    const T cr = static_cast<T>(cos_deg(-roll / T(2))), sr = static_cast<T>(sin_deg(-roll / T(2)));
    const T cpcy = cp * cy, spsy = sp * sy, spcy = sp * cy, cpsy = cp * sy;
    return {sr * cpcy - cr * spsy, cr * spcy + sr * cpsy, cr * cpsy - sr * spcy, cr * cpcy + sr * spsy};
}

// Pitch, yaw and roll, degrees, of the unit quaternion (x, y, z, w), computed in T. At pitch
// +-90 yaw and roll turn about one axis: the roll takes the whole turn.
template <class T>
void QuatPartsToEuler(T x, T y, T z, T w, T& pitch, T& yaw, T& roll) {
    constexpr double kZero = 7.458340731200207e-155;  // 2^-512: below it counts as zero
    const T s = std::clamp(T(2) * w * y - T(2) * x * z, T(-1), T(1));  // rounding can pass 1
    const T k = T(1) - s * s;
    const T m = std::fabs(k) > kZero ? std::sqrt(k) : T(0);
    T A, B, C, D;
    if (std::fabs(m) > kZero) {
        A = (T(2) * y * z + T(2) * w * x) / m;
        B = (T(1) - T(2) * x * x - T(2) * y * y) / m;
        C = (T(2) * x * y + T(2) * w * z) / m;
        D = (T(1) - T(2) * y * y - T(2) * z * z) / m;
    } else {
        A = T(2) * w * x - T(2) * y * z;
        B = T(1) - T(2) * x * x - T(2) * z * z;
        C = T(0);
        D = T(1);
    }
    pitch = static_cast<T>(atan2_deg(s, m));
    yaw = static_cast<T>(atan2_deg(C, D));
    roll = static_cast<T>(-atan2_deg(A, B));
}

}  // namespace kestrel
