#pragma once
// Test helper: one reset of the whole engine world (inline: test programs of other
// subsystems and the benchmarks use it too).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Global.h"
#include "engine/Texture.h"
#include "engine/World.h"
#include "platform/graphics.h"

// Clears the world the way the engine does, through ClearWorld of entities and textures
// alone, and expects every list, table and counter of the world back at its start value
// (TWorld::Leftovers names the others): a part ClearWorld misses fails the test. Then puts
// back the settings a test may change: texture filters (the default ("", 9) while a window is
// open, none without one) and antialiasing (off).
inline void ResetWorld() {
    using namespace kestrel;
    TGlobal::ClearWorld(1, 1, 1);
    std::string left;
    for (const std::string& name : World().Leftovers()) left += " " + name;
    EXPECT_EQ(left, "") << "ClearWorld left these parts of the world behind";
    TTexture::ClearTextureFilters();
    if (graphics_has_context()) TTexture::TextureFilter("", TEX_COLOR | TEX_MIPMAPPED);
    TGlobal::AntiAlias(0);
    TGlobal::aa_pass = 0;
}
