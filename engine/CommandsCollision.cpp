/*
 * Procedural commands for collision rules, per-entity collision settings and records, picks and
 * vector angles. Entity-bound commands go through CallOn, which skips a null entity and returns
 * the zero of the method's result type. Setters then drop that result and return 0. Rule commands
 * call TGlobal's static functions, pick commands and the Picked* getters go to TPick's class
 * functions, and the angle functions forward to TVector.
 */
#include "engine/CommandsCollision.h"

#include "engine/Camera.h"
#include "engine/CommandCall.h"
#include "engine/Entity.h"
#include "engine/Global.h"
#include "engine/Pick.h"
#include "engine/Surface.h"
#include "engine/Vector.h"

namespace kestrel {

// ---- collision rules, settings and records ----

int Collisions(int src_type, int des_type, int method, int response) {
    // TGlobal::Collisions also returns 0 for types outside 0..99, so a rejected rule looks the
    // same as an accepted one to the caller.
    TGlobal::Collisions(src_type, des_type, method, response);
    return 0;
}
int ClearCollisions() {
    TGlobal::ClearCollisions();
    return 0;
}
int EntityType(const std::shared_ptr<TEntity>& entity, int type, int recursive) {
    CallOn(entity, &TEntity::EntityType, type, recursive);
    return 0;
}
int GetEntityType(const std::shared_ptr<TEntity>& entity) { return CallOn(entity, &TEntity::GetEntityType); }
int EntityRadius(const std::shared_ptr<TEntity>& entity, float x_radius, float y_radius) {
    CallOn(entity, &TEntity::EntityRadius, x_radius, y_radius);
    return 0;
}
int EntityBox(const std::shared_ptr<TEntity>& entity, float x, float y, float z, float width, float height,
              float depth) {
    CallOn(entity, &TEntity::EntityBox, x, y, z, width, height, depth);
    return 0;
}
int ResetEntity(const std::shared_ptr<TEntity>& entity) {
    CallOn(entity, &TEntity::ResetEntity);
    return 0;
}
// The result is a shared_ptr, so CallOn's empty value for a null entity is a null pointer rather
// than 0.
std::shared_ptr<TEntity> EntityCollided(const std::shared_ptr<TEntity>& entity, int type) {
    return CallOn(entity, &TEntity::EntityCollided, type);
}
int CountCollisions(const std::shared_ptr<TEntity>& entity) { return CallOn(entity, &TEntity::CountCollisions); }
// Each record getter reads one field of the TCollisionImpact records left by the last collision
// update, so the values stay fixed until the next update or ResetEntity.
float CollisionX(const std::shared_ptr<TEntity>& entity, int index) {
    return CallOn(entity, &TEntity::CollisionX, index);
}
float CollisionY(const std::shared_ptr<TEntity>& entity, int index) {
    return CallOn(entity, &TEntity::CollisionY, index);
}
float CollisionZ(const std::shared_ptr<TEntity>& entity, int index) {
    return CallOn(entity, &TEntity::CollisionZ, index);
}
float CollisionNX(const std::shared_ptr<TEntity>& entity, int index) {
    return CallOn(entity, &TEntity::CollisionNX, index);
}
float CollisionNY(const std::shared_ptr<TEntity>& entity, int index) {
    return CallOn(entity, &TEntity::CollisionNY, index);
}
float CollisionNZ(const std::shared_ptr<TEntity>& entity, int index) {
    return CallOn(entity, &TEntity::CollisionNZ, index);
}
float CollisionTime(const std::shared_ptr<TEntity>& entity, int index) {
    return CallOn(entity, &TEntity::CollisionTime, index);
}
std::shared_ptr<TEntity> CollisionEntity(const std::shared_ptr<TEntity>& entity, int index) {
    return CallOn(entity, &TEntity::CollisionEntity, index);
}
// The surface and triangle are filled only for a contact found under method 2 against a mesh's
// polygons. For a sphere or box contact, the surface stays null and the triangle 0.
std::shared_ptr<TSurface> CollisionSurface(const std::shared_ptr<TEntity>& entity, int index) {
    return CallOn(entity, &TEntity::CollisionSurface, index);
}
int CollisionTriangle(const std::shared_ptr<TEntity>& entity, int index) {
    return CallOn(entity, &TEntity::CollisionTriangle, index);
}

// ---- picks ----

int EntityPickMode(const std::shared_ptr<TEntity>& entity, int mode, int obscurer) {
    CallOn(entity, &TEntity::EntityPickMode, mode, obscurer);
    return 0;
}
// The camera is handed to TPick unchecked, without CallOn, so what a null camera does is left to
// TPick::CameraPick.
std::shared_ptr<TEntity> CameraPick(const std::shared_ptr<TCamera>& camera, float x, float y) {
    return TPick::CameraPick(camera, x, y);
}
std::shared_ptr<TEntity> EntityPick(const std::shared_ptr<TEntity>& entity, float range) {
    return TPick::EntityPick(entity, range);
}
std::shared_ptr<TEntity> LinePick(float x, float y, float z, float dx, float dy, float dz, float radius) {
    return TPick::LinePick(x, y, z, dx, dy, dz, radius);
}
int EntityVisible(const std::shared_ptr<TEntity>& source, const std::shared_ptr<TEntity>& dest) {
    return TPick::EntityVisible(source, dest);
}
// These getters read the class-wide result that TPick stores for the last CameraPick, EntityPick
// or LinePick, not anything held on an entity.
float PickedX() { return TPick::PickedX(); }
float PickedY() { return TPick::PickedY(); }
float PickedZ() { return TPick::PickedZ(); }
float PickedNX() { return TPick::PickedNX(); }
float PickedNY() { return TPick::PickedNY(); }
float PickedNZ() { return TPick::PickedNZ(); }
float PickedTime() { return TPick::PickedTime(); }
std::shared_ptr<TEntity> PickedEntity() { return TPick::PickedEntity(); }
std::shared_ptr<TSurface> PickedSurface() { return TPick::PickedSurface(); }
int PickedTriangle() { return TPick::PickedTriangle(); }

// ---- vector angles ----

float VectorYaw(float x, float y, float z) { return TVector::VectorYaw(x, y, z); }
// Takes no entity, so there is no null case; the value comes straight from TVector in degrees.
float VectorPitch(float x, float y, float z) { return TVector::VectorPitch(x, y, z); }

}  // namespace kestrel
