#pragma once
// Test fixture: an empty engine world on both sides of each test.

#include <gtest/gtest.h>

#include "engine/Entity.h"
#include "engine/Global.h"
#include "world.h"

using namespace kestrel;

class EntityWorldTest : public ::testing::Test {
protected:
    void SetUp() override { ResetWorld(); }
    void TearDown() override { ResetWorld(); }
};
