#pragma once
// Cameras: viewport, clearing, fog, projection and the view frustum.

#include <memory>

#include "engine/Entity.h"

namespace kestrel {

// TCamera: the entity the world is seen through. Listed in world_entities and, in draw-order
// sequence, in TGlobal::world_cameras. Update sets GL up for one render and keeps a copy of
// the GL matrices, viewport and frustum planes it made; CameraProject, EntityInView and
// EntityInFrustum answer from that copy, i.e. as of the camera's last render.
// Colours in the API are 0..255 and stored / 255. Operations returning int return 0.
class TCamera : public TEntity {
public:
    int vx = 0;        // viewport left edge, window pixels
    int vy = 0;        // viewport bottom edge, pixels from the window's bottom (GL convention)
    int vwidth = 0;
    int vheight = 0;
    float cls_r = 0.0f, cls_g = 0.0f, cls_b = 0.0f;  // clear colour, 0..1
    int cls_color = 1;    // exactly 1: clear the colour buffer
    int cls_zbuffer = 1;  // exactly 1: clear the depth buffer
    float range_near = 1.0f;
    float range_far = 1000.0f;
    float zoom = 1.0f;    // tan of half the horizontal field of view = 1 / zoom
    int proj_mode = 1;    // 1 perspective, 2 orthographic, anything else identity
    int fog_mode = 0;     // < 1 off, >= 1 linear
    float fog_r = 0.0f, fog_g = 0.0f, fog_b = 0.0f;  // 0..1
    float fog_range_near = 1.0f;
    float fog_range_far = 1000.0f;
    double mod_mat[16] = {};   // GL modelview of the last Update
    double proj_mat[16] = {};  // GL projection of the last Update
    int viewport[4] = {};      // GL viewport of the last Update (x, y, width, height)
    // Normalised planes (a, b, c, d), GL handedness: 0 right, 1 left, 2 bottom, 3 top, 4 far,
    // 5 near. Written by ExtractFrustum.
    float frustum[6][4] = {};

    // Results of the last CameraProject of any camera (World()'s results).
    static float &projected_x, &projected_y, &projected_z;

    // A copy with this camera's 19 settings (fresh matrices and frustum) and subtree under
    // `parent`, listed in world_entities and world_cameras; its matrix is rebuilt from the
    // copied local values.
    std::shared_ptr<TEntity> CopyEntity(const std::shared_ptr<TEntity>& parent) override;
    // Viewport and scissor, clearing, fog, projection (jittered by aa_jitter row aa_pass while
    // accumulation antialiasing is on), the inverse camera matrix as modelview; then reads the
    // GL matrices and viewport back and extracts the frustum. Without a GL context: logged, nothing done.
    int Update() override;
    // TEntity::FreeEntity, then leaves world_cameras.
    int FreeEntity() override;

    // A new camera under `parent` (null: the root) with the whole window as viewport.
    static std::shared_ptr<TCamera> CreateCamera(const std::shared_ptr<TEntity>& parent = nullptr);
    // (x, y) is the viewport's top-left corner in window pixels from the window's top-left;
    // stored bottom-left (vy = graphics height - height - y).
    int CameraViewport(int x, int y, int width, int height);
    int CameraClsColor(float r, float g, float b);
    int CameraClsMode(int color, int zbuffer);
    int CameraRange(float near_dist, float far_dist);
    int CameraZoom(float zoom);
    int CameraProjMode(int mode);
    int CameraFogMode(int mode);
    int CameraFogColor(float r, float g, float b);
    int CameraFogRange(float near_dist, float far_dist);
    // Projects a world point (API handedness) through the last Update's matrices: pixels
    // from the viewport's top-left, right and down, and window depth 0..1; all 0 when the
    // point cannot be projected (w = 0).
    int CameraProject(float x, float y, float z);
    static float ProjectedX();
    static float ProjectedY();
    static float ProjectedZ();
    // TPick::CameraPick through this camera: window pixel (x, y) from the top-left.
    std::shared_ptr<TEntity> CameraPick(float x, float y);
    // EntityInFrustum after refreshing a mesh's bounds.
    float EntityInView(const std::shared_ptr<TEntity>& entity);
    // Planes of the current GL projection x modelview, each divided by its normal's length.
    int ExtractFrustum();
    // 0 when the entity's bounding sphere lies entirely behind a plane (or the entity is null
    // or freed), else its distance to the near plane plus its radius (positive). The sphere:
    // a mesh's box centre with |cull_radius| x its largest global scale; any other entity its
    // position and |cull_radius|.
    float EntityInFrustum(const std::shared_ptr<TEntity>& entity) const;
    // Projection of a perspective frustum shifted by (pixdx, pixdy) pixels and an eye offset;
    // see accFrustum.
    int accPerspective(float fovy, float aspect, float near_dist, float far_dist, float pixdx, float pixdy,
                       float eyedx, float eyedy, float focus);
    // Loads the projection (glFrustum for proj_mode 1, glOrtho for 2, identity otherwise) of the
    // box shifted by the pixel jitter in viewport pixels, then an identity modelview moved by
    // the negated eye offset; leaves GL_MODELVIEW current.
    int accFrustum(float left, float right, float bottom, float top, float near_dist, float far_dist, float pixdx,
                   float pixdy, float eyedx, float eyedy, float focus);

protected:
    // Moves the camera to its place in world_cameras for the new order.
    void OrderChanged() override;
};

using CameraPtr = std::shared_ptr<TCamera>;

}  // namespace kestrel
