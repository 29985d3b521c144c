#pragma once
// Mesh-against-mesh intersection of two collision meshes and the triangle crossing test it uses.

#include "collision/colmesh.h"
#include "collision/geometry.h"

namespace kestrel {

// Whether an edge of triangle b passes through triangle a (points on a's edges count as
// inside). An edge in a's plane, or an a of zero area, never crosses.
bool triangle_crosses_triangle(const Vec3 a[3], const Vec3 b[3]);

// Whether a triangle of `mesh`, placed by `place` into `other`'s frame, crosses a triangle of
// `other` (either way round). Only edges through faces count: a mesh wholly inside the other
// does not intersect it.
bool colmesh_intersects(const ColMesh* mesh, const ColMesh* other, const Xform3* place);

}  // namespace kestrel
