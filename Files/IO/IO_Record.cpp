// The input record and playback file.
#include "Files/IO/IO_Record.h"

#include "Files/Code/Code_Console.h"
#include "Files/IO/IO_Input.h"
#include "Platform/RunState.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <type_traits>

namespace {

std::string g_problem;
// Frames read from the playback file, and whether its early end was said;
// frames written to the record file, and whether a failed write was said
// (the run then records no more).
size_t g_framesRead = 0;
bool g_endSaid = false;
size_t g_framesWritten = 0;
bool g_writeFailed = false;
// randomize calls answered from the fixed sequence in this run.
int32_t g_seedsGiven = 0;

// Says once, on standard error and in the debug output, that the playback
// file ends before the run does.
void SayEndedEarly(const char* why)
{
    if (g_endSaid)
        return;
    g_endSaid = true;
    std::fprintf(stderr, "The playback file %s ended early: %s; the run goes on with the input it held last\n",
                 RunSettings.InputFileName.c_str(), why);
    std::fflush(stderr);
    DebugConsole->Output("The playback file %s ended early: %s\n", RunSettings.InputFileName.c_str(), why);
}

// The fields of a frame in file order, each as its first element and its
// element count; released comes before pressed, for the keys and the
// buttons alike. Elements are stored little-endian at their own size.
template <typename State, typename Visit> void ForEachField(State& s, Visit visit)
{
    constexpr size_t BUTTON_FLAGS = MOUSE_DEVICE_COUNT * MOUSE_BUTTON_COUNT;
    visit(&s.lastChar, 1);
    visit(s.typedText, KEYBOARD_STRING_MAX + 1);
    visit(&s.lastKey, 1);
    visit(&s.currentKey, 1);
    visit(s.keyHeld, INPUT_KEY_COUNT);
    visit(s.keyReleased, INPUT_KEY_COUNT);
    visit(s.keyPressed, INPUT_KEY_COUNT);
    visit(s.lastButton, MOUSE_DEVICE_COUNT);
    visit(s.button, MOUSE_DEVICE_COUNT);
    visit(&s.buttonHeld[0][0], BUTTON_FLAGS);
    visit(&s.buttonReleased[0][0], BUTTON_FLAGS);
    visit(&s.buttonPressed[0][0], BUTTON_FLAGS);
    visit(s.wheelUp, MOUSE_DEVICE_COUNT);
    visit(s.wheelDown, MOUSE_DEVICE_COUNT);
    visit(&s.screenCursorX, 1);
    visit(&s.screenCursorY, 1);
    visit(&s.mouseX[0], 1);
    visit(&s.mouseY[0], 1);
}

} // namespace

void IO_EncodeRecordFrame(const InputState& state, uint8_t* out)
{
    ForEachField(state, [&out](const auto* data, size_t count) {
        for (size_t i = 0; i < count; i++) {
            const auto value = static_cast<uint32_t>(data[i]);
            for (size_t b = 0; b < sizeof(data[i]); b++)
                *out++ = static_cast<uint8_t>(value >> (8 * b));
        }
    });
}

void IO_DecodeRecordFrame(const uint8_t* bytes, size_t length, InputState& state)
{
    size_t offset = 0;
    ForEachField(state, [&](auto* data, size_t count) {
        using Element = std::remove_reference_t<decltype(data[0])>;
        if (offset + sizeof(Element) * count > length) {
            offset = length; // a field cut short, and every one after it, stays
            return;
        }
        for (size_t i = 0; i < count; i++) {
            uint32_t value = 0;
            for (size_t b = 0; b < sizeof(Element); b++)
                value |= static_cast<uint32_t>(bytes[offset++]) << (8 * b);
            data[i] = static_cast<Element>(value);
        }
    });
}

