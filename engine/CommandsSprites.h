#pragma once
// Procedural commands for sprites: each forwards to the TSprite method or class function of the
// same name, the sprite first (Sprite.h holds behaviour and units). Setters return 0; a null
// sprite changes nothing and gives 0. Angles are degrees.

#include <memory>
#include <string>

namespace kestrel {

class TEntity;
class TSprite;

// A single camera-facing quad under `parent` (null: the root), full bright.
std::shared_ptr<TSprite> CreateSprite(const std::shared_ptr<TEntity>& parent = nullptr);
// CreateSprite textured from `file` (an unreadable file leaves it untextured); additive blend
// unless flags has the alpha (2) or masked (4) bit.
std::shared_ptr<TSprite> LoadSprite(const std::string& file, int flags = 1,
                                    const std::shared_ptr<TEntity>& parent = nullptr);
// Roll about the view axis.
int RotateSprite(const std::shared_ptr<TSprite>& sprite, float angle);
int ScaleSprite(const std::shared_ptr<TSprite>& sprite, float x, float y);
// The quad is moved by (-x, -y) in its own scaled plane.
int HandleSprite(const std::shared_ptr<TSprite>& sprite, float x, float y);
// 2 keeps the sprite's own orientation; anything else faces the camera.
int SpriteViewMode(const std::shared_ptr<TSprite>& sprite, int mode);

}  // namespace kestrel
