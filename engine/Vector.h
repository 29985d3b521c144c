#pragma once
// Three-float vector with a tolerant ordering, and a segment-triangle test on raw floats.

#include <memory>

namespace kestrel {

// TVector: components are 0 on construction. Arithmetic returns new vectors; Normalize and
// SetLength work in place and have no zero-length guard (a zero vector becomes non-finite).
class TVector {
public:
    static constexpr float EPSILON = 0.0001f;  // tolerance of Compare

    float x = 0.0f, y = 0.0f, z = 0.0f;

    // 1 / -1 when self is greater / smaller by more than EPSILON on x, else on y, else on z;
    // 0 when every component is within EPSILON.
    int Compare(const TVector& other) const;

    static std::shared_ptr<TVector> Create(float x, float y, float z);
    std::shared_ptr<TVector> Copy() const;
    std::shared_ptr<TVector> Add(const TVector& v) const;
    std::shared_ptr<TVector> Subtract(const TVector& v) const;
    std::shared_ptr<TVector> Multiply(float f) const;
    std::shared_ptr<TVector> Divide(float f) const;  // no zero check
    float Dot(const TVector& v) const;
    std::shared_ptr<TVector> Cross(const TVector& v) const;
    int Normalize();  // returns 0
    float Length() const;
    float SquaredLength() const;
    // Normalize, then scale by f; always returns 0.
    float SetLength(float f);

    // Degrees. Yaw: atan2(-x, z), so +z gives 0 and +x gives -90; y is unused.
    static float VectorYaw(float x, float y, float z);
    // Degrees: -90 for up (+y), 90 for down, 0 for horizontal (|p| <= 0.0001 snaps to 0).
    static float VectorPitch(float x, float y, float z);
};

// One-sided test of segment p -> q against triangle t0, t1, t2 (3 floats each). Returns 1 on a
// hit from the front, with the hit point p + t (q - p) = w t0 + u t1 + v t2; else 0 (the out
// values may then hold partial results).
int segment_triangle_intersect(const float* p, const float* q, const float* t0, const float* t1, const float* t2,
                               float& w, float& u, float& v, float& t);

}  // namespace kestrel
