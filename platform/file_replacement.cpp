#include "platform/file_replacement.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace kestrel {

namespace {

// ".<name>.XXXXXX" beside the file, with the X's for mkostemp or for a caller to fill.
std::string HiddenPattern(const std::string& dir, const std::string& name) {
    return dir + "/." + name + ".XXXXXX";
}

// Fills the trailing X's of a pattern with letters and digits.
void FillPattern(std::string& pattern) {
    static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static unsigned long state =
        static_cast<unsigned long>(std::time(nullptr)) ^ (static_cast<unsigned long>(getpid()) << 16);
    for (std::size_t i = pattern.size() - 6; i < pattern.size(); ++i) {
        state = state * 6364136223846793005ul + 1442695040888963407ul;
        pattern[i] = kChars[(state >> 33) % (sizeof kChars - 1)];
    }
}

// Holds back every signal that can be held for its lifetime.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t all;
        sigfillset(&all);
        sigprocmask(SIG_BLOCK, &all, &old_);
    }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

private:
    sigset_t old_;
};

}  // namespace

FileReplacement::FileReplacement(const std::string& path) : path_(path) {
    if (path.empty()) {
        errno = ENOENT;
        return;
    }
    const std::size_t slash = path.rfind('/');
    dir_ = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    name_ = slash == std::string::npos ? path : path.substr(slash + 1);
    struct stat st {};
    bool keep_mode = false;
    if (lstat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            return;
        }
        if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {  // a FIFO, device or socket
            errno = EEXIST;
            return;
        }
        keep_mode = S_ISREG(st.st_mode);
    }
    int fd = open(dir_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
        // No unnamed files here: a hidden name, with the mode a new file would get.
        std::string pattern = HiddenPattern(dir_, name_);
        fd = mkostemp(pattern.data(), O_CLOEXEC);
        if (fd < 0) return;
        hidden_ = pattern;
        const mode_t mask = umask(0);
        umask(mask);
        if (!keep_mode) fchmod(fd, 0666 & ~mask);
    }
    if (fd < 0) return;
    if (keep_mode) fchmod(fd, st.st_mode & 07777);
    file_ = fdopen(fd, "wb");
    if (!file_) {
        const int reason = errno;
        close(fd);
        if (!hidden_.empty()) unlink(hidden_.c_str());
        hidden_.clear();
        errno = reason;
    }
}

FileReplacement::~FileReplacement() {
    const int reason = errno;
    Discard();
    errno = reason;
}

void FileReplacement::Discard() {
    if (file_) std::fclose(file_);
    file_ = nullptr;
    if (!hidden_.empty()) unlink(hidden_.c_str());
    hidden_.clear();
}

bool FileReplacement::Commit() {
    if (!file_) return false;
    if (std::fflush(file_) != 0 || std::ferror(file_) || fsync(fileno(file_)) != 0) {
        const int reason = errno != 0 ? errno : EIO;
        Discard();
        errno = reason;
        return false;
    }
    bool ok = true;
    int reason = 0;
    {
        // Naming the new file and renaming it go through uninterrupted: a signal that would
        // end the process waits until the file is in place or gone.
        SignalsHeld held;
        if (hidden_.empty()) {
            const std::string proc = "/proc/self/fd/" + std::to_string(fileno(file_));
            std::string name;
            for (int attempt = 0; attempt < 100; ++attempt) {
                name = HiddenPattern(dir_, name_);
                FillPattern(name);
                if (linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                    hidden_ = name;
                    break;
                }
                if (errno != EEXIST) break;
            }
            if (hidden_.empty()) {
                ok = false;
                reason = errno;
            }
        }
        if (ok && std::rename(hidden_.c_str(), path_.c_str()) != 0) {
            ok = false;
            reason = errno;
        }
        if (ok) hidden_.clear();  // it is path now
        else if (!hidden_.empty()) {
            unlink(hidden_.c_str());
            hidden_.clear();
        }
    }
    std::fclose(file_);  // nothing is left to write: the data was synced above
    file_ = nullptr;
    if (!ok) errno = reason;
    return ok;
}

}  // namespace kestrel
