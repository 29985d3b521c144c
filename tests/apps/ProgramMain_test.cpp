#include "apps/ProgramMain.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>

#include "platform/system.h"

using namespace kestrel;

namespace {

// Whatever leaves a program's body becomes one line on the error stream and exit status 1;
// a body that returns keeps its own status and writes nothing.
TEST(ProgramMain, AnythingThrownBecomesOneLineAndStatusOne) {
    struct Case { const char* what; int (*body)(); int status; const char* line; };
    const Case cases[] = {
        {"returns", [] { return 3; }, 3, ""},
        {"runtime error", []() -> int { runtime_error("File not found"); }, 1, "File not found\n"},
        {"failed allocation", []() -> int { throw std::bad_alloc(); }, 1, "Out of memory\n"},
        {"standard exception", []() -> int { throw std::out_of_range("index 9"); }, 1, "index 9\n"},
        {"anything else", []() -> int { throw 42; }, 1, "Unknown error\n"},
    };
    for (const Case& c : cases) {
        std::FILE* errors = std::tmpfile();
        ASSERT_NE(errors, nullptr);
        EXPECT_EQ(ProgramMain(c.body, errors), c.status) << c.what;
        std::rewind(errors);
        char text[256] = {};
        const std::size_t n = std::fread(text, 1, sizeof text - 1, errors);
        std::fclose(errors);
        EXPECT_EQ(std::string(text, n), c.line) << c.what;
    }
}

}  // namespace
