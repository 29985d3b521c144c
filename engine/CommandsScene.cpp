/*
 * Forwards the engine's scene commands to TGlobal, TEntity, TCamera, TLight, TPivot and TQuill2D.
 * World commands, 2D commands, and the TForm and projection queries call class functions, while
 * commands on one object go through CallOn with a member pointer. Setters drop the member's result
 * and return 0, and queries return it as is. TFormPoint, TFormVector, TFormNormal and
 * CameraProject return only 0, so their results have to be read afterwards with the argument-free
 * TFormed and Projected getters, and that order of calls is required.
 */
#include "engine/CommandsScene.h"

#include "engine/Camera.h"
#include "engine/CommandCall.h"
#include "engine/Entity.h"
#include "engine/Global.h"
#include "engine/Light.h"
#include "engine/Mesh.h"
#include "engine/Pivot.h"
#include "engine/Quill2D.h"
#include "platform/degmath.h"

namespace kestrel {

// ---- world and graphics ----

int Graphics3D(int width, int height, int depth, int mode, int rate, int flags) {
    // All six display arguments go straight to TGlobal::Graphics3D, and the command returns 0
    // whether or not the mode was set, so it reports no failure.
    TGlobal::Graphics3D(width, height, depth, mode, rate, flags);
    return 0;
}
int AntiAlias(int samples) {
    TGlobal::AntiAlias(samples);
    return 0;
}
int Wireframe(int enable) {
    TGlobal::Wireframe(enable);
    return 0;
}
int AmbientLight(float red, float green, float blue) {
    TGlobal::AmbientLight(red, green, blue);
    return 0;
}
// RenderWorld and UpdateWorld are plain forwards to TGlobal with no object; speed reaches
// UpdateWorld unchanged.
int RenderWorld() {
    TGlobal::RenderWorld();
    return 0;
}
int UpdateWorld(float speed) {
    TGlobal::UpdateWorld(speed);
    return 0;
}
// The three flags are forwarded in the order entities, brushes, textures, and a 0 for any of them
// is passed on as is.
int ClearWorld(int entities, int brushes, int textures) {
    TGlobal::ClearWorld(entities, brushes, textures);
    return 0;
}

// ---- entities: placement, hierarchy, names and transforms ----

std::shared_ptr<TEntity> CopyEntity(const std::shared_ptr<TEntity>& entity, const std::shared_ptr<TEntity>& parent) {
    // Returns the copy from TEntity::CopyEntity; parent is forwarded even when null.
    return CallOn(entity, &TEntity::CopyEntity, parent);
}
// Returns 0 and leaves the caller's shared_ptr set, so the entity object lives on while any
// shared_ptr to it is held.
int FreeEntity(const std::shared_ptr<TEntity>& entity) {
    CallOn(entity, &TEntity::FreeEntity);
    return 0;
}
// The global flag is forwarded as the last argument. MoveEntity, below, has no such flag and takes
// only x, y and z.
int PositionEntity(const std::shared_ptr<TEntity>& entity, float x, float y, float z, int global) {
    CallOn(entity, &TEntity::PositionEntity, x, y, z, global);
    return 0;
}
int MoveEntity(const std::shared_ptr<TEntity>& entity, float x, float y, float z) {
    CallOn(entity, &TEntity::MoveEntity, x, y, z);
    return 0;
}
int TranslateEntity(const std::shared_ptr<TEntity>& entity, float x, float y, float z, int global) {
    CallOn(entity, &TEntity::TranslateEntity, x, y, z, global);
    return 0;
}
int ScaleEntity(const std::shared_ptr<TEntity>& entity, float x, float y, float z, int global) {
    CallOn(entity, &TEntity::ScaleEntity, x, y, z, global);
    return 0;
}
int RotateEntity(const std::shared_ptr<TEntity>& entity, float pitch, float yaw, float roll, int global) {
    CallOn(entity, &TEntity::RotateEntity, pitch, yaw, roll, global);
    return 0;
}
int TurnEntity(const std::shared_ptr<TEntity>& entity, float pitch, float yaw, float roll, int global) {
    CallOn(entity, &TEntity::TurnEntity, pitch, yaw, roll, global);
    return 0;
}
// target is passed as a shared_ptr to TEntity::PointEntity, so a null target reaches the member
// itself; roll follows it.
int PointEntity(const std::shared_ptr<TEntity>& entity, const std::shared_ptr<TEntity>& target, float roll) {
    CallOn(entity, &TEntity::PointEntity, target, roll);
    return 0;
}
// parent and the global flag are forwarded, and a null parent is passed through unchanged.
int EntityParent(const std::shared_ptr<TEntity>& entity, const std::shared_ptr<TEntity>& parent, int global) {
    CallOn(entity, &TEntity::EntityParent, parent, global);
    return 0;
}
// The hierarchy queries return what TEntity gives back; GetChild and FindChild forward index and
// name unchanged.
std::shared_ptr<TEntity> GetParent(const std::shared_ptr<TEntity>& entity) { return CallOn(entity, &TEntity::GetParent); }
int CountChildren(const std::shared_ptr<TEntity>& entity) { return CallOn(entity, &TEntity::CountChildren); }
std::shared_ptr<TEntity> GetChild(const std::shared_ptr<TEntity>& entity, int index) {
    return CallOn(entity, &TEntity::GetChild, index);
}
std::shared_ptr<TEntity> FindChild(const std::shared_ptr<TEntity>& entity, const std::string& name) {
    return CallOn(entity, &TEntity::FindChild, name);
}
int NameEntity(const std::shared_ptr<TEntity>& entity, const std::string& name) {
    CallOn(entity, &TEntity::NameEntity, name);
    return 0;
}
// Both name queries return a std::string by value.
std::string EntityName(const std::shared_ptr<TEntity>& entity) { return CallOn(entity, &TEntity::EntityName); }
std::string EntityClass(const std::shared_ptr<TEntity>& entity) { return CallOn(entity, &TEntity::EntityClass); }
// The position, rotation and scale getters forward the global flag and return the member's float.
float EntityX(const std::shared_ptr<TEntity>& entity, int global) { return CallOn(entity, &TEntity::EntityX, global); }
float EntityY(const std::shared_ptr<TEntity>& entity, int global) { return CallOn(entity, &TEntity::EntityY, global); }
float EntityZ(const std::shared_ptr<TEntity>& entity, int global) { return CallOn(entity, &TEntity::EntityZ, global); }
float EntityPitch(const std::shared_ptr<TEntity>& entity, int global) {
    return CallOn(entity, &TEntity::EntityPitch, global);
}
float EntityYaw(const std::shared_ptr<TEntity>& entity, int global) { return CallOn(entity, &TEntity::EntityYaw, global); }
float EntityRoll(const std::shared_ptr<TEntity>& entity, int global) {
    return CallOn(entity, &TEntity::EntityRoll, global);
}
float EntityScaleX(const std::shared_ptr<TEntity>& entity, int global) {
    return CallOn(entity, &TEntity::EntityScaleX, global);
}
float EntityScaleY(const std::shared_ptr<TEntity>& entity, int global) {
    return CallOn(entity, &TEntity::EntityScaleY, global);
}
float EntityScaleZ(const std::shared_ptr<TEntity>& entity, int global) {
    return CallOn(entity, &TEntity::EntityScaleZ, global);
}
// Both entities go to the first one's member, so only the first passes through CallOn; the second
// is forwarded even when null.
float EntityDistance(const std::shared_ptr<TEntity>& entity, const std::shared_ptr<TEntity>& other) {
    return CallOn(entity, &TEntity::EntityDistance, other);
}
float DeltaYaw(const std::shared_ptr<TEntity>& entity, const std::shared_ptr<TEntity>& target) {
    return CallOn(entity, &TEntity::DeltaYaw, target);
}
float DeltaPitch(const std::shared_ptr<TEntity>& entity, const std::shared_ptr<TEntity>& target) {
    return CallOn(entity, &TEntity::DeltaPitch, target);
}
// row and column go through unchecked, in that order.
float GetMatElement(const std::shared_ptr<TEntity>& entity, int row, int column) {
    return CallOn(entity, &TEntity::GetMatElement, row, column);
}
// Both entities are arguments to a TEntity class function, so neither goes through CallOn and a
// null source or dest is left to TEntity. The command gives 0, and the result is read with
// TFormedX, TFormedY and TFormedZ.
int TFormPoint(float x, float y, float z, const std::shared_ptr<TEntity>& source, const std::shared_ptr<TEntity>& dest) {
    TEntity::TFormPoint(x, y, z, source, dest);
    return 0;
}
int TFormVector(float x, float y, float z, const std::shared_ptr<TEntity>& source, const std::shared_ptr<TEntity>& dest) {
    TEntity::TFormVector(x, y, z, source, dest);
    return 0;
}
int TFormNormal(float x, float y, float z, const std::shared_ptr<TEntity>& source, const std::shared_ptr<TEntity>& dest) {
    TEntity::TFormNormal(x, y, z, source, dest);
    return 0;
}
// These take no argument and can only read values held by TEntity, which is why they follow a
// TFormPoint, TFormVector or TFormNormal call.
float TFormedX() { return TEntity::TFormedX(); }
float TFormedY() { return TEntity::TFormedY(); }
float TFormedZ() { return TEntity::TFormedZ(); }

// ---- entities: appearance, visibility and order ----

int EntityColor(const std::shared_ptr<TEntity>& entity, float red, float green, float blue) {
    // The appearance setters from here to MeshCullRadius forward to TEntity and return 0.
    CallOn(entity, &TEntity::EntityColor, red, green, blue);
    return 0;
}
int EntityAlpha(const std::shared_ptr<TEntity>& entity, float alpha) {
    CallOn(entity, &TEntity::EntityAlpha, alpha);
    return 0;
}
int EntityShininess(const std::shared_ptr<TEntity>& entity, float shininess) {
    CallOn(entity, &TEntity::EntityShininess, shininess);
    return 0;
}
int EntityTexture(const std::shared_ptr<TEntity>& mesh, const std::shared_ptr<TTexture>& texture, int frame, int index) {
    // The entity is first cast to TMesh, so any entity that is not a mesh becomes a null pointer
    // and reaches CallOn the same way a null entity would; the member called is still
    // TEntity::EntityTexture.
    CallOn(std::dynamic_pointer_cast<TMesh>(mesh), &TEntity::EntityTexture, texture, frame, index);
    return 0;
}
int EntityBlend(const std::shared_ptr<TEntity>& entity, int blend) {
    CallOn(entity, &TEntity::EntityBlend, blend);
    return 0;
}
int EntityFX(const std::shared_ptr<TEntity>& entity, int fx) {
    CallOn(entity, &TEntity::EntityFX, fx);
    return 0;
}
int EntityAutoFade(const std::shared_ptr<TEntity>& entity, float near_dist, float far_dist) {
    CallOn(entity, &TEntity::EntityAutoFade, near_dist, far_dist);
    return 0;
}
int PaintEntity(const std::shared_ptr<TEntity>& mesh, const std::shared_ptr<TBrush>& brush) {
    // This uses the same cast as EntityTexture: only meshes reach the member, and any other entity
    // hands null to CallOn.
    CallOn(std::dynamic_pointer_cast<TMesh>(mesh), &TEntity::PaintEntity, brush);
    return 0;
}
int EntityOrder(const std::shared_ptr<TEntity>& entity, int order) {
    CallOn(entity, &TEntity::EntityOrder, order);
    return 0;
}
int ShowEntity(const std::shared_ptr<TEntity>& entity) {
    CallOn(entity, &TEntity::ShowEntity);
    return 0;
}
int HideEntity(const std::shared_ptr<TEntity>& entity) {
    CallOn(entity, &TEntity::HideEntity);
    return 0;
}
// No cast is made here, so any entity is forwarded, not only meshes.
int MeshCullRadius(const std::shared_ptr<TEntity>& entity, float radius) {
    CallOn(entity, &TEntity::MeshCullRadius, radius);
    return 0;
}

// ---- pivots ----

std::shared_ptr<TPivot> CreatePivot(const std::shared_ptr<TEntity>& parent) { return TPivot::CreatePivot(parent); }

// ---- cameras ----

std::shared_ptr<TCamera> CreateCamera(const std::shared_ptr<TEntity>& parent) { return TCamera::CreateCamera(parent); }
// The camera setters from here to CameraFogRange forward their values unchanged and return 0.
int CameraViewport(const std::shared_ptr<TCamera>& camera, int x, int y, int width, int height) {
    CallOn(camera, &TCamera::CameraViewport, x, y, width, height);
    return 0;
}
int CameraClsColor(const std::shared_ptr<TCamera>& camera, float red, float green, float blue) {
    CallOn(camera, &TCamera::CameraClsColor, red, green, blue);
    return 0;
}
int CameraClsMode(const std::shared_ptr<TCamera>& camera, int clear_color, int clear_depth) {
    CallOn(camera, &TCamera::CameraClsMode, clear_color, clear_depth);
    return 0;
}
int CameraRange(const std::shared_ptr<TCamera>& camera, float near_dist, float far_dist) {
    CallOn(camera, &TCamera::CameraRange, near_dist, far_dist);
    return 0;
}
int CameraZoom(const std::shared_ptr<TCamera>& camera, float zoom) {
    CallOn(camera, &TCamera::CameraZoom, zoom);
    return 0;
}
int CameraProjMode(const std::shared_ptr<TCamera>& camera, int mode) {
    CallOn(camera, &TCamera::CameraProjMode, mode);
    return 0;
}
int CameraFogMode(const std::shared_ptr<TCamera>& camera, int mode) {
    CallOn(camera, &TCamera::CameraFogMode, mode);
    return 0;
}
int CameraFogColor(const std::shared_ptr<TCamera>& camera, float red, float green, float blue) {
    CallOn(camera, &TCamera::CameraFogColor, red, green, blue);
    return 0;
}
int CameraFogRange(const std::shared_ptr<TCamera>& camera, float near_dist, float far_dist) {
    CallOn(camera, &TCamera::CameraFogRange, near_dist, far_dist);
    return 0;
}
// The projected point is not returned; read it afterwards through ProjectedX, ProjectedY and
// ProjectedZ.
int CameraProject(const std::shared_ptr<TCamera>& camera, float x, float y, float z) {
    CallOn(camera, &TCamera::CameraProject, x, y, z);
    return 0;
}
// These take no argument and read values held by TCamera, so they belong after a CameraProject
// call.
float ProjectedX() { return TCamera::ProjectedX(); }
float ProjectedY() { return TCamera::ProjectedY(); }
float ProjectedZ() { return TCamera::ProjectedZ(); }
// Visibility is asked of the camera, but the outer CallOn is on the entity, so the camera's member
// runs only if that CallOn invokes the lambda. The lambda ignores its TEntity& and passes the
// entity's shared_ptr on.
int EntityInView(const std::shared_ptr<TEntity>& entity, const std::shared_ptr<TCamera>& camera) {
    // Both are objects here: the entity is the command's, the camera the method's.
    return CallOn(entity, [&camera, &entity](TEntity&) {
        // The inner CallOn's result goes through float_to_int to become the int the command
        // returns.
        return float_to_int(CallOn(camera, &TCamera::EntityInView, entity));
    });
}

// ---- lights ----

std::shared_ptr<TLight> CreateLight(int type, const std::shared_ptr<TEntity>& parent) {
    // type and parent go straight to TLight::CreateLight, with no check here.
    return TLight::CreateLight(type, parent);
}
int LightColor(const std::shared_ptr<TLight>& light, float red, float green, float blue) {
    CallOn(light, &TLight::LightColor, red, green, blue);
    return 0;
}
int LightRange(const std::shared_ptr<TLight>& light, float range) {
    CallOn(light, &TLight::LightRange, range);
    return 0;
}
int LightConeAngles(const std::shared_ptr<TLight>& light, float inner_angle, float outer_angle) {
    CallOn(light, &TLight::LightConeAngles, inner_angle, outer_angle);
    return 0;
}

// ---- 3D/2D switch ----

int BeginCanvas2D() {
    // The 2D canvas commands are class functions on TQuill2D, and each returns 0.
    TQuill2D::BeginCanvas2D();
    return 0;
}
int EndCanvas2D() {
    TQuill2D::EndCanvas2D();
    return 0;
}
// Position and string are forwarded unchanged; the string is passed by const reference.
int Text(int x, int y, const std::string& text) {
    TQuill2D::Text(x, y, text);
    return 0;
}

}  // namespace kestrel
