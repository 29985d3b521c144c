#pragma once
// Int arithmetic that holds its result to the int range.

#include <cstdint>
#include <limits>

namespace kestrel {

// v held to the int range: a sum or difference of ints computed in 64 bits saturates.
inline int SaturateInt(std::int64_t v) {
    constexpr std::int64_t lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    return static_cast<int>(v < lo ? lo : (v > hi ? hi : v));
}

}  // namespace kestrel
