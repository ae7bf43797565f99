// The audio overlays (every playing source with its buffers; one sync
// group's source, queue and layers), and the player's place among the
// audio engine's services.
#include "Files/Code/Code_Console.h"
#include "Files/Graphics_API/Graphics_DebugOverlay.h"
#include "Files/Sound/Sound_Audio.h"
#include "Files/Sound/Sound_Internal.h"
#include "Files/Sound/Sound_OggSync.h"
#include "Files/Sound/Sound_Records.h"
#include "Files/Sound/Sound_Stream.h"
#include "Host/Audio/Audio_Host.h"
#include "Platform/RunState.h"

#include <cstdarg>
#include <cstdio>

namespace {

constexpr float ROW_HEIGHT = 14.0f;
constexpr float FIRST_ROW = 100.0f;
constexpr float LEFT = 10.0f;
constexpr float BAR_WIDTH = 100.0f;
// Five wider than BAR_WIDTH, so a gap of 5 stays between the bars of neighbouring buffers.
constexpr float BAR_SPACING = 105.0f;
constexpr uint32_t WHITE = 0xffffffffu;
constexpr uint32_t OUTLINE = 0xff000000u;
constexpr uint32_t MARKER = 0xff0000ffu;
constexpr uint32_t LAYER_AUDIBLE = 0xff00ff00u;
constexpr uint32_t LAYER_MUTED = 0xff0000ffu;
constexpr uint32_t GROUP_INITIAL = 0xff00ffffu;
constexpr uint32_t GROUP_PAUSED = 0xffff0000u;
constexpr uint32_t GROUP_STOPPED = 0xffff00ffu;
constexpr int32_t DEFAULT_RATE = 44100;

// The text travels as an argument of "%s", not as the format itself, so a percent sign in a
// sound's file name prints as it is.
void OverlayPrint(float x, float y, uint32_t colour, const char* text)
{
    DebugOverlay_PrintOutlined(x, y, OUTLINE, colour, "%s", text);
}

int32_t OverlayTextWidth(const char* text)
{
    return DebugOverlay_TextWidth(text, -1);
}

// Declared apart from its body to carry the attribute, which lets the compiler check the arguments
// (from the fifth on) against the format (the fourth).
void Print(float x, float y, uint32_t colour, const char* format, ...) __attribute__((format(printf, 4, 5)));
void Print(float x, float y, uint32_t colour, const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    // Cuts the text at 255 characters and always ends it with a zero, so a long file name loses
    // its tail rather than overrunning the array.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    // Goes through the record rather than straight to the overlay, so whatever functions the
    // record holds at that moment do the drawing.
    AudioDebugDraw.print(x, y, colour, text);
}

float Width(const char* text)
{
    return static_cast<float>(AudioDebugDraw.textWidth(text));
}

// One row of the audio overlay: the source's figures, then a bar per
// queued buffer with a marker at the play position in the first.
void DrawSourceRow(uint32_t source, float y)
{
    int32_t queued = HostAudio_SourceGetInt(source, HostSourceInt::BuffersQueued);
    int32_t processed = HostAudio_SourceGetInt(source, HostSourceInt::BuffersProcessed);
    int32_t buffer = HostAudio_SourceGetInt(source, HostSourceInt::Buffer);
    HostBufferInfo info = HostAudio_GetBufferInfo(static_cast<uint32_t>(buffer));
    float gain = HostAudio_SourceGetFloat(source, HostSourceFloat::Gain);
    int32_t offset = HostAudio_SourceGetInt(source, HostSourceInt::SampleOffset);

    float x = LEFT;
    Print(x, y, WHITE, "%d", static_cast<int32_t>(source));
    // Columns advance by the width of a run of Ms, not of the printed value, so they line up from
    // row to row however many digits a value has.
    x += Width("MMMMMMMM") + 10.0f;
    Print(x, y, WHITE, "%d", buffer);
    x += Width("MMMMMMMM");
    Print(x, y, WHITE, "%d", processed);
    x += Width("MMM");
    Print(x, y, WHITE, "%d", queued);
    x += Width("MMM");
    // Shown as 16.16 fixed point: a gain of 1.0 prints 65536 and 0.5 prints 32768.
    Print(x, y, WHITE, "%d", static_cast<int32_t>(gain * 65536.0f));
    x += Width("MMMMM");
    Print(x, y, WHITE, "%08x", static_cast<uint32_t>(offset));
    x += Width("MMMMMMMM");
    for (int32_t i = 0; i < queued; i++) {
        float barX = x + BAR_SPACING * static_cast<float>(i);
        AudioDebugDraw.quad(barX, y, BAR_WIDTH, ROW_HEIGHT, WHITE);
        Print(barX + 40.0f, y, MARKER, "%d", i);
        // The size check also keeps the division below from dividing by zero when the source has
        // no buffer data to report.
        if (i == 0 && info.size > 0) {
            // Turns the offset from sample frames into bytes, then into a share of the bar. In a
            // 65536-byte buffer of 16-bit stereo, frame 8192 is 8192 * 2 * 2 = 32768 bytes in, so
            // the marker stands at 50 of 100. The first factor is a double, so the product is not
            // cut to whole numbers.
            double at = static_cast<double>(offset) * BAR_WIDTH * (info.bits / 8) * info.channels / info.size;
            AudioDebugDraw.quad(barX + static_cast<float>(at), y, 1.0f, ROW_HEIGHT, MARKER);
        }
    }
}

// Reads the layer's sound pointer under the group's lock, since it is shared with the group's
// thread. The lock covers the pointer only: callers read the sound's own fields after it is
// released. `layer` must be below the size of `channels`; it is not checked here.
CAudioSound* LayerSound(COggSyncThread& group, size_t layer)
{
    group.mutex.Lock();
    CAudioSound* sound = group.channels[layer]->pendingSound;
    group.mutex.Unlock();
    return sound;
}

} // namespace

