#pragma once
// Clock, console, debug log, errors and program lifetime.

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kestrel {

// Milliseconds of a monotonic clock; wraps at 2^32 (differences stay right in uint32).
std::uint32_t time_millisecs();

// Writes text, then CR LF, to standard output and flushes.
void console_print(const std::string& text);

// Debug-log sink: passes the text to the hook, or does nothing when no hook is set.
void debug_log(const std::string& text);
// debug_log for failure handlers, which must not throw: the line is head followed by tail,
// built only when a hook is set. When memory is too short to build it, it is written into
// room kept since the hook was set (a line over 512 characters is cut to 512, the last three
// "..."); a hook that throws std::bad_alloc loses the line.
void debug_log_nothrow(std::string_view head, std::string_view tail = {});
// Sets the hook (an empty function removes it).
void debug_log_set_hook(std::function<void(const std::string&)> hook);

// The error raised by runtime_error; a program's main catches it and prints what() on
// standard error.
class KestrelError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raises KestrelError with the message: unrecoverable input ends the program.
[[noreturn]] void runtime_error(const std::string& message);

// Ends the program with exit code 0 (standard output is flushed).
[[noreturn]] void app_end();

// The collector pass: nothing to do, objects are reference counted.
void gc_collect();

// Records the current directory as the launch directory, then makes the directory of the
// running executable (/proc/self/exe) current. False when either step fails.
bool app_set_working_dir_to_program_dir();
// The directory recorded by app_set_working_dir_to_program_dir ("" before it has run).
const std::string& app_launch_dir();

}  // namespace kestrel
