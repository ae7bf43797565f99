// The scrambling of texts stored in the game data (the skeleton sprites'
// JSON and atlas texts): a running 8-bit key starts at the seed; for each
// byte in order the key is added to the byte (scrambling) or subtracted
// from it (unscrambling), modulo 256, and then the key becomes
// key x (key + 1) modulo 256. The game-data writer scrambles and the
// engine unscrambles (CByteStream::Unscramble) with the same seed, so both
// include this header.
#pragma once

#include <cstddef>
#include <cstdint>

/// The seed both sides use by default.
constexpr uint8_t SCRAMBLE_SEED_DEFAULT = 0xA7;

/// The seed in force: one setting for the writer and the reader, which
/// tests may change (and set back).
inline uint8_t& Scramble_Seed()
{
    static uint8_t seed = SCRAMBLE_SEED_DEFAULT;
    return seed;
}

/// The key that follows `key`.
constexpr uint8_t Scramble_NextKey(uint8_t key)
{
    return static_cast<uint8_t>(key * (key + 1));
}

/// Scrambles `length` bytes in place with the running key from `seed`.
inline void Scramble_Bytes(uint8_t seed, uint8_t* data, size_t length)
{
    uint8_t key = seed;
    for (size_t i = 0; i < length; i++) {
        data[i] = static_cast<uint8_t>(data[i] + key);
        key = Scramble_NextKey(key);
    }
}
