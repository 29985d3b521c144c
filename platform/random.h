#pragma once
// The program's one seeded pseudo-random sequence: a Park-Miller generator (multiplier 48271,
// modulus 2^31 - 1) stepped by Schrage's method. The exact sequence is relied on: the same
// seed always gives the same draws. State starts at 4660. Not thread-safe.

namespace kestrel {

// Sets the state to seed AND 0x7FFFFFFF; 0 and 0x7FFFFFFF (fixed points) become 4660.
void random_seed(int seed);
// The current state.
int random_state();
// A draw u in [0, 1) built from two steps (29 + 26 bits).
double random_unit_double();
// a + u * (b - a) when b > a, else b + u * (a - b): a value between the two, the lower end
// included. random_range(1, 0) is u itself.
double random_range(double a, double b);
// A whole number between a and b, both ends included, in either order.
int random_int_range(int a, int b);

}  // namespace kestrel
