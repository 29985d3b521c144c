#pragma once
// Runs a check in a child process with a time limit: for code that, when faulty, would block
// or run on forever and so take the test program with it.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

// True when `check` returns true in a forked child that ends within `seconds`; a child still
// running then is killed (false). The child leaves with _exit, skipping the leak check.
inline bool InChildWithin(double seconds, const std::function<bool()>& check) {
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) _exit(check() ? 0 : 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
