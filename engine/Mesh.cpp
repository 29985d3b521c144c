#include "engine/Mesh.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <functional>
#include <unordered_map>

#include "engine/Bone.h"
#include "engine/Brush.h"
#include "engine/ColTree.h"
#include "engine/Global.h"
#include "engine/Matrix.h"
#include "engine/Surface.h"
#include "engine/Texture.h"
#include "engine/SmoothNormals.h"

namespace kestrel {

TMesh::TMesh()
    : surf_list(std::make_shared<TList<TSurface>>()),
      mat_sp(std::make_shared<TMatrix>()),
      col_tree(std::make_shared<TColTree>()) {}

TMesh::~TMesh() = default;

void TMesh::GeometryChanged() {
    reset_bounds = 1;
    col_tree->reset_col_tree = 1;
}

std::vector<std::shared_ptr<TSurface>> TMesh::FirstSurfaces(int count) const {
    std::vector<std::shared_ptr<TSurface>> out;
    if (count <= 0) return out;
    out.reserve(static_cast<std::size_t>(count));
    for (const auto& s : *surf_list) {
        if (static_cast<int>(out.size()) == count) break;
        out.push_back(s);
    }
    return out;
}

// ---- creation, copies, freeing ----

std::shared_ptr<TMesh> TMesh::CreateMesh(const std::shared_ptr<TEntity>& parent) {
    auto mesh = std::make_shared<TMesh>();
    mesh->class_name = "Mesh";
    mesh->AddParent(parent);
    mesh->EntityListAdd(TGlobal::world_entities);
    if (parent) {
        mesh->mat->Overwrite(*parent->mat);
        mesh->UpdateMat(0);
    } else {
        mesh->UpdateMat(1);
    }
    return mesh;
}

std::shared_ptr<TEntity> TMesh::CopyEntity(const std::shared_ptr<TEntity>& parent) {
    if (Freed()) return nullptr;  // freed: changes nothing
    auto copy = std::make_shared<TMesh>();
    CopyEntityBase(copy, parent);

    copy->auto_fade = auto_fade;
    copy->fade_near = fade_near;
    copy->fade_far = fade_far;
    copy->brush = brush ? brush->Copy() : nullptr;

    copy->anim = anim;
    copy->anim_render = anim_render;
    copy->anim_mode = anim_mode;
    copy->anim_time = anim_time;
    copy->anim_speed = anim_speed;
    copy->anim_seq = anim_seq;
    copy->anim_trans = anim_trans;
    copy->anim_dir = anim_dir;
    copy->anim_seqs_first = anim_seqs_first;
    copy->anim_seqs_last = anim_seqs_last;
    copy->no_seqs = no_seqs;
    copy->anim_update = anim_update;

    copy->min_x = min_x;
    copy->min_y = min_y;
    copy->min_z = min_z;
    copy->max_x = max_x;
    copy->max_y = max_y;
    copy->max_z = max_z;
    copy->no_surfs = no_surfs;
    copy->surf_list = surf_list;

    for (const auto& a : anim_surf_list) {
        auto s = std::make_shared<TSurface>();
        s->no_verts = a->no_verts;
        s->vert_coords = a->vert_coords;
        s->vert_bone1_no = a->vert_bone1_no;
        s->vert_bone2_no = a->vert_bone2_no;
        s->vert_bone3_no = a->vert_bone3_no;
        s->vert_bone4_no = a->vert_bone4_no;
        s->vert_weight1 = a->vert_weight1;
        s->vert_weight2 = a->vert_weight2;
        s->vert_weight3 = a->vert_weight3;
        s->vert_weight4 = a->vert_weight4;
        s->vert_array_size = a->vert_array_size;
        s->tri_array_size = a->tri_array_size;
        s->vmin = a->vmin;
        s->vmax = a->vmax;
        copy->anim_surf_list.AddLast(std::move(s));
    }

    copy->col_tree = col_tree;
    copy->reset_bounds = reset_bounds;

    int count = 0;
    CopyBonesList(copy, copy->bones, count);
    return copy;
}

int TMesh::CopyBonesList(const std::shared_ptr<TEntity>& ent, std::vector<std::shared_ptr<TBone>>& bone_list,
                         int& count) {
    for (const auto& child : ent->child_list) {
        if (auto bone = std::dynamic_pointer_cast<TBone>(child)) {
            ++count;
            bone_list.resize(static_cast<std::size_t>(count));
            bone_list[static_cast<std::size_t>(count - 1)] = bone;
        }
        CopyBonesList(child, bone_list, count);
    }
    return 0;
}

int TMesh::FreeEntity() {
    TEntity::FreeEntity();
    anim_surf_list.Clear();
    bones.clear();
    return 0;
}

bool TMesh::BoundsCentre(float& x, float& y, float& z) const {
    x = min_x + (max_x - min_x) / 2.0f;
    y = min_y + (max_y - min_y) / 2.0f;
    z = min_z + (max_z - min_z) / 2.0f;
    return true;
}

void TMesh::BlendChanged(int blend) {
    if (!surf_list) return;
    for (const auto& s : *surf_list) {
        if (s->brush) s->brush->blend = blend;
    }
}

std::shared_ptr<TMesh> TMesh::CopyMesh(const std::shared_ptr<TEntity>& parent) {
    if (Freed()) return nullptr;  // freed: changes nothing
    auto mesh = CreateMesh(parent);
    AddMesh(mesh);
    return mesh;
}

// ---- merging ----

namespace {

// Appends vertex v of `from` to `to` through the accessors; returns the new index.
int CopyVertex(const TSurface& from, int v, TSurface& to) {
    const int n = to.AddVertex(from.VertexX(v), from.VertexY(v), from.VertexZ(v), 0.0f, 0.0f, 0.0f);
    to.VertexColor(n, from.VertexRed(v), from.VertexGreen(v), from.VertexBlue(v), from.VertexAlpha(v));
    to.VertexNormal(n, from.VertexNX(v), from.VertexNY(v), from.VertexNZ(v));
    to.VertexTexCoords(n, from.VertexU(v, 0), from.VertexV(v, 0), from.VertexW(v, 0), 0);
    to.VertexTexCoords(n, from.VertexU(v, 1), from.VertexV(v, 1), from.VertexW(v, 1), 1);
    return n;
}

// 16-bit triangle indices address this many vertices of a surface.
constexpr int kMaxSurfaceVerts = 65536;

// Appends the first `verts` vertices and `tris` triangles of `from` to `to`, triangle numbers
// offset by `to`'s vertex count before (from may be to); grows `to` as AddVertex and
// AddTriangle do, by doubling, where it has no room.
void AppendSurface(const TSurface& from, int verts, int tris, TSurface& to) {
    const int offset = to.no_verts;
    for (int v = 0; v < verts; ++v) CopyVertex(from, v, to);
    for (int t = 0; t < tris; ++t)
        to.AddTriangle(from.TriangleVertex(t, 0) + offset, from.TriangleVertex(t, 1) + offset,
                       from.TriangleVertex(t, 2) + offset);
    to.reset_vbo = VBO_ALL;
}

// The first of `dest`'s surfaces 1..CountSurfaces(), in list order, whose brush equals `brush`
// and that has room for `verts` more vertices; null when none has. Stops at the first match.
TSurface* FirstSurfaceWithRoom(const TMesh& dest, const std::shared_ptr<TBrush>& brush, int verts) {
    int n = dest.CountSurfaces();
    for (const auto& s : *dest.surf_list) {
        if (n-- == 0) break;
        if (TBrush::CompareBrushes(brush, s->brush) == 1 && s->no_verts <= kMaxSurfaceVerts - verts) return s.get();
    }
    return nullptr;
}

std::size_t Mix(std::size_t h, std::size_t v) {
    return h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2));
}

