/*
 * Implements the C-style constructors, fillers and destructors for the geometry value types. Each
 * _new allocates with new and copies its arguments, each _set overwrites the object in place and
 * returns the same pointer, and each _free deletes, which does nothing for null.
 */
#include "collision/geometry.h"

namespace kestrel {

Vec3* vec3_new(float x, float y, float z) { return new Vec3{x, y, z}; }

Vec3* vec3_set(Vec3* v, float x, float y, float z) {
    *v = {x, y, z};
    return v;
}

float vec3_x(const Vec3* v) { return v->x; }
float vec3_y(const Vec3* v) { return v->y; }
float vec3_z(const Vec3* v) { return v->z; }
void vec3_free(Vec3* v) { delete v; }

Line3* line3_new(float ox, float oy, float oz, float dx, float dy, float dz) {
    return new Line3{{ox, oy, oz}, {dx, dy, dz}};
}

Line3* line3_set(Line3* line, float ox, float oy, float oz, float dx, float dy, float dz) {
    *line = {{ox, oy, oz}, {dx, dy, dz}};
    return line;
}

void line3_free(Line3* line) { delete line; }

// Copies the pointed-to vectors by value, so later changes to i, j or k do not reach the matrix.
Mat3* mat3_new(const Vec3* i, const Vec3* j, const Vec3* k) { return new Mat3{*i, *j, *k}; }

Mat3* mat3_set(Mat3* m, const Vec3* i, const Vec3* j, const Vec3* k) {
    *m = {*i, *j, *k};
    return m;
}

void mat3_free(Mat3* m) { delete m; }

Xform3* xform3_new(const Mat3* m, const Vec3* pos) { return new Xform3{*m, *pos}; }

Xform3* xform3_set(Xform3* x, const Mat3* m, const Vec3* pos) {
    *x = {*m, *pos};
    return x;
}

void xform3_free(Xform3* x) { delete x; }

}  // namespace kestrel
