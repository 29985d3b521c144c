#pragma once
// The current directory and tests on paths.

#include <cstdint>
#include <memory>
#include <string>

namespace kestrel {

// The current directory with "/" separators and no trailing "/" (except the root itself);
// "" when it cannot be read.
std::string current_dir();
// Makes path the current directory; false when it cannot.
bool change_dir(const std::string& path);
// True for a regular file (following links); a directory is not a file.
bool file_is_regular(const std::string& path);
// True when anything of that name exists: a file or a directory.
bool file_exists(const std::string& path);

// Which file a name reaches (links followed): two names of one file give equal ids.
struct FileId {
    std::uint64_t device = 0, inode = 0;
    bool operator==(const FileId&) const = default;
};
// The id of the file at `path`; false, leaving `id` alone, when nothing can be found there.
bool file_id(const std::string& path, FileId& id);
// Opens a regular file for reading (close-on-exec) without blocking on the way: a FIFO or a
// device is refused, never waited on. The descriptor, with the file's size in *size when size
// is not null; -1 when it cannot be opened or is not a regular file (errno says which, EISDIR
// for a directory, EINVAL for anything else). The caller closes the descriptor.
int file_open_read(const std::string& path, std::int64_t* size = nullptr);

// The bytes of a whole file; data is null when size is 0.
struct FileBytes {
    std::unique_ptr<std::uint8_t[]> data;
    std::size_t size = 0;
};

// How file_read_whole ended.
enum class FileRead { ok, cannot_open, too_large, no_memory, failed };

// Reads a whole regular file of at most max_bytes (opened as file_open_read opens it) into one
// buffer allocated at the file's size when opened, neither zero-filled first nor copied after.
// ok with the bytes in *out; cannot_open (errno says why), too_large, no_memory, or failed when
// a read fails or the file shrank meanwhile; out is then empty. A file that grows meanwhile is
// read as it was when opened.
FileRead file_read_whole(const std::string& path, std::int64_t max_bytes, FileBytes& out);

}  // namespace kestrel
