// Lights without GL: the eight GL lights handed out and given back, settings as stored.

#include <gtest/gtest.h>

#include <vector>

#include "engine/Global.h"
#include "engine/Light.h"
#include "engine/Pivot.h"
#include "support/render_world.h"

using namespace kestrel;

namespace {

using LightTest = SceneTest;

TEST_F(LightTest, EightLightsAtMostAndFreeingGivesOneBack) {
    std::vector<LightPtr> lights;
    for (int i = 0; i < 8; ++i) {
        // 1 + i % 3 cycles through types 1, 2 and 3 while all eight GL lights are taken.
        lights.push_back(TLight::CreateLight(1 + i % 3));
        ASSERT_TRUE(lights.back()) << "light " << i;
    }
    EXPECT_EQ(TLight::lights_in_use, 8);
    const std::size_t listed = TGlobal::world_entities.Count();
    // The ninth request gets null and is added to neither the entity list nor the light list.
    EXPECT_EQ(TLight::CreateLight(2), nullptr) << "the ninth";
    EXPECT_EQ(TGlobal::world_entities.Count(), listed) << "a refused light joins no list";
    EXPECT_EQ(TGlobal::world_lights.Count(), 8u);

    lights[3]->FreeEntity();
    EXPECT_EQ(TLight::lights_in_use, 7);
    EXPECT_FALSE(TGlobal::world_lights.Contains(lights[3].get()));
    lights[3]->FreeEntity();  // a second free gives nothing back again
    EXPECT_EQ(TLight::lights_in_use, 7);
    // The slot given back by the free is available to a new light.
    EXPECT_TRUE(TLight::CreateLight(3));
    EXPECT_EQ(TLight::lights_in_use, 8);
}

TEST_F(LightTest, CopiesTakeNoGlLightButGiveOneBack) {
    auto holder = TPivot::CreatePivot(nullptr);
    holder->PositionEntity(0, 10, 0, 0);
    auto light = TLight::CreateLight(3, holder);
    light->PositionEntity(1, 0, 0, 0);
    light->LightRange(50);
    light->LightColor(255, 51, 0);
    light->LightConeAngles(20, 90);
    // Stored values are derived: range 50 becomes 1/50 = 0.02, green 51/255 = 0.2, and cone angles
    // 20 and 90 are halved to 10 and 45.
    EXPECT_FLOAT_EQ(light->range, 0.02f);
    EXPECT_FLOAT_EQ(light->green, 0.2f);
    EXPECT_FLOAT_EQ(light->inner_ang, 10);
    EXPECT_FLOAT_EQ(light->outer_ang, 45);
    EXPECT_EQ(light->EntityClass(), "Light");

    auto copy = std::dynamic_pointer_cast<TLight>(light->CopyEntity(nullptr));
    ASSERT_TRUE(copy);
    // The copy is listed as a light (two in world_lights) but does not raise lights_in_use.
    EXPECT_EQ(TLight::lights_in_use, 1);
    EXPECT_EQ(TGlobal::world_lights.Count(), 2u);
    EXPECT_EQ(copy->light_type, 3);
    EXPECT_FLOAT_EQ(copy->range, 0.02f);
    EXPECT_FLOAT_EQ(copy->red, 1);
    EXPECT_FLOAT_EQ(copy->outer_ang, 45);
    // Unparented copy: placed by its local values.
    EXPECT_FLOAT_EQ(copy->EntityX(1), 1);
    EXPECT_FLOAT_EQ(copy->EntityY(1), 0);

    copy->FreeEntity();
    EXPECT_EQ(TLight::lights_in_use, 0) << "a copy still gives one back";
}

}  // namespace
