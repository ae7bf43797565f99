#include "Files/Code/Code_Random.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Known draws of the generator. The values were computed once with a small
// Python program written from the published WELL512a algorithm of
// Panneton, L'Ecuyer and Matsumoto (the macro form of their WELL512a.c:
// z1 = MAT0NEG(-16, V0) ^ MAT0NEG(-15, VM1), z2 = MAT0POS(11, VM2),
// newV1 = z1 ^ z2, newV0 = MAT0NEG(-2, z0) ^ MAT0NEG(-18, z1) ^
// MAT3NEG(-28, z2) ^ MAT4NEG(-5, 0xda442d24, newV1), M1 13, M2 9), its
// sixteen words seeded with the chain value = ((value * 214013 + 2531011)
// >> 16) & 0x7fff starting from the seed (seed 0 gives the words 38, 162,
// 567, ...). Seed INT32_MIN seeds the same words as 0: 0x80000000 times an
// odd number is 0x80000000, whose chain step is 38 again.
struct KnownDraws
{
    int32_t seed;
    uint32_t first[4];
    uint32_t thousandth;
};

const KnownDraws KNOWN[] = {
    {0, {0x27c5f82d, 0x15b1730f, 0xb48c6b74, 0x6de81c14}, 0xb7697a86},
    {1, {0xe8f5586d, 0x7b746b10, 0xd449196b, 0x288df6ae}, 0xd32a11a4},
    {-1, {0x231cf9d9, 0x6cd802e6, 0x08b06007, 0x96e8d832}, 0x9881d23d},
    {12345, {0xd240f5c2, 0x6fb53c88, 0xe7913336, 0x41100c7c}, 0x0bdb64c5},
    {INT32_MIN, {0x27c5f82d, 0x15b1730f, 0xb48c6b74, 0x6de81c14}, 0xb7697a86},
};

TEST(Random, DrawsMatchThePublishedAlgorithm)
{
    for (const KnownDraws& known : KNOWN) {
        SCOPED_TRACE(known.seed);
        EXPECT_EQ(Random_SetSeed(known.seed), known.seed);
        EXPECT_EQ(Random_GetSeed(), known.seed);
        for (uint32_t expected : known.first)
            EXPECT_EQ(Random_Next(), expected);
        for (int k = 4; k < 999; k++)
            Random_Next();
        EXPECT_EQ(Random_Next(), known.thousandth) << "draw 1000";
    }
}

TEST(Random, ReseedingStartsTheSequenceAgain)
{
    Random_SetSeed(1);
    Random_Next();
    Random_Next();
    Random_SetSeed(1);
    EXPECT_EQ(Random_Next(), 0xe8f5586du);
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

TEST(Random, DerivedDrawsOfKnownDraws)
{
    // Seed 99's first draw is 3932526704; times 2^-32 times 3.
    Random_SetSeed(99);
    EXPECT_DOUBLE_EQ(Random_Real(3.0), 2.7468381710350513);
    // Seed 7's first eight draws modulo 6 (the sign of n does not matter).
    Random_SetSeed(7);
    for (uint32_t expected : {1u, 2u, 4u, 2u, 5u, 5u, 0u, 0u})
        EXPECT_EQ(Random_IntMod(-6), expected);
}

} // namespace
