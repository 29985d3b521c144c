#include "engine/Model.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <new>
#include <span>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "engine/AnimationKeys.h"
#include "engine/Bone.h"
#include "engine/Brush.h"
#include "engine/Global.h"
#include "engine/LoadBudget.h"
#include "engine/Matrix.h"
#include "engine/Mesh.h"
#include "engine/Quaternion.h"
#include "engine/SmoothNormals.h"
#include "engine/Surface.h"
#include "engine/Texture.h"
#include "platform/files.h"
#include "platform/stream.h"
#include "platform/system.h"

namespace kestrel {

namespace {

// A tag as the little-endian int its four bytes make.
constexpr std::uint32_t TagCode(const char (&s)[5]) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(s[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[3])) << 24;
}

constexpr std::uint32_t kBB3D = TagCode("BB3D");
constexpr std::uint32_t kTEXS = TagCode("TEXS");
constexpr std::uint32_t kBRUS = TagCode("BRUS");
constexpr std::uint32_t kNODE = TagCode("NODE");
constexpr std::uint32_t kANIM = TagCode("ANIM");
constexpr std::uint32_t kMESH = TagCode("MESH");
constexpr std::uint32_t kVRTS = TagCode("VRTS");
constexpr std::uint32_t kTRIS = TagCode("TRIS");
constexpr std::uint32_t kBONE = TagCode("BONE");
constexpr std::uint32_t kKEYS = TagCode("KEYS");
constexpr std::uint32_t kNoTag = 0;  // fewer than four bytes left, or an unknown tag

bool KnownTag(std::uint32_t tag) {
    switch (tag) {
    case kTEXS: case kBRUS: case kNODE: case kANIM: case kMESH: case kVRTS: case kTRIS: case kBONE: case kKEYS:
        return true;
    default:
        return false;
    }
}

constexpr int kMaxDepth = 100;          // open NODE chunks
constexpr int kMaxBrushTextures = 8;    // texture slots of a brush
constexpr int kSurfaceIdSpan = 65536;   // vertex ids one surface can address with 16-bit indices

[[noreturn]] void Invalid() { runtime_error("Invalid b3d file"); }

// The whole file in memory, read little-endian with a bounds check per read: a read past the
// end raises "Invalid b3d file".
class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : p_(bytes.data()), size_(bytes.size()) {}

    bool Eof() const { return pos_ >= size_; }
    std::size_t Pos() const { return pos_; }
    std::size_t Remaining() const { return size_ - pos_; }
    // The next four bytes as a tag code; kNoTag when fewer are left.
    std::uint32_t PeekTag() const { return Remaining() < 4 ? kNoTag : Load32(p_ + pos_); }
    // True while a chunk's records go on: neither the end nor a known tag is next.
    bool MoreRecords() const { return !Eof() && !KnownTag(PeekTag()); }

    std::int32_t Int() { return static_cast<std::int32_t>(U32()); }
    float Float() {
        const std::uint32_t bits = U32();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    void Skip(std::size_t n) {
        Need(n);
        pos_ += n;
    }
    // Bytes up to a zero byte; the zero byte is consumed.
    std::string String() {
        const void* zero = std::memchr(p_ + pos_, 0, Remaining());
        if (!zero) Invalid();  // the file ends inside the string
        const auto n = static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - (p_ + pos_));
        std::string s(reinterpret_cast<const char*>(p_ + pos_), n);
        pos_ += n + 1;
        return s;
    }

private:
    static std::uint32_t Load32(const std::uint8_t* b) {
        return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
               static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    }
    std::uint32_t U32() {
        Need(4);
        const std::uint32_t v = Load32(p_ + pos_);
        pos_ += 4;
        return v;
    }
    void Need(std::size_t n) const {
        if (Remaining() < n) Invalid();
    }

    const std::uint8_t* p_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// A texture name from a file, kept inside the model's folder: an absolute name, or one with a
// ".." part, is reduced to its base name.
std::string TextureNameInFolder(const std::string& name) {
    bool outside = name.find(':') != std::string::npos || (!name.empty() && (name[0] == '/' || name[0] == '\\'));
    std::size_t start = 0;
    while (!outside && start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        outside = name.compare(start, end - start, "..") == 0;
        start = end + 1;
    }
    if (!outside) return name;
    const std::size_t cut = name.find_last_of("/\\");
    return cut == std::string::npos ? name : name.substr(cut + 1);
}

// The file a texture loader reads for `name` (as TTexture::FileFind finds it), left in `name`,
// and its id; false, saying nothing, when there is none.
bool FindTextureFile(std::string& name, FileId& id) { return TTexture::FileFound(name) && file_id(name, id); }

// Bytes the GL driver holds for a level of width x height and `mip_levels` levels below it:
// each level's rows padded to LoadBudget::kRowAlignBytes and counted in groups of
// LoadBudget::kRowGroup, so that a thin level holds far more than its pixels.
std::size_t UploadedBytes(std::size_t width, std::size_t height, std::size_t mip_levels) {
    auto round_up = [](std::size_t n, std::size_t to) { return (n + to - 1) / to * to; };
    std::size_t bytes = 0;
    for (std::size_t level = 0;; ++level) {
        bytes += round_up(4 * width, LoadBudget::kRowAlignBytes) * round_up(height, LoadBudget::kRowGroup);
        if (level == mip_levels) return bytes;
        width = std::max<std::size_t>(width / 2, 1);
        height = std::max<std::size_t>(height / 2, 1);
    }
}

// Copies of each level the driver holds for a texture of w x h levels (power-of-two sides):
// six faces for a cube map, none when its faces are not square (the driver refuses them).
std::size_t LevelCopies(bool cube, std::size_t w, std::size_t h) {
    if (!cube) return 1;
    return w == h ? 6 : 0;
}

// What a texture holds as the load charges it: `objects` texture objects (frames, or one cube
// map) with `mip_levels` levels each past level 0, its names, its kept image, and what the
// driver holds of its uploaded levels.
std::size_t TextureHeldBytes(bool cube, std::size_t objects, std::size_t mip_levels, std::size_t names,
                             std::size_t kept, std::size_t uploaded) {
    const std::size_t object = (cube ? LoadBudget::kCubeTextureBytes : LoadBudget::kTextureBytes) +
                               LoadBudget::kMipLevelBytes * mip_levels;
    return object * objects + names + kept + uploaded;
}

// What a texture made from an image of width x height (its file of `file_bytes`) holds, in
// bytes: `held` as ChargeImage measures the texture once made (`flags` after the filters,
// `names` the bytes of its two file names); `scratch` what making it holds meanwhile beside
// that: the file's bytes while it decodes, then the power-of-two copy of level 0 (of one face)
// and the mip chain while it uploads.
struct TextureCost {
    std::size_t held = 0, scratch = 0;
};

TextureCost CostOf(int width, int height, int flags, std::size_t names, std::size_t file_bytes) {
    const bool cube = flags & TEX_CUBE_MAP;
    const int frame_width = cube ? width / 6 : width;
    const auto w = static_cast<std::size_t>(TTexture::Pow2Size(frame_width));
    const auto h = static_cast<std::size_t>(TTexture::Pow2Size(height));
    const bool raised = w != static_cast<std::size_t>(frame_width) || h != static_cast<std::size_t>(height);
    std::size_t chain = raised ? 4 * w * h : 0;  // the level 0 (one face) uploaded, when it is a copy
    std::size_t levels = 0;                      // past level 0
    if (!cube && (flags & TEX_MIPMAPPED)) {
        for (std::size_t lw = w, lh = h; lw > 1 || lh > 1; ++levels) {
            lw = std::max<std::size_t>(lw / 2, 1), lh = std::max<std::size_t>(lh / 2, 1);
            chain += 4 * lw * lh;
        }
    }
    const std::size_t kept = 4 * static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const std::size_t uploaded = UploadedBytes(w, h, levels) * LevelCopies(cube, w, h);
    return {TextureHeldBytes(cube, 1, levels, names, kept, uploaded), std::max(file_bytes, chain)};
}

// Subtracts `vmin` from every stored triangle index, modulo 65536.
void RebaseTriangles(TSurface& s, int vmin) {
    const auto base = static_cast<std::uint16_t>(vmin);
    const auto n = static_cast<std::size_t>(s.no_tris) * 3;
    for (std::size_t i = 0; i < n; ++i) s.tris[i] = static_cast<std::uint16_t>(s.tris[i] - base);
    s.TrianglesChanged();
}

// Values of the last NODE chunk.
struct NodeValues {
    std::string name;
    float px = 0, py = 0, pz = 0;  // pz already negated
    float sx = 0, sy = 0, sz = 0;
    float qw = 0, qx = 0, qy = 0, qz = 0;  // as read
    float rx = 0, ry = 0, rz = 0;          // Euler angles of the same rotation as the matrix
};

// Vertices of the last VRTS chunk, in stored form (z negated, colours 0..1).
struct VertexTable {
    int count = 0;
    int flags = 0;
    std::size_t room = 0;  // vertices every array has capacity for
    std::vector<float> coords, norm, col, tex0, tex1;

