// The media player: MP3 files streamed through an OpenAL source, refilled
// by a worker thread.
#include "Files/Sound/Sound_Music.h"

#include "Files/Code/Code_Console.h"
#include "Files/Sound/Sound_Mp3.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "Host/Audio/Audio_Host.h"
#include "Platform/MemoryManager.h"
#include "Platform/Thread.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace {

constexpr int32_t STREAM_BUFFERS = 4;
constexpr size_t BLOCK_FRAMES = 4096;
constexpr int32_t REFILL_PERIOD_MS = 10;

} // namespace

// One MP3 file playing: its decoder, source and buffers, and the worker that
// refills the buffers as they are played.
class CMp3Stream
{
public:
    CMp3Stream(std::unique_ptr<Mp3Decoder> decoder, bool loop) : m_decoder(std::move(decoder)), m_loop(loop)
    {
        m_block.resize(BLOCK_FRAMES * static_cast<size_t>(m_decoder->Channels()) * 2);
    }

    ~CMp3Stream()
    {
        m_worker.RequestQuit();
        m_worker.WaitForExit();
        if (m_source != 0) {
            HostAudio_SourceStop(m_source);
            HostAudio_SourceSetInt(m_source, HostSourceInt::Buffer, 0);
            HostAudio_DeleteSources(1, &m_source);
        }
        HostAudio_DeleteBuffers(STREAM_BUFFERS, m_buffers);
        HostAudio_TakeError();
    }

    CMp3Stream(const CMp3Stream&) = delete;
    CMp3Stream& operator=(const CMp3Stream&) = delete;

    /// Fills the buffers, starts the source and the worker; false when the
    /// source cannot be had.
    bool Begin(float volume)
    {
        HostAudio_GenSources(1, &m_source);
        HostAudio_GenBuffers(STREAM_BUFFERS, m_buffers);
        if (HostAudio_TakeError() != 0 || m_source == 0)
            return false;
        HostAudio_SourceSetInt(m_source, HostSourceInt::Relative, 1);
        HostAudio_SourceSetFloat(m_source, HostSourceFloat::Gain, volume);
        std::lock_guard<std::mutex> lock(m_mutex);
        for (uint32_t buffer : m_buffers)
            Fill(buffer);
        HostAudio_SourcePlay(m_source);
        return m_worker.Start(Work, this);
    }

    std::string Status()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        bool sounding = HostAudio_SourceGetInt(m_source, HostSourceInt::State) == HOST_SOURCE_PLAYING;
        return m_ended && !sounding ? "stopped" : "playing";
    }

    void SetVolume(float volume)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        HostAudio_SourceSetFloat(m_source, HostSourceFloat::Gain, volume);
    }

    uint32_t Source() const { return m_source; }
    int64_t Periods() const { return m_periods.load(); }

