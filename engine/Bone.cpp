/*
 * Copies bones together with their rest pose, key table and matrices, and frees them by releasing
 * the key table after the base entity free. Update and UpdateBoneChildren do nothing, because
 * skeletal animation writes the bone fields from outside. The constructor allocates mat2 and
 * tform_mat only, so inv_mat stays null until it is set.
 */
#include "engine/Bone.h"

#include "engine/AnimationKeys.h"
#include "engine/Matrix.h"

namespace kestrel {

// Only two of the three matrices start allocated, which is why CopyEntity checks every matrix
// pointer before calling Copy.
TBone::TBone() : mat2(std::make_shared<TMatrix>()), tform_mat(std::make_shared<TMatrix>()) {}

std::shared_ptr<TEntity> TBone::CopyEntity(const std::shared_ptr<TEntity>& parent) {
    if (Freed()) return nullptr;  // freed: nothing to copy
    auto copy = std::make_shared<TBone>();
    CopyEntityBase(copy, parent);
    // A bone's copy keeps the constructor's collision and pick settings and list memberships.
    copy->EntityType(0, 0);
    copy->EntityPickMode(0, 0);
    copy->old_x = copy->old_y = copy->old_z = 0.0f;
    copy->cull_radius = 0.0f;
    copy->EntityRadius(1.0f, 1.0f);
    copy->EntityBox(-1.0f, -1.0f, -1.0f, 2.0f, 2.0f, 2.0f);

    copy->n_px = n_px;
    copy->n_py = n_py;
    copy->n_pz = n_pz;
    copy->n_sx = n_sx;
    copy->n_sy = n_sy;
    copy->n_sz = n_sz;
    copy->n_rx = n_rx;
    copy->n_ry = n_ry;
    copy->n_rz = n_rz;
    copy->n_qw = n_qw;
    copy->n_qx = n_qx;
    copy->n_qy = n_qy;
    copy->n_qz = n_qz;
    // The copy takes what each Copy returns rather than the original's pointers; a null key table
    // or matrix stays null in the copy.
    copy->keys = keys ? keys->Copy() : nullptr;
    copy->kx = kx;
    copy->ky = ky;
    copy->kz = kz;
    copy->kqw = kqw;
    copy->kqx = kqx;
    copy->kqy = kqy;
    copy->kqz = kqz;
    copy->mat2 = mat2 ? mat2->Copy() : nullptr;
    copy->inv_mat = inv_mat ? inv_mat->Copy() : nullptr;
    copy->tform_mat = tform_mat ? tform_mat->Copy() : nullptr;
    return copy;
}

int TBone::Update() { return 0; }

int TBone::FreeEntity() {
    TEntity::FreeEntity();
    // Only the key table is released; the bone's matrices stay on the freed bone.
    keys.reset();
    return 0;
}

int TBone::UpdateBoneChildren(const std::shared_ptr<TEntity>&) { return 0; }

}  // namespace kestrel