// Hash and equality of brushes as TBrush::CompareBrushes sees them: floats by value (0.0 and
// -0.0 alike), textures by identity (equal objects have equal blend and coords). Only for
// brushes equal to themselves; one holding NaN equals nothing and is never looked up.
struct BrushHash {
    std::size_t operator()(const std::shared_ptr<TBrush>& b) const {
        if (!b) return 0;
        std::size_t h = Mix(Mix(Mix(1, static_cast<std::size_t>(b->no_texs)), static_cast<std::size_t>(b->blend)),
                            static_cast<std::size_t>(b->fx));
        for (const float f : {b->red, b->green, b->blue, b->alpha, b->shine})
            h = Mix(h, f == 0.0f ? 0u : std::bit_cast<std::uint32_t>(f));
        for (const auto& t : b->tex) h = Mix(h, std::hash<const TTexture*>()(t.get()));
        return h;
    }
};
struct BrushEqual {
    bool operator()(const std::shared_ptr<TBrush>& a, const std::shared_ptr<TBrush>& b) const {
        return TBrush::CompareBrushes(a, b) == 1;
    }
};

// Grows the per-vertex arrays of `s` to exactly `verts` vertices and its triangles to `tris`,
// when it has less, so that AddVertex and AddTriangle fill them without growing.
void ReserveExactly(TSurface& s, int verts, int tris) {
    auto grow = [](auto& a, std::size_t n) {
        if (a.size() >= n) return;  // room already
        a.reserve(n);
        a.resize(n);
    };
    if (verts >= s.vert_array_size) {
        const auto n = static_cast<std::size_t>(verts) + 1;  // AddVertex keeps a slot past the count
        grow(s.vert_coords, 3 * n);
        grow(s.vert_tex_coords0, 2 * n);
        grow(s.vert_tex_coords1, 2 * n);
        grow(s.vert_norm, 3 * n);
        grow(s.vert_col, 4 * n);
        s.vert_array_size = verts + 1;
    }
    if (tris >= s.tri_array_size) {
        grow(s.tris, 3 * (static_cast<std::size_t>(tris) + 1));
        s.tri_array_size = tris + 1;
    }
}

