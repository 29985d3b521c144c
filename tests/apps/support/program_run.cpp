/*
 * Starts a program in a child process with its stdout and stderr redirected into two non-blocking
 * pipes, and gathers their text into out_ and err_ while the parent polls. The constructor forks
 * and execs, and Pump reads whatever is ready. WaitForLines and WaitExit alternate Pump with a
 * non-blocking waitpid until their condition or deadline. Both set exited_ and status_ once the
 * child is reaped, so the destructor kills only a child still unreaped. Lines splits the gathered
 * stdout at newlines.
 */
#include "support/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

namespace {

using Clock = std::chrono::steady_clock;

// Converts fractional seconds to the steady clock's own duration, so After(0.5) is now plus 500
// ms.
Clock::time_point After(double seconds) {
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

}  // namespace

ProgramRun::ProgramRun(const std::filesystem::path& program, const std::filesystem::path& folder,
                       const std::string& asan_options, const std::vector<std::string>& args,
                       const std::vector<std::string>& unset) {
    int out[2], err[2];
    // On a pipe failure pid_ stays -1, so Started() is false and both waits return false at once.
    if (pipe2(out, O_CLOEXEC) != 0) return;
    if (pipe2(err, O_CLOEXEC) != 0) {
        close(out[0]);
        close(out[1]);
        return;
    }
    // The child gets the parent's ASAN_OPTIONS with the extra options after a colon: "a=1" plus
    // "b=2" gives "a=1:b=2". It is built before fork, so the child only calls setenv.
    std::string asan = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    if (!asan_options.empty()) asan += (asan.empty() ? "" : ":") + asan_options;
    const std::string exe = program.string(), dir = folder.string();
    // argv points into exe and args, which stay alive through execv; the const_cast is needed
    // because execv takes non-const char pointers.
    std::vector<char*> argv{const_cast<char*>(exe.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        // dup2 gives fds 1 and 2 without close-on-exec, so output reaches the pipes while the
        // O_CLOEXEC originals close at exec.
        dup2(out[1], 1);
        dup2(err[1], 2);
        // Exit code 126 marks a failed chdir and 127 a failed exec; WaitExit reports either in the
        // wait status.
        if (chdir(dir.c_str()) != 0) _exit(126);
        if (!asan.empty()) setenv("ASAN_OPTIONS", asan.c_str(), 1);
        for (const std::string& name : unset) unsetenv(name.c_str());
        execv(exe.c_str(), argv.data());
        _exit(127);
    }
    // The parent closes its write ends so reads see end of file once every writer in the child has
    // closed.
    close(out[1]);
    close(err[1]);
    out_fd_ = out[0];
    err_fd_ = err[0];
    // Non-blocking read ends let Pump drain a pipe until read returns -1 rather than blocking on
    // it.
    fcntl(out_fd_, F_SETFL, O_NONBLOCK);
    fcntl(err_fd_, F_SETFL, O_NONBLOCK);
}

ProgramRun::~ProgramRun() {
    if (pid_ > 0 && !exited_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (out_fd_ >= 0) close(out_fd_);
    if (err_fd_ >= 0) close(err_fd_);
}

void ProgramRun::Pump(int ms) {
    pollfd fds[2] = {{out_fd_, POLLIN, 0}, {err_fd_, POLLIN, 0}};
    // Nothing is read on a timeout or poll error; otherwise each pipe is drained in 4096-byte
    // chunks until read returns 0 or -1.
    if (poll(fds, 2, ms) <= 0) return;
    char buf[4096];
    for (int i = 0; i < 2; ++i) {
        if (fds[i].fd < 0) continue;
        std::string& text = i == 0 ? out_ : err_;
        for (;;) {
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) break;
            text.append(buf, static_cast<std::size_t>(n));
        }
    }
}

std::vector<std::string> ProgramRun::Lines() const {
    std::vector<std::string> lines;
    std::size_t start = 0;
    // For out_ "a\r\nb\nc" the lines are "a" and "b"; "c" is left out until its newline arrives.
    for (std::size_t nl; (nl = out_.find('\n', start)) != std::string::npos; start = nl + 1) {
        std::string line = out_.substr(start, nl - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool ProgramRun::WaitForLines(const std::function<bool(const std::string&)>& match, std::size_t count,
                              double seconds) {
    if (!Started()) return false;
    const auto deadline = After(seconds);
    for (;;) {
        // Matches are recounted over all lines on every pass, so count is a total, not a number of
        // new lines.
        std::size_t found = 0;
        for (const std::string& line : Lines())
            if (match(line)) ++found;
        if (found >= count) return true;
        if (Clock::now() >= deadline) return false;
        // Once the child is reaped, one last Pump(0) picks up buffered output before returning
        // false.
        if (!exited_ && waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
        if (exited_) {
            Pump(0);
            return false;
        }
        // The 50 ms wait bounds how late the deadline is noticed while the child is silent.
        Pump(50);
    }
}

bool ProgramRun::WaitExit(double seconds, int& status) {
    if (!Started()) return false;
    const auto deadline = After(seconds);
    while (!exited_) {
        if (waitpid(pid_, &status_, WNOHANG) == pid_) {
            exited_ = true;
            break;
        }
        if (Clock::now() >= deadline) return false;
        // Pumping while waiting keeps the pipes draining, so a child blocked on a full pipe can
        // still finish.
        Pump(5);
    }
    Pump(0);
    status = status_;
    return true;
}

long ProgramRun::ResidentKiB() const {
    // Scans /proc/<pid>/status token by token and skips each line whose first token is not
    // "VmRSS:". With pid -1 or a reaped child the file does not open, and the result is -1.
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = -1;
            status >> kib;
            return kib;
        }
        status.ignore(1 << 20, '\n');
    }
    return -1;
}
