// What a model load holds at once.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/AnimationKeys.h"
#include "engine/Bone.h"
#include "engine/LoadBudget.h"
#include "engine/Mesh.h"
#include "engine/Model.h"
#include "engine/Surface.h"
#include "engine/support/b3d_shapes.h"
#include "engine/support/model_world.h"
#include "platform/support/allocation_limit.h"
#include "platform/system.h"

using namespace kestrel;

namespace {

constexpr std::size_t kKiB = 1024, kMiB = 1024 * 1024;

using ModelLowMemory = ModelWorldTest;

// The file is read into memory once and parsed there: its bytes are held once, not copied, and
// the vertex table is sized from its own chunk, not from the rest of the file.
TEST_F(ModelLowMemory, TheFileIsHeldOnce) {
    // A megabyte the load keeps nothing of, around a triangle: the file is nearly all it holds.
    struct Pad {
        const char* name;
        const char* tag;
        std::size_t at;  // 0: at the end
    };
    const Pad pads[] = {{"a chunk of another kind after the header", "PADS", 12},
                        {"keys that no bone takes after the mesh", "KEYS", 0}};
    for (const Pad& p : pads) {
        SCOPED_TRACE(p.name);
        b3d::Writer pad;
        pad.Begin(p.tag);
        pad.bytes.resize(pad.bytes.size() + kMiB, 0);  // keys: flags 0, then records of frame 0
        pad.End();
        b3d::Writer w = b3d::Triangle();
        const auto at = p.at ? w.bytes.begin() + static_cast<std::ptrdiff_t>(p.at) : w.bytes.end();
        w.bytes.insert(at, pad.bytes.begin(), pad.bytes.end());
        const std::string file = Save("padded.b3d", w);

        AllocationLimit watch;
        auto mesh = TModel::LoadAnimB3D(file, nullptr);
        ASSERT_TRUE(mesh);
        EXPECT_EQ(mesh->CountVertices(), 3);
        EXPECT_LT(watch.PeakHeld(), w.bytes.size() + 64 * kKiB);
        ResetWorld();
    }
}

// One VRTS chunk of `verts` vertices (positions only) in a mesh painted by two brushes; `tris`
// writes the TRIS chunks, then the mesh is animated over 10 frames.
b3d::Writer SharedVertices(int verts, const std::function<void(b3d::Writer&)>& tris) {
    b3d::Writer w;
    w.Header().Begin("BRUS").Int(0).Brush("a", 1, 0, 0, 1, 0, 1, 0, {}).Brush("b", 0, 1, 0, 1, 0, 1, 0, {}).End();
    w.Node("m").Begin("MESH").Int(-1);
    b3d::shapes::GridVertices(w, verts);
    tris(w);
    w.End().Anim(10).End().End();
    return w;
}

// Whatever a file asks the loader to keep or do, a load holds at most a floor plus 64 bytes a
// byte of the file; past its allowance the file is refused. Real layouts load whole.
TEST_F(ModelLowMemory, ALoadHoldsWithinItsAllowance) {
    struct Case {
        const char* name;
        std::function<b3d::Writer()> write;
        int surfaces, vertices;  // vertices in all; 0 surfaces: refused
    };
    const Case cases[] = {
        {"surfaces that each keep the whole vertex table",
         [] {
             return SharedVertices(65536, [](b3d::Writer& w) {
                 for (int i = 0; i < 400; ++i) w.Begin("TRIS").Int(i % 2).Ints({0, 65535, 1}).End();
             });
         },
         0, 0},
        {"triangle chunks without triangles, each every vertex",
         [] {
             return SharedVertices(65536, [](b3d::Writer& w) {
                 for (int i = 0; i < 4000; ++i) w.Begin("TRIS").Int(i % 2).End();
             });
         },
         0, 0},
        {"bone chunks without nodes",
         [] {
             b3d::Writer w;
             w.Header().Node("m").Begin("MESH").Int(-1);
             w.Begin("VRTS").Ints({0, 0, 0}).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).End();
             w.Begin("TRIS").Int(-1).Ints({0, 1, 2}).End().End().Anim(0);
             for (int i = 0; i < 40000; ++i) w.Begin("BONE").End();
             return w.End().End();
         },
         0, 0},
        {"keys that move a bone's table up to the allowance",  // an old array beside the new ones
         [] {
             b3d::Writer w;
             w.Header().Node("m").Begin("MESH").Int(-1);
             w.Begin("VRTS").Ints({0, 0, 0}).Floats({0, 0, 0, 1, 0, 0, 0, 1, 0}).End();
             w.Begin("TRIS").Int(-1).Ints({0, 1, 2}).End().End().Anim(10);
             w.Node("b").Begin("BONE").Int(0).Float(1).End().Begin("KEYS").Int(1);
             for (int frame : {12, 600000, 700000}) w.Int(frame).Floats({0, 0, 0});
             return w.End().End().End().End();
         },
         1, 3},
        {"a long node name copied into 15,000 bones", [] { return b3d::shapes::LongNameBones(65536, 15000); }, 0, 0},
        {"a long brush name painted into 10,000 of 20,000 surfaces",
         [] { return b3d::shapes::PaintedCopies(65536, 20000); }, 0, 0},
        {"8,000 meshes, each bone's table as long as the bones so far",
         [] { return b3d::shapes::MeshBonePairs(8000); }, 0, 0},
        {"5,000 surfaces that hold one vertex, weighted by 10,000 records",  // work, not memory
         [] { return b3d::shapes::CrowdedWeights(5000, 10000, true); }, 0, 0},
        {"65,536 vertices in 16 disjoint windows",
         [] {
             return SharedVertices(65536, [](b3d::Writer& w) {
                 for (int s = 0; s < 16; ++s) {
                     w.Begin("TRIS").Int(s % 2);
                     for (int k = s * 4096; k + 2 < (s + 1) * 4096; ++k) w.Ints({k, k + 1, k + 2});
                     w.End();
                 }
             });
         },
         16, 65536},
        {"300 surfaces sharing a 200-vertex window",
         [] {
             return SharedVertices(200, [](b3d::Writer& w) {
                 for (int s = 0; s < 300; ++s) w.Begin("TRIS").Int(s % 2).Ints({0, 199, s % 198 + 1}).End();
             });
         },
         300, 60000},
        {"a skinned grid of 3721 vertices and 30 bones", [] { return b3d::SkinnedGrid(60, 30, 200); }, 1, 3721},
        {"30 materials over one 20,000-vertex block, 20 bones keyed at 301 frames",
         [] { return b3d::shapes::SkinnedLayout(20000, 30, true, 20, 300); }, 30, 599130},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const b3d::Writer w = c.write();
        const std::string file = Save("model.b3d", w);
        std::string error;
        {
            AllocationLimit watch;
            try {
                auto mesh = TModel::LoadAnimB3D(file, nullptr);
                ASSERT_TRUE(mesh);
                EXPECT_EQ(mesh->CountSurfaces(), c.surfaces);
                EXPECT_EQ(static_cast<int>(mesh->anim_surf_list.Count()), c.surfaces);
                EXPECT_EQ(mesh->CountVertices(), c.vertices);
            } catch (const KestrelError& e) {
                error = e.what();
            }
            EXPECT_LE(watch.PeakHeld(), LoadBudget::HeldLimit(w.bytes.size()));
        }
        EXPECT_EQ(error, c.surfaces == 0 ? "Invalid b3d file" : "");
        if (c.surfaces == 0) {
            EXPECT_EQ(CountEntities(), 0);
        }
        ResetWorld();
    }
}

