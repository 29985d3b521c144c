#pragma once
// Test helper: one reset of the whole engine world (inline: test programs of other
// subsystems use it too).

#include "engine/Global.h"
#include "engine/Texture.h"
#include "platform/graphics.h"

// Frees every listed entity and texture (TGlobal::ClearWorld), then empties every list and
// table of TGlobal: entities, cameras, lights, pickables, collision pairs and type lists,
// batch meshes (back to 10 empty slots) and textures. Texture filters go back to what the
// start-up leaves: the default ("", 9) while a window is open, none without one.
inline void ResetWorld() {
    using namespace kestrel;
    // The world-clearing command frees entities and textures and empties the scene's lists;
    // what it keeps across a clear is emptied here too.
    TGlobal::ClearWorld(1, 1, 1);
    TGlobal::world_entities.Clear();
    TGlobal::loaded_textures.Clear();
    TGlobal::texture_filters.Clear();
    TGlobal::collision_pairs.Clear();
    for (auto& slot : TGlobal::collision_type_lists) slot.reset();
    if (graphics_has_context()) TTexture::TextureFilter("", TEX_COLOR | TEX_MIPMAPPED);
}
