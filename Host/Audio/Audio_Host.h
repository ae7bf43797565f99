// The sound device as the audio engine sees it: one OpenAL Soft device and
// context for the whole process, its sources and buffers, the listener and
// the distance model, and WAV file images decoded into buffers through
// freealut. Sources and buffers are OpenAL's own names (0 is none).
//
// The device opens in one of four ways:
// - the system's default playback device;
// - silent: nothing is heard, but sources play, advance and end in real
//   time. This is OpenAL Soft's loopback device mixed by a thread of ours
//   and thrown away; it is what a run without a sound card or a headless
//   run gets;
// - loopback: the same device mixed only when the caller asks for samples
//   (HostAudio_Render), so that tests can listen to what plays;
// - stepped: silent, but mixed by the game's frames (HostAudio_Advance)
//   rather than by the clock, so that a sound lasts the same number of
//   steps in every run: the output of runs that record or play back their
//   input.
//
// Opening the system's device tries the back ends OpenAL Soft knows; those
// that fail (ALSA without a sound card, ...) say nothing on standard error:
// the caller learns from the open's problem that sound is off.
//
// Every call is made on the main thread, except the decoding calls, which
// the audio-group loader makes on its own thread (they are serialised
// here), and the source, queue and buffer calls of the stream player's
// workers, which OpenAL Soft serialises for itself. Without an open device each call does nothing and answers its
// neutral value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

/// How HostAudio_Open opens the device.
enum class HostAudioOutput : int32_t
{
    Device,   // the default playback device; silent when it cannot be opened
    Silent,   // mixed in real time and thrown away
    Loopback, // mixed by HostAudio_Render only
    Stepped,  // mixed by HostAudio_Advance and thrown away
};

/// What to open. Frequency and channels (1 or 2) are those of the silent
/// and loopback outputs; the system device chooses its own.
struct HostAudioRequest
{
    HostAudioOutput output = HostAudioOutput::Device;
    int32_t frequency = 44100;
    int32_t channels = 1;
};

/// What HostAudio_Open made of a request.
struct HostAudioOpenResult
{
    bool open = false;                                // a context is current
    HostAudioOutput output = HostAudioOutput::Silent; // the output in use
    std::string problem;                              // why the request could not be met as asked ("" when it was)
};

/// A source's float settings.
enum class HostSourceFloat : int32_t
{
    Gain,
    Pitch,
    MaxDistance,
    ReferenceDistance,
    RolloffFactor,
    SecOffset, // playback position in seconds
};

/// A source's three-float settings.
enum class HostSourceVector : int32_t
{
    Position,
    Velocity,
};

/// A source's integer settings and readings.
enum class HostSourceInt : int32_t
{
    Buffer,           // the buffer it plays (0: none)
    Looping,          // 0 or 1
    Relative,         // 0 or 1: its position is relative to the listener
    State,            // a HostSourceState (read only)
    BuffersQueued,    // read only
    BuffersProcessed, // read only
    SampleOffset,     // playback position in samples
};

/// The states of a source.
enum HostSourceState : int32_t
{
    HOST_SOURCE_INITIAL = 0,
    HOST_SOURCE_PLAYING,
    HOST_SOURCE_PAUSED,
    HOST_SOURCE_STOPPED,
};

/// What a buffer holds.
struct HostBufferInfo
{
    int32_t size = 0; // bytes of sample data
    int32_t bits = 0; // per sample
    int32_t channels = 0;
    int32_t frequency = 0; // samples per second
};

/// The distance models, in the order of the engine's falloff models.
enum HostDistanceModel : int32_t
{
    HOST_DISTANCE_NONE = 0,
    HOST_DISTANCE_INVERSE,
    HOST_DISTANCE_INVERSE_CLAMPED,
    HOST_DISTANCE_LINEAR,
    HOST_DISTANCE_LINEAR_CLAMPED,
    HOST_DISTANCE_EXPONENT,
    HOST_DISTANCE_EXPONENT_CLAMPED,
};

// Device ---------------------------------------------------------------------

