/*
 * Lights are entities that borrow the fixed-function GL lights. CreateLight counts one more light
 * in use and, when a context exists, enables the GL light at that count; FreeEntity counts one
 * down and disables the highest one still counted. Each frame, Update takes the next GL light in a
 * rotation over that count and rewrites every one of its settings from the entity's fields. The
 * Light* setters fill those fields in GL-ready form.
 */
#include "engine/Light.h"

#include <GL/glew.h>

#include "engine/GLContext.h"
#include "engine/Global.h"
#include "engine/Matrix.h"
#include "platform/graphics.h"

namespace kestrel {

std::shared_ptr<TLight> TLight::CreateLight(int type, const std::shared_ptr<TEntity>& parent) {
    auto light = std::make_shared<TLight>();
    light->light_type = type;
    light->class_name = "Light";
    // At the limit the new object is dropped here without being listed, and nothing is counted.
    if (lights_in_use >= light_limit) return nullptr;  // every GL light is taken

    ++lights_in_use;
    if (graphics_has_context()) {
        // The index is the count after the increment, minus one: with three already in use, the
        // new light gets slot 3.
        const GLenum id = static_cast<GLenum>(TGlobal::gl_light_ids[lights_in_use - 1]);
        glEnable(id);
        const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        glLightfv(id, GL_SPECULAR, white);
        if (type > 1) glLightf(id, GL_CONSTANT_ATTENUATION, 0.0f);
        if (type == 3) glLightf(id, GL_SPOT_EXPONENT, 10.0f);
    }

    TGlobal::world_lights.AddLast(light);
    light->AddParent(parent);
    light->EntityListAdd(TGlobal::world_entities);
    light->RebuildMat();
    return light;
}

std::shared_ptr<TEntity> TLight::CopyEntity(const std::shared_ptr<TEntity>& parent) {
    if (Freed()) return nullptr;  // freed: nothing to copy
    auto copy = std::make_shared<TLight>();
    CopyEntityBase(copy, parent);
    TGlobal::world_lights.AddLast(copy);
    copy->light_type = light_type;
    copy->range = range;
    copy->red = red;
    copy->green = green;
    copy->blue = blue;
    copy->inner_ang = inner_ang;
    copy->outer_ang = outer_ang;
    return copy;
}

int TLight::Update() {
    if (Freed()) return 0;
    if (!GLContextReady("LightUpdate")) return 0;
    ++light_update_no;
    // Wraps the rotation: with three in use it runs 1, 2, 3, 1, so Update calls beyond the count
    // reuse earlier GL lights.
    if (light_update_no > lights_in_use) light_update_no = 1;
    const GLenum id = static_cast<GLenum>(TGlobal::gl_light_ids[light_update_no - 1]);

    if (Hidden() == 1) {
        glDisable(id);
        return 0;
    }

    glEnable(id);
    glPushMatrix();
    glMultMatrixf(&mat->grid[0][0]);

    const GLfloat direction[4] = {0.0f, 0.0f, 1.0f, 0.0f};
    const GLfloat origin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // A w of 0 makes the light directional along the entity's +z, while a w of 1 places it at the
    // entity's origin.
    glLightfv(id, GL_POSITION, light_type <= 1 ? direction : origin);
    const GLfloat diffuse[4] = {red, green, blue, 1.0f};
    glLightfv(id, GL_DIFFUSE, diffuse);

    // The GL light may have served another type last frame: write every per-type value.
    const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glLightfv(id, GL_SPECULAR, white);
    const bool positional = light_type > 1;
    glLightf(id, GL_CONSTANT_ATTENUATION, positional ? 0.0f : 1.0f);
    // After LightRange(50), range is 0.02, so a point light at distance d is attenuated by 1 /
    // (0.02 d).
    glLightf(id, GL_LINEAR_ATTENUATION, positional ? range : 0.0f);
    glLightf(id, GL_QUADRATIC_ATTENUATION, light_type > 3 ? range : 0.0f);
    const GLfloat down_z[3] = {0.0f, 0.0f, -1.0f};
    glLightfv(id, GL_SPOT_DIRECTION, down_z);
    // A cut-off of 180 is GL's value for no cone, so types other than spot shine in every
    // direction.
    glLightf(id, GL_SPOT_CUTOFF, light_type == 3 ? outer_ang : 180.0f);
    glLightf(id, GL_SPOT_EXPONENT, light_type == 3 ? 10.0f : 0.0f);

    glPopMatrix();
    return 0;
}

int TLight::FreeEntity() {
    if (Freed()) return 0;  // freed already: its GL light was given back
    std::shared_ptr<TEntity> self = shared_from_this();  // the lists may hold the last reference
    TEntity::FreeEntity();
    TGlobal::world_lights.RemoveAll(this);
    if (lights_in_use > 0) --lights_in_use;
    // Disables the slot just given back: from three in use, the count drops to 2 and slot 2 is
    // switched off.
    if (graphics_has_context()) glDisable(static_cast<GLenum>(TGlobal::gl_light_ids[lights_in_use]));
    return 0;
}

int TLight::LightRange(float r) {
    if (Freed()) return 0;  // freed: changes nothing
    range = 1.0f / r;
    return 0;
}

int TLight::LightColor(float r, float g, float b) {
    if (Freed()) return 0;  // freed: changes nothing
    red = r / 255.0f;
    green = g / 255.0f;
    blue = b / 255.0f;
    return 0;
}

int TLight::LightConeAngles(float inner, float outer) {
    if (Freed()) return 0;  // freed: changes nothing
    inner_ang = inner / 2.0f;
    outer_ang = outer / 2.0f;
    return 0;
}

}  // namespace kestrel
