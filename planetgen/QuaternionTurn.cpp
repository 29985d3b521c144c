/*
 * Float quaternion helpers on the engine's TQuaternion, used by TurnEntityQuaternion. In mode 0
 * the entity's world angles and the turn become quaternions, which are multiplied, normalized and
 * turned back into angles. EulerToQuaternion and MultiplyQuaternion each allocate a new
 * quaternion, while NormalizeQuaternion changes its argument in place.
 */
#include "planetgen/QuaternionTurn.h"

#include <cmath>

#include "engine/CommandsScene.h"
#include "engine/Quaternion.h"
#include "planetgen/EulerQuat.h"

namespace kestrel {

std::shared_ptr<TQuaternion> EulerToQuaternion(float pitch, float yaw, float roll) {
    const QuatParts<float> p = EulerToQuatParts(pitch, yaw, roll);
    auto q = std::make_shared<TQuaternion>();
    q->x = p.x, q->y = p.y, q->z = p.z, q->w = p.w;
    return q;
}

int QuaternionToEuler(float x, float y, float z, float w, float& pitch, float& yaw, float& roll) {
    QuatPartsToEuler(x, y, z, w, pitch, yaw, roll);
    return 0;
}

std::shared_ptr<TQuaternion> MultiplyQuaternion(const std::shared_ptr<TQuaternion>& a,
                                                const std::shared_ptr<TQuaternion>& b) {
    auto q = std::make_shared<TQuaternion>();
    const TQuaternion& p = *a;
    const TQuaternion& r = *b;
    // The direct sixteen-multiplication product; every term reads p and r, which are untouched
    // here.
    q->w = p.w * r.w - p.x * r.x - p.y * r.y - p.z * r.z;
    q->x = p.w * r.x + p.x * r.w + p.y * r.z - p.z * r.y;
    q->y = p.w * r.y + p.y * r.w + p.z * r.x - p.x * r.z;
    q->z = p.w * r.z + p.z * r.w + p.x * r.y - p.y * r.x;
    return q;
}

const std::shared_ptr<TQuaternion>& NormalizeQuaternion(const std::shared_ptr<TQuaternion>& q) {
    const float len = std::sqrt(q->w * q->w + q->x * q->x + q->y * q->y + q->z * q->z);
    q->w /= len;
    q->x /= len;
    q->y /= len;
    q->z /= len;
    return q;
}

int TurnEntityQuaternion(const std::shared_ptr<TEntity>& entity, float pitch, float yaw, float roll, int mode) {
    if (mode != 0) {
        // Plain angle addition with no quaternions: a pitch of 10 on a pitch of 30 sets 40.
        RotateEntity(entity, EntityPitch(entity, 0) + pitch, EntityYaw(entity, 0) + yaw, EntityRoll(entity, 0) + roll,
                     0);
        return 0;
    }
    // World angles are read here, but the result is written as local angles (global 0).
    const auto now = EulerToQuaternion(EntityPitch(entity, 1), EntityYaw(entity, 1), EntityRoll(entity, 1));
    const auto turn = EulerToQuaternion(pitch, yaw, roll);
    // Multiplying now by turn on the right applies the turn in the entity's own frame; normalizing
    // removes the float rounding in the product before it is turned back into angles.
    const auto q = NormalizeQuaternion(MultiplyQuaternion(now, turn));
    float p = 0.0f, y = 0.0f, r = 0.0f;
    QuaternionToEuler(q->x, q->y, q->z, q->w, p, y, r);
    RotateEntity(entity, p, y, r, 0);
    return 0;
}

}  // namespace kestrel
