// The test support's watch of what the program allocates, as the low-memory tests read it.

#include "platform/support/allocation_limit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t kMiB = 1024 * 1024;

// Each watch counts malloc from its own making, whatever watches came before it: blocks made
// before it and still held are not its own. A block of 1 MiB made under each of a few watches
// in turn, all kept, is 1 MiB to each.
TEST(AllocationLimitLowMemory, EachWatchCountsMallocFromItsOwnMaking) {
    std::vector<void*> kept;
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        AllocationLimit watch;
        void* block = std::malloc(kMiB);
        ASSERT_TRUE(block);
        std::memset(block, 1, kMiB);
        kept.push_back(block);
        EXPECT_GE(watch.MallocHeld(), kMiB);
        EXPECT_LT(watch.MallocHeld(), kMiB + 64 * 1024);
        EXPECT_GE(watch.PeakMallocHeld(), kMiB);
        EXPECT_LT(watch.PeakMallocHeld(), kMiB + 64 * 1024);
    }
    for (void* block : kept) std::free(block);
}

}  // namespace
