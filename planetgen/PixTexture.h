#pragma once
// Textures and brushes made from images in memory.

#include <memory>

#include "engine/Brush.h"
#include "engine/Texture.h"

namespace kestrel {

// PixTTexture: the engine's texture class with loaders that take a pixmap instead of a file
// name. Never instantiated: the loaders return plain TTexture objects.
class PixTTexture : public TTexture {
public:
    // LoadAnimTexturePixMap(image, flags, 0, 0, 0, 1, tex).
    static std::shared_ptr<TTexture> LoadTexturePixMap(const TPixmap& image, int flags,
                                                       std::shared_ptr<TTexture> tex = nullptr);
    // Uploads count frames of frame_w x frame_h cut from a copy of `image` (0, 0: the whole
    // image), like a texture loaded from a file, under the unique name "pixmap" + clock + one
    // random_range(1, 0) draw (the draw is always taken, advancing the seeded sequence).
    // tex null: a new texture. Added to loaded_textures unless an equal listed texture is
    // found (that one is returned). Flag 128 hands the name to the cube-map loader, which
    // finds no such file: null. Null, listing nothing, when the frames do not fit the image,
    // without a GL context, or when the texture's images cannot be held (said through the
    // debug log; a given tex keeps what it held). The GL storage of a given tex is refilled
    // when it has the frames' shape.
    static std::shared_ptr<TTexture> LoadAnimTexturePixMap(const TPixmap& image, int flags, int frame_w,
                                                           int frame_h, int first, int count,
                                                           std::shared_ptr<TTexture> tex = nullptr);
};

// PixTBrush: the engine's brush class with a loader that takes a pixmap. Never instantiated.
class PixTBrush : public TBrush {
public:
    // A new white brush with LoadTexturePixMap(image, flags) in slot 0 (no_texs 1) and that
    // texture's u_scale and v_scale set to the given values.
    static std::shared_ptr<TBrush> LoadBrushPixmap(const TPixmap& image, int flags, float u_scale, float v_scale);
};

// PixTTexture::LoadTexturePixMap(image, flags, null). The caller keeps the image.
std::shared_ptr<TTexture> LoadTextureFromPixmap(const TPixmap& image, int flags);
// PixTBrush::LoadBrushPixmap(image, flags, u_scale, v_scale).
std::shared_ptr<TBrush> LoadBrushFromPixmap(const TPixmap& image, int flags, float u_scale, float v_scale);

}  // namespace kestrel
