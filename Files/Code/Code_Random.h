// The engine's random number generator (WELL512), behind every random
// built-in. Main thread only; seeded with 0 before anything else runs.
#pragma once

#include <cstdint>

/// Reseeds the generator: each of the 16 state words takes the next 15-bit
/// value of the C library's linear congruential sequence. Returns the seed.
int32_t Random_SetSeed(int32_t seed);

/// The last seed given to Random_SetSeed.
int32_t Random_GetSeed();

/// The next unsigned 32-bit draw.
uint32_t Random_Next();

/// A double in [0, x): the draw times 2^-32, times x when x is not 1.
double Random_Real(double x);

/// The draw modulo |n| (0 when n is 0).
uint32_t Random_IntMod(int32_t n);
