#pragma once
// Brushes: the engine's material records.

#include <array>
#include <memory>
#include <string>

namespace kestrel {

class TTexture;
class TEntity;
class TSurface;

// TBrush: colour, alpha, shininess, blend mode, FX bits and eight shared texture slots with
// one frame number for all of them. Colours are stored 0..1 (the API passes 0..255).
// Brushes are shared; copies are made explicitly. Operations returning int return 0.
class TBrush {
public:
    int no_texs = 0;        // one more than the highest slot filled
    std::string name;
    float red = 1.0f;
    float green = 1.0f;
    float blue = 1.0f;
    float alpha = 1.0f;
    float shine = 0.0f;
    int blend = 0;          // 0 none chosen, 1 alpha, 2 multiply, 3 add
    int fx = 0;             // 1 full bright, 2 vertex colours, 4 flat, 8 no fog, 16 no culling, 32 force alpha
    int tex_frame = 0;      // frame of animated textures, for every slot
    std::array<std::shared_ptr<TTexture>, 8> tex;

    TBrush() = default;
    virtual ~TBrush() = default;

    // A new brush with every field copied; the slots share the same textures.
    std::shared_ptr<TBrush> Copy() const;
    // Takes every field of `b` except `tex_frame` (painting an entity or a surface).
    void PaintFrom(const TBrush& b);
    // Changes nothing: a brush goes when its last reference does.
    int FreeBrush();
    // A new brush of colour r, g, b (0..255), other fields at their defaults.
    static std::shared_ptr<TBrush> CreateBrush(float r, float g, float b);
    // A new brush with LoadTexture(file, flags) in slot 0 (null when it cannot be loaded)
    // and no_texs 1. The scales are accepted and not applied.
    static std::shared_ptr<TBrush> LoadBrush(const std::string& file, int flags, float u_scale,
                                             float v_scale);
    // r, g, b in 0..255.
    int BrushColor(float r, float g, float b);
    int BrushAlpha(float a);
    int BrushShininess(float s);
    // Puts texture in slot index (0..7), raises no_texs to index + 1 and sets tex_frame to
    // frame clamped to 0..texture's no_frames - 1. A null texture or another index is ignored.
    int BrushTexture(const std::shared_ptr<TTexture>& texture, int frame, int index);
    int BrushBlend(int blend);
    int BrushFX(int fx);
    // A copy of the entity's (surface's) brush; null for a null object or brush.
    static std::shared_ptr<TBrush> GetEntityBrush(const std::shared_ptr<TEntity>& entity);
    static std::shared_ptr<TBrush> GetSurfaceBrush(const std::shared_ptr<TSurface>& surface);
    // 1 when a and b draw the same (name and tex_frame ignored; both null counts as equal),
    // else 0. Floats compare exactly; textures must be the same objects with equal blend
    // and coords.
    static int CompareBrushes(const std::shared_ptr<TBrush>& a, const std::shared_ptr<TBrush>& b);
};

using BrushPtr = std::shared_ptr<TBrush>;

}  // namespace kestrel
