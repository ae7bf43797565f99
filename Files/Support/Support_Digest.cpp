/*
 * Computes CRC-32, MD5 and SHA-1 digests over bytes the caller supplies, keeping all running state
 * in the caller's structure. The CRC routines finish in one call, with one table lookup per byte.
 * MD5 and SHA-1 are streamed: the start routine sets the chaining words, each add call fills the
 * 64-byte block and folds full blocks into the chain, and the finish routine pads the message
 * through that same path. The hex routines only print what finishing left behind, so they must
 * come last. MD5 treats words as low byte first, SHA-1 as high byte first.
 */
#include "Files/Support/Support_Digest.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace {

// ---------------------------------------------------------------------------
// CRC-32
// ---------------------------------------------------------------------------

constexpr uint32_t CRC32_POLYNOMIAL = 0xEDB88320u;

// The table is built by the compiler, so no start-up step has to fill it
// before the first map is made and any thread may read it.
constexpr std::array<uint32_t, 256> MakeCrcTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; i++) {
        uint32_t value = i;
        // Eight shifts, one per bit, give the effect of a whole byte. For i = 128 seven shifts
        // bring it down to 1, and the eighth drops that bit and leaves the polynomial, so
        // table[128] is 0xEDB88320.
        for (int bit = 0; bit < 8; bit++)
            value = (value & 1) != 0 ? (value >> 1) ^ CRC32_POLYNOMIAL : value >> 1;
        table[i] = value;
    }
    return table;
}

constexpr std::array<uint32_t, 256> CRC_TABLE = MakeCrcTable();

inline uint32_t CrcStep(uint32_t value, uint8_t byte)
{
    // The low register byte combined with the input byte picks the entry, so one lookup replaces
    // eight bit steps.
    return (value >> 8) ^ CRC_TABLE[(value ^ byte) & 0xff];
}

// ---------------------------------------------------------------------------
// MD5
// ---------------------------------------------------------------------------

constexpr uint32_t RotateLeft(uint32_t x, int n)
{
    // n must lie in 1 to 31: for 0 the right shift would be by 32, which is undefined for a 32-bit
    // value.
    return (x << n) | (x >> (32 - n));
}

// The other 63 bytes are zero. MD5_Finish takes between 1 and 64 bytes from here, so the size must
// not shrink.
constexpr uint8_t MD5_PADDING[64] = {0x80};

