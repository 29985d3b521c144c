#pragma once
// Smoothed vertex normals for one surface.

#include <cstdint>

namespace kestrel {

class TSurface;

// Writes to normals[0 .. 3*vert_count) the normalised sum of the unit face normals of every
// triangle touching each vertex's position. Positions within 1e-6 of each other on every axis
// count as one, and so, transitively, does a chain of such neighbours.
// Works on stored arrays (z negated, corners reversed): indices are 3 per triangle, positions
// and normals 3 floats per vertex. Zero-area triangles add nothing, and triangles with a corner
// at or past vert_count are ignored; a vertex left with a zero sum gets (0, 0, 0).
// Counts <= 0 do nothing.
void smooth_vertex_normals(int tri_count, int vert_count, const std::uint16_t* indices, const float* positions,
                           float* normals);

// Vertex at corner 0..2 of triangle `triangle`, counting corners from the last stored index
// (corner 0 = indices[3t + 2]).
int triangle_vertex_index(int triangle, int corner, const std::uint16_t* indices);

// Smoothed normals of a surface from its positions and triangles (smooth_vertex_normals), normals
// marked for upload. A surface whose arrays are shorter than its counts say is left alone.
void smooth_surface_normals(TSurface& s);

}  // namespace kestrel
