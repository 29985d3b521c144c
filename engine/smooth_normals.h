#pragma once
// Smoothed vertex normals for one surface, and two small geometry helpers.

#include <cstdint>

namespace kestrel {

// Writes to normals[0 .. 3*vert_count) the normalised sum of the unit face normals of every
// triangle touching each vertex's position; positions within 1e-6 on every axis count as one.
// Works on stored arrays (z negated, corners reversed): indices are 3 per triangle, positions
// and normals 3 floats per vertex. Zero-area triangles add nothing, and triangles with a corner
// at or past vert_count are ignored; a vertex left with a zero sum gets (0, 0, 0).
// Counts <= 0 do nothing.
void smooth_vertex_normals(int tri_count, int vert_count, const std::uint16_t* indices, const float* positions,
                           float* normals);

// Vertex at corner 0..2 of triangle `triangle`, counting corners from the last stored index
// (corner 0 = indices[3t + 2]).
int triangle_vertex_index(int triangle, int corner, const std::uint16_t* indices);

// One-sided test of segment p -> q against triangle t0, t1, t2 (3 floats each). Returns 1 on a
// hit from the front, with the hit point p + t (q - p) = w t0 + u t1 + v t2; else 0 (the out
// values may then hold partial results).
int segment_triangle_intersect(const float* p, const float* q, const float* t0, const float* t1, const float* t2,
                               float& w, float& u, float& v, float& t);

// Euler angles a, b, c (radians) to a quaternion written to q[0..3].
void euler_to_quaternion(float* q, float a, float b, float c);

}  // namespace kestrel