void IO_OpenRecordFile()
{
    IO_CloseRecordFile();
    g_problem.clear();
    g_framesRead = 0;
    g_endSaid = false;
    g_framesWritten = 0;
    g_writeFailed = false;
    g_seedsGiven = 0;
    const bool playback = RunSettings.PlaybackInput;
    if (!playback && !RunSettings.RecordInput)
        return;
    // Opening for writing empties the file: never the game file being
    // played, under whatever name or link it is given.
    std::error_code unknown;
    if (!playback && !RunSettings.GameFilePath.empty() &&
        std::filesystem::equivalent(RunSettings.InputFileName, RunSettings.GameFilePath, unknown)) {
        g_problem = "Cannot create the record file " + RunSettings.InputFileName + ": it is the game file being played";
        return;
    }
    std::FILE* file = std::fopen(RunSettings.InputFileName.c_str(), playback ? "rb" : "w+b");
    // A folder opens for reading here, but holds no frames to play.
    std::error_code notFound;
    if (file != nullptr && playback && std::filesystem::is_directory(RunSettings.InputFileName, notFound)) {
        std::fclose(file);
        file = nullptr;
        errno = EISDIR;
    }
    if (file == nullptr) {
        g_problem = std::string(playback ? "Cannot open the playback file " : "Cannot create the record file ") +
                    RunSettings.InputFileName + ": " + std::strerror(errno);
        return;
    }
    std::setvbuf(file, nullptr, _IONBF, 0);
    LiveInput.recordFile = file;
    LiveInput.playingBack = playback;
    LiveInput.recording = !playback;
}

void IO_CloseRecordFile()
{
    if (LiveInput.recordFile != nullptr)
        std::fclose(LiveInput.recordFile);
    LiveInput.recordFile = nullptr;
    LiveInput.recording = false;
    LiveInput.playingBack = false;
}

void IO_ReadRecordFrame()
{
    if (!LiveInput.playingBack || LiveInput.recordFile == nullptr)
        return;
    uint8_t frame[RECORD_FRAME_SIZE];
    const size_t got = std::fread(frame, 1, sizeof(frame), LiveInput.recordFile);
    if (got > 0)
        IO_DecodeRecordFrame(frame, got, LiveInput);
    if (got == sizeof(frame)) {
        g_framesRead++;
        return;
    }
    char why[160];
    if (std::ferror(LiveInput.recordFile) != 0)
        std::snprintf(why, sizeof why, "it cannot be read after frame %zu", g_framesRead);
    else if (got > 0)
        std::snprintf(why, sizeof why, "its frame %zu is cut short (%zu of %zu bytes)", g_framesRead + 1, got,
                      RECORD_FRAME_SIZE);
    else
        return; // the whole file was played
    SayEndedEarly(why);
}

const std::string& IO_RecordFileProblem()
{
    return g_problem;
}

bool IO_ReplaySeed(int32_t* seed)
{
    if (!LiveInput.recording && !LiveInput.playingBack)
        return false;
    *seed = REPLAY_FIRST_SEED + g_seedsGiven++;
    return true;
}

void IO_WriteRecordFrame()
{
    if (!LiveInput.recording || LiveInput.recordFile == nullptr || g_writeFailed)
        return;
    uint8_t frame[RECORD_FRAME_SIZE];
    IO_EncodeRecordFrame(LiveInput, frame);
    if (std::fwrite(frame, 1, sizeof(frame), LiveInput.recordFile) == sizeof(frame) &&
        std::fflush(LiveInput.recordFile) == 0) {
        g_framesWritten++;
        return;
    }
    // Said once, on standard error and in the debug output; the run goes on.
    g_writeFailed = true;
    const char* why = std::strerror(errno);
    std::fprintf(stderr, "The record file %s cannot be written after frame %zu: %s; the run goes on unrecorded\n",
                 RunSettings.InputFileName.c_str(), g_framesWritten, why);
    std::fflush(stderr);
    DebugConsole->Output("The record file %s cannot be written after frame %zu: %s\n",
                         RunSettings.InputFileName.c_str(), g_framesWritten, why);
}
