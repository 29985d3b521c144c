#pragma once
// A mesh's handle on its native collision mesh, and the placement of collision targets.

namespace kestrel {

struct ColMesh;
struct Vec3;
struct Mat3;
struct Xform3;
class TMatrix;
class TMesh;

// TColTree: one per mesh, shared with the mesh's copies. The native collision mesh is built
// lazily from the mesh's surfaces (local space, API handedness) by TreeCheck and freed with
// the handle or at the next rebuild.
class TColTree {
public:
    ColMesh* c_col_tree = nullptr;  // owned; null until built
    int reset_col_tree = 0;         // 1: the mesh's geometry changed since the build

    TColTree() = default;
    ~TColTree();
    TColTree(const TColTree&) = delete;
    TColTree& operator=(const TColTree&) = delete;

    // Makes c_col_tree match the mesh's surfaces 1..CountSurfaces(), rebuilding it when
    // reset_col_tree is set or none exists. Vertex indices run across surfaces (surface s's
    // raised by the vertex counts of the surfaces before it); a hit reports the 1-based surface
    // number and the triangle's index within it. Surfaces without triangles or vertices add
    // nothing; triangles with a corner past their surface's vertices are left out.
    int TreeCheck(const TMesh& mesh);

    // Target placement: fills the caller's scratch objects with the native placement of an
    // entity whose world matrix (internal space, z negated) is `mat`, mirrored to API
    // handedness: rows i, j, k and position pos. Allocates nothing; returns `out`.
    static Xform3* TargetPlacement(const TMatrix& mat, Vec3* i, Vec3* j, Vec3* k, Vec3* pos, Mat3* m, Xform3* out);
};

}  // namespace kestrel
