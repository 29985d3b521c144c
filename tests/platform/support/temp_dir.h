#pragma once
// A fresh directory under /tmp for one test, removed with everything in it at destruction.

#include <cstdint>
#include <string>
#include <vector>


class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    // path() + "/" + name
    std::string File(const std::string& name) const;
    // Writes bytes to File(name) and returns that path.
    std::string Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
    static std::vector<std::uint8_t> Read(const std::string& file);

private:
    std::string path_;
};
