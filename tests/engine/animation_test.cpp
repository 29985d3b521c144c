/*
 * Tests the skeletal animation routines of TAnimation on meshes built by the SceneWorldTest
 * fixture with SkinnedMesh and AddBone. Keys are added with PositionKey and RotationKey, then
 * AnimateMesh, AnimateMesh2, VertexDeform or NormaliseWeights is called. Results are read back
 * from the bone fields (kx, px, kqw, mat2, tform_mat) or from the first animated surface's vertex
 * arrays. The tests cover sampling between keys inside a frame range, skipping of meshes and
 * bones, parent-to-child matrix chains feeding skinning, blending from the last pose, weighted
 * deformation and weight normalisation.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/Animation.h"
#include "engine/AnimationKeys.h"
#include "engine/Bone.h"
#include "engine/Matrix.h"
#include "engine/Mesh.h"
#include "engine/Surface.h"
#include "engine/support/scene_world.h"
#include "engine/support/skeleton.h"

using namespace kestrel;

namespace {

using AnimationTest = SceneWorldTest;

// Copies only the first 3 * no_verts floats, so spare storage past the live vertices never enters
// a comparison; two vertices give six values.
std::vector<float> Coords(const TSurface& s) {
    return std::vector<float>(s.vert_coords.begin(), s.vert_coords.begin() + 3 * s.no_verts);
}

TEST_F(AnimationTest, PositionBetweenKeys) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, float>> keys;  // frame, x
        float frame;
        int first, last;
        float want;
    };
    // The "wrap extrapolates" row shows that a frame inside the range but past the last key keeps
    // the slope (keys at 0 and 8, frame 9 gives 9), while "past last" clamps to the last key. With
    // "no key in range", the only key (frame 0) lies outside [3, 8], so the bone falls back to its
    // rest value n_px. In "only the keys of the range count", the range [2, 10] leaves just key
    // 10, which gives 10 at frame 5.
    const Case cases[] = {
        {"midpoint", {{0, 0}, {10, 10}}, 5, 0, 10, 5},
        {"on a key", {{0, 0}, {4, 2}, {10, 10}}, 4, 0, 10, 2},
        {"past last", {{0, 0}, {10, 10}}, 12.5f, 0, 10, 10},
        {"before first", {{0, 0}, {10, 10}}, -3, 0, 10, 0},
        {"single key", {{6, 3}}, 2, 0, 10, 3},
        {"wrap extrapolates", {{0, 0}, {8, 8}}, 9, 0, 10, 9},
        {"wrap before the first key", {{2, 2}, {8, 8}}, 1, 0, 10, 1},
        {"no key in range: rest", {{0, 4}}, 5, 3, 8, -7},
        {"range beyond the table clamped", {{0, 0}, {10, 10}}, 5, -5, 50, 5},
        {"frame beyond the table", {{0, 0}, {10, 10}}, 40, 0, 50, 10},
        {"NaN frame reads first", {{1, 1}, {10, 10}}, std::nanf(""), 1, 10, 1},
        {"only the keys of the range count", {{0, 0}, {10, 10}}, 5, 2, 10, 10},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Empty();
        auto m = SkinnedMesh(1);
        auto b = AddBone(*m, m, 10);
        // A rest value unlike any key value lets the "no key in range" case be told apart from a
        // sampled key.
        b->n_px = -7;
        for (const auto& [f, x] : k.keys) PositionKey(*b, f, x, 0, 0);
        TAnimation::AnimateMesh(m, k.frame, k.first, k.last);
        // The expected x is checked in the sampled key value, the bone position and the
        // translation row of tform_mat, so sampling must reach all three.
        EXPECT_NEAR(b->kx, k.want, 1e-5);
        EXPECT_NEAR(b->px, k.want, 1e-5);
        EXPECT_NEAR(b->tform_mat->grid[3][0], k.want, 1e-5);
        EXPECT_EQ(m->anim_render, 1);
    }
}

TEST_F(AnimationTest, RotationSlerpsAndScaleKeysChangeNothing) {
    auto m = SkinnedMesh(1);
    auto b = AddBone(*m, m, 10);
    // A unit quaternion stores half the angle, so 90 degrees about y is (w, y) = (cos pi/4, sin
    // pi/4).
    const float c = std::cos(0.25f * 3.14159265f), s = std::sin(0.25f * 3.14159265f);  // 90 degrees about y
    RotationKey(*b, 0, 1, 0, 0, 0);
    RotationKey(*b, 10, c, 0, s, 0);
    // A scale key (flag bit 2, scale 5 on every axis) sits at the sampled frame; the unit-length
    // check below shows that it leaves the matrix a pure rotation.
    b->keys->flags[5] |= 2;
    b->keys->sx[5] = b->keys->sy[5] = b->keys->sz[5] = 5;
    TAnimation::AnimateMesh(m, 5, 0, 10);
    // Frame 5 is halfway, so the slerp gives 45 degrees, whose quaternion uses pi/8: w is about
    // 0.924 and y about 0.383.
    const float c2 = std::cos(0.125f * 3.14159265f), s2 = std::sin(0.125f * 3.14159265f);
    EXPECT_NEAR(b->kqw, c2, 1e-4);
    EXPECT_NEAR(b->kqy, s2, 1e-4);
    // Only the size of the yaw is checked, not its sign.
    EXPECT_NEAR(std::fabs(b->EntityYaw(0)), 45, 1e-2);
    // A rotation only: every axis keeps unit length.
    for (int r = 0; r < 3; ++r)
        EXPECT_NEAR(std::hypot(b->mat2->grid[r][0], b->mat2->grid[r][1], b->mat2->grid[r][2]), 1, 1e-4);
}

// The bone list holds a bone with no key table, a freed bone, a live bone and a null entry, and
// AnimateMesh must step over the unusable ones.
TEST_F(AnimationTest, SkippedMeshesAndBones) {
    auto m = SkinnedMesh(1);
    auto keyless = AddBone(*m, m, 10);
    keyless->keys.reset();
    keyless->px = 42;
    auto freed = AddBone(*m, m, 10);
    PositionKey(*freed, 0, 3, 0, 0);
    freed->FreeEntity();
    auto live = AddBone(*m, m, 10);
    PositionKey(*live, 0, 3, 0, 0);
    m->bones.push_back(nullptr);

    // With anim 0 the mesh is left alone: no render flag and no key sampled on the live bone.
    m->anim = 0;
    TAnimation::AnimateMesh(m, 0, 0, 10);
    EXPECT_EQ(m->anim_render, 0);
    EXPECT_EQ(live->kx, 0);
    TAnimation::AnimateMesh(TPivot::CreatePivot(nullptr), 0, 0, 10);  // not a mesh: nothing

    m->anim = 1;
    TAnimation::AnimateMesh(m, 0, 0, 10);
    EXPECT_EQ(live->kx, 3);
    // The keyless bone keeps the position set by hand.
    EXPECT_EQ(keyless->px, 42);
}

TEST_F(AnimationTest, ChildBonesChainAndRestKeysGiveIdentitySkinning) {
    // Root bone at (1, 0, 0), child 2 above it; inverse bind matrices undo that rest pose, so
    // keys equal to the rest pose leave the vertices where they were.
    auto m = SkinnedMesh(2);
    auto root = AddBone(*m, m, 2);
    auto child = AddBone(*m, root, 2);
    PositionKey(*root, 0, 1, 0, 0);
    RotationKey(*root, 0, 1, 0, 0, 0);
    PositionKey(*child, 0, 0, 2, 0);
    RotationKey(*child, 0, 1, 0, 0, 0);
    // Each inverse bind matrix is the negated rest position in world space: the root sits at (1,
    // 0, 0) and the child at (1, 0, 0) + (0, 2, 0).
    root->inv_mat->Translate(-1, 0, 0);
    child->inv_mat->Translate(-1, -2, 0);
    auto a = m->anim_surf_list.First();
    // Bone numbers count from 1: vertex 0 follows the root and vertex 1 the child, each with full
    // weight.
    a->vert_bone1_no = {1, 2};
    a->vert_weight1 = {1, 1};
    m->PositionEntity(0, 0, 0, 0);
    TAnimation::AnimateMesh(m, 0, 0, 2);
    // The child's world matrix combines the root's x of 1 with its own y of 2.
    EXPECT_NEAR(child->mat2->grid[3][0], 1, 1e-6);
    EXPECT_NEAR(child->mat2->grid[3][1], 2, 1e-6);
    EXPECT_NEAR(child->EntityY(1), 2, 1e-6);
    // World matrix times inverse bind matrix cancels to identity for a rest pose.
    for (int r = 0; r < 4; ++r)
        for (int col = 0; col < 4; ++col) EXPECT_NEAR(child->tform_mat->grid[r][col], r == col ? 1 : 0, 1e-6);
    EXPECT_EQ(Coords(*a), (std::vector<float>{0, 0, 0, 1, 0, 0}));
    EXPECT_TRUE(a->reset_vbo & 1);

    // Moving the root's key moves both vertices by the same amount.
    PositionKey(*root, 0, 1, 5, 0);
    TAnimation::AnimateMesh(m, 0, 0, 2);
    // Indices 1 and 4 are the y coordinates of vertices 0 and 1.
    EXPECT_NEAR(a->vert_coords[1], 5, 1e-5);
    EXPECT_NEAR(a->vert_coords[4], 5, 1e-5);
}

TEST_F(AnimationTest, TransitionBlendsFromTheLastPose) {
    auto m = SkinnedMesh(1);
    auto b = AddBone(*m, m, 10);
    PositionKey(*b, 0, 0, 0, 0);
    PositionKey(*b, 10, 10, 0, 0);
    RotationKey(*b, 0, 1, 0, 0, 0);
    TAnimation::AnimateMesh(m, 0, 0, 10);
    // Added after the first pose is stored, so only AnimateMesh2 can see it.
    PositionKey(*b, 4, 4, 8, 0);  // the lowest key of [3, 10]
    for (float t : {0.0f, 0.5f, 1.0f}) {
        // t runs from 0 to 1 from the stored pose to the target key; at t = 0.5 the position is
        // (2, 4).
        TAnimation::AnimateMesh2(m, t, 3, 10);
        EXPECT_NEAR(b->px, 4 * t, 1e-5) << t;
        EXPECT_NEAR(b->py, 8 * t, 1e-5) << t;
        EXPECT_EQ(b->kx, 0);  // the starting pose stays
    }
}

TEST_F(AnimationTest, VertexDeformWeightsAndBoneNumbers) {
    auto m = SkinnedMesh(5);
    std::vector<std::shared_ptr<TBone>> bones;
    for (int i = 1; i <= 5; ++i) {
        bones.push_back(AddBone(*m, m, 0));
        bones.back()->tform_mat->LoadIdentity();
        bones.back()->tform_mat->Translate(0, static_cast<float>(10 * i), 0);  // bone i lifts by 10 i
    }
    auto a = m->anim_surf_list.First();
    // vertex: bones 1..4 and weights
    a->vert_bone1_no = {3, 0, 2, 9, 1};
    a->vert_bone2_no = {0, 0, 0, 2, 4};
    a->vert_bone3_no = {5, 0, 0, 0, 0};
    a->vert_weight1 = {1, 1, 0.5f, 1, 0.25f};
    a->vert_weight2 = {0, 0, 0, 0.5f, 0.75f};
    a->vert_weight3 = {1, 0, 0, 0, 0};
    a->vert_coords[4] = 77;  // vertex 1 has no bone: kept
    TAnimation::VertexDeform(*m);
    // Weights are not renormalised, so weight 0.5 halves x too. Vertex 0 shows that the third bone
    // has no effect when the second bone number is 0. Vertex 4 is 0.25 (4, 10, 0) + 0.75 (4, 40,
    // 0) = (4, 32.5, 0).
    EXPECT_EQ(Coords(*a), (std::vector<float>{0, 30, 0,          // bone 3 only
                                                  1, 77, 0,          // untouched
                                                  1, 10, 0,          // half of (2, 20, 0)
                                                  1.5f, 10, 0,       // bone 9 ignored, half of bone 2
                                                  4, 2.5f + 30, 0}));  // 0.25 bone 1 + 0.75 bone 4
}

TEST_F(AnimationTest, NormaliseWeightsOnlyOutsideTheTolerance) {
    auto m = SkinnedMesh(5);
    auto a = m->anim_surf_list.First();
    // Sums are 0.995, 1.005, 0.5, 0 and 4. The first two are within the tolerance and stay as they
    // are. 0.5 is scaled up to 1, the all-zero vertex stays zero, and 4 divides each weight,
    // giving 0.5 and 0.25.
    a->vert_weight1 = {0.995f, 1.005f, 0.25f, 0, 2};
    a->vert_weight2 = {0, 0, 0.25f, 0, 1};
    a->vert_weight3 = {0, 0, 0, 0, 1};
    TAnimation::NormaliseWeights(*m);
    const std::vector<float> want1 = {0.995f, 1.005f, 0.5f, 0, 0.5f};
    const std::vector<float> want2 = {0, 0, 0.5f, 0, 0.25f};
    for (std::size_t i = 0; i < want1.size(); ++i) {
        EXPECT_FLOAT_EQ(a->vert_weight1[i], want1[i]) << i;
        EXPECT_FLOAT_EQ(a->vert_weight2[i], want2[i]) << i;
    }
}

}  // namespace
