/*
 * Manages sprites drawn as quads inside shared batch meshes, which TGlobal::batch_meshes holds by
 * id from 1 to TBatchSpriteMesh::batch_mesh_count. CreateSprite picks or creates a batch and gives
 * the sprite a four-vertex quad, reused from the batch's free_stack or appended to its surface. It
 * then links the sprite into the batch's sprite_list. FreeEntity hides the quad and returns its
 * index to free_stack. UpdateBatch rewrites the sprite's corners and colour in the batch surface
 * and widens the class-wide running bounds min_run and max_run.
 */
#include "engine/BatchSprite.h"

#include <algorithm>

#include "engine/BatchSpriteMesh.h"
#include "engine/Brush.h"
#include "engine/Global.h"
#include "engine/Matrix.h"
#include "engine/Surface.h"
#include "engine/Texture.h"

namespace kestrel {

// Folds four quad corners into a running bound on one axis.
float Min5(float a, float b, float c, float d, float current) { return std::min({a, b, c, d, current}); }
float Max5(float a, float b, float c, float d, float current) { return std::max({a, b, c, d, current}); }

namespace {

// The batch mesh in slot `id`, or null for an id no batch has.
std::shared_ptr<TBatchSpriteMesh> batch_at(int id) {
    // Slot 0 is never filled, so ids start at 1; the size check guards against a count above the
    // filled slots.
    if (id < 1 || id > TBatchSpriteMesh::batch_mesh_count) return nullptr;
    if (id >= static_cast<int>(TGlobal::batch_meshes.size())) return nullptr;
    return TGlobal::batch_meshes[static_cast<std::size_t>(id)];
}

}  // namespace

std::shared_ptr<TBatchSpriteMesh> TBatchSprite::Batch() const {
    // Null when either the batch or this sprite has been freed, so callers never write into a
    // freed batch.
    auto b = batch.lock();
    return b && !b->Freed() && !Freed() ? b : nullptr;
}

std::shared_ptr<TBatchSpriteMesh> TBatchSprite::CreateBatchMesh(int id) {
    auto& count = TBatchSpriteMesh::batch_mesh_count;
    auto& slots = TGlobal::batch_meshes;
    // Creates every missing batch from count + 1 up to id, or one batch when none exist, giving
    // each its slot number as id; for example, count 2 and id 5 create ids 3, 4 and 5. Slots grow
    // five past count, so slot count stays in range. The result is slot count, which is slot id
    // only when id was above the count.
    while (count < id || count == 0) {
        ++count;
        if (count >= static_cast<int>(slots.size())) slots.resize(static_cast<std::size_t>(count + 5));
        auto mesh = TBatchSpriteMesh::Create(nullptr);
        mesh->id = count;
        slots[static_cast<std::size_t>(count)] = mesh;
    }
    return slots[static_cast<std::size_t>(count)];
}

std::shared_ptr<TBatchSprite> TBatchSprite::CreateSprite(const std::shared_ptr<TEntity>& parent) {
    auto* parent_batch = dynamic_cast<TBatchSpriteMesh*>(parent.get());
    const int id = parent_batch ? parent_batch->id : 0;

    auto sprite = std::make_shared<TBatchSprite>();
    sprite->class_name = "BatchSprite";
    sprite->mat->LoadIdentity();

    const int count = TBatchSpriteMesh::batch_mesh_count;
    // A parent that is a batch mesh selects that batch; otherwise the latest batch is used, or
    // batch 1 when none exists yet, which is then created.
    sprite->batch_id = id != 0 ? id : (count != 0 ? count : 1);
    auto batch = sprite->batch_id > count ? CreateBatchMesh(sprite->batch_id) : batch_at(sprite->batch_id);
    if (!batch || batch->Freed()) return nullptr;  // a batch mesh parent not in batch_meshes, or freed
    sprite->batch = batch;

    // A freed quad is reused last in, first out. Otherwise the new quad's first vertex is
    // (num_sprites - 1) * 4 after the increment; for example, three live sprites and no free quads
    // give base 12.
    if (!batch->free_stack.empty()) {
        sprite->vertex_id = batch->free_stack.back();
        batch->free_stack.pop_back();
        ++batch->num_sprites;
    } else {
        ++batch->num_sprites;
        const int base = (batch->num_sprites - 1) * 4;
        AddQuad(*batch->surf, base);
        // The surface grew, so every buffer is marked for upload.
        batch->surf->reset_vbo = VBO_ALL;
        sprite->vertex_id = base;
    }

    batch->reset_bounds = 0;
    // The link is kept so that FreeEntity can remove this sprite from the list directly.
    sprite->sprite_link = batch->sprite_list->AddLast(sprite);

    // A parent that is not a batch mesh becomes the entity parent, and the sprite starts at the
    // parent's matrix.
    if (parent && !parent_batch) {
        sprite->EntityParent(parent, 1);
        sprite->mat->Overwrite(*parent->mat);
    }
    return sprite;
}

int TBatchSprite::FreeEntity() {
    if (Freed()) return 0;  // freed already
    std::shared_ptr<TEntity> self = shared_from_this();  // the batch's list may hold the last reference
    if (auto b = Batch()) {
        // Colour and alpha 0 on all four vertices hide the quad; its index goes on free_stack for
        // the next CreateSprite.
        for (int k = 0; k < 4; ++k) b->surf->VertexColor(vertex_id + k, 0.0f, 0.0f, 0.0f, 0.0f);
        b->free_stack.push_back(vertex_id);
        --b->num_sprites;
        b->sprite_list->RemoveLink(sprite_link);
    }
    batch.reset();
    return TSprite::FreeEntity();
}

int TBatchSprite::BatchSpriteParent(int id, const std::shared_ptr<TEntity>& parent, int global) {
    // Id 0 means the latest batch.
    if (id == 0) id = TBatchSpriteMesh::batch_mesh_count;
    auto batch = batch_at(id);
    if (!batch) return 0;  // no batch with that id
    batch->EntityParent(parent, global);
    return 0;
}

std::shared_ptr<TBatchSpriteMesh> TBatchSprite::BatchSpriteEntity(const std::shared_ptr<TBatchSprite>& sprite) {
    // A null sprite gives the latest batch mesh.
    if (!sprite) return batch_at(TBatchSpriteMesh::batch_mesh_count);
    return sprite->Batch();
}

int TBatchSprite::BatchSpriteOrigin(float x, float y, float z) {
    if (auto b = Batch()) b->PositionEntity(x, y, z, 0);
    return 0;
}

std::shared_ptr<TBatchSpriteMesh> TBatchSprite::LoadBatchTexture(const std::string& file, int flags, int id) {
    const int count = TBatchSpriteMesh::batch_mesh_count;
    // An id outside the existing batches falls back to the latest one, or to 1 when none exists;
    // CreateBatchMesh then makes sure that batch exists, so batch_at finds it.
    if (id <= 0 || id > count) id = count;
    if (id == 0) id = 1;
    CreateBatchMesh(id);
    auto batch = batch_at(id);
    // An unreadable file gives no texture: the batch stays untextured.
    if (auto tex = TTexture::LoadTexture(file, flags)) batch->EntityTexture(tex, 0, 0);
    if ((flags & (TEX_ALPHA | TEX_MASKED)) == 0) batch->EntityBlend(3);
    return batch;
}

int TBatchSprite::UpdateBatch(const TSprite& cam_sprite) {
    if (Freed()) return 0;  // freed: no quad of its own
    if (brush->alpha == 0.0f) return 0;  // keeps its last quad
    auto b = Batch();
    if (!b) return 0;  // no batch to write into

    // View mode 2 keeps the sprite's own orientation. Other modes take the camera sprite's
    // orientation, placed at the sprite's offset from the batch mesh, since the quads are stored
    // in the batch surface.
    if (view_mode == 2) {
        mat_sp->Overwrite(*mat);
        if (scale_x != 1.0f || scale_y != 1.0f) mat_sp->Scale(scale_x, scale_y, 1.0f);
    } else {
        // The camera's orientation at the sprite's place relative to the batch mesh.
        TMatrix& scratch = *TGlobal::batch_matrix;
        scratch.Overwrite(*cam_sprite.mat);
        for (int i = 0; i < 3; ++i) scratch.grid[3][i] = mat->grid[3][i] - b->mat->grid[3][i];
        mat_sp->Overwrite(scratch);
        if (angle != 0.0f) mat_sp->RotateRoll(angle);
        if (scale_x != 1.0f || scale_y != 1.0f) mat_sp->Scale(scale_x, scale_y, 1.0f);
        if (handle_x != 0.0f || handle_y != 0.0f) mat_sp->Translate(-handle_x, -handle_y, 0.0f);
    }

    const auto& g = mat_sp->grid;
    // Corners are the centre plus or minus the matrix's x and y rows, taken in order round the
    // quad. Example: an identity matrix at the origin gives (-1,-1), (-1,1), (1,1) and (1,-1), a 2
    // by 2 quad.
    static constexpr float kSigns[4][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}};
    float cx[4], cy[4], cz[4];
    TSurface& s = *b->surf;
    for (int k = 0; k < 4; ++k) {
        cx[k] = g[3][0] + kSigns[k][0] * g[0][0] + kSigns[k][1] * g[1][0];
        cy[k] = g[3][1] + kSigns[k][0] * g[0][1] + kSigns[k][1] * g[1][1];
        cz[k] = g[3][2] + kSigns[k][0] * g[0][2] + kSigns[k][1] * g[1][2];
        // z is negated when stored, and the bounds below use -cz so that they match the stored
        // coordinates.
        s.VertexCoords(vertex_id + k, cx[k], cy[k], -cz[k]);
        // Colours are four floats per vertex, so vertex v starts at index v * 4.
        float* col = &s.vert_col[static_cast<std::size_t>((vertex_id + k) * 4)];
        col[0] = brush->red;
        col[1] = brush->green;
        col[2] = brush->blue;
        col[3] = brush->alpha;
    }
    s.reset_vbo |= VBO_COLORS;

    // These bounds are class-wide, so each call widens them across every sprite updated since they
    // were last set.
    float* lo = TBatchSpriteMesh::min_run;
    float* hi = TBatchSpriteMesh::max_run;
    lo[0] = Min5(cx[0], cx[1], cx[2], cx[3], lo[0]);
    hi[0] = Max5(cx[0], cx[1], cx[2], cx[3], hi[0]);
    lo[1] = Min5(cy[0], cy[1], cy[2], cy[3], lo[1]);
    hi[1] = Max5(cy[0], cy[1], cy[2], cy[3], hi[1]);
    lo[2] = Min5(-cz[0], -cz[1], -cz[2], -cz[3], lo[2]);
    hi[2] = Max5(-cz[0], -cz[1], -cz[2], -cz[3], hi[2]);
    return 0;
}

}  // namespace kestrel
