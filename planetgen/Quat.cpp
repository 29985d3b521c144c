/*
 * Double-precision quaternion helpers on TQuat. They convert from Euler angles, apply a quaternion
 * to an entity and multiply two quaternions. Both conversions use the shared EulerQuat templates
 * instantiated for double, so QuatToEntity rounds only its final angles to float.
 */
#include "planetgen/Quat.h"

#include "engine/CommandsScene.h"
#include "planetgen/EulerQuat.h"

namespace kestrel {

int QuatFromEuler(const std::shared_ptr<TQuat>& q, double pitch, double yaw, double roll) {
    const QuatParts<double> p = EulerToQuatParts(pitch, yaw, roll);
    q->x = p.x, q->y = p.y, q->z = p.z, q->w = p.w;
    return 0;
}

int QuatToEntity(const std::shared_ptr<TQuat>& q, const std::shared_ptr<TEntity>& entity, int global) {
    double pitch = 0, yaw = 0, roll = 0;
    QuatPartsToEuler(q->x, q->y, q->z, q->w, pitch, yaw, roll);
    RotateEntity(entity, static_cast<float>(pitch), static_cast<float>(yaw), static_cast<float>(roll), global);
    return 0;
}

int QuatMultiply(const std::shared_ptr<TQuat>& result, const std::shared_ptr<TQuat>& a,
                 const std::shared_ptr<TQuat>& b) {
    // All eight products are read from a and b before result is written, which is what lets result
    // alias either one.
    const double A = (a->w + a->x) * (b->w + b->x);
    const double B = (a->z - a->y) * (b->y - b->z);
    const double C = (a->w - a->x) * (b->y + b->z);
    const double D = (a->y + a->z) * (b->w - b->x);
    const double E = (a->x + a->z) * (b->x + b->y);
    const double F = (a->x - a->z) * (b->x - b->y);
    const double G = (a->w + a->y) * (b->w - b->z);
    const double H = (a->w - a->y) * (b->w + b->z);
    // For example, with a the identity (w = 1, others 0), this gives w = (G + H) / 2 = b.w, x = A
    // - b.w = b.x, y = b.y and z = b.z, so the product is b.
    result->w = B + (-E - F + G + H) / 2.0;
    result->x = A - (E + F + G + H) / 2.0;
    result->y = C + (E - F + G - H) / 2.0;
    result->z = D + (E - F - G + H) / 2.0;
    return 0;
}

}  // namespace kestrel
