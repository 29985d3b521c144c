/*
 * Creates a uniquely named directory under /tmp for one test and deletes it with its contents on
 * destruction. File builds paths inside it, Write stores bytes there, and Read loads a whole file
 * back.
 */
#include "platform/support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>


TempDir::TempDir() {
    // mkdtemp rewrites the six X's in place, so the name must be a writable array.
    char name[] = "/tmp/kestrel-test-XXXXXX";
    if (!mkdtemp(name)) throw std::runtime_error("TempDir: mkdtemp failed");
    path_ = name;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string TempDir::File(const std::string& name) const { return path_ + "/" + name; }

std::string TempDir::Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
    const std::string file = File(name);
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file;
}

std::vector<std::uint8_t> TempDir::Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
