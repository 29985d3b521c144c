#include "engine/TextureLevels.h"

#include "engine/Texture.h"

namespace kestrel {

TextureLevels::TextureLevels(const PixmapPtr& frame, bool mipmapped)
    : image_(TTexture::AdjustPixmap(frame)), mipmapped_(mipmapped) {}

bool TextureLevels::Next() {
    if (!image_ || !mipmapped_ || (image_->width == 1 && image_->height == 1)) return false;  // the last level
    const int w = image_->width > 1 ? image_->width / 2 : 1;
    const int h = image_->height > 1 ? image_->height / 2 : 1;
    image_ = pixmap_resize(*image_, w, h);  // from the level before, which goes with it
    if (!image_) return false;
    ++level_;
    return true;
}

}  // namespace kestrel
