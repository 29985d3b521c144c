#include "planetgen/QuaternionTurn.h"

#include <algorithm>
#include <cmath>

#include "engine/CommandsScene.h"
#include "engine/Quaternion.h"
#include "platform/degmath.h"

namespace kestrel {

namespace {

// Below every non-zero float magnitude: the tests against it are tests for zero.
constexpr double kEpsilon = 7.45834e-155;

float Sin(float degrees) { return static_cast<float>(sin_deg(degrees)); }
float Cos(float degrees) { return static_cast<float>(cos_deg(degrees)); }
float ATan2(float s, float c) { return static_cast<float>(atan2_deg(s, c)); }

}  // namespace

std::shared_ptr<TQuaternion> EulerToQuaternion(float pitch, float yaw, float roll) {
    const float cp = Cos(pitch / 2.0f), sp = Sin(pitch / 2.0f);
    const float cy = Cos(yaw / 2.0f), sy = Sin(yaw / 2.0f);
    const float cr = Cos(-roll / 2.0f), sr = Sin(-roll / 2.0f);
    const float cpcy = cp * cy, spsy = sp * sy, spcy = sp * cy, cpsy = cp * sy;
    auto q = std::make_shared<TQuaternion>();
    q->w = cr * cpcy + sr * spsy;
    q->x = sr * cpcy - cr * spsy;
    q->y = cr * spcy + sr * cpsy;
    q->z = cr * cpsy - sr * spcy;
    return q;
}

int QuaternionToEuler(float x, float y, float z, float w, float& pitch, float& yaw, float& roll) {
    const float s = std::clamp(2.0f * w * y - 2.0f * x * z, -1.0f, 1.0f);  // rounding can pass 1
    const float k = 1.0f - s * s;
    const float m = std::fabs(k) > kEpsilon ? std::sqrt(k) : 0.0f;
    float A, B, C, D;
    if (std::fabs(m) > kEpsilon) {
        A = (2.0f * y * z + 2.0f * w * x) / m;
        B = (1.0f - 2.0f * x * x - 2.0f * y * y) / m;
        C = (2.0f * x * y + 2.0f * w * z) / m;
        D = (1.0f - 2.0f * y * y - 2.0f * z * z) / m;
    } else {
        // Pitch +-90: yaw and roll turn about the same axis; the roll takes it all.
        A = 2.0f * w * x - 2.0f * y * z;
        B = 1.0f - 2.0f * x * x - 2.0f * z * z;
        C = 0.0f;
        D = 1.0f;
    }
    pitch = ATan2(s, m);
    yaw = ATan2(C, D);
    roll = -ATan2(A, B);
    return 0;
}

std::shared_ptr<TQuaternion> MultiplyQuaternion(const std::shared_ptr<TQuaternion>& a,
                                                const std::shared_ptr<TQuaternion>& b) {
    auto q = std::make_shared<TQuaternion>();
    const TQuaternion& p = *a;
    const TQuaternion& r = *b;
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
        RotateEntity(entity, EntityPitch(entity, 0) + pitch, EntityYaw(entity, 0) + yaw, EntityRoll(entity, 0) + roll,
                     0);
        return 0;
    }
    const auto now = EulerToQuaternion(EntityPitch(entity, 1), EntityYaw(entity, 1), EntityRoll(entity, 1));
    const auto turn = EulerToQuaternion(pitch, yaw, roll);
    const auto q = NormalizeQuaternion(MultiplyQuaternion(now, turn));
    float p = 0.0f, y = 0.0f, r = 0.0f;
    QuaternionToEuler(q->x, q->y, q->z, q->w, p, y, r);
    RotateEntity(entity, p, y, r, 0);
    return 0;
}

}  // namespace kestrel
