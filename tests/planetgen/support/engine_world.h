#pragma once
// Test fixture: the engine's world emptied around each test, through the engine's own clear.

#include <gtest/gtest.h>

#include "engine/Entity.h"
#include "engine/Global.h"
#include "engine/Texture.h"
#include "engine/support/world.h"

using namespace kestrel;

class EngineWorldTest : public ::testing::Test {
protected:
    static void ClearWorld() { ResetWorld(); }
    void SetUp() override { ClearWorld(); }
    void TearDown() override { ClearWorld(); }
};
