// B3D model reader: a file made of the input, loaded, then posed, skinned, copied and collapsed,
// which is what loaded data feeds. Failures must come as KestrelError and leave no entity or
// texture behind; a loaded mesh's surfaces must hold every vertex their triangles name.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "ScratchFile.h"
#include "engine/Animation.h"
#include "engine/Global.h"
#include "engine/Mesh.h"
#include "engine/Model.h"
#include "engine/Surface.h"
#include "platform/system.h"

using namespace kestrel;

namespace {

void Exercise(const std::shared_ptr<TMesh>& mesh) {
    for (const auto& s : *mesh->surf_list)
        if (!s->IndicesValid()) std::abort();  // the loader made a surface that cannot be drawn
    const int last = mesh->anim_seqs_last[0];
    for (float frame : {0.0f, 0.5f, last * 0.5f, static_cast<float>(last) + 1.0f})
        TAnimation::AnimateMesh(mesh, frame, 0, last);
    TAnimation::AnimateMesh2(mesh, 0.5f, 0, last);
    TAnimation::NormaliseWeights(*mesh);
    mesh->CopyEntity(nullptr);
    mesh->CollapseAnimMesh(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* f = std::fopen(ScratchPath().c_str(), "wb");
    if (!f) std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
    std::fclose(f);

    try {
        if (auto mesh = TModel::LoadAnimB3D(ScratchPath(), nullptr)) {
            Exercise(mesh);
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