    void Clear() {
        count = 0;
        coords.clear(), norm.clear(), col.clear(), tex0.clear(), tex1.clear();
    }
    void Reserve(std::size_t n) {
        coords.reserve(3 * n), norm.reserve(3 * n), col.reserve(4 * n), tex0.reserve(2 * n), tex1.reserve(2 * n);
        room = n;
    }
};

// Copies vertices [first, first + n) of `from` (k floats each) into `to`.
void CopyVertexRange(const std::vector<float>& from, std::vector<float>& to, int first, int n, int k) {
    const auto begin = from.begin() + static_cast<std::ptrdiff_t>(first) * k;
    to.assign(begin, begin + static_cast<std::ptrdiff_t>(n) * k);
}

// Attaches a loaded tree's top entity under `mesh`, placed as if the tree had been read inside
// the mesh's node: its meshes down to the first bone take on the mesh's matrix, while bones,
// whose matrices chain through bones only, keep theirs.
void AttachUnder(const std::shared_ptr<TEntity>& top, const std::shared_ptr<TMesh>& mesh) {
    TMatrix own;
    own.Overwrite(*top->mat);
    top->AddParent(mesh);  // starts the matrix over from the parent's
    top->mat->Overwrite(own);
    std::vector<TEntity*> open{top.get()};
    while (!open.empty()) {
        TEntity* e = open.back();
        open.pop_back();
        if (dynamic_cast<TBone*>(e)) continue;  // bones and what hangs from them stay as they are
        auto world = mesh->mat->Copy();
        world->Multiply(*e->mat);
        e->mat->Overwrite(*world);
        for (const auto& child : e->child_list) open.push_back(child.get());
    }
}

// Calls f on each surface of `list` from position `from` (from 0) to its end: the ones added
// since `from` were counted, found from the end of the list.
template <class F>
void ForEachFrom(TList<TSurface>& list, std::size_t from, F f) {
    const std::size_t count = list.Count();
    if (from >= count) return;  // none added
    for (auto it = std::prev(list.end(), static_cast<std::ptrdiff_t>(count - from)); it != list.end(); ++it) f(**it);
}

// The four bone slots of an animation surface's vertices, kept in descending weight order.
struct WeightSlots {
    int* no[4];
    float* weight[4];

    // Puts (bone, w) into vertex i's slots: an equal weight goes below the stored one, and a
    // weight lighter than all four is dropped.
    void Insert(std::size_t i, int bone, float w) const {
        if (!(w > weight[3][i])) return;  // lighter than all four
        int slot = 3;
        for (; slot > 0 && w > weight[slot - 1][i]; --slot) {
            no[slot][i] = no[slot - 1][i];
            weight[slot][i] = weight[slot - 1][i];
        }
        no[slot][i] = bone;
        weight[slot][i] = w;
    }
};

// The animation surfaces of one mesh found by vertex id, so that a weight record costs the
// slots it lands in, not a walk over every surface. While the surfaces' id windows come in
// ascending order and apart (as exporters write them), a window is found by binary search; a
// few windows otherwise are walked; past kWalked of them each id gets a chain of links, one for
// every surface whose window holds it (a surface's links consecutive: link l is its vertex
// l - first).
struct WeightIndex {
    static constexpr std::size_t kWalked = 64;
    struct Span {
        std::int64_t begin, end;  // ids [begin, end)
        std::int32_t surface;
    };
    struct Link {
        std::int32_t surface, next;  // next: -1 ends the chain
    };
    const TMesh* mesh = nullptr;
    std::size_t joined = 0;             // animation surfaces of `mesh` indexed so far
    std::vector<WeightSlots> surfaces;  // by the order they joined
    std::vector<Span> spans;            // the windows that hold ids, in that order; cleared once chained
    bool ordered = true;                // spans ascending and apart
    bool chained = false;
    std::vector<std::int32_t> first;  // per surface: its first link
    std::vector<std::int32_t> head;   // per vertex id: its last link, -1 none
    std::vector<Link> links;
    std::size_t hint = 0;  // span of the last id found: records mostly come in id order

