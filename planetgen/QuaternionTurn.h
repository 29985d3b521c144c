#pragma once
// Turning entities by composing rotations as single-precision quaternions (the engine's
// TQuaternion). Angles in degrees: pitch, yaw, roll in the engine's order and handedness.

#include <memory>

namespace kestrel {

class TEntity;
class TQuaternion;

// A new quaternion of the rotation (pitch, yaw, roll). Half-angle sines and cosines and their
// pairwise products are rounded to float before they are combined.
std::shared_ptr<TQuaternion> EulerToQuaternion(float pitch, float yaw, float roll);
// The angles of the rotation (x, y, z, w); for a unit quaternion EulerToQuaternion's inverse,
// with pitch in -90..90. The pitch sine is clamped to -1..1 first, so rounding cannot give a
// NaN. At pitch +-90 the yaw is 0 and the roll carries the rest; a float quaternion rounded
// there can lose that rest (TQuat's double functions keep it). Returns 0.
int QuaternionToEuler(float x, float y, float z, float w, float& pitch, float& yaw, float& roll);
// A new quaternion, the Hamilton product a * b.
std::shared_ptr<TQuaternion> MultiplyQuaternion(const std::shared_ptr<TQuaternion>& a,
                                                const std::shared_ptr<TQuaternion>& b);
// Divides q's components by its length, in place (a zero q becomes NaN); returns q.
const std::shared_ptr<TQuaternion>& NormalizeQuaternion(const std::shared_ptr<TQuaternion>& q);
// Turns the entity by (pitch, yaw, roll). mode non-zero: adds the angles to the local ones.
// mode 0: composes the turn, in the entity's own frame, with its world orientation as
// quaternions and sets the result as its local angles. Returns 0.
int TurnEntityQuaternion(const std::shared_ptr<TEntity>& entity, float pitch, float yaw, float roll, int mode);

}  // namespace kestrel