// Merges meshes into one destination, each in turn exactly as TMesh::AddMesh would, keeping an
// index of the destination's surfaces 1..CountSurfaces() by brush across the additions, so no
// addition rescans the destination. A planning merger writes nothing: it follows the counts
// alone (a move changes none; a surface merged into grows as it is merged into, also where a
// source shares it), so that a second merger, given the plan, grows each destination surface
// once, to the size it ends with. Between the planning run and the merge, and during the merge,
// the destination's surfaces may change only through the merger; the sources may be moved.
class SurfaceMerger {
public:
    // plan null: planning. Else the merge, of the same sources in the same order.
    SurfaceMerger(TMesh& dest, const SurfaceMerger* plan)
        : dest_(dest), plan_(plan), count_(dest.CountSurfaces()), listed_(dest.surf_list->Count()) {}

    // Adds src's non-empty surfaces 1..CountSurfaces(), with the counts they have now (src may
    // be the destination or share its list). False, adding nothing, when src or the destination
    // is freed.
    bool Add(const TMesh& src) {
        if (src.Freed() || dest_.Freed()) return false;
        pending_.clear();
        if (&src == &dest_) {
            Sync();
            for (int p = 0; p < count_; ++p) {
                const Slot& s = slots_[positions_[p]];
                pending_.push_back({s.surf, s.brush, s.verts, s.tris});
            }
        } else {
            int n = src.CountSurfaces();
            for (const auto& s : *src.surf_list) {
                if (n-- == 0) break;
                const auto it = slot_of_.find(s.get());  // merged into already: its counts so far
                const Slot* slot = it == slot_of_.end() ? nullptr : &slots_[it->second];
                pending_.push_back({s.get(), s->brush, slot ? slot->verts : s->no_verts, slot ? slot->tris : s->no_tris});
            }
        }
        for (const Source& s1 : pending_) {
            if (s1.verts == 0 && s1.tris == 0) continue;  // nothing to copy
            Sync();
            std::size_t target = FirstWithRoom(s1.brush, s1.verts);
            if (target == kNone) target = Make(s1.brush);
            Slot& s2 = slots_[target];
            if (Merging()) {
                assert(s2.verts == s2.surf->no_verts && "SurfaceMerger::Add: the merge strays from its plan");
                AppendSurface(*s1.surf, s1.verts, s1.tris, *s2.surf);
            }
            s2.verts += s1.verts;
            s2.tris += s1.tris;
        }
        return true;
    }

private:
    static constexpr std::size_t kNone = ~std::size_t{0};

    bool Merging() const { return plan_ != nullptr; }

    // A surface of the destination's list that this merge writes to or may: its counts as the
    // merge stands, and its brush (for a planned new surface, one equal to the brush it gets).
    struct Slot {
        TSurface* surf;  // null for a new surface while planning
        std::shared_ptr<TBrush> brush;
        int verts, tris;
    };
    // A source surface and the counts it has when its mesh is added.
    struct Source {
        const TSurface* surf;  // null for a planned new surface (planning only)
        std::shared_ptr<TBrush> brush;
        int verts, tris;
    };