    void Reset(const TMesh* m) {
        *this = WeightIndex();
        mesh = m;
    }
    // Weights vertex `id` of every surface whose window holds it; the number of surfaces weighted.
    std::size_t Place(std::int64_t id, int bone, float weight) {
        auto insert = [&](const Span& s) {
            surfaces[static_cast<std::size_t>(s.surface)].Insert(static_cast<std::size_t>(id - s.begin), bone, weight);
        };
        std::size_t placed = 0;
        if (chained) {
            if (id < 0 || static_cast<std::uint64_t>(id) >= head.size()) return 0;  // no surface holds it
            for (std::int32_t l = head[static_cast<std::size_t>(id)]; l >= 0; ++placed) {
                const Link& link = links[static_cast<std::size_t>(l)];
                const auto surface = static_cast<std::size_t>(link.surface);
                surfaces[surface].Insert(static_cast<std::size_t>(l - first[surface]), bone, weight);
                l = link.next;
            }
        } else if (ordered) {
            if (hint >= spans.size() || id < spans[hint].begin || id >= spans[hint].end) {
                const auto after = std::upper_bound(spans.begin(), spans.end(), id,
                                                    [](std::int64_t v, const Span& s) { return v < s.begin; });
                if (after == spans.begin() || id >= std::prev(after)->end) return 0;  // no surface holds it
                hint = static_cast<std::size_t>(std::prev(after) - spans.begin());
            }
            insert(spans[hint]);
            placed = 1;
        } else {
            for (const Span& s : spans) {
                if (id < s.begin || id >= s.end) continue;
                insert(s);
                ++placed;
            }
        }
        return placed;
    }
};

// One load: the state of the walk and everything it has made so far.
class B3DLoad {
public:
    B3DLoad(std::span<const std::uint8_t> bytes, std::shared_ptr<TEntity> parent)
        : in_(bytes), parent_(std::move(parent)), budget_(bytes.size()) {}

    // Reads the header and every chunk; the root entity (null without one), which every
    // entity kept is under. Raises on a bad file, leaving what was made for Discard.
    std::shared_ptr<TEntity> Run();
    // Frees every entity and texture this load made.
    void Discard();

private:
    void ReadNodeHeader(std::int64_t length);
    void Node();
    void Texs();
    void Brus();
    void Mesh();
    void Vrts(std::int32_t length);
    void Tris();
    void Anim();
    void Bone();
    void Keys();

    void Made(const std::shared_ptr<TEntity>& e);
    void PlaceMesh(const std::shared_ptr<TMesh>& mesh);
    void SetNodeFields(TEntity& e);
    void FinishSurface();
    void SmoothNewSurfaces();
    void RegisterBone();
    void IndexWeights();
    void GrowKeys(TAnimationKeys& k, std::size_t frames, std::size_t room);
    void ChargeImage(const TTexture& tex);
    // An image file the load's texture records named: `readable` false when it could not be
    // read; the size of the image its first texture was made from (0 x 0 before one); the kinds
    // of texture, 2D and cube map, it was decoded for and gave none of (too narrow for six
    // faces, too large to hold, no memory for it).
    struct ImageFile {
        FileId id;
        bool readable = false;
        int width = 0, height = 0;
        bool gives_none[2] = {false, false};  // by kind: 2D, cube map
    };
    // The file the last texture record named, kept for the records that name it again (a file
    // does not change within a load): its name as the loader finds it and its id, and for a
    // further texture of it the flags the loader gives it, the bytes of its two names and of the
    // file.
    struct NamedFile {
        std::string name;   // as the record gives it
        std::string found;  // as the loader finds it
        bool identified = false;
        FileId id;
        int flags = -1;  // the record's flags the rest was worked out for; -1 before a further texture
        int loaded_flags = 0;
        std::size_t names = 0, file_bytes = 0;
    };
    // Makes `name` the last named file, found as the loader finds it.
    void NameFile(const std::string& name) {
        if (name == named_.name) return;  // the last record's file (at first "", which names none)
        named_ = NamedFile{};
        named_.name = name;
        named_.found = name;
        named_.identified = FindTextureFile(named_.found, named_.id);
    }
    // The entry of the file `id`; null when no record has read it.
    ImageFile* FindImage(const FileId& id) {
        for (ImageFile& f : images_)
            if (f.id == id) return &f;
        return nullptr;
    }
    // Spends `count` items of `unit_bytes` from the load's allowance; raises when it is spent.
    void Spend(std::size_t count, std::size_t unit_bytes) {
        if (!budget_.Charge(count, unit_bytes)) Invalid();  // far more than the file can describe
    }
    // Capacity for `n` items in `v`, growing geometrically: the new array is charged, the old
    // one given back once it is freed.
    template <class T>
    void Room(std::vector<T>& v, std::size_t n) {
        if (n <= v.capacity()) return;  // it fits
        const std::size_t old = v.capacity(), cap = std::max(n, 2 * old);
        Spend(cap, sizeof(T));
        v.reserve(cap);
        budget_.Refund(old, sizeof(T));
    }
    // Frees `v`, which Room grew, and gives back its charge.
    template <class T>
    void Release(std::vector<T>& v) {
        budget_.Refund(v.capacity(), sizeof(T));
        std::vector<T>().swap(v);
    }
    // Charges the copy of `from` into `into` when it needs memory of its own.
    void SpendCopy(const std::string& into, const std::string& from) {
        if (from.size() > into.capacity()) Spend(from.size() + 1, 1);
    }
    void DropOutsideRoot();
    std::shared_ptr<TBrush> BrushAt(int id) const {
        return id >= 0 && static_cast<std::size_t>(id) < brushes_.size() ? brushes_[static_cast<std::size_t>(id)]
                                                                         : nullptr;
    }

    ByteReader in_;
    std::shared_ptr<TEntity> parent_;

    std::vector<std::shared_ptr<TTexture>> textures_;
    std::vector<std::shared_ptr<TTexture>> made_textures_;  // listed by this load
    std::vector<ImageFile> images_;                          // image files its records read
    NamedFile named_;
    std::vector<std::shared_ptr<TBrush>> brushes_;
    std::vector<std::shared_ptr<TEntity>> made_;            // every entity made

    std::array<std::int64_t, kMaxDepth> node_end_{};
    std::array<TEntity*, kMaxDepth> node_entity_{};  // of each open node (kept alive by made_); null before one is made
    int depth_ = -1;
    std::uint32_t cur_ = kNoTag, prev_ = kNoTag;
    std::shared_ptr<TEntity> root_, node_parent_;
    NodeValues node_;

    std::shared_ptr<TMesh> mesh_;
    int mesh_brush_ = -1;
    std::shared_ptr<TSurface> surf_;
    int tris_brush_ = -1;          // brush id of the last TRIS chunk
    bool surf_pending_ = false;    // surf_ holds raw ids and no vertices yet
    std::size_t smoothed_ = 0;     // leading surfaces of mesh_ whose normals are smoothed and final

    VertexTable verts_;
    float normal_[3] = {0, 0, 0};
    float colour_[4] = {0, 0, 0, 0};
    float uvw_[2][3] = {{0, 0, 0}, {0, 0, 0}};

