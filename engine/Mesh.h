#pragma once
// Meshes: entities that carry surfaces.

#include <memory>
#include <string>
#include <vector>

#include "engine/Entity.h"
#include "platform/list.h"

namespace kestrel {

class TBone;
class TBrush;
class TColTree;
class TMatrix;
class TSurface;

// TMesh: an entity with an ordered list of surfaces (surface 1 first), a bounding box, the
// bones of a skinned model, a sprite matrix and a collision-tree handle.
// A copy made by CopyEntity shares the very same surf_list object and col_tree with its
// source: a surface created on either is in both lists, while only the creator's no_surfs
// grows. Operations that visit "surfaces 1..no_surfs" see only the mesh's own count.
// Geometry edits only mark: reset_bounds (bounds and cull radius, rebuilt by GetBounds),
// col_tree->reset_col_tree (rebuilt before the next pick or collision test) and each changed
// surface's reset_vbo bits. Coordinates in arguments and bounds are API (left-handed) values;
// angles are degrees. Operations returning int return 0 unless a result is named. On a freed
// mesh every operation changes nothing and returns 0 or null, as on any freed entity.
class TMesh : public TEntity {
public:
    float min_x = 0.0f, min_y = 0.0f, min_z = 0.0f;  // bounding box, API coordinates; valid
    float max_x = 0.0f, max_y = 0.0f, max_z = 0.0f;  // after GetBounds
    int no_surfs = 0;                                 // surfaces created on this mesh
    std::shared_ptr<TList<TSurface>> surf_list;       // shared with copies
    TList<TSurface> anim_surf_list;                   // deformed positions of a skinned mesh
    int no_bones = 0;                                 // unused: the bone count is bones.size()
    std::vector<std::shared_ptr<TBone>> bones;
    std::shared_ptr<TMatrix> mat_sp;                  // matrix used when drawn as a sprite
    std::shared_ptr<TColTree> col_tree;               // shared with copies
    int reset_bounds = 1;

    TMesh();
    ~TMesh() override;

    // A copy of the mesh and its subtree under `parent` (null: the root), listed as the source
    // is; shares surf_list and col_tree, copies the brush, animation state and bounds, makes
    // its own animation surfaces and collects its own copied bones.
    std::shared_ptr<TEntity> CopyEntity(const std::shared_ptr<TEntity>& parent) override;
    // Draws the mesh into the current GL context.
    int Update() override;
    // Matrix the renderer draws this mesh with: the world matrix (sprites: mat_sp).
    virtual TMatrix* RenderMatrix() { return mat.get(); }
    // TEntity::FreeEntity, then drops the animation surfaces and bones. The surfaces and the
    // collision tree go with the last mesh sharing them.
    int FreeEntity() override;

    // A new empty mesh, class "Mesh", under `parent` (null: the root), in world_entities.
    static std::shared_ptr<TMesh> CreateMesh(const std::shared_ptr<TEntity>& parent = nullptr);
    // A model file collapsed into one new mesh under `parent`, class "Mesh", listed as
    // CreateMesh lists it; the loaded hierarchy is freed. Null when the file's root is no mesh.
    // A missing file gives a collapsed cube. Raises as TModel::LoadAnimB3D does. Holds at most
    // twice LoadBudget::HeldLimit of the file: the load, and its copy without spare room; the
    // file's first texture of each image, which no load charges, comes on top.
    static std::shared_ptr<TMesh> LoadMesh(const std::string& file, const std::shared_ptr<TEntity>& parent = nullptr);
    // A model file with its hierarchy, bones and animation, under `parent` (TModel::LoadAnimB3D).
    // A name ending exactly ".3ds" is read with every ".3ds" in it replaced by ".b3d". When no
    // file or directory of the name exists: CreateCube() with no parent.
    static std::shared_ptr<TMesh> LoadAnimMesh(const std::string& file, const std::shared_ptr<TEntity>& parent = nullptr);
    // Primitives, unit-sized about the origin, normals smoothed (the cube's set per face).
    // Null, creating nothing, for segment counts out of range: sphere 2..100 (and at most 90,
    // beyond which a surface would need more than 65536 vertices), cylinder and cone 3..100.
    // Only solid == 1 adds caps.
    static std::shared_ptr<TMesh> CreateCube(const std::shared_ptr<TEntity>& parent = nullptr);
    static std::shared_ptr<TMesh> CreateSphere(int segments = 8, const std::shared_ptr<TEntity>& parent = nullptr);
    static std::shared_ptr<TMesh> CreateCylinder(int segments = 8, int solid = 1,
                                                 const std::shared_ptr<TEntity>& parent = nullptr);
    static std::shared_ptr<TMesh> CreateCone(int segments = 8, int solid = 1,
                                             const std::shared_ptr<TEntity>& parent = nullptr);

