// Recorders: 16-bit mono samples at 16 kHz captured from a capture device
// and delivered in new script buffers through the Audio Recording event.
// The device list is read anew by every audio_get_recorder_count, and only
// then: device numbers name entries of the last list read.
#include "Files/Async/Async_Requests.h"
#include "Files/Buffer/Buffer_Class.h"
#include "Files/Buffer/Buffer_Pool.h"
#include "Files/Code/Code_Console.h"
#include "Files/Sound/Sound_BufferSound.h"
#include "Files/Support/Support_DsMap.h"
#include "Host/Audio/Audio_Capture.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// Two seconds at 16 kHz, which is the room Audio_TickRecording has between two reads of a device.
constexpr int32_t RECORD_RING_SAMPLES = 32000;
constexpr int32_t RECORD_DATA_FORMAT = AUDIO_PCM_S16;

// A recorder keeps the name of its device, not its number, because numbers can shift when the
// device list is read again.
struct CAudioRecorder
{
    int32_t sampleRate = AUDIO_RECORD_RATE;
    std::string deviceName;
    bool recording = false;
    std::unique_ptr<IAudioCaptureDevice> device;
};

std::vector<std::string> g_devices;
// The position in this list is the recorder id given to the script. A stopped recorder leaves a
// null slot, so the ids of the others do not move.
std::vector<std::unique_ptr<CAudioRecorder>> g_recorders;

int32_t DeviceCount()
{
    return static_cast<int32_t>(g_devices.size());
}

} // namespace

int32_t Audio_GetRecorderCount()
{
    // Replaces the whole list. Until this has run the list is empty, and every device number is
    // refused by the functions below.
    g_devices = HostAudio_Capture().DeviceNames();
    return DeviceCount();
}

int32_t Audio_GetRecorderInfo(int32_t n)
{
    // The two tests differ only in their message. With 2 devices, 0 and 1 pass, 2 is reported as
    // no longer attached, and 3 or -1 as not available.
    if (n < 0 || n > DeviceCount()) {
        DebugConsole->Output("audio_get_recorder_info: device %d not available\n", n);
        return -1;
    }
    if (n == DeviceCount()) {
        DebugConsole->Output("audio_get_recorder_info: device %d no longer attached\n", n);
        return -1;
    }
    return CreateDsMap({{"name", 0.0, g_devices[static_cast<size_t>(n)].c_str()},
                        {"index", static_cast<double>(n), nullptr},
                        {"data_format", RECORD_DATA_FORMAT, nullptr},
                        {"sample_rate", AUDIO_RECORD_RATE, nullptr},
                        {"channels", 0.0, nullptr}});
}

// Answers a recorder id, which need not equal the device number: device 1 started first becomes
// recorder 0. That id is the one to pass to Audio_StopRecording.
int32_t Audio_StartRecording(int32_t n)
{
    if (n < 0 || n > DeviceCount()) {
        DebugConsole->Output("audio_start_recording: device %d out of range\n", n);
        return -1;
    }
    if (n == DeviceCount()) {
        DebugConsole->Output("audio_start_recording: device %d not available\n", n);
        return -1;
    }
    const std::string& name = g_devices[static_cast<size_t>(n)];
    size_t index = g_recorders.size();
    // One device has at most one recorder. Looking it up by name finds it even if the device has
    // another number since the list was read again.
    for (size_t i = 0; i < g_recorders.size(); i++) {
        if (g_recorders[i] != nullptr && g_recorders[i]->deviceName == name) {
            index = i;
            break;
        }
    }
    if (index == g_recorders.size()) {
        auto device = HostAudio_Capture().Open(name, AUDIO_RECORD_RATE, RECORD_RING_SAMPLES);
        if (device == nullptr) {
            DebugConsole->Output("audio_start_recording : Unable to open recording device '%s'\n", name.c_str());
            return -1;
        }
        auto recorder = std::make_unique<CAudioRecorder>();
        recorder->deviceName = name;
        recorder->device = std::move(device);
        // The device is open by now, so a failed open leaves the list unchanged. The first empty
        // slot is used before the list grows.
        index = 0;
        while (index < g_recorders.size() && g_recorders[index] != nullptr)
            index++;
        if (index == g_recorders.size())
            g_recorders.emplace_back();
        g_recorders[index] = std::move(recorder);
    }
    CAudioRecorder* recorder = g_recorders[index].get();
    if (recorder->recording) {
        DebugConsole->Output("audio_start_recording: device %d already recording\n", n);
        return -1;
    }
    if (!recorder->device->Start())
        DebugConsole->Output("OpenAL error: alcCaptureStart\n");
    recorder->recording = true;
    return static_cast<int32_t>(index);
}

int32_t Audio_StopRecording(int32_t r)
{
    auto index = static_cast<size_t>(r);
    // A negative id turns into a huge index in the cast, and the test for r below 0 stops it
    // before the list is touched.
    if (r < 0 || index >= g_recorders.size() || g_recorders[index] == nullptr || !g_recorders[index]->recording) {
        DebugConsole->Output("audio_stop_recording : recorder %d is not currently recording\n", r);
        return -1;
    }
    g_recorders[index]->device->Stop();
    // The recorder and its device object go with the slot, so the next start opens the device
    // afresh. Samples captured since the last tick are not posted.
    g_recorders[index].reset();
    return 0;
}

// Meant to be called regularly: each call empties what a device has captured into a new buffer and
// posts one event per recorder.
void Audio_TickRecording()
{
    for (size_t i = 0; i < g_recorders.size(); i++) {
        CAudioRecorder* recorder = g_recorders[i].get();
        if (recorder == nullptr || !recorder->recording)
            continue;
        int32_t available = recorder->device->Available();
        // Waits for more than a tenth of a second of sound, so that events do not carry tiny
        // pieces. At 16000 Hz, 1600 samples are left for a later tick and 1601 are read.
        if (static_cast<double>(available) / recorder->sampleRate <= 0.1)
            continue;
        std::vector<int16_t> samples(static_cast<size_t>(available));
        recorder->device->Read(samples.data(), available);
        // Two bytes for each mono sample, so 1601 samples need a buffer of 3202 bytes, and
        // data_len reports the same figure.
        int32_t bytes = available * 2;
        int32_t bufferId = Buffer_Create(bytes, BUFFER_FAST, 0);
        IBuffer* buffer = Buffer_Get(bufferId);
        if (buffer == nullptr)
            continue;
        buffer->WriteRaw(samples.data(), 2, available);
        int32_t map = CreateDsMap({{"buffer_id", static_cast<double>(bufferId), nullptr},
                                   {"channel_index", static_cast<double>(i), nullptr},
                                   {"data_len", static_cast<double>(bytes), nullptr}});
        PostAsyncBufferEvent(map, bufferId, ASYNC_EVENT_AUDIO_RECORDING);
    }
}

// Running devices are stopped before their recorders are destroyed. The device list goes too, so
// the recorder count must be read again before a new recording can start.
void Audio_FreeRecorders()
{
    for (auto& recorder : g_recorders) {
        if (recorder != nullptr && recorder->recording)
            recorder->device->Stop();
    }
    g_recorders.clear();
    g_devices.clear();
}
