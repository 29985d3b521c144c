#pragma once
// Procedural commands for the world and graphics, entities and pivots: each forwards to the
// method or class function of the same name, the object first, and calls it through the
// object's own class (FreeEntity and CopyEntity run the entity class's own). Behaviour and units
// are the classes' own (Global.h, Entity.h, Pivot.h). Setters and actions return 0. A null
// object where a method is called on it changes nothing and gives 0, "" or null.
// A `global` flag of 1 means world space, anything else local.

#include <memory>
#include <string>

namespace kestrel {

class TEntity;
class TPivot;
class TTexture;
class TBrush;

// ---- world and graphics ----
// flags -1: back, depth and accumulation buffers.
int Graphics3D(int width, int height, int depth = 0, int mode = 0, int rate = 60, int flags = -1);
int AntiAlias(int samples);
int Wireframe(int enable);
// Colour 0..255.
int AmbientLight(float red, float green, float blue);

// ---- entities: placement, hierarchy, names and transforms ----
// A copy of the entity and its subtree, of the entity's own class, under `parent`.
std::shared_ptr<TEntity> CopyEntity(const std::shared_ptr<TEntity>& entity,
                                    const std::shared_ptr<TEntity>& parent = nullptr);
int FreeEntity(const std::shared_ptr<TEntity>& entity);
int PositionEntity(const std::shared_ptr<TEntity>& entity, float x, float y, float z, int global = 0);
int MoveEntity(const std::shared_ptr<TEntity>& entity, float x, float y, float z);
int TranslateEntity(const std::shared_ptr<TEntity>& entity, float x, float y, float z, int global = 0);
int ScaleEntity(const std::shared_ptr<TEntity>& entity, float x, float y, float z, int global = 0);
int RotateEntity(const std::shared_ptr<TEntity>& entity, float pitch, float yaw, float roll, int global = 0);
int TurnEntity(const std::shared_ptr<TEntity>& entity, float pitch, float yaw, float roll, int global = 0);
int PointEntity(const std::shared_ptr<TEntity>& entity, const std::shared_ptr<TEntity>& target, float roll = 0.0f);
// global 1 keeps the world placement.
int EntityParent(const std::shared_ptr<TEntity>& entity, const std::shared_ptr<TEntity>& parent, int global = 1);
std::shared_ptr<TEntity> GetParent(const std::shared_ptr<TEntity>& entity);
int CountChildren(const std::shared_ptr<TEntity>& entity);
// Children count from 1.
std::shared_ptr<TEntity> GetChild(const std::shared_ptr<TEntity>& entity, int index);
std::shared_ptr<TEntity> FindChild(const std::shared_ptr<TEntity>& entity, const std::string& name);
int NameEntity(const std::shared_ptr<TEntity>& entity, const std::string& name);
std::string EntityName(const std::shared_ptr<TEntity>& entity);
std::string EntityClass(const std::shared_ptr<TEntity>& entity);
float EntityX(const std::shared_ptr<TEntity>& entity, int global = 0);
float EntityY(const std::shared_ptr<TEntity>& entity, int global = 0);
float EntityZ(const std::shared_ptr<TEntity>& entity, int global = 0);
float EntityPitch(const std::shared_ptr<TEntity>& entity, int global = 0);
float EntityYaw(const std::shared_ptr<TEntity>& entity, int global = 0);
float EntityRoll(const std::shared_ptr<TEntity>& entity, int global = 0);
float EntityScaleX(const std::shared_ptr<TEntity>& entity, int global = 0);
float EntityScaleY(const std::shared_ptr<TEntity>& entity, int global = 0);
float EntityScaleZ(const std::shared_ptr<TEntity>& entity, int global = 0);
float EntityDistance(const std::shared_ptr<TEntity>& entity, const std::shared_ptr<TEntity>& other);
float DeltaYaw(const std::shared_ptr<TEntity>& entity, const std::shared_ptr<TEntity>& target);
float DeltaPitch(const std::shared_ptr<TEntity>& entity, const std::shared_ptr<TEntity>& target);
// World matrix element, row and column 0..3.
float GetMatElement(const std::shared_ptr<TEntity>& entity, int row, int column);
// Carry a point, direction or normal from source to destination space (null: world); the
// result is read with TFormedX/Y/Z.
int TFormPoint(float x, float y, float z, const std::shared_ptr<TEntity>& source,
               const std::shared_ptr<TEntity>& dest);
int TFormVector(float x, float y, float z, const std::shared_ptr<TEntity>& source,
                const std::shared_ptr<TEntity>& dest);
int TFormNormal(float x, float y, float z, const std::shared_ptr<TEntity>& source,
                const std::shared_ptr<TEntity>& dest);
float TFormedX();
float TFormedY();
float TFormedZ();

// ---- entities: appearance, visibility and order ----
// Colour 0..255.
int EntityColor(const std::shared_ptr<TEntity>& entity, float red, float green, float blue);
int EntityAlpha(const std::shared_ptr<TEntity>& entity, float alpha);
int EntityShininess(const std::shared_ptr<TEntity>& entity, float shininess);
// Meshes only (sprites included): any other entity is left unchanged.
int EntityTexture(const std::shared_ptr<TEntity>& mesh, const std::shared_ptr<TTexture>& texture, int frame = 0,
                  int index = 0);
int EntityBlend(const std::shared_ptr<TEntity>& entity, int blend);
int EntityFX(const std::shared_ptr<TEntity>& entity, int fx);
int EntityAutoFade(const std::shared_ptr<TEntity>& entity, float near_dist, float far_dist);
// Meshes only (sprites included): any other entity is left unchanged.
int PaintEntity(const std::shared_ptr<TEntity>& mesh, const std::shared_ptr<TBrush>& brush);
int EntityOrder(const std::shared_ptr<TEntity>& entity, int order);
int ShowEntity(const std::shared_ptr<TEntity>& entity);
int HideEntity(const std::shared_ptr<TEntity>& entity);
int MeshCullRadius(const std::shared_ptr<TEntity>& entity, float radius);

// ---- pivots ----
std::shared_ptr<TPivot> CreatePivot(const std::shared_ptr<TEntity>& parent = nullptr);

}  // namespace kestrel
