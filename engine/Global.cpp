#include "engine/Global.h"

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
std::array<std::shared_ptr<TBatchSpriteMesh>, 10> TGlobal::batch_meshes;
std::shared_ptr<TMatrix> TGlobal::batch_matrix;
TList<TTexture> TGlobal::loaded_textures;
TList<TTextureFilter> TGlobal::texture_filters;
TList<TEntity> TGlobal::pickable_entities;
TList<TCollisionPair> TGlobal::collision_pairs;
std::array<std::shared_ptr<TList<TEntity>>, 100> TGlobal::collision_type_lists;
