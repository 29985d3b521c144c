/*
 * Wraps POSIX calls for the current directory, tests on paths, file identity and reading files.
 * Both file_open_read and file_read_whole go through open_regular, which opens without blocking
 * and only then checks the file's type with fstat. file_open_read then clears O_NONBLOCK, while
 * file_read_whole keeps it and reads straight into one buffer.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <vector>

namespace kestrel {

std::string current_dir() {
    std::vector<char> buf(256);
    // getcwd fails with ERANGE while the buffer is too short, so the buffer doubles (256, 512,
    // 1024...) until the path fits; any other error gives "".
    while (!getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE) return std::string();
        buf.resize(buf.size() * 2);
    }
    return std::string(buf.data());
}

bool change_dir(const std::string& path) { return !path.empty() && chdir(path.c_str()) == 0; }

bool file_is_regular(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool file_exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

bool file_id(const std::string& path, FileId& id) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) return false;  // nothing there
    id.device = static_cast<std::uint64_t>(st.st_dev);
    id.inode = static_cast<std::uint64_t>(st.st_ino);
    return true;
}

namespace {

// file_open_read without its last step: the descriptor keeps O_NONBLOCK, which regular files
// ignore.
int open_regular(const std::string& path, std::int64_t* size) {
    // Without O_NONBLOCK, opening a FIFO waits for a writer before any type check can run.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // If fstat itself failed, st stays zeroed, S_ISDIR is false and the reason is EINVAL.
        const int reason = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        close(fd);
        errno = reason;
        return -1;
    }
    if (size) *size = static_cast<std::int64_t>(st.st_size);
    return fd;
}

}  // namespace

int file_open_read(const std::string& path, std::int64_t* size) {
    const int fd = open_regular(path, size);
    if (fd < 0) return -1;
    // Cleared so that reads behave as on any other descriptor.
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

FileRead file_read_whole(const std::string& path, std::int64_t max_bytes, FileBytes& out) {
    out = FileBytes{};
    std::int64_t length = 0;
    const int fd = open_regular(path, &length);  // two calls fewer than file_open_read
    if (fd < 0) return FileRead::cannot_open;
    FileRead result = FileRead::ok;
    const auto size = static_cast<std::size_t>(length);
    std::unique_ptr<std::uint8_t[]> data;
    // The size is checked before anything is allocated, so an oversized file never reaches new.
    if (length > max_bytes) {
        result = FileRead::too_large;
    } else if (size > 0 && !(data = std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[size]))) {
        result = FileRead::no_memory;
    } else {
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = read(fd, data.get() + done, size - done);
            // A read interrupted by a signal is retried with the same range.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;  // an error, or the file shrank
            done += static_cast<std::size_t>(n);
        }
        if (done < size) result = FileRead::failed;
    }
    close(fd);
    // On any other result out keeps the empty FileBytes set on entry.
    if (result == FileRead::ok) out = FileBytes{std::move(data), size};
    return result;
}

}  // namespace kestrel
