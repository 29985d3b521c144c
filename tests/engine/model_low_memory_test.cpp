// What a model load holds at once.

#include <gtest/gtest.h>

#include <string>

#include "engine/Mesh.h"
#include "engine/Model.h"
#include "engine/support/model_world.h"
#include "platform/support/allocation_limit.h"

using namespace kestrel;

namespace {

constexpr std::size_t kKiB = 1024, kMiB = 1024 * 1024;

using ModelLowMemory = ModelWorldTest;

// The file is read into memory once and parsed there: its bytes are held once, not copied.
TEST_F(ModelLowMemory, TheFileIsHeldOnce) {
    // A megabyte under a tag the reader passes over, between the header and a triangle: the
    // file is nearly all the load holds.
    b3d::Writer pad;
    pad.Begin("PADS");
    pad.bytes.resize(pad.bytes.size() + kMiB, 0);
    pad.End();
    b3d::Writer w = b3d::Triangle();
    w.bytes.insert(w.bytes.begin() + 12, pad.bytes.begin(), pad.bytes.end());
    const std::string file = Save("padded.b3d", w);

    AllocationLimit watch;
    auto mesh = TModel::LoadAnimB3D(file, nullptr);
    ASSERT_TRUE(mesh);
    EXPECT_EQ(mesh->CountVertices(), 3);
    EXPECT_LT(watch.PeakHeld(), w.bytes.size() + 64 * kKiB);
}

}  // namespace
