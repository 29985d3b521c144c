#pragma once
// Engine-wide values and lists, and the engine's graphics start-up.

#include <array>
#include <memory>

#include "platform/list.h"

class TEntity;
class TCamera;
class TLight;
class TTexture;
class TTextureFilter;
class TCollisionPair;
class TBatchSpriteMesh;
class TMatrix;

// TGlobal: static front of the engine; never instantiated. Lists exist from program start
// (static storage) and are never replaced; they keep their members alive until freed.
class TGlobal {
public:
    TGlobal() = delete;

    // Window settings written by Graphics3D.
    static int width, height, depth, mode, rate;
    // Ambient colour, 0..1 (AmbientLight stores API values / 255, unclamped).
    static float ambient_red, ambient_green, ambient_blue;
    static int vbo_enabled;
    // Accumulation antialiasing: on/off, pass count, pass being drawn (0 outside it).
    static int aa_enabled, aa_passes, aa_pass;
    static float aa_jitter[16][2];

    static TList<TEntity> world_entities;
    static TList<TCamera> world_cameras;      // in draw order
    static int gl_light_ids[8];               // GL_LIGHT0 .. GL_LIGHT7
    static TList<TLight> world_lights;
    static std::array<std::shared_ptr<TBatchSpriteMesh>, 10> batch_meshes;
    static std::shared_ptr<TMatrix> batch_matrix;  // scratch matrix of the batch sprites
    static TList<TTexture> loaded_textures;
    static TList<TTextureFilter> texture_filters;
    static TList<TEntity> pickable_entities;
    static TList<TCollisionPair> collision_pairs;
    // Slot t lists the entities of collision type t (1..99); null until first use.
    static std::array<std::shared_ptr<TList<TEntity>>, 100> collision_type_lists;
};

// Engine module start-up: runs once (a second call returns at once); returns 0.
int EngineModuleInit();
