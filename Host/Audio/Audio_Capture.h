// Capture devices: what the recorders read 16-bit mono samples from. The
// program uses OpenAL Soft's capture devices; tests put a scripted capture
// in their place (machines without a sound card have no capture device).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/// One open capture device. Closing is the destruction.
class IAudioCaptureDevice
{
public:
    virtual ~IAudioCaptureDevice() = default;
    /// Starts filling the device's ring of samples; false when it cannot.
    virtual bool Start() = 0;
    virtual void Stop() = 0;
    /// Samples waiting to be read.
    virtual int32_t Available() = 0;
    /// Moves `count` waiting samples (at most Available()) into `samples`.
    virtual void Read(int16_t* samples, int32_t count) = 0;
};

/// The capture devices of the machine.
class IAudioCapture
{
public:
    virtual ~IAudioCapture() = default;
    /// The names of the devices attached now.
    virtual std::vector<std::string> DeviceNames() = 0;
    /// Opens the named device for 16-bit mono samples at `frequency` with a
    /// ring of `ringSamples`; null when it cannot be opened.
    virtual std::unique_ptr<IAudioCaptureDevice> Open(const std::string& name, int32_t frequency,
                                                      int32_t ringSamples) = 0;
};

/// The capture in use: OpenAL Soft's unless one was set.
IAudioCapture& HostAudio_Capture();
/// Puts `capture` in place of OpenAL Soft's (tests); null restores it. The
/// caller keeps `capture` alive while it is set.
void HostAudio_SetCapture(IAudioCapture* capture);
