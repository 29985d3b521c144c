#pragma once
// Test helper: skinned meshes with hand-built bones and key tables.

#include <memory>

#include "engine/AnimationKeys.h"
#include "engine/Bone.h"
#include "engine/Matrix.h"
#include "engine/Mesh.h"
#include "engine/Surface.h"

// A skinned mesh with one surface of `verts` vertices at (i, 0, 0) and its animation surface,
// whose vertices have no bones yet.
inline std::shared_ptr<kestrel::TMesh> SkinnedMesh(int verts) {
    using namespace kestrel;
    auto m = TMesh::CreateMesh();
    m->anim = 1;
    auto s = m->CreateSurface();
    auto a = std::make_shared<TSurface>();
    for (int i = 0; i < verts; ++i) {
        s->AddVertex(static_cast<float>(i), 0, 0);
        a->AddVertex(static_cast<float>(i), 0, 0);
    }
    const auto n = static_cast<std::size_t>(verts);
    for (auto* v : {&a->vert_bone1_no, &a->vert_bone2_no, &a->vert_bone3_no, &a->vert_bone4_no}) v->assign(n, 0);
    for (auto* v : {&a->vert_weight1, &a->vert_weight2, &a->vert_weight3, &a->vert_weight4}) v->assign(n, 0.0f);
    a->reset_vbo = 0;
    m->anim_surf_list.AddLast(a);
    return m;
}

// A bone of `mesh` under `parent` with an identity rest rotation, an identity inverse bind
// matrix and a key table of frames 0..frames without keys.
inline std::shared_ptr<kestrel::TBone> AddBone(kestrel::TMesh& mesh, const std::shared_ptr<kestrel::TEntity>& parent,
                                               int frames) {
    using namespace kestrel;
    auto b = std::make_shared<TBone>();
    b->AddParent(parent);
    b->n_qw = 1;
    b->inv_mat = std::make_shared<TMatrix>();
    b->inv_mat->LoadIdentity();
    b->keys = std::make_shared<TAnimationKeys>();
    auto& k = *b->keys;
    k.frames = frames;
    const auto n = static_cast<std::size_t>(frames + 1);
    k.flags.assign(n, 0);
    for (auto* v : {&k.px, &k.py, &k.pz, &k.sx, &k.sy, &k.sz, &k.qw, &k.qx, &k.qy, &k.qz}) v->assign(n, 0.0f);
    mesh.bones.push_back(b);
    return b;
}

inline void PositionKey(kestrel::TBone& b, int f, float x, float y, float z) {
    auto& k = *b.keys;
    const auto i = static_cast<std::size_t>(f);
    k.flags[i] |= 1;
    k.px[i] = x;
    k.py[i] = y;
    k.pz[i] = z;
}

inline void RotationKey(kestrel::TBone& b, int f, float w, float x, float y, float z) {
    auto& k = *b.keys;
    const auto i = static_cast<std::size_t>(f);
    k.flags[i] |= 4;
    k.qw[i] = w;
    k.qx[i] = x;
    k.qy[i] = y;
    k.qz[i] = z;
}
