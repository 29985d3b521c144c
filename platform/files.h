#pragma once
// The current directory and tests on paths.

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

}  // namespace kestrel
