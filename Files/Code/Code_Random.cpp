/*
 * Keeps one generator state for the whole program and derives whole draws, fractions and
 * remainders from it. Every draw goes through Random_Next, so each one moves the sequence that all
 * callers share.
 */
#include "Files/Code/Code_Random.h"

namespace {

struct RandomState
{
    uint32_t words[16];
    uint32_t index;
    int32_t seed;
};

constexpr RandomState SeededState(int32_t seed)
{
    RandomState state{};
    state.seed = seed;
    uint32_t value = static_cast<uint32_t>(seed);
    for (uint32_t& word : state.words) {
        // The shortened 15-bit result feeds the next step: seed 0 fills the words with 38, then
        // 162.
        value = ((value * 214013u + 2531011u) >> 16) & 0x7fffu;
        word = value;
    }
    state.index = 0;
    return state;
}

// Seeded with 0 at compile time, so it is ready before any constructor runs.
constinit RandomState g_random = SeededState(0);

} // namespace

int32_t Random_SetSeed(int32_t seed)
{
    g_random = SeededState(seed);
    return seed;
}

int32_t Random_GetSeed()
{
    return g_random.seed;
}

uint32_t Random_Next()
{
    uint32_t* s = g_random.words;
    uint32_t i = g_random.index;

    uint32_t a = s[i];
    uint32_t c = s[(i + 13) & 15];
    uint32_t b = a ^ c ^ (a << 16) ^ (c << 15);
    uint32_t t = s[(i + 9) & 15];
    t ^= t >> 11;
    uint32_t n = b ^ t;
    s[i] = n;
    uint32_t d = n ^ ((n & 0xfed22169u) << 5);
    // Steps back one word round the ring, from 0 to 15.
    i = (i + 15) & 15;
    uint32_t e = s[i];
    uint32_t r = e ^ b ^ d ^ (e << 2) ^ (b << 18) ^ (t << 28);
    s[i] = r;
    g_random.index = i;
    return r;
}

double Random_Real(double x)
{
    double fraction = static_cast<double>(Random_Next()) * (1.0 / 4294967296.0);
    return x != 1.0 ? fraction * x : fraction;
}

uint32_t Random_IntMod(int32_t n)
{
    // Returns without a draw, so the sequence stays where it was.
    if (n == 0)
        return 0;
    // Negating as unsigned keeps INT32_MIN valid: its magnitude is 2147483648.
    uint32_t magnitude = n < 0 ? 0u - static_cast<uint32_t>(n) : static_cast<uint32_t>(n);
    return Random_Next() % magnitude;
}
