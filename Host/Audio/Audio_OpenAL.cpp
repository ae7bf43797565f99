#include "Host/Audio/Audio_Host.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/alut.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace {

ALCdevice* g_device = nullptr;
ALCcontext* g_context = nullptr;
HostAudioOutput g_output = HostAudioOutput::Silent;
int32_t g_channels = 1;
bool g_decoderReady = false;

// Tests force every open to a loopback of this format (channels 0: not).
int32_t g_forcedFrequency = 0;
int32_t g_forcedChannels = 0;

LPALCRENDERSAMPLESSOFT g_renderSamples = nullptr;

// The stepped output's frequency, and the part of a sample frame the last
// advance left over.
int32_t g_steppedFrequency = 0;
double g_steppedCarry = 0;

// The decoder keeps its error in one global; each decode and the reading of
// its error are one step under this lock.
std::mutex g_decoderMutex;

// The silent output's mixer: renders what is due by the clock, about every
// 10 ms, and throws the samples away.
std::atomic<bool> g_mixerStop{false};

// A program that ends with the silent output still open stops its mixer
// on the way out (a running std::thread may not be destroyed).
struct MixerThread
{
    std::thread thread;
    ~MixerThread() { Stop(); }
    void Stop()
    {
        if (thread.joinable()) {
            g_mixerStop.store(true);
            thread.join();
        }
    }
};
MixerThread g_mixer;

constexpr int32_t MIXER_PERIOD_MS = 10;
constexpr int64_t MIXER_MAX_FRAMES = 4096;

void MixSilently(int32_t frequency)
{
    using Clock = std::chrono::steady_clock;
    Clock::time_point start = Clock::now();
    int64_t mixed = 0;
    std::vector<float> scratch(static_cast<size_t>(MIXER_MAX_FRAMES) * static_cast<size_t>(g_channels));
    while (!g_mixerStop.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(MIXER_PERIOD_MS));
        auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
        int64_t target = elapsed * frequency / 1000000;
        // After a long stall the mix catches up at most one second.
        mixed = std::max(mixed, target - frequency);
        while (mixed < target) {
            auto frames = static_cast<ALCsizei>(std::min(target - mixed, MIXER_MAX_FRAMES));
            g_renderSamples(g_device, scratch.data(), frames);
            mixed += frames;
        }
    }
}

// A device and context as an open made them, before they are the ones in
// use: an open runs on a worker, and only the main thread makes its result
// the device in use (InstallOpened).
struct OpenedAudio
{
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    HostAudioOutput output = HostAudioOutput::Silent;
    int32_t frequency = 0; // of the silent and stepped outputs' mixing
    int32_t channels = 1;
    bool decoderReady = false;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
    HostAudioOpenResult result;
};

// Every context is made without auxiliary sends: the engine sends no
// sound to effects, and the library makes room for each send in every one
// of its voices (about 0.8 MB for two).
bool OpenLoopback(OpenedAudio& opened, int32_t frequency, int32_t channels, std::string* problem)
{
    auto openLoopback =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    opened.renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (openLoopback == nullptr || opened.renderSamples == nullptr) {
        *problem = "the OpenAL library has no loopback device";
        return false;
    }
    opened.device = openLoopback(nullptr);
    if (opened.device == nullptr) {
        *problem = "the loopback device cannot be opened";
        return false;
    }
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 channels == 2 ? ALC_STEREO_SOFT : ALC_MONO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 frequency,
                                 ALC_MAX_AUXILIARY_SENDS,
                                 0,
                                 0};
    opened.context = alcCreateContext(opened.device, attributes);
    if (opened.context == nullptr) {
        alcCloseDevice(opened.device);
        opened.device = nullptr;
        *problem = "the loopback device takes no context of that format";
        return false;
    }
    opened.channels = channels == 2 ? 2 : 1;
    return true;
}

// What OpenAL Soft and the ALSA library it brings say on standard error
// while the back ends are probed: nothing. OpenAL Soft reads its log level
// when its first device opens (a level the user set is kept); ALSA reports
// through a handler that stays ours while the device opens.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format, ...);
using AlsaSetErrorHandler = int (*)(AlsaErrorHandler handler);

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

