#pragma once
// Test fixture: an empty scene and a scratch working directory for model files.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "b3d_writer.h"
#include "engine/Global.h"
#include "platform/files.h"
#include "scene_world.h"

class ModelWorldTest : public SceneWorldTest {
protected:
    void SetUp() override {
        SceneWorldTest::SetUp();
        static std::atomic<int> serial{0};
        old_dir_ = kestrel::current_dir();
        dir_ = std::filesystem::temp_directory_path() /
               ("kestrel_model_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
        std::filesystem::create_directories(dir_);
        ASSERT_TRUE(kestrel::change_dir(dir_.string()));
    }
    void TearDown() override {
        SceneWorldTest::TearDown();
        kestrel::change_dir(old_dir_);
        std::filesystem::remove_all(dir_);
    }

    // Saves the file under the scratch directory (relative name, folders made) and returns
    // the name.
    static std::string Save(const std::string& name, const b3d::Writer& w) {
        const auto parent = std::filesystem::path(name).parent_path();
        if (!parent.empty()) std::filesystem::create_directories(parent);
        EXPECT_TRUE(w.Save(name)) << name;
        return name;
    }

    static int CountEntities() { return static_cast<int>(kestrel::TGlobal::world_entities.Count()); }

    std::string old_dir_;
    std::filesystem::path dir_;
};
