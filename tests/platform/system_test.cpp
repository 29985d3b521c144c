/*
 * Tests the platform system calls: console output, the debug-log hook, runtime_error and app_end,
 * the millisecond clock, and file and directory queries. FilesAndDirectories changes the process's
 * working directory and restores the starting one at its end.
 */
#include "platform/system.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/files.h"
#include "platform/support/temp_dir.h"

using namespace kestrel;

namespace {

TEST(System, ConsoleLogAndErrors) {
    testing::internal::CaptureStdout();
    console_print("12ms: Planet created");
    console_print("");
    // Each line ends with CR LF, and an empty message still gives a line end.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "12ms: Planet created\r\n\r\n");

    debug_log("nobody listens");  // no hook: nothing happens
    std::string seen;
    debug_log_set_hook([&](const std::string& t) { seen += t; });
    debug_log("ERROR: Cannot find texture: x.png");
    debug_log_set_hook(nullptr);
    debug_log("dropped");
    EXPECT_EQ(seen, "ERROR: Cannot find texture: x.png");

    try {
        runtime_error("Invalid b3d file");
        FAIL() << "runtime_error returned";
    } catch (const KestrelError& e) {
        EXPECT_STREQ(e.what(), "Invalid b3d file");
    }
    // EXPECT_EXIT runs app_end in a child process, which must exit with status 0. The empty
    // pattern matches any stderr.
    EXPECT_EXIT(app_end(), testing::ExitedWithCode(0), "");
}

TEST(System, MillisecondClockAdvances) {
    const std::uint32_t t0 = time_millisecs();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // Unsigned subtraction keeps the difference right even if the 32-bit counter wraps between the
    // two reads.
    const std::uint32_t dt = time_millisecs() - t0;
    EXPECT_GE(dt, 30u);
    EXPECT_LT(dt, 5000u);
}

TEST(System, FilesAndDirectories) {
    TempDir dir;
    const std::string start = current_dir();
    const std::string file = dir.Write("f.txt", {'x'});
    struct Case { std::string path; bool regular, exists; };
    const Case cases[] = {{file, true, true}, {dir.path(), false, true}, {dir.File("none"), false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(file_is_regular(c.path), c.regular) << c.path;
        EXPECT_EQ(file_exists(c.path), c.exists) << c.path;
    }
    // The expected directory is the symlink-resolved path.
    const std::string real = std::filesystem::canonical(dir.path()).string();
    ASSERT_TRUE(change_dir(dir.path()));
    EXPECT_EQ(current_dir(), real);
    EXPECT_TRUE(file_is_regular("f.txt"));
    EXPECT_FALSE(change_dir("none"));
    EXPECT_FALSE(change_dir(""));
    EXPECT_EQ(current_dir(), real);

    // The program directory becomes current; where we were is kept.
    ASSERT_TRUE(app_set_working_dir_to_program_dir());
    EXPECT_EQ(app_launch_dir(), real);
    // /proc/self/exe links to the running test binary, so its parent is the program directory.
    EXPECT_EQ(current_dir(), std::filesystem::read_symlink("/proc/self/exe").parent_path().string());
    ASSERT_TRUE(change_dir(start));
}

}  // namespace
