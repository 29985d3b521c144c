#pragma once
// Bones: skeleton entities of a skinned mesh.

#include <memory>

#include "engine/Entity.h"

namespace kestrel {

class TAnimationKeys;
class TMatrix;

// TBone: an entity with a rest pose, a key table and the matrices the skeletal animation
// writes. Values are internal (z negated, rx = -pitch; quaternions with w and z negated).
// Class text "Bone" is set by the model loader.
class TBone : public TEntity {
public:
    float n_px = 0.0f, n_py = 0.0f, n_pz = 0.0f;  // rest position
    float n_sx = 0.0f, n_sy = 0.0f, n_sz = 0.0f;  // rest scale as read; never applied
    float n_rx = 0.0f, n_ry = 0.0f, n_rz = 0.0f;  // rest rotation as Euler angles
    float n_qw = 0.0f, n_qx = 0.0f, n_qy = 0.0f, n_qz = 0.0f;  // rest rotation quaternion
    std::shared_ptr<TAnimationKeys> keys;
    std::shared_ptr<TMatrix> mat2;       // pose relative to the skeleton root
    std::shared_ptr<TMatrix> inv_mat;    // inverse bind matrix (set by the loader)
    std::shared_ptr<TMatrix> tform_mat;  // skinning matrix: mat2 x inv_mat
    float kx = 0.0f, ky = 0.0f, kz = 0.0f;  // pose of the last animation step
    float kqw = 0.0f, kqx = 0.0f, kqy = 0.0f, kqz = 0.0f;

    TBone();

    // A copy of the bone and its subtree under `parent` (null: the root), listed in
    // world_entities, with its own key table and matrices. Brush, fade, collision and
    // animation settings keep their defaults.
    std::shared_ptr<TEntity> CopyEntity(const std::shared_ptr<TEntity>& parent) override;
    // Nothing to do per frame.
    int Update() override;
    // TEntity::FreeEntity, then drops the key table.
    int FreeEntity() override;
    // Does nothing.
    static int UpdateBoneChildren(const std::shared_ptr<TEntity>& entity);
};

}  // namespace kestrel
