#pragma once
// Test fixture: the engine's entity lists and texture list emptied around each test. The
// texture filters are left as they are (a window's default filter stays).

#include <gtest/gtest.h>

#include "engine/Entity.h"
#include "engine/Global.h"
#include "engine/Texture.h"

using namespace kestrel;

class EngineWorldTest : public ::testing::Test {
protected:
    static void ClearWorld() {
        for (const auto& e : TGlobal::world_entities.ToVector()) e->FreeEntity();
        for (const auto& t : TGlobal::loaded_textures.ToVector()) t->FreeTexture();
        TGlobal::world_entities.Clear();
        TGlobal::world_cameras.Clear();
        TGlobal::world_lights.Clear();
        TGlobal::pickable_entities.Clear();
        for (auto& slot : TGlobal::collision_type_lists) slot.reset();
    }
    void SetUp() override { ClearWorld(); }
    void TearDown() override { ClearWorld(); }
};
