#pragma once
// One collision record of a moving entity.

#include <memory>

namespace kestrel {

class TEntity;
class TSurface;

// TCollisionImpact: a contact found for a moving entity by the collision update. All numbers
// start at 0 and both objects null; the record holds `ent` and `surf` alive while it exists.
class TCollisionImpact {
public:
    float x = 0.0f, y = 0.0f, z = 0.0f;     // contact point, world space, API handedness
    float nx = 0.0f, ny = 0.0f, nz = 0.0f;  // surface normal at the contact
    float time = 0.0f;                      // contact position along the sweep of its step, 0..1
    std::shared_ptr<TEntity> ent;           // the entity collided with
    std::shared_ptr<TSurface> surf;         // the surface hit on a mesh's polygons, else null
    int tri = 0;                            // triangle hit, 0-based within surf (0 otherwise)
};

}  // namespace kestrel