    // The first indexed surface with a brush equal to `brush` and room for `verts` more
    // vertices; kNone when none has. A surface passed over holds more than kMaxSurfaceVerts -
    // verts vertices, so a scan passes few: at most the vertices merged so far / (kMaxSurfaceVerts - verts).
    std::size_t FirstWithRoom(const std::shared_ptr<TBrush>& brush, int verts) const {
        if (TBrush::CompareBrushes(brush, brush) != 1) return kNone;  // holds NaN: equals nothing
        const auto it = by_brush_.find(brush);
        if (it == by_brush_.end()) return kNone;
        for (const std::size_t t : it->second)
            if (slots_[t].verts <= kMaxSurfaceVerts - verts) return t;
        return kNone;
    }

    // A new destination surface for a source of `brush` (null: the surface's default brush),
    // appended to the list; made at once by the merge, only counted by the plan.
    std::size_t Make(const std::shared_ptr<TBrush>& brush) {
        Slot slot{nullptr, nullptr, 0, 0};
        if (Merging()) {
            const auto made = dest_.CreateSurface(nullptr);
            if (brush) made->brush = brush->Copy();
            slot.surf = made.get();
            slot.brush = made->brush;
        } else {
            if (!default_brush_) default_brush_ = std::make_shared<TBrush>();
            slot.brush = brush ? brush : default_brush_;
        }
        ++count_;
        made_.push_back(NewSlot(std::move(slot)));
        return made_.back();
    }

    // A new slot, registered by its surface; the merge grows the surface to its planned size.
    std::size_t NewSlot(Slot slot) {
        const std::size_t i = slots_.size();
        if (Merging()) {
            assert(i < plan_->slots_.size() && "SurfaceMerger::NewSlot: the merge strays from its plan");
            const Slot& end = plan_->slots_[i];
            ReserveExactly(*slot.surf, end.verts, end.tris);
        }
        if (slot.surf) slot_of_.emplace(slot.surf, i);
        slots_.push_back(std::move(slot));
        return i;
    }

    // Indexes the destination's surfaces up to its current count, in list order: the list's
    // own, then those made by this merge. A brush holding NaN matches nothing, so its surface
    // is left out of the index.
    void Sync() {
        while (static_cast<int>(positions_.size()) < count_) {
            const std::size_t p = positions_.size();
            std::size_t slot;
            if (p < listed_) {
                walk_ = p == 0 ? dest_.surf_list->begin() : std::next(walk_);
                TSurface* s = walk_->get();
                const auto it = slot_of_.find(s);
                slot = it != slot_of_.end() ? it->second : NewSlot({s, s->brush, s->no_verts, s->no_tris});
            } else {
                slot = made_[p - listed_];
            }
            positions_.push_back(slot);
            const auto& brush = slots_[slot].brush;
            if (TBrush::CompareBrushes(brush, brush) == 1) by_brush_[brush].push_back(slot);
        }
    }

    TMesh& dest_;
    const SurfaceMerger* plan_;
    int count_;            // the destination's surface count as the merge stands
    std::size_t listed_;   // surfaces in its list before the merge
    std::vector<Slot> slots_;
    std::unordered_map<const TSurface*, std::size_t> slot_of_;
    std::vector<std::size_t> positions_;  // slot of each indexed list position
    std::vector<std::size_t> made_;       // slots of the new surfaces, in list order
    TList<TSurface>::Link walk_{};        // link of the last listed surface indexed
    std::unordered_map<std::shared_ptr<TBrush>, std::vector<std::size_t>, BrushHash, BrushEqual> by_brush_;
    std::shared_ptr<TBrush> default_brush_;  // stands for a new surface's own brush while planning
    std::vector<Source> pending_;            // the surfaces of the mesh being added
};

// The meshes a collapse of `ent`'s subtree adds, in turn: depth first, children in list order.
void MeshesBelow(const std::shared_ptr<TEntity>& ent, std::vector<std::shared_ptr<TMesh>>& out) {
    for (const auto& child : ent->child_list) {
        if (auto mesh = std::dynamic_pointer_cast<TMesh>(child)) out.push_back(std::move(mesh));
        MeshesBelow(child, out);
    }
}

// Adds `meshes` to `dest` in turn as AddMesh does, each first moved in place by its own matrix:
// a plan of the counts, then the merge. True when any was added.
bool CollapseInTurn(TMesh& dest, const std::vector<std::shared_ptr<TMesh>>& meshes) {
    SurfaceMerger plan(dest, nullptr);
    for (const auto& m : meshes) plan.Add(*m);
    SurfaceMerger merger(dest, &plan);
    bool added = false;
    for (const auto& m : meshes) {
        m->TransformMesh(*m->mat);
        added |= merger.Add(*m);
    }
    return added;
}

}  // namespace

