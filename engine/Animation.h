#pragma once
// Skeletal animation: posing a skinned mesh's bones from their keys and deforming its vertices.

#include <memory>

namespace kestrel {

class TEntity;
class TMesh;

// TAnimation: class functions only. Frames are key-table indices; values internal (z negated,
// quaternions with w and z negated). Entities that are not meshes with `anim` set are left
// untouched. Bones that were freed or have no key table are skipped.
class TAnimation {
public:
    TAnimation() = delete;

    // Poses every bone for `frame` (clamped to [first, last]; NaN reads as first), each bone's
    // range also clamped to its key table, interpolating position and rotation between the
    // nearest keys around the frame (wrapping within the range; a bone without a key in the
    // range takes its rest value), then deforms the mesh. Sets anim_render. Returns 0.
    static int AnimateMesh(const std::shared_ptr<TEntity>& entity, float frame, int first, int last);
    // Blends from the pose of the last AnimateMesh (t = 0) to the lowest keys of [first, last]
    // (t = 1); the starting pose is not changed. Then deforms the mesh. Returns 0.
    static int AnimateMesh2(const std::shared_ptr<TEntity>& entity, float t, int first, int last);
    // Each animation surface's vertices with a first bone become the weighted sum of their
    // bones' skinning matrices applied to the undeformed position of the paired surface; slots
    // stop at the first bone number 0, and numbers outside the bones array are ignored.
    // Marks the coordinates for upload. Returns 0.
    static int VertexDeform(TMesh& mesh);
    // Scales each vertex's four weights to sum 1 when the sum is outside [0.99, 1.01] (a zero
    // sum stays zero). Returns 0.
    static int NormaliseWeights(TMesh& mesh);
};

}  // namespace kestrel
