/*
 * Checks a byte bank. It starts zeroed at the size it is created with, and it reads and writes
 * bytes, shorts, ints and floats little-endian at any byte offset. Resizing keeps the old bytes
 * and zeroes the new ones. Any offset out of range, a negative resize or a negative create throws
 * KestrelError, while size 0 is allowed.
 */
#include "platform/bank.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/system.h"

using namespace kestrel;

namespace {

TEST(Bank, TypedValuesAreLittleEndianAtByteOffsets) {
    BankPtr b = bank_create(12);
    EXPECT_EQ(b->Size(), 12);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(b->PeekByte(i), 0);
    // 0x1FFFE keeps only its low 16 bits, 0xFFFE, which are stored low byte first.
    b->PokeShort(1, 0x1FFFE);  // low 16 bits
    EXPECT_EQ(b->PeekShort(1), 0xFFFE);
    EXPECT_EQ(b->PeekByte(1), 0xFE);
    EXPECT_EQ(b->PeekByte(2), 0xFF);
    b->PokeInt(3, -5);
    EXPECT_EQ(b->PeekInt(3), -5);
    b->PokeFloat(8, -0.75f);
    EXPECT_EQ(b->PeekFloat(8), -0.75f);
    // -0.75f is 0xBF400000 as an IEEE single, so its top byte is stored last, at offset 11.
    EXPECT_EQ(b->PeekByte(11), 0xBF);
    // 300 keeps only its low 8 bits: 300 − 256 = 44.
    b->PokeByte(0, 300);
    EXPECT_EQ(b->PeekByte(0), 44);

    b->Resize(14);
    EXPECT_EQ(b->PeekFloat(8), -0.75f);
    EXPECT_EQ(b->PeekShort(12), 0);
    b->Resize(2);
    EXPECT_EQ(b->Size(), 2);
    EXPECT_EQ(b->PeekByte(0), 44);
}

TEST(Bank, AccessOutsideRaises) {
    BankPtr b = bank_create(8);
    const std::function<void()> bad[] = {
        [&] { b->PeekByte(8); },   [&] { b->PokeByte(-1, 0); }, [&] { b->PeekShort(7); },
        [&] { b->PokeShort(7, 1); }, [&] { b->PeekInt(5); },     [&] { b->PokeInt(-4, 0); },
        [&] { b->PeekFloat(6); },  [&] { b->PokeFloat(2147483647, 0); }, [&] { b->Resize(-1); },
        [] { bank_create(-3); },
    };
    for (std::size_t i = 0; i < std::size(bad); ++i) EXPECT_THROW(bad[i](), KestrelError) << "case " << i;
    // Offset 4 is the last one where a 4-byte int still fits in 8 bytes: 4 + 4 = 8.
    EXPECT_NO_THROW(b->PeekInt(4));
    EXPECT_EQ(bank_create(0)->Size(), 0);
}

}  // namespace
