// The sound chunks of the game data: SOND (the sounds), AGRP (the audio
// groups) and AUDO (the sound files' bytes), and the preparation that makes
// a sound playable.
//
// Layouts (offsets count from the start of the "FORM" that holds the chunk;
// a text is the offset of its NUL-terminated bytes):
// - SOND: a count, then an offset per sound (0: no sound at that index).
//   A sound is 36 bytes: +0 name, +4 kind, +8 extension, +12 file name,
//   +16 effects, +20 volume (float), +24 pan (float), +28 audio group,
//   +32 index of its entry in AUDO.
// - AGRP: a count, then an offset per group; a group begins with its name.
// - AUDO: a count, then an offset per entry; an entry is a 32-bit byte size
//   and that many bytes of a sound file (RIFF WAVE or Ogg Vorbis).
#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Constant.h"
#include "Files/GameData/GameData_Container.h"
#include "Files/GameData/GameData_Reader.h"
#include "Files/Sound/Sound_Audio.h"
#include "Files/Sound/Sound_Internal.h"
#include "Files/Sound/Sound_Stream.h"
#include "Host/Audio/Audio_Host.h"

namespace {

constexpr uint32_t SOUND_ENTRY_SIZE = 36;

// The count of a chunk's list, checked so that its offsets lie inside the
// chunk; false when they do not.
bool ReadChunkList(const GameDataView& data, uint32_t offset, uint32_t length, uint32_t* count)
{
    return length >= 4 && data.ReadList(offset, count) && 4 + size_t{*count} * 4 <= length;
}

// Binds (or with `bind` false only checks) the entries of an AUDO body for
// the asset sounds of `group`; false when the body, or an entry one of
// those sounds names, lies outside the data.
bool BindEntries(const GameDataView& data, uint32_t offset, uint32_t length, int32_t group, bool bind)
{
    uint32_t count = 0;
    if (!ReadChunkList(data, offset, length, &count))
        return false;

    for (AudioSoundSlot& slot : AudioEngine.sounds) {
        CAudioSound* sound = slot.sound.get();
        if (sound == nullptr)
            continue;
        int32_t soundGroup = AudioEngine.groups.empty() ? 0 : sound->audioGroup;
        if (bind)
            sound->audioGroup = soundGroup;
        if (soundGroup != group)
            continue;
        const uint8_t* bytes = nullptr;
        uint32_t size = 0;
        // A sound whose index lies beyond the entries has no data.
        if (sound->audoIndex >= 0 && static_cast<uint32_t>(sound->audoIndex) < count) {
            uint32_t entry = 0;
            data.ReadU32(offset + 4 + size_t{static_cast<uint32_t>(sound->audoIndex)} * 4, &entry);
            if (entry != 0) {
                // The bytes an entry claims must lie inside the data.
                if (!data.ReadU32(entry, &size) || !data.Contains(size_t{entry} + 4, size))
                    return false;
                bytes = data.Base() + entry + 4;
            }
        }
        if (bind) {
            sound->data = bytes;
            sound->dataSize = bytes != nullptr ? size : 0;
        }
    }
    return true;
}

} // namespace

bool CAudioSound::LoadFromChunk(const GameDataView& view, uint32_t entry)
{
    GameDataReader record(view, entry, SOUND_ENTRY_SIZE);
    int32_t kind = record.I32(4);
    const char* file = record.String(12);
    float volume = record.F32(20);
    int32_t group = record.I32(28);
    int32_t audo = record.I32(32);
    if (record.Failed())
        return false;

    *this = CAudioSound{};
    fileName = file != nullptr ? file : "";
    gain = volume;
    audoIndex = audo;
    alBuffer = 0;
    audioGroup = group;
    if (kind >= 1 && kind <= SOUND_KIND_FILE_STREAM_LAST) {
        fileStream = true;
        stream = true;
    } else if (kind == SOUND_KIND_OGG_STREAM) {
        stream = true;
    } else if (kind == SOUND_KIND_OGG_DECODE_AT_LOAD) {
        decodeAtLoad = true;
    }
    return true;
}