int TMesh::AddMesh(const std::shared_ptr<TMesh>& dest) {
    if (Freed() || (dest && dest->Freed())) return 0;  // freed: changes nothing
    assert(dest && "TMesh::AddMesh: null destination");
    // Counts taken first: this mesh may be dest or share its list, and then grows as it is added.
    struct Source {
        std::shared_ptr<TSurface> surf;
        int verts, tris;
    };
    std::vector<Source> sources;
    sources.reserve(static_cast<std::size_t>(no_surfs));
    int n = no_surfs;
    for (const auto& s : *surf_list) {
        if (n-- == 0) break;
        sources.push_back({s, s->no_verts, s->no_tris});
    }
    for (const auto& [s1, verts, tris] : sources) {
        if (verts == 0 && tris == 0) continue;  // nothing to copy
        TSurface* s2 = FirstSurfaceWithRoom(*dest, s1->brush, verts);
        if (!s2) {
            const auto made = dest->CreateSurface(nullptr);
            if (s1->brush) made->brush = s1->brush->Copy();
            s2 = made.get();
        }
        AppendSurface(*s1, verts, tris, *s2);
    }
    dest->GeometryChanged();
    return 0;
}

std::shared_ptr<TMesh> TMesh::CollapseAnimMesh(std::shared_ptr<TMesh> dest) {
    if (Freed()) return nullptr;  // freed: changes nothing
    if (!dest) dest = std::make_shared<TMesh>();
    std::vector<std::shared_ptr<TMesh>> meshes{std::static_pointer_cast<TMesh>(shared_from_this())};
    MeshesBelow(shared_from_this(), meshes);
    if (CollapseInTurn(*dest, meshes)) dest->GeometryChanged();
    return dest;
}

std::shared_ptr<TMesh> TMesh::CollapseChildren(const std::shared_ptr<TEntity>& ent, std::shared_ptr<TMesh> dest) {
    assert(dest && "TMesh::CollapseChildren: null destination");
    std::vector<std::shared_ptr<TMesh>> meshes;
    MeshesBelow(ent, meshes);
    if (CollapseInTurn(*dest, meshes)) dest->GeometryChanged();
    return dest;
}

// ---- vertex edits ----

namespace {

// Calls f on each stored position (3 floats) of every given surface and marks the surface's
// coordinates dirty.
template <class F>
void EditPositions(const std::vector<std::shared_ptr<TSurface>>& surfaces, F f) {
    for (const auto& s : surfaces) {
        float* p = s->vert_coords.data();
        for (int v = 0; v < s->no_verts; ++v, p += 3) f(p);
        s->reset_vbo |= VBO_COORDS;
    }
}

}  // namespace

int TMesh::ScaleMesh(float x, float y, float z) {
    if (Freed()) return 0;  // freed: changes nothing
    EditPositions(FirstSurfaces(no_surfs), [=](float* p) {
        p[0] *= x;
        p[1] *= y;
        p[2] *= z;
    });
    GeometryChanged();
    return 0;
}

int TMesh::PositionMesh(float x, float y, float z) {
    if (Freed()) return 0;  // freed: changes nothing
    EditPositions(FirstSurfaces(no_surfs), [=](float* p) {
        p[0] += x;
        p[1] += y;
        p[2] -= z;
    });
    GeometryChanged();
    return 0;
}

namespace {

// p := p x grid (row vector), with or without the translation row.
void Apply(const TMatrix& m, float* p, bool translate) {
    const float x = p[0], y = p[1], z = p[2];
    for (int k = 0; k < 3; ++k) {
        p[k] = x * m.grid[0][k] + y * m.grid[1][k] + z * m.grid[2][k] + (translate ? m.grid[3][k] : 0.0f);
    }
}

}  // namespace

int TMesh::RotateMesh(float pitch, float yaw, float roll) {
    if (Freed()) return 0;  // freed: changes nothing
    TMatrix m;
    m.LoadIdentity();
    m.Rotate(-pitch, yaw, roll);
    TransformMesh(m);  // no translation: positions and normals turn alike
    for (const auto& s : FirstSurfaces(no_surfs)) s->reset_vbo |= VBO_COORDS | VBO_NORMALS;
    GeometryChanged();
    return 0;
}