class QuietProbing
{
public:
    QuietProbing()
    {
        setenv("ALSOFT_LOGLEVEL", "0", 0);
        // The library is there already when OpenAL Soft links it; it is
        // not loaded for this.
        m_alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
        if (m_alsa != nullptr)
            m_setHandler = reinterpret_cast<AlsaSetErrorHandler>(dlsym(m_alsa, "snd_lib_error_set_handler"));
        if (m_setHandler != nullptr)
            m_setHandler(IgnoreAlsaError);
    }
    ~QuietProbing()
    {
        if (m_setHandler != nullptr)
            m_setHandler(nullptr); // ALSA's own handler again
        if (m_alsa != nullptr)
            dlclose(m_alsa);
    }
    QuietProbing(const QuietProbing&) = delete;
    QuietProbing& operator=(const QuietProbing&) = delete;

private:
    void* m_alsa = nullptr;
    AlsaSetErrorHandler m_setHandler = nullptr;
};

bool OpenSystemDevice(OpenedAudio& opened, std::string* problem)
{
    {
        QuietProbing quiet;
        opened.device = alcOpenDevice(nullptr);
    }
    if (opened.device == nullptr) {
        *problem = "no playback device can be opened";
        return false;
    }
    const ALCint attributes[] = {ALC_MAX_AUXILIARY_SENDS, 0, 0};
    opened.context = alcCreateContext(opened.device, attributes);
    if (opened.context == nullptr) {
        alcCloseDevice(opened.device);
        opened.device = nullptr;
        *problem = "the playback device takes no context";
        return false;
    }
    return true;
}

ALenum SourceFloatParam(HostSourceFloat what)
{
    switch (what) {
    case HostSourceFloat::Gain:
        return AL_GAIN;
    case HostSourceFloat::Pitch:
        return AL_PITCH;
    case HostSourceFloat::MaxDistance:
        return AL_MAX_DISTANCE;
    case HostSourceFloat::ReferenceDistance:
        return AL_REFERENCE_DISTANCE;
    case HostSourceFloat::RolloffFactor:
        return AL_ROLLOFF_FACTOR;
    case HostSourceFloat::SecOffset:
        return AL_SEC_OFFSET;
    }
    return AL_NONE;
}

ALenum VectorParam(HostSourceVector what)
{
    return what == HostSourceVector::Position ? AL_POSITION : AL_VELOCITY;
}

ALenum SourceIntParam(HostSourceInt what)
{
    switch (what) {
    case HostSourceInt::Buffer:
        return AL_BUFFER;
    case HostSourceInt::Looping:
        return AL_LOOPING;
    case HostSourceInt::Relative:
        return AL_SOURCE_RELATIVE;
    case HostSourceInt::State:
        return AL_SOURCE_STATE;
    case HostSourceInt::BuffersQueued:
        return AL_BUFFERS_QUEUED;
    case HostSourceInt::BuffersProcessed:
        return AL_BUFFERS_PROCESSED;
    case HostSourceInt::SampleOffset:
        return AL_SAMPLE_OFFSET;
    }
    return AL_NONE;
}

HostSourceState StateOf(ALint state)
{
    switch (state) {
    case AL_PLAYING:
        return HOST_SOURCE_PLAYING;
    case AL_PAUSED:
        return HOST_SOURCE_PAUSED;
    case AL_STOPPED:
        return HOST_SOURCE_STOPPED;
    default:
        return HOST_SOURCE_INITIAL;
    }
}

uint32_t ReadU32(const uint8_t* bytes)
{
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

// True when a RIFF WAVE image's chunks, up to and with its data chunk, lie
// inside the image.
//
// NOTE: the decoder checks each read from a file image against the image's
// whole length rather than against what is left of it, so a chunk that
// claims more bytes than follow it is read past the end of the image. We
// walk the chunks as the decoder does and refuse such an image before it
// sees it; images that are not RIFF WAVE are refused too.
bool WaveImageInBounds(const uint8_t* image, size_t size)
{
    if (size < 12 || std::memcmp(image, "RIFF", 4) != 0 || std::memcmp(image + 8, "WAVE", 4) != 0)
        return false;
    size_t at = 12;
    for (;;) {
        if (size - at < 8)
            return false;
        bool data = std::memcmp(image + at, "data", 4) == 0;
        size_t length = ReadU32(image + at + 4);
        at += 8;
        if (length > size - at)
            return false;
        if (data)
            return true;
        at += length;
    }
}

const ALenum DISTANCE_MODELS[] = {
    AL_NONE,
    AL_INVERSE_DISTANCE,
    AL_INVERSE_DISTANCE_CLAMPED,
    AL_LINEAR_DISTANCE,
    AL_LINEAR_DISTANCE_CLAMPED,
    AL_EXPONENT_DISTANCE,
    AL_EXPONENT_DISTANCE_CLAMPED,
};

} // namespace

