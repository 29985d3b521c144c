#pragma once
// The utility kit's start-up and its colour, mesh and texture helpers.

#include <memory>

namespace kestrel {

class TEntity;
class TMesh;
class TSurface;
class TTexture;

// Start-up of the kit: the engine's start-up and the blend unit's; runs once (a second call
// returns at once). QuadList, DotlightList and HUDList exist from program start. Returns 0.
int KitEntry();

// Zoom factor of a horizontal field of view in degrees: 1 / tan(fov / 2).
double FovToZoom(float fov);
// (alpha << 24) | (red << 16) | (green << 8) | blue, without masking the parts.
int CombineRGBA(int red, int green, int blue, int alpha);
// ((v - a0) / (a1 - a0)^exponent) * (b1 - b0) + b0 in double, truncated toward zero.
int MapPower(int v, int a0, float exponent, int a1, int b0, int b1);
// 255 for a grey, falling as the channels spread: Int(255 - 127.5 (hi - lo) / (255 - hi + lo)).
// Full-range colours (hi 255, lo 0) take the divisor as 1, giving -32257, below every other
// result.
int ChannelSpread(int argb);
// Colours every vertex of every surface (0..255); a negative alpha keeps each vertex's own
// alpha. Returns 0.
int MeshColor(const std::shared_ptr<TMesh>& mesh, int red, int green, int blue, float alpha);
// Sets every vertex's alpha, keeping its colour. Returns 0.
int MeshAlpha(const std::shared_ptr<TMesh>& mesh, float alpha);
// A new mesh under parent with `count` surfaces, each the same 2 x 2 quad in the plane z = 0
// in the given colour. count <= 0 gives an empty mesh.
std::shared_ptr<TMesh> CreateLayeredQuads(const std::shared_ptr<TEntity>& parent, int red, int green, int blue,
                                          float alpha, int count);
// A size x size texture of one colour (alpha 0..1 truncated to 0..255), made through
// LoadTextureFromPixmap (one seeded random draw). Null for size < 1.
std::shared_ptr<TTexture> CreateColorTexture(int size, int flags, int red, int green, int blue, float alpha);
// Paints the surface with a new brush of that colour, alpha and blend carrying texture in
// slot `index` (spare is not read). Returns 0.
int PaintSurfaceBrush(const std::shared_ptr<TSurface>& surface, const std::shared_ptr<TTexture>& texture, int index,
                      int spare, int blend, int red, int green, int blue, float alpha);

}  // namespace kestrel
