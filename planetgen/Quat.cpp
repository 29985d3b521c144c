#include "planetgen/Quat.h"

#include <algorithm>
#include <cmath>

#include "engine/CommandsScene.h"
#include "platform/degmath.h"

namespace kestrel {

namespace {

constexpr double kEpsilon = 7.458340731200207e-155;  // 2^-512: a test for zero

}  // namespace

int QuatFromEuler(const std::shared_ptr<TQuat>& q, double pitch, double yaw, double roll) {
    const double cp = cos_deg(pitch / 2.0), sp = sin_deg(pitch / 2.0);
    const double cy = cos_deg(yaw / 2.0), sy = sin_deg(yaw / 2.0);
    const double cr = cos_deg(-roll / 2.0), sr = sin_deg(-roll / 2.0);
    const double cpcy = cp * cy, spsy = sp * sy, spcy = sp * cy, cpsy = cp * sy;
    q->w = cr * cpcy + sr * spsy;
    q->x = sr * cpcy - cr * spsy;
    q->y = cr * spcy + sr * cpsy;
    q->z = cr * cpsy - sr * spcy;
    return 0;
}

int QuatToEntity(const std::shared_ptr<TQuat>& q, const std::shared_ptr<TEntity>& entity, int global) {
    const double x = q->x, y = q->y, z = q->z, w = q->w;
    const double s = std::clamp(2.0 * w * y - 2.0 * x * z, -1.0, 1.0);  // rounding can pass 1
    const double k = 1.0 - s * s;
    const double m = std::fabs(k) > kEpsilon ? std::sqrt(k) : 0.0;
    double A, B, C, D;
    if (std::fabs(m) > kEpsilon) {
        A = (2.0 * y * z + 2.0 * w * x) / m;
        B = (1.0 - 2.0 * x * x - 2.0 * y * y) / m;
        C = (2.0 * x * y + 2.0 * w * z) / m;
        D = (1.0 - 2.0 * y * y - 2.0 * z * z) / m;
    } else {
        // Pitch +-90: the roll takes the whole turn about the shared axis.
        A = 2.0 * w * x - 2.0 * y * z;
        B = 1.0 - 2.0 * x * x - 2.0 * z * z;
        C = 0.0;
        D = 1.0;
    }
    const float pitch = static_cast<float>(atan2_deg(s, m));
    const float yaw = static_cast<float>(atan2_deg(C, D));
    const float roll = static_cast<float>(-atan2_deg(A, B));
    RotateEntity(entity, pitch, yaw, roll, global);
    return 0;
}

int QuatMultiply(const std::shared_ptr<TQuat>& result, const std::shared_ptr<TQuat>& a,
                 const std::shared_ptr<TQuat>& b) {
    const double A = (a->w + a->x) * (b->w + b->x);
    const double B = (a->z - a->y) * (b->y - b->z);
    const double C = (a->w - a->x) * (b->y + b->z);
    const double D = (a->y + a->z) * (b->w - b->x);
    const double E = (a->x + a->z) * (b->x + b->y);
    const double F = (a->x - a->z) * (b->x - b->y);
    const double G = (a->w + a->y) * (b->w - b->z);
    const double H = (a->w - a->y) * (b->w + b->z);
    result->w = B + (-E - F + G + H) / 2.0;
    result->x = A - (E + F + G + H) / 2.0;
    result->y = C + (E - F + G - H) / 2.0;
    result->z = D + (E - F - G + H) / 2.0;
    return 0;
}

}  // namespace kestrel