// Smoothing needs scratch only while one surface is smoothed: files without normals whose many
// surfaces each span a large block load as the same files with normals do, smoothed as
// UpdateNormals smooths the loaded mesh.
TEST_F(ModelLowMemory, FilesWithoutNormalsLoadWithinTheirAllowance) {
    struct Case {
        const char* name;
        std::function<b3d::Writer()> write;
        int surfaces;
    };
    const Case cases[] = {
        {"35 materials spread over 20,000 vertices, 20 bones keyed at 301 frames",
         [] { return b3d::shapes::SkinnedLayout(20000, 35, true, 20, 300, false); }, 35},
        {"30 one-triangle surfaces of two brushes, each spanning 20,000 vertices",
         [] {
             b3d::Writer w;
             w.Header().Begin("BRUS").Int(0).Brush("a", 1, 0, 0, 1, 0, 1, 0, {}).Brush("b", 0, 1, 0, 1, 0, 1, 0, {});
             w.End().Node("m").Begin("MESH").Int(-1);
             b3d::shapes::GridVertices(w, 20000);
             for (int i = 0; i < 30; ++i) w.Begin("TRIS").Int(i % 2).Ints({0, 19999, 1 + 600 * i}).End();
             return w.End().End().End();
         },
         30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const b3d::Writer w = c.write();
        const std::string file = Save("model.b3d", w);
        std::shared_ptr<TMesh> mesh;
        {
            AllocationLimit watch;
            EXPECT_NO_THROW(mesh = TModel::LoadAnimB3D(file, nullptr));
            EXPECT_LE(watch.PeakHeld(), LoadBudget::HeldLimit(w.bytes.size()));
        }
        ASSERT_TRUE(mesh);
        ASSERT_EQ(mesh->CountSurfaces(), c.surfaces);
        auto normals = [&] {
            std::vector<float> all;
            for (const auto& s : *mesh->surf_list) all.insert(all.end(), s->vert_norm.begin(), s->vert_norm.end());
            return all;
        };
        const std::vector<float> loaded = normals();
        mesh->UpdateNormals();
        EXPECT_EQ(loaded, normals());
        EXPECT_NE(mesh->GetSurface(1)->VertexNZ(0), 0.0f);  // smoothed, not left as read
        mesh.reset();
        ResetWorld();
    }
}

// LoadMesh holds the model as read beside its merged copy, and LoadAnimSeq the model beside the
// key frames it adds to the target: neither holds more than twice what one load of the file
// may, LoadAnimSeq beside the old copy of the key array it moves while a target's table grows.
TEST_F(ModelLowMemory, LoadMeshAndLoadAnimSeqHoldAtMostTwiceALoad) {
    // 30 one-triangle surfaces of two brushes, each spanning all 65,536 vertices: no two merge.
    b3d::Writer wide;
    wide.Header().Begin("BRUS").Int(0).Brush("a", 1, 0, 0, 1, 0, 1, 0, {}).Brush("b", 0, 1, 0, 1, 0, 1, 0, {});
    wide.End().Node("m").Begin("MESH").Int(-1).Begin("VRTS").Ints({1, 0, 0});
    for (int i = 0; i < 65536; ++i) wide.Floats({float(i % 256), float(i / 256), 0, 0, 0, 1});
    wide.End();
    for (int i = 0; i < 30; ++i) wide.Begin("TRIS").Int(i % 2).Ints({0, 1, 65535}).End();
    wide.End().End().End();
    // 16 windows of 4,096 vertices alternating two brushes: they merge into two surfaces.
    const b3d::Writer windows = SharedVertices(65536, [](b3d::Writer& w) {
        for (int s = 0; s < 16; ++s) {
            w.Begin("TRIS").Int(s % 2);
            for (int k = s * 4096; k + 2 < (s + 1) * 4096; ++k) w.Ints({k, k + 1, k + 2});
            w.End();
        }
    });
    // A bone keyed at `frame` (at 900,000 its table is near a load's allowance) in a model of
    // `frames` frames.
    auto keyed = [](int frame, int frames = 1) {
        b3d::Writer w;
        w.Header().Node("m").Begin("MESH").Int(-1);
        b3d::shapes::GridVertices(w, 3);
        w.Begin("TRIS").Int(-1).Ints({0, 1, 2}).End().End().Anim(frames);
        w.Node("b").Begin("BONE").Int(0).Float(1).End().Begin("KEYS").Int(1).Int(frame).Floats({0, 0, 0});
        return w.End().End().End().End();
    };
    struct Case {
        const char* name;
        b3d::Writer file;
        // 0: LoadMesh; else LoadAnimSeq into a model of the same skeleton of this many frames,
        // its bone keyed at the last one.
        int target;
        int surfaces, vertices;
    };
    const Case cases[] = {
        {"LoadMesh: 30 surfaces of 65,536 vertices", wide, 0, 30, 30 * 65536},
        {"LoadMesh: 16 windows into two surfaces", windows, 0, 2, 65536},
        {"LoadAnimSeq: 900,000 frames", keyed(900000), 1, 1, 3},
        {"LoadAnimSeq: 900,000 frames after 900,000", keyed(900000, 900000), 900000, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = Save("model.b3d", c.file);
        std::shared_ptr<TMesh> mesh =
            c.target ? TModel::LoadAnimB3D(Save("target.b3d", keyed(c.target, c.target)), nullptr) : nullptr;
        // The old copy of one key array of the target's longest table.
        std::size_t moved = 0;
        if (mesh)
            for (const auto& bone : mesh->bones)
                if (bone && bone->keys) moved = std::max(moved, sizeof(float) * bone->keys->flags.size());
        {
            AllocationLimit watch;
            if (c.target) {
                ASSERT_TRUE(mesh);
                EXPECT_EQ(mesh->LoadAnimSeq(file), 1);
            } else {
                mesh = TMesh::LoadMesh(file, nullptr);
            }
            EXPECT_LE(watch.PeakHeld(), 2 * LoadBudget::HeldLimit(c.file.bytes.size()) + moved);
        }
        ASSERT_TRUE(mesh);
        EXPECT_EQ(mesh->CountSurfaces(), c.surfaces);
        EXPECT_EQ(mesh->CountVertices(), c.vertices);
        mesh.reset();
        ResetWorld();
    }
}

}  // namespace
