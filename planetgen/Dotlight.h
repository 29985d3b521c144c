#pragma once
// Dot lights: a light position baked into a mesh's vertex colours as per-vertex light
// directions, for a dot-product texture combine (TextureBlend 4), with an optional shadow test.

#include <memory>

#include "platform/list.h"

namespace kestrel {

class TEntity;
class TMesh;
class TDotlight;

// Every TDotlight made; they live for the run.
extern TList<TDotlight> DotlightList;

// TDotlight: a record of a dot light; no operation of the kit reads or writes it.
class TDotlight {
public:
    std::shared_ptr<TMesh> mesh;
    std::shared_ptr<TMesh> Range;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float radius = 0.0f;
    int R = 0, G = 0, B = 0;

    // A new record with the values above, appended to DotlightList.
    static std::shared_ptr<TDotlight> New();
    virtual ~TDotlight() = default;

protected:
    TDotlight() = default;
};

// A full-bright light sphere (2 segments) of `radius` and colour (red, green, blue) at
// (x, y, z) (local to the root), then LightMesh(mesh, sphere, range, spare, shadows). Returns
// the sphere when keep is non-zero, else frees it and returns null. spare is not read.
std::shared_ptr<TMesh> CreateDotLight(const std::shared_ptr<TMesh>& mesh, int shadows, float x, float y, float z,
                                      float range, int spare, int red, int green, int blue, int radius, int keep);
// For every vertex of the mesh, d = the distance from the light to the point 0.1 short of
// the vertex (world space). Vertices with d < range are coloured (alpha 1) with the light's
// direction l, seen in a frame whose z axis is the vertex's world normal and unit length,
// scaled by the falloff f = 1 - |vertex - light| / (2 range):
//   (255 - (1 - l.x) 127.5 f, 255 - (1 - l.y) 127.5 f, (1 - l.z) 127.5 f);
// a vertex facing the light gets blue 255. shadows 0 colours every such vertex; shadows 1
// only those that a line pick from the light (pickable entities) reaches no nearer than d
// (a pick that hits nothing leaves the vertex alone); any other value colours none. Other
// vertices keep their colours. spare is not read. Returns 0.
int LightMesh(const std::shared_ptr<TMesh>& mesh, const std::shared_ptr<TEntity>& light, float range, int spare,
              int shadows);

}  // namespace kestrel
