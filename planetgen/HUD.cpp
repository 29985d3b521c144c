/*
 * Creates and draws HUD sprites. New makes each element and appends it to HUDList. CreateHUD gives
 * the element a sprite under its parent, and it must run before DrawHUD, UpdateUV, ShowHUD or
 * HideHUD have a sprite to act on. DrawHUD copies the element's fields onto that sprite.
 */
#include "planetgen/HUD.h"

#include "engine/CommandsGeometry.h"
#include "engine/CommandsScene.h"
#include "engine/CommandsSprites.h"
#include "engine/Sprite.h"
#include "planetgen/Kit.h"
#include "platform/graphics.h"

namespace kestrel {

TList<THUD> HUDList;

namespace {

struct ListedHUD : THUD {};  // lets New reach the protected constructor

}  // namespace

std::shared_ptr<THUD> THUD::New() {
    std::shared_ptr<THUD> hud = std::make_shared<ListedHUD>();
    HUDList.AddLast(hud);
    return hud;
}

std::shared_ptr<TSprite> THUD::CreateHUD() {
    sprite = CreateSprite(parent);
    return sprite;
}

int THUD::DrawHUD() {
    const float W = static_cast<float>(graphics_width());
    const float H = static_cast<float>(graphics_height());
    // Example for an 800 x 600 window: x 400, y 300 gives (0, 0), the centre. The depth is 400 *
    // FovToZoom(90) = 400 * 1 = 400, and at that distance a 90-degree view spans 800 units, one
    // per pixel.
    PositionEntity(sprite, x - W / 2.0f, H / 2.0f - y, static_cast<float>((W / 2.0f) * FovToZoom(90.0f)), 0);
    EntityFX(sprite, fx);
    EntityBlend(sprite, blend);
    ScaleSprite(sprite, width / 2.0f, Height / 2.0f);
    if (texture) EntityTexture(sprite, texture, 0, 0);
    if (order != 0) EntityOrder(sprite, order);
    if (visible != 0)
        ShowHUD();
    else
        HideHUD();
    return 0;
}

int THUD::UpdateUV(float u, float v) {
    const std::shared_ptr<TSurface> s = GetSurface(sprite, 1);
    VertexTexCoords(s, 0, u, v + 1.0f, 0.0f, 0);
    VertexTexCoords(s, 1, u, v, 0.0f, 0);
    VertexTexCoords(s, 2, u + 1.0f, v, 0.0f, 0);
    VertexTexCoords(s, 3, u + 1.0f, v + 1.0f, 0.0f, 0);
    return 0;
}

int THUD::ShowHUD() {
    ShowEntity(sprite);
    return 0;
}

int THUD::HideHUD() {
    HideEntity(sprite);
    return 0;
}

}  // namespace kestrel
