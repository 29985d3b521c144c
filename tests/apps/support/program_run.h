#pragma once
// A program started as a child process in a given folder, with its standard output and
// standard error collected as they arrive.

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class ProgramRun {
public:
    // Starts `program` with `args` and `folder` as its working directory. `asan_options`
    // (when not empty) is appended to ASAN_OPTIONS of the child only; the variables named in
    // `unset` are removed from the child's environment.
    ProgramRun(const std::filesystem::path& program, const std::filesystem::path& folder,
               const std::string& asan_options = "", const std::vector<std::string>& args = {},
               const std::vector<std::string>& unset = {});
    // Kills and reaps a child still running.
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    // Collects output until at least `count` stdout lines satisfy `match`, the child ends or
    // `seconds` pass; true when the lines arrived.
    bool WaitForLines(const std::function<bool(const std::string&)>& match, std::size_t count, double seconds);
    // Complete stdout lines so far (line ends removed) and the raw texts.
    std::vector<std::string> Lines() const;
    const std::string& Out() const { return out_; }
    const std::string& Err() const { return err_; }
    // Waits up to `seconds` for the child to end, collecting its output. True when it ended;
    // then `status` is its wait status.
    bool WaitExit(double seconds, int& status);
    // Resident memory of the running child in KiB (VmRSS), -1 when unreadable.
    long ResidentKiB() const;

private:
    // Reads what is available, waiting at most `ms` milliseconds for it.
    void Pump(int ms);

    pid_t pid_ = -1;
    int out_fd_ = -1;
    int err_fd_ = -1;
    bool exited_ = false;
    int status_ = 0;
    std::string out_;
    std::string err_;
};
