// OpenAL Soft's capture devices behind IAudioCapture.
#include "Host/Audio/Audio_Capture.h"
#include "Host/Audio/Audio_Host.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstring>
#include <memory>

namespace {

// Owns the open device handle and closes it on destruction; copying is deleted because two owners
// would close the same handle twice.
class OpenALCaptureDevice : public IAudioCaptureDevice
{
public:
    explicit OpenALCaptureDevice(ALCdevice* device) : m_device(device) {}
    ~OpenALCaptureDevice() override { alcCaptureCloseDevice(m_device); }
    OpenALCaptureDevice(const OpenALCaptureDevice&) = delete;
    OpenALCaptureDevice& operator=(const OpenALCaptureDevice&) = delete;

    bool Start() override
    {
        alcCaptureStart(m_device);
        // The start call returns nothing, so its success is read from the device's error state.
        return alcGetError(m_device) == ALC_NO_ERROR;
    }

    void Stop() override { alcCaptureStop(m_device); }

    int32_t Available() override
    {
        // Stays 0 if the query writes nothing, which reads as no samples waiting.
        ALCint samples = 0;
        alcGetIntegerv(m_device, ALC_CAPTURE_SAMPLES, 1, &samples);
        return samples;
    }

    void Read(int16_t* samples, int32_t count) override
    {
        if (count > 0)
            alcCaptureSamples(m_device, samples, count);
    }

private:
    ALCdevice* m_device;
};

class OpenALCapture : public IAudioCapture
{
public:
    std::vector<std::string> DeviceNames() override
    {
        // Names separated by NUL bytes, the list ended by an empty name.
        // Asking may be the run's first call into the library (no device
        // opened for playback), which probes its back ends.
        auto names = std::make_shared<std::vector<std::string>>();
        // The lambda holds its own share of the list, since after a timeout it may still be
        // running on its worker when this method has returned. For the same reason the failure
        // path returns a new empty list and leaves the shared one unread.
        if (!HostAudio_CallPatiently([names] {
                const ALCchar* list = alcGetString(nullptr, ALC_CAPTURE_DEVICE_SPECIFIER);
                while (list != nullptr && *list != '\0') {
                    names->emplace_back(list);
                    // Steps over the name and its NUL: for "Mic", "Line" and the empty end name,
                    // the steps are 4 and 5 bytes.
                    list += std::strlen(list) + 1;
                }
            }))
            return {};
        return *names;
    }

    std::unique_ptr<IAudioCaptureDevice> Open(const std::string& name, int32_t frequency, int32_t ringSamples) override
    {
        // After a stall no call may reach the library, so the open fails at once.
        if (HostAudio_Stalled())
            return nullptr;
        ALCdevice* device =
            alcCaptureOpenDevice(name.c_str(), static_cast<ALCuint>(frequency), AL_FORMAT_MONO16, ringSamples);
        if (device == nullptr)
            return nullptr;
        return std::make_unique<OpenALCaptureDevice>(device);
    }
};

OpenALCapture g_openAL;
// Not owned; null selects g_openAL.
IAudioCapture* g_capture = nullptr;

} // namespace

IAudioCapture& HostAudio_Capture()
{
    return g_capture != nullptr ? *g_capture : g_openAL;
}

void HostAudio_SetCapture(IAudioCapture* capture)
{
    g_capture = capture;
}
