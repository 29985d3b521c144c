/*
 * Thin procedural wrappers over TSprite. The two creators hand back whatever the class function
 * returns, untouched. Each setter passes the sprite and its arguments to CallOn with the TSprite
 * method of the same name, then returns 0 whatever that method gives.
 */
#include "engine/CommandsSprites.h"

#include "engine/CommandCall.h"
#include "engine/Sprite.h"

namespace kestrel {

std::shared_ptr<TSprite> CreateSprite(const std::shared_ptr<TEntity>& parent) { return TSprite::CreateSprite(parent); }
std::shared_ptr<TSprite> LoadSprite(const std::string& file, int flags, const std::shared_ptr<TEntity>& parent) {
    return TSprite::LoadSprite(file, flags, parent);
}
int RotateSprite(const std::shared_ptr<TSprite>& sprite, float angle) {
    CallOn(sprite, &TSprite::RotateSprite, angle);
    return 0;
}
int ScaleSprite(const std::shared_ptr<TSprite>& sprite, float x, float y) {
    CallOn(sprite, &TSprite::ScaleSprite, x, y);
    return 0;
}
int HandleSprite(const std::shared_ptr<TSprite>& sprite, float x, float y) {
    CallOn(sprite, &TSprite::HandleSprite, x, y);
    return 0;
}
int SpriteViewMode(const std::shared_ptr<TSprite>& sprite, int mode) {
    CallOn(sprite, &TSprite::SpriteViewMode, mode);
    return 0;
}

}  // namespace kestrel
