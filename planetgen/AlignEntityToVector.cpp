/*
 * Works out the pitch, yaw and roll that point an entity's z axis along a direction vector, and
 * turns the entity by them.
 */
#include "planetgen/AlignEntityToVector.h"

#include "engine/CommandsScene.h"
#include "platform/degmath.h"

namespace kestrel {

void VectorAlignAngles(float x, float y, float z, float& pitch, float& yaw, float& roll) {
    const double X = x, Y = y, Z = z;
    yaw = static_cast<float>(-atan2_deg(X, Z));
    const double sy = sin_deg(yaw), cy = cos_deg(yaw);
    // a and b are the direction's side and forward parts once the yaw is undone; for (1, 0, 1) the
    // yaw is -45, a is 0 and b is about 1.414.
    const float a = static_cast<float>(Z * sy + X * cy);
    const float b = static_cast<float>(Z * cy - X * sy);
    pitch = static_cast<float>(-atan2_deg(Y, b));
    const double sp = sin_deg(pitch), cp = cos_deg(pitch);
    const float c = static_cast<float>(Y * cp - static_cast<double>(b) * sp);
    roll = static_cast<float>(-atan2_deg(a, c));
    if (!(y >= 0.0f)) roll = roll + 180.0f;
}

int AlignEntityToVector(const std::shared_ptr<TEntity>& entity, float x, float y, float z) {
    float pitch = 0.0f, yaw = 0.0f, roll = 0.0f;
    VectorAlignAngles(x, y, z, pitch, yaw, roll);
    RotateEntity(entity, pitch, yaw, roll, 0);
    return 0;
}

}  // namespace kestrel
