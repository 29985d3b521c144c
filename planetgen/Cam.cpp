/*
 * Keeps a camera's pose and render settings in plain fields and copies them onto an engine camera
 * in Update. Add must run first, because every other method goes through cam. Update saves the
 * camera's old local pose before applying X, Y, Z. So Moved, called after Update, tells whether
 * that Update changed the position.
 */
#include "planetgen/Cam.h"

#include "engine/Camera.h"
#include "platform/graphics.h"

namespace kestrel {

// The window size is read once here, so a later resize leaves Width and Height unchanged.
TCam::TCam() : Width(graphics_width()), Height(graphics_height()) {}

int TCam::Add() {
    cam = TCamera::CreateCamera(parent);
    return 0;
}

int TCam::Show() { return cam->ShowEntity(); }

int TCam::Hide() { return cam->HideEntity(); }

int TCam::Update() {
    OX = cam->EntityX(0);
    OY = cam->EntityY(0);
    OZ = cam->EntityZ(0);
    OPitch = cam->EntityPitch(0);
    OYaw = cam->EntityYaw(0);
    ORoll = cam->EntityRoll(0);
    cam->PositionEntity(X, Y, Z, 0);
    cam->RotateEntity(Pitch, Yaw, Roll, 0);
    cam->CameraRange(RangeMin, RangeMax);
    cam->CameraFogRange(FOGrangeMin, FOGrangeMax);
    cam->CameraClsColor(static_cast<float>(CLScolor[0]), static_cast<float>(CLScolor[1]),
                        static_cast<float>(CLScolor[2]));
    cam->CameraZoom(Zoom);
    cam->CameraViewport(ViewX, ViewY, Width, Height);
    return 0;
}

int TCam::Moved() const { return OX != X || OY != Y || OZ != Z ? 1 : 0; }

int TCam::Project(float x, float y, float z) {
    cam->CameraProject(x, y, z);
    // The cast truncates towards zero, so 12.9 becomes 12.
    PX = static_cast<int>(TCamera::ProjectedX());
    PY = static_cast<int>(TCamera::ProjectedY());
    return 0;
}

int TCam::GetCameraPosition(int global) {
    X = cam->EntityX(global);
    Y = cam->EntityY(global);
    Z = cam->EntityZ(global);
    return 0;
}

}  // namespace kestrel
