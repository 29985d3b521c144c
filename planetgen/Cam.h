#pragma once
// Camera wrapper: plain fields applied to an engine camera in one call.

#include <array>
#include <memory>

namespace kestrel {

class TCamera;
class TEntity;

// TCam: keeps a camera's pose and settings in fields; Update remembers the camera's local
// pose in the O fields, then applies the fields. Angles in degrees, positions local to
// `parent`, colours 0..255. Make it after the graphics window opens (Width and Height take
// its size). Every operation but Add needs `cam`. Operations return 0 unless stated.
class TCam {
public:
    std::shared_ptr<TCamera> cam;      // made by Add
    std::shared_ptr<TEntity> parent;   // parent given to the camera by Add
    float X = 0.0f, Y = 0.0f, Z = 0.0f;          // position applied by Update
    float OX = 0.0f, OY = 0.0f, OZ = 0.0f;       // position before the last Update
    float OPitch = 0.0f, OYaw = 0.0f, ORoll = 0.0f;  // rotation before the last Update
    float Pitch = 0.0f, Yaw = 0.0f, Roll = 0.0f;     // rotation applied by Update
    std::array<int, 3> CLScolor{0, 0, 0};  // clear colour applied by Update
    std::array<int, 3> FOGcolor{0, 0, 0};  // not applied
    float FOV = 0.0f;                      // not applied
    int FOGmode = 0;                       // not applied
    float Zoom = 1.0f;
    float RangeMin = 1.0f;
    float RangeMax = 10000.0f;
    float FOGrangeMin = 1.0f;
    float FOGrangeMax = 10000.0f;
    int ViewX = 0, ViewY = 0;              // viewport top-left in window pixels
    int Width, Height;                     // viewport size: the window's at construction
    int PX = 0, PY = 0;                    // window position of the last Project

    TCam();
    virtual ~TCam() = default;

    // cam = a new camera under parent (an earlier camera is dropped here, not freed).
    int Add();
    int Show();
    int Hide();
    // Saves the local pose into OX..ORoll, then applies position, rotation, range, fog
    // range, clear colour, zoom and viewport.
    int Update();
    // 1 when X, Y or Z differs (exactly) from OX, OY, OZ, else 0.
    int Moved() const;
    // Projects the world point with the camera's last render; PX, PY = truncated result.
    int Project(float x, float y, float z);
    // X, Y, Z = the camera's position (global non-zero: world, else local).
    int GetCameraPosition(int global);
};

}  // namespace kestrel
