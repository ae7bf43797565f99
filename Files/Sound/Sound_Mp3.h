// MP3 decoding through libmpg123, from bytes held in memory, into 16-bit
// PCM at the stream's own rate and channel count (one or two).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct mpg123_handle_struct;

class Mp3Decoder
{
public:
    Mp3Decoder() = default;
    ~Mp3Decoder();
    Mp3Decoder(const Mp3Decoder&) = delete;
    Mp3Decoder& operator=(const Mp3Decoder&) = delete;

    /// Takes the file's bytes and reads up to its first audio frame. False,
    /// with the reason in `problem`, when no MPEG audio is found there.
    bool Open(std::vector<uint8_t> bytes, std::string* problem);
    /// Decodes at most `room` bytes (a whole number of sample frames) into
    /// `pcm`; answers how many. 0 at the end of the stream, after damage
    /// that cannot be decoded past, or where the stream changes its format.
    size_t Read(uint8_t* pcm, size_t room);
    /// Starts again from the first frame; false when that fails.
    bool Rewind();

    int32_t Rate() const { return m_rate; }
    int32_t Channels() const { return m_channels; }

private:
    bool Start(std::string* problem);
    void Close();

    std::vector<uint8_t> m_bytes;
    mpg123_handle_struct* m_handle = nullptr;
    int32_t m_rate = 0;
    int32_t m_channels = 0;
    bool m_ended = false;
};
