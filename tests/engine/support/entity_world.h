#pragma once
// Test helper: leaves the engine's entity lists empty between tests.

#include <gtest/gtest.h>

#include "engine/Entity.h"
#include "engine/Global.h"

using namespace kestrel;

// Frees every listed entity and empties the entity lists on both sides of each test.
class EntityWorldTest : public ::testing::Test {
protected:
    static void ClearWorld() {
        for (const auto& e : TGlobal::world_entities.ToVector()) e->FreeEntity();
        TGlobal::world_entities.Clear();
        TGlobal::pickable_entities.Clear();
        for (auto& slot : TGlobal::collision_type_lists) slot.reset();
    }
    void SetUp() override { ClearWorld(); }
    void TearDown() override { ClearWorld(); }
};
