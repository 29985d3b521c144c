// The debug log of failure handlers when memory stays short.

#include "platform/system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

#include "platform/support/allocation_limit.h"

using namespace kestrel;

namespace {

// True when log(head, tail) throws std::bad_alloc with every allocation failing.
bool EscapesWhenEveryAllocationFails(const std::string& head, const std::string& tail) {
    AllocationFailure failure(1, AllocationFailure::Later::refused);
    try {
        debug_log_nothrow(head, tail);
    } catch (const std::bad_alloc&) {
        return true;
    }
    return false;
}

// With every allocation failing, debug_log_nothrow throws nothing: a line it cannot build
// reaches the hook from the room kept for it, whole up to 512 characters and cut to 512 with
// "..." beyond; a hook that itself runs out of memory loses the line.
TEST(SystemLowMemory, ALineThatCannotBeBuiltIsWrittenInKeptRoomWithoutThrowing) {
    char seen[1024] = {};
    std::size_t calls = 0;
    // Copies the line without allocating.
    debug_log_set_hook([&](const std::string& text) {
        ++calls;
        const std::size_t n = std::min(text.size(), sizeof seen - 1);
        std::memcpy(seen, text.data(), n);
        seen[n] = '\0';
    });
    const std::string head = "ERROR: Not enough memory for texture: ";
    const std::string shorter(300, 'a'), longer(600, 'b');
    struct Case {
        const std::string& tail;
        std::string line;
    };
    const Case cases[] = {
        {shorter, head + shorter},
        {longer, head + longer.substr(0, 512 - head.size() - 3) + "..."},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(EscapesWhenEveryAllocationFails(head, c.tail));
        EXPECT_EQ(std::string(seen), c.line);
    }
    EXPECT_EQ(calls, 2u);

    debug_log_set_hook([](const std::string& text) { std::string copy(text); });  // allocates
    EXPECT_FALSE(EscapesWhenEveryAllocationFails(head, longer));
    debug_log_set_hook(nullptr);
}

}  // namespace