/// Opens the device and makes its context current, and readies the WAV
/// decoder. Opening an open device keeps it and answers it as it is. The
/// open runs on a worker and is waited for at most 10 s from its start: a
/// library that does not answer by then leaves sound off for the run
/// (HostAudio_Stalled).
/// An open begun ahead (HostAudio_OpenAhead) is waited for and answered as
/// it went when it was for the same request; one for another is closed.
HostAudioOpenResult HostAudio_Open(const HostAudioRequest& request);
/// Begins HostAudio_Open(request) on a worker, so that the device opens
/// while the caller does other work; no other audio call may be made until
/// HostAudio_Open or HostAudio_Close has waited for it. Nothing when the
/// device is open or an open is under way.
void HostAudio_OpenAhead(const HostAudioRequest& request);
/// True once an open was given up because the sound library did not answer
/// within its time (10 s): no call reaches the library again in this run,
/// and every open answers that sound is off.
bool HostAudio_Stalled();
/// Makes a call into the sound library (`call`) that may be the run's
/// first, so that a library that never answers costs a bounded wait: until
/// the library has once answered, the call runs on a worker and is waited
/// for as long as an open. False when it did not answer in time (the
/// library then counts as stalled) or had stalled before: `call` may then
/// still end later on its worker, so it must write only what it owns.
bool HostAudio_CallPatiently(const std::function<void()>& call);
/// Makes every later open a loopback open of that frequency and channel
/// count whatever it asks (tests); channels 0 lifts it.
void HostAudio_ForceLoopback(int32_t frequency, int32_t channels);
/// Closes the decoder, the context and the device (sources and buffers go
/// with them), after waiting for an open begun ahead. Nothing when it is
/// not open.
void HostAudio_Close();
/// True while a context is current.
bool HostAudio_IsOpen();
/// Mixes `frames` sample frames of the loopback output into `samples`
/// (frames × channels floats, -1..1). False, with nothing written, unless
/// the loopback output is open.
bool HostAudio_Render(float* samples, int32_t frames);

/// Stepped output: mixes the sample frames of `seconds` more (a frame's
/// length), carrying the fraction of a sample frame to the next call, and
/// throws them away. Nothing for the other outputs.
void HostAudio_Advance(double seconds);

/// The pending OpenAL error of the current context, cleared by the reading
/// (0 when none, or without a device).
int32_t HostAudio_TakeError();

// Sources --------------------------------------------------------------------

/// Makes `count` sources into `names`; a failure leaves `names` as they
/// were and its error pending (HostAudio_TakeError).
void HostAudio_GenSources(int32_t count, uint32_t* names);
void HostAudio_DeleteSources(int32_t count, const uint32_t* names);
void HostAudio_SourceSetFloat(uint32_t source, HostSourceFloat what, float value);
float HostAudio_SourceGetFloat(uint32_t source, HostSourceFloat what);
void HostAudio_SourceSetVector(uint32_t source, HostSourceVector what, float x, float y, float z);
void HostAudio_SourceSetInt(uint32_t source, HostSourceInt what, int32_t value);
/// An integer setting or reading; the state reads as a HostSourceState.
int32_t HostAudio_SourceGetInt(uint32_t source, HostSourceInt what);
void HostAudio_SourcePlay(uint32_t source);
void HostAudio_SourceStop(uint32_t source);
void HostAudio_SourcePause(uint32_t source);
/// Takes up to `count` played buffers off the source's queue into
/// `buffers`; answers how many.
int32_t HostAudio_SourceUnqueueBuffers(uint32_t source, int32_t count, uint32_t* buffers);

// Buffers --------------------------------------------------------------------

/// Decodes a whole RIFF WAVE file image into a new buffer. 0 when it
/// fails, with the reason in `problem` (when given); an image whose chunks
/// run past its end is refused before it is decoded. May be called from a
/// worker thread.
uint32_t HostAudio_CreateBufferFromFileImage(const void* data, size_t size, std::string* problem);
void HostAudio_DeleteBuffer(uint32_t buffer);
HostBufferInfo HostAudio_GetBufferInfo(uint32_t buffer);
/// Makes `count` empty buffers into `names` (the stream player's); a
/// failure leaves its error pending. May be called from a worker thread.
void HostAudio_GenBuffers(int32_t count, uint32_t* names);
void HostAudio_DeleteBuffers(int32_t count, const uint32_t* names);
/// Gives the buffer `size` bytes of 16-bit PCM, mono for one channel and
/// interleaved stereo for two, at `frequency`. May be called from a worker
/// thread.
void HostAudio_BufferData16(uint32_t buffer, int32_t channels, const void* pcm, int32_t size, int32_t frequency);
/// Gives the buffer `size` bytes of PCM: `bits` 8 (unsigned) or 16
/// (signed), mono for one channel and interleaved stereo for two, at
/// `frequency`.
void HostAudio_BufferDataPcm(uint32_t buffer, int32_t bits, int32_t channels, const void* pcm, int32_t size,
                             int32_t frequency);
/// Appends `count` buffers to the source's queue.
void HostAudio_SourceQueueBuffers(uint32_t source, int32_t count, const uint32_t* buffers);

// Listener and distance ------------------------------------------------------

void HostAudio_ListenerSetVector(HostSourceVector what, float x, float y, float z);
/// The at-vector, then the up-vector.
void HostAudio_ListenerSetOrientation(const float orientation[6]);
void HostAudio_ListenerSetGain(float gain);
void HostAudio_SetDistanceModel(HostDistanceModel model);
/// The distance model in force (HOST_DISTANCE_INVERSE without a device).
HostDistanceModel HostAudio_GetDistanceModel();
