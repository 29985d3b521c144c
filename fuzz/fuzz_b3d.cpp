// B3D model reader: a file made of the input, loaded, then posed, skinned, copied and collapsed,
// which is what loaded data feeds. Failures must come as KestrelError and leave no entity or
// texture behind; a loaded mesh's surfaces must hold every vertex their triangles name; its key
// tables may hold at most 64 bytes a byte of input past the sparse floor; freeing the result
// (and its copy) must leave no entity listed.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "ScratchFile.h"
#include "engine/Animation.h"
#include "engine/AnimationKeys.h"
#include "engine/Bone.h"
#include "engine/Global.h"
#include "engine/KeyBudget.h"
#include "engine/Mesh.h"
#include "engine/Model.h"
#include "engine/Surface.h"
#include "platform/system.h"

using namespace kestrel;

namespace {

// Bytes the listed bones' key tables hold.
std::size_t KeyBytes() {
    std::size_t bytes = 0;
    for (const auto& e : TGlobal::world_entities) {
        auto* bone = dynamic_cast<TBone*>(e.get());
        if (!bone || !bone->keys) continue;
        const TAnimationKeys& k = *bone->keys;
        bytes += k.flags.capacity() * sizeof(int);
        for (const auto* v : {&k.px, &k.py, &k.pz, &k.sx, &k.sy, &k.sz, &k.qw, &k.qx, &k.qy, &k.qz})
            bytes += v->capacity() * sizeof(float);
    }
    return bytes;
}

void Exercise(const std::shared_ptr<TMesh>& mesh, std::size_t size) {
    for (const auto& s : *mesh->surf_list)
        if (!s->IndicesValid()) std::abort();  // the loader made a surface that cannot be drawn
    if (KeyBytes() > KeyBudget::kFloorCells * KeyBudget::kCellBytes + 64 * size)
        std::abort();  // key tables out of proportion to the file
    const int last = mesh->anim_seqs_last[0];
    for (float frame : {0.0f, 0.5f, last * 0.5f, static_cast<float>(last) + 1.0f})
        TAnimation::AnimateMesh(mesh, frame, 0, last);
    TAnimation::AnimateMesh2(mesh, 0.5f, 0, last);
    TAnimation::NormaliseWeights(*mesh);
    auto copy = mesh->CopyEntity(nullptr);
    mesh->CollapseAnimMesh(nullptr);
    copy->FreeEntity();
    mesh->FreeEntity();
    if (TGlobal::world_entities.Count() != 0) std::abort();  // the load made more than its result holds
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(ScratchPath().c_str(), "wb");
    if (!f) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);

    try {
        if (auto mesh = TModel::LoadAnimB3D(ScratchPath(), nullptr)) {
            Exercise(mesh, size);
        } else if (TGlobal::world_entities.Count() != 0) {
            std::abort();  // a null result keeps nothing of the file
        }
    } catch (const KestrelError&) {
        if (TGlobal::world_entities.Count() != 0 || TGlobal::loaded_textures.Count() != 0)
            std::abort();  // a failed load left something half-made
    }
    TGlobal::ClearWorld(1, 1, 1);
    TGlobal::world_entities.Clear();
    return 0;
}
