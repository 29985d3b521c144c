// The engine's per-frame world update and the clearing of the whole scene.
#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/Animation.h"
#include "engine/BatchSpriteMesh.h"
#include "engine/Brush.h"
#include "engine/Camera.h"
#include "engine/CollisionUpdate.h"
#include "engine/Entity.h"
#include "engine/Global.h"
#include "engine/Light.h"
#include "engine/Mesh.h"
#include "engine/Pick.h"
#include "engine/Surface.h"
#include "engine/Texture.h"
#include "engine/World.h"
#include "platform/graphics.h"

namespace kestrel {

namespace {

// Advances anim_time by one step of its mode after the pose of this update.
void advance(TEntity& e, float speed, int first, int last) {
    const float lo = static_cast<float>(first), hi = static_cast<float>(last);
    const float step = e.anim_speed * speed;
    switch (e.anim_mode) {
    case 0:
        e.anim_update = 0;
        break;
    case 1:
        e.anim_time += step;
        if (e.anim_time > hi) {
            e.anim_time = lo + (e.anim_time - hi);
            // A step longer than the sequence goes round as many times as it needs.
            if (e.anim_time > hi) e.anim_time = hi > lo ? lo + std::fmod(e.anim_time - lo, hi - lo) : lo;
        }
        break;
    case 2:
        if (e.anim_dir == 1) {
            e.anim_time += step;
            if (e.anim_time > hi) {
                e.anim_time -= step;
                e.anim_dir = -1;
            }
        }
        if (e.anim_dir == -1) {
            e.anim_time -= step;
            if (e.anim_time < lo) {
                e.anim_time += step;
                e.anim_dir = 1;
            }
        }
        break;
    case 3:
        e.anim_time += step;
        if (e.anim_time > hi) {
            e.anim_time = hi;
            e.anim_mode = 0;
        }
        break;
    default:  // held by hand: pose only
        break;
    }
}

void animate(const std::shared_ptr<TEntity>& e, float speed) {
    if (e->anim_seq < 0 || static_cast<std::size_t>(e->anim_seq) >= e->anim_seqs_first.size() ||
        static_cast<std::size_t>(e->anim_seq) >= e->anim_seqs_last.size())
        return;  // no such sequence
    const int first = e->anim_seqs_first[static_cast<std::size_t>(e->anim_seq)];
    const int last = e->anim_seqs_last[static_cast<std::size_t>(e->anim_seq)];
    if (e->anim_trans > 0) {
        --e->anim_trans;
        const bool last_blend = e->anim_trans == 1;
        if (e->anim_trans > 0) {
            e->anim_time += (1.0f - e->anim_time) / static_cast<float>(e->anim_trans);
            TAnimation::AnimateMesh2(e, e->anim_time, first, last);
            if (last_blend) e->anim_time = static_cast<float>(first);
            return;
        }
    }
    TAnimation::AnimateMesh(e, e->anim_time, first, last);
    advance(*e, speed, first, last);
}

// Empties every texture slot of `brush` that holds one of `freed` (sorted).
void drop_textures(TBrush* brush, const std::vector<const TTexture*>& freed) {
    if (!brush) return;
    for (auto& slot : brush->tex)
        if (slot && std::binary_search(freed.begin(), freed.end(), slot.get())) slot.reset();
}

}  // namespace

int TGlobal::UpdateWorld(float speed) {
    UpdateCollisions();
    for (const auto& e : world_entities)
        if (e->anim != 0 && e->anim_update == 1) animate(e, speed);
    return 0;
}

int TGlobal::ClearWorld(int entities, int, int textures) {
    TWorld& world = World();
    if (entities != 0) {
        // The scene starts afresh first (no rules, pickables, batches or pick, light counters
        // 0): each free below then leaves only empty lists behind, which keeps the clear linear.
        const TWorld::Scene old = world.TakeScene();
        const auto free_each = [](const auto& list) {
            for (const auto& e : list)
                if (!e->Freed()) e->FreeEntity();  // else freed already with its parent
        };
        free_each(old.world_entities);
        // What only the other lists reach goes too (batch meshes take their sprites along).
        free_each(old.world_cameras);
        free_each(old.world_lights);
        free_each(old.pickable_entities);
        for (const auto& list : old.collision_type_lists)
            if (list) free_each(*list);
        for (const auto& batch : old.batch_meshes)
            if (batch && !batch->Freed()) batch->FreeEntity();
        // The freed lights gave their GL lights back to the fresh count: switch all off.
        if (graphics_has_context()) {
            for (const int id : gl_light_ids) glDisable(static_cast<GLenum>(id));
        }
    }
    if (textures != 0) {
        // Detached first, as the entities are: each FreeTexture then finds itself unlisted.
        const TWorld::Textures old = world.TakeTextures();
        std::vector<const TTexture*> freed;
        for (const auto& tex : old.loaded_textures) {
            tex->FreeTexture();  // a second time for a texture listed twice: nothing left to free
            freed.push_back(tex.get());
        }
        std::sort(freed.begin(), freed.end());
        // Nothing left in the scene may draw with a texture whose GL names are gone.
        for (const auto& e : world_entities) {
            drop_textures(e->brush.get(), freed);
            auto* mesh = dynamic_cast<TMesh*>(e.get());
            if (!mesh) continue;
            if (mesh->surf_list)
                for (const auto& s : *mesh->surf_list) drop_textures(s->brush.get(), freed);
            for (const auto& s : mesh->anim_surf_list) drop_textures(s->brush.get(), freed);
        }
    }
    return 0;
}

}  // namespace kestrel
