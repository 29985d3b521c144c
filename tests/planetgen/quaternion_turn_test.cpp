// Quaternion turning in single and double precision, and alignment to a direction.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/Pivot.h"
#include "engine/Quaternion.h"
#include "planetgen/AlignEntityToVector.h"
#include "planetgen/Quat.h"
#include "planetgen/QuaternionTurn.h"
#include "support/engine_world.h"

namespace {

using QuaternionTurnTest = EngineWorldTest;

struct Angles {
    float pitch, yaw, roll;
};

// Angles with pitch strictly inside -90..90, where the Euler form is unique.
const std::vector<Angles> kAngles = {
    {0, 0, 0}, {30, 0, 0}, {0, 45, 0}, {0, 0, 60}, {20, -130, 75}, {-80, 170, -10}, {45, 90, 179},
};

// The world direction of one of the entity's axes.
std::vector<float> Axis(const std::shared_ptr<TEntity>& e, float x, float y, float z) {
    // TFormVector turns the local axis into world space and leaves the result in the engine's
    // shared TFormed values, so they are read before the next transform.
    TEntity::TFormVector(x, y, z, e, nullptr);
    return {TEntity::TFormedX(), TEntity::TFormedY(), TEntity::TFormedZ()};
}

// Compares the three world axes rather than Euler angles, because different angle triples can
// describe one orientation.
void ExpectSameOrientation(const std::shared_ptr<TEntity>& a, const std::shared_ptr<TEntity>& b, const char* what) {
    for (const auto& axis : std::vector<std::vector<float>>{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}) {
        const auto u = Axis(a, axis[0], axis[1], axis[2]);
        const auto v = Axis(b, axis[0], axis[1], axis[2]);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(u[i], v[i], 1e-4) << what;
    }
}

TEST_F(QuaternionTurnTest, EulerRoundTripsInBothPrecisionsAndMatchesTheEngine) {
    for (const Angles& a : kAngles) {
        const auto q = EulerToQuaternion(a.pitch, a.yaw, a.roll);
        EXPECT_NEAR(q->w * q->w + q->x * q->x + q->y * q->y + q->z * q->z, 1.0f, 1e-6);
        float p = 99, y = 99, r = 99;
        // The return is 0 and all three angles are written; starting them at 99 makes an unwritten
        // output fail.
        EXPECT_EQ(QuaternionToEuler(q->x, q->y, q->z, q->w, p, y, r), 0);
        EXPECT_NEAR(p, a.pitch, 2e-3) << a.pitch << " " << a.yaw << " " << a.roll;
        EXPECT_NEAR(y, a.yaw, 2e-3) << a.pitch << " " << a.yaw << " " << a.roll;
        EXPECT_NEAR(r, a.roll, 2e-3) << a.pitch << " " << a.yaw << " " << a.roll;

        // The double form gives the same quaternion, and turns an entity as RotateEntity does.
        auto d = std::make_shared<TQuat>();
        QuatFromEuler(d, a.pitch, a.yaw, a.roll);
        EXPECT_NEAR(d->w, q->w, 1e-6);
        EXPECT_NEAR(d->x, q->x, 1e-6);
        EXPECT_NEAR(d->y, q->y, 1e-6);
        EXPECT_NEAR(d->z, q->z, 1e-6);
        auto turned = TPivot::CreatePivot(nullptr);
        // The pivot is turned first, so QuatToEntity has to replace the existing rotation, not add
        // to it.
        turned->RotateEntity(1, 2, 3, 0);
        QuatToEntity(d, turned, 0);
        auto rotated = TPivot::CreatePivot(nullptr);
        rotated->RotateEntity(a.pitch, a.yaw, a.roll, 0);
        ExpectSameOrientation(turned, rotated, "QuatToEntity");
    }

    // The identity.
    float p = 9, y = 9, r = 9;
    // The identity quaternion (w 1) gives all-zero angles.
    QuaternionToEuler(0, 0, 0, 1, p, y, r);
    EXPECT_EQ(p, 0.0f);
    EXPECT_EQ(y, 0.0f);
    EXPECT_EQ(r, 0.0f);  // -0 compares equal

    // Straight up or down, the yaw and the roll turn about the same axis: the double form
    // puts the whole turn in the roll.
    for (const Angles& a : std::vector<Angles>{{90, 0, 30}, {90, 40, 0}, {-90, 40, 30}}) {
        auto q = std::make_shared<TQuat>();
        QuatFromEuler(q, a.pitch, a.yaw, a.roll);
        auto turned = TPivot::CreatePivot(nullptr);
        QuatToEntity(q, turned, 0);
        // At pitch ±90 the yaw comes out as exactly 0, yet the world axes still match RotateEntity
        // with the yaw that was given.
        EXPECT_EQ(turned->EntityYaw(0), 0.0f);
        auto rotated = TPivot::CreatePivot(nullptr);
        rotated->RotateEntity(a.pitch, a.yaw, a.roll, 0);
        ExpectSameOrientation(turned, rotated, "pitch 90");
    }
}

TEST_F(QuaternionTurnTest, PitchSinesRoundedPastOneGiveNinetyNotNaN) {
    // 2 w y rounds above 1 for these unit-ish quaternions.
    const float w = 0.7071069f;
    // The float product passes 1, and a sine above 1 has no angle; the converter must clamp it so
    // the pitch is exactly 90 and the yaw and roll stay finite.
    ASSERT_GT(2.0f * w * w, 1.0f);
    float p = 0, y = 0, r = 0;
    QuaternionToEuler(0, w, 0, w, p, y, r);
    EXPECT_EQ(p, 90.0f);
    EXPECT_FALSE(std::isnan(y) || std::isnan(r));

    auto q = std::make_shared<TQuat>();
    q->w = q->y = 0.70710679;
    // The same rounding past 1, in the double form that QuatToEntity uses.
    ASSERT_GT(2.0 * q->w * q->y, 1.0);
    auto e = TPivot::CreatePivot(nullptr);
    QuatToEntity(q, e, 0);
    EXPECT_NEAR(e->EntityPitch(0), 90.0f, 1e-3);
    EXPECT_FALSE(std::isnan(e->EntityYaw(0)) || std::isnan(e->EntityRoll(0)));
}

TEST_F(QuaternionTurnTest, QuatToEntityAppliesZeroPitchAndWorldSpace) {
    auto q = std::make_shared<TQuat>();
    QuatFromEuler(q, 0, 45, 0);
    auto e = TPivot::CreatePivot(nullptr);
    e->RotateEntity(10, 20, 30, 0);
    QuatToEntity(q, e, 0);
    // The starting angles 10, 20, 30 are replaced entirely by the quaternion's 0, 45, 0.
    EXPECT_NEAR(e->EntityPitch(0), 0, 1e-4);
    EXPECT_NEAR(e->EntityYaw(0), 45, 1e-4);
    EXPECT_NEAR(e->EntityRoll(0), 0, 1e-4);

    // global 1 under a turned parent: the world orientation is q's.
    auto parent = TPivot::CreatePivot(nullptr);
    parent->RotateEntity(0, 30, 0, 0);
    auto child = TPivot::CreatePivot(parent);
    // With global 1 the quaternion sets the world orientation, so under the parent's yaw of 30 the
    // local yaw is 45 - 30 = 15.
    QuatToEntity(q, child, 1);
    EXPECT_NEAR(child->EntityYaw(1), 45, 1e-3);
    EXPECT_NEAR(child->EntityYaw(0), 15, 1e-3);
}

TEST_F(QuaternionTurnTest, ProductsFollowHamiltonInBothForms) {
    auto Q = [](float w, float x, float y, float z) {
        auto q = std::make_shared<TQuaternion>();
        q->w = w, q->x = x, q->y = y, q->z = z;
        return q;
    };
    // i j = k, j i = -k, i i = -1, and a general product.
    struct Case {
        std::shared_ptr<TQuaternion> a, b;
        float w, x, y, z;
    };
    // For the general case, w = 5 - 12 - 21 - 32 = -60, x = 6 + 10 + 24 - 28 = 12, y = 7 - 16 + 15
    // + 24 = 30 and z = 8 + 14 - 18 + 20 = 24.
    const std::vector<Case> cases = {
        {Q(0, 1, 0, 0), Q(0, 0, 1, 0), 0, 0, 0, 1},
        {Q(0, 0, 1, 0), Q(0, 1, 0, 0), 0, 0, 0, -1},
        {Q(0, 0, 1, 0), Q(0, 0, 0, 1), 0, 1, 0, 0},
        {Q(0, 1, 0, 0), Q(0, 1, 0, 0), -1, 0, 0, 0},
        {Q(1, 2, 3, 4), Q(5, 6, 7, 8), -60, 12, 30, 24},
    };
    for (const Case& c : cases) {
        const auto m = MultiplyQuaternion(c.a, c.b);
        EXPECT_FLOAT_EQ(m->w, c.w);
        EXPECT_FLOAT_EQ(m->x, c.x);
        EXPECT_FLOAT_EQ(m->y, c.y);
        EXPECT_FLOAT_EQ(m->z, c.z);

        // The eight-multiplication double form agrees, also written into its own operand.
        auto a = std::make_shared<TQuat>(), b = std::make_shared<TQuat>();
        a->w = c.a->w, a->x = c.a->x, a->y = c.a->y, a->z = c.a->z;
        b->w = c.b->w, b->x = c.b->x, b->y = c.b->y, b->z = c.b->z;
        // a is both the output and the first operand, so QuatMultiply must read every input
        // component before it writes any.
        QuatMultiply(a, a, b);
        EXPECT_NEAR(a->w, c.w, 1e-12);
        EXPECT_NEAR(a->x, c.x, 1e-12);
        EXPECT_NEAR(a->y, c.y, 1e-12);
        EXPECT_NEAR(a->z, c.z, 1e-12);
    }

    const auto n = Q(0, 3, 0, 4);
    // NormalizeQuaternion works in place and returns the same pointer: (0, 3, 0, 4) has length 5,
    // giving x 0.6 and z 0.8 with w still 0.
    EXPECT_EQ(NormalizeQuaternion(n), n);
    EXPECT_FLOAT_EQ(n->x, 0.6f);
    EXPECT_FLOAT_EQ(n->z, 0.8f);
    EXPECT_EQ(n->w, 0.0f);
}

TEST_F(QuaternionTurnTest, TurningComposesInTheEntitysOwnFrameOrAddsAngles) {
    const std::vector<std::pair<Angles, Angles>> cases = {
        {{0, 0, 0}, {0, 30, 0}},
        {{0, 90, 0}, {30, 0, 0}},
        {{20, -40, 10}, {15, 25, -35}},
        {{-60, 120, 45}, {0, 0, 90}},
    };
    for (const auto& [start, turn] : cases) {
        auto e = TPivot::CreatePivot(nullptr);
        e->RotateEntity(start.pitch, start.yaw, start.roll, 0);
        // Mode 0 turns in the entity's own frame, so the result equals a child turned by the same
        // angles under a parent at the starting orientation.
        TurnEntityQuaternion(e, turn.pitch, turn.yaw, turn.roll, 0);
        // The same turn made as a child's local rotation under the starting orientation.
        auto parent = TPivot::CreatePivot(nullptr);
        parent->RotateEntity(start.pitch, start.yaw, start.roll, 0);
        auto child = TPivot::CreatePivot(parent);
        child->RotateEntity(turn.pitch, turn.yaw, turn.roll, 0);
        ExpectSameOrientation(e, child, "mode 0");
    }

    // Mode 1 adds to the local angles; a zero turn changes nothing.
    auto e = TPivot::CreatePivot(nullptr);
    e->RotateEntity(10, 20, 30, 0);
    // Mode 1 adds to the local angles; here a zero turn leaves 10, 20, 30 exactly as they were.
    TurnEntityQuaternion(e, 0, 0, 0, 1);
    EXPECT_EQ(e->EntityPitch(0), 10.0f);
    EXPECT_EQ(e->EntityYaw(0), 20.0f);
    EXPECT_EQ(e->EntityRoll(0), 30.0f);
    // Mode 7 acts like mode 1 here. The sums are not wrapped: 20 + 200 = 220 and 30 - 300 = -270.
    TurnEntityQuaternion(e, 100, 200, -300, 7);
    EXPECT_FLOAT_EQ(e->EntityPitch(0), 110.0f);
    EXPECT_FLOAT_EQ(e->EntityYaw(0), 220.0f);
    EXPECT_FLOAT_EQ(e->EntityRoll(0), -270.0f);
}

TEST_F(QuaternionTurnTest, AlignmentPointsTheZAxisAlongTheVector) {
    const std::vector<std::vector<float>> directions = {
        {0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {1, 2, -3}, {-0.5f, -0.2f, 0.1f},
    };
    for (const auto& d : directions) {
        auto e = TPivot::CreatePivot(nullptr);
        // The entity starts turned, so the alignment cannot rely on it being unrotated.
        e->RotateEntity(33, 44, 55, 0);
        // Only the z axis is checked, and the roll about it is left free. The cases include
        // straight up and straight down, where the direction has no horizontal part.
        AlignEntityToVector(e, d[0], d[1], d[2]);
        const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const auto z = Axis(e, 0, 0, 1);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(z[i], d[i] / len, 1e-5) << d[0] << " " << d[1] << " " << d[2];
    }
}

}  // namespace
