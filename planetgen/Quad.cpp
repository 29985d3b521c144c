/*
 * Manages brush quads. New gives each quad a pivot and lists it in QuadList, Add gives it four
 * vertices in a shared surface, and Update, UpdateRotation or AlignToTarget position it until
 * Remove takes it off the list. Positioning takes two edge vectors from the camera's or the
 * pivot's axes through TFormVector and writes the corners with PlaceCorners. Colours come either
 * from the common RGB and Alpha or from the four corner fields. Add must come before any
 * positioning call, since those calls write vertices v..v+3 of surf.
 */
#include "planetgen/Quad.h"

#include "engine/Mesh.h"
#include "engine/Pivot.h"
#include "engine/Surface.h"
#include "planetgen/AlignEntityToVector.h"

namespace kestrel {

TList<TQuad> QuadList;

namespace {

constexpr float kHideDistance = 4294967296.0f;
// With 4 vertices a quad, one surface holds 8192 quads.
constexpr int kVertexBudget = 32768;

// make_shared cannot reach TQuad's protected constructor, but this derived type's implicit public
// one can.
struct ListedQuad : TQuad {};  // lets New reach the protected constructor

// The edge vectors of a transform from the entity's space to world space.
void Axes(const std::shared_ptr<TEntity>& e, float sx, float sy, float r[3], float u[3]) {
    // Each transform is read back through TFormedX/Y/Z before the next call overwrites it, so the
    // call and its reads must stay paired in this order.
    TEntity::TFormVector(sx, 0.0f, 0.0f, e, nullptr);
    r[0] = TEntity::TFormedX();
    r[1] = TEntity::TFormedY();
    r[2] = TEntity::TFormedZ();
    TEntity::TFormVector(0.0f, sy, 0.0f, e, nullptr);
    u[0] = TEntity::TFormedX();
    u[1] = TEntity::TFormedY();
    u[2] = TEntity::TFormedZ();
}

}  // namespace

std::shared_ptr<TQuad> TQuad::New() {
    std::shared_ptr<TQuad> q = std::make_shared<ListedQuad>();
    q->PIVOT = TPivot::CreatePivot(nullptr);
    QuadList.AddLast(q);
    return q;
}

int TQuad::Remove() {
    QuadList.Remove(this);
    if (PIVOT) {
        PIVOT->FreeEntity();
        PIVOT.reset();
    }
    return 0;
}

int TQuad::Add(int r, int c) {
    // For example, v = 32766 gives 32770 > 32768, so a new surface of mesh replaces surf and
    // counting restarts at 0.
    if (v + 4 > kVertexBudget) {
        v = 0;
        surf = mesh->CreateSurface();
    }
    TSurface& s = *surf;
    // The corners start at the origin; a positioning call moves them later.
    const int a = s.AddVertex(0.0f, 0.0f, 0.0f);
    const int b = s.AddVertex(0.0f, 0.0f, 0.0f);
    const int cc = s.AddVertex(0.0f, 0.0f, 0.0f);
    const int d = s.AddVertex(0.0f, 0.0f, 0.0f);
    for (int i : {a, b, cc, d}) s.VertexColor(i, static_cast<float>(RGB[0]), static_cast<float>(RGB[1]),
                                              static_cast<float>(RGB[2]), Alpha);
    s.AddTriangle(a, b, cc);
    s.AddTriangle(a, cc, d);
    s.VertexTexCoords(a, static_cast<float>(r + 1), static_cast<float>(c), 0.0f, 0);
    s.VertexTexCoords(b, static_cast<float>(r + 1), static_cast<float>(c + 1), 0.0f, 0);
    s.VertexTexCoords(cc, static_cast<float>(r), static_cast<float>(c + 1), 0.0f, 0);
    s.VertexTexCoords(d, static_cast<float>(r), static_cast<float>(c), 0.0f, 0);
    // The other methods address the corners as v..v+3, which relies on the four AddVertex calls
    // coming back to back.
    v = a;
    return 0;
}

int TQuad::Hide() {
    distance = kHideDistance;
    for (int i = 0; i < 4; ++i) surf->VertexCoords(v + i, distance, distance, distance);
    return 0;
}

void TQuad::PlaceCorners(float px, float py, float pz, const float r[3], const float u[3]) {
    const float p[3] = {px, py, pz};
    float c[4][3];
    for (int k = 0; k < 3; ++k) {
        // For p = (0,0,0), r = (1,0,0) and u = (0,1,0), the corners are (-1,-1,0), (-1,1,0),
        // (1,1,0) and (1,-1,0).
        c[0][k] = (p[k] - r[k]) - u[k];
        c[1][k] = (p[k] - r[k]) + u[k];
        c[2][k] = (p[k] + r[k]) + u[k];
        c[3][k] = (p[k] + r[k]) - u[k];
    }
    for (int i = 0; i < 4; ++i) surf->VertexCoords(v + i, c[i][0], c[i][1], c[i][2]);
}

void TQuad::PivotAxes(float r[3], float u[3]) const { Axes(PIVOT, scalex, scaley, r, u); }

void TQuad::ColorCorners() {
    const std::array<int, 4>* rgb[4] = {&RGB1, &RGB2, &RGB3, &RGB4};
    const float alpha[4] = {Alpha1, Alpha2, Alpha3, Alpha4};
    for (int i = 0; i < 4; ++i) {
        const std::array<int, 4>& c = *rgb[i];
        surf->VertexColor(v + i, static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]),
                          alpha[i]);
    }
}