private:
    static int Work(EngineThread* thread)
    {
        auto* stream = static_cast<CMp3Stream*>(thread->Data());
        // The worker ends with the music: once the last block has been
        // played there is nothing left to refill.
        bool more = true;
        while (more && !thread->QuitRequested()) {
            EngineThread::Sleep(REFILL_PERIOD_MS);
            more = stream->Refill();
            stream->m_periods++;
        }
        return 0;
    }

    // Gives the buffer the next block and queues it; a looping file goes
    // on from its start. False, with the buffer left out, at the end.
    bool Fill(uint32_t buffer)
    {
        if (m_ended)
            return false;
        size_t filled = m_decoder->Read(m_block.data(), m_block.size());
        while (filled < m_block.size() && m_loop && m_decoder->Rewind()) {
            size_t more = m_decoder->Read(m_block.data() + filled, m_block.size() - filled);
            if (more == 0)
                break;
            filled += more;
        }
        // A short block is the last one: the file has no more to give.
        if (filled < m_block.size())
            m_ended = true;
        if (filled == 0)
            return false;
        HostAudio_BufferData16(buffer, m_decoder->Channels(), m_block.data(), static_cast<int32_t>(filled),
                               m_decoder->Rate());
        HostAudio_SourceQueueBuffers(m_source, 1, &buffer);
        return true;
    }

    // Refills what has been played; false once the file has ended and the
    // source has played all it was given.
    bool Refill()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        int32_t processed = HostAudio_SourceGetInt(m_source, HostSourceInt::BuffersProcessed);
        for (int32_t i = 0; i < processed; i++) {
            uint32_t buffer = 0;
            HostAudio_SourceUnqueueBuffers(m_source, 1, &buffer);
            Fill(buffer);
        }
        // A source that ran dry before its refill starts again.
        if (HostAudio_SourceGetInt(m_source, HostSourceInt::State) != HOST_SOURCE_PLAYING &&
            HostAudio_SourceGetInt(m_source, HostSourceInt::BuffersQueued) >
                HostAudio_SourceGetInt(m_source, HostSourceInt::BuffersProcessed))
            HostAudio_SourcePlay(m_source);
        return !m_ended || HostAudio_SourceGetInt(m_source, HostSourceInt::State) == HOST_SOURCE_PLAYING;
    }

    std::unique_ptr<Mp3Decoder> m_decoder;
    bool m_loop;
    bool m_ended = false;
    std::vector<uint8_t> m_block;
    uint32_t m_source = 0;
    uint32_t m_buffers[STREAM_BUFFERS] = {};
    std::mutex m_mutex;
    EngineThread m_worker;
    std::atomic<int64_t> m_periods{0};
};

CMediaPlayer::CMediaPlayer() = default;

CMediaPlayer::~CMediaPlayer() = default;

void CMediaPlayer::Play(const std::string& name, bool loop, float volume)
{
    m_alias++;
    m_stream.reset();
    // Names from the game data or a script are read through the file
    // layer: a relative name inside the game data's folder, a full one only
    // where the file layer lets it be read.
    std::string path = MapBundlePath(name.c_str());
    int32_t size = 0;
    uint8_t* data = path.empty() ? nullptr : LoadWholeFile(path, &size);
    if (data == nullptr) {
        DebugConsole->Output("error opening mp3 file %s - %s\n", name.c_str(), "the file cannot be read");
        return;
    }
    std::vector<uint8_t> bytes(data, data + size);
    FreeMemory(data);
    auto decoder = std::make_unique<Mp3Decoder>();
    std::string problem;
    if (!decoder->Open(std::move(bytes), &problem)) {
        DebugConsole->Output("error opening mp3 file %s - %s\n", name.c_str(), problem.c_str());
        return;
    }
    auto stream = std::make_unique<CMp3Stream>(std::move(decoder), loop);
    if (!stream->Begin(std::clamp(volume, 0.0f, 1.0f))) {
        DebugConsole->Output("error playing file for %s - %s\n", name.c_str(), "no source");
        return;
    }
    m_stream = std::move(stream);
}

std::string CMediaPlayer::Status() const
{
    if (m_alias == 0)
        return "";
    return m_stream != nullptr ? m_stream->Status() : "stopped";
}

void CMediaPlayer::Stop()
{
    if (m_alias == 0)
        return;
    std::string mode = Status();
    if (mode != "playing" && mode != "paused")
        return;
    Close();
}

void CMediaPlayer::SetVolume(float volume)
{
    if (m_alias == 0 || m_stream == nullptr)
        return;
    // The volume is given in thousandths.
    auto thousandths = static_cast<int32_t>(volume * 1000.0f);
    m_stream->SetVolume(std::clamp(thousandths, 0, 1000) / 1000.0f);
}

void CMediaPlayer::Close()
{
    m_stream.reset();
    m_alias = 0;
}

uint32_t CMediaPlayer::Source() const
{
    return m_stream != nullptr ? m_stream->Source() : 0;
}

int64_t CMediaPlayer::Periods() const
{
    return m_stream != nullptr ? m_stream->Periods() : 0;
}
