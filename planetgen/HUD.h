#pragma once
// Heads-up-display elements: sprites placed in front of a parent entity so that they cover
// a rectangle of the window given in pixels.

#include <memory>
#include <string>

#include "platform/list.h"

namespace kestrel {

class TEntity;
class TSprite;
class TTexture;
class THUD;

// Every element made by THUD::New; they live for the run.
extern TList<THUD> HUDList;

// THUD: a width x Height pixel rectangle of the window centred on pixel (x, y) (y down),
// covered by a sprite under `parent` (normally a camera with the default 90-degree field of
// view), which DrawHUD places, styles and shows or hides. Operations return 0 unless stated.
class THUD {
public:
    float x = 0.0f;        // window pixel under the sprite's centre
    float y = 0.0f;
    std::string Name;      // not read
    float width = 128.0f;  // pixels
    float Height = 128.0f;
    std::shared_ptr<TTexture> texture;  // put on the sprite by DrawHUD when set
    int fx = 9;            // entity FX applied by DrawHUD (full bright, no fog)
    int blend = 1;         // entity blend applied by DrawHUD
    int order = -1;        // entity order applied by DrawHUD when non-zero
    std::shared_ptr<TEntity> parent;    // parent of the sprite CreateHUD makes
    std::shared_ptr<TSprite> sprite;
    int visible = 1;       // DrawHUD shows the sprite when non-zero, else hides it

    // A new element with the defaults above, appended to HUDList.
    static std::shared_ptr<THUD> New();
    virtual ~THUD() = default;

    // sprite = a new sprite under parent; returns it.
    virtual std::shared_ptr<TSprite> CreateHUD();
    // Places the sprite in the parent's space at (x - W/2, H/2 - y, W/2 * FovToZoom(90)) for a
    // W x H window, where one unit covers one pixel, scales it to (width/2, Height/2), applies
    // fx, blend, texture (when set) and order (when non-zero), then ShowHUD or HideHUD by
    // `visible`. Before CreateHUD there is no sprite and nothing changes.
    virtual int DrawHUD();
    // Set-0 texture coordinates of the sprite's four corners shifted by (u, v) from their
    // defaults: vertex 0 (u, v + 1), 1 (u, v), 2 (u + 1, v), 3 (u + 1, v + 1).
    virtual int UpdateUV(float u, float v);
    // Show or hide the sprite; `visible` is not changed.
    virtual int ShowHUD();
    virtual int HideHUD();

protected:
    THUD() = default;
};

}  // namespace kestrel
