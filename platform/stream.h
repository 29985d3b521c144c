#pragma once
// Buffered little-endian file streams.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace kestrel {

// TStream: a file opened for reading or for writing (not both), with its own buffer.
// Reading past the end, reading a write stream or writing a read stream raises runtime_error
// (KestrelError). Positions are byte offsets from the start. The destructor closes.
class TStream {
public:
    TStream(std::FILE* file, bool writing, std::int64_t size);
    ~TStream();
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;

    int ReadByte();        // 0..255
    int ReadShort();       // unsigned 16-bit: 0..65535
    int ReadInt();         // signed 32-bit
    std::int64_t ReadLong();  // signed 64-bit
    float ReadFloat();
    double ReadDouble();
    // The next n bytes as they are.
    std::string ReadString(int n);
    // Bytes up to the next LF, without the LF and a CR before it; the last line may lack its LF.
    std::string ReadLine();

    void WriteByte(int v);    // low 8 bits
    void WriteShort(int v);   // low 16 bits
    void WriteInt(int v);
    void WriteFloat(float v);
    void WriteBytes(const void* data, std::size_t n);
    // One byte per character (the low byte of each, string_to_bytes), then CR LF.
    void WriteLine(const std::string& text);

    std::int64_t Pos() const { return pos_; }
    std::int64_t Size() const { return size_; }
    // Moves to byte offset pos (a read there past the end raises); returns pos.
    std::int64_t Seek(std::int64_t pos);
    bool Eof() const { return pos_ >= size_; }
    // Writes what is pending and closes the file; false when any write failed. Later calls
    // do nothing and return the same answer.
    bool Close();

private:
    const std::uint8_t* Take(std::size_t n);
    void Put(const void* data, std::size_t n);
    void FlushWrites();

    std::FILE* file_;
    bool writing_;
    bool failed_ = false;
    std::int64_t pos_ = 0;
    std::int64_t size_;
    std::vector<std::uint8_t> buf_;
    std::int64_t buf_start_ = 0;  // file offset of buf_[0]
    std::size_t buf_len_ = 0;     // bytes read into buf_, or bytes waiting to be written
};

using StreamPtr = std::shared_ptr<TStream>;

// Opens a regular file for reading; url is a path, optionally prefixed "littleendian::".
// Null when it cannot be opened (missing, unreadable, a directory, a FIFO or a device; none
// of them is waited on).
StreamPtr stream_open_read(const std::string& url);
// Creates the file, or empties it when it exists, for writing. Null when it cannot.
StreamPtr stream_open_write(const std::string& path);

}  // namespace kestrel
