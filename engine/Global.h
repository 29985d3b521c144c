#pragma once
// Engine-wide values and lists, and the engine's graphics start-up.

#include <array>
#include <memory>
#include <vector>

#include "engine/TextureList.h"
#include "platform/list.h"

namespace kestrel {

class TEntity;
class TCamera;
class TLight;
class TTexture;
class TTextureFilter;
class TCollisionPair;
class TBatchSpriteMesh;
class TMatrix;
class TMesh;

// TGlobal: static front of the engine; never instantiated. Lists exist from program start
// and are never replaced (a clear empties them in place); they keep their members alive
// until freed.
class TGlobal {
public:
    TGlobal() = delete;

    // The engine-wide values and lists: names of the parts of World() (engine/World.h),
    // which holds them with their start values and which ClearWorld starts afresh.
    // Window settings written by Graphics3D.
    static int &width, &height, &depth, &mode, &rate;
    // Ambient colour, 0..1 (AmbientLight stores API values / 255, unclamped).
    static float &ambient_red, &ambient_green, &ambient_blue;
    static int& vbo_enabled;
    // Accumulation antialiasing: on/off, pass count, pass being drawn (0 outside it).
    static int &aa_enabled, &aa_passes, &aa_pass;
    static float (&aa_jitter)[16][2];

    // Every entity but the batch sprites; members join through EntityListAdd and leave
    // through FreeEntity or ClearWorld only (each keeps its own link for leaving).
    static TList<TEntity>& world_entities;
    static TList<TCamera>& world_cameras;      // in draw order
    static int (&gl_light_ids)[8];             // GL_LIGHT0 .. GL_LIGHT7
    static TList<TLight>& world_lights;
    // Batch meshes by batch id (slot 0 stays empty); 10 null slots at start, grown by the
    // batch sprites when a higher id is made.
    static std::vector<std::shared_ptr<TBatchSpriteMesh>>& batch_meshes;
    static std::shared_ptr<TMatrix>& batch_matrix;  // scratch matrix of the batch sprites
    // Members join through the texture loaders and leave through FreeTexture or ClearWorld
    // (each keeps its own links); TexInList looks them up by their settings.
    static TTextureList& loaded_textures;
    static TList<TTextureFilter>& texture_filters;
    // Members join and leave through EntityPickMode, CopyEntity and FreeEntity only.
    static TList<TEntity>& pickable_entities;
    static TList<TCollisionPair>& collision_pairs;
    // Slot t lists the entities of collision type t (1..99); null until first use. Members
    // join and leave through EntityType, CopyEntity and FreeEntity only.
    static std::array<std::shared_ptr<TList<TEntity>>, 100>& collision_type_lists;

    // Collision rules: entities of src_type collide with those of des_type. A rule for a
    // (src_type, des_type) already listed only takes the new method and response, keeping its
    // place; types outside 0..99 are refused (nothing changes). Returns 0.
    static int Collisions(int src_type, int des_type, int method, int response);
    // Empties collision_pairs. Returns 0.
    static int ClearCollisions();
    // Once per frame: the collision update, then every animated entity's transition, pose and
    // advance by anim_speed x speed frames. Returns 0.
    static int UpdateWorld(float speed);
    // entities non-zero: frees every entity (cameras, lights, batch meshes with their batch
    // sprites too), switches every GL light off and starts the scene afresh: no entity, rule,
    // pickable, type list or batch, light counters 0, the last pick naming nothing (its
    // numbers stay). textures non-zero: frees every loaded texture and takes the freed
    // textures out of the listed entities' and their surfaces' brushes. `brushes` has no
    // effect. Linear in the number of entities and textures. Returns 0.
    static int ClearWorld(int entities, int brushes, int textures);

    // Opens the window with its GL context and runs GraphicsInit. flags -1 means back, depth
    // and accumulation buffers (42). mode 0/1 keeps depth (0 becomes 16, full screen); other
    // modes force depth 0 (a window). When the window cannot open, says so on standard error
    // and makes no GL call (graphics_has_context() tells). Returns 0.
    static int Graphics3D(int width, int height, int depth, int mode, int rate, int flags);
    // Accumulation antialiasing: 0 turns it off (pass count kept); 1/2, 3, 4, 5, 6, 8, 9, 12,
    // 16 choose that many passes (1 reads as 2) and copy the jitter rows into aa_jitter (rows
    // beyond keep older values); any other count turns it off with 0 passes. Needs no GL.
    static int AntiAlias(int samples);
    // Front faces as lines (non-zero) or filled (0); back-face mode untouched. Needs GL
    // (without a context: logged, nothing done).
    static int Wireframe(int enable);
    // Stores the colour (API 0..255) divided by 255, unclamped. Needs no GL.
    static int AmbientLight(float red, float green, float blue);
    // The engine's GL defaults after the window opens: texture filter ("", 9), GLEW (a
    // failure logged), the hardware probe, vbo_enabled (1 only when the driver offers buffer
    // objects and their entry points were loaded), saving the 2D layer's state, EnableStates, lighting model,
    // depth and alpha functions. Called by Graphics3D only. Returns 0.
    static int GraphicsInit();
    // Enables lighting, depth test, fog, culling, scissor test, normalize and the vertex,
    // colour and normal client arrays. Returns 0.
    static int EnableStates();
    // Pushes every attribute group, every client attribute and the modelview, projection,
    // texture and (where the driver has the colour matrix) colour matrices; the matrix mode
    // is left at the last one pushed. RestoreStateStacks pops the same, one for one.
    static void SaveStateStacks();
    static void RestoreStateStacks();

    // Render loop. Draws every visible camera of world_cameras in list order (through
    // RenderWorldAA while aa_enabled). A camera with a zero-size viewport is skipped. Without
    // a GL context the render functions log it and do nothing.
    static int RenderWorld();
    // aa_passes passes of every visible camera, each jittered by its aa_jitter row and added
    // to the accumulation buffer at 1 / aa_passes, then returned to the colour buffer; the
    // accumulation clear and return cover the whole window. aa_pass is 0 afterwards.
    static int RenderWorldAA();
    // The camera's and every light's Update, then every visible mesh in view in draw order:
    // positive orders (highest first), opaque order 0 (newest first), transparent order 0
    // (far to near), negative orders (-1 first). Brush fx bit 16 skips the view test; a view
    // test below 1 culls. Sprites are turned to the camera before any mesh draws.
    static int RenderCamera(const std::shared_ptr<TCamera>& camera);
    // fade_alpha of the mesh for its distance d from the camera: 0 below fade_near, 1 from
    // fade_far (and at fade_near when fade_far <= fade_near), linear between.
    static int AutoFade(const std::shared_ptr<TCamera>& camera, const std::shared_ptr<TMesh>& mesh);
    // Inserts the mesh into a render list in draw sequence by its order and alpha_order.
    static int RenderListAdd(const std::shared_ptr<TMesh>& mesh, TList<TMesh>& list);
    // Sprite matrices (mat_sp) for every sprite of the list: view mode 2 keeps the sprite's
    // orientation; any other mode takes the camera's, then roll, scale and handle apply.
    static int UpdateSprites(const std::shared_ptr<TCamera>& camera, TList<TMesh>& list);
};

// Engine module start-up: runs once (a second call returns at once); returns 0.
int EngineModuleInit();

}  // namespace kestrel