int TQuad::Update(const std::shared_ptr<TEntity>& camera) {
    // The negated test also hides a NaN alpha.
    if (!(Alpha > 0.0f)) {
        Hide();
        hidden = 1;
        return 0;
    }
    float r[3], u[3];
    // The camera's axes keep the quad parallel to the camera's view plane.
    Axes(camera, scalex, scaley, r, u);
    PlaceCorners(x, y, z, r, u);
    for (int i = 0; i < 4; ++i)
        surf->VertexColor(v + i, static_cast<float>(RGB[0]), static_cast<float>(RGB[1]), static_cast<float>(RGB[2]),
                          Alpha);
    hidden = 0;
    return 0;
}

int TQuad::UpdateAlpha(float factor) {
    // Each corner keeps its own alpha scaled by factor, but every corner takes the common RGB
    // rather than RGB1..4.
    const float alpha[4] = {Alpha1, Alpha2, Alpha3, Alpha4};
    for (int i = 0; i < 4; ++i)
        surf->VertexColor(v + i, static_cast<float>(RGB[0]), static_cast<float>(RGB[1]), static_cast<float>(RGB[2]),
                          alpha[i] * factor);
    return 0;
}

int TQuad::UpdateRotation(const std::shared_ptr<TEntity>& camera) {
    // The quad is hidden only when the corner alphas sum to 0 or less; unlike Update, this path
    // leaves hidden as it was.
    if (!(Alpha1 + Alpha2 + Alpha3 + Alpha4 > 0.0f)) {
        Hide();
        return 0;
    }
    PIVOT->PositionEntity(x, y, z, 0);
    PIVOT->PointEntity(camera, 0.0f);
    // The pivot takes the camera's pitch and yaw, and `rotation` becomes the roll.
    PIVOT->RotateEntity(camera->EntityPitch(0), camera->EntityYaw(0), rotation, 0);
    float r[3], u[3];
    PivotAxes(r, u);
    PlaceCorners(x, y, z, r, u);
    ColorCorners();
    return 0;
}

int TQuad::AlignToTarget(float px, float py, float pz, float roll) {
    PIVOT->PositionEntity(px, py, pz, 0);
    float pitch = 0.0f, yaw = 0.0f, rl = 0.0f;
    // VectorAlignAngles turns the direction of (px, py, pz) from the origin into angles; the
    // caller's roll is added on top.
    VectorAlignAngles(px, py, pz, pitch, yaw, rl);
    PIVOT->RotateEntity(pitch, yaw, rl + roll, 0);
    float r[3], u[3];
    PivotAxes(r, u);
    PlaceCorners(px, py, pz, r, u);
    ColorCorners();
    return 0;
}

}  // namespace kestrel
