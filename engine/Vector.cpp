/*
 * Three-float vector maths: arithmetic that returns new shared TVector objects, in-place Normalize
 * and SetLength, yaw and pitch in degrees from atan2_deg, and a one-sided segment-triangle hit
 * test on plain float arrays that returns barycentric weights.
 */
#include "engine/Vector.h"

#include <cmath>

#include "platform/degmath.h"

namespace kestrel {

int TVector::Compare(const TVector& other) const {
    const float a[3] = {x, y, z}, b[3] = {other.x, other.y, other.z};
    // Compares component by component with a tolerance: a component within EPSILON falls through
    // to the next, e.g. (1, 5, 0) against (1.00005, 3, 0) ties on x and returns 1 on y.
    for (int i = 0; i < 3; ++i) {
        if (a[i] - b[i] > EPSILON) return 1;
        if (b[i] - a[i] > EPSILON) return -1;
    }
    return 0;
}

std::shared_ptr<TVector> TVector::Create(float x, float y, float z) {
    auto v = std::make_shared<TVector>();
    v->x = x;
    v->y = y;
    v->z = z;
    return v;
}

std::shared_ptr<TVector> TVector::Copy() const { return Create(x, y, z); }
std::shared_ptr<TVector> TVector::Add(const TVector& v) const { return Create(x + v.x, y + v.y, z + v.z); }
std::shared_ptr<TVector> TVector::Subtract(const TVector& v) const { return Create(x - v.x, y - v.y, z - v.z); }
std::shared_ptr<TVector> TVector::Multiply(float f) const { return Create(x * f, y * f, z * f); }
std::shared_ptr<TVector> TVector::Divide(float f) const { return Create(x / f, y / f, z / f); }

float TVector::Dot(const TVector& v) const { return x * v.x + y * v.y + z * v.z; }

std::shared_ptr<TVector> TVector::Cross(const TVector& v) const {
    return Create(y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x);
}

int TVector::Normalize() {
    const float k = 1.0f / std::sqrt(x * x + y * y + z * z);
    x *= k;
    y *= k;
    z *= k;
    return 0;
}

float TVector::Length() const { return std::sqrt(x * x + y * y + z * z); }
float TVector::SquaredLength() const { return x * x + y * y + z * z; }

float TVector::SetLength(float f) {
    // E.g. (3, 4, 0) with f 10 is normalised to (0.6, 0.8, 0), then becomes (6, 8, 0).
    Normalize();
    x *= f;
    y *= f;
    z *= f;
    return 0.0f;
}

float TVector::VectorYaw(float x, float /*y*/, float z) { return static_cast<float>(atan2_deg(-x, z)); }

float TVector::VectorPitch(float x, float y, float z) {
    const float p = static_cast<float>(atan2_deg(std::sqrt(x * x + z * z), y)) - 90.0f;
    if (p >= -0.0001f && p <= 0.0001f) return 0.0f;
    return p;
}

int segment_triangle_intersect(const float* p, const float* q, const float* t0, const float* t1, const float* t2,
                               float& w, float& u, float& v, float& t) {
    auto sub = [](const float* a, const float* b, float* r) {
        r[0] = a[0] - b[0];
        r[1] = a[1] - b[1];
        r[2] = a[2] - b[2];
    };
    auto cross = [](const float* a, const float* b, float* r) {
        r[0] = a[1] * b[2] - a[2] * b[1];
        r[1] = a[2] * b[0] - a[0] * b[2];
        r[2] = a[0] * b[1] - a[1] * b[0];
    };
    auto dot = [](const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    float d[3], e1[3], e2[3], n[3], s[3], m[3];
    // d runs from q to p, so l = d·n below is positive only when the segment goes against the
    // normal e1 × e2 and meets the front face.
    sub(p, q, d);
    sub(t1, t0, e1);
    sub(t2, t0, e2);
    cross(e1, e2, n);
    const float l = dot(d, n);
    if (l <= 0.0f) return 0;  // from behind, or parallel
    sub(p, t0, s);
    // t, u and v stay scaled by l and are range-checked before any division, so a miss costs no
    // divide.
    t = dot(n, s);
    if (t < 0.0f || t > l) return 0;
    cross(d, s, m);
    u = dot(e2, m);
    if (u < 0.0f || u > l) return 0;
    v = -dot(e1, m);
    if (v < 0.0f || u + v > l) return 0;
    // E.g. triangle (0,0,0), (1,0,0), (0,1,0) with p (0.25,0.25,1) and q (0.25,0.25,-1): l is 2, t
    // 1, u 0.5 and v 0.5, giving t 0.5, u 0.25, v 0.25 and w 0.5.
    t /= l;
    u /= l;
    v /= l;
    w = 1.0f - u - v;
    return 1;
}

}  // namespace kestrel