namespace {

// How long an open may take. Probing the back ends and opening a device
// take milliseconds; a back end that never answers (a JACK client library
// waiting on a lock a crashed process left behind) would otherwise hold
// the game's start for good, and with it the end a signal asks for.
constexpr std::chrono::seconds OPEN_PATIENCE{10};

// Set once an open was given up: the library is then busy for good on the
// worker that called it, and nothing here calls it again.
std::atomic<bool> g_stalled{false};
// Set once a call into the library ended: it has probed its back ends and
// answers in time from then on.
std::atomic<bool> g_answered{false};

// Opens what the request asks for; called on the open's worker. Touches
// none of the device-in-use globals.
OpenedAudio OpenDevice(const HostAudioRequest& request)
{
    OpenedAudio opened;
    HostAudioRequest wanted = request;
    if (g_forcedChannels != 0)
        wanted = {.output = HostAudioOutput::Loopback, .frequency = g_forcedFrequency, .channels = g_forcedChannels};
    HostAudioOpenResult& result = opened.result;

    bool open = false;
    if (wanted.output == HostAudioOutput::Device) {
        open = OpenSystemDevice(opened, &result.problem);
        opened.output = HostAudioOutput::Device;
    }
    if (!open) {
        HostAudioOutput output = wanted.output == HostAudioOutput::Loopback || wanted.output == HostAudioOutput::Stepped
                                     ? wanted.output
                                     : HostAudioOutput::Silent;
        std::string problem;
        open = OpenLoopback(opened, wanted.frequency, wanted.channels, &problem);
        if (!open && result.problem.empty())
            result.problem = problem;
        opened.output = output;
    }
    if (!open)
        return opened;

    opened.frequency = wanted.frequency;
    alcMakeContextCurrent(opened.context);
    if (alutInitWithoutContext(nullptr, nullptr) == AL_TRUE) {
        opened.decoderReady = true;
    } else {
        std::string problem = std::string("the WAV decoder does not start: ") + alutGetErrorString(alutGetError());
        result.problem = result.problem.empty() ? problem : result.problem + "; " + problem;
    }
    result.open = true;
    result.output = opened.output;
    return opened;
}

// Closes what an open made: an unused result, or the device in use once
// the globals no longer name it.
void CloseOpened(OpenedAudio& opened)
{
    if (opened.decoderReady) {
        std::lock_guard<std::mutex> lock(g_decoderMutex);
        alutExit();
    }
    if (opened.context != nullptr) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(opened.context);
    }
    if (opened.device != nullptr)
        alcCloseDevice(opened.device);
    opened = OpenedAudio{};
}

// Makes what an open made the device in use (main thread).
HostAudioOpenResult InstallOpened(OpenedAudio& opened)
{
    HostAudioOpenResult result = opened.result;
    if (!result.open)
        return result;
    g_device = opened.device;
    g_context = opened.context;
    g_output = opened.output;
    g_channels = opened.channels;
    g_renderSamples = opened.renderSamples;
    {
        std::lock_guard<std::mutex> lock(g_decoderMutex);
        g_decoderReady = opened.decoderReady;
    }
    if (g_output == HostAudioOutput::Stepped) {
        g_steppedFrequency = opened.frequency;
        g_steppedCarry = 0;
    }
    if (g_output == HostAudioOutput::Silent) {
        g_mixerStop.store(false);
        try {
            g_mixer.thread = std::thread(MixSilently, opened.frequency);
        } catch (const std::system_error&) {
            // Sounds then never advance: every voice keeps playing.
            result.problem += result.problem.empty() ? "" : "; ";
            result.problem += "the silent output has no mixing thread";
        }
    }
    opened = OpenedAudio{};
    return result;
}

// A call into the library made on a worker, so that a library that never
// answers costs a bounded wait: whoever waits for it gives up at
// `deadline`, and the library then counts as stalled. The record is shared
// with the worker, which may outlive the wait; a worker that ends after it
// was given up on runs `dropped` (closing what the call made).
struct PatientCall
{
    std::function<void()> call;
    std::function<void()> dropped;
    std::chrono::steady_clock::time_point deadline;
    std::thread worker;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    bool abandoned = false;
};

