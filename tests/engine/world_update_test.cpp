/*
 * Tests the world update on a SceneWorldTest fixture. The tests cover how UpdateWorld advances
 * mesh animation in each mode and through a transition, and that collisions are resolved in the
 * same update. They also cover what ClearWorld empties for entities and for textures, and that
 * freeing entities and textures grows linearly with their number. Player builds a mesh already set
 * to animate, so each case starts from known anim fields.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "engine/AnimationKeys.h"
#include "engine/Bone.h"
#include "engine/Brush.h"
#include "engine/CollisionPair.h"
#include "engine/Global.h"
#include "engine/Matrix.h"
#include "engine/Mesh.h"
#include "engine/Pick.h"
#include "engine/Pivot.h"
#include "engine/Surface.h"
#include "engine/Texture.h"
#include "engine/support/scene_world.h"

using namespace kestrel;

namespace {

using WorldUpdateTest = SceneWorldTest;

// A mesh playing frames first..last of sequence 0 from `time` in `mode` at `speed`.
std::shared_ptr<TMesh> Player(int first, int last, float time, int mode, float speed, int dir = 1) {
    auto m = TMesh::CreateMesh();
    // anim and anim_update are both set, so the next UpdateWorld moves the mesh, which has a
    // single sequence 0.
    m->anim = 1;
    m->anim_update = 1;
    m->anim_seqs_first = {first};
    m->anim_seqs_last = {last};
    m->anim_time = time;
    m->anim_mode = mode;
    m->anim_speed = speed;
    m->anim_dir = dir;
    return m;
}

TEST_F(WorldUpdateTest, ModeSequences) {
    struct Case {
        const char* what;
        std::shared_ptr<TMesh> (*make)();
        std::vector<float> times;  // anim_time after each update
        int mode_after, update_after;
    };
    // Loop wraps by the sequence length: 8 + 4 = 12 becomes 2, and 0 + 25 becomes 5. A one-frame
    // loop stays put. Play once clamps at last (8 + 4 stops at 10), then sets mode and anim_update
    // to 0. Mode 0 does not move, and mode -1 does not move but keeps anim_update at 1.
    const Case cases[] = {
        {"loop", [] { return Player(0, 10, 0, 1, 4); }, {4, 8, 2, 6}, 1, 1},
        {"loop step longer than the sequence", [] { return Player(0, 10, 0, 1, 25); }, {5, 0, 5}, 1, 1},
        {"loop of one frame", [] { return Player(3, 3, 3, 1, 2); }, {3, 3}, 1, 1},
        {"ping-pong turns at the end", [] { return Player(0, 10, 8, 2, 4); }, {4, 0, 0, 4}, 2, 1},
        {"ping-pong step longer than the sequence", [] { return Player(0, 10, 5, 2, 12); }, {5, 5}, 2, 1},
        {"play once", [] { return Player(0, 10, 4, 3, 4); }, {8, 10, 10, 10}, 0, 0},
        {"stopped", [] { return Player(0, 10, 4, 0, 4); }, {4, 4}, 0, 0},
        {"held by hand", [] { return Player(0, 10, 4, -1, 4); }, {4, 4}, -1, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        auto m = k.make();
        std::vector<float> times;
        for (std::size_t i = 0; i < k.times.size(); ++i) {
            // Each UpdateWorld(1) advances by anim_speed frames.
            TGlobal::UpdateWorld(1);
            times.push_back(m->anim_time);
        }
        EXPECT_EQ(times, k.times);
        EXPECT_EQ(m->anim_mode, k.mode_after);
        EXPECT_EQ(m->anim_update, k.update_after);
        // Freeing the mesh leaves only the next case's mesh animating.
        m->FreeEntity();
    }
}

TEST_F(WorldUpdateTest, TransitionBlendsThenPosesTheFirstFrame) {
    auto m = Player(2, 10, 0, 1, 1);
    auto b = std::make_shared<TBone>();
    b->AddParent(m);
    b->keys = std::make_shared<TAnimationKeys>();
    auto& keys = *b->keys;
    keys.frames = 10;
    // One flag per frame, 0 to 10; a 1 marks frames 2 and 10 as keys.
    keys.flags.assign(11, 0);
    for (auto* v : {&keys.px, &keys.py, &keys.pz, &keys.sx, &keys.sy, &keys.sz, &keys.qw, &keys.qx, &keys.qy, &keys.qz})
        v->assign(11, 0.0f);
    keys.flags[2] = 1;
    keys.px[2] = 6;
    keys.flags[10] = 1;
    keys.px[10] = 14;
    m->bones.push_back(b);
    // The bone starts at px 0 and is blended toward the frame 2 pose of 6, giving 2, 4, 6. Frame 3
    // then lies between the keys: 6 + (14 - 6) / 8 = 7.
    m->anim_trans = 4;  // blends over three updates: 1/3, 2/3, 1

    std::vector<float> xs, times;
    for (int i = 0; i < 5; ++i) {
        TGlobal::UpdateWorld(1);
        xs.push_back(b->px);
        times.push_back(m->anim_time);
    }
    const std::vector<float> want_x = {2, 4, 6, 6, 7};
    for (std::size_t i = 0; i < want_x.size(); ++i) EXPECT_NEAR(xs[i], want_x[i], 1e-5) << i;
    EXPECT_NEAR(times[0], 1.0f / 3, 1e-6);
    EXPECT_NEAR(times[1], 2.0f / 3, 1e-6);
    EXPECT_EQ(times[2], 2);  // the last blend step starts the sequence at its first frame
    EXPECT_EQ(times[3], 3);
    EXPECT_EQ(m->anim_trans, 0);
}

TEST_F(WorldUpdateTest, UpdateRunsCollisionsBeforeAnimation) {
    auto floor = Floor(0, 10);
    floor->EntityType(2, 0);
    TGlobal::Collisions(1, 2, 2, 2);
    auto p = Pivot(0, 3, 0);
    p->EntityType(1, 0);
    // The move from y 3 to y -3 passes through the floor. The same update must stop the pivot at
    // about 1.001 and record one collision.
    p->PositionEntity(0, -3, 0, 0);
    TGlobal::UpdateWorld(1);
    EXPECT_NEAR(p->EntityY(1), 1.001f, 1e-4);
    EXPECT_EQ(p->CountCollisions(), 1);
}

TEST_F(WorldUpdateTest, ClearWorldEntities) {
    auto parent = Pivot(0, 0, 0);
    auto child = TMesh::CreateMesh(parent);  // freed with its parent, before its own turn
    child->EntityPickMode(2, 0);
    child->EntityType(3, 0);
    auto mesh = Floor(0, 1);
    mesh->EntityPickMode(2, 0);
    TGlobal::Collisions(1, 3, 2, 2);
    // ClearWorld trims this to 10 empty slots, as the check below shows.
    TGlobal::batch_meshes.resize(15);
    // The pick sets results that ClearWorld then partly clears.
    EXPECT_EQ(TPick::LinePick(0, 5, 0, 0, -10, 0, 0), mesh);
    auto texture = std::make_shared<TTexture>();
    TGlobal::loaded_textures.AddLast(texture);

    // With the third argument 0, textures stay listed.
    TGlobal::ClearWorld(1, 1, 0);
    EXPECT_TRUE(TGlobal::world_entities.IsEmpty());
    EXPECT_TRUE(TGlobal::pickable_entities.IsEmpty());
    EXPECT_TRUE(TGlobal::collision_pairs.IsEmpty());
    const auto& type3 = TGlobal::collision_type_lists[3];
    EXPECT_TRUE(!type3 || type3->IsEmpty());
    EXPECT_EQ(TGlobal::batch_meshes, std::vector<std::shared_ptr<TBatchSpriteMesh>>(10));
    EXPECT_EQ(TPick::PickedEntity(), nullptr);
    EXPECT_EQ(TPick::PickedSurface(), nullptr);
    EXPECT_EQ(TPick::PickedTime(), 0.5f);  // the other values stay
    EXPECT_EQ(parent->mat, nullptr);
    EXPECT_EQ(child->mat, nullptr);
    EXPECT_EQ(TGlobal::loaded_textures.Count(), 1u);  // textures only on request
}

TEST_F(WorldUpdateTest, ClearWorldTexturesLeavesEntitiesWithoutThem) {
    // Only listed textures are freed, so references to `kept` must survive.
    auto kept = std::make_shared<TTexture>();  // not listed: not freed
    auto freed = std::make_shared<TTexture>();
    TGlobal::loaded_textures.AddLast(freed);
    auto mesh = Floor(0, 1);
    mesh->brush->tex[0] = freed;
    mesh->brush->tex[1] = kept;
    mesh->GetSurface(1)->brush->tex[2] = freed;

    TGlobal::ClearWorld(0, 0, 1);
    EXPECT_TRUE(TGlobal::loaded_textures.IsEmpty());
    EXPECT_EQ(TGlobal::world_entities.Count(), 1u);
    EXPECT_EQ(mesh->brush->tex[0], nullptr);
    EXPECT_EQ(mesh->brush->tex[1], kept);
    EXPECT_EQ(mesh->GetSurface(1)->brush->tex[2], nullptr);
}

// Freeing is linear in the number of objects freed: eight times the entities or textures
// take about eight times as long (a search of a whole list per object makes it 64 times and
// seconds). The fastest of three runs of each size, taken in turns; the half second of slack
// covers a loaded machine, on which the larger set also misses the caches more.
TEST_F(WorldUpdateTest, FreeingGrowsLinearly) {
    struct Case {
        const char* what;
        std::function<void(int)> make;  // n objects
        std::function<void()> free;
    };
    std::vector<std::shared_ptr<TEntity>> made;
    const Case cases[] = {
        {"ClearWorld of pivots", [](int n) { for (int i = 0; i < n; ++i) TPivot::CreatePivot(nullptr); },
         [] { TGlobal::ClearWorld(1, 0, 0); }},
        {"FreeEntity of each pivot, oldest first",
         [&made](int n) { for (int i = 0; i < n; ++i) made.push_back(TPivot::CreatePivot(nullptr)); },
         [&made] {
             for (const auto& e : made) e->FreeEntity();
             made.clear();
         }},
        {"FreeEntity of a parent of pickable children",
         [&made](int n) {
             auto parent = TPivot::CreatePivot(nullptr);
             made.push_back(parent);
             // The children are pickable, so freeing the parent must also drop each child from the
             // pickable list.
             for (int i = 0; i < n; ++i) TPivot::CreatePivot(parent)->EntityPickMode(1, 0);
         },
         [&made] {
             made.front()->FreeEntity();
             made.clear();
         }},
        {"ClearWorld of textures",
         [](int n) { for (int i = 0; i < n; ++i) TGlobal::loaded_textures.AddLast(std::make_shared<TTexture>()); },
         [] { TGlobal::ClearWorld(0, 0, 1); }},
        {"FreeTexture of each texture, oldest first",
         [](int n) { for (int i = 0; i < n; ++i) TGlobal::loaded_textures.AddLast(std::make_shared<TTexture>()); },
         [] { for (const auto& t : TGlobal::loaded_textures.ToVector()) t->FreeTexture(); }},
    };
    using Clock = std::chrono::steady_clock;
    constexpr int kSizes[2] = {5000, 40000};
    for (const Case& c : cases) {
        double best[2] = {1e9, 1e9};
        // Sizes alternate within each run so both see similar machine load, and the fastest run of
        // each is kept.
        for (int run = 0; run < 3; ++run) {
            for (int k = 0; k < 2; ++k) {
                c.make(kSizes[k]);
                const auto start = Clock::now();
                c.free();
                best[k] = std::min(best[k], std::chrono::duration<double>(Clock::now() - start).count());
                // Each free must leave both lists empty so that the next make starts from zero.
                EXPECT_TRUE(TGlobal::world_entities.IsEmpty() && TGlobal::loaded_textures.IsEmpty()) << c.what;
            }
        }
        // Linear growth gives a ratio of about 8; 12 times plus half a second leaves room for
        // noise, while a per-object search of the whole list would be near 64 times.
        EXPECT_LT(best[1], 12 * best[0] + 0.5)
            << c.what << ": " << best[0] << " s for " << kSizes[0] << ", " << best[1] << " s for " << kSizes[1];
    }
}

}  // namespace
