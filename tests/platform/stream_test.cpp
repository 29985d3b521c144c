/*
 * Tests the byte streams against files in a fresh temporary directory: little-endian values,
 * seeking, line endings, reads and writes that would pass the end or the largest offset, and
 * refused opens. A failure shows up in one of two ways. Opening gives a null StreamPtr, while a
 * bad read or write on an open stream throws KestrelError.
 */
#include "platform/stream.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "platform/support/in_child.h"
#include "platform/support/temp_dir.h"
#include "platform/system.h"

using namespace kestrel;

namespace {

using Bytes = std::vector<std::uint8_t>;

class Stream : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(Stream, WritesLittleEndianAndReadsItBack) {
    const std::string file = dir.File("out.bin");
    StreamPtr w = stream_open_write(file);
    ASSERT_TRUE(w);
    // Only the low byte of 0x1FF is written, and -2 is written as FE FF.
    w->WriteByte(0x1FF);
    w->WriteShort(-2);
    w->WriteInt(-123456);
    w->WriteFloat(1.5f);
    w->WriteBytes("xyz", 3);
    w->WriteLine("line");
    w->WriteLine("\xC3\xA9\xC4\x81");  // one byte per character: the low byte of each
    // The sizes are 1 + 2 + 4 + 4 + 3 + 6 + 4, because each line adds CR LF.
    EXPECT_EQ(w->Pos(), 24);
    EXPECT_EQ(w->Size(), 24);
    EXPECT_TRUE(w->Close());
    EXPECT_EQ(TempDir::Read(file), (Bytes{0xFF, 0xFE, 0xFF, 0xC0, 0x1D, 0xFE, 0xFF, 0x00, 0x00, 0xC0, 0x3F,
                                          'x', 'y', 'z', 'l', 'i', 'n', 'e', '\r', '\n', 0xE9, 0x01, '\r', '\n'}));

    StreamPtr r = stream_open_read("littleendian::" + file);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Size(), 24);
    EXPECT_EQ(r->ReadByte(), 255);
    // ReadShort gives the two bytes unsigned, so -2 comes back as 65534, while ReadInt keeps the
    // sign.
    EXPECT_EQ(r->ReadShort(), 65534);
    EXPECT_EQ(r->ReadInt(), -123456);
    EXPECT_EQ(r->ReadFloat(), 1.5f);
    EXPECT_EQ(r->ReadString(3), "xyz");
    EXPECT_FALSE(r->Eof());
    EXPECT_EQ(r->ReadLine(), "line");
    // The line comes back as the single bytes that were written, not as the UTF-8 text given to
    // WriteLine.
    EXPECT_EQ(r->ReadLine(), "\xE9\x01");
    EXPECT_TRUE(r->Eof());
    EXPECT_THROW(r->ReadByte(), KestrelError);

    // Opening for writing empties an existing file.
    ASSERT_TRUE(stream_open_write(file));
    EXPECT_TRUE(TempDir::Read(file).empty());
}

TEST_F(Stream, SeeksAndReadsAcrossTheBuffer) {
    Bytes bytes;
    for (int i = 0; i < 50000; ++i)
        for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<std::uint8_t>(i >> (8 * k)));
    StreamPtr r = stream_open_read(dir.Write("ints.bin", bytes));
    ASSERT_TRUE(r);
    for (int i = 0; i < 50000; ++i) ASSERT_EQ(r->ReadInt(), i);
    // Offsets 65532 and 65536 lie on either side of 64 KiB, and the order seeks both backwards and
    // forwards.
    for (int i : {49999, 3, 16383, 16384, 0, 30000}) {
        EXPECT_EQ(r->Seek(4 * i), 4 * i);
        EXPECT_EQ(r->ReadInt(), i);
        EXPECT_EQ(r->Pos(), 4 * i + 4);
    }
    r->Seek(1);
    EXPECT_EQ(r->ReadString(100000).size(), 100000u);

    StreamPtr wide = stream_open_read(dir.Write("wide.bin", {1, 0, 0, 0, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}));
    // The top byte 0x80 makes the long negative; the next eight bytes are the IEEE 754 pattern of
    // 1.0.
    EXPECT_EQ(wide->ReadLong(), static_cast<std::int64_t>(0x8000000000000001ull));
    EXPECT_EQ(wide->ReadDouble(), 1.0);
}