// Starts `call` on a worker, to be waited for at most OPEN_PATIENCE from
// now; null when no thread can be made.
std::shared_ptr<PatientCall> StartPatiently(std::function<void()> call, std::function<void()> dropped = {})
{
    // The environment is changed here, not beside a thread that reads it.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    auto pending = std::make_shared<PatientCall>();
    pending->call = std::move(call);
    pending->dropped = std::move(dropped);
    pending->deadline = std::chrono::steady_clock::now() + OPEN_PATIENCE;
    try {
        pending->worker = std::thread([pending] {
            pending->call();
            g_answered.store(true);
            std::unique_lock<std::mutex> lock(pending->mutex);
            if (pending->abandoned) {
                lock.unlock();
                if (pending->dropped)
                    pending->dropped();
                return;
            }
            pending->done = true;
            pending->finished.notify_all();
        });
    } catch (const std::system_error&) {
        return nullptr;
    }
    return pending;
}

// Waits for the call until its deadline: true when it ended, false when it
// was given up on (its worker left to end on its own).
bool AwaitPatiently(PatientCall& pending)
{
    std::unique_lock<std::mutex> lock(pending.mutex);
    if (!pending.finished.wait_until(lock, pending.deadline, [&] { return pending.done; })) {
        pending.abandoned = true;
        lock.unlock();
        pending.worker.detach();
        g_stalled.store(true);
        return false;
    }
    lock.unlock();
    pending.worker.join();
    return true;
}

// An open under way on a worker; an open given up on is closed by its
// worker if it ever ends.
struct OpenAheadRecord
{
    HostAudioRequest request;
    std::shared_ptr<OpenedAudio> opened;
    std::shared_ptr<PatientCall> call;
};
std::unique_ptr<OpenAheadRecord> g_ahead;

// Begins an open on a worker; false when no thread can be made.
bool BeginOpen(const HostAudioRequest& request)
{
    auto opened = std::make_shared<OpenedAudio>();
    std::shared_ptr<PatientCall> call =
        StartPatiently([opened, request] { *opened = OpenDevice(request); }, [opened] { CloseOpened(*opened); });
    if (!call)
        return false;
    g_ahead = std::make_unique<OpenAheadRecord>(OpenAheadRecord{request, opened, call});
    return true;
}

// The open under way, finished; null when none was under way, or when it
// did not finish in time (then the library counts as stalled).
std::unique_ptr<OpenAheadRecord> TakeOpenAhead()
{
    std::unique_ptr<OpenAheadRecord> ahead = std::move(g_ahead);
    if (!ahead || !AwaitPatiently(*ahead->call))
        return nullptr;
    return ahead;
}

// A program that ends with an open under way waits for it on the way out,
// as long as an open may take.
struct OpenAtExit
{
    ~OpenAtExit() { TakeOpenAhead(); }
};
OpenAtExit g_openAtExit;

HostAudioOpenResult StalledResult()
{
    HostAudioOpenResult result;
    result.problem = "the sound library did not answer within " + std::to_string(OPEN_PATIENCE.count()) + " s";
    return result;
}

} // namespace

void HostAudio_OpenAhead(const HostAudioRequest& request)
{
    if (g_ahead || g_context != nullptr || g_stalled.load())
        return;
    BeginOpen(request); // else the open is made where it is asked for
}

HostAudioOpenResult HostAudio_Open(const HostAudioRequest& request)
{
    if (std::unique_ptr<OpenAheadRecord> ahead = TakeOpenAhead()) {
        const HostAudioRequest& begun = ahead->request;
        if (begun.output == request.output && begun.frequency == request.frequency &&
            begun.channels == request.channels && g_context == nullptr) {
            return InstallOpened(*ahead->opened);
        }
        CloseOpened(*ahead->opened);
    }
    if (g_stalled.load())
        return StalledResult();
    if (g_context != nullptr) {
        HostAudioOpenResult result;
        result.open = true;
        result.output = g_output;
        return result;
    }
    // Every open runs on a worker, so that a library that never answers
    // costs a bounded wait rather than the game.
    if (!BeginOpen(request)) {
        OpenedAudio opened = OpenDevice(request);
        g_answered.store(true);
        return InstallOpened(opened);
    }
    std::unique_ptr<OpenAheadRecord> ahead = TakeOpenAhead();
    if (!ahead)
        return StalledResult();
    return InstallOpened(*ahead->opened);
}

