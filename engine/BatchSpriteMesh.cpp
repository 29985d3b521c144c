#include "engine/BatchSpriteMesh.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/BatchSprite.h"
#include "engine/Brush.h"
#include "engine/Global.h"
#include "engine/Matrix.h"
#include "engine/Sprite.h"
#include "engine/Surface.h"

namespace kestrel {

std::shared_ptr<TBatchSpriteMesh> TBatchSpriteMesh::Create(const std::shared_ptr<TEntity>& parent) {
    auto mesh = std::make_shared<TBatchSpriteMesh>();
    mesh->AddParent(parent);
    mesh->EntityListAdd(TGlobal::world_entities);
    mesh->RebuildMat();

    mesh->surf = mesh->CreateSurface();
    mesh->surf->ClearSurface(1, 1);
    mesh->num_sprites = 0;

    mesh->EntityFX(35);
    mesh->brush->shine = 0.0f;
    mesh->class_name = "BatchSpriteMesh";
    mesh->cull_radius = -999999.0f;

    mesh->MakeCamSprite();
    mesh->sprite_list = std::make_shared<TList<TBatchSprite>>();
    return mesh;
}

void TBatchSpriteMesh::MakeCamSprite() {
    // Never shows: black and fully transparent; it only carries the camera's orientation.
    cam_sprite = TSprite::CreateSprite(shared_from_this());
    cam_sprite->EntityFX(35);
    auto cam_surf = cam_sprite->GetSurface(1);
    for (int v = 0; v < 4; ++v) cam_surf->VertexColor(v, 0.0f, 0.0f, 0.0f, 0.0f);
}

int TBatchSpriteMesh::FreeEntity() {
    if (Freed()) return 0;  // freed already
    std::shared_ptr<TEntity> self = shared_from_this();  // the lists may hold the last reference
    // The sprites lose their batch first, so that none gives a slot back to it.
    TList<TBatchSprite> sprites;
    if (sprite_list) sprites = std::exchange(*sprite_list, TList<TBatchSprite>());
    num_sprites = 0;
    free_stack.clear();
    for (const auto& sprite : sprites) {
        sprite->batch.reset();
        sprite->FreeEntity();
    }
    return TMesh::FreeEntity();
}

int TBatchSpriteMesh::Update() {
    if (Freed()) return 0;  // freed: nothing to draw
    if (!cam_sprite || cam_sprite->Freed()) {  // freed by a loop over the sprites
        MakeCamSprite();
        return 0;
    }
    // Rotation and scale dropped, translation kept.
    auto& g = mat->grid;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) g[r][c] = r == c ? 1.0f : 0.0f;
    }

    std::fill(std::begin(min_run), std::end(min_run), 1000000000.0f);
    std::fill(std::begin(max_run), std::end(max_run), -1000000000.0f);
    for (const auto& sprite : *sprite_list) {
        sprite->UpdateBatch(*cam_sprite);
        surf->reset_vbo |= VBO_TRIANGLES;
    }

    if (num_sprites >= 1) {
        const float extent = std::max({max_run[0] - min_run[0], max_run[1] - min_run[1], max_run[2] - min_run[2]});
        const float r = extent / 2.0f;
        cull_radius = std::sqrt(r * r + r * r + r * r);
        min_x = min_run[0];
        min_y = min_run[1];
        min_z = min_run[2];
        max_x = max_run[0];
        max_y = max_run[1];
        max_z = max_run[2];
    } else {
        surf->ClearSurface(1, 1);
        sprite_list->Clear();
        free_stack.clear();
    }
    return TMesh::Update();
}

}  // namespace kestrel
