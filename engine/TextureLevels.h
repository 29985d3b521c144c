#pragma once
// The images a texture frame is uploaded from, level by level. No GL is involved.

#include "platform/pixmap.h"

namespace kestrel {

// TextureLevels: level 0 is the frame raised to power-of-two sides (TTexture::AdjustPixmap:
// the frame itself when they are already); with a mip chain, each further level halves each
// side above 1 (truncating) and is resized from the level before, down to 1 x 1. Only the
// current level is held: each is released as the next is made. Image() is null when a level
// could not be held (or the frame was null); nothing follows it then.
class TextureLevels {
public:
    TextureLevels(const PixmapPtr& frame, bool mipmapped);

    const PixmapPtr& Image() const { return image_; }
    int Level() const { return level_; }

    // Moves to the next level. False at the last level (no mip chain, or 1 x 1 reached), and
    // when the next level cannot be held (Image() is null after that).
    bool Next();

private:
    PixmapPtr image_;
    int level_ = 0;
    bool mipmapped_;
};

}  // namespace kestrel
