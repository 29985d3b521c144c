#pragma once
// Memory banks: blocks of raw bytes with little-endian typed access at byte offsets.

#include <cstdint>
#include <memory>
#include <vector>

namespace kestrel {

// TBank: a zero-filled byte block. Every access is bounds-checked: a value that does not lie
// wholly inside the bank raises runtime_error (KestrelError).
class TBank {
public:
    explicit TBank(int size);

    int Size() const { return static_cast<int>(bytes_.size()); }
    // New size in bytes; kept bytes stay, new ones are zero. A negative size raises.
    void Resize(int size);

    int PeekByte(int offset) const;    // 0..255
    void PokeByte(int offset, int v);  // low 8 bits
    int PeekShort(int offset) const;   // unsigned 16-bit: 0..65535
    void PokeShort(int offset, int v); // low 16 bits
    int PeekInt(int offset) const;
    void PokeInt(int offset, int v);
    float PeekFloat(int offset) const;
    void PokeFloat(int offset, float v);

private:
    std::size_t Check(int offset, int width, const char* op) const;
    std::vector<std::uint8_t> bytes_;
};

using BankPtr = std::shared_ptr<TBank>;

// A new bank of size bytes, zero-filled; a negative size raises runtime_error.
BankPtr bank_create(int size);

}  // namespace kestrel
