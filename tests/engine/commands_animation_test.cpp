/*
 * Checks that the animation commands forward to the entity's own animation members. They run on a
 * skinned mesh with one bone whose x position equals the frame on show. Player sets sequence 0 to
 * frames 0..20 and extracts sequence 1 as frames 10..20. Each row gets a fresh world and player
 * through RunRows. A null entity must give zero from every command.
 */
#include "engine/CommandsAnimation.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/Bone.h"
#include "engine/CommandsScene.h"
#include "engine/Global.h"
#include "engine/Mesh.h"
#include "support/command_rows.h"
#include "support/scene_world.h"
#include "support/skeleton.h"

using namespace kestrel;

namespace {

using AnimationCommands = SceneWorldTest;
using MeshPtr = std::shared_ptr<TMesh>;

// A skinned mesh of frames 0..20 whose bone's x is the frame, with sequence 1 = frames 10..20.
MeshPtr Player() {
    MeshPtr m = SkinnedMesh(1);
    auto bone = AddBone(*m, m, 20);
    // Keys at frames 0, 10 and 20 with x equal to the frame, so BoneX reads back the frame shown,
    // including in-between frames such as 15.
    for (int f : {0, 10, 20}) PositionKey(*bone, f, static_cast<float>(f), 0, 0);
    // Sequence 0 must end at frame 20 before ExtractAnimSeq cuts sequence 1 out of it.
    m->anim_seqs_last[0] = 20;
    m->ExtractAnimSeq(10, 20, 0);
    return m;
}

float BoneX(const MeshPtr& m) { return m->bones[0]->px; }

// Each row gets a fresh player.
TEST_F(AnimationCommands, ForwardToTheEntity) {
    const std::vector<Row<MeshPtr>> rows = {
        {"Animate", [](const MeshPtr& m) {
             EXPECT_EQ(Animate(m, 2, 0.5f, 1, 3), 0);
             EXPECT_EQ(m->anim_mode, 2);
             EXPECT_EQ(m->anim_speed, 0.5f);
             EXPECT_EQ(m->anim_seq, 1);
             EXPECT_EQ(m->anim_trans, 3);
             EXPECT_EQ(m->anim_update, 1);
             // The defaults are mode 1, speed 1, sequence 0 and transition 0.
             EXPECT_EQ(Animate(m), 0);  // loop sequence 0 at speed 1, no transition
             EXPECT_EQ(m->anim_mode, 1);
             EXPECT_EQ(m->anim_speed, 1.0f);
             EXPECT_EQ(m->anim_seq, 0);
             EXPECT_EQ(m->anim_trans, 0);
         }},
        {"Animating/AnimLength/AnimSeq/AnimTime", [](const MeshPtr& m) {
             EXPECT_EQ(Animating(m), 0);
             EXPECT_EQ(AnimLength(m), 20);
             m->Animate(1, 3, 1, 0);
             TGlobal::UpdateWorld(1);
             EXPECT_EQ(Animating(m), 1);
             EXPECT_EQ(AnimLength(m), 10);
             EXPECT_EQ(AnimSeq(m), 1);
             EXPECT_EQ(AnimTime(m), 3.0f);
             EXPECT_EQ(AnimTime(m), m->AnimTime());
         }},
        {"SetAnimTime", [](const MeshPtr& m) {
             // Sequence 1 starts at frame 10, so time 25 lands on frame 35. That frame wraps by
             // the sequence length of 10 to frame 15, which is time 5 within the sequence.
             EXPECT_EQ(SetAnimTime(m, 25, 1), 0);  // 35 wraps to 15
             EXPECT_EQ(AnimTime(m), 5.0f);
             EXPECT_NEAR(BoneX(m), 15, 1e-5);
             EXPECT_EQ(SetAnimTime(m, 7), 0);  // sequence 0
             EXPECT_EQ(AnimSeq(m), 0);
             EXPECT_NEAR(BoneX(m), 7, 1e-5);
         }},
        {"ExtractAnimSeq", [](const MeshPtr& m) {
             // Frames are counted from the start of sequence 1, so 0..5 means frames 10..15. The
             // result is the new sequence number, 2, and the next extract gets 3.
             EXPECT_EQ(ExtractAnimSeq(m, 0, 5, 1), 2);  // frames 10..15
             EXPECT_EQ(ExtractAnimSeq(m, 2, 4), 3);     // sequence 0: frames 2..4
             EXPECT_EQ(ExtractAnimSeq(m, 2, 4, 9), 0);  // no sequence 9
             m->Animate(1, 1, 2, 0);
             // Sequence 2 spans frames 10..15, a length of 5.
             EXPECT_EQ(AnimLength(m), 5);
             // Sequence 0 starts at frame 0, so its frames 2..4 stay at 2 for sequence 3.
             EXPECT_EQ(m->anim_seqs_first[3], 2);
         }},
    };
    RunRows<MeshPtr>(rows, [] {
        Empty();
        return Player();
    });
}

// The commands drive a whole play: a transition into a play-once sequence that then stops.
TEST_F(AnimationCommands, TransitionIntoPlayOnceThenStop) {
    MeshPtr m = Player();
    SetAnimTime(m, 4);
    // Mode 3 plays once at speed 5, starting sequence 1 with a transition of 2.
    Animate(m, 3, 5, 1, 2);  // one blend step, then frames 10, 15, 20 and stop
    std::vector<float> xs;
    std::vector<int> animating;
    for (int i = 0; i < 6; ++i) {
        UpdateWorld(1);
        xs.push_back(BoneX(m));
        animating.push_back(Animating(m));
    }
    // The fourth update reaches frame 20, the last of sequence 1. The play-once mode ends there,
    // so Animating turns 0 on that update and x holds 20 afterwards.
    EXPECT_EQ(xs, (std::vector<float>{10, 10, 15, 20, 20, 20}));
    EXPECT_EQ(animating, (std::vector<int>{1, 1, 1, 0, 0, 0}));
    // Once play stops, anim_update is cleared, so later updates leave the bone where it is.
    EXPECT_EQ(m->anim_update, 0);
}

TEST_F(AnimationCommands, NullEntityGivesZero) {
    const std::shared_ptr<TEntity> e;
    EXPECT_EQ(Animate(e, 1, 1, 0, 0), 0);
    EXPECT_EQ(Animating(e), 0);
    EXPECT_EQ(AnimLength(e), 0);
    EXPECT_EQ(AnimSeq(e), 0);
    EXPECT_EQ(AnimTime(e), 0.0f);
    EXPECT_EQ(SetAnimTime(e, 1, 0), 0);
    EXPECT_EQ(ExtractAnimSeq(e, 0, 1, 0), 0);
}

}  // namespace
