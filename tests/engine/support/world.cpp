/*
 * Frees every listed entity and texture, then clears the world lists and collision slots and
 * refills the batch-mesh table with ten nulls.
 */
#include "world.h"

#include "engine/Entity.h"
#include "engine/Global.h"
#include "engine/Texture.h"
#include "engine/TextureFilter.h"

using namespace kestrel;

void ResetWorld() {
    // Walks ToVector snapshots, so a free that unlists its object leaves the walk intact.
    for (const auto& e : TGlobal::world_entities.ToVector()) e->FreeEntity();
    for (const auto& t : TGlobal::loaded_textures.ToVector()) t->FreeTexture();
    TGlobal::world_entities.Clear();
    TGlobal::world_cameras.Clear();
    TGlobal::world_lights.Clear();
    TGlobal::pickable_entities.Clear();
    TGlobal::collision_pairs.Clear();
    for (auto& slot : TGlobal::collision_type_lists) slot.reset();
    TGlobal::batch_meshes.assign(10, nullptr);
    TGlobal::loaded_textures.Clear();
    TGlobal::texture_filters.Clear();
}