bool HostAudio_Stalled()
{
    return g_stalled.load();
}

bool HostAudio_CallPatiently(const std::function<void()>& call)
{
    if (g_stalled.load())
        return false;
    if (g_answered.load()) {
        call();
        return true;
    }
    std::shared_ptr<PatientCall> pending = StartPatiently(call);
    if (!pending) {
        call(); // no thread to wait on: the call is made here
        g_answered.store(true);
        return true;
    }
    return AwaitPatiently(*pending);
}

void HostAudio_ForceLoopback(int32_t frequency, int32_t channels)
{
    g_forcedFrequency = frequency;
    g_forcedChannels = channels;
}

void HostAudio_Close()
{
    if (std::unique_ptr<OpenAheadRecord> ahead = TakeOpenAhead())
        CloseOpened(*ahead->opened);
    g_mixer.Stop();
    // The device in use goes the way an open's unused result goes.
    OpenedAudio inUse;
    inUse.device = std::exchange(g_device, nullptr);
    inUse.context = std::exchange(g_context, nullptr);
    {
        std::lock_guard<std::mutex> lock(g_decoderMutex);
        inUse.decoderReady = std::exchange(g_decoderReady, false);
    }
    CloseOpened(inUse);
}

bool HostAudio_IsOpen()
{
    return g_context != nullptr;
}

bool HostAudio_Render(float* samples, int32_t frames)
{
    if (g_context == nullptr || g_output != HostAudioOutput::Loopback || frames < 0)
        return false;
    g_renderSamples(g_device, samples, frames);
    return true;
}

void HostAudio_Advance(double seconds)
{
    if (g_context == nullptr || g_output != HostAudioOutput::Stepped || !(seconds > 0))
        return;
    const double wanted = seconds * g_steppedFrequency + g_steppedCarry;
    auto frames = static_cast<int64_t>(wanted);
    g_steppedCarry = wanted - static_cast<double>(frames);
    static std::vector<float> scratch;
    scratch.resize(static_cast<size_t>(MIXER_MAX_FRAMES) * static_cast<size_t>(g_channels));
    while (frames > 0) {
        auto chunk = static_cast<ALCsizei>(std::min(frames, MIXER_MAX_FRAMES));
        g_renderSamples(g_device, scratch.data(), chunk);
        frames -= chunk;
    }
}

int32_t HostAudio_TakeError()
{
    if (g_context == nullptr)
        return 0;
    return alGetError();
}

void HostAudio_GenSources(int32_t count, uint32_t* names)
{
    if (g_context != nullptr && count > 0)
        alGenSources(count, names);
}

void HostAudio_DeleteSources(int32_t count, const uint32_t* names)
{
    if (g_context != nullptr && count > 0)
        alDeleteSources(count, names);
}

void HostAudio_SourceSetFloat(uint32_t source, HostSourceFloat what, float value)
{
    if (g_context != nullptr)
        alSourcef(source, SourceFloatParam(what), value);
}

float HostAudio_SourceGetFloat(uint32_t source, HostSourceFloat what)
{
    ALfloat value = 0.0f;
    if (g_context != nullptr)
        alGetSourcef(source, SourceFloatParam(what), &value);
    return value;
}

void HostAudio_SourceSetVector(uint32_t source, HostSourceVector what, float x, float y, float z)
{
    if (g_context != nullptr)
        alSource3f(source, VectorParam(what), x, y, z);
}

void HostAudio_SourceSetInt(uint32_t source, HostSourceInt what, int32_t value)
{
    if (g_context != nullptr)
        alSourcei(source, SourceIntParam(what), value);
}

int32_t HostAudio_SourceGetInt(uint32_t source, HostSourceInt what)
{
    ALint value = 0;
    if (g_context == nullptr)
        return what == HostSourceInt::State ? HOST_SOURCE_INITIAL : 0;
    alGetSourcei(source, SourceIntParam(what), &value);
    return what == HostSourceInt::State ? StateOf(value) : value;
}

void HostAudio_SourcePlay(uint32_t source)
{
    if (g_context != nullptr)
        alSourcePlay(source);
}

void HostAudio_SourceStop(uint32_t source)
{
    if (g_context != nullptr)
        alSourceStop(source);
}

void HostAudio_SourcePause(uint32_t source)
{
    if (g_context != nullptr)
        alSourcePause(source);
}

