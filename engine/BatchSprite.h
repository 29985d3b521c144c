#pragma once
// Batch sprites: entities that each own one quad of a batch mesh's surface.

#include <memory>
#include <string>

#include "engine/Sprite.h"
#include "platform/list.h"

namespace kestrel {

class TBatchSpriteMesh;

// TBatchSprite: a sprite drawn only through its batch mesh (not in world_entities). Each
// frame the batch mesh's update writes the sprite's quad corners (facing the camera unless
// view mode 2, then roll, scale and handle as for a sprite) and its brush colour and alpha
// into its four vertices. A sprite whose brush alpha is 0 keeps its last quad.
// Batch ids run from 1; 0 stands for the newest batch. Operations returning int return 0.
class TBatchSprite : public TSprite {
public:
    int batch_id = 0;   // id of its batch mesh
    int vertex_id = 0;  // first of its four vertices in the batch surface
    TList<TBatchSprite>::Link sprite_link;  // its link in the batch's sprite_list (while live)
    std::weak_ptr<TBatchSpriteMesh> batch;  // its batch mesh, until either is freed

    // Gives its quad slot back (the quad turns black and transparent) and leaves the batch,
    // then is freed as any entity (parent, pick and type lists). Freeing its batch mesh frees
    // it too. A second call does nothing.
    int FreeEntity() override;

    // Parent of batch `id` (0: the newest); unknown ids are ignored.
    static int BatchSpriteParent(int id, const std::shared_ptr<TEntity>& parent, int global);
    // The sprite's batch mesh; null sprite: the newest batch; null when there is none.
    static std::shared_ptr<TBatchSpriteMesh> BatchSpriteEntity(const std::shared_ptr<TBatchSprite>& sprite);
    // Positions this sprite's batch mesh (local coordinates).
    int BatchSpriteOrigin(float x, float y, float z);
    // Makes batch meshes up to `id` (at least one) and returns the newest.
    static std::shared_ptr<TBatchSpriteMesh> CreateBatchMesh(int id);
    // A new batch sprite in the batch of `parent` when it is a batch mesh, else in the newest
    // batch (batch 1 when there is none), under `parent` when it is another entity. Null when
    // that batch mesh has been freed.
    static std::shared_ptr<TBatchSprite> CreateSprite(const std::shared_ptr<TEntity>& parent = nullptr);
    // Textures batch `id` (out of range: the newest, or 1) from `file` (an unreadable file
    // leaves it untextured), additive unless flags has bit 2 or 4; returns that batch mesh.
    static std::shared_ptr<TBatchSpriteMesh> LoadBatchTexture(const std::string& file, int flags, int id);
    // Writes this sprite's quad, colour and the running bounds, oriented by `cam_sprite`.
    int UpdateBatch(const TSprite& cam_sprite);

    // The batch mesh of this sprite; null once either of them is freed.
    std::shared_ptr<TBatchSpriteMesh> Batch() const;
};

using BatchSpritePtr = std::shared_ptr<TBatchSprite>;

// Smallest / largest of the five values.
float Min5(float a, float b, float c, float d, float current);
float Max5(float a, float b, float c, float d, float current);

}  // namespace kestrel