AudioDebugDrawRecord AudioDebugDraw = {OverlayPrint, DebugOverlay_AddQuad, OverlayTextWidth};

// Do-nothing functions with the same signatures as the overlay's. With the width function
// answering 0, text columns laid out by Width no longer advance, which does not matter when
// nothing is drawn.
void NullAudioDebugDraw_Print(float, float, uint32_t, const char*) {}

void NullAudioDebugDraw_Quad(float, float, float, float, uint32_t) {}

int32_t NullAudioDebugDraw_TextWidth(const char*)
{
    return 0;
}

void Audio_SetDebug(bool on)
{
    DebugOverlay_SetAudioDebug(on);
}

void Audio_SetSyncGroupDebug(int32_t group)
{
    // Audio_DrawSyncDebug looks the group up by this index on each draw, so a group destroyed
    // meanwhile gives an empty slot and nothing is drawn. The initial -1 names no group.
    OggAudio.debugSyncGroup = group;
    DebugOverlay_SetSyncGroupDebug(group);
}

void Audio_DrawDebug()
{
    float y = FIRST_ROW;
    int32_t count = Audio_GetChannelCount();
    for (int32_t i = 0; i < count; i++) {
        uint32_t source = Audio_SourceName(i);
        // A zero name is skipped before the device is asked about it. `y` moves only after a drawn
        // row, so the playing sources form a list without gaps.
        if (source == 0 || HostAudio_SourceGetInt(source, HostSourceInt::State) != HOST_SOURCE_PLAYING)
            continue;
        DrawSourceRow(source, y);
        y += ROW_HEIGHT;
    }
}

