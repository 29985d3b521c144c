#pragma once
// Turning an entity so that its z axis points along a direction.

#include <memory>

namespace kestrel {

class TEntity;

// Angles (degrees, API order) that turn +z onto the direction (x, y, z): yaw -ATan2(x, z),
// pitch -ATan2(y, b) with b the direction's forward part after the yaw, and a roll that keeps
// the turned y axis on the upper side (+180 for y < 0 or NaN). Intermediate products in
// double precision, each result rounded to float.
void VectorAlignAngles(float x, float y, float z, float& pitch, float& yaw, float& roll);

// RotateEntity(entity, VectorAlignAngles(x, y, z), local). Returns 0.
int AlignEntityToVector(const std::shared_ptr<TEntity>& entity, float x, float y, float z);

}  // namespace kestrel
