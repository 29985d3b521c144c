#include "platform/system.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/files.h"

namespace kestrel {

namespace {

std::function<void(const std::string&)>& log_hook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

std::string& launch_dir() {
    static std::string dir;
    return dir;
}

}  // namespace

std::uint32_t time_millisecs() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(ms.count());
}

void console_print(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fwrite("\r\n", 1, 2, stdout);
    std::fflush(stdout);
}

void debug_log(const std::string& text) {
    if (log_hook()) log_hook()(text);
}

void debug_log_set_hook(std::function<void(const std::string&)> hook) { log_hook() = std::move(hook); }

void runtime_error(const std::string& message) { throw KestrelError(message); }

void app_end() {
    std::fflush(stdout);
    std::exit(0);
}

void gc_collect() {}

bool app_set_working_dir_to_program_dir() {
    launch_dir() = current_dir();
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec || !exe.has_parent_path()) return false;
    return change_dir(exe.parent_path().string());
}

const std::string& app_launch_dir() { return launch_dir(); }

}  // namespace kestrel