void Audio_DrawSyncDebug()
{
    COggSyncThread* group = OggAudio.SyncGroup(OggAudio.debugSyncGroup);
    if (group == nullptr)
        return;
    Print(LEFT, FIRST_ROW, WHITE, "Audio Sync Debug %d, %d channels, %d fails", group->index, group->channelCount,
          group->failCount.load());

    float y = FIRST_ROW + 28.0f;
    int32_t queued = HostAudio_SourceGetInt(group->source, HostSourceInt::BuffersQueued);
    int32_t offset = HostAudio_SourceGetInt(group->source, HostSourceInt::SampleOffset);
    CAudioSound* first = group->channels.empty() ? nullptr : LayerSound(*group, 0);
    // The first layer's channel count is taken for the whole mix; without a sound there it counts
    // as mono.
    int32_t firstChannels = first != nullptr ? first->channels : 1;
    for (int32_t i = 0; i < queued; i++) {
        float barX = LEFT + BAR_SPACING * static_cast<float>(i);
        AudioDebugDraw.quad(barX, y, BAR_WIDTH, ROW_HEIGHT, WHITE);
        if (i == 0) {
            // Same sum as in DrawSourceRow, but with 2 bytes a sample and a full buffer assumed
            // instead of asked for: in mono, frame 16384 is 32768 of 65536 bytes, so the marker
            // stands at 50.
            double at = static_cast<double>(offset) * BAR_WIDTH * 2.0 * firstChannels / OGG_BUFFER_BYTES;
            AudioDebugDraw.quad(barX + static_cast<float>(at), y, 1.0f, ROW_HEIGHT, MARKER);
        }
    }
    Print(LEFT, y, WHITE, "%d buffers queued", queued);

    int32_t state = HostAudio_SourceGetInt(group->source, HostSourceInt::State);
    // Loaded once before the loop, so each layer's position below is worked out from the same
    // clock.
    int64_t clock = group->samplesSubmitted.load();
    y += 28.0f;
    for (int32_t j = 0; j < group->channelCount; j++) {
        const SOggChannel& layer = *group->channels[static_cast<size_t>(j)];
        CAudioSound* sound = LayerSound(*group, static_cast<size_t>(j));
        int64_t total = layer.totalSamples.load();
        int32_t rate = DEFAULT_RATE;
        if (sound != nullptr) {
            // A sound without a known rate is probed here, while drawing; once the rate is above
            // zero later draws skip this.
            if (sound->sampleRate <= 0)
                OggAudio.ProbeInfo(sound);
            rate = sound->sampleRate;
        }
        // Gain decides the colour only while the source plays; the initial, paused and stopped
        // states below override it for every layer alike, because the layers share one source.
        uint32_t colour = sound != nullptr && sound->gain > 0.01f ? LAYER_AUDIBLE : LAYER_MUTED;
        if (state == HOST_SOURCE_INITIAL)
            colour = GROUP_INITIAL;
        else if (state == HOST_SOURCE_PAUSED)
            colour = GROUP_PAUSED;
        else if (state == HOST_SOURCE_STOPPED)
            colour = GROUP_STOPPED;
        // The last figure is the clock wrapped into the layer's length: a clock of 2500 over a
        // total of 1000 shows 500. A total of zero or the initial -1 shows the clock unwrapped,
        // which also avoids a remainder by zero.
        Print(LEFT, y, colour, "Channel %d : %s : %lld bytes %d channels %d hz synclen %lld (%lld)", j,
              sound != nullptr ? sound->fileName.c_str() : "NULL",
              static_cast<long long>(state == HOST_SOURCE_INITIAL ? 0 : total), sound != nullptr ? sound->channels : 1,
              rate, static_cast<long long>(total), static_cast<long long>(total > 0 ? clock % total : clock));
        y += ROW_HEIGHT;
    }
}

void Ogg_InstallServices()
{
    AudioDebugDraw = {OverlayPrint, DebugOverlay_AddQuad, OverlayTextWidth};
    // The lambdas capture nothing and reach the global OggAudio, so the audio engine calls the
    // player through this table alone.
    AudioStreamServices.init = [](int32_t threads, int32_t channels) { OggAudio.Init(threads, channels); };
    AudioStreamServices.shutdown = [] { OggAudio.Shutdown(); };
    AudioStreamServices.play = [](int32_t sourceIndex, CAudioSound* sound, bool loop, float offset, int32_t group) {
        return OggAudio.PlaySound(sourceIndex, sound, loop, offset, group);
    };
    AudioStreamServices.stop = [](int32_t sourceIndex) { OggAudio.Stop(sourceIndex); };
    AudioStreamServices.pause = [](int32_t sourceIndex) { OggAudio.Pause(sourceIndex); };
    AudioStreamServices.resume = [](int32_t sourceIndex) { OggAudio.Resume(sourceIndex); };
    AudioStreamServices.seek = [](int32_t sourceIndex, float seconds) { OggAudio.Seek(sourceIndex, seconds); };
    AudioStreamServices.probe = [](CAudioSound* sound) { OggAudio.ProbeInfo(sound); };
    // Answers false and leaves both outputs untouched when the source has no channel, so the
    // caller must check the result before using them.
    AudioStreamServices.position = [](int32_t sourceIndex, int32_t* buffersPlayed, float* startPosition) {
        SOggChannel* channel = OggAudio.FindChannel(sourceIndex);
        if (channel == nullptr)
            return false;
        *buffersPlayed = channel->buffersPlayed.load();
        // The start is a plain float guarded by the worker's lock, unlike the atomic count read
        // above without it.
        channel->owner->mutex.Lock();
        *startPosition = channel->startSeconds;
        channel->owner->mutex.Unlock();
        return true;
    };
    AudioStreamServices.decompress = [](CAudioSound* sound) {
        // A zero means decoding failed; the sound then keeps the buffer name it had.
        if (uint32_t buffer = DecompressOgg(sound); buffer != 0)
            sound->alBuffer = buffer;
    };
    AudioStreamServices.tick = [] { OggAudio.Tick(); };
    AudioStreamServices.busy = [](int32_t sourceIndex) { return OggAudio.Busy(sourceIndex); };
}