    int anim_frames_ = 0;
    int bone_count_ = 0;
    std::shared_ptr<TBone> bone_;  // bone of the current node; null after another NODE
    bool bone_registered_ = true;
    bool keys_grown_ = false;  // the current bone's table has grown past its ANIM frames
    WeightIndex weights_;
    LoadBudget budget_;  // charged for what the load makes and the weights it places
};

std::shared_ptr<TEntity> B3DLoad::Run() {
    if (in_.PeekTag() != kBB3D) runtime_error("Invalid b3d file");
    in_.Skip(8);
    if (in_.Int() / 100 > 0) runtime_error("Invalid b3d file version");

    while (!in_.Eof()) {
        const std::uint32_t tag = in_.PeekTag();
        std::int32_t length = 0;
        if (KnownTag(tag)) {
            prev_ = cur_;
            cur_ = tag;
            in_.Skip(4);
            length = in_.Int();
            if (tag == kNODE) ReadNodeHeader(length);
        } else {
            cur_ = kNoTag;
        }
        switch (cur_) {
        case kTEXS: Texs(); break;
        case kBRUS: Brus(); break;
        case kNODE: Node(); break;
        case kMESH: Mesh(); break;
        case kVRTS: Vrts(length); break;
        case kTRIS: Tris(); break;
        case kANIM: Anim(); break;
        case kBONE: Bone(); break;
        case kKEYS: Keys(); break;
        default: in_.Skip(1); break;  // data under another tag: passed over byte by byte
        }
    }
    FinishSurface();
    DropOutsideRoot();
    return root_;
}

// Frees what lies outside the root's tree (a later top-level node and what it made), so that
// freeing the root frees the whole load. Bones that skin a mesh of the tree are part of it
// wherever their nodes stand: the top node holding them is attached to that mesh first.
void B3DLoad::DropOutsideRoot() {
    if (!root_) return;  // nothing made
    std::unordered_set<const TEntity*> kept;
    std::vector<TMesh*> skins;  // meshes of the tree whose bones are still to be looked at
    auto keep_tree = [&](TEntity& top) {
        std::vector<TEntity*> open{&top};
        while (!open.empty()) {
            TEntity* e = open.back();
            open.pop_back();
            kept.insert(e);
            if (auto* mesh = dynamic_cast<TMesh*>(e); mesh && !mesh->bones.empty()) skins.push_back(mesh);
            for (const auto& child : e->child_list) open.push_back(child.get());
        }
    };
    keep_tree(*root_);
    if (kept.size() == made_.size()) return;  // everything is under the root
    while (!skins.empty()) {
        TMesh* mesh = skins.back();
        skins.pop_back();
        for (const auto& bone : mesh->bones) {
            if (!bone || kept.count(bone.get())) continue;
            std::shared_ptr<TEntity> top = bone;
            while (auto up = top->parent.lock()) top = up;
            AttachUnder(top, std::static_pointer_cast<TMesh>(mesh->shared_from_this()));
            keep_tree(*top);
        }
    }
    for (const auto& e : made_)
        if (!kept.count(e.get())) e->FreeEntity();
}

void B3DLoad::Discard() {
    // Unhook the entities from one another and the caller's parent first, in one pass: each
    // then frees alone, and leaves world_entities through its own link.
    std::unordered_set<const TEntity*> mine;
    for (const auto& e : made_) mine.insert(e.get());
    for (const auto& e : made_) {
        if (auto p = e->parent.lock(); p && !mine.count(p.get())) p->child_list.RemoveAll(e.get());
        e->parent.reset();
        e->child_list.Clear();
    }
    for (const auto& e : made_) e->FreeEntity();
    made_.clear();
    for (const auto& t : made_textures_) t->FreeTexture();
    made_textures_.clear();
}

// A node's parent is the entity of the nearest open node above it that has one.
void B3DLoad::ReadNodeHeader(std::int64_t length) {
    const auto start = static_cast<std::int64_t>(in_.Pos());
    ++depth_;
    while (depth_ > 0 && start - node_end_[static_cast<std::size_t>(depth_ - 1)] >= 8) --depth_;
    if (depth_ >= kMaxDepth) Invalid();  // nested deeper than the end stack
    node_end_[static_cast<std::size_t>(depth_)] = start + length;
    node_entity_[static_cast<std::size_t>(depth_)] = nullptr;
    node_parent_ = nullptr;
    for (int d = depth_ - 1; d >= 0 && !node_parent_; --d)
        if (TEntity* e = node_entity_[static_cast<std::size_t>(d)]) node_parent_ = e->shared_from_this();
    // Keys that follow a node without a bone belong to no bone.
    bone_ = nullptr;
}

void B3DLoad::Node() {
    node_.name = in_.String();
    node_.px = in_.Float();
    node_.py = in_.Float();
    node_.pz = -in_.Float();
    node_.sx = in_.Float();
    node_.sy = in_.Float();
    node_.sz = in_.Float();
    node_.qw = in_.Float();
    node_.qx = in_.Float();
    node_.qy = in_.Float();
    node_.qz = in_.Float();
    // The angles of the rotation the matrix is built from (QuatToMat(-w, x, y, -z)), so that
    // rebuilding the matrix from them later keeps the node as loaded.
    float pitch = 0, yaw = 0, roll = 0;
    TQuaternion::QuatToEuler(-node_.qw, node_.qx, node_.qy, -node_.qz, pitch, yaw, roll);
    node_.rx = -pitch;
    node_.ry = yaw;
    node_.rz = roll;

    const std::uint32_t next = in_.PeekTag();
    if (next == kKEYS && dynamic_cast<TBone*>(node_parent_.get())) {
        // A keyed node inside a skeleton is a bone without weights: its keys move the bones
        // below it, which chain through it.
        Bone();
    } else if (next == kNODE || next == kANIM || next == kKEYS) {
        // A grouping node: an empty mesh holds its place. So does a node keyed without a mesh
        // or bone above it (keys that no bone takes), so that the nodes under it stay in one tree.
        auto group = std::make_shared<TMesh>();
        group->class_name = "Mesh";
        PlaceMesh(group);
    }
}

void B3DLoad::SetNodeFields(TEntity& e) {
    SpendCopy(e.name, node_.name);
    e.name = node_.name;
    e.px = node_.px, e.py = node_.py, e.pz = node_.pz;
    e.sx = node_.sx, e.sy = node_.sy, e.sz = node_.sz;
    e.rx = node_.rx, e.ry = node_.ry, e.rz = node_.rz;
    e.qw = node_.qw, e.qx = node_.qx, e.qy = node_.qy, e.qz = node_.qz;
}

// Charges a new mesh or bone, keeps it for Discard and makes it the current node's entity.
void B3DLoad::Made(const std::shared_ptr<TEntity>& e) {
    Spend(1, LoadBudget::kEntityBytes);
    Room(made_, made_.size() + 1);
    made_.push_back(e);
    if (depth_ >= 0) node_entity_[static_cast<std::size_t>(depth_)] = e.get();
}

void B3DLoad::PlaceMesh(const std::shared_ptr<TMesh>& mesh) {
    Made(mesh);
    SetNodeFields(*mesh);
    mesh->EntityListAdd(TGlobal::world_entities);
    const bool is_root = !root_;
    if (is_root) root_ = mesh;
    if (depth_ > 0) {
        mesh->AddParent(node_parent_);
    } else if (is_root) {
        mesh->AddParent(parent_);
    }

    TMatrix& m = *mesh->mat;
    TQuaternion::QuatToMat(-node_.qw, node_.qx, node_.qy, -node_.qz, m);
    m.grid[3][0] = node_.px;
    m.grid[3][1] = node_.py;
    m.grid[3][2] = node_.pz;
    m.Scale(node_.sx, node_.sy, node_.sz);
    if (auto p = mesh->parent.lock()) {
        auto world = p->mat->Copy();
        world->Multiply(m);
        m.Overwrite(*world);
    }
}

// Charges a texture made from an image file this load had read before, which holds a second
// copy of the image: what it holds once made.
void B3DLoad::ChargeImage(const TTexture& tex) {
    // The image kept, and what the driver holds of every frame or face uploaded: each level
    // with its rows padded (a 1024 x 1024 mipmapped image holds 9.8 MB in all, a 1 x 16384 one
    // 2.2 MB, as measured), and nothing of cube-map faces that are not square.
    std::size_t kept = tex.pixmap ? static_cast<std::size_t>(tex.pixmap->height) * tex.pixmap->pitch : 0;
    for (const auto& face : tex.cube_pixmap)
        if (face) kept += static_cast<std::size_t>(face->height) * face->pitch;
    const bool cube = tex.flags & TEX_CUBE_MAP;
    const auto mip_levels = static_cast<std::size_t>(std::max(tex.no_mipmaps, 0));
    const auto width = static_cast<std::size_t>(std::max(tex.width, 0));
    const auto height = static_cast<std::size_t>(std::max(tex.height, 0));
    const std::size_t uploaded =
        UploadedBytes(width, height, mip_levels) * tex.gltex.size() * LevelCopies(cube, width, height);
    Spend(TextureHeldBytes(cube, tex.gltex.size(), mip_levels, tex.file.size() + tex.file_abs.size(), kept, uploaded),
          1);
}

// The first texture of each image file is free. A further one is charged before the image is
// read again, from the size of the first one's image: what it will hold and what making it
// holds meanwhile; once made, what it holds as made. A further cube-map record whose settings
// equal a listed texture's gets that texture, charged and read nothing. A file that could not
// be read is not read again, nor one that gave no texture of a kind (2D or cube map) for a
// record of that kind: their later records get no texture either.
void B3DLoad::Texs() {
    while (in_.MoreRecords()) {
        const std::string file = TextureNameInFolder(in_.String());
        int flags = in_.Int();
        const int blend = in_.Int();
        const float u_pos = in_.Float(), v_pos = in_.Float();
        const float u_scale = in_.Float(), v_scale = in_.Float();
        const float rotation = in_.Float();

        auto tex = std::make_shared<TTexture>();
        tex->coords = 0;
        if (flags & 0x10000) {
            flags &= ~0x10000;
            tex->coords = 1;
        }
        tex->blend = blend;
        tex->u_pos = u_pos;
        tex->v_pos = v_pos;
        tex->u_scale = u_scale;
        tex->v_scale = v_scale;
        tex->angle = static_cast<float>(rotation * 57.29577951308232);
        Room(textures_, textures_.size() + 1);
        Room(made_textures_, made_textures_.size() + 1);
        const bool cube = flags & TEX_CUBE_MAP;  // the kind of texture the loader makes of it

        // A record can only name a file read before once the load has read one: until then its
        // file is found after the load, and only when there is something to note of it.
        const bool any_read = !images_.empty();
        if (any_read) NameFile(file);
        ImageFile* image = any_read && named_.identified ? FindImage(named_.id) : nullptr;
        if (image && (!image->readable || image->gives_none[cube])) {
            textures_.push_back(nullptr);  // unreadable, or no texture of this kind, for an earlier record
            continue;
        }
        const bool further = image && image->width > 0;
        TextureCost cost;
        if (further) {
            if (flags != named_.flags) {
                TTexture probe;  // the flags the loader will give it
                probe.file = named_.found;
                probe.flags = flags;
                probe.FilterFlags();
                named_.flags = flags;
                named_.loaded_flags = probe.flags;
                named_.names = named_.found.size() + TTexture::FileAbs(named_.found).size();
                std::error_code no_size;
                const auto bytes = std::filesystem::file_size(named_.found, no_size);
                named_.file_bytes = no_size ? 0 : static_cast<std::size_t>(bytes);
            }
            if (cube) {
                // The equal listed texture LoadCubeMapTexture would give (tex is not listed).
                tex->file = named_.found;
                tex->flags = named_.loaded_flags;
                if (auto equal = tex->TexInList()) {
                    textures_.push_back(std::move(equal));
                    continue;
                }
            }
            cost = CostOf(image->width, image->height, named_.loaded_flags, named_.names, named_.file_bytes);
            Spend(cost.held + cost.scratch, 1);
        }
        ImageFileRead read = ImageFileRead::not_read;
        auto loaded = TTexture::LoadTexture(file, flags, tex, &read);
        budget_.Refund(cost.held + cost.scratch, 1);
        const bool made = loaded == tex;
        if (made) made_textures_.push_back(tex);
        if (further) {
            if (made) ChargeImage(*tex);
        } else if (read != ImageFileRead::not_read) {
            // The file's first texture, or a read of it that made none: noted, and free.
            NameFile(file);
            if (named_.identified && !image) {
                Room(images_, images_.size() + 1);
                image = &images_.emplace_back();
                image->id = named_.id;
            }
            if (image) {
                image->readable = read == ImageFileRead::read;
                if (made) {
                    image->width = tex->pixmap->width;
                    image->height = tex->pixmap->height;
                }
            } else if (made) {
                ChargeImage(*tex);  // a file that cannot be told from another
            }
        }
        if (image && read == ImageFileRead::read && !made) image->gives_none[cube] = true;  // decoded, made none
        textures_.push_back(std::move(loaded));
    }
}

void B3DLoad::Brus() {
    const int n_texs = in_.Int();
    while (in_.MoreRecords()) {
        Spend(1, LoadBudget::kBrushBytes);
        Room(brushes_, brushes_.size() + 1);
        auto brush = TBrush::CreateBrush(255, 255, 255);
        brush->no_texs = std::clamp(n_texs, 0, kMaxBrushTextures);
        brush->name = in_.String();
        SpendCopy(std::string(), brush->name);
        brush->red = in_.Float();
        brush->green = in_.Float();
        brush->blue = in_.Float();
        brush->alpha = in_.Float();
        brush->shine = in_.Float();
        brush->blend = in_.Int();
        brush->fx = in_.Int();
        for (int j = 0; j < n_texs; ++j) {
            const int id = in_.Int();
            if (j >= kMaxBrushTextures) continue;  // a brush has eight slots
            if (id >= 0 && static_cast<std::size_t>(id) < textures_.size())
                brush->tex[static_cast<std::size_t>(j)] = textures_[static_cast<std::size_t>(id)];
        }
        brushes_.push_back(std::move(brush));
    }
}

void B3DLoad::Mesh() {
    mesh_brush_ = in_.Int();
    auto mesh = std::make_shared<TMesh>();
    mesh->class_name = "Mesh";
    PlaceMesh(mesh);
    mesh_ = mesh;
    smoothed_ = 0;
}

void B3DLoad::Vrts(std::int32_t length) {
    verts_.Clear();
    verts_.flags = in_.Int();
    const int sets = in_.Int();
    const int comps = std::clamp(in_.Int(), 0, 3);
    const bool has_normal = verts_.flags & 1, has_colour = verts_.flags & 2;
    const int read_sets = comps > 0 ? std::max(sets, 0) : 0;  // a set without components reads nothing

    // Records until the next known tag: the table is sized from the chunk's length, which
    // only bounds it when it is within the bytes left, and grows geometrically past it.
    const std::int64_t record = 12 + (has_normal ? 12 : 0) + (has_colour ? 16 : 0) +
                                std::int64_t{4} * comps * read_sets;
    const std::int64_t body = std::clamp<std::int64_t>(std::int64_t{length} - 12, 0, in_.Remaining());
    auto reserve = [&](std::size_t n) {
        if (n <= verts_.room) return;  // the arrays hold it already
        const std::size_t old = verts_.room;
        Spend(n, LoadBudget::kVertexBytes);
        verts_.Reserve(n);
        budget_.Refund(old, LoadBudget::kVertexBytes);
    };
    reserve(static_cast<std::size_t>(body / record));

    while (in_.MoreRecords()) {
        const float x = in_.Float(), y = in_.Float(), z = in_.Float();
        if (has_normal) {
            normal_[0] = in_.Float();
            normal_[1] = in_.Float();
            normal_[2] = in_.Float();
        }
        if (has_colour) {
            // As VertexColor stores the file's value x 255: divided by 255 again.
            for (int c = 0; c < 3; ++c) colour_[c] = (in_.Float() * 255.0f) / 255.0f;
            colour_[3] = in_.Float();
        }
        for (int s = 0; s < read_sets; ++s) {
            for (int c = 0; c < comps; ++c) {
                const float v = in_.Float();
                if (s < 2) uvw_[s][c] = v;  // later sets are dropped
            }
        }
        const auto n = static_cast<std::size_t>(verts_.count);
        if (n == verts_.room) reserve(std::max<std::size_t>(2 * n, 64));
        verts_.coords.insert(verts_.coords.end(), {x, y, -z});
        verts_.norm.insert(verts_.norm.end(), {normal_[0], normal_[1], -normal_[2]});
        verts_.col.insert(verts_.col.end(), {colour_[0], colour_[1], colour_[2], colour_[3]});
        verts_.tex0.insert(verts_.tex0.end(), {uvw_[0][0], uvw_[0][1]});
        verts_.tex1.insert(verts_.tex1.end(), {uvw_[1][0], uvw_[1][1]});
        ++verts_.count;
    }
}

// The current surface takes its vertices from the VRTS table: the ids vmin..vmax its triangles
// use (renumbered from 0), or every vertex when it has no triangles.
void B3DLoad::FinishSurface() {
    if (!surf_ || !surf_pending_) return;
    surf_pending_ = false;
    TSurface& s = *surf_;
    int first = 0, n = verts_.count;
    if (s.no_tris > 0) {
        if (s.vmax - s.vmin >= kSurfaceIdSpan) Invalid();  // beyond what 16-bit indices address
        first = s.vmin;
        n = s.vmax - s.vmin + 1;
        RebaseTriangles(s, first);
    }
    Spend(static_cast<std::size_t>(n), LoadBudget::kVertexBytes);
    CopyVertexRange(verts_.coords, s.vert_coords, first, n, 3);
    CopyVertexRange(verts_.norm, s.vert_norm, first, n, 3);
    CopyVertexRange(verts_.col, s.vert_col, first, n, 4);
    CopyVertexRange(verts_.tex0, s.vert_tex_coords0, first, n, 2);
    CopyVertexRange(verts_.tex1, s.vert_tex_coords1, first, n, 2);
    s.no_verts = n;
    s.vert_array_size = n + 1;
    s.reset_vbo = VBO_ALL;
    s.TrianglesChanged();
}

// UpdateNormals on the current mesh, done once per surface: the surfaces smoothed before are
// final, and smoothing them again would give the same normals. The scratch of one surface is
// held while it is smoothed.
void B3DLoad::SmoothNewSurfaces() {
    ForEachFrom(*mesh_->surf_list, smoothed_, [&](TSurface& s) {
        const auto scratch = s.no_tris > 0 ? static_cast<std::size_t>(std::max(s.no_verts, 0)) : 0;
        Spend(scratch, LoadBudget::kSmoothBytes);
        smooth_surface_normals(s);
        budget_.Refund(scratch, LoadBudget::kSmoothBytes);
    });
    smoothed_ = mesh_->surf_list->Count();
}

void B3DLoad::Tris() {
    const int brush_id = in_.Int();
    if (!mesh_) Invalid();  // triangles belong to a mesh
    if (prev_ != kTRIS || brush_id != tris_brush_) {
        FinishSurface();
        Spend(1, LoadBudget::kSurfaceBytes);
        surf_ = mesh_->CreateSurface(nullptr);
        surf_pending_ = true;
    }
    tris_brush_ = brush_id;
    TSurface& s = *surf_;
    if (surf_pending_) {
        while (in_.MoreRecords()) {
            const int a = in_.Int(), b = in_.Int(), c = in_.Int();
            for (const int v : {a, b, c})
                if (v < 0 || v >= verts_.count) Invalid();  // not a vertex of the VRTS chunk
            if (s.no_tris == 0) s.vmin = s.vmax = a;
            s.vmin = std::min({s.vmin, a, b, c});
            s.vmax = std::max({s.vmax, a, b, c});
            s.AddTriangle(a, b, c);
        }
    } else {
        // The surface was finished by an earlier chunk of the same run: nothing more joins it.
        while (in_.MoreRecords()) in_.Skip(12);
    }

    // Painting copies the brush's name: charged when it needs memory of its own.
    if (auto b = mesh_brush_ != -1 ? BrushAt(mesh_brush_) : nullptr) {
        SpendCopy(mesh_->brush->name, b->name);
        mesh_->PaintEntity(b);
    }
    if (auto b = brush_id != -1 ? BrushAt(brush_id) : nullptr) {
        if (s.brush) SpendCopy(s.brush->name, b->name);
        s.PaintSurface(b);
    }
    if (in_.PeekTag() != kTRIS) {
        FinishSurface();
        if (!(verts_.flags & 1)) SmoothNewSurfaces();
    }
}

void B3DLoad::Anim() {
    in_.Int();  // flags: not used
    const int frames = in_.Int();
    in_.Float();  // fps: not used
    if (frames < 0) Invalid();
    anim_frames_ = frames;
    if (!mesh_) return;  // no mesh to animate
    mesh_->anim = 1;
    mesh_->anim_seqs_first[0] = 0;
    mesh_->anim_seqs_last[0] = frames;
    // One animation surface per surface: a later ANIM adds them only for the surfaces made
    // since, which are the last ones of the list.
    ForEachFrom(*mesh_->surf_list, mesh_->anim_surf_list.Count(), [&](const TSurface& s) {
        const auto n = static_cast<std::size_t>(std::max(s.no_verts, 0)) + 1;
        Spend(1, LoadBudget::kSurfaceBytes);
        Spend(n, LoadBudget::kAnimVertexBytes);
        auto a = std::make_shared<TSurface>();
        a->no_verts = s.no_verts;
        a->vert_coords = s.vert_coords;
        a->vmin = s.vmin;
        a->vmax = s.vmax;
        for (auto* v : {&a->vert_bone1_no, &a->vert_bone2_no, &a->vert_bone3_no, &a->vert_bone4_no}) v->assign(n, 0);
        for (auto* v : {&a->vert_weight1, &a->vert_weight2, &a->vert_weight3, &a->vert_weight4}) v->assign(n, 0.0f);
        mesh_->anim_surf_list.AddLast(std::move(a));
    });
}

// Grows every array of `k` to `frames` entries (no flags, zero values). Past their capacity
// the arrays move, one at a time, to a capacity of `room` (at least `frames`, at most what the
// budget has left): the capacity added is charged, and the old copy of one array must fit
// beside the rest while it moves.
void B3DLoad::GrowKeys(TAnimationKeys& k, std::size_t frames, std::size_t room) {
    const std::size_t cap = k.flags.capacity();
    if (frames > cap) {
        const std::size_t moving = cap * sizeof(float);
        const std::size_t spare = budget_.Left() > moving ? (budget_.Left() - moving) / LoadBudget::kKeyCellBytes : 0;
        room = std::clamp(room, frames, std::max(frames, cap + spare));
        Spend(room - cap, LoadBudget::kKeyCellBytes);
        if (budget_.Left() < moving) Invalid();  // more frames than the file can describe
        k.Reserve(room);
    }
    k.Resize(frames);
}

// Brings the current mesh's weight index up to its animation surfaces: a new mesh starts it
// afresh, surfaces a later ANIM chunk added join it.
void B3DLoad::IndexWeights() {
    WeightIndex& x = weights_;
    if (x.mesh != mesh_.get()) {
        // A new mesh: the last one's index is freed.
        Release(x.surfaces), Release(x.spans), Release(x.first), Release(x.head), Release(x.links);
        x.Reset(mesh_.get());
    }
    const std::size_t count = mesh_->anim_surf_list.Count();
    if (x.joined >= count) return;  // up to date
    // Links for the ids of `span`, room for `more` after them.
    auto chain = [&](const WeightIndex::Span& span, std::size_t more) {
        const auto n = static_cast<std::size_t>(span.end - span.begin);
        if (x.links.size() + n + more > INT32_MAX) Invalid();  // more than links can number
        if (x.head.size() < static_cast<std::size_t>(span.end)) {
            Room(x.head, static_cast<std::size_t>(span.end));
            x.head.resize(static_cast<std::size_t>(span.end), -1);
        }
        Room(x.links, x.links.size() + n + more);
        x.first[static_cast<std::size_t>(span.surface)] = static_cast<std::int32_t>(x.links.size());
        for (std::int64_t id = span.begin; id < span.end; ++id) {
            std::int32_t& head = x.head[static_cast<std::size_t>(id)];
            x.links.push_back({span.surface, head});
            head = static_cast<std::int32_t>(x.links.size() - 1);
        }
    };
    Room(x.surfaces, count);
    Room(x.first, count);
    ForEachFrom(mesh_->anim_surf_list, x.joined, [&](TSurface& a) {
        const auto number = static_cast<std::int32_t>(x.surfaces.size());
        x.surfaces.push_back({{a.vert_bone1_no.data(), a.vert_bone2_no.data(), a.vert_bone3_no.data(),
                               a.vert_bone4_no.data()},
                              {a.vert_weight1.data(), a.vert_weight2.data(), a.vert_weight3.data(),
                               a.vert_weight4.data()}});
        x.first.push_back(0);
        // The ids vmin..vmax, as far as the surface has vertices for them.
        if (a.vmin < 0 || a.vmin > a.vmax) return;  // no triangles: no window
        const std::int64_t n = std::min<std::int64_t>(std::int64_t{a.vmax} - a.vmin + 1,
                                                      static_cast<std::int64_t>(a.vert_bone1_no.size()));
        if (n <= 0) return;  // no vertices
        const WeightIndex::Span span{a.vmin, a.vmin + n, number};
        if (x.chained) {
            chain(span, 0);
            return;
        }
        x.ordered = x.ordered && (x.spans.empty() || span.begin >= x.spans.back().end);
        if (x.ordered || x.spans.size() < WeightIndex::kWalked) {
            Room(x.spans, x.spans.size() + 1);
            x.spans.push_back(span);
            return;
        }
        // Too many windows that overlap or come out of order to walk: chains from now on, the
        // links of the windows so far made at once.
        x.chained = true;
        std::size_t links = static_cast<std::size_t>(n);
        for (const auto& s : x.spans) links += static_cast<std::size_t>(s.end - s.begin);
        for (const auto& s : x.spans) chain(s, links -= static_cast<std::size_t>(s.end - s.begin));
        chain(span, 0);
        x.spans.clear();
    });
    x.joined = count;
}

void B3DLoad::Bone() {
    const int n = ++bone_count_;
    auto bone = std::make_shared<TBone>();
    Made(bone);

    // Each record weights the vertex in every animation surface whose window holds its id.
    // The weights placed are counted against the load's allowance of such work.
    if (mesh_) IndexWeights();
    const std::size_t work_left = budget_.WorkLeft();
    std::size_t work = 0;
    while (in_.MoreRecords()) {
        const std::int64_t id = in_.Int();
        const float weight = in_.Float();
        // No slot holds a weight <= 0 or a NaN: such a record changes nothing.
        if (!mesh_ || !(weight > 0.0f)) continue;
        work += weights_.Place(id, n, weight);
        if (work > work_left) Invalid();  // far more weighting than the file's size allows
    }
    budget_.Work(work);  // within what was left: checked record by record

    bone->class_name = "Bone";
    SetNodeFields(*bone);
    bone->n_px = node_.px, bone->n_py = node_.py, bone->n_pz = node_.pz;
    bone->n_sx = node_.sx, bone->n_sy = node_.sy, bone->n_sz = node_.sz;
    bone->n_rx = node_.rx, bone->n_ry = node_.ry, bone->n_rz = node_.rz;
    bone->n_qw = -node_.qw, bone->n_qx = node_.qx, bone->n_qy = node_.qy, bone->n_qz = -node_.qz;

    // Exporters key frames up to one past the ANIM count: room for that frame from the start.
    auto keys = std::make_shared<TAnimationKeys>();
    keys->frames = anim_frames_;
    const auto frames = static_cast<std::size_t>(anim_frames_) + 1;
    GrowKeys(*keys, frames, frames + 1);
    bone->keys = std::move(keys);

    if (!root_) root_ = bone;
    if (depth_ > 0) bone->AddParent(node_parent_);

    TMatrix& m = *bone->mat;
    TQuaternion::QuatToMat(bone->n_qw, bone->n_qx, bone->n_qy, bone->n_qz, m);
    m.grid[3][0] = bone->n_px;
    m.grid[3][1] = bone->n_py;
    m.grid[3][2] = bone->n_pz;
    if (auto p = std::dynamic_pointer_cast<TBone>(bone->parent.lock())) {
        auto chained = p->mat->Copy();
        chained->Multiply(m);
        m.Overwrite(*chained);
    }
    bone->inv_mat = m.Inverse();

    bone_ = std::move(bone);
    bone_registered_ = false;
    keys_grown_ = false;
    if (in_.PeekTag() != kKEYS) RegisterBone();
}

// Lists the current bone once: world_entities, the current mesh's bone table at its number
// (the table's slots charged as it grows).
void B3DLoad::RegisterBone() {
    if (!bone_ || bone_registered_) return;
    bone_registered_ = true;
    if (mesh_) {
        auto& bones = mesh_->bones;
        const auto n = static_cast<std::size_t>(bone_count_);
        if (bones.size() < n) {
            Room(bones, n);
            bones.resize(n);
        }
        bones[n - 1] = bone_;
    }
    bone_->EntityListAdd(TGlobal::world_entities);
}

void B3DLoad::Keys() {
    const int flags = in_.Int();
    while (in_.MoreRecords()) {
        const int frame = in_.Int();
        float p[3] = {0, 0, 0}, sc[3] = {0, 0, 0}, q[4] = {0, 0, 0, 0};
        if (flags & 1) {
            p[0] = in_.Float();
            p[1] = in_.Float();
            p[2] = -in_.Float();
        }
        if (flags & 2) {
            sc[0] = in_.Float();
            sc[1] = in_.Float();
            sc[2] = in_.Float();
        }
        if (flags & 4) {
            q[0] = -in_.Float();
            q[1] = in_.Float();
            q[2] = in_.Float();
            q[3] = -in_.Float();
        }
        if (frame < 0) Invalid();
        if (!bone_) continue;  // keys of a node that is no bone
        TAnimationKeys& k = *bone_->keys;
        auto f = static_cast<std::size_t>(frame);
        if (f >= k.flags.size()) {
            // Frames past the table: it grows exactly the first time (mostly the only one), then
            // geometrically, for keys that come a frame at a time.
            GrowKeys(k, f + 1, keys_grown_ ? 2 * k.flags.capacity() : f + 1);
            keys_grown_ = true;
            k.frames = frame;
        }
        k.flags[f] |= flags;
        if (flags & 1) k.px[f] = p[0], k.py[f] = p[1], k.pz[f] = p[2];
        if (flags & 2) k.sx[f] = sc[0], k.sy[f] = sc[1], k.sz[f] = sc[2];
        if (flags & 4) k.qw[f] = q[0], k.qx[f] = q[1], k.qy[f] = q[2], k.qz[f] = q[3];
    }
    if (in_.PeekTag() != kKEYS) RegisterBone();
}

// Makes the model's folder current for the load and the old directory current again after it.
class FolderScope {
public:
    explicit FolderScope(const std::string& path) {
        const std::size_t cut = path.find_last_of("/\\");
        if (cut == std::string::npos || cut == 0) return;  // no folder part
        old_ = current_dir();
        if (old_.empty()) return;  // could not come back: stay where we are
        changed_ = change_dir(path.substr(0, cut));
    }
    ~FolderScope() {
        if (changed_) change_dir(old_);
    }
    FolderScope(const FolderScope&) = delete;
    FolderScope& operator=(const FolderScope&) = delete;

private:
    std::string old_;
    bool changed_ = false;
};

}  // namespace

