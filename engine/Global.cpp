#include "engine/Global.h"

#include "engine/JitterTables.h"
#include "engine/Matrix.h"

namespace kestrel {

int TGlobal::width = 0;
int TGlobal::height = 0;
int TGlobal::depth = 0;
int TGlobal::mode = 0;
int TGlobal::rate = 0;
float TGlobal::ambient_red = 0.5f;
float TGlobal::ambient_green = 0.5f;
float TGlobal::ambient_blue = 0.5f;
int TGlobal::vbo_enabled = 0;
int TGlobal::aa_enabled = 0;
int TGlobal::aa_passes = 0;
int TGlobal::aa_pass = 0;
float TGlobal::aa_jitter[16][2] = {};

TList<TEntity> TGlobal::world_entities;
TList<TCamera> TGlobal::world_cameras;
int TGlobal::gl_light_ids[8] = {0x4000, 0x4001, 0x4002, 0x4003, 0x4004, 0x4005, 0x4006, 0x4007};
TList<TLight> TGlobal::world_lights;
std::vector<std::shared_ptr<TBatchSpriteMesh>> TGlobal::batch_meshes(10);
std::shared_ptr<TMatrix> TGlobal::batch_matrix;
TList<TTexture> TGlobal::loaded_textures;
TList<TTextureFilter> TGlobal::texture_filters;
TList<TEntity> TGlobal::pickable_entities;
TList<TCollisionPair> TGlobal::collision_pairs;
std::array<std::shared_ptr<TList<TEntity>>, 100> TGlobal::collision_type_lists;


int EngineModuleInit() {
    static bool done = false;
    if (done) return 0;  // runs once per process
    done = true;
    // The lists and arrays are static and start empty; only the scratch matrix is made here.
    TGlobal::batch_matrix = std::make_shared<TMatrix>();
    return 0;
}

int TGlobal::AntiAlias(int samples) {
    aa_enabled = 1;
    if (samples == 0) {
        aa_enabled = 0;
        return 0;
    }
    int passes = 0;
    const float(*table)[2] = jitter_table(samples, passes);
    if (!table) {  // unsupported count: off, no passes
        aa_enabled = 0;
        aa_passes = 0;
        return 0;
    }
    aa_passes = passes;
    for (int i = 0; i < passes; ++i) {
        aa_jitter[i][0] = table[i][0];
        aa_jitter[i][1] = table[i][1];
    }
    return 0;
}

int TGlobal::AmbientLight(float red, float green, float blue) {
    ambient_red = red / 255.0f;
    ambient_green = green / 255.0f;
    ambient_blue = blue / 255.0f;
    return 0;
}

}  // namespace kestrel
