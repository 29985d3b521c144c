#pragma once
// Value types of the native geometry library (Vec3, Line3, Mat3, Xform3, Box3), the C-style
// functions that make and fill them, and the small inline vector helpers the library uses.
// All coordinates are single-precision; the caller owns every object made by a _new function.

#include <cmath>
#include <limits>

namespace kestrel {

struct Vec3 {
    float x, y, z;
};

// The segment from origin to origin + direction; its point at t (0..1) is origin + t*direction.
struct Line3 {
    Vec3 origin;
    Vec3 direction;
};

// Rows i, j, k: the placed object's x, y and z axes, scale included.
struct Mat3 {
    Vec3 i, j, k;
};

// Placement: local p maps to p.x*i + p.y*j + p.z*k + pos (row vector times matrix, then move).
struct Xform3 {
    Mat3 mat;
    Vec3 pos;
};

// Axis-aligned box; the empty box has min = +inf and max = -inf on every axis.
struct Box3 {
    Vec3 min, max;
};

// Value objects. _new allocates (caller frees with the matching _free); _set fills and returns
// its first argument; _free accepts null.
Vec3* vec3_new(float x, float y, float z);
Vec3* vec3_set(Vec3* v, float x, float y, float z);
float vec3_x(const Vec3* v);
float vec3_y(const Vec3* v);
float vec3_z(const Vec3* v);
void vec3_free(Vec3* v);

Line3* line3_new(float ox, float oy, float oz, float dx, float dy, float dz);
Line3* line3_set(Line3* line, float ox, float oy, float oz, float dx, float dy, float dz);
void line3_free(Line3* line);

// Copies the three vectors into the rows.
Mat3* mat3_new(const Vec3* i, const Vec3* j, const Vec3* k);
Mat3* mat3_set(Mat3* m, const Vec3* i, const Vec3* j, const Vec3* k);
void mat3_free(Mat3* m);

// Copies the matrix and the position.
Xform3* xform3_new(const Mat3* m, const Vec3* pos);
Xform3* xform3_set(Xform3* x, const Mat3* m, const Vec3* pos);
void xform3_free(Xform3* x);

// ---- inline helpers ----

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
inline Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline Vec3 operator*(float s, Vec3 a) { return {a.x * s, a.y * s, a.z * s}; }

inline float vec3_dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 vec3_cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float vec3_length(Vec3 a) { return std::sqrt(vec3_dot(a, a)); }
// a divided by its length; a zero vector gives non-finite components.
inline Vec3 vec3_normalize(Vec3 a) { return a * (1.0f / vec3_length(a)); }
inline bool vec3_finite(Vec3 a) {
    return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z);
}

// p times the matrix (row vector): p.x*i + p.y*j + p.z*k.
inline Vec3 mat3_apply(const Mat3& m, Vec3 p) { return m.i * p.x + m.j * p.y + m.k * p.z; }
inline Vec3 xform3_apply(const Xform3& x, Vec3 p) { return mat3_apply(x.mat, p) + x.pos; }
inline float mat3_det(const Mat3& m) { return vec3_dot(m.i, vec3_cross(m.j, m.k)); }
inline bool xform3_finite(const Xform3& x) {
    return vec3_finite(x.mat.i) && vec3_finite(x.mat.j) && vec3_finite(x.mat.k) && vec3_finite(x.pos);
}
// The placement that applies a first, then b.
inline Xform3 xform3_then(const Xform3& a, const Xform3& b) {
    return {{mat3_apply(b.mat, a.mat.i), mat3_apply(b.mat, a.mat.j), mat3_apply(b.mat, a.mat.k)},
            xform3_apply(b, a.pos)};
}

inline Box3 box3_empty() {
    constexpr float inf = std::numeric_limits<float>::infinity();
    return {{inf, inf, inf}, {-inf, -inf, -inf}};
}
// Lowers min and raises max axis by axis (a NaN component changes nothing).
inline void box3_add(Box3& b, Vec3 p) {
    if (p.x < b.min.x) b.min.x = p.x;
    if (p.y < b.min.y) b.min.y = p.y;
    if (p.z < b.min.z) b.min.z = p.z;
    if (p.x > b.max.x) b.max.x = p.x;
    if (p.y > b.max.y) b.max.y = p.y;
    if (p.z > b.max.z) b.max.z = p.z;
}
// Corner c of b: bit 0 selects max.x, bit 1 max.y, bit 2 max.z.
inline Vec3 box3_corner(const Box3& b, int c) {
    return {(c & 1) ? b.max.x : b.min.x, (c & 2) ? b.max.y : b.min.y, (c & 4) ? b.max.z : b.min.z};
}
// On each axis the larger minimum is <= the smaller maximum: touching boxes overlap, the empty
// box overlaps nothing.
inline bool box3_overlaps(const Box3& a, const Box3& b) {
    return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
           a.min.z <= b.max.z && b.min.z <= a.max.z;
}

}  // namespace kestrel
