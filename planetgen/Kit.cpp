/*
 * Holds the kit's start-up and its stateless helpers. KitEntry starts the engine and the blend
 * unit once and is the only code here that keeps state. The colour helpers pack and measure ARGB
 * values. The mesh helpers colour existing meshes or build stacked quads surface by surface. The
 * texture helpers fill a pixmap with one colour or paint a surface with a freshly made brush.
 */
#include "planetgen/Kit.h"

#include <algorithm>
#include <cmath>

#include "engine/Brush.h"
#include "engine/Entity.h"
#include "engine/Global.h"
#include "engine/Mesh.h"
#include "engine/Surface.h"
#include "planetgen/BlendModes.h"
#include "planetgen/ColorUtils.h"
#include "planetgen/PixTexture.h"
#include "platform/degmath.h"

namespace kestrel {

int KitEntry() {
    // The flag is set before the two start-up calls, so a call that re-enters KitEntry during them
    // also returns at once.
    static bool done = false;
    if (done) return 0;  // runs once
    done = true;
    EngineModuleInit();
    BlendEntry();
    return 0;
}

// Example: fov 90 gives tan(45) = 1, so zoom 1; fov 60 gives 1 / tan(30), about 1.732.
double FovToZoom(float fov) { return 1.0 / tan_deg(fov / 2.0); }

int CombineRGBA(int red, int green, int blue, int alpha) {
    // The shifts are done in unsigned so that alpha << 24 cannot overflow a signed int. Example:
    // red 255, alpha 255 gives 0xFFFF0000, which becomes negative once cast back to int.
    return static_cast<int>((static_cast<unsigned>(red) << 16) | (static_cast<unsigned>(green) << 8) |
                            static_cast<unsigned>(blue) | (static_cast<unsigned>(alpha) << 24));
}

int MapPower(int v, int a0, float exponent, int a1, int b0, int b1) {
    // The exponent applies only to the span a1 - a0, not to v. Example: v 5, a0 0, a1 10, b0 0, b1
    // 100 gives 50 with exponent 1 and 5 with exponent 2.
    const double r = (static_cast<double>(v - a0) / std::pow(static_cast<double>(a1 - a0), exponent)) * (b1 - b0) + b0;
    return float_to_int(r);
}

int ChannelSpread(int argb) {
    const int r = GetRed(argb), g = GetGreen(argb), b = GetBlue(argb);
    int hi = std::max(r, g), lo = std::min(r, g);
    hi = std::max(hi, b);
    lo = std::min(lo, b);
    const int divisor = std::max(255 - hi + lo, 1);  // full range would divide by zero
    // Example: r 200, g 100, b 50 gives hi 200 and lo 50, so the divisor is 105. Then 255 - 127.5
    // * 150 / 105 = 72.86, which becomes 72.
    return float_to_int(255.0 - 127.5 * (hi - lo) / divisor);
}

int MeshColor(const std::shared_ptr<TMesh>& mesh, int red, int green, int blue, float alpha) {
    const int surfaces = mesh->CountSurfaces();
    // Surfaces are numbered from 1, while vertices inside each surface are numbered from 0.
    for (int i = 1; i <= surfaces; ++i) {
        TSurface& s = *mesh->GetSurface(i);
        const int n = s.CountVertices();
        for (int v = 0; v < n; ++v)
            s.VertexColor(v, static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue),
                          alpha >= 0.0f ? alpha : s.VertexAlpha(v));
    }
    return 0;
}

int MeshAlpha(const std::shared_ptr<TMesh>& mesh, float alpha) {
    const int surfaces = mesh->CountSurfaces();
    for (int i = 1; i <= surfaces; ++i) {
        TSurface& s = *mesh->GetSurface(i);
        const int n = s.CountVertices();
        for (int v = 0; v < n; ++v) s.VertexColor(v, s.VertexRed(v), s.VertexGreen(v), s.VertexBlue(v), alpha);
    }
    return 0;
}

std::shared_ptr<TMesh> CreateLayeredQuads(const std::shared_ptr<TEntity>& parent, int red, int green, int blue,
                                          float alpha, int count) {
    std::shared_ptr<TMesh> mesh = TMesh::CreateMesh(parent);
    const float r = static_cast<float>(red), g = static_cast<float>(green), b = static_cast<float>(blue);
    for (int i = 0; i < count; ++i) {
        std::shared_ptr<TSurface> s = mesh->CreateSurface();
        // V grows downward, so the top-left corner maps to texture (0, 0) and the bottom-right
        // corner to (1, 1).
        const int A = s->AddVertex(-1.0f, 1.0f, 0.0f, 0.0f, 0.0f);
        const int B = s->AddVertex(1.0f, 1.0f, 0.0f, 1.0f, 0.0f);
        const int C = s->AddVertex(-1.0f, -1.0f, 0.0f, 0.0f, 1.0f);
        const int D = s->AddVertex(1.0f, -1.0f, 0.0f, 1.0f, 1.0f);
        for (int v : {A, C, B, D}) s->VertexColor(v, r, g, b, alpha);
        // The triangles name vertices 0..3 directly, which are the four just added to this new
        // surface. Both triangles wind clockwise when seen from +z, so the quad faces one way.
        s->AddTriangle(0, 1, 2);
        s->AddTriangle(3, 2, 1);
    }
    return mesh;
}

std::shared_ptr<TTexture> CreateColorTexture(int size, int flags, int red, int green, int blue, float alpha) {
    PixmapPtr p = pixmap_create(size, size, PF_RGBA8888, 4);
    if (!p) return nullptr;  // no image of that size
    // Example: alpha 0.5 gives 127.5, which is stored as 127 in the top byte.
    const std::uint32_t argb = static_cast<std::uint32_t>(CombineRGBA(red, green, blue, float_to_int(alpha * 255.0f)));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) p->WritePixel(x, y, argb);
    // The pixmap is RGBA8888, so the loader copies it, and p can be released when this returns.
    return LoadTextureFromPixmap(*p, flags);
}

int PaintSurfaceBrush(const std::shared_ptr<TSurface>& surface, const std::shared_ptr<TTexture>& texture, int index,
                      int /*spare*/, int blend, int red, int green, int blue, float alpha) {
    std::shared_ptr<TBrush> brush =
        TBrush::CreateBrush(static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue));
    brush->BrushAlpha(alpha);
    brush->BrushBlend(blend);
    brush->BrushTexture(texture, 0, index);
    surface->PaintSurface(brush);
    return 0;
}

}  // namespace kestrel
