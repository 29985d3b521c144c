/*
 * Buffered little-endian reading and writing of files by byte offset. Reads go through Take, which
 * keeps a window of the file in buf_ starting at buf_start_ and refills it from pos_ when the
 * requested bytes lie outside it; each typed reader decodes the bytes it gets back. Writes go
 * through Put, which appends at buf_start_ + buf_len_ (equal to pos_ while writing) and flushes
 * when the buffer is full, on Seek and on Close. Read errors raise through runtime_error at once,
 * while failed writes only set failed_, which Close reports.
 */
#include "platform/stream.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/files.h"
#include "platform/system.h"
#include "platform/text.h"

namespace kestrel {

namespace {

constexpr std::size_t kBufferSize = 64 * 1024;
const char kLittleEndian[] = "littleendian::";

// Low byte first: bytes 01 02 03 04 give 0x04030201.
std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

}  // namespace

TStream::TStream(std::FILE* file, bool writing, std::int64_t size)
    : file_(file), writing_(writing), size_(size), buf_(kBufferSize) {}

TStream::~TStream() { Close(); }

// The returned pointer points into buf_ and holds only until the next Take, since a refill
// overwrites or reallocates the buffer; a single request larger than the buffer grows it to n.
const std::uint8_t* TStream::Take(std::size_t n) {
    if (!file_ || writing_) runtime_error("Stream is not open for reading");
    // Compared without forming pos_ + n: a seek near the top of the range would wrap it.
    if (pos_ > size_ || n > static_cast<std::uint64_t>(size_ - pos_)) runtime_error("Read past the end of the stream");
    const auto end = pos_ + static_cast<std::int64_t>(n);
    // Refills from pos_ whenever the request is not wholly inside the buffered window: after 64
    // KiB read from offset 0, pos_ 65534 with n 4 ends at 65538, past the window, so the window
    // restarts at 65534.
    if (pos_ < buf_start_ || end > buf_start_ + static_cast<std::int64_t>(buf_len_)) {
        if (buf_.size() < n) buf_.resize(n);
        buf_start_ = pos_;
        buf_len_ = 0;
        if (fseeko(file_, pos_, SEEK_SET) == 0) buf_len_ = std::fread(buf_.data(), 1, buf_.size(), file_);
        if (buf_len_ < n) runtime_error("Read past the end of the stream");  // the file shrank or failed
    }
    const std::uint8_t* p = buf_.data() + (pos_ - buf_start_);
    pos_ = end;
    return p;
}

int TStream::ReadByte() { return *Take(1); }

int TStream::ReadShort() {
    const std::uint8_t* p = Take(2);
    // No sign extension: bytes FF FF read as 65535.
    return p[0] | p[1] << 8;
}

// A value with its top bit set comes back as a negative int.
int TStream::ReadInt() { return static_cast<int>(le32(Take(4))); }

std::int64_t TStream::ReadLong() {
    const std::uint8_t* p = Take(8);
    return static_cast<std::int64_t>(le32(p) | std::uint64_t{le32(p + 4)} << 32);
}

float TStream::ReadFloat() {
    const std::uint32_t bits = le32(Take(4));
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

double TStream::ReadDouble() {
    const std::uint8_t* p = Take(8);
    const std::uint64_t bits = le32(p) | std::uint64_t{le32(p + 4)} << 32;
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

std::string TStream::ReadString(int n) {
    if (n <= 0) return std::string();
    const std::uint8_t* p = Take(static_cast<std::size_t>(n));
    return std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n));
}

std::string TStream::ReadLine() {
    if (Eof()) Take(1);  // raises: there is no line to read
    std::string line;
    while (!Eof()) {
        const char c = static_cast<char>(*Take(1));
        if (c == '\n') break;
        line += c;
    }
    // A line ended by CR LF, as WriteLine writes it, loses the CR as well.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

void TStream::FlushWrites() {
    // buf_start_ moves past the pending bytes even when the write fails, so later writes keep
    // their intended offsets.
    if (buf_len_ == 0) return;
    if (fseeko(file_, buf_start_, SEEK_SET) != 0 || std::fwrite(buf_.data(), 1, buf_len_, file_) != buf_len_)
        failed_ = true;
    buf_start_ += static_cast<std::int64_t>(buf_len_);
    buf_len_ = 0;
}

void TStream::Put(const void* data, std::size_t n) {
    if (!file_ || !writing_) runtime_error("Stream is not open for writing");
    // Compared as a subtraction so that pos_ + n itself cannot overflow.
    if (n > static_cast<std::uint64_t>(INT64_MAX - pos_)) runtime_error("Stream write beyond the largest offset");
    // After this flush the buffer is empty and buf_start_ equals pos_, so the direct write below
    // lands at the right offset.
    if (buf_len_ + n > buf_.size()) FlushWrites();
    if (n > buf_.size()) {  // larger than the buffer: straight to the file
        if (fseeko(file_, buf_start_, SEEK_SET) != 0 || std::fwrite(data, 1, n, file_) != n) failed_ = true;
        buf_start_ += static_cast<std::int64_t>(n);
    } else {
        std::memcpy(buf_.data() + buf_len_, data, n);
        buf_len_ += n;
    }
    pos_ += static_cast<std::int64_t>(n);
    size_ = std::max(size_, pos_);
}

void TStream::WriteByte(int v) {
    const auto b = static_cast<std::uint8_t>(v);
    Put(&b, 1);
}

void TStream::WriteShort(int v) {
    const std::uint8_t b[2] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8)};
    Put(b, 2);
}

void TStream::WriteInt(int v) {
    const auto u = static_cast<std::uint32_t>(v);
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
                               static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24)};
    Put(b, 4);
}

void TStream::WriteFloat(float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    WriteInt(static_cast<int>(bits));
}

void TStream::WriteBytes(const void* data, std::size_t n) { Put(data, n); }

void TStream::WriteLine(const std::string& text) {
    const std::string bytes = string_to_bytes(text);
    Put(bytes.data(), bytes.size());
    Put("\r\n", 2);
}

std::int64_t TStream::Seek(std::int64_t pos) {
    if (pos < 0) runtime_error("Stream seek before the start");
    if (writing_ && file_) {
        FlushWrites();
        // The next buffered write starts at the new position.
        buf_start_ = pos;
    }
    pos_ = pos;
    return pos_;
}

bool TStream::Close() {
    // A second call, such as the destructor's after an explicit Close, only repeats the earlier
    // result.
    if (!file_) return !failed_;
    if (writing_) {
        FlushWrites();
        if (std::fflush(file_) != 0) failed_ = true;
    }
    if (std::fclose(file_) != 0) failed_ = true;
    file_ = nullptr;
    return !failed_;
}

StreamPtr stream_open_read(const std::string& url) {
    std::string path = url;
    // sizeof counts the terminating NUL, hence the minus one when dropping the prefix.
    if (path.rfind(kLittleEndian, 0) == 0) path.erase(0, sizeof kLittleEndian - 1);
    std::int64_t size = 0;
    const int fd = file_open_read(path, &size);
    if (fd < 0) return nullptr;
    std::FILE* f = fdopen(fd, "rb");
    if (!f) {
        close(fd);
        return nullptr;
    }
    std::setvbuf(f, nullptr, _IONBF, 0);  // the stream buffers for itself
    return std::make_shared<TStream>(f, false, size);
}

StreamPtr stream_open_write(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return nullptr;
    // Unbuffered for the same reason as in stream_open_read: TStream keeps its own buffer.
    std::setvbuf(f, nullptr, _IONBF, 0);
    return std::make_shared<TStream>(f, true, 0);
}

}  // namespace kestrel