TEST_F(Stream, ReadLineEndings) {
    const std::string text = "a\r\nbc\n\nlast";
    StreamPtr r = stream_open_read(dir.Write("lines.txt", Bytes(text.begin(), text.end())));
    // CR LF and a bare LF both end a line, an empty line reads as "", and the last line needs no
    // terminator; one more ReadLine then throws.
    for (const char* want : {"a", "bc", "", "last"}) EXPECT_EQ(r->ReadLine(), want);
    EXPECT_THROW(r->ReadLine(), KestrelError);
}

TEST_F(Stream, ReadsPastTheEndRaise) {
    const std::string file = dir.Write("three.bin", {1, 2, 3});
    struct Case { const char* what; std::int64_t at; std::function<void(TStream&)> read; };
    const Case cases[] = {
        {"int", 0, [](TStream& s) { s.ReadInt(); }},
        {"short at 2", 2, [](TStream& s) { s.ReadShort(); }},
        {"byte at end", 3, [](TStream& s) { s.ReadByte(); }},
        {"byte beyond", 10, [](TStream& s) { s.ReadByte(); }},
        {"string", 0, [](TStream& s) { s.ReadString(4); }},
        {"long", 0, [](TStream& s) { s.ReadLong(); }},
        // Offsets near the top of the range: the end of the read must not wrap round.
        {"int at the top", INT64_MAX - 1, [](TStream& s) { s.ReadInt(); }},
        {"byte at the top", INT64_MAX, [](TStream& s) { s.ReadByte(); }},
        {"string at the top", INT64_MAX - 8, [](TStream& s) { s.ReadString(1 << 20); }},
        {"line at the top", INT64_MAX - 2, [](TStream& s) { s.ReadLine(); }},
    };
    // Each case gets a fresh stream. Seeking past the end (10) is allowed; only the read fails,
    // and the position must stay where the seek left it.
    for (const Case& c : cases) {
        StreamPtr r = stream_open_read(file);
        r->Seek(c.at);
        EXPECT_THROW(c.read(*r), KestrelError) << c.what;
        EXPECT_EQ(r->Pos(), c.at) << c.what;
    }

    // A write whose end would pass the largest offset raises too, and writes nothing.
    StreamPtr w = stream_open_write(dir.File("top.bin"));
    w->Seek(INT64_MAX - 2);
    // INT64_MAX - 2 plus four bytes would pass INT64_MAX, so the write is refused before any byte
    // goes out.
    EXPECT_THROW(w->WriteInt(1), KestrelError);
    EXPECT_EQ(w->Pos(), INT64_MAX - 2);
}

// Opening for reading never waits: a FIFO without a writer is refused at once, like a device.
TEST_F(Stream, OpenForReadingRefusesWhatIsNotARegularFile) {
    const std::string fifo = dir.File("fifo.b3d");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // An open that blocked on the FIFO would hang the test program, so it runs in a child that is
    // killed after 20 seconds.
    EXPECT_TRUE(
        InChildWithin(20, [&] { return !stream_open_read(fifo) && !stream_open_read("littleendian::" + fifo); }));
    struct stat st {};
    if (stat("/dev/null", &st) == 0) {
        EXPECT_FALSE(stream_open_read("/dev/null"));
    }
}

TEST_F(Stream, OpenFailuresAndWrongDirection) {
    EXPECT_FALSE(stream_open_read(dir.File("missing")));
    EXPECT_FALSE(stream_open_read("littleendian::" + dir.File("missing")));
    EXPECT_FALSE(stream_open_read(dir.path()));
    EXPECT_FALSE(stream_open_write(dir.File("no/such/file")));

    StreamPtr w = stream_open_write(dir.File("w.bin"));
    EXPECT_THROW(w->ReadByte(), KestrelError);
    StreamPtr r = stream_open_read(dir.File("w.bin"));
    EXPECT_THROW(r->WriteByte(1), KestrelError);
    r->Close();
    EXPECT_THROW(r->ReadByte(), KestrelError);

    struct stat st {};
    if (stat("/dev/full", &st) == 0) {  // a device that refuses every byte
        StreamPtr full = stream_open_write("/dev/full");
        ASSERT_TRUE(full);
        // WriteLine does not report the device's refusal; it shows up only when Close returns
        // false.
        full->WriteLine("lost");
        EXPECT_FALSE(full->Close());
    }
}

}  // namespace
