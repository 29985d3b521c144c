#pragma once
// Picking: segments, thin or swept by a sphere, cast through the pickable entities.

#include <memory>

namespace kestrel {

class TEntity;
class TSurface;
class TCamera;

// Result of the last pick. World space, API handedness.
struct TPickResult {
    float x = 0.0f, y = 0.0f, z = 0.0f;     // contact point on the surface
    float nx = 0.0f, ny = 0.0f, nz = 0.0f;  // surface normal there
    float time = 0.0f;                      // fraction of the segment, 0..1
    std::shared_ptr<TEntity> entity;
    std::shared_ptr<TSurface> surface;      // a mesh's surface hit by a polygon pick, else null
    int triangle = 0;                       // 0-based within `surface` (0 without one)
};

// TPick: class functions only. Every coordinate is world space in API handedness. Each pick
// overwrites `last_pick`; a miss sets its entity null and time 1.0 and keeps the rest.
class TPick {
public:
    static constexpr float EPSILON = 0.0001f;  // kept for the API; no pick uses it
    static TPickResult& last_pick;  // part of World()'s scene

    TPick() = delete;

    // Picks along the view ray through window pixel (x, y) (y down from the top) as the
    // camera saw it at its last render. A camera never rendered, null or freed picks nothing
    // (null, last pick unchanged).
    static std::shared_ptr<TEntity> CameraPick(const std::shared_ptr<TCamera>& camera, float x, float y);
    // Along the entity's own z axis from its origin, `range` units (its scale applies). A null
    // or freed entity picks nothing: null, last pick unchanged.
    static std::shared_ptr<TEntity> EntityPick(const std::shared_ptr<TEntity>& entity, float range);
    // From (x, y, z) to (x + dx, y + dy, z + dz), swept by a sphere of `radius` (0: a ray).
    static std::shared_ptr<TEntity> LinePick(float x, float y, float z, float dx, float dy, float dz, float radius);
    // 1 when nothing lies between the world positions of src and dest, or dest is met first;
    // else 0 (also when either is null or freed). Leaves last_pick as it was.
    static int EntityVisible(const std::shared_ptr<TEntity>& src, const std::shared_ptr<TEntity>& dest);
    static float PickedX();
    static float PickedY();
    static float PickedZ();
    static float PickedNX();
    static float PickedNY();
    static float PickedNZ();
    static float PickedTime();
    static std::shared_ptr<TEntity> PickedEntity();
    static std::shared_ptr<TSurface> PickedSurface();
    static int PickedTriangle();
    // The segment p1 -> p2 swept by a sphere of `radius` against every visible pickable
    // entity (pick mode 1 sphere, 2 polygons of a mesh, 3 box); the nearest wins, and of equal
    // distances the later in pickable_entities. Returns it, or null on a miss.
    static std::shared_ptr<TEntity> Pick(float x1, float y1, float z1, float x2, float y2, float z2, float radius);
};

}  // namespace kestrel
