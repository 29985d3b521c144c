/*
 * Holds the engine's shared state in one TWorld, made on the first call to World(), and binds the
 * static reference members of TGlobal, TEntity, TCamera, TLight, TPick and TBatchSpriteMesh to its
 * settings, scene, textures, results and scratch parts, so code using those names reads and writes
 * the world. TakeScene and TakeTextures swap a part out for a fresh default one and detach what
 * they hand back from the world. Leftovers names the scene and texture parts that still hold
 * something, as a check after a take.
 */
#include "engine/World.h"

#include <utility>

#include "collision/sweep_state.h"
#include "engine/BatchSpriteMesh.h"
#include "engine/Camera.h"
#include "engine/CollisionPair.h"
#include "engine/Entity.h"
#include "engine/Global.h"
#include "engine/Light.h"
#include "engine/Pick.h"
#include "engine/Surface.h"
#include "engine/Texture.h"
#include "engine/TextureFilter.h"

namespace kestrel {

TWorld& World() {
    // Made on first use: the engine start-up may run from another unit's initialiser, before
    // this unit's own have run.
    static TWorld world;
    return world;
}

namespace {
// Defined before the bindings below, so this unit's in-order initialisation makes the world first
// and every binding refers to that one object.
TWorld& g_world = World();
}  // namespace

// The classes' names for the parts of the world, bound when this unit's initialisers run.
int& TGlobal::width = g_world.settings.width;
int& TGlobal::height = g_world.settings.height;
int& TGlobal::depth = g_world.settings.depth;
int& TGlobal::mode = g_world.settings.mode;
int& TGlobal::rate = g_world.settings.rate;
float& TGlobal::ambient_red = g_world.settings.ambient_red;
float& TGlobal::ambient_green = g_world.settings.ambient_green;
float& TGlobal::ambient_blue = g_world.settings.ambient_blue;
int& TGlobal::vbo_enabled = g_world.settings.vbo_enabled;
int& TGlobal::aa_enabled = g_world.settings.aa_enabled;
int& TGlobal::aa_passes = g_world.settings.aa_passes;
int& TGlobal::aa_pass = g_world.settings.aa_pass;
float (&TGlobal::aa_jitter)[16][2] = g_world.settings.aa_jitter;
int (&TGlobal::gl_light_ids)[8] = g_world.settings.gl_light_ids;
TList<TTextureFilter>& TGlobal::texture_filters = g_world.settings.texture_filters;

TList<TEntity>& TGlobal::world_entities = g_world.scene.world_entities;
TList<TCamera>& TGlobal::world_cameras = g_world.scene.world_cameras;
TList<TLight>& TGlobal::world_lights = g_world.scene.world_lights;
TList<TEntity>& TGlobal::pickable_entities = g_world.scene.pickable_entities;
TList<TCollisionPair>& TGlobal::collision_pairs = g_world.scene.collision_pairs;
// The array has a fixed 100 slots; a slot may stay null, which TakeScene and Leftovers both check.
std::array<std::shared_ptr<TList<TEntity>>, 100>& TGlobal::collision_type_lists = g_world.scene.collision_type_lists;
std::vector<std::shared_ptr<TBatchSpriteMesh>>& TGlobal::batch_meshes = g_world.scene.batch_meshes;
int& TBatchSpriteMesh::batch_mesh_count = g_world.scene.batch_mesh_count;
int& TLight::lights_in_use = g_world.scene.lights_in_use;
int& TLight::light_update_no = g_world.scene.light_update_no;
TPickResult& TPick::last_pick = g_world.scene.last_pick;

TTextureList& TGlobal::loaded_textures = g_world.textures.loaded_textures;

float& TEntity::tformed_x = g_world.results.tformed_x;
float& TEntity::tformed_y = g_world.results.tformed_y;
float& TEntity::tformed_z = g_world.results.tformed_z;
float& TCamera::projected_x = g_world.results.projected_x;
float& TCamera::projected_y = g_world.results.projected_y;
float& TCamera::projected_z = g_world.results.projected_z;

std::shared_ptr<TMatrix>& TGlobal::batch_matrix = g_world.scratch.batch_matrix;
float (&TBatchSpriteMesh::min_run)[3] = g_world.scratch.batch_min;
float (&TBatchSpriteMesh::max_run)[3] = g_world.scratch.batch_max;

TWorld::Scratch::Scratch() {
    const Vec3 zero{0, 0, 0};
    // The pick sweep state lives as long as Scratch and is freed in its destructor.
    pick_state = sweepstate_new(&zero, &zero, &zero);
}

TWorld::Scratch::~Scratch() { sweepstate_free(pick_state); }

TWorld::Scene TWorld::TakeScene() {
    Scene old = std::exchange(scene, Scene{});
    // Each taken entity's link for the list it came from is reset: world_link, pick_link, and
    // type_link for each non-null type list.
    for (const auto& e : old.world_entities) e->world_link.reset();
    for (const auto& e : old.pickable_entities) e->pick_link.reset();
    for (const auto& list : old.collision_type_lists) {
        if (list) {
            for (const auto& e : *list) e->type_link.reset();
        }
    }
    // The fresh scene keeps the last pick's other fields but drops its entity and surface, so it
    // holds nothing from the taken scene.
    scene.last_pick = old.last_pick;
    scene.last_pick.entity.reset();
    scene.last_pick.surface.reset();
    return old;
}

TWorld::Textures TWorld::TakeTextures() {
    Textures old = std::exchange(textures, Textures{});
    // Unlisting lets those textures join another list, since a texture is in one list at a time;
    // the returned list still holds them for a walk.
    old.loaded_textures.Forget();
    return old;
}

std::vector<std::string> TWorld::Leftovers() const {
    std::vector<std::string> names;
    const Scene& s = scene;
    if (!s.world_entities.IsEmpty()) names.push_back("world_entities");
    if (!s.world_cameras.IsEmpty()) names.push_back("world_cameras");
    if (!s.world_lights.IsEmpty()) names.push_back("world_lights");
    if (!s.pickable_entities.IsEmpty()) names.push_back("pickable_entities");
    if (!s.collision_pairs.IsEmpty()) names.push_back("collision_pairs");
    for (std::size_t t = 0; t < s.collision_type_lists.size(); ++t) {
        if (s.collision_type_lists[t] && !s.collision_type_lists[t]->IsEmpty())
            names.push_back("collision_type_lists[" + std::to_string(t) + "]");
    }
    // Compared with a fresh Scene's value, so it is reported only when it differs from what a new
    // scene starts with.
    if (s.batch_meshes != Scene{}.batch_meshes) names.push_back("batch_meshes");
    if (s.batch_mesh_count != 0) names.push_back("batch_mesh_count");
    if (s.lights_in_use != 0) names.push_back("lights_in_use");
    if (s.light_update_no != 0) names.push_back("light_update_no");
    if (s.last_pick.entity || s.last_pick.surface) names.push_back("last_pick");
    if (!textures.loaded_textures.IsEmpty()) names.push_back("loaded_textures");
    return names;
}

}  // namespace kestrel
