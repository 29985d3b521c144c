#pragma once
// Axis-aligned bounding-box helpers. Results come back through references; each returns 0
// unless it is a test (then 1 or 0).

namespace kestrel {

// Per axis, the smaller and the larger of the two corners' values.
int MinMaxCorners(float x1, float y1, float z1, float x2, float y2, float z2,
                  float& min_x, float& min_y, float& min_z, float& max_x, float& max_y, float& max_z);
// Bounds of a triangle; minima start at 1000000 and maxima at -1000000, so a vertex beyond
// those limits is clamped to them.
int TriangleBounds(float x0, float y0, float z0, float x1, float y1, float z1, float x2, float y2, float z2,
                   float& min_x, float& min_y, float& min_z, float& max_x, float& max_y, float& max_z);
// 1 when the boxes overlap on every axis (touching counts), else 0.
int BoxesOverlap(float min_x1, float min_y1, float min_z1, float max_x1, float max_y1, float max_z1,
                 float min_x2, float min_y2, float min_z2, float max_x2, float max_y2, float max_z2);
// 1 when the squared distance from the centre to the box is at most radius^2, else 0.
int SphereBoxOverlap(float min_x, float min_y, float min_z, float max_x, float max_y, float max_z,
                     float cx, float cy, float cz, float radius);

}  // namespace kestrel