    // CreateMesh(parent) holding this mesh's geometry merged by AddMesh (surfaces with equal
    // brushes become one, up to 65536 vertices a surface).
    std::shared_ptr<TMesh> CopyMesh(const std::shared_ptr<TEntity>& parent = nullptr);
    // Appends each non-empty surface to the first destination surface 1..CountSurfaces() with
    // an equal brush and room (at most 65536 vertices after; triangle numbers offset by its
    // vertex count), else to a new one with a copy of the brush. Counts are taken first: a mesh
    // may be added to itself or to a copy. Each search stops at the first match, so a call costs
    // the surfaces compared plus what it copies. Spare room: surfaces grow as AddVertex and
    // AddTriangle grow them, doubling their capacity, so a mesh built by many small calls costs
    // linear time and holds up to twice its vertices.
    int AddMesh(const std::shared_ptr<TMesh>& dest);
    // Reverses every triangle and normal of every listed surface.
    int FlipMesh();
    // Copies the brush's settings and textures into every listed surface's own brush.
    int PaintMesh(const std::shared_ptr<TBrush>& brush);
    // Scales and moves the vertices into the box at (x, y, z) of size (w, h, d); uniform 1
    // keeps proportions and centres the mesh on the two axes that do not limit the scale.
    // Normals are scaled by extent / size per axis (not renormalised; left alone on an axis
    // along which the mesh is flat). On a flat axis every vertex goes to the box's lower face;
    // a mesh flat on every axis ignores uniform.
    int FitMesh(float x, float y, float z, float w, float h, float d, int uniform = 0);
    int ScaleMesh(float x, float y, float z);
    int RotateMesh(float pitch, float yaw, float roll);
    int PositionMesh(float x, float y, float z);
    // Smoothed vertex normals on every surface 1..no_surfs.
    int UpdateNormals();
    // Appends a new surface (brush null: the surface's default brush, else a copy of it).
    std::shared_ptr<TSurface> CreateSurface(const std::shared_ptr<TBrush>& brush = nullptr);
    // Extents of the bounding box (refreshed first when stale); -2e9 for a mesh without vertices.
    float MeshWidth();
    float MeshHeight();
    float MeshDepth();
    int CountSurfaces() const { return Freed() ? 0 : no_surfs; }
    // index-th surface of surf_list from 1 (beyond no_surfs too); null out of range.
    std::shared_ptr<TSurface> GetSurface(int index) const;
    // First listed surface whose brush compares equal; null when none.
    std::shared_ptr<TSurface> FindSurface(const std::shared_ptr<TBrush>& brush) const;
    int CountVertices() const;
    int CountTriangles() const;
    // Appends every TBone below `ent`, depth first (a bone before its descendants), to
    // `bone_list`, counting them in `count`.
    static int CopyBonesList(const std::shared_ptr<TEntity>& ent, std::vector<std::shared_ptr<TBone>>& bone_list,
                             int& count);
    // Adds this mesh, then every mesh below it (depth first, children in list order), to
    // `dest` (null: a new bare mesh outside world_entities) as AddMesh does, each moved in place
    // by its own matrix just before it is added; returns dest. Changes the source meshes (and
    // dest, when it is one of them or shares a surface list with one). Linear in the meshes,
    // their surfaces and vertices. No spare room: each destination surface grows once, to
    // exactly the size it ends with (LoadMesh's bound counts on it).
    std::shared_ptr<TMesh> CollapseAnimMesh(std::shared_ptr<TMesh> dest = nullptr);
    // The same for the meshes below `ent`, into `dest` (not null).
    static std::shared_ptr<TMesh> CollapseChildren(const std::shared_ptr<TEntity>& ent, std::shared_ptr<TMesh> dest);
    // Applies the matrix (internal space) to positions and normals (3x3 part) of surfaces
    // 1..no_surfs. Marks nothing: meant for meshes about to be merged and discarded.
    int TransformMesh(const TMatrix& m);
    // When stale: the box of every vertex of every listed surface, and the cull radius (unless
    // fixed, i.e. negative) sqrt(3) x half the largest extent.
    int GetBounds();
    // 1 when the entity brush or any surface brush needs blending (alpha < 1, blend 2 or 3,
    // fx 32, or an alpha-flagged texture in slot 0) or the entity fades; marks alpha_enable on
    // the first such surface and every later one.
    int Alpha();

    // Centre of the bounding box as it stands (not refreshed).
    bool BoundsCentre(float& x, float& y, float& z) const override;

protected:
    // Every surface brush follows the entity's blend.
    void BlendChanged(int blend) override;

private:
    // The first `count` surfaces of surf_list (surfaces 1..count), as a snapshot.
    std::vector<std::shared_ptr<TSurface>> FirstSurfaces(int count) const;
    // Marks bounds and collision tree stale.
    void GeometryChanged();
};

using MeshPtr = std::shared_ptr<TMesh>;

}  // namespace kestrel
