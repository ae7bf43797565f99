#include "Files/Code/Code_Random.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// The seeding and one WELL512 step written out independently of the engine.
struct Reference
{
    uint32_t s[16];
    uint32_t i = 0;

    explicit Reference(int32_t seed)
    {
        uint32_t v = static_cast<uint32_t>(seed);
        for (uint32_t& w : s) {
            v = ((v * 214013u + 2531011u) >> 16) & 0x7fffu;
            w = v;
        }
    }

    uint32_t Next()
    {
        uint32_t a = s[i], c = s[(i + 13) & 15];
        uint32_t b = a ^ c ^ (a << 16) ^ (c << 15);
        uint32_t t = s[(i + 9) & 15];
        t ^= t >> 11;
        uint32_t n = b ^ t;
        s[i] = n;
        uint32_t d = n ^ ((n & 0xfed22169u) << 5);
        i = (i + 15) & 15;
        uint32_t e = s[i];
        s[i] = e ^ b ^ d ^ (e << 2) ^ (b << 18) ^ (t << 28);
        return s[i];
    }
};

TEST(Random, SeedZeroStartsWithThirtyEight)
{
    // The first state word is (2531011 >> 16) & 0x7fff; the first draw is
    // fixed by it and the other fifteen words.
    Reference reference(0);
    EXPECT_EQ(reference.s[0], 38u);
    EXPECT_EQ(Random_SetSeed(0), 0);
    for (int k = 0; k < 100; k++)
        ASSERT_EQ(Random_Next(), reference.Next()) << "draw " << k;
}

TEST(Random, SameSeedSameSequence)
{
    for (int32_t seed : {1, -1, 12345, 2101988, INT32_MIN}) {
        Random_SetSeed(seed);
        EXPECT_EQ(Random_GetSeed(), seed);
        Reference reference(seed);
        for (int k = 0; k < 40; k++)
            ASSERT_EQ(Random_Next(), reference.Next()) << "seed " << seed << " draw " << k;
    }
}

TEST(Random, RangesOfTheDerivedDraws)
{
    Random_SetSeed(7);
    for (int k = 0; k < 2000; k++) {
        uint32_t m = Random_IntMod(-6);
        ASSERT_LT(m, 6u);
        double r = Random_Real(10.0);
        ASSERT_GE(r, 0.0);
        ASSERT_LT(r, 10.0);
        double f = Random_Real(1.0);
        ASSERT_LT(f, 1.0);
    }
    EXPECT_EQ(Random_IntMod(0), 0u);
}

TEST(Random, RealIsTheDrawScaled)
{
    Random_SetSeed(99);
    Reference reference(99);
    uint32_t draw = reference.Next();
    EXPECT_DOUBLE_EQ(Random_Real(3.0), draw / 4294967296.0 * 3.0);
}

} // namespace
