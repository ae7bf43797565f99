/*
 * Checks CRC-32, MD5 and SHA-1 against zlib and published test vectors. The digests run as start,
 * any number of adds and a finish, and small helpers turn the finished state into hex for
 * comparison. Further tests feed one message in pieces of many sizes, which must not affect the
 * digest, and pin down what SHA-1 does with input after its finish.
 */
#include "Files/Support/Support_Digest.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

// Gives the digest bytes in stored order, so the state must have been finished. The buffer holds
// two digits and the terminator.
std::string Md5Hex(const MD5State& state)
{
    std::string hex;
    char pair[3];
    for (uint8_t byte : state.digest) {
        std::snprintf(pair, sizeof pair, "%02x", byte);
        hex += pair;
    }
    return hex;
}

std::string Md5Hex(const std::string& message)
{
    MD5State state;
    MD5_Start(&state);
    MD5_Add(&state, message.data(), message.size());
    MD5_Finish(&state);
    return Md5Hex(state);
}

std::string Sha1Hex(const SHA1State& state)
{
    std::string hex;
    char word[9];
    // Each chain word is printed as a number, highest digit first, which is the byte order of a
    // SHA-1 digest on any machine.
    for (uint32_t h : state.chain) {
        std::snprintf(word, sizeof word, "%08x", h);
        hex += word;
    }
    return hex;
}

std::string Sha1Hex(const std::string& message)
{
    SHA1State state;
    SHA1_Start(&state);
    SHA1_Add(&state, message.data(), message.size());
    EXPECT_TRUE(SHA1_Finish(&state));
    return Sha1Hex(state);
}

std::string Repeat(const std::string& piece, int times)
{
    std::string whole;
    for (int i = 0; i < times; i++)
        whole += piece;
    return whole;
}

// zlib's CRC-32 with its final inversion undone.
uint32_t ZlibRegister(const void* data, size_t length)
{
    // zlib returns the register inverted, so inverting again gives the raw value. For no data
    // crc32 returns 0, which becomes 0xFFFFFFFF like the preset.
    return ~static_cast<uint32_t>(crc32(0L, static_cast<const Bytef*>(data), static_cast<uInt>(length)));
}

TEST(Crc32, EmptyInputsGiveThePreset)
{
    // Null, empty, zero-length and negative-length input all leave the register at its starting
    // value.
    EXPECT_EQ(Crc32_String(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(Crc32_String(""), 0xFFFFFFFFu);
    EXPECT_EQ(Crc32_Bytes("abc", 0), 0xFFFFFFFFu);
    EXPECT_EQ(Crc32_Bytes("abc", -5), 0xFFFFFFFFu);
    EXPECT_EQ(Crc32_Bytes(nullptr, 0), 0xFFFFFFFFu);
}

TEST(Crc32, IsTheComplementOfTheStandardCrc)
{
    EXPECT_EQ(Crc32_String("abc"), 0xCADBBE3Du);
    EXPECT_EQ(Crc32_String("123456789"), ~0xCBF43926u); // the standard check value
    EXPECT_EQ(Crc32_Bytes("abc", 3), Crc32_String("abc"));

    // The fixed seed makes a failure repeatable. Lengths run from 0 to 299, so empty input is
    // covered as well.
    std::mt19937 generator(1234);
    std::vector<uint8_t> data;
    for (int round = 0; round < 500; round++) {
        data.resize(generator() % 300);
        for (uint8_t& byte : data)
            byte = static_cast<uint8_t>(generator());
        ASSERT_EQ(Crc32_Bytes(data.data(), static_cast<int64_t>(data.size())), ZlibRegister(data.data(), data.size()))
            << "length " << data.size();
    }
}

TEST(Md5, Rfc1321TestSuite)
{
    struct Case
    {
        std::string message;
        const char* digest;
    };
    // The 62-character message leaves no room in its 64-byte block for the padding mark and the
    // 8-byte length, so a second block is needed. The 80-character one fills a block and starts
    // another.
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {Repeat("1234567890", 8), "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Md5Hex(c.message), c.digest) << "\"" << c.message << "\"";
}

TEST(Sha1, Fips180AndRfc3174Vectors)
{
    struct Case
    {
        std::string message;
        const char* digest;
    };
    // The 56-byte message just misses fitting with its padding in one block, and the last one is
    // exactly ten blocks of 64 bytes, so its padding forms a block alone.
    const Case cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        {Repeat("0123456701234567012345670123456701234567012345670123456701234567", 10),
         "dea356a2cddd90c7a7ecedc5ebb563934f460452"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sha1Hex(c.message), c.digest) << "message of " << c.message.size() << " bytes";
}

TEST(Digests, PiecewiseInputGivesTheSameDigest)
{
    // Pieces of every size up to a block and a half cross the block
    // boundaries at every offset.
    std::string message;
    for (int i = 0; i < 1000; i++)
        message += static_cast<char>('!' + (i * 7) % 90);
    std::string md5Whole = Md5Hex(message);
    std::string sha1Whole = Sha1Hex(message);

    // The sizes are 1, 4, 7 and so on to 97. They include 64, where each piece is a whole block
    // and nothing is left over between adds.
    for (size_t piece = 1; piece <= 97; piece += 3) {
        MD5State md5;
        SHA1State sha1;
        MD5_Start(&md5);
        SHA1_Start(&sha1);
        for (size_t at = 0; at < message.size(); at += piece) {
            // The last piece is cut to the rest: with pieces of 97, ten take 970 bytes and 30
            // remain.
            size_t length = std::min(piece, message.size() - at);
            MD5_Add(&md5, message.data() + at, length);
            SHA1_Add(&sha1, message.data() + at, length);
        }
        MD5_Finish(&md5);
        ASSERT_TRUE(SHA1_Finish(&sha1));
        EXPECT_EQ(Md5Hex(md5), md5Whole) << "pieces of " << piece;
        EXPECT_EQ(Sha1Hex(sha1), sha1Whole) << "pieces of " << piece;
    }
}

TEST(Sha1, InputAfterFinishingCorruptsTheState)
{
    SHA1State state;
    SHA1_Start(&state);
    SHA1_Add(&state, "abc", 3);
    ASSERT_TRUE(SHA1_Finish(&state));
    // Finishing again changes nothing, and neither does an empty add.
    ASSERT_TRUE(SHA1_Finish(&state));
    SHA1_Add(&state, "", 0);
    ASSERT_TRUE(SHA1_Finish(&state));
    EXPECT_EQ(Sha1Hex(state), "a9993e364706816aba3e25717850c26c9cd0d89d");

    // One real byte after the finish makes the next finish report failure. Only a new start clears
    // that condition.
    SHA1_Add(&state, "d", 1);
    EXPECT_FALSE(SHA1_Finish(&state));
    SHA1_Start(&state);
    EXPECT_TRUE(SHA1_Finish(&state));
}

} // namespace