inline uint32_t ReadLE32(const uint8_t* p)
{
    // Putting the word together from bytes works at any alignment and on any host byte order. The
    // casts come before the shifts so that a high p[3] is not shifted into the sign bit of an int.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

inline void WriteLE32(uint8_t* p, uint32_t value)
{
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
    p[2] = static_cast<uint8_t>(value >> 16);
    p[3] = static_cast<uint8_t>(value >> 24);
}

// Per-step shift amounts and sine constants of RFC 1321.
constexpr int MD5_SHIFTS[64] = {7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 5,  9,  14, 20, 5,  9,
                                14, 20, 5,  9,  14, 20, 5,  9,  14, 20, 4,  11, 16, 23, 4,  11, 16, 23, 4,  11, 16, 23,
                                4,  11, 16, 23, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21};

constexpr uint32_t MD5_SINES[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

void MD5_Transform(uint32_t chain[4], const uint8_t block[64])
{
    uint32_t x[16];
    for (int i = 0; i < 16; i++)
        x[i] = ReadLE32(block + 4 * i);

    uint32_t a = chain[0], b = chain[1], c = chain[2], d = chain[3];
    for (int step = 0; step < 64; step++) {
        uint32_t f;
        int word;
        // Each group of 16 steps has its own mixing function and word order. The multipliers 5, 3
        // and 7 are odd, so every group still uses each of the 16 words once; step 17 takes word
        // (5 * 17 + 1) % 16 = 6.
        switch (step / 16) {
        case 0:
            f = (b & c) | (~b & d);
            word = step;
            break;
        case 1:
            f = (b & d) | (c & ~d);
            word = (5 * step + 1) % 16;
            break;
        case 2:
            f = b ^ c ^ d;
            word = (3 * step + 5) % 16;
            break;
        default:
            f = c ^ (b | ~d);
            word = (7 * step) % 16;
            break;
        }
        // Taken from all four old registers, so it must be computed before they move along. The
        // sums are meant to wrap at 32 bits.
        uint32_t rotated = RotateLeft(a + f + x[word] + MD5_SINES[step], MD5_SHIFTS[step]);
        a = d;
        d = c;
        c = b;
        b += rotated;
    }
    chain[0] += a;
    chain[1] += b;
    chain[2] += c;
    chain[3] += d;
}

// ---------------------------------------------------------------------------
// SHA-1
// ---------------------------------------------------------------------------

void SHA1_ProcessBlock(SHA1State* state)
{
    constexpr uint32_t K[4] = {0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xCA62C1D6};
    uint32_t w[80];
    for (int t = 0; t < 16; t++) {
        const uint8_t* p = state->block + 4 * t;
        w[t] = (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
               (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
    }
    // Each word depends only on earlier ones, so the schedule has to be filled in ascending order.
    for (int t = 16; t < 80; t++)
        w[t] = RotateLeft(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);

    uint32_t a = state->chain[0], b = state->chain[1], c = state->chain[2], d = state->chain[3], e = state->chain[4];
    for (int t = 0; t < 80; t++) {
        uint32_t f;
        if (t < 20)
            f = (b & c) | (~b & d);
        else if (t < 40)
            f = b ^ c ^ d;
        else if (t < 60)
            f = (b & c) | (b & d) | (c & d);
        else
            f = b ^ c ^ d;
        uint32_t temp = RotateLeft(a, 5) + f + e + w[t] + K[t / 20];
        // The registers move from the last one backward, so that each is read before it is
        // overwritten.
        e = d;
        d = c;
        c = RotateLeft(b, 30);
        b = a;
        a = temp;
    }
    state->chain[0] += a;
    state->chain[1] += b;
    state->chain[2] += c;
    state->chain[3] += d;
    state->chain[4] += e;
    // Makes room for the next byte; without it the next write would land past the end of the
    // block.
    state->blockIndex = 0;
}

void SHA1_PadMessage(SHA1State* state)
{
    // 0x80, zeros up to 56 bytes modulo 64 (through a further block when
    // the length no longer fits), then the bit length high byte first.
    state->block[state->blockIndex++] = 0x80;
    // The length needs the last 8 bytes. With 55 bytes held the index is now 56 and the length
    // still fits; with 56 held it is 57, so this block is filled up and a second one carries the
    // length.
    if (state->blockIndex > 56) {
        while (state->blockIndex < 64)
            state->block[state->blockIndex++] = 0;
        SHA1_ProcessBlock(state);
    }
    while (state->blockIndex < 56)
        state->block[state->blockIndex++] = 0;
    for (int i = 0; i < 4; i++) {
        state->block[56 + i] = static_cast<uint8_t>(state->lengthHigh >> (24 - 8 * i));
        state->block[60 + i] = static_cast<uint8_t>(state->lengthLow >> (24 - 8 * i));
    }
    SHA1_ProcessBlock(state);
}

} // namespace

// ---------------------------------------------------------------------------
// CRC-32
// ---------------------------------------------------------------------------

uint32_t Crc32_String(const char* text)
{
    uint32_t value = 0xFFFFFFFFu;
    if (text == nullptr)
        return value;
    // The terminating zero is not hashed, and an empty text gives the same preset value as a null
    // one.
    for (const auto* p = reinterpret_cast<const uint8_t*>(text); *p != 0; p++)
        value = CrcStep(value, *p);
    return value;
}

uint32_t Crc32_Bytes(const void* data, int64_t length)
{
    uint32_t value = 0xFFFFFFFFu;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // The signed counter makes a negative length run no rounds, and `data` is then never read.
    for (int64_t i = 0; i < length; i++)
        value = CrcStep(value, bytes[i]);
    return value;
}

// ---------------------------------------------------------------------------
// MD5
// ---------------------------------------------------------------------------

void MD5_Start(MD5State* state)
{
    *state = MD5State{};
    state->chain[0] = 0x67452301;
    state->chain[1] = 0xefcdab89;
    state->chain[2] = 0x98badcfe;
    state->chain[3] = 0x10325476;
}

void MD5_Add(MD5State* state, const void* data, size_t length)
{
    const auto* input = static_cast<const uint8_t*>(data);
    // Bytes already waiting in the block, read before the count changes: 100 bytes are 800 bits,
    // and 100 & 63 = 36.
    size_t index = (state->bitCount[0] >> 3) & 0x3F;

    // The bit count is 64 bits wide, kept as two words.
    uint32_t addedBits = static_cast<uint32_t>(length << 3);
    state->bitCount[0] += addedBits;
    // A sum smaller than what was added means the low word wrapped, so one is carried.
    if (state->bitCount[0] < addedBits)
        state->bitCount[1]++;
    // Adds the bits that length << 3 pushed out of the low word: 0x20000000 bytes add 0 there and
    // 1 here.
    state->bitCount[1] += static_cast<uint32_t>(static_cast<uint64_t>(length) >> 29);

    size_t partLength = 64 - index;
    size_t i = 0;
    // With 36 bytes waiting, adding 100 first fills the block with 28, then hashes input bytes 28
    // to 91 in place, and the last 8 are kept at the start of the block. An input too short to
    // fill the block is only appended.
    if (length >= partLength) {
        std::memcpy(state->block + index, input, partLength);
        MD5_Transform(state->chain, state->block);
        for (i = partLength; i + 63 < length; i += 64)
            MD5_Transform(state->chain, input + i);
        index = 0;
    }
    if (length > i)
        std::memcpy(state->block + index, input + i, length - i);
}

void MD5_Finish(MD5State* state)
{
    uint8_t bits[8];
    // The length is saved first, because the padding added below also raises bitCount.
    WriteLE32(bits, state->bitCount[0]);
    WriteLE32(bits + 4, state->bitCount[1]);

    size_t index = (state->bitCount[0] >> 3) & 0x3F;
    // Padding stops 8 bytes short of a block end, so the length completes the block and MD5_Add
    // hashes it. Index 36 pads 20 bytes; index 60 pads 60, running into a further block.
    size_t padLength = index < 56 ? 56 - index : 120 - index;
    MD5_Add(state, MD5_PADDING, padLength);
    MD5_Add(state, bits, 8);

    for (int i = 0; i < 4; i++)
        WriteLE32(state->digest + 4 * i, state->chain[i]);
}

void MD5_HexText(const MD5State* state, char* text)
{
    // The size 3 leaves room for a terminating zero, which the next pair overwrites; the last one
    // ends the text.
    for (int i = 0; i < 16; i++)
        std::snprintf(text + 2 * i, 3, "%02x", state->digest[i]);
}

// ---------------------------------------------------------------------------
// SHA-1
// ---------------------------------------------------------------------------

void SHA1_Start(SHA1State* state)
{
    *state = SHA1State{};
    state->chain[0] = 0x67452301;
    state->chain[1] = 0xEFCDAB89;
    state->chain[2] = 0x98BADCFE;
    state->chain[3] = 0x10325476;
    state->chain[4] = 0xC3D2E1F0;
}

void SHA1_Add(SHA1State* state, const void* data, size_t length)
{
    // Tested before the state flags, so an empty addition to a finished state does not corrupt it.
    if (length == 0)
        return;
    if (state->computed || state->corrupted) {
        state->corrupted = true;
        return;
    }
    const auto* input = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < length && !state->corrupted; i++) {
        state->block[state->blockIndex++] = input[i];
        state->lengthLow += 8;
        // The count grows by 8 from a multiple of 8, so a wrap lands exactly on 0; this happens
        // after 2^29 bytes.
        if (state->lengthLow == 0) {
            state->lengthHigh++;
            if (state->lengthHigh == 0)
                state->corrupted = true; // the message is too long
        }
        // A full block is hashed at once, so blockIndex stays below 64 between calls and
        // SHA1_PadMessage has room for its 0x80 byte.
        if (state->blockIndex == 64)
            SHA1_ProcessBlock(state);
    }
}

bool SHA1_Finish(SHA1State* state)
{
    if (state->corrupted)
        return false;
    // Padding a second time would hash another block and change the digest.
    if (!state->computed) {
        SHA1_PadMessage(state);
        // The message is not kept once the digest is made.
        std::memset(state->block, 0, sizeof state->block);
        state->lengthLow = 0;
        state->lengthHigh = 0;
        state->computed = true;
    }
    return true;
}

void SHA1_HexText(const SHA1State* state, char* text)
{
    // Words are printed by value, high digits first, so the text is the same on any host byte
    // order.
    for (int i = 0; i < 5; i++)
        std::snprintf(text + 8 * i, 9, "%08x", state->chain[i]);
}