int32_t HostAudio_SourceUnqueueBuffers(uint32_t source, int32_t count, uint32_t* buffers)
{
    if (g_context == nullptr || count <= 0)
        return 0;
    alSourceUnqueueBuffers(source, count, buffers);
    return count;
}

uint32_t HostAudio_CreateBufferFromFileImage(const void* data, size_t size, std::string* problem)
{
    std::lock_guard<std::mutex> lock(g_decoderMutex);
    if (!g_decoderReady) {
        if (problem != nullptr)
            *problem = "no sound device";
        return 0;
    }
    if (size > static_cast<size_t>(INT32_MAX)) {
        if (problem != nullptr)
            *problem = "the file image is too large";
        return 0;
    }
    if (!WaveImageInBounds(static_cast<const uint8_t*>(data), size)) {
        if (problem != nullptr)
            *problem = "not a whole RIFF WAVE file: its chunks run past its end";
        return 0;
    }
    alutGetError(); // nothing of an earlier call may be taken for ours
    ALuint buffer = alutCreateBufferFromFileImage(data, static_cast<ALsizei>(size));
    ALenum error = alutGetError();
    if (error != ALUT_ERROR_NO_ERROR || buffer == AL_NONE) {
        if (problem != nullptr)
            *problem = alutGetErrorString(error);
        return 0;
    }
    return buffer;
}

void HostAudio_DeleteBuffer(uint32_t buffer)
{
    if (g_context != nullptr && buffer != 0)
        alDeleteBuffers(1, &buffer);
}

HostBufferInfo HostAudio_GetBufferInfo(uint32_t buffer)
{
    HostBufferInfo info;
    if (g_context == nullptr)
        return info;
    alGetBufferi(buffer, AL_SIZE, &info.size);
    alGetBufferi(buffer, AL_BITS, &info.bits);
    alGetBufferi(buffer, AL_CHANNELS, &info.channels);
    alGetBufferi(buffer, AL_FREQUENCY, &info.frequency);
    return info;
}

void HostAudio_GenBuffers(int32_t count, uint32_t* names)
{
    if (g_context != nullptr && count > 0)
        alGenBuffers(count, names);
}

void HostAudio_DeleteBuffers(int32_t count, const uint32_t* names)
{
    if (g_context != nullptr && count > 0)
        alDeleteBuffers(count, names);
}

void HostAudio_BufferData16(uint32_t buffer, int32_t channels, const void* pcm, int32_t size, int32_t frequency)
{
    if (g_context != nullptr)
        alBufferData(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, pcm, size, frequency);
}

void HostAudio_BufferDataPcm(uint32_t buffer, int32_t bits, int32_t channels, const void* pcm, int32_t size,
                             int32_t frequency)
{
    if (g_context == nullptr)
        return;
    ALenum format = bits == 8 ? (channels == 2 ? AL_FORMAT_STEREO8 : AL_FORMAT_MONO8)
                              : (channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16);
    alBufferData(buffer, format, pcm, size, frequency);
}

void HostAudio_SourceQueueBuffers(uint32_t source, int32_t count, const uint32_t* buffers)
{
    if (g_context != nullptr && count > 0)
        alSourceQueueBuffers(source, count, buffers);
}

void HostAudio_ListenerSetVector(HostSourceVector what, float x, float y, float z)
{
    if (g_context != nullptr)
        alListener3f(VectorParam(what), x, y, z);
}

void HostAudio_ListenerSetOrientation(const float orientation[6])
{
    if (g_context != nullptr)
        alListenerfv(AL_ORIENTATION, orientation);
}

void HostAudio_ListenerSetGain(float gain)
{
    if (g_context != nullptr)
        alListenerf(AL_GAIN, gain);
}

void HostAudio_SetDistanceModel(HostDistanceModel model)
{
    if (g_context != nullptr && model >= HOST_DISTANCE_NONE && model <= HOST_DISTANCE_EXPONENT_CLAMPED)
        alDistanceModel(DISTANCE_MODELS[model]);
}

HostDistanceModel HostAudio_GetDistanceModel()
{
    if (g_context == nullptr)
        return HOST_DISTANCE_INVERSE;
    ALint model = alGetInteger(AL_DISTANCE_MODEL);
    for (int32_t i = 0; i <= HOST_DISTANCE_EXPONENT_CLAMPED; i++) {
        if (DISTANCE_MODELS[i] == model)
            return static_cast<HostDistanceModel>(i);
    }
    return HOST_DISTANCE_INVERSE;
}
