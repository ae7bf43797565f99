// Recording through a scripted capture: the device list read by the count,
// the recorder table, and the delivery of captured samples in new buffers
// once more than a tenth of a second waits.
#include "PcmTestSupport.h"
#include "SoundTestSupport.h"

#include "Files/Sound/Sound_BufferSound.h"
#include "Host/Audio/Audio_Capture.h"

#include <deque>
#include <map>

using namespace test;

namespace {

// Devices whose samples the test hands in.
class ScriptedCapture : public IAudioCapture
{
public:
    struct Device : IAudioCaptureDevice
    {
        explicit Device(ScriptedCapture* owner, std::string name) : owner(owner), name(std::move(name)) {}
        // The entry in the owner's table goes with the device, so the table lists exactly the
        // devices still alive. The owner must outlive each of its devices for this to work.
        ~Device() override { owner->open.erase(name); }
        bool Start() override
        {
            started = true;
            return true;
        }
        void Stop() override { started = false; }
        int32_t Available() override { return static_cast<int32_t>(waiting.size()); }
        // Takes samples from the front in the order the test queued them. The count must not
        // exceed what Available() answered, because front() on an empty deque is undefined.
        void Read(int16_t* samples, int32_t count) override
        {
            for (int32_t i = 0; i < count; i++) {
                samples[i] = waiting.front();
                waiting.pop_front();
            }
        }
        ScriptedCapture* owner;
        std::string name;
        bool started = false;
        std::deque<int16_t> waiting;
    };

    std::vector<std::string> DeviceNames() override { return names; }
    // Each attempt is noted before the refusal is decided, so refused ones appear in the list too.
    // The caller owns the returned device; the table keeps a plain pointer, valid only until the
    // device is destroyed.
    std::unique_ptr<IAudioCaptureDevice> Open(const std::string& name, int32_t frequency, int32_t ring) override
    {
        opens.push_back(name + "@" + std::to_string(frequency) + "/" + std::to_string(ring));
        if (name == refused)
            return nullptr;
        auto device = std::make_unique<Device>(this, name);
        open[name] = device.get();
        return device;
    }

    std::vector<std::string> names = {"Mic A", "Mic B", "Broken"};
    std::string refused = "Broken";
    std::vector<std::string> opens;
    std::map<std::string, Device*> open;
};

class RecordingTest : public AudioFixture
{
protected:
    void SetUp() override
    {
        AudioFixture::SetUp();
        // Installed before Start(), so the engine never runs here with another capture.
        HostAudio_SetCapture(&capture);
        Start();
    }

    void TearDown() override
    {
        // The recorders go first, while the capture is still installed and alive, because closing
        // a device reaches back into the capture's table. Posted events and buffers left by a test
        // are then dropped before the base fixture shuts down.
        Audio_FreeRecorders();
        HostAudio_SetCapture(nullptr);
        DropPostedEvents();
        Buffer_FreeAll();
        AudioFixture::TearDown();
    }

    bool Logged(const std::string& text) const { return consoles.debug.text.find(text) != std::string::npos; }

