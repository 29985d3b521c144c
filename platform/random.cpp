#include "platform/random.h"

#include <cstdint>

namespace kestrel {

namespace {

constexpr std::int32_t kStartState = 4660;
std::int32_t g_state = kStartState;

// One Park-Miller step, Schrage's method: no intermediate leaves 32 bits.
std::int32_t step() {
    std::int32_t s = 48271 * (g_state % 44488) - 3399 * (g_state / 44488);
    if (s < 0) s += 2147483647;
    g_state = s;
    return s;
}

}  // namespace

void random_seed(int seed) {
    g_state = seed & 0x7FFFFFFF;
    if (g_state == 0 || g_state == 0x7FFFFFFF) g_state = kStartState;
}

int random_state() { return g_state; }

double random_unit_double() {
    const std::int32_t s1 = step();
    const std::int32_t s2 = step();
    return ((s1 & 0x1FFFFFFC) + (s2 & 0x1FFFFFF8) / 134217728.0) / 536870912.0;
}

double random_range(double a, double b) {
    const double u = random_unit_double();
    return b > a ? a + u * (b - a) : b + u * (a - b);
}

int random_int_range(int a, int b) {
    // The span is taken in 64 bits so that extreme ends cannot overflow.
    const long long d = static_cast<long long>(b) - a;
    const double u = random_unit_double();
    if (d > 0) return static_cast<int>(a + static_cast<long long>(u * static_cast<double>(d + 1)));
    return static_cast<int>(b + static_cast<long long>(u * static_cast<double>(1 - d)));
}

}  // namespace kestrel
