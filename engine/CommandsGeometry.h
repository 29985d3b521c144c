#pragma once
// Procedural commands for meshes, surfaces, brushes and textures: each forwards to the method
// or class function of the same name, the object first. Behaviour, units and failure results
// are the classes' own (Mesh.h, Surface.h, Brush.h, Texture.h). Setters return 0; the mesh
// operations and FreeTexture return null. A null object where a method is called on it changes
// nothing and gives 0, "" or null. Vertex, triangle and corner indices count from 0.

#include <memory>
#include <string>

namespace kestrel {

class TEntity;
class TMesh;
class TSurface;
class TBrush;
class TTexture;

// ---- meshes ----
std::shared_ptr<TMesh> CreateMesh(const std::shared_ptr<TEntity>& parent = nullptr);
std::shared_ptr<TMesh> CreateCube(const std::shared_ptr<TEntity>& parent = nullptr);
// Null for segment counts the primitive refuses (sphere 2..90, cylinder and cone 3..100).
std::shared_ptr<TMesh> CreateSphere(int segments = 8, const std::shared_ptr<TEntity>& parent = nullptr);
std::shared_ptr<TMesh> CreateCylinder(int segments = 8, int solid = 1, const std::shared_ptr<TEntity>& parent = nullptr);
std::shared_ptr<TMesh> CreateCone(int segments = 8, int solid = 1, const std::shared_ptr<TEntity>& parent = nullptr);
std::shared_ptr<TMesh> CopyMesh(const std::shared_ptr<TMesh>& mesh, const std::shared_ptr<TEntity>& parent = nullptr);
// Adds `mesh`'s geometry to `dest` (not null). Returns null.
std::shared_ptr<TMesh> AddMesh(const std::shared_ptr<TMesh>& mesh, const std::shared_ptr<TMesh>& dest);
std::shared_ptr<TMesh> FlipMesh(const std::shared_ptr<TMesh>& mesh);
std::shared_ptr<TMesh> PaintMesh(const std::shared_ptr<TMesh>& mesh, const std::shared_ptr<TBrush>& brush);
std::shared_ptr<TMesh> FitMesh(const std::shared_ptr<TMesh>& mesh, float x, float y, float z, float width,
                               float height, float depth, int uniform = 0);
std::shared_ptr<TMesh> ScaleMesh(const std::shared_ptr<TMesh>& mesh, float x, float y, float z);
std::shared_ptr<TMesh> RotateMesh(const std::shared_ptr<TMesh>& mesh, float pitch, float yaw, float roll);
std::shared_ptr<TMesh> PositionMesh(const std::shared_ptr<TMesh>& mesh, float x, float y, float z);
int UpdateNormals(const std::shared_ptr<TMesh>& mesh);
std::shared_ptr<TSurface> CreateSurface(const std::shared_ptr<TMesh>& mesh, const std::shared_ptr<TBrush>& brush = nullptr);
float MeshWidth(const std::shared_ptr<TMesh>& mesh);
float MeshHeight(const std::shared_ptr<TMesh>& mesh);
float MeshDepth(const std::shared_ptr<TMesh>& mesh);
int CountSurfaces(const std::shared_ptr<TMesh>& mesh);
// Surfaces count from 1.
std::shared_ptr<TSurface> GetSurface(const std::shared_ptr<TMesh>& mesh, int index);
std::shared_ptr<TSurface> FindSurface(const std::shared_ptr<TMesh>& mesh, const std::shared_ptr<TBrush>& brush);

// ---- surfaces ----
// The new vertex's index.
int AddVertex(const std::shared_ptr<TSurface>& surface, float x, float y, float z, float u = 0.0f,
              float v = 0.0f, float w = 0.0f);
// The surface's new triangle count.
int AddTriangle(const std::shared_ptr<TSurface>& surface, int va, int vb, int vc);
int ClearSurface(const std::shared_ptr<TSurface>& surface, int clear_verts = 1, int clear_tris = 1);
// This surface alone.
int CountVertices(const std::shared_ptr<TSurface>& surface);
int CountTriangles(const std::shared_ptr<TSurface>& surface);
int VertexCoords(const std::shared_ptr<TSurface>& surface, int vertex, float x, float y, float z);
// red, green, blue 0..255; alpha 0..1.
int VertexColor(const std::shared_ptr<TSurface>& surface, int vertex, float red, float green, float blue,
                float alpha = 1.0f);
int VertexNormal(const std::shared_ptr<TSurface>& surface, int vertex, float nx, float ny, float nz);
int VertexTexCoords(const std::shared_ptr<TSurface>& surface, int vertex, float u, float v, float w = 0.0f,
                    int set = 0);
float VertexX(const std::shared_ptr<TSurface>& surface, int vertex);
float VertexY(const std::shared_ptr<TSurface>& surface, int vertex);
float VertexZ(const std::shared_ptr<TSurface>& surface, int vertex);
float VertexRed(const std::shared_ptr<TSurface>& surface, int vertex);
float VertexGreen(const std::shared_ptr<TSurface>& surface, int vertex);
float VertexBlue(const std::shared_ptr<TSurface>& surface, int vertex);
float VertexAlpha(const std::shared_ptr<TSurface>& surface, int vertex);
float VertexNX(const std::shared_ptr<TSurface>& surface, int vertex);
float VertexNY(const std::shared_ptr<TSurface>& surface, int vertex);
float VertexNZ(const std::shared_ptr<TSurface>& surface, int vertex);
float VertexU(const std::shared_ptr<TSurface>& surface, int vertex, int set = 0);
float VertexV(const std::shared_ptr<TSurface>& surface, int vertex, int set = 0);
float VertexW(const std::shared_ptr<TSurface>& surface, int vertex, int set = 0);
int TriangleVertex(const std::shared_ptr<TSurface>& surface, int triangle, int corner);
int PaintSurface(const std::shared_ptr<TSurface>& surface, const std::shared_ptr<TBrush>& brush);

// ---- brushes ----
// Colours 0..255.
std::shared_ptr<TBrush> CreateBrush(float red = 255.0f, float green = 255.0f, float blue = 255.0f);
std::shared_ptr<TBrush> LoadBrush(const std::string& file, int flags = 1, float u_scale = 1.0f,
                                  float v_scale = 1.0f);
int FreeBrush(const std::shared_ptr<TBrush>& brush);
int BrushColor(const std::shared_ptr<TBrush>& brush, float red, float green, float blue);
int BrushAlpha(const std::shared_ptr<TBrush>& brush, float alpha);
int BrushShininess(const std::shared_ptr<TBrush>& brush, float shininess);
int BrushTexture(const std::shared_ptr<TBrush>& brush, const std::shared_ptr<TTexture>& texture, int frame = 0,
                 int index = 0);
int BrushBlend(const std::shared_ptr<TBrush>& brush, int blend);
int BrushFX(const std::shared_ptr<TBrush>& brush, int fx);
// A new brush copied from the entity's (surface's) own; null for a null object.
std::shared_ptr<TBrush> GetEntityBrush(const std::shared_ptr<TEntity>& entity);
std::shared_ptr<TBrush> GetSurfaceBrush(const std::shared_ptr<TSurface>& surface);

// ---- textures and texture filters ----
// Each creator makes a new texture, kept in the engine's texture list; null on failure.
std::shared_ptr<TTexture> CreateTexture(int width, int height, int flags = 1, int frames = 1);
std::shared_ptr<TTexture> LoadTexture(const std::string& file, int flags = 1);
std::shared_ptr<TTexture> LoadAnimTexture(const std::string& file, int flags, int frame_width, int frame_height,
                                          int first_frame, int frame_count);
// Returns null.
std::shared_ptr<TTexture> FreeTexture(const std::shared_ptr<TTexture>& texture);
int TextureBlend(const std::shared_ptr<TTexture>& texture, int blend);
int TextureCoords(const std::shared_ptr<TTexture>& texture, int coords);
int ScaleTexture(const std::shared_ptr<TTexture>& texture, float u, float v);
int PositionTexture(const std::shared_ptr<TTexture>& texture, float u, float v);
int RotateTexture(const std::shared_ptr<TTexture>& texture, float angle);
int TextureWidth(const std::shared_ptr<TTexture>& texture);
int TextureHeight(const std::shared_ptr<TTexture>& texture);
std::string TextureName(const std::shared_ptr<TTexture>& texture);
// Slot 0..7 of the brush; null for an empty slot or a null brush.
std::shared_ptr<TTexture> GetBrushTexture(const std::shared_ptr<TBrush>& brush, int index = 0);
int SetCubeFace(const std::shared_ptr<TTexture>& texture, int face);
int SetCubeMode(const std::shared_ptr<TTexture>& texture, int mode);
int BackBufferToTex(const std::shared_ptr<TTexture>& texture, int level = 0, int frame = 0);
int ClearTextureFilters();
int TextureFilter(const std::string& match_text, int flags);

}  // namespace kestrel
