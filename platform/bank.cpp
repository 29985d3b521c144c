/*
 * Bounds-checked byte storage. Every typed read or write passes its offset and width through
 * Check, then assembles or splits the value byte by byte, low byte first, so the layout is
 * little-endian whatever the host order. Floats travel as their 32-bit patterns through the int
 * accessors.
 */
#include "platform/bank.h"

#include <cstring>
#include <string>

#include "platform/system.h"

namespace kestrel {

// Goes through Resize, so a negative size raises here as well.
TBank::TBank(int size) { Resize(size); }

void TBank::Resize(int size) {
    if (size < 0) runtime_error("TBank.Resize: negative size " + std::to_string(size));
    bytes_.resize(static_cast<std::size_t>(size), 0);
}

std::size_t TBank::Check(int offset, int width, const char* op) const {
    // The sum is done in long long so a large offset cannot overflow: offset 2147483647 with width
    // 4 gives 2147483651, past any bank.
    if (offset < 0 || static_cast<long long>(offset) + width > static_cast<long long>(bytes_.size()))
        runtime_error(std::string("TBank.") + op + ": offset " + std::to_string(offset) + " outside bank of " +
                      std::to_string(bytes_.size()) + " bytes");
    return static_cast<std::size_t>(offset);
}

int TBank::PeekByte(int offset) const { return bytes_[Check(offset, 1, "PeekByte")]; }

void TBank::PokeByte(int offset, int v) { bytes_[Check(offset, 1, "PokeByte")] = static_cast<std::uint8_t>(v); }

int TBank::PeekShort(int offset) const {
    const std::uint8_t* p = bytes_.data() + Check(offset, 2, "PeekShort");
    return p[0] | p[1] << 8;
}

void TBank::PokeShort(int offset, int v) {
    std::uint8_t* p = bytes_.data() + Check(offset, 2, "PokeShort");
    p[0] = static_cast<std::uint8_t>(v);
    // Only the low 16 bits are kept: 70000 is stored as 4464 and reads back as 4464.
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

int TBank::PeekInt(int offset) const {
    const std::uint8_t* p = bytes_.data() + Check(offset, 4, "PeekInt");
    // Built in uint32 so a top byte of 0x80 or more never shifts into int's sign bit; the cast
    // then gives the negative value back.
    return static_cast<int>(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
                            std::uint32_t{p[3]} << 24);
}

void TBank::PokeInt(int offset, int v) {
    std::uint8_t* p = bytes_.data() + Check(offset, 4, "PokeInt");
    const auto u = static_cast<std::uint32_t>(v);
    p[0] = static_cast<std::uint8_t>(u), p[1] = static_cast<std::uint8_t>(u >> 8);
    p[2] = static_cast<std::uint8_t>(u >> 16), p[3] = static_cast<std::uint8_t>(u >> 24);
}

float TBank::PeekFloat(int offset) const {
    const auto bits = static_cast<std::uint32_t>(PeekInt(offset));
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

void TBank::PokeFloat(int offset, float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    PokeInt(offset, static_cast<int>(bits));
}

BankPtr bank_create(int size) { return std::make_shared<TBank>(size); }

}  // namespace kestrel
