#pragma once
// Lights: entities that drive the eight fixed-function GL lights.

#include <memory>

#include "engine/Entity.h"

namespace kestrel {

// TLight: directional (type 1 and below), point (2), spot (3) or, from 4, a point light with
// linear and quadratic attenuation. Listed in world_entities and TGlobal::world_lights.
// CreateLight takes one of the eight GL lights (lights_in_use counts them); Update writes the
// light into the GL light of its turn in the frame (light_update_no rotates over
// lights_in_use), so GL lights are shared in update order, not owned. Colours in the API are
// 0..255 and stored / 255; angles are degrees. Operations returning int return 0.
class TLight : public TEntity {
public:
    int light_type = 0;
    float range = 0.001f;  // reciprocal of the range: the linear (and, from type 4, quadratic) attenuation
    float red = 1.0f, green = 1.0f, blue = 1.0f;  // diffuse colour, 0..1
    float inner_ang = 0.0f;   // half the inner cone angle; stored, not applied
    float outer_ang = 45.0f;  // half the outer cone angle: the spot cut-off

    static constexpr int light_limit = 8;  // GL lights CreateLight hands out
    static int& lights_in_use;             // taken by CreateLight, less those given back (World())
    static int& light_update_no;           // rotating counter of Update, 1..lights_in_use (World())

    // A copy under `parent` with this light's type, range, colour and angles, listed in
    // world_entities and world_lights; its matrix is rebuilt from the copied local values. It
    // takes no GL light (lights_in_use unchanged) but shares the rotation.
    std::shared_ptr<TEntity> CopyEntity(const std::shared_ptr<TEntity>& parent) override;
    // Takes the next GL light of the frame's rotation; a hidden light switches it off.
    // Otherwise writes, under the current modelview (the camera's), position or direction
    // along the light's +z, diffuse colour and every per-type setting: specular, constant,
    // linear and quadratic attenuation, spot direction, cut-off and exponent. Without GL: logged, nothing done.
    int Update() override;
    // TEntity::FreeEntity, leaves world_lights and gives one GL light back (switching off the
    // highest one still counted), whether this light took one or is a copy.
    int FreeEntity() override;

    // A new light of `type` under `parent` (null: the root), or null when all eight GL
    // lights are taken (nothing is listed then).
    static std::shared_ptr<TLight> CreateLight(int type = 1, const std::shared_ptr<TEntity>& parent = nullptr);
    int LightRange(float range);                         // stores 1 / range
    int LightColor(float r, float g, float b);           // 0..255
    int LightConeAngles(float inner, float outer);       // full angles, stored halved
};

using LightPtr = std::shared_ptr<TLight>;

}  // namespace kestrel
