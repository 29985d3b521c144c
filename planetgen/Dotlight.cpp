/*
 * Bakes a point light into a mesh's vertex colours for a dot-product combine. CreateDotLight makes
 * a coloured marker sphere at the light position and passes it to LightMesh. LightMesh walks every
 * vertex in world space, using one scratch pivot to measure distances and to build a frame on the
 * vertex normal. It then writes the light direction in that frame as a colour. DotlightList
 * gathers the TDotlight records made by New.
 */
#include "planetgen/Dotlight.h"

#include <cmath>

#include "engine/CommandsCollision.h"
#include "engine/CommandsGeometry.h"
#include "engine/CommandsScene.h"
#include "engine/Mesh.h"
#include "engine/Pivot.h"
#include "planetgen/AlignEntityToVector.h"

namespace kestrel {

TList<TDotlight> DotlightList;

namespace {

struct ListedDotlight : TDotlight {};  // lets New reach the protected constructor

}  // namespace

std::shared_ptr<TDotlight> TDotlight::New() {
    std::shared_ptr<TDotlight> d = std::make_shared<ListedDotlight>();
    DotlightList.AddLast(d);
    return d;
}

std::shared_ptr<TMesh> CreateDotLight(const std::shared_ptr<TMesh>& mesh, int shadows, float x, float y, float z,
                                      float range, int spare, int red, int green, int blue, int radius, int keep) {
    std::shared_ptr<TMesh> sphere = CreateSphere(2, nullptr);
    const float r = static_cast<float>(radius);
    ScaleEntity(sphere, r, r, r, 0);
    EntityFX(sphere, 1);
    EntityColor(sphere, static_cast<float>(red), static_cast<float>(green), static_cast<float>(blue));
    PositionEntity(sphere, x, y, z, 0);
    LightMesh(mesh, sphere, range, spare, shadows);
    // With keep 0 the sphere is freed after lighting, so it only marks the light position.
    if (keep != 0) return sphere;
    FreeEntity(sphere);
    return nullptr;
}

int LightMesh(const std::shared_ptr<TMesh>& mesh, const std::shared_ptr<TEntity>& light, float range, int /*spare*/,
              int shadows) {
    const std::shared_ptr<TPivot> piv = CreatePivot(nullptr);
    // The light's world position is read once and used for every vertex.
    const float lx = EntityX(light, 1), ly = EntityY(light, 1), lz = EntityZ(light, 1);
    const int surfaces = CountSurfaces(mesh);
    for (int si = 1; si <= surfaces; ++si) {
        const std::shared_ptr<TSurface> s = GetSurface(mesh, si);
        const int verts = CountVertices(s);
        for (int v = 0; v < verts; ++v) {
            TFormPoint(VertexX(s, v), VertexY(s, v), VertexZ(s, v), mesh, nullptr);
            const float px = TFormedX(), py = TFormedY(), pz = TFormedZ();

            // The point 0.1 short of the vertex towards the light.
            PositionEntity(piv, px, py, pz, 0);
            PointEntity(piv, light, 0.0f);
            // The pivot's z points at the light, so this puts it 0.1 short of the vertex. A pick
            // that stops at the vertex's own surface is then still at least d away and counts as
            // lit.
            MoveEntity(piv, 0.0f, 0.0f, 0.1f);
            const float d = EntityDistance(light, piv);

            bool lit = false;
            if (d <= range && shadows == 1) {
                // From the light to the vertex: lit when nothing is met before that point.
                if (LinePick(lx, ly, lz, px - lx, py - ly, pz - lz, 0.0f)) {
                    PositionEntity(piv, PickedX(), PickedY(), PickedZ(), 0);
                    lit = EntityDistance(light, piv) >= d;
                }
            }
            // A vertex exactly at distance range passes the shadow test but is still skipped here.
            if (!((lit || shadows == 0) && d < range)) continue;  // unlit: keeps its colour

            const float dx = px - lx, dy = py - ly, dz = pz - lz;
            // f falls from 1 at the light to 0.5 at distance range; with range 100, a distance of
            // 50 gives f = 0.75.
            const float f = 1.0f - std::sqrt(dx * dx + dy * dy + dz * dz) / (2.0f * range);
            TFormNormal(VertexNX(s, v), VertexNY(s, v), VertexNZ(s, v), mesh, nullptr);
            const float nx = TFormedX(), ny = TFormedY(), nz = TFormedZ();
            // A frame whose z axis is the world normal, without roll.
            PositionEntity(piv, nx, ny, nz, 1);
            AlignEntityToVector(piv, nx, ny, nz);
            // Re-applying the pitch and yaw with roll 0 keeps l's x and y free of any roll left by
            // the align.
            RotateEntity(piv, EntityPitch(piv, 1), EntityYaw(piv, 1), 0.0f, 1);
            TFormNormal(dx, dy, dz, light, piv);
            const float l[3] = {TFormedX(), TFormedY(), TFormedZ()};
            // A vertex whose normal points straight at the light has l = (0, 0, -1); with f = 1
            // its colour is (127.5, 127.5, 255).
            VertexColor(s, v, 255.0f - (1.0f - l[0]) * 127.5f * f, 255.0f - (1.0f - l[1]) * 127.5f * f,
                        (1.0f - l[2]) * 127.5f * f, 1.0f);
        }
    }
    FreeEntity(piv);
    return 0;
}

}  // namespace kestrel
