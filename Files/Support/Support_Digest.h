// The engine's three digests: CRC-32 (map-key hashing, reliable-UDP check
// words), MD5 and SHA-1 (buffer, string and file digests, secure map files).
// Plain routines over caller-owned state; nothing here allocates, and every
// routine may be called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// CRC-32
// ---------------------------------------------------------------------------

/// CRC-32 (reflected polynomial 0xEDB88320) of the bytes of a NUL-terminated
/// text, register preset to all ones and NO final inversion: the result is
/// the complement of the usual CRC-32. A null text gives 0xFFFFFFFF.
uint32_t Crc32_String(const char* text);

/// The same over `length` bytes; a length of 0 or less gives 0xFFFFFFFF.
uint32_t Crc32_Bytes(const void* data, int64_t length);

// ---------------------------------------------------------------------------
// MD5 (RFC 1321)
// ---------------------------------------------------------------------------

struct MD5State
{
    uint32_t bitCount[2] = {}; // message length in bits, low word first
    uint32_t chain[4] = {};    // the four chaining words
    uint8_t block[64] = {};    // the block being filled
    uint8_t digest[16] = {};   // filled by MD5_Finish
};

/// Resets the state to the initial chaining words and an empty message.
void MD5_Start(MD5State* state);

/// Adds `length` bytes to the message.
void MD5_Add(MD5State* state, const void* data, size_t length);

/// Pads the message and writes the 16 digest bytes (RFC 1321 byte order)
/// into state->digest. Start again before reusing the state.
void MD5_Finish(MD5State* state);

/// The finished digest as 32 lower-case hex digits and a terminating zero
/// (33 characters of `text`).
void MD5_HexText(const MD5State* state, char* text);

// ---------------------------------------------------------------------------
// SHA-1 (FIPS 180-1, RFC 3174)
// ---------------------------------------------------------------------------

struct SHA1State
{
    uint32_t chain[5] = {};  // H0..H4; the digest once finished
    uint32_t lengthLow = 0;  // message length in bits, low word
    uint32_t lengthHigh = 0; // and high word
    uint8_t block[64] = {};
    int32_t blockIndex = 0; // bytes held in `block`
    bool computed = false;  // finished: further input corrupts the state
    bool corrupted = false; // input after finishing, or a length overflow
};

/// Resets the state to the initial chaining words and an empty message.
void SHA1_Start(SHA1State* state);

/// Adds `length` bytes. A length of 0 does nothing; adding to a finished
/// or corrupted state marks it corrupted.
void SHA1_Add(SHA1State* state, const void* data, size_t length);

/// Pads and processes the last block the first time it is called (later
/// calls change nothing). False when the state is corrupted. The digest is
/// then chain[0..4], printed as five "%08x" words.
bool SHA1_Finish(SHA1State* state);

/// The finished digest as 40 lower-case hex digits and a terminating zero
/// (41 characters of `text`).
void SHA1_HexText(const SHA1State* state, char* text);