std::shared_ptr<TMesh> TModel::LoadAnimB3D(const std::string& path, const std::shared_ptr<TEntity>& parent) {
    FileBytes bytes;
    switch (file_read_whole(path, INT_MAX, bytes)) {  // chunk lengths are 32-bit
    case FileRead::ok: break;
    case FileRead::cannot_open: runtime_error("File not found");
    case FileRead::too_large: Invalid();
    case FileRead::no_memory: throw std::bad_alloc();
    case FileRead::failed: runtime_error("Read past the end of the stream");  // it shrank, or a read failed
    }
    FolderScope folder(path);
    B3DLoad load({bytes.data.get(), bytes.size}, parent);
    std::shared_ptr<TEntity> root;
    try {
        root = load.Run();
    } catch (...) {
        load.Discard();
        throw;
    }
    auto mesh = std::dynamic_pointer_cast<TMesh>(root);
    if (!mesh) load.Discard();  // the root is a bone: nothing of the file is kept
    return mesh;
}

int TModel::TrimVerts(const std::shared_ptr<TSurface>& surface) {
    if (!surface || surface->no_tris == 0) return 0;  // nothing to trim to
    TSurface& s = *surface;
    const int lo = s.vmin, hi = s.vmax;
    if (lo < 0 || lo > hi || hi >= s.no_verts) return 0;  // the range is not within the vertices
    const auto need = static_cast<std::size_t>(hi) + 1;
    if (s.vert_coords.size() < 3 * need || s.vert_norm.size() < 3 * need || s.vert_col.size() < 4 * need ||
        s.vert_tex_coords0.size() < 2 * need || s.vert_tex_coords1.size() < 2 * need)
        return 0;  // arrays shorter than the vertex count
    const int n = hi - lo + 1;
    auto cut = [&](std::vector<float>& a, int k) {
        a.erase(a.begin() + static_cast<std::ptrdiff_t>(hi + 1) * k, a.end());
        a.erase(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(lo) * k);
    };
    cut(s.vert_coords, 3);
    cut(s.vert_norm, 3);
    cut(s.vert_col, 4);
    cut(s.vert_tex_coords0, 2);
    cut(s.vert_tex_coords1, 2);
    RebaseTriangles(s, lo);
    s.no_verts = n;
    s.reset_vbo = VBO_ALL;
    return 0;
}

std::string TModel::b3dReadString(TStream& stream) {
    std::string s;
    for (int c = stream.ReadByte(); c != 0; c = stream.ReadByte()) s += static_cast<char>(c);
    return s;
}

std::string TModel::ReadTag(TStream& stream) {
    const std::int64_t at = stream.Pos();
    const std::string tag = stream.ReadString(static_cast<int>(std::min<std::int64_t>(4, stream.Size() - at)));
    stream.Seek(at);
    return tag;
}

int TModel::NewTag(const std::string& tag) {
    if (tag.size() != 4) return 0;  // tags are four bytes
    char s[5] = {tag[0], tag[1], tag[2], tag[3], 0};
    return KnownTag(TagCode(s)) ? 1 : 0;
}

}  // namespace kestrel
