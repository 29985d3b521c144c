#pragma once
// Brush quads: vertex-coloured rectangles living as four vertices in a shared surface.

#include <array>
#include <memory>

#include "platform/list.h"

namespace kestrel {

class TEntity;
class TMesh;
class TPivot;
class TSurface;
class TQuad;

// Every quad between its creation and its Remove.
extern TList<TQuad> QuadList;

// TQuad: corners 1..4 are vertices v..v+3 of `surf`. With centre p and edge vectors r (the
// pivot's or camera's x axis, length scalex) and u (its y axis, length scaley), corner 1 lies
// at p - r - u, 2 at p - r + u, 3 at p + r + u, 4 at p + r - u. Colours are 0..255 (element 3
// of each array is not read), alphas 0..1; angles in degrees, API coordinates. The surface,
// not the quad, owns the geometry. Operations return 0.
class TQuad {
public:
    float x = 0.0f, y = 0.0f, z = 0.0f;  // centre used by Update and UpdateRotation
    int row = 0, col = 0;                // not read
    float size = 1.0f;                   // not read
    float scale = 1.0f;                  // size chosen by the caller
    float scalex = 1.0f, scaley = 1.0f;  // half width and half height
    float distance = 0.0f;               // hiding coordinate written by Hide
    int hidden = 0;                      // 1 after Update hid the quad
    std::array<int, 4> RGB{255, 255, 255, 255};   // common colour
    std::array<int, 4> RGB1{255, 255, 255, 255};  // corner colours
    std::array<int, 4> RGB2{255, 255, 255, 255};
    std::array<int, 4> RGB3{255, 255, 255, 255};
    std::array<int, 4> RGB4{255, 255, 255, 255};
    float Alpha = 1.0f;                  // common alpha
    float Alpha1 = 1.0f, Alpha2 = 1.0f, Alpha3 = 1.0f, Alpha4 = 1.0f;
    int v = 0;                           // first of the quad's four vertices in surf
    std::shared_ptr<TMesh> mesh;         // gets a new surface when surf's budget is spent
    std::shared_ptr<TSurface> surf;      // must be set before Add
    std::shared_ptr<TPivot> PIVOT;       // carries the orientation; freed by Remove
    float rotation = 0.0f;               // roll used by UpdateRotation

    // A new quad with a new parentless pivot, appended to QuadList.
    static std::shared_ptr<TQuad> New();
    virtual ~TQuad() = default;

    // Leaves QuadList and frees the pivot (nothing reads it afterwards).
    virtual int Remove();
    // Appends four vertices at the origin in the common colour and the triangles (1, 2, 3),
    // (1, 3, 4); set-0 texture coordinates (row + 1, col), (row + 1, col + 1), (row, col + 1),
    // (row, col). When v + 4 > 32768 a new surface of `mesh` is used first.
    virtual int Add(int row, int col);
    // Moves the four corners to (4294967296, 4294967296, 4294967296); hidden is not touched.
    virtual int Hide();
    // Alpha > 0: corners around (x, y, z) with the camera's axes, common colour, hidden 0;
    // else Hide and hidden 1.
    virtual int Update(const std::shared_ptr<TEntity>& camera);
    // Common colour, each corner's alpha times factor; positions unchanged.
    virtual int UpdateAlpha(float factor);
    // Any corner alpha: the pivot at (x, y, z) with the camera's pitch and yaw and `rotation`
    // as roll, corners around it, corner colours; else Hide.
    virtual int UpdateRotation(const std::shared_ptr<TEntity>& camera);
    // Places the quad at (x, y, z) tangent to the sphere through that point, facing the
    // origin, spun by roll; corner colours.
    virtual int AlignToTarget(float x, float y, float z, float roll);

protected:
    TQuad() = default;

private:
    // Corners around p from the edge vectors r and u.
    void PlaceCorners(float px, float py, float pz, const float r[3], const float u[3]);
    // The pivot's x and y axes scaled to scalex and scaley, in world space.
    void PivotAxes(float r[3], float u[3]) const;
    void ColorCorners();
};

}  // namespace kestrel
