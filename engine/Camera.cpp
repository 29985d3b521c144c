/*
 * Cameras store viewport, clear, range, zoom, projection and fog settings through their setters,
 * and Update applies them to GL before the scene is drawn. Update sets the viewport and scissor,
 * clears, sets fog, builds the projection with optional anti-alias jitter, and loads the inverse
 * of the camera's matrix as the view. It then saves the GL matrices and viewport for CameraProject
 * and extracts six normalised frustum planes. The frustum and projection queries therefore reflect
 * the last Update. Each camera sits in both world_entities and world_cameras.
 */
#include "engine/Camera.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cmath>

#include "engine/GLContext.h"
#include "engine/Global.h"
#include "engine/Matrix.h"
#include "engine/Mesh.h"

namespace kestrel {

namespace {
constexpr double kPi = 3.14159265358979323846;
}  // namespace

std::shared_ptr<TCamera> TCamera::CreateCamera(const std::shared_ptr<TEntity>& parent) {
    auto cam = std::make_shared<TCamera>();
    // By default the viewport covers the whole window; CameraViewport converts its top-based y
    // into GL's bottom-based y.
    cam->CameraViewport(0, 0, TGlobal::width, TGlobal::height);
    cam->class_name = "Camera";
    cam->AddParent(parent);
    cam->EntityListAdd(TGlobal::world_entities);
    cam->EntityListAdd(TGlobal::world_cameras);
    cam->RebuildMat();
    return cam;
}

std::shared_ptr<TEntity> TCamera::CopyEntity(const std::shared_ptr<TEntity>& parent) {
    if (Freed()) return nullptr;  // freed: nothing to copy
    auto copy = std::make_shared<TCamera>();
    CopyEntityBase(copy, parent);
    // CopyEntityBase handles the general entity setup; joining the camera list has to be done
    // here.
    copy->EntityListAdd(TGlobal::world_cameras);
    copy->vx = vx;
    copy->vy = vy;
    copy->vwidth = vwidth;
    copy->vheight = vheight;
    copy->cls_r = cls_r;
    copy->cls_g = cls_g;
    copy->cls_b = cls_b;
    copy->cls_color = cls_color;
    copy->cls_zbuffer = cls_zbuffer;
    copy->range_near = range_near;
    copy->range_far = range_far;
    copy->zoom = zoom;
    copy->proj_mode = proj_mode;
    copy->fog_mode = fog_mode;
    copy->fog_r = fog_r;
    copy->fog_g = fog_g;
    copy->fog_b = fog_b;
    copy->fog_range_near = fog_range_near;
    copy->fog_range_far = fog_range_far;
    return copy;
}

int TCamera::FreeEntity() {
    if (Freed()) return 0;  // freed already
    std::shared_ptr<TEntity> self = shared_from_this();  // the lists may hold the last reference
    TEntity::FreeEntity();
    // RemoveAll's count is also how OrderChanged recognises a camera that has already been freed.
    TGlobal::world_cameras.RemoveAll(this);
    return 0;
}

void TCamera::OrderChanged() {
    if (TGlobal::world_cameras.RemoveAll(this) == 0) return;  // not listed (freed)
    // Removing the camera and adding it again lets EntityListAdd place it afresh; a camera that
    // was not listed is not added back.
    EntityListAdd(TGlobal::world_cameras);
}

int TCamera::Update() {
    if (Freed()) return 0;
    if (!GLContextReady("CameraUpdate")) return 0;
    // The scissor matches the viewport, so with scissor testing enabled the clears below reach
    // only this camera's rectangle.
    glViewport(vx, vy, vwidth, vheight);
    glScissor(vx, vy, vwidth, vheight);
    glClearColor(cls_r, cls_g, cls_b, 1.0f);

    if (cls_color == 1 && cls_zbuffer == 1) {
        // glClear of the depth buffer obeys the depth mask, and earlier drawing may have turned
        // depth writes off, so the mask is enabled first.
        glDepthMask(GL_TRUE);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else if (cls_color == 1) {
        glClear(GL_COLOR_BUFFER_BIT);
    } else if (cls_zbuffer == 1) {
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
    }

    // A fog mode of 0 or below disables fog; any positive mode gives linear fog between the fog
    // range values.
    if (fog_mode < 1) {
        glDisable(GL_FOG);
    } else {
        glEnable(GL_FOG);
        glFogi(GL_FOG_MODE, GL_LINEAR);
        glFogf(GL_FOG_START, fog_range_near);
        glFogf(GL_FOG_END, fog_range_far);
        const GLfloat colour[4] = {fog_r, fog_g, fog_b, 1.0f};
        glFogfv(GL_FOG_COLOR, colour);
    }

    const float aspect = static_cast<float>(vwidth) / static_cast<float>(vheight);
    float jx = 0.0f, jy = 0.0f;
    // With anti-aliasing enabled, each pass takes its own sub-pixel offset from aa_jitter.
    if (TGlobal::aa_enabled) {
        jx = TGlobal::aa_jitter[TGlobal::aa_pass][0];
        jy = TGlobal::aa_jitter[TGlobal::aa_pass][1];
    }
    // The zoom fixes the horizontal field of view: tan(half of it) = 1 / zoom.
    const float fovy = static_cast<float>(2.0 * std::atan(1.0 / (aspect * zoom)) * 180.0 / kPi);
    // For example, zoom 1 with a 4:3 viewport gives fovy = 2·atan(0.75), about 73.7 degrees, and a
    // horizontal view of 90 degrees.
    accPerspective(fovy, aspect, range_near, range_far, jx, jy, 0.0f, 0.0f, 1.0f);

    TMatrix view;
    // glLoadMatrixf replaces the modelview matrix that accFrustum left, so its eye translation
    // (zero here) is dropped.
    mat->InverseInto(view);
    glLoadMatrixf(&view.grid[0][0]);

    // These are saved for CameraProject, which therefore projects with the state of the last
    // Update.
    glGetDoublev(GL_MODELVIEW_MATRIX, mod_mat);
    glGetDoublev(GL_PROJECTION_MATRIX, proj_mat);
    glGetIntegerv(GL_VIEWPORT, viewport);
    ExtractFrustum();
    return 0;
}

int TCamera::accPerspective(float fovy, float aspect, float near_dist, float far_dist, float pixdx, float pixdy,
                            float eyedx, float eyedy, float focus) {
    // top is near × tan(fovy / 2); for example, near 1 and fovy 90 give top 1, and an aspect of 2
    // then gives right 2.
    const float top = near_dist * static_cast<float>(std::tan(fovy * kPi / 360.0));
    const float bottom = -top;
    const float right = top * aspect;
    const float left = -right;
    return accFrustum(left, right, bottom, top, near_dist, far_dist, pixdx, pixdy, eyedx, eyedy, focus);
}

int TCamera::accFrustum(float left, float right, float bottom, float top, float near_dist, float far_dist,
                        float pixdx, float pixdy, float eyedx, float eyedy, float focus) {
    // Pixel jitter in frustum units, with the viewport set by Update.
    const float dx = -(pixdx * (right - left) / static_cast<float>(vwidth) + eyedx * near_dist / focus);
    // For example, a half-pixel jitter with top - bottom = 2 over 600 pixels moves the frustum by
    // about -0.00167.
    const float dy = -(pixdy * (top - bottom) / static_cast<float>(vheight) + eyedy * near_dist / focus);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // proj_mode 1 gives a perspective projection and 2 an orthographic one; any other value leaves
    // the identity projection.
    if (proj_mode == 1) {
        glFrustum(left + dx, right + dx, bottom + dy, top + dy, near_dist, far_dist);
    } else if (proj_mode == 2) {
        glOrtho(left + dx, right + dx, bottom + dy, top + dy, near_dist, far_dist);
    }
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(-eyedx, -eyedy, 0.0f);
    return 0;
}

int TCamera::ExtractFrustum() {
    if (Freed()) return 0;  // freed: changes nothing
    GLfloat p[16], m[16], clip[16];
    // clip is projection × modelview, in GL's column-major layout (index 4·column + row).
    glGetFloatv(GL_PROJECTION_MATRIX, p);
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            clip[4 * i + j] = m[4 * i] * p[j] + m[4 * i + 1] * p[4 + j] + m[4 * i + 2] * p[8 + j] +
                              m[4 * i + 3] * p[12 + j];
        }
    }
    // Column k of clip; each plane is c(3) -/+ c(axis).
    auto col = [&clip](int k, int r) { return clip[4 * r + k]; };
    // The rows come out as the right, left, bottom, top, far and near planes, each with its normal
    // pointing into the frustum.
    const int axis[6] = {0, 0, 1, 1, 2, 2};
    const float sign[6] = {-1.0f, 1.0f, 1.0f, -1.0f, -1.0f, 1.0f};
    for (int row = 0; row < 6; ++row) {
        for (int r = 0; r < 4; ++r) frustum[row][r] = col(3, r) + sign[row] * col(axis[row], r);
        const float len = std::sqrt(frustum[row][0] * frustum[row][0] + frustum[row][1] * frustum[row][1] +
                                    frustum[row][2] * frustum[row][2]);
        if (len == 0.0f) continue;  // degenerate projection: no direction to normalise
        // Normalising makes a plane's value at a point equal its distance in world units, so it
        // can be compared with a radius.
        for (float& v : frustum[row]) v /= len;
    }
    return 0;
}

