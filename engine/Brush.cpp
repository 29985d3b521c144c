/*
 * Holds the material records: brushes built from a colour or from a loaded texture, setters that
 * store their arguments as given (colours scaled to 0..1), whole-record copies and comparisons.
 * Copy clones every field, while PaintFrom takes all fields except the frame; either way the
 * texture slots point at the same texture objects. GetEntityBrush and GetSurfaceBrush return
 * copies, so changing the result leaves the owner's brush unchanged.
 */
#include "engine/Brush.h"

#include <algorithm>

#include "engine/Entity.h"
#include "engine/Surface.h"
#include "engine/Texture.h"

namespace kestrel {

std::shared_ptr<TBrush> TBrush::Copy() const {
    // The copy constructor duplicates the array of shared pointers, so both brushes refer to the
    // same texture objects.
    return std::make_shared<TBrush>(*this);
}

void TBrush::PaintFrom(const TBrush& b) {
    no_texs = b.no_texs;
    name = b.name;
    red = b.red;
    green = b.green;
    blue = b.blue;
    alpha = b.alpha;
    shine = b.shine;
    blend = b.blend;
    fx = b.fx;
    tex = b.tex;
}

int TBrush::FreeBrush() {
    return 0;
}

std::shared_ptr<TBrush> TBrush::CreateBrush(float r, float g, float b) {
    auto brush = std::make_shared<TBrush>();
    brush->BrushColor(r, g, b);
    return brush;
}

std::shared_ptr<TBrush> TBrush::LoadBrush(const std::string& file, int flags, float, float) {
    auto brush = std::make_shared<TBrush>();
    brush->tex[0] = TTexture::LoadTexture(file, flags, nullptr);
    // no_texs becomes 1 even when slot 0 holds null.
    brush->no_texs = 1;
    return brush;
}

int TBrush::BrushColor(float r, float g, float b) {
    // Dividing by 255 maps the API range onto 0..1; for example, 128 becomes about 0.502. Values
    // outside 0..255 are stored without clamping.
    red = r / 255.0f;
    green = g / 255.0f;
    blue = b / 255.0f;
    return 0;
}

int TBrush::BrushAlpha(float a) {
    alpha = a;
    return 0;
}

int TBrush::BrushShininess(float s) {
    shine = s;
    return 0;
}

int TBrush::BrushTexture(const std::shared_ptr<TTexture>& texture, int frame, int index) {
    if (!texture || index < 0 || index >= static_cast<int>(tex.size())) return 0;  // nothing to hold
    tex[index] = texture;
    // no_texs only rises: filling slot 2 after slot 5 leaves it at 6.
    no_texs = std::max(no_texs, index + 1);
    // The lower bound wins over the upper one for a texture without frames.
    frame = std::max(0, std::min(frame, texture->no_frames - 1));
    // For example, a four-frame texture given frame 9 stores 3, and frame -2 stores 0.
    tex_frame = frame;
    return 0;
}

int TBrush::BrushBlend(int b) {
    blend = b;
    return 0;
}

int TBrush::BrushFX(int f) {
    fx = f;
    return 0;
}

std::shared_ptr<TBrush> TBrush::GetEntityBrush(const std::shared_ptr<TEntity>& entity) {
    if (!entity || !entity->brush) return nullptr;  // nothing to copy
    return entity->brush->Copy();
}

std::shared_ptr<TBrush> TBrush::GetSurfaceBrush(const std::shared_ptr<TSurface>& surface) {
    if (!surface || !surface->brush) return nullptr;  // nothing to copy
    return surface->brush->Copy();
}

int TBrush::CompareBrushes(const std::shared_ptr<TBrush>& a, const std::shared_ptr<TBrush>& b) {
    // Two nulls count as equal; a null against a real brush does not.
    if (!a || !b) return (!a && !b) ? 1 : 0;
    if (a->no_texs != b->no_texs || a->blend != b->blend || a->fx != b->fx) return 0;
    if (a->red != b->red || a->green != b->green || a->blue != b->blue || a->alpha != b->alpha ||
        a->shine != b->shine)
        return 0;
    // All eight slots are compared, including those beyond no_texs.
    for (std::size_t i = 0; i < a->tex.size(); ++i) {
        const auto& ta = a->tex[i];
        const auto& tb = b->tex[i];
        if (!ta && !tb) continue;
        if (!ta || !tb) return 0;
        // One texture object owns one set of GL names.
        if (ta != tb || ta->blend != tb->blend || ta->coords != tb->coords) return 0;
    }
    return 1;
}

}  // namespace kestrel