    ScriptedCapture capture;
};

TEST_F(RecordingTest, DevicesAreKnownOnlyOnceCounted)
{
    // The capture already has three names, yet device 0 is unknown until the count below has read
    // the list.
    EXPECT_EQ(Audio_StartRecording(0), -1);
    EXPECT_TRUE(Logged("audio_start_recording: device 0 not available\n"));
    EXPECT_EQ(Audio_GetRecorderCount(), 3);

    int32_t info = Audio_GetRecorderInfo(1);
    ASSERT_GE(info, 0);
    CDS_Map* map = DS_Map_Get(info);
    ScriptValue key = MakeString("name");
    EXPECT_STREQ(map->Find(key)->value.str, "Mic B");
    ReleaseValue(&key);
    EXPECT_EQ(MapReal(info, "index"), 1.0);
    EXPECT_EQ(MapReal(info, "data_format"), 4.0);
    EXPECT_EQ(MapReal(info, "sample_rate"), 16000.0);
    EXPECT_EQ(MapReal(info, "channels"), 0.0);

    EXPECT_EQ(Audio_GetRecorderInfo(3), -1);
    EXPECT_TRUE(Logged("audio_get_recorder_info: device 3 no longer attached\n"));
    EXPECT_EQ(Audio_GetRecorderInfo(4), -1);
    EXPECT_TRUE(Logged("audio_get_recorder_info: device 4 not available\n"));
    EXPECT_EQ(Audio_GetRecorderInfo(-1), -1);
    EXPECT_TRUE(Logged("audio_get_recorder_info: device -1 not available\n"));
    EXPECT_EQ(Audio_StartRecording(-1), -1);
    EXPECT_TRUE(Logged("audio_start_recording: device -1 out of range\n"));
    EXPECT_EQ(Audio_StartRecording(3), -1);
    EXPECT_TRUE(Logged("audio_start_recording: device 3 not available\n"));

    // Device 2 is in the list, so it passes the range checks and fails only when the capture
    // refuses to open it.
    EXPECT_EQ(Audio_StartRecording(2), -1);
    EXPECT_TRUE(Logged("audio_start_recording : Unable to open recording device 'Broken'\n"));
    // This index is a recorder slot and not a device. No start has succeeded so far, so slot 0 is
    // idle.
    EXPECT_EQ(Audio_StopRecording(0), -1);
    EXPECT_TRUE(Logged("audio_stop_recording : recorder 0 is not currently recording\n"));
}

TEST_F(RecordingTest, TheFirstBufferComesOnceMoreThanATenthOfASecondWaits)
{
    Audio_GetRecorderCount();
    // Device 1 goes in and recorder slot 0 comes out; the stop calls below take the slot.
    EXPECT_EQ(Audio_StartRecording(1), 0);
    EXPECT_EQ(capture.opens, std::vector<std::string>{"Mic B@16000/32000"});
    // Looking up a missing name this way would insert a null pointer, which the next check
    // catches.
    ScriptedCapture::Device* device = capture.open["Mic B"];
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->started);
    EXPECT_EQ(Audio_StartRecording(1), -1);
    EXPECT_TRUE(Logged("audio_start_recording: device 1 already recording\n"));

    // One sample more than the limit: 16000 samples a second make 1600 in a tenth. The first 1600
    // are queued alone and must not be delivered, and the last one then tips it over.
    std::vector<int16_t> samples = Ramp(1601, 91);
    device->waiting.assign(samples.begin(), samples.end() - 1);
    Audio_Tick();
    EXPECT_TRUE(PostedEvents().empty()) << "1,600 samples are exactly a tenth of a second";
    device->waiting.push_back(samples.back());
    Audio_Tick();
    std::vector<PostedEvent> events = PostedEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].subtype, ASYNC_EVENT_AUDIO_RECORDING);
    EXPECT_EQ(MapReal(events[0].map, "channel_index"), 0.0);
    // 1601 samples of two bytes each. The delivery takes all that waits and not just a tenth of a
    // second, as the emptied queue below confirms.
    EXPECT_EQ(MapReal(events[0].map, "data_len"), 3202.0);
    IBuffer* buffer = Buffer_Get(static_cast<int32_t>(MapReal(events[0].map, "buffer_id")));
    ASSERT_NE(buffer, nullptr);
    ASSERT_EQ(buffer->GetUsedSize(), 3202);
    EXPECT_EQ(std::memcmp(buffer->GetData(), samples.data(), 3202), 0);
    EXPECT_TRUE(device->waiting.empty());

    // Stopping destroys the device, so the pointer fetched above must not be used from here on.
    EXPECT_EQ(Audio_StopRecording(0), 0);
    EXPECT_EQ(capture.open.count("Mic B"), 0u) << "the device is closed";
    EXPECT_EQ(Audio_StopRecording(0), -1);
    EXPECT_EQ(Audio_StartRecording(0), 0) << "the freed slot is taken again";
}

} // namespace