float TCamera::EntityInFrustum(const std::shared_ptr<TEntity>& entity) const {
    if (!entity || entity->Freed()) return 0.0f;  // nothing placed to test
    float x = entity->EntityX(1), y = entity->EntityY(1), z = entity->EntityZ(1);
    // A negative cull radius counts by its size.
    float radius = std::fabs(entity->cull_radius);
    float cx, cy, cz;
    // When the entity reports a bounds centre, that centre is moved into world space and the
    // radius is scaled by the largest world scale.
    if (entity->BoundsCentre(cx, cy, cz)) {
        TEntity::TFormPoint(cx, cy, cz, entity, nullptr);
        x = TEntity::TFormedX();
        y = TEntity::TFormedY();
        z = TEntity::TFormedZ();
        const float rx = radius * entity->EntityScaleX(1);
        const float ry = radius * entity->EntityScaleY(1);
        const float rz = radius * entity->EntityScaleZ(1);
        radius = std::fabs(std::fmax(rx, std::fmax(ry, rz)));
    }
    float dist = 0.0f;
    for (const auto& plane : frustum) {
        // z is negated here, as CameraProject also does before gluProject.
        dist = plane[0] * x + plane[1] * y + plane[2] * -z + plane[3];
        // A sphere lying entirely behind any one plane is outside the frustum.
        if (dist <= -radius) return 0.0f;
    }
    // Otherwise the result is the near plane's distance plus the radius, which is positive for
    // anything inside or touching.
    return dist + radius;
}

