#pragma once
// Double-precision rotation quaternions and turning entities with them.

#include <memory>

namespace kestrel {

class TEntity;

// TQuat: plain components, all 0 after construction.
class TQuat {
public:
    double w = 0.0, x = 0.0, y = 0.0, z = 0.0;
    virtual ~TQuat() = default;
};

// Writes the rotation (pitch, yaw, roll), degrees, into q: EulerToQuaternion's formulas in
// double precision. Returns 0.
int QuatFromEuler(const std::shared_ptr<TQuat>& q, double pitch, double yaw, double roll);
// Rotates the entity to q's orientation (QuaternionToEuler's steps in double precision, the
// angles rounded to float), in world space for global 1, else local. Every orientation is
// applied, a pitch of exactly 0 included. Returns 0.
int QuatToEntity(const std::shared_ptr<TQuat>& q, const std::shared_ptr<TEntity>& entity, int global);
// Writes the Hamilton product a * b into result (which may be a or b), in the
// eight-multiplication form. Returns 0.
int QuatMultiply(const std::shared_ptr<TQuat>& result, const std::shared_ptr<TQuat>& a,
                 const std::shared_ptr<TQuat>& b);

}  // namespace kestrel