int TMesh::TransformMesh(const TMatrix& m) {
    if (Freed()) return 0;  // freed: changes nothing
    for (const auto& s : FirstSurfaces(no_surfs)) {
        float* p = s->vert_coords.data();
        float* n = s->vert_norm.data();
        for (int v = 0; v < s->no_verts; ++v, p += 3, n += 3) {
            Apply(m, p, true);
            Apply(m, n, false);
        }
    }
    return 0;
}

int TMesh::FlipMesh() {
    if (Freed()) return 0;  // freed: changes nothing
    for (const auto& s : *surf_list) {
        std::uint16_t* t = s->tris.data();
        for (int i = 0; i < s->no_tris; ++i, t += 3) std::swap(t[0], t[2]);
        float* n = s->vert_norm.data();
        for (int i = 0; i < s->no_verts * 3; ++i) n[i] = -n[i];
        s->reset_vbo |= VBO_TRIANGLES | VBO_NORMALS;
    }
    col_tree->reset_col_tree = 1;
    return 0;
}

int TMesh::FitMesh(float x, float y, float z, float w, float h, float d, int uniform) {
    if (Freed()) return 0;  // freed: changes nothing
    if (uniform == 1) {
        const float W = MeshWidth(), H = MeshHeight(), D = MeshDepth();
        const float rw = W / w, rh = H / h, rd = D / d;
        if (rw == 0.0f && rh == 0.0f && rd == 0.0f) {
            // No extent on any axis: no proportion to keep (dividing by it would give NaN).
        } else if (rw >= rh && rw >= rd) {
            y += (h - H / rw) / 2.0f;
            z += (d - D / rw) / 2.0f;
            h = H / rw;
            d = D / rw;
        } else if (rh > rd) {
            x += (w - W / rh) / 2.0f;
            z += (d - D / rh) / 2.0f;
            w = W / rh;
            d = D / rh;
        } else {
            x += (w - W / rd) / 2.0f;
            y += (h - H / rd) / 2.0f;
            w = W / rd;
            h = H / rd;
        }
    }
    float fw = MeshWidth() / w, fh = MeshHeight() / h, fd = MeshDepth() / d;

    const auto surfaces = FirstSurfaces(no_surfs);
    // Start values of the measure: 10^10 wrapped to 32 bits (10^10 mod 2^32), the bound the
    // fit has always measured from; a coordinate beyond it is not counted.
    float lo[3] = {1410065408.0f, 1410065408.0f, 1410065408.0f};
    float hi[3] = {-1410065408.0f, -1410065408.0f, -1410065408.0f};
    for (const auto& s : surfaces) {
        for (int v = 0; v < s->no_verts; ++v) {
            const float p[3] = {s->VertexX(v), s->VertexY(v), s->VertexZ(v)};
            for (int a = 0; a < 3; ++a) {
                if (p[a] < lo[a]) lo[a] = p[a];
                if (p[a] > hi[a]) hi[a] = p[a];
            }
        }
    }
    float ext[3];
    bool flat[3];
    for (int a = 0; a < 3; ++a) {
        ext[a] = hi[a] - lo[a];
        flat[a] = ext[a] > -0.0001f && ext[a] < 0.0001f;
    }
    // Along a flat axis there is no extent to scale the normals by: leave them as they are.
    if (flat[0]) fw = 1.0f;
    if (flat[1]) fh = 1.0f;
    if (flat[2]) fd = 1.0f;

    for (const auto& s : surfaces) {
        for (int v = 0; v < s->no_verts; ++v) {
            const float fx = flat[0] ? 0.0f : (s->VertexX(v) - lo[0]) / ext[0];
            const float fy = flat[1] ? 0.0f : (s->VertexY(v) - lo[1]) / ext[1];
            const float fz = flat[2] ? 0.0f : (s->VertexZ(v) - lo[2]) / ext[2];
            s->VertexCoords(v, x + fx * w, y + fy * h, z + fz * d);
            s->VertexNormal(v, s->VertexNX(v) * fw, s->VertexNY(v) * fh, s->VertexNZ(v) * fd);
        }
        s->reset_vbo |= VBO_COORDS | VBO_NORMALS;
    }
    GeometryChanged();
    return 0;
}