bool Audio_Load(const GameDataView& data, uint32_t offset, uint32_t length)
{
    DebugConsole->Output("Audio_Load()\n");
    Code_Constant_SetAssetFind(ASSET_AUDIO, Audio_Find);
    uint32_t count = 0;
    if (!ReadChunkList(data, offset, length, &count))
        return false;

    std::vector<AudioSoundSlot> loaded(count);
    for (uint32_t i = 0; i < count; i++) {
        uint32_t entry = 0, nameOffset = 0;
        data.ReadU32(offset + 4 + size_t{i} * 4, &entry);
        if (entry == 0)
            continue;
        auto sound = std::make_unique<CAudioSound>();
        if (!data.ReadU32(entry, &nameOffset) || !sound->LoadFromChunk(data, entry))
            return false;
        const char* name = data.String(nameOffset);
        if (nameOffset != 0 && name == nullptr)
            return false;
        loaded[i] = {std::move(sound), name != nullptr ? name : ""};
    }
    Audio_ReleaseSounds();
    AudioEngine.sounds = std::move(loaded);
    return true;
}

bool AudioGroup_Load(const GameDataView& data, uint32_t offset, uint32_t length)
{
    DebugConsole->Output("AudioGroup_Load()\n");
    uint32_t count = 0;
    if (!ReadChunkList(data, offset, length, &count))
        return false;

    std::vector<std::unique_ptr<CAudioGroup>> groups;
    for (uint32_t i = 0; i < count; i++) {
        uint32_t entry = 0, nameOffset = 0;
        data.ReadU32(offset + 4 + size_t{i} * 4, &entry);
        auto group = std::make_unique<CAudioGroup>();
        group->index = static_cast<int32_t>(i);
        if (entry != 0) {
            if (!data.ReadU32(entry, &nameOffset))
                return false;
            const char* name = data.String(nameOffset);
            if (nameOffset != 0 && name == nullptr)
                return false;
            group->name = name != nullptr ? name : "";
        }
        groups.push_back(std::move(group));
    }
    FreeAudioGroups();
    AudioEngine.groups = std::move(groups);
    return true;
}

bool Audio_WAVs(const GameDataView& data, uint32_t offset, uint32_t length, int32_t group)
{
    DebugConsole->Output("Audio_WAVs()\n");
    return BindEntries(data, offset, length, group, true);
}

bool Audio_EntriesInside(const GameDataView& data, uint32_t offset, uint32_t length, int32_t group)
{
    return BindEntries(data, offset, length, group, false);
}

void Audio_Prepare()
{
    if (!Audio_Active())
        return;
    AssignAudioGroups();
    for (AudioSoundSlot& slot : AudioEngine.sounds)
        Audio_PrepareSound(slot.sound.get(), 0);
}

void AssignAudioGroups()
{
    for (auto& group : AudioEngine.groups) {
        group->sounds.clear();
        for (AudioSoundSlot& slot : AudioEngine.sounds) {
            if (slot.sound != nullptr && slot.sound->audioGroup == group->index)
                group->sounds.push_back(slot.sound.get());
        }
        group->soundCount = static_cast<int32_t>(group->sounds.size());
        group->listedCount = group->soundCount;
    }
}

void Audio_PrepareSound(CAudioSound* sound, int32_t group)
{
    if (Audio_NoAudio() || sound == nullptr || sound->data == nullptr)
        return;
    if (AudioEngine.groups.empty())
        sound->audioGroup = 0;
    else if (sound->audioGroup != group)
        return;

    if (sound->fileStream) {
        // Found again on the first play.
        sound->resolvedPath.clear();
        return;
    }
    if (sound->decodeAtLoad || sound->stream) {
        sound->compressedData = sound->data;
        sound->compressedSize = static_cast<int32_t>(sound->dataSize);
        if (sound->decodeAtLoad)
            AudioStreamServices.decompress(sound);
        return;
    }
    std::string problem;
    uint32_t buffer = HostAudio_CreateBufferFromFileImage(sound->data, sound->dataSize, &problem);
    int32_t error = HostAudio_TakeError();
    if (buffer != 0 && error == 0) {
        sound->alBuffer = buffer;
        return;
    }
    if (buffer != 0)
        HostAudio_DeleteBuffer(buffer);
    if (!problem.empty())
        DebugConsole->Output("ALUT Error : %s\n", problem.c_str());
    if (error != 0)
        DebugConsole->Output("AL Error : %08x(%d)\n", static_cast<uint32_t>(error), error);
}
