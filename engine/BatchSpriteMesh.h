#pragma once
// Batch meshes: one surface holding the quads of many batch sprites, drawn in one go.

#include <memory>
#include <vector>

#include "engine/Mesh.h"
#include "platform/list.h"

namespace kestrel {

class TSprite;
class TBatchSprite;
class TSurface;

// TBatchSpriteMesh: owns the shared surface (four vertices per quad slot), its live sprites
// and the stack of freed slots. Slots are reused last-freed-first; the surface only grows,
// and is emptied when an update finds no live sprite. Batch meshes stay in
// TGlobal::batch_meshes (index = id, slot 0 unused) for the rest of the run.
class TBatchSpriteMesh : public TMesh {
public:
    std::shared_ptr<TSurface> surf;              // every quad of the batch
    std::vector<int> free_stack;                 // first vertices of freed slots, latest last
    int num_sprites = 0;                         // live sprites
    std::shared_ptr<TList<TBatchSprite>> sprite_list;  // live sprites in creation order
    int id = 0;                                  // index in TGlobal::batch_meshes
    std::shared_ptr<TSprite> cam_sprite;         // hidden child sprite the render loop turns to the camera

    // Highest batch id made so far (0: none). Part of World().
    static int& batch_mesh_count;
    // Smallest and largest x, y and API z of the quads written since the last batch update
    // (World()'s scratch).
    static float (&min_run)[3];
    static float (&max_run)[3];

    // A new batch mesh under `parent` (null: the root), class "BatchSpriteMesh", fx 35, shine
    // 0, an empty surface and its camera sprite; a fixed cull radius until its first update.
    // Not put in batch_meshes (CreateBatchMesh does that).
    static std::shared_ptr<TBatchSpriteMesh> Create(const std::shared_ptr<TEntity>& parent = nullptr);
    // Drops rotation and scale from the matrix, rewrites every live sprite's quad, takes the
    // quads' bounds and cull radius (or empties the batch when no sprite lives), then draws
    // the mesh. A camera sprite found freed is made again and the batch skips that frame (its
    // quads have no orientation before the render loop turns the new one).
    int Update() override;
    // Frees every sprite of the batch with it, then the mesh as any mesh (its camera sprite,
    // a child, too). Its slot in batch_meshes keeps the freed mesh until ClearWorld.
    int FreeEntity() override;

private:
    // A new hidden camera sprite, a child of this mesh.
    void MakeCamSprite();
};

using BatchSpriteMeshPtr = std::shared_ptr<TBatchSpriteMesh>;

}  // namespace kestrel
