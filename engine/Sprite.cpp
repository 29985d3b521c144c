/*
 * Builds sprite entities as one quad surface and turns their settings into a render matrix.
 * CreateSprite registers a new sprite in the world entity list, builds its matrix and adds the
 * quad, and LoadSprite adds a texture and blend on top. The setters only store angle, scale,
 * handle and view mode; FaceCamera combines them into mat_sp, so a change shows once FaceCamera
 * has run for the frame.
 */
#include "engine/Sprite.h"

#include "engine/Brush.h"
#include "engine/Camera.h"
#include "engine/Global.h"
#include "engine/Matrix.h"
#include "engine/Surface.h"
#include "engine/Texture.h"

namespace kestrel {

// Indices base..base+3 must be the four vertices just added, so base has to equal the surface's
// vertex count before the call; CreateSprite passes 0 for a fresh surface.
void TSprite::AddQuad(TSurface& surf, int base) {
    surf.AddVertex(-1.0f, -1.0f, 0.0f, 0.0f, 1.0f);
    surf.AddVertex(-1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
    surf.AddVertex(1.0f, 1.0f, 0.0f, 1.0f, 0.0f);
    surf.AddVertex(1.0f, -1.0f, 0.0f, 1.0f, 1.0f);
    surf.AddTriangle(base, base + 1, base + 2);
    surf.AddTriangle(base, base + 2, base + 3);
}

std::shared_ptr<TSprite> TSprite::CreateSprite(const std::shared_ptr<TEntity>& parent) {
    auto sprite = std::make_shared<TSprite>();
    sprite->class_name = "Sprite";
    sprite->AddParent(parent);
    sprite->EntityListAdd(TGlobal::world_entities);
    sprite->RebuildMat();
    AddQuad(*sprite->CreateSurface(), 0);
    sprite->EntityFX(1);
    return sprite;
}

std::shared_ptr<TSprite> TSprite::LoadSprite(const std::string& file, int flags,
                                             const std::shared_ptr<TEntity>& parent) {
    auto sprite = CreateSprite(parent);
    // An unreadable file gives no texture: the sprite stays untextured.
    if (auto tex = TTexture::LoadTexture(file, flags)) sprite->EntityTexture(tex, 0, 0);
    // Example: the default flags 1 give 1 & 6 = 0, so blend 3; flags 2 or 4 leave the blend as
    // CreateSprite set it.
    if ((flags & (TEX_ALPHA | TEX_MASKED)) == 0) sprite->EntityBlend(3);
    return sprite;
}

std::shared_ptr<TEntity> TSprite::CopyEntity(const std::shared_ptr<TEntity>& parent) {
    if (Freed()) return nullptr;  // freed: nothing to copy
    auto copy = std::make_shared<TSprite>();
    CopyEntityBase(copy, parent);
    copy->auto_fade = auto_fade;
    copy->fade_near = fade_near;
    copy->fade_far = fade_far;
    copy->no_surfs = no_surfs;
    copy->angle = angle;
    copy->scale_x = scale_x;
    copy->scale_y = scale_y;
    copy->handle_x = handle_x;
    copy->handle_y = handle_y;
    copy->view_mode = view_mode;
    copy->brush = brush ? brush->Copy() : nullptr;
    copy->surf_list = surf_list;
    // The copy renders where this sprite last did until its own FaceCamera rebuilds mat_sp.
    copy->mat_sp->Overwrite(*mat_sp);
    return copy;
}

int TSprite::RotateSprite(float a) {
    if (Freed()) return 0;  // freed: changes nothing
    angle = a;
    return 0;
}

int TSprite::ScaleSprite(float x, float y) {
    if (Freed()) return 0;  // freed: changes nothing
    scale_x = x;
    scale_y = y;
    return 0;
}

int TSprite::HandleSprite(float x, float y) {
    if (Freed()) return 0;  // freed: changes nothing
    handle_x = x;
    handle_y = y;
    return 0;
}

int TSprite::SpriteViewMode(int m) {
    if (Freed()) return 0;  // freed: changes nothing
    view_mode = m;
    return 0;
}

void TSprite::FaceCamera(const TCamera& camera) {
    if (Freed() || camera.Freed()) return;
    if (view_mode == 2) {
        // Mode 2 uses the entity matrix with scale only: angle and handle have no effect here.
        mat_sp->Overwrite(*mat);
        if (scale_x != 1.0f || scale_y != 1.0f) mat_sp->Scale(scale_x, scale_y, 1.0f);
        return;
    }
    // The camera's orientation at the sprite's own position.
    const float x = mat->grid[3][0], y = mat->grid[3][1], z = mat->grid[3][2];
    // The camera's matrix replaces the sprite's whole matrix, so any rotation or scale set on the
    // entity itself is lost each frame; only the translation row is put back.
    mat->Overwrite(*camera.mat);
    mat->grid[3][0] = x;
    mat->grid[3][1] = y;
    mat->grid[3][2] = z;
    mat_sp->Overwrite(*mat);
    // Each step is skipped at its identity value, so with default settings mat_sp equals mat.
    if (angle != 0.0f) mat_sp->RotateRoll(angle);
    if (scale_x != 1.0f || scale_y != 1.0f) mat_sp->Scale(scale_x, scale_y, 1.0f);
    if (handle_x != 0.0f || handle_y != 0.0f) mat_sp->Translate(-handle_x, -handle_y, 0.0f);
}

}  // namespace kestrel
