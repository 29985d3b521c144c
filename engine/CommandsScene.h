#pragma once
// Procedural commands for the world and graphics, entities, pivots, cameras, lights and the
// 3D/2D switch: each forwards to the method or class function of the same name, the object
// first, and calls it through the object's own class (FreeEntity and CopyEntity run the
// entity class's own). Behaviour and units are the classes' own (Global.h, Entity.h, Pivot.h,
// Camera.h, Light.h, Quill2D.h). Setters and actions return 0. A null object where a method
// is called on it changes nothing and gives 0, "" or null.
// A `global` flag of 1 means world space, anything else local.

#include <memory>
#include <string>

namespace kestrel {

class TEntity;
class TPivot;
class TCamera;
class TLight;
class TTexture;
class TBrush;

// ---- world and graphics ----
// flags -1: back, depth and accumulation buffers.
int Graphics3D(int width, int height, int depth = 0, int mode = 0, int rate = 60, int flags = -1);
int AntiAlias(int samples);
int Wireframe(int enable);
// Colour 0..255.
int AmbientLight(float red, float green, float blue);
// Draws the world through every visible camera.
int RenderWorld();
// Runs the collision update, then advances every animated entity by `speed` frames.
int UpdateWorld(float speed = 1.0f);
// Frees every entity, brush and/or texture of the world (1 each: yes).
int ClearWorld(int entities = 1, int brushes = 1, int textures = 1);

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

// ---- cameras ----
// A new camera with the whole window as viewport.
std::shared_ptr<TCamera> CreateCamera(const std::shared_ptr<TEntity>& parent = nullptr);
// (x, y): the viewport's top-left corner in window pixels from the window's top-left.
int CameraViewport(const std::shared_ptr<TCamera>& camera, int x, int y, int width, int height);
// Colour 0..255.
int CameraClsColor(const std::shared_ptr<TCamera>& camera, float red, float green, float blue);
// Each buffer is cleared when its flag is exactly 1.
int CameraClsMode(const std::shared_ptr<TCamera>& camera, int clear_color, int clear_depth);
int CameraRange(const std::shared_ptr<TCamera>& camera, float near_dist, float far_dist);
int CameraZoom(const std::shared_ptr<TCamera>& camera, float zoom);
// 1 perspective, 2 orthographic.
int CameraProjMode(const std::shared_ptr<TCamera>& camera, int mode);
// 1 and above: linear fog; below 1: none.
int CameraFogMode(const std::shared_ptr<TCamera>& camera, int mode);
int CameraFogColor(const std::shared_ptr<TCamera>& camera, float red, float green, float blue);
int CameraFogRange(const std::shared_ptr<TCamera>& camera, float near_dist, float far_dist);
// Projects a world point through the camera's last render; read with ProjectedX/Y/Z.
int CameraProject(const std::shared_ptr<TCamera>& camera, float x, float y, float z);
// The last CameraProject of any camera: pixels from its viewport's top-left, and depth 0..1.
float ProjectedX();
float ProjectedY();
float ProjectedZ();
// The camera's view test of the entity (as of the camera's last render), truncated toward
// zero: 0 outside the view; a value beyond the int range saturates at INT_MAX.
int EntityInView(const std::shared_ptr<TEntity>& entity, const std::shared_ptr<TCamera>& camera);

// ---- lights ----
// 1 directional, 2 point, 3 spot; null when all eight GL lights are taken.
std::shared_ptr<TLight> CreateLight(int type = 1, const std::shared_ptr<TEntity>& parent = nullptr);
// Colour 0..255.
int LightColor(const std::shared_ptr<TLight>& light, float red, float green, float blue);
int LightRange(const std::shared_ptr<TLight>& light, float range);
// Full cone angles in degrees.
int LightConeAngles(const std::shared_ptr<TLight>& light, float inner_angle, float outer_angle);

// ---- 3D/2D switch ----
// A frame runs RenderWorld, BeginCanvas2D, 2D drawing, EndCanvas2D, flip; the two alternate.
int BeginCanvas2D();
int EndCanvas2D();
// Text in the fixed font, top-left at window pixel (x, y), drawn from inside the 3D state.
int Text(int x, int y, const std::string& text);

}  // namespace kestrel
