/*
 * Stateless float helpers for axis-aligned boxes: they build a box from two corners or from a
 * triangle, and test box against box and sphere against box. Results go out through reference
 * parameters, and the two tests return 1 or 0.
 */
#include "engine/BoundsHelpers.h"

#include <algorithm>

namespace kestrel {

int MinMaxCorners(float x1, float y1, float z1, float x2, float y2, float z2,
                  float& min_x, float& min_y, float& min_z, float& max_x, float& max_y, float& max_z) {
    min_x = std::min(x1, x2);
    min_y = std::min(y1, y2);
    min_z = std::min(z1, z2);
    max_x = std::max(x1, x2);
    max_y = std::max(y1, y2);
    max_z = std::max(z1, z2);
    return 0;
}

int TriangleBounds(float x0, float y0, float z0, float x1, float y1, float z1, float x2, float y2, float z2,
                   float& min_x, float& min_y, float& min_z, float& max_x, float& max_y, float& max_z) {
    // The coordinates are packed per axis, so a single loop handles x, y and z alike.
    const float xs[3] = {x0, x1, x2}, ys[3] = {y0, y1, y2}, zs[3] = {z0, z1, z2};
    float lo[3] = {1000000.0f, 1000000.0f, 1000000.0f};
    float hi[3] = {-1000000.0f, -1000000.0f, -1000000.0f};
    for (int v = 0; v < 3; ++v) {
        const float p[3] = {xs[v], ys[v], zs[v]};
        for (int a = 0; a < 3; ++a) {
            if (p[a] < lo[a]) lo[a] = p[a];
            if (p[a] > hi[a]) hi[a] = p[a];
        }
    }
    min_x = lo[0];
    min_y = lo[1];
    min_z = lo[2];
    max_x = hi[0];
    max_y = hi[1];
    max_z = hi[2];
    return 0;
}

int BoxesOverlap(float min_x1, float min_y1, float min_z1, float max_x1, float max_y1, float max_z1,
                 float min_x2, float min_y2, float min_z2, float max_x2, float max_y2, float max_z2) {
    // Boxes are apart only when one ends before the other begins on some axis. For example, x
    // ranges 0..1 and 1..2 share x = 1 and count as overlapping.
    return (max_x1 >= min_x2 && max_x2 >= min_x1 && max_y1 >= min_y2 && max_y2 >= min_y1 &&
            max_z1 >= min_z2 && max_z2 >= min_z1)
               ? 1
               : 0;
}

int SphereBoxOverlap(float min_x, float min_y, float min_z, float max_x, float max_y, float max_z,
                     float cx, float cy, float cz, float radius) {
    const float c[3] = {cx, cy, cz}, lo[3] = {min_x, min_y, min_z}, hi[3] = {max_x, max_y, max_z};
    float d2 = 0.0f;
    for (int a = 0; a < 3; ++a) {
        // Each axis adds the squared gap from the centre to the nearer face, or nothing when the
        // centre lies within that slab. For example, centre x = 3 against a box spanning 0..1 adds
        // 4.
        if (c[a] < lo[a]) d2 += (c[a] - lo[a]) * (c[a] - lo[a]);
        else if (c[a] > hi[a]) d2 += (c[a] - hi[a]) * (c[a] - hi[a]);
    }
    // Comparing squares needs no square root; a negative radius squares to the same value, so it
    // tests as its absolute size.
    return d2 <= radius * radius ? 1 : 0;
}

}  // namespace kestrel
