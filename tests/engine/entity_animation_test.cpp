// Animation control of an entity: sequences cut out, played, timed by hand and read back.

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/Bone.h"
#include "engine/Global.h"
#include "engine/Mesh.h"
#include "engine/Pivot.h"
#include "engine/support/scene_world.h"
#include "engine/support/skeleton.h"

using namespace kestrel;

namespace {

using EntityAnimationTest = SceneWorldTest;

// A skinned mesh of frames 0..20 (sequence 0) whose one bone's x is 100 at frame 0 and then
// frame - 10 from frame 10 on, with sequence 1 cut out as frames 10..20: within sequence 1 the
// bone's x is the frame into the sequence.
struct Rig {
    std::shared_ptr<TMesh> mesh;
    std::shared_ptr<TBone> bone;
};

Rig MakeRig() {
    Rig r{SkinnedMesh(1), nullptr};
    r.bone = AddBone(*r.mesh, r.mesh, 20);
    PositionKey(*r.bone, 0, 100, 0, 0);
    PositionKey(*r.bone, 10, 0, 0, 0);
    PositionKey(*r.bone, 20, 10, 0, 0);
    r.mesh->anim_seqs_last[0] = 20;
    EXPECT_EQ(r.mesh->ExtractAnimSeq(10, 20, 0), 1);
    return r;
}

// The animation fields that the operations write.
struct AnimState {
    int mode, seq, trans, update, no_seqs;
    float time, speed;
    std::vector<int> firsts, lasts;
    bool operator==(const AnimState&) const = default;
};

AnimState State(const TEntity& e) {
    return {e.anim_mode, e.anim_seq, e.anim_trans, e.anim_update, e.no_seqs,
            e.anim_time, e.anim_speed, e.anim_seqs_first, e.anim_seqs_last};
}

TEST_F(EntityAnimationTest, ExtractCountsFromTheStartOfItsSequence) {
    auto e = TPivot::CreatePivot(nullptr);
    EXPECT_EQ(e->ExtractAnimSeq(10, 20, 0), 1);
    EXPECT_EQ(e->ExtractAnimSeq(0, 5, 1), 2);  // frames 10..15
    EXPECT_EQ(e->ExtractAnimSeq(3, 4, 0), 3);  // sequence 0 counts from frame 0
    EXPECT_EQ(e->no_seqs, 3);
    EXPECT_EQ(e->anim_seqs_first, (std::vector<int>{0, 10, 10, 3}));
    EXPECT_EQ(e->anim_seqs_last, (std::vector<int>{0, 20, 15, 4}));

    // Frame numbers far out are held to the int range.
    EXPECT_EQ(e->ExtractAnimSeq(INT_MAX, INT_MIN, 1), 4);
    EXPECT_EQ(e->anim_seqs_first[4], INT_MAX);
    EXPECT_EQ(e->anim_seqs_last[4], INT_MIN + 10);
    e->Animate(1, 1, 4, 0);
    EXPECT_EQ(e->AnimLength(), INT_MIN);  // INT_MIN + 10 - INT_MAX, held
}

TEST_F(EntityAnimationTest, SetAnimTimeWrapsIntoTheSequenceAndHoldsThePose) {
    struct Case {
        const char* what;
        float time;
        int seq;
        float frame;  // anim_time afterwards; the bone is posed there (clamped to the sequence)
    };
    const Case cases[] = {
        {"inside", 4.5f, 1, 14.5f},
        {"one length past the end", 15, 1, 15},
        {"two lengths past the end", 25, 1, 15},
        {"on the last frame", 10, 1, 20},
        {"a whole number of lengths past: the last frame", 20, 1, 20},
        {"before the start", -3, 1, 17},
        {"a whole number of lengths before: the first frame", -10, 1, 10},
        {"sequence 0", 35, 0, 15},
        {"infinite: the first frame", std::numeric_limits<float>::infinity(), 1, 10},
        {"NaN: the first frame", std::nanf(""), 1, 10},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Empty();
        Rig r = MakeRig();
        r.mesh->Animate(1, 1, 1, 0);
        EXPECT_EQ(r.mesh->SetAnimTime(k.time, k.seq), 0);
        EXPECT_EQ(r.mesh->anim_time, k.frame);
        EXPECT_EQ(r.mesh->anim_mode, -1);
        EXPECT_EQ(r.mesh->anim_update, 0);
        EXPECT_EQ(r.mesh->anim_speed, 0.0f);
        EXPECT_EQ(r.mesh->anim_seq, k.seq);
        EXPECT_EQ(r.mesh->AnimSeq(), k.seq);
        EXPECT_EQ(r.mesh->Animating(), 0);
        EXPECT_EQ(r.mesh->AnimTime(), k.frame - static_cast<float>(r.mesh->anim_seqs_first[k.seq]));
        const float want_x = k.frame < 10 ? 100 - 10 * k.frame : k.frame - 10;
        EXPECT_NEAR(r.bone->px, want_x, 1e-4);
        EXPECT_EQ(r.mesh->anim_render, 1);
        // The world update leaves a pose set by hand alone.
        TGlobal::UpdateWorld(1);
        EXPECT_NEAR(r.bone->px, want_x, 1e-4);
        EXPECT_EQ(r.mesh->anim_time, k.frame);
    }
}

// Times far beyond a sequence wrap in one step (one subtraction at a time would never end once
// the length is below the float spacing there) and land inside the sequence.
TEST_F(EntityAnimationTest, SetAnimTimeOfHugeTimesEnds) {
    for (const float time : {1.0e9f, 1073741824.0f, -3.0e12f, std::numeric_limits<float>::max()}) {
        SCOPED_TRACE(time);
        Rig r = MakeRig();
        r.mesh->SetAnimTime(time, 1);
        EXPECT_GE(r.mesh->anim_time, 10.0f);
        EXPECT_LE(r.mesh->anim_time, 20.0f);
        EXPECT_NEAR(r.bone->px, r.mesh->anim_time - 10, 1e-3);
    }
    // 2^30 + 10 is 2^30 in float, which is 4 past a multiple of the length 10.
    Rig r = MakeRig();
    r.mesh->SetAnimTime(1073741824.0f, 1);
    EXPECT_EQ(r.mesh->anim_time, 14.0f);
}

// A sequence of no length is not wrapped: the time is kept and the pose is its only frame.
TEST_F(EntityAnimationTest, SetAnimTimeOnASequenceOfOneFrame) {
    Rig r = MakeRig();
    const int seq = r.mesh->ExtractAnimSeq(10, 10, 1);  // frame 20 alone
    r.mesh->SetAnimTime(3, seq);
    EXPECT_EQ(r.mesh->anim_time, 23.0f);
    EXPECT_EQ(r.mesh->AnimTime(), 3.0f);
    EXPECT_EQ(r.mesh->AnimLength(), 0);
    EXPECT_NEAR(r.bone->px, 10, 1e-5);
}

TEST_F(EntityAnimationTest, ModesPlayTheSequenceThroughTheWorldUpdate) {
    struct Case {
        const char* what;
        int mode;
        float speed;
        int updates;
        std::vector<float> xs;  // bone x posed by each update
        float anim_time;        // AnimTime afterwards
        int animating, update;
    };
    const Case cases[] = {
        {"loop wraps to the sequence's own first frame", 1, 4, 4, {0, 4, 8, 2}, 6, 1, 1},
        {"ping-pong turns at the last frame", 2, 4, 4, {0, 4, 8, 4}, 0, 1, 1},
        {"once stops on the last frame", 3, 4, 4, {0, 4, 8, 10}, 0, 0, 0},
        {"stop poses the first frame once", 0, 4, 2, {0, 0}, 0, 0, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Empty();
        Rig r = MakeRig();
        EXPECT_EQ(r.mesh->Animate(k.mode, k.speed, 1, 0), 0);
        EXPECT_EQ(r.mesh->anim_time, 10.0f);
        EXPECT_EQ(r.mesh->anim_update, 1);
        EXPECT_EQ(r.mesh->AnimSeq(), 1);
        EXPECT_EQ(r.mesh->AnimLength(), 10);
        EXPECT_EQ(r.mesh->Animating(), k.mode > 0 ? 1 : 0);
        std::vector<float> xs;
        for (int i = 0; i < k.updates; ++i) {
            TGlobal::UpdateWorld(1);
            xs.push_back(r.bone->px);
        }
        EXPECT_EQ(xs, k.xs);
        EXPECT_EQ(r.mesh->AnimTime(), k.anim_time);
        EXPECT_EQ(r.mesh->Animating(), k.animating);
        EXPECT_EQ(r.mesh->anim_update, k.update);
    }
}

TEST_F(EntityAnimationTest, TransitionBlendsFromTheHeldPoseIntoTheSequence) {
    Rig r = MakeRig();
    r.mesh->SetAnimTime(0, 0);  // frame 0: x = 100
    ASSERT_NEAR(r.bone->px, 100, 1e-5);
    EXPECT_EQ(r.mesh->Animate(1, 1, 1, 4), 0);
    EXPECT_EQ(r.mesh->anim_time, 0.0f);  // the blend factor starts at 0
    EXPECT_EQ(r.mesh->Animating(), 1);
    EXPECT_EQ(r.mesh->AnimTime(), 0.0f);

    // Three blend steps toward the sequence's first key (x = 0), then the sequence plays from
    // its first frame.
    const std::vector<float> want_x = {200.0f / 3, 100.0f / 3, 0, 0, 1, 2};
    const std::vector<float> want_anim_time = {0, 0, 0, 1, 2, 3};
    for (std::size_t i = 0; i < want_x.size(); ++i) {
        SCOPED_TRACE(i);
        TGlobal::UpdateWorld(1);
        EXPECT_NEAR(r.bone->px, want_x[i], 1e-4);
        EXPECT_EQ(r.mesh->AnimTime(), want_anim_time[i]);
        EXPECT_EQ(r.mesh->Animating(), 1);
    }
    EXPECT_EQ(r.mesh->anim_trans, 0);
}

TEST_F(EntityAnimationTest, SequencesTheEntityDoesNotHaveAreIgnored) {
    Rig r = MakeRig();
    r.mesh->Animate(2, 3, 1, 0);
    TGlobal::UpdateWorld(1);
    const float x = r.bone->px;
    const AnimState before = State(*r.mesh);
    for (const int seq : {2, -1, 99, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(seq);
        EXPECT_EQ(r.mesh->Animate(1, 1, seq, 0), 0);
        EXPECT_EQ(r.mesh->SetAnimTime(5, seq), 0);
        EXPECT_EQ(r.mesh->ExtractAnimSeq(0, 1, seq), 0);
        EXPECT_TRUE(State(*r.mesh) == before);
        EXPECT_EQ(r.bone->px, x);
    }
    // A sequence count beyond the sequence tables counts only what the tables hold.
    r.mesh->no_seqs = 3;
    EXPECT_EQ(r.mesh->Animate(1, 1, 3, 0), 0);
    EXPECT_EQ(r.mesh->anim_seq, 1);
    r.mesh->anim_seq = 3;
    EXPECT_EQ(r.mesh->AnimLength(), 0);
    EXPECT_EQ(r.mesh->AnimTime(), 0.0f);
}

// A copy carries the sequences; the copy plays on its own.
TEST_F(EntityAnimationTest, ACopyPlaysItsOwnSequences) {
    Rig r = MakeRig();
    r.mesh->Animate(1, 2, 1, 0);
    auto copy = std::dynamic_pointer_cast<TMesh>(r.mesh->CopyEntity(nullptr));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->ExtractAnimSeq(1, 2, 1), 2);
    EXPECT_EQ(r.mesh->no_seqs, 1);
    copy->Animate(3, 1, 2, 0);
    EXPECT_EQ(copy->AnimLength(), 1);
    EXPECT_EQ(r.mesh->AnimLength(), 10);
    EXPECT_EQ(r.mesh->anim_mode, 1);
}

}  // namespace