float TCamera::EntityInView(const std::shared_ptr<TEntity>& entity) {
    if (Freed()) return 0.0f;  // freed: changes nothing
    // Meshes recompute their bounds before the test.
    if (auto* mesh = dynamic_cast<TMesh*>(entity.get())) mesh->GetBounds();
    return EntityInFrustum(entity);
}

int TCamera::CameraProject(float x, float y, float z) {
    if (Freed()) return 0;  // freed: changes nothing
    GLdouble wx = 0.0, wy = 0.0, wz = 0.0;
    // A failed projection leaves 0, 0, 0, which then gets the viewport offsets applied.
    if (gluProject(x, y, -z, mod_mat, proj_mat, viewport, &wx, &wy, &wz) != GL_TRUE) wx = wy = wz = 0.0;
    projected_x = static_cast<float>(wx - vx);
    // GL's window y runs up from the bottom; subtracting from the viewport's top edge makes y run
    // down from that edge.
    projected_y = static_cast<float>((vy + vheight) - wy);
    projected_z = static_cast<float>(wz);
    return 0;
}

float TCamera::ProjectedX() { return projected_x; }
float TCamera::ProjectedY() { return projected_y; }
float TCamera::ProjectedZ() { return projected_z; }

int TCamera::CameraViewport(int x, int y, int width, int height) {
    if (Freed()) return 0;  // freed: changes nothing
    vx = x;
    // GL puts y = 0 at the bottom; for example, a window 600 high with y 0 and height 200 gives vy
    // 400, placing the viewport at the top.
    vy = TGlobal::height - height - y;
    vwidth = width;
    vheight = height;
    return 0;
}

int TCamera::CameraClsColor(float r, float g, float b) {
    if (Freed()) return 0;  // freed: changes nothing
    // Like brush colours, 0..255 maps onto 0..1 without clamping.
    cls_r = r / 255.0f;
    cls_g = g / 255.0f;
    cls_b = b / 255.0f;
    return 0;
}

int TCamera::CameraClsMode(int color, int zbuffer) {
    if (Freed()) return 0;  // freed: changes nothing
    cls_color = color;
    cls_zbuffer = zbuffer;
    return 0;
}

int TCamera::CameraRange(float near_dist, float far_dist) {
    if (Freed()) return 0;  // freed: changes nothing
    range_near = near_dist;
    range_far = far_dist;
    return 0;
}

int TCamera::CameraZoom(float z) {
    if (Freed()) return 0;  // freed: changes nothing
    zoom = z;
    return 0;
}

int TCamera::CameraProjMode(int m) {
    if (Freed()) return 0;  // freed: changes nothing
    proj_mode = m;
    return 0;
}

int TCamera::CameraFogMode(int m) {
    if (Freed()) return 0;  // freed: changes nothing
    fog_mode = m;
    return 0;
}

int TCamera::CameraFogColor(float r, float g, float b) {
    if (Freed()) return 0;  // freed: changes nothing
    fog_r = r / 255.0f;
    fog_g = g / 255.0f;
    fog_b = b / 255.0f;
    return 0;
}

int TCamera::CameraFogRange(float near_dist, float far_dist) {
    if (Freed()) return 0;  // freed: changes nothing
    fog_range_near = near_dist;
    fog_range_far = far_dist;
    return 0;
}

}  // namespace kestrel
