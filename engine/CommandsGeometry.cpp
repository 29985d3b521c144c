/*
 * Turns the engine's procedural geometry commands into calls on TMesh, TSurface, TBrush and
 * TTexture. Commands that act on an existing object pass it to CallOn with a pointer to the member
 * of the same name. Creators, loaders and lookups that take the object as an argument call class
 * functions directly. Queries hand back the member's result unchanged. Setters and mesh edits drop
 * that result and return a fixed 0 or null, so a caller cannot learn from them whether anything
 * happened. Nothing is kept here, so each command is a plain forward and can be called in any
 * order the classes accept.
 */
#include "engine/CommandsGeometry.h"

#include "engine/Brush.h"
#include "engine/CommandCall.h"
#include "engine/Mesh.h"
#include "engine/Surface.h"
#include "engine/Texture.h"

namespace kestrel {

// ---- meshes ----

std::shared_ptr<TMesh> CreateMesh(const std::shared_ptr<TEntity>& parent) { return TMesh::CreateMesh(parent); }
// Creators go straight to the TMesh class functions with no CallOn, so a null parent reaches them
// unchanged; segments and solid are not checked here either.
std::shared_ptr<TMesh> CreateCube(const std::shared_ptr<TEntity>& parent) { return TMesh::CreateCube(parent); }
std::shared_ptr<TMesh> CreateSphere(int segments, const std::shared_ptr<TEntity>& parent) {
    return TMesh::CreateSphere(segments, parent);
}
std::shared_ptr<TMesh> CreateCylinder(int segments, int solid, const std::shared_ptr<TEntity>& parent) {
    return TMesh::CreateCylinder(segments, solid, parent);
}
std::shared_ptr<TMesh> CreateCone(int segments, int solid, const std::shared_ptr<TEntity>& parent) {
    return TMesh::CreateCone(segments, solid, parent);
}
std::shared_ptr<TMesh> CopyMesh(const std::shared_ptr<TMesh>& mesh, const std::shared_ptr<TEntity>& parent) {
    // Unlike the mesh edits below, CopyMesh returns whatever TMesh::CopyMesh gives back, with
    // parent forwarded even when null.
    return CallOn(mesh, &TMesh::CopyMesh, parent);
}
std::shared_ptr<TMesh> AddMesh(const std::shared_ptr<TMesh>& mesh, const std::shared_ptr<TMesh>& dest) {
    // From here to PositionMesh each edit discards whatever the TMesh member returns and always
    // yields null, so the return value cannot be tested or chained; dest is passed through as
    // given.
    CallOn(mesh, &TMesh::AddMesh, dest);
    return nullptr;
}
std::shared_ptr<TMesh> FlipMesh(const std::shared_ptr<TMesh>& mesh) {
    CallOn(mesh, &TMesh::FlipMesh);
    return nullptr;
}
std::shared_ptr<TMesh> PaintMesh(const std::shared_ptr<TMesh>& mesh, const std::shared_ptr<TBrush>& brush) {
    CallOn(mesh, &TMesh::PaintMesh, brush);
    return nullptr;
}
std::shared_ptr<TMesh> FitMesh(const std::shared_ptr<TMesh>& mesh, float x, float y, float z, float width,
                               float height, float depth, int uniform) {
    // The seven values reach TMesh::FitMesh in the declared order x, y, z, width, height, depth,
    // uniform, with no reordering and no check that the sizes are positive.
    CallOn(mesh, &TMesh::FitMesh, x, y, z, width, height, depth, uniform);
    return nullptr;
}
std::shared_ptr<TMesh> ScaleMesh(const std::shared_ptr<TMesh>& mesh, float x, float y, float z) {
    CallOn(mesh, &TMesh::ScaleMesh, x, y, z);
    return nullptr;
}
std::shared_ptr<TMesh> RotateMesh(const std::shared_ptr<TMesh>& mesh, float pitch, float yaw, float roll) {
    CallOn(mesh, &TMesh::RotateMesh, pitch, yaw, roll);
    return nullptr;
}
std::shared_ptr<TMesh> PositionMesh(const std::shared_ptr<TMesh>& mesh, float x, float y, float z) {
    CallOn(mesh, &TMesh::PositionMesh, x, y, z);
    return nullptr;
}
// Returns 0 whatever TMesh::UpdateNormals does, so a caller that needs the new normals must read
// them back, for example with VertexNX.
int UpdateNormals(const std::shared_ptr<TMesh>& mesh) {
    CallOn(mesh, &TMesh::UpdateNormals);
    return 0;
}
std::shared_ptr<TSurface> CreateSurface(const std::shared_ptr<TMesh>& mesh, const std::shared_ptr<TBrush>& brush) {
    // The brush may be null, which is the header default; it is forwarded as is, and the new
    // surface from TMesh::CreateSurface is returned.
    return CallOn(mesh, &TMesh::CreateSurface, brush);
}
// Size queries return the member's float directly, with no rounding or caching here, so each call
// asks the mesh again.
float MeshWidth(const std::shared_ptr<TMesh>& mesh) { return CallOn(mesh, &TMesh::MeshWidth); }
float MeshHeight(const std::shared_ptr<TMesh>& mesh) { return CallOn(mesh, &TMesh::MeshHeight); }
float MeshDepth(const std::shared_ptr<TMesh>& mesh) { return CallOn(mesh, &TMesh::MeshDepth); }
int CountSurfaces(const std::shared_ptr<TMesh>& mesh) { return CallOn(mesh, &TMesh::CountSurfaces); }
// index is passed unchanged, so the numbering base and the result for an out-of-range index are
// those of TMesh::GetSurface.
std::shared_ptr<TSurface> GetSurface(const std::shared_ptr<TMesh>& mesh, int index) {
    return CallOn(mesh, &TMesh::GetSurface, index);
}
// The brush is handed as is to TMesh::FindSurface, and whatever surface it finds, or null, is
// returned.
std::shared_ptr<TSurface> FindSurface(const std::shared_ptr<TMesh>& mesh, const std::shared_ptr<TBrush>& brush) {
    return CallOn(mesh, &TMesh::FindSurface, brush);
}

// ---- surfaces ----

int AddVertex(const std::shared_ptr<TSurface>& surface, float x, float y, float z, float u, float v, float w) {
    // Returns the member's int as the command's own. u, v and w default to 0 in the header, so
    // AddVertex(s, 1, 2, 3) sends 1, 2, 3, 0, 0, 0.
    return CallOn(surface, &TSurface::AddVertex, x, y, z, u, v, w);
}
int AddTriangle(const std::shared_ptr<TSurface>& surface, int va, int vb, int vc) {
    // The three vertex indices go through unchecked, so any range check belongs to
    // TSurface::AddTriangle.
    return CallOn(surface, &TSurface::AddTriangle, va, vb, vc);
}
int ClearSurface(const std::shared_ptr<TSurface>& surface, int clear_verts, int clear_tris) {
    // Both flags are forwarded and the command returns 0 whatever was cleared; with the header
    // defaults, ClearSurface(s) sends 1 and 1.
    CallOn(surface, &TSurface::ClearSurface, clear_verts, clear_tris);
    return 0;
}
int CountVertices(const std::shared_ptr<TSurface>& surface) { return CallOn(surface, &TSurface::CountVertices); }
int CountTriangles(const std::shared_ptr<TSurface>& surface) { return CallOn(surface, &TSurface::CountTriangles); }
// The per-vertex setters return the TSurface member's int, unlike the brush and texture setters
// below, which drop it.
int VertexCoords(const std::shared_ptr<TSurface>& surface, int vertex, float x, float y, float z) {
    return CallOn(surface, &TSurface::VertexCoords, vertex, x, y, z);
}
int VertexColor(const std::shared_ptr<TSurface>& surface, int vertex, float red, float green, float blue,
                float alpha) {
    return CallOn(surface, &TSurface::VertexColor, vertex, red, green, blue, alpha);
}
int VertexNormal(const std::shared_ptr<TSurface>& surface, int vertex, float nx, float ny, float nz) {
    return CallOn(surface, &TSurface::VertexNormal, vertex, nx, ny, nz);
}
// set is forwarded after w. VertexU, VertexV and VertexW take the same argument, so a value
// written with set 1 is read back with set 1.
int VertexTexCoords(const std::shared_ptr<TSurface>& surface, int vertex, float u, float v, float w, int set) {
    return CallOn(surface, &TSurface::VertexTexCoords, vertex, u, v, w, set);
}
// Each per-vertex getter forwards one vertex index and returns the member's float as is.
float VertexX(const std::shared_ptr<TSurface>& surface, int vertex) { return CallOn(surface, &TSurface::VertexX, vertex); }
float VertexY(const std::shared_ptr<TSurface>& surface, int vertex) { return CallOn(surface, &TSurface::VertexY, vertex); }
float VertexZ(const std::shared_ptr<TSurface>& surface, int vertex) { return CallOn(surface, &TSurface::VertexZ, vertex); }
float VertexRed(const std::shared_ptr<TSurface>& surface, int vertex) {
    return CallOn(surface, &TSurface::VertexRed, vertex);
}
float VertexGreen(const std::shared_ptr<TSurface>& surface, int vertex) {
    return CallOn(surface, &TSurface::VertexGreen, vertex);
}
float VertexBlue(const std::shared_ptr<TSurface>& surface, int vertex) {
    return CallOn(surface, &TSurface::VertexBlue, vertex);
}
float VertexAlpha(const std::shared_ptr<TSurface>& surface, int vertex) {
    return CallOn(surface, &TSurface::VertexAlpha, vertex);
}
float VertexNX(const std::shared_ptr<TSurface>& surface, int vertex) { return CallOn(surface, &TSurface::VertexNX, vertex); }
float VertexNY(const std::shared_ptr<TSurface>& surface, int vertex) { return CallOn(surface, &TSurface::VertexNY, vertex); }
float VertexNZ(const std::shared_ptr<TSurface>& surface, int vertex) { return CallOn(surface, &TSurface::VertexNZ, vertex); }
float VertexU(const std::shared_ptr<TSurface>& surface, int vertex, int set) {
    return CallOn(surface, &TSurface::VertexU, vertex, set);
}
float VertexV(const std::shared_ptr<TSurface>& surface, int vertex, int set) {
    return CallOn(surface, &TSurface::VertexV, vertex, set);
}
float VertexW(const std::shared_ptr<TSurface>& surface, int vertex, int set) {
    return CallOn(surface, &TSurface::VertexW, vertex, set);
}
// triangle and corner go through in that order, and the vertex index returned comes from
// TSurface::TriangleVertex.
int TriangleVertex(const std::shared_ptr<TSurface>& surface, int triangle, int corner) {
    return CallOn(surface, &TSurface::TriangleVertex, triangle, corner);
}
int PaintSurface(const std::shared_ptr<TSurface>& surface, const std::shared_ptr<TBrush>& brush) {
    // Unlike PaintMesh, which always gives null, PaintSurface returns the int from
    // TSurface::PaintSurface.
    return CallOn(surface, &TSurface::PaintSurface, brush);
}

// ---- brushes ----

std::shared_ptr<TBrush> CreateBrush(float red, float green, float blue) { return TBrush::CreateBrush(red, green, blue); }
// Brush creators and loaders are class functions with no object, so they bypass CallOn; file,
// flags and both scales reach TBrush::LoadBrush unchanged.
std::shared_ptr<TBrush> LoadBrush(const std::string& file, int flags, float u_scale, float v_scale) {
    return TBrush::LoadBrush(file, flags, u_scale, v_scale);
}
// Returns 0 and cannot reset the caller's shared_ptr, which is taken by const reference, so the
// brush object stays alive while any shared_ptr to it is held.
int FreeBrush(const std::shared_ptr<TBrush>& brush) {
    CallOn(brush, &TBrush::FreeBrush);
    return 0;
}
// The brush setters from here to BrushFX discard the TBrush member's result and return 0.
int BrushColor(const std::shared_ptr<TBrush>& brush, float red, float green, float blue) {
    CallOn(brush, &TBrush::BrushColor, red, green, blue);
    return 0;
}
int BrushAlpha(const std::shared_ptr<TBrush>& brush, float alpha) {
    CallOn(brush, &TBrush::BrushAlpha, alpha);
    return 0;
}
int BrushShininess(const std::shared_ptr<TBrush>& brush, float shininess) {
    CallOn(brush, &TBrush::BrushShininess, shininess);
    return 0;
}
int BrushTexture(const std::shared_ptr<TBrush>& brush, const std::shared_ptr<TTexture>& texture, int frame,
                 int index) {
    // texture, frame and index are passed in that order; frame and index default to 0 in the
    // header.
    CallOn(brush, &TBrush::BrushTexture, texture, frame, index);
    return 0;
}
int BrushBlend(const std::shared_ptr<TBrush>& brush, int blend) {
    CallOn(brush, &TBrush::BrushBlend, blend);
    return 0;
}
int BrushFX(const std::shared_ptr<TBrush>& brush, int fx) {
    CallOn(brush, &TBrush::BrushFX, fx);
    return 0;
}
// GetEntityBrush and GetSurfaceBrush hand the object to a TBrush class function instead of going
// through CallOn, so a null object is handled by TBrush itself.
std::shared_ptr<TBrush> GetEntityBrush(const std::shared_ptr<TEntity>& entity) { return TBrush::GetEntityBrush(entity); }
std::shared_ptr<TBrush> GetSurfaceBrush(const std::shared_ptr<TSurface>& surface) {
    return TBrush::GetSurfaceBrush(surface);
}

// ---- textures and texture filters ----

std::shared_ptr<TTexture> CreateTexture(int width, int height, int flags, int frames) {
    // Each texture creator passes nullptr for a trailing parameter of the TTexture class function
    // that the command does not expose.
    return TTexture::CreateTexture(width, height, flags, frames, nullptr);
}
std::shared_ptr<TTexture> LoadTexture(const std::string& file, int flags) {
    return TTexture::LoadTexture(file, flags, nullptr);
}
std::shared_ptr<TTexture> LoadAnimTexture(const std::string& file, int flags, int frame_width, int frame_height,
                                          int first_frame, int frame_count) {
    // All six arguments reach TTexture::LoadAnimTexture in order; the header gives none of them a
    // default.
    return TTexture::LoadAnimTexture(file, flags, frame_width, frame_height, first_frame, frame_count, nullptr);
}
// Always returns null and leaves the caller's shared_ptr set, so assigning the result back, as in
// t = FreeTexture(t), is what drops that reference.
std::shared_ptr<TTexture> FreeTexture(const std::shared_ptr<TTexture>& texture) {
    CallOn(texture, &TTexture::FreeTexture);
    return nullptr;
}
// The texture setters from here to RotateTexture discard the member's result and return 0.
int TextureBlend(const std::shared_ptr<TTexture>& texture, int blend) {
    CallOn(texture, &TTexture::TextureBlend, blend);
    return 0;
}
int TextureCoords(const std::shared_ptr<TTexture>& texture, int coords) {
    CallOn(texture, &TTexture::TextureCoords, coords);
    return 0;
}
int ScaleTexture(const std::shared_ptr<TTexture>& texture, float u, float v) {
    CallOn(texture, &TTexture::ScaleTexture, u, v);
    return 0;
}
int PositionTexture(const std::shared_ptr<TTexture>& texture, float u, float v) {
    CallOn(texture, &TTexture::PositionTexture, u, v);
    return 0;
}
int RotateTexture(const std::shared_ptr<TTexture>& texture, float angle) {
    CallOn(texture, &TTexture::RotateTexture, angle);
    return 0;
}
// Width and height come back as the member's int, and TextureName returns a std::string by value.
int TextureWidth(const std::shared_ptr<TTexture>& texture) { return CallOn(texture, &TTexture::TextureWidth); }
int TextureHeight(const std::shared_ptr<TTexture>& texture) { return CallOn(texture, &TTexture::TextureHeight); }
std::string TextureName(const std::shared_ptr<TTexture>& texture) { return CallOn(texture, &TTexture::TextureName); }
// This is a class function rather than a CallOn forward, so a null brush reaches
// TTexture::GetBrushTexture itself; index defaults to 0 in the header.
std::shared_ptr<TTexture> GetBrushTexture(const std::shared_ptr<TBrush>& brush, int index) {
    return TTexture::GetBrushTexture(brush, index);
}
int SetCubeFace(const std::shared_ptr<TTexture>& texture, int face) {
    CallOn(texture, &TTexture::SetCubeFace, face);
    return 0;
}
int SetCubeMode(const std::shared_ptr<TTexture>& texture, int mode) {
    CallOn(texture, &TTexture::SetCubeMode, mode);
    return 0;
}
// level and frame are forwarded in that order, and both default to 0 in the header.
int BackBufferToTex(const std::shared_ptr<TTexture>& texture, int level, int frame) {
    CallOn(texture, &TTexture::BackBufferToTex, level, frame);
    return 0;
}
// Texture filters belong to TTexture as a class and take no texture object; this command and
// TextureFilter both return 0.
int ClearTextureFilters() {
    TTexture::ClearTextureFilters();
    return 0;
}
// The match text and flags go to TTexture::TextureFilter as given, and the command returns 0
// whether or not a filter was added.
int TextureFilter(const std::string& match_text, int flags) {
    TTexture::TextureFilter(match_text, flags);
    return 0;
}

}  // namespace kestrel