int TMesh::UpdateNormals() {
    if (Freed()) return 0;  // freed: changes nothing
    for (const auto& s : FirstSurfaces(CountSurfaces())) smooth_surface_normals(*s);
    return 0;
}

// ---- painting and surfaces ----

int TMesh::PaintMesh(const std::shared_ptr<TBrush>& b) {
    if (Freed()) return 0;  // freed: changes nothing
    if (!b) return 0;  // nothing to copy from
    for (const auto& s : *surf_list) s->PaintSurface(b);
    return 0;
}

std::shared_ptr<TSurface> TMesh::CreateSurface(const std::shared_ptr<TBrush>& b) {
    if (Freed()) return nullptr;  // freed: changes nothing
    auto s = std::make_shared<TSurface>();
    surf_list->AddLast(s);
    ++no_surfs;
    if (b) s->brush = b->Copy();
    GeometryChanged();
    return s;
}

std::shared_ptr<TSurface> TMesh::GetSurface(int index) const {
    if (Freed()) return nullptr;  // freed: changes nothing
    if (index < 1) return nullptr;
    int n = 0;
    for (const auto& s : *surf_list) {
        if (++n == index) return s;
    }
    return nullptr;
}

std::shared_ptr<TSurface> TMesh::FindSurface(const std::shared_ptr<TBrush>& b) const {
    if (Freed()) return nullptr;  // freed: changes nothing
    for (const auto& s : *surf_list) {
        if (TBrush::CompareBrushes(b, s->brush) == 1) return s;
    }
    return nullptr;
}

int TMesh::CountVertices() const {
    if (Freed()) return 0;  // freed: changes nothing
    int n = 0;
    for (const auto& s : FirstSurfaces(CountSurfaces())) n += s->CountVertices();
    return n;
}

int TMesh::CountTriangles() const {
    if (Freed()) return 0;  // freed: changes nothing
    int n = 0;
    for (const auto& s : FirstSurfaces(CountSurfaces())) n += s->CountTriangles();
    return n;
}

// ---- bounds and blending ----

int TMesh::GetBounds() {
    if (Freed()) return 0;  // freed: changes nothing
    if (reset_bounds != 1) return 0;
    reset_bounds = 0;
    min_x = min_y = min_z = 1000000000.0f;
    max_x = max_y = max_z = -1000000000.0f;
    for (const auto& s : *surf_list) {
        const float* p = s->vert_coords.data();
        for (int v = 0; v < s->no_verts; ++v, p += 3) {
            const float x = p[0], y = p[1], z = -p[2];
            if (x < min_x) min_x = x;
            if (x > max_x) max_x = x;
            if (y < min_y) min_y = y;
            if (y > max_y) max_y = y;
            if (z < min_z) min_z = z;
            if (z > max_z) max_z = z;
        }
    }
    if (cull_radius >= 0.0f) {
        const float width = max_x - min_x, height = max_y - min_y, depth = max_z - min_z;
        float e;
        if (width >= height && width >= depth) {
            e = width;
        } else if (height >= width && height >= depth) {
            e = height;
        } else {
            e = depth;
        }
        const float r = e / 2.0f;
        cull_radius = std::sqrt(r * r + r * r + r * r);
    }
    return 0;
}

float TMesh::MeshWidth() {
    if (Freed()) return 0.0f;  // freed: changes nothing
    GetBounds();
    return max_x - min_x;
}

float TMesh::MeshHeight() {
    if (Freed()) return 0.0f;  // freed: changes nothing
    GetBounds();
    return max_y - min_y;
}

float TMesh::MeshDepth() {
    if (Freed()) return 0.0f;  // freed: changes nothing
    GetBounds();
    return max_z - min_z;
}

namespace {

bool NeedsBlending(const TBrush& b) {
    if (b.alpha < 1.0f || b.blend == 2 || b.blend == 3 || (b.fx & 32) != 0) return true;
    return b.tex[0] && (b.tex[0]->flags & TEX_ALPHA) != 0;
}

}  // namespace

int TMesh::Alpha() {
    if (Freed()) return 0;  // freed: changes nothing
    int a = 0;
    if (brush && NeedsBlending(*brush)) a = 1;
    for (const auto& s : *surf_list) {
        s->alpha_enable = 0;
        if (s->brush && NeedsBlending(*s->brush)) a = 1;
        if (fade_alpha != 0.0f) a = 1;
        if (a == 1) s->alpha_enable = 1;
    }
    return a;
}

}  // namespace kestrel
