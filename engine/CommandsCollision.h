#pragma once
// Procedural commands for collisions, picks and vector angles: each forwards to the method or
// class function of the same name (Entity.h, Global.h, Pick.h, Vector.h hold the behaviour).
// The pick commands call TPick directly. Setters return 0; a null entity changes nothing and
// gives 0, 0.0 or null. Coordinates are world space in API handedness; angles are degrees.

#include <memory>

namespace kestrel {

class TEntity;
class TCamera;
class TSurface;

// ---- collision rules, settings and records ----
// Entities of type src_type (0..99) collide with those of des_type by `method` (1 sphere,
// 2 polygons, 3 box) with `response` (1 stop, 2 slide, 3 slide limited to the horizontal
// travel left). A known type pair takes the new method and response.
int Collisions(int src_type, int des_type, int method, int response);
int ClearCollisions();
// Types outside 0..99 are ignored; recursive 1 also sets every descendant.
int EntityType(const std::shared_ptr<TEntity>& entity, int type, int recursive = 0);
int GetEntityType(const std::shared_ptr<TEntity>& entity);
// Ellipsoid radii; y radius 0 takes the x radius.
int EntityRadius(const std::shared_ptr<TEntity>& entity, float x_radius, float y_radius = 0.0f);
// Box corner (x, y, z) and size, in the entity's space.
int EntityBox(const std::shared_ptr<TEntity>& entity, float x, float y, float z, float width, float height,
              float depth);
// Empties the records and makes the current position the next sweep's start.
int ResetEntity(const std::shared_ptr<TEntity>& entity);
// An entity of `type` the entity collided with in the last update (either side); null if none.
std::shared_ptr<TEntity> EntityCollided(const std::shared_ptr<TEntity>& entity, int type);
int CountCollisions(const std::shared_ptr<TEntity>& entity);
// Record `index` of the last update, 1..CountCollisions; 0, 0.0 or null outside that range.
float CollisionX(const std::shared_ptr<TEntity>& entity, int index);
float CollisionY(const std::shared_ptr<TEntity>& entity, int index);
float CollisionZ(const std::shared_ptr<TEntity>& entity, int index);
float CollisionNX(const std::shared_ptr<TEntity>& entity, int index);
float CollisionNY(const std::shared_ptr<TEntity>& entity, int index);
float CollisionNZ(const std::shared_ptr<TEntity>& entity, int index);
// Contact fraction of its sweep step, 0..1.
float CollisionTime(const std::shared_ptr<TEntity>& entity, int index);
std::shared_ptr<TEntity> CollisionEntity(const std::shared_ptr<TEntity>& entity, int index);
// The mesh surface met (null for a sphere or box contact).
std::shared_ptr<TSurface> CollisionSurface(const std::shared_ptr<TEntity>& entity, int index);
// 0-based within the surface.
int CollisionTriangle(const std::shared_ptr<TEntity>& entity, int index);

// ---- picks ----
// Mode 0 not pickable, 1 sphere, 2 polygons (meshes), 3 box.
int EntityPickMode(const std::shared_ptr<TEntity>& entity, int mode, int obscurer = 1);
// Along the view ray through window pixel (x, y), y down from the top, as the camera last
// rendered. Each pick returns the nearest pickable entity hit, or null.
std::shared_ptr<TEntity> CameraPick(const std::shared_ptr<TCamera>& camera, float x, float y);
// Along the entity's own z axis, `range` units.
std::shared_ptr<TEntity> EntityPick(const std::shared_ptr<TEntity>& entity, float range);
// From (x, y, z) to (x + dx, y + dy, z + dz), swept by a sphere of `radius` (0: a thin ray).
std::shared_ptr<TEntity> LinePick(float x, float y, float z, float dx, float dy, float dz, float radius = 0.0f);
// 1 when nothing pickable lies between the two entities or dest is met first; the last pick
// is left as it was.
int EntityVisible(const std::shared_ptr<TEntity>& source, const std::shared_ptr<TEntity>& dest);
// The last pick of any kind. A miss sets the entity null and the time 1 and keeps the rest.
float PickedX();
float PickedY();
float PickedZ();
float PickedNX();
float PickedNY();
float PickedNZ();
float PickedTime();
std::shared_ptr<TEntity> PickedEntity();
std::shared_ptr<TSurface> PickedSurface();
int PickedTriangle();

// ---- vector angles ----
// Yaw of direction (x, y, z): 0 along +z, -90 along +x.
float VectorYaw(float x, float y, float z);
// Pitch of direction (x, y, z): -90 up (+y), 90 down.
float VectorPitch(float x, float y, float z);

}  // namespace kestrel
