#include "platform/system.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <system_error>

#include "platform/files.h"

namespace kestrel {

namespace {

std::function<void(const std::string&)>& log_hook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

// Room for a line debug_log_nothrow cannot build for memory, reserved when a hook is set.
constexpr std::size_t kKeptLineRoom = 512;

std::string& kept_line() {
    static std::string line;
    return line;
}

// head + tail in the kept room, allocating nothing: cut to the room, ending in "...", when longer.
const std::string& line_in_kept_room(std::string_view head, std::string_view tail) {
    std::string& line = kept_line();
    line.clear();
    const std::size_t whole = head.size() + tail.size();
    const std::size_t keep = whole <= line.capacity() ? whole : line.capacity() - 3;
    line.append(head.substr(0, keep));
    line.append(tail.substr(0, keep - line.size()));
    if (keep < whole) line.append("...");
    return line;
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

void debug_log_nothrow(std::string_view head, std::string_view tail) {
    const auto& hook = log_hook();
    if (!hook) return;  // nobody listens: nothing to build
    std::string built;
    const std::string* line = &built;
    try {
        built.reserve(head.size() + tail.size());
        built.append(head).append(tail);
    } catch (const std::bad_alloc&) {
        line = &line_in_kept_room(head, tail);
    }
    try {
        hook(*line);
    } catch (const std::bad_alloc&) {
        // The hook could not take it for memory either: the line is lost.
    }
}

void debug_log_set_hook(std::function<void(const std::string&)> hook) {
    if (hook) kept_line().reserve(kKeptLineRoom);
    log_hook() = std::move(hook);
}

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
