/*
 * Tests whether two collision meshes have crossing triangles when the first is placed into the
 * second's space by a transform. colmesh_intersects rejects on the root boxes, then pairs leaves
 * whose boxes overlap. It transforms a leaf's triangles only once it meets an overlapping leaf,
 * and tests each pair of triangles both ways.
 */
#include "collision/colmesh_intersect.h"

#include <cassert>

namespace kestrel {

namespace {

// Transforming all eight corners and boxing them encloses the placed box under any rotation,
// though the result may be larger than a tight fit.
Box3 placed_bounds(const Box3& box, const Xform3& place) {
    Box3 out = box3_empty();
    for (int c = 0; c < 8; ++c) box3_add(out, xform3_apply(place, box3_corner(box, c)));
    return out;
}

}  // namespace

// True when some edge of b meets a's plane at a point inside a, with the edges themselves counting
// as inside. Edges of a are not tested against b, so the caller calls this in both orders.
bool triangle_crosses_triangle(const Vec3 a[3], const Vec3 b[3]) {
    const Vec3 n = vec3_normalize(vec3_cross(a[1] - a[0], a[2] - a[0]));
    Vec3 m[3];
    for (int e = 0; e < 3; ++e) m[e] = vec3_normalize(vec3_cross(n, a[(e + 1) % 3] - a[e]));
    const float plane = vec3_dot(n, a[0]);
    for (int e = 0; e < 3; ++e) {
        const Vec3 p = b[e], q = b[(e + 1) % 3];
        // Parallel edges give a non-finite s, which fails the range test.
        const float s = (plane - vec3_dot(n, p)) / vec3_dot(n, q - p);
        if (!(s >= 0.0f && s <= 1.0f)) continue;
        const Vec3 x = p + (q - p) * s;
        if (vec3_dot(m[0], x - a[0]) >= 0.0f && vec3_dot(m[1], x - a[1]) >= 0.0f &&
            vec3_dot(m[2], x - a[2]) >= 0.0f)
            return true;
    }
    return false;
}

bool colmesh_intersects(const ColMesh* mesh, const ColMesh* other, const Xform3* place) {
    assert(mesh && other && place && "colmesh_intersects: null argument");
    if (!box3_overlaps(placed_bounds(mesh->root->box, *place), other->root->box)) return false;
    // 16 rows suffice because a leaf holds at most kColMeshLeafSize triangles.
    Vec3 placed[kColMeshLeafSize][3];  // the current leaf's triangles, placed
    for (const ColMeshNode* leaf : mesh->leaves) {
        const Box3 bound = placed_bounds(leaf->box, *place);
        // The leaf's triangles are transformed once, and only if some leaf of other overlaps it.
        bool ready = false;
        for (const ColMeshNode* other_leaf : other->leaves) {
            if (!box3_overlaps(other_leaf->box, bound)) continue;
            if (!ready) {
                for (size_t w = 0; w < leaf->tris.size(); ++w) {
                    const ColMeshTriangle& t = mesh->tris[leaf->tris[w]];
                    placed[w][0] = xform3_apply(*place, mesh->verts[t.vert0]);
                    placed[w][1] = xform3_apply(*place, mesh->verts[t.vert1]);
                    placed[w][2] = xform3_apply(*place, mesh->verts[t.vert2]);
                }
                ready = true;
            }
            for (uint32_t u_index : other_leaf->tris) {
                const ColMeshTriangle& t = other->tris[u_index];
                const Vec3 u[3] = {other->verts[t.vert0], other->verts[t.vert1], other->verts[t.vert2]};
                for (size_t w = 0; w < leaf->tris.size(); ++w)
                    if (triangle_crosses_triangle(placed[w], u) || triangle_crosses_triangle(u, placed[w]))
                        return true;
            }
        }
    }
    return false;
}

}  // namespace kestrel
