#include "engine/Vector.h"

#include <cmath>

#include "platform/degmath.h"

namespace kestrel {

int TVector::Compare(const TVector& other) const {
    const float a[3] = {x, y, z}, b[3] = {other.x, other.y, other.z};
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

}  // namespace kestrel
