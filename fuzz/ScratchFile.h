#pragma once
// A fuzz target's scratch file: one per process, made on first use, removed at exit.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// The path of this process's scratch file under /tmp; aborts when none can be made.
inline const std::string& ScratchPath() {
    static const std::string path = [] {
        char name[] = "/tmp/kestrel-fuzz-XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) std::abort();
        close(fd);
        return std::string(name);
    }();
    // Registered once `path` is complete, so it runs before `path` is destroyed.
    static const bool removed_at_exit = std::atexit([] { std::remove(ScratchPath().c_str()); }) == 0;
    (void)removed_at_exit;
    return path;
}
