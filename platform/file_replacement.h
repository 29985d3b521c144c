#pragma once
// Replacing a file whole: the new content is written aside and takes the file's place only
// when it is complete.

#include <cstdio>
#include <string>

namespace kestrel {

// FileReplacement: a new file in the folder of `path`, put in path's place by Commit with one
// rename, so that path always holds either its old content or the whole new one. Until then
// the new file has no name where the file system allows (O_TMPFILE): a process killed while
// writing leaves nothing behind. Elsewhere it has a hidden name beside path (".<name>.XXXXXX"),
// removed again on failure. Signals are held back during the few calls that name it and
// rename it. An existing regular file's permission bits are kept; a symbolic link at path is
// replaced, not followed; a directory or any other kind of file there is refused (EISDIR,
// EEXIST). Failures set errno.
class FileReplacement {
public:
    explicit FileReplacement(const std::string& path);
    // Discards the new file unless committed (errno is kept).
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    // The stream to write the new content to; null when it could not be made (errno says why).
    std::FILE* File() const { return file_; }
    // Writes out, syncs and closes the new file, then renames it over path. False (errno set)
    // when any of it fails: the new file is discarded and path is left as it was.
    bool Commit();

private:
    void Discard();

    std::string path_;
    std::string dir_;   // folder of path_
    std::string name_;  // path_ without its folder
    std::string hidden_;  // name of the new file while it has one, else ""
    std::FILE* file_ = nullptr;
};

}  // namespace kestrel
