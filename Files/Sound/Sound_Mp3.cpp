// MP3 decoding through libmpg123's feed interface: the whole file is fed
// once, and PCM is read out in pieces of the caller's size.
#include "Files/Sound/Sound_Mp3.h"

#include <mpg123.h>

#include <mutex>

namespace {

std::once_flag g_libraryReady;

// A read that makes no progress this many times in a row ends the stream.
constexpr int32_t STALLED_READS = 4;

} // namespace

Mp3Decoder::~Mp3Decoder()
{
    Close();
}

void Mp3Decoder::Close()
{
    if (m_handle != nullptr)
        mpg123_delete(m_handle);
    m_handle = nullptr;
}

bool Mp3Decoder::Open(std::vector<uint8_t> bytes, std::string* problem)
{
    std::call_once(g_libraryReady, [] { mpg123_init(); });
    Close();
    m_bytes = std::move(bytes);
    return Start(problem);
}

bool Mp3Decoder::Start(std::string* problem)
{
    m_ended = false;
    int error = MPG123_OK;
    m_handle = mpg123_new(nullptr, &error);
    if (m_handle == nullptr) {
        *problem = mpg123_plain_strerror(error);
        return false;
    }
    mpg123_param(m_handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // 16-bit signed samples at whatever rate the stream has.
    mpg123_format_none(m_handle);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; i++)
        mpg123_format(m_handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);

    if (mpg123_open_feed(m_handle) != MPG123_OK || mpg123_feed(m_handle, m_bytes.data(), m_bytes.size()) != MPG123_OK) {
        *problem = mpg123_strerror(m_handle);
        Close();
        return false;
    }
    size_t done = 0;
    int status = mpg123_read(m_handle, nullptr, 0, &done);
    long rate = 0;
    int channels = 0, encoding = 0;
    if (status != MPG123_NEW_FORMAT || mpg123_getformat(m_handle, &rate, &channels, &encoding) != MPG123_OK) {
        *problem = "no MPEG audio found";
        Close();
        return false;
    }
    int32_t newRate = static_cast<int32_t>(rate);
    // A rewind must find the format it found the first time.
    if ((m_rate != 0 && (newRate != m_rate || channels != m_channels)) || channels < 1 || channels > 2) {
        *problem = "unexpected format";
        Close();
        return false;
    }
    m_rate = newRate;
    m_channels = channels;
    return true;
}

size_t Mp3Decoder::Read(uint8_t* pcm, size_t room)
{
    if (m_handle == nullptr || m_ended)
        return 0;
    size_t frame = static_cast<size_t>(m_channels) * 2;
    room -= room % frame;
    size_t total = 0;
    int32_t stalled = 0;
    while (total < room) {
        size_t done = 0;
        int status = mpg123_read(m_handle, pcm + total, room - total, &done);
        total += done;
        stalled = done == 0 ? stalled + 1 : 0;
        if (status == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(m_handle, &rate, &channels, &encoding);
            if (rate == m_rate && channels == m_channels)
                continue;
        } else if (status == MPG123_OK && stalled < STALLED_READS) {
            continue;
        }
        // The end of the data (the whole file was fed), a change of format,
        // or damage that cannot be decoded past.
        m_ended = true;
        break;
    }
    // A partial sample frame is never handed on.
    return total - total % frame;
}

bool Mp3Decoder::Rewind()
{
    Close();
    std::string problem;
    return Start(&problem);
}
