#pragma once
// The engine's world: every engine-wide value, list, table, counter and scratch object.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "collision/geometry.h"
#include "engine/Matrix.h"
#include "engine/Pick.h"
#include "engine/TextureList.h"
#include "platform/list.h"

namespace kestrel {

class TEntity;
class TCamera;
class TLight;
class TMesh;
class TTexture;
class TTextureFilter;
class TCollisionPair;
class TBatchSpriteMesh;
struct SweepState;

// TWorld: one object, World(), grouped by how long each part lives. The classes reach their
// parts under their old names (TGlobal::world_entities, TLight::lights_in_use, ...), which
// are references into it. ClearWorld frees every entity and texture through their free
// operations, then starts the scene and the texture list afresh (ResetScene, ResetTextures):
// a part added to Scene or Textures is reset with them. Settings outlive every clear.
class TWorld {
public:
    // Window, GL and light settings: written by the graphics start-up and the engine's
    // switches, kept by ClearWorld.
    struct Settings {
        int width = 0, height = 0, depth = 0, mode = 0, rate = 0;  // as Graphics3D stored them
        float ambient_red = 0.5f, ambient_green = 0.5f, ambient_blue = 0.5f;  // 0..1, unclamped
        int vbo_enabled = 0;
        bool color_matrix = false;  // the driver has the colour matrix stack (GL_ARB_imaging)
        int aa_enabled = 0, aa_passes = 0, aa_pass = 0;  // accumulation antialiasing
        float aa_jitter[16][2] = {};
        int gl_light_ids[8] = {0x4000, 0x4001, 0x4002, 0x4003, 0x4004, 0x4005, 0x4006, 0x4007};
        TList<TTextureFilter> texture_filters;
    };

    // The scene: the entities and everything that lists, counts or names them.
    struct Scene {
        TList<TEntity> world_entities;
        TList<TCamera> world_cameras;  // in draw order
        TList<TLight> world_lights;
        TList<TEntity> pickable_entities;
        TList<TCollisionPair> collision_pairs;
        // Slot t lists the entities of collision type t (1..99); null until first use.
        std::array<std::shared_ptr<TList<TEntity>>, 100> collision_type_lists;
        // Batch meshes by batch id (slot 0 stays empty); 10 empty slots, grown by the batch
        // sprites. batch_mesh_count is the highest id made so far.
        std::vector<std::shared_ptr<TBatchSpriteMesh>> batch_meshes = std::vector<std::shared_ptr<TBatchSpriteMesh>>(10);
        int batch_mesh_count = 0;
        int lights_in_use = 0;    // GL lights taken by CreateLight, less those given back
        int light_update_no = 0;  // rotating counter of TLight::Update, 1..lights_in_use
        TPickResult last_pick;
    };

    struct Textures {
        TTextureList loaded_textures;
    };

    // Results of the last call of their kind, overwritten by the next (API handedness).
    struct Results {
        float tformed_x = 0.0f, tformed_y = 0.0f, tformed_z = 0.0f;        // TFormPoint/Vector/Normal
        float projected_x = 0.0f, projected_y = 0.0f, projected_z = 0.0f;  // CameraProject
    };

    // One entry of a render-list bucket: the mesh, its sort key (its order, or its squared
    // distance for a transparent mesh of order 0) and its place in world order.
    struct RenderEntry {
        TMesh* mesh;
        double key;
        int index;
    };

    // Objects reused by one call at a time, so that per-frame work allocates nothing once warm;
    // nothing in them outlives the call.
    struct Scratch {
        Scratch();
        ~Scratch();
        Scratch(const Scratch&) = delete;
        Scratch& operator=(const Scratch&) = delete;

        std::shared_ptr<TMatrix> batch_matrix;    // made by the engine start-up
        float batch_min[3] = {}, batch_max[3] = {};  // bounds of the quads a batch update wrote
        TMatrix tform_point, tform_vector;
        // RenderCamera's buckets and the draw sequence built from them.
        std::vector<RenderEntry> positive, opaque, transparent, negative;
        std::vector<TMesh*> render_list;
        // Native objects of the picks: a state that only carries target sizes, the segment and
        // the target placement.
        SweepState* pick_state = nullptr;
        Line3 pick_line{};
        Vec3 pick_i{}, pick_j{}, pick_k{}, pick_pos{};
        Mat3 pick_m{};
        Xform3 pick_place{};
        // Native objects of the collision update: the source's positions and radii and the
        // target placement.
        Vec3 col_now{}, col_old{}, col_radii{};
        Vec3 col_i{}, col_j{}, col_k{}, col_pos{};
        Mat3 col_m{};
        Xform3 col_place{};
    };

    Settings settings;
    Scene scene;
    Textures textures;
    Results results;
    Scratch scratch;

    // Starts the scene afresh and returns the old one: the caller frees what it lists. Entities
    // still listed in the old scene lose their list links. The last pick keeps its numbers;
    // only the entity and surface it names go.
    Scene TakeScene();
    // Starts the texture list afresh and returns the old one. Its textures lose their list
    // links (the old list keeps them for a walk).
    Textures TakeTextures();
    // Names of the scene and texture parts that are not at their start value: every list and
    // table empty, every counter 0, the last pick naming nothing. Empty after ClearWorld(1, 0, 1).
    std::vector<std::string> Leftovers() const;
};

// The one world of the process, made by the first call. Code that runs before main reaches
// the world through World(): the classes' names for its parts may not be bound yet.
TWorld& World();

}  // namespace kestrel
