#pragma once
// The box-tree walk of colmesh_sweep over the mesh's WalkTree. Both walks report exactly what
// testing, in leaf order against one record, every triangle whose box overlaps the query box
// would report: boxes and triangles are skipped only when they cannot change the record, and the
// triangles that remain go through sweep_sphere_triangle in world space.

#include <cstdint>

#include "collision/colmesh.h"
#include "collision/geometry.h"
#include "collision/sweep.h"

namespace kestrel {

// One query, set up by colmesh_sweep in the mesh's frame.
struct TreeWalkQuery {
    const ColMesh* mesh;
    const Line3* line;    // world space, as given
    float r;
    const Xform3* place;  // mesh frame -> world
    bool identity;        // place is the identity: triangles are tested as stored
    bool rigid;           // place keeps distances (turns, mirrors, moves)
    Box3 query;           // bounds of the swept sphere, in the mesh frame
    Vec3 o, d;            // the line in the mesh frame (d is not zero)
    Vec3 grow;            // per mesh axis: how far a box clip grows boxes (radius + rounding slack)
    float front;          // +1; -1 when place mirrors, which turns a triangle's front around
    float size;           // largest coordinate magnitude of the line and the mesh, mesh frame
    float tolerance;      // relative rounding allowance of the world-space tests, seen in the mesh frame
    // 0 when the triangles are tested as stored; else `size`: placed vertices are rounded to
    // world-space floats, which tilts small triangles by up to tolerance * size / edge length.
    float placed;
};

// r = 0: nearest box first, triangles screened by a four-wide Moller-Trumbore test. Of equal
// times the triangle later in leaf order wins, as in a leaf-order walk.
bool tree_walk_ray(const TreeWalkQuery& q, SweepHit* hit);
// Any radius: leaf order, each triangle tested against the record as the ones before it left it.
bool tree_walk_sweep(const TreeWalkQuery& q, SweepHit* hit);

}  // namespace kestrel
