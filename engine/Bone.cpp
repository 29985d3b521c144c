#include "engine/Bone.h"

#include "engine/AnimationKeys.h"
#include "engine/Global.h"
#include "engine/Matrix.h"

TBone::TBone() : mat2(std::make_shared<TMatrix>()), tform_mat(std::make_shared<TMatrix>()) {}

std::shared_ptr<TEntity> TBone::CopyEntity(const std::shared_ptr<TEntity>& parent) {
    auto copy = std::make_shared<TBone>();
    for (const auto& child : child_list.ToVector()) child->CopyEntity(copy);
    copy->AddParent(parent);
    copy->EntityListAdd(TGlobal::world_entities);

    copy->px = px;
    copy->py = py;
    copy->pz = pz;
    copy->sx = sx;
    copy->sy = sy;
    copy->sz = sz;
    copy->rx = rx;
    copy->ry = ry;
    copy->rz = rz;
    copy->qw = qw;
    copy->qx = qx;
    copy->qy = qy;
    copy->qz = qz;
    copy->name = name;
    copy->class_name = class_name;
    copy->order = order;
    copy->hide = 0;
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

    // As every copy does: the copied subtree's matrices come from the copied local values.
    copy->RebuildMat();
    if (!copy->child_list.IsEmpty()) UpdateChildren(copy);
    return copy;
}

int TBone::Update() { return 0; }

int TBone::FreeEntity() {
    TEntity::FreeEntity();
    keys.reset();
    return 0;
}

int TBone::UpdateBoneChildren(const std::shared_ptr<TEntity>&) { return 0; }
