// Audio groups: sounds whose bytes lie in "audiogroup<n>.dat" beside the
// game data, loaded on request by a thread of the group's own.
//
// The file is a container holding one AUDO chunk first: "FORM", its length,
// "AUDO", the chunk length (not 0), then the AUDO body, whose offsets count
// from the start of the file.
//
// Threads: while a group is Loading, its loader thread prepares the group's
// sounds (their AL buffers and compressed data) and counts its progress
// under the thread record's lock; the main thread reads the progress under
// that lock and touches the group and its sounds again only once the
// thread has ended. Sounds of a group that is not Loaded never play, so no
// voice reads what the thread writes.
#include "Files/Async/Async_Requests.h"
#include "Files/Code/Code_Console.h"
#include "Files/GameData/GameData_Container.h"
#include "Files/Sound/Sound_Audio.h"
#include "Files/Sound/Sound_Internal.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "Files/Support/Support_DsMap.h"
#include "Host/Audio/Audio_Host.h"
#include "Platform/Assert.h"
#include "Platform/MemoryManager.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t GROUP_FILE_HEADER = 16; // "FORM", length, "AUDO", chunk length
const char* const UNDEFINED_NAME = "<undefined>";
const char* const STATE_NAMES[] = {"Unloaded", "Loading...", "Loaded", "Unloading..."};

CAudioGroup* GroupAt(int32_t g)
{
    if (g < 0 || static_cast<size_t>(g) >= AudioEngine.groups.size())
        return nullptr;
    return AudioEngine.groups[static_cast<size_t>(g)].get();
}

void SetState(CAudioGroup* group, int32_t state)
{
    group->state = state;
    DebugConsole->Output("Audio group %d -> %s\n", group->index, STATE_NAMES[state]);
}

int LoadGroupSounds(EngineThread* thread)
{
    auto* group = static_cast<CAudioGroup*>(thread->Data());
    for (CAudioSound* sound : group->sounds) {
        if (thread->QuitRequested())
            break;
        Audio_PrepareSound(sound, group->index);
        thread->Mutex().Lock();
        group->preparedCount++;
        group->progress = group->preparedCount * 100 / group->soundCount;
        thread->Mutex().Unlock();
    }
    return 0;
}

// The group lets go of its file, its sounds of what the file gave them
// (their buffers and the bytes that pointed into it), and it is Unloaded.
void DropGroupFile(CAudioGroup* group)
{
    for (CAudioSound* sound : group->sounds) {
        if (sound->alBuffer != 0 && sound->alBuffer != AUDIO_NO_BUFFER)
            HostAudio_DeleteBuffer(sound->alBuffer);
        sound->alBuffer = AUDIO_NO_BUFFER;
        sound->data = nullptr;
        sound->dataSize = 0;
        sound->compressedData = nullptr;
        sound->compressedSize = 0;
    }
    FreeMemory(group->fileData);
    group->fileData = nullptr;
    group->fileSize = 0;
    SetState(group, AUDIO_GROUP_UNLOADED);
}

// True while some voice still plays a sound of the group.
bool GroupPlaying(int32_t g)
{
    for (auto& voice : AudioEngine.voices) {
        if (voice->soundId < 0 || voice->soundId >= Audio_SoundCount())
            continue;
        const CAudioSound* sound = Audio_GetSound(voice->soundId);
        if (sound != nullptr && sound->audioGroup == g && Audio_IsVoicePlaying(voice.get()))
            return true;
    }
    return false;
}

// Voices whose sources have stopped but still hold a buffer of the group
// let go of it, so that the buffer can be deleted.
void FreeGroupVoices(int32_t g)
{
    for (auto& voice : AudioEngine.voices) {
        if (!voice->active || voice->soundId < 0 || voice->soundId >= Audio_SoundCount())
            continue;
        const CAudioSound* sound = Audio_GetSound(voice->soundId);
        if (sound != nullptr && sound->audioGroup == g)
            Audio_FreeVoice(voice.get());
    }
}

void AnnounceLoaded(int32_t g)
{
    int32_t map = CreateDsMap({{"type", 0.0, "audiogroup_load"}, {"group_id", static_cast<double>(g), nullptr}});
    PostAsyncEvent(map, ASYNC_EVENT_SAVE_LOAD);
}

} // namespace

CAudioGroup::~CAudioGroup()
{
    loader.reset(); // asks a running thread to quit and waits for it
    FreeMemory(fileData);
}

bool LoadAudioGroup(int32_t g)
{
    CAudioGroup* group = GroupAt(g);
    if (g == 0 || group == nullptr || group->soundCount == 0 || group->state != AUDIO_GROUP_UNLOADED)
        return false;
    char name[128];
    std::snprintf(name, sizeof name, "audiogroup%d.dat", g);
    int32_t size = 0;
    uint8_t* file = LoadFromBundle(name, &size);
    if (file == nullptr) {
        DebugConsole->Output("Failed to load %s\n", name);
        return false;
    }
    uint32_t chunkLength = 0;
    if (size >= GROUP_FILE_HEADER)
        std::memcpy(&chunkLength, file + 12, 4);
    GameDataView view(file, static_cast<size_t>(size));
    // The chunk, and every entry the group's sounds name, must lie inside
    // the file.
    if (size < GROUP_FILE_HEADER || std::memcmp(file + 8, "AUDO", 4) != 0 || chunkLength == 0 ||
        !view.Contains(GROUP_FILE_HEADER, chunkLength) ||
        !Audio_EntriesInside(view, GROUP_FILE_HEADER, chunkLength, g)) {
        DebugConsole->Output("Format error loading %s\n", name);
        FreeMemory(file);
        return false;
    }

    group->fileData = file;
    group->fileSize = size;
    SetState(group, AUDIO_GROUP_LOADING);
    group->preparedCount = 0;
    group->progress = 0;
    bool bound = Audio_WAVs(view, GROUP_FILE_HEADER, chunkLength, g);
    ENGINE_ASSERT(bound); // the entries were checked above
    if (group->loader == nullptr)
        group->loader = std::make_unique<EngineThread>();
    group->loader->WaitForExit(); // the thread of an earlier load has ended
    if (!group->loader->Start(LoadGroupSounds, group)) {
        DropGroupFile(group);
        return false;
    }
    return true;
}

void UpdateAudioGroups()
{
    for (size_t g = 1; g < AudioEngine.groups.size(); g++) {
        CAudioGroup* group = AudioEngine.groups[g].get();
        if (group->state == AUDIO_GROUP_LOADING) {
            if (group->loader == nullptr || group->loader->IsRunning())
                continue;
            group->loader->WaitForExit();
            SetState(group, AUDIO_GROUP_LOADED);
            AnnounceLoaded(group->index);
        } else if (group->state == AUDIO_GROUP_UNLOADING) {
            if (GroupPlaying(group->index))
                continue;
            FreeGroupVoices(group->index);
            DropGroupFile(group);
        }
    }
}

bool UnloadAudioGroup(int32_t g)
{
    CAudioGroup* group = GroupAt(g);
    if (g == 0 || group == nullptr || group->state != AUDIO_GROUP_LOADED)
        return false;
    SetState(group, AUDIO_GROUP_UNLOADING);
    Audio_StopGroupVoices(g);
    return true;
}

bool IsAudioGroupLoaded(int32_t g)
{
    if (g == 0)
        return true;
    const CAudioGroup* group = GroupAt(g);
    return group != nullptr && group->state == AUDIO_GROUP_LOADED;
}

int32_t GetAudioGroupProgress(int32_t g)
{
    if (g == 0)
        return 100;
    CAudioGroup* group = GroupAt(g);
    if (group == nullptr)
        return 0;
    if (group->state == AUDIO_GROUP_LOADED)
        return 100;
    if (group->state != AUDIO_GROUP_LOADING || group->loader == nullptr)
        return 0;
    group->loader->Mutex().Lock();
    int32_t progress = group->progress;
    group->loader->Mutex().Unlock();
    return progress;
}

const char* AudioGroup_GetName(int32_t g)
{
    const CAudioGroup* group = GroupAt(g);
    return group != nullptr ? group->name.c_str() : UNDEFINED_NAME;
}

void AudioGroup_StopAll(int32_t g)
{
    if (Audio_Active())
        Audio_StopGroupVoices(g);
}

void AudioGroup_SetGain(int32_t g, float gain, int32_t milliseconds)
{
    for (int32_t i = 0; i < Audio_SoundCount(); i++) {
        const CAudioSound* sound = Audio_GetSound(i);
        if (sound != nullptr && sound->audioGroup == g)
            Audio_SetSoundGain(i, gain, milliseconds);
    }
}

int32_t AudioGroup_GetState(int32_t g)
{
    const CAudioGroup* group = GroupAt(g);
    return group != nullptr ? group->state : AUDIO_GROUP_UNLOADED;
}

int32_t AudioGroup_Count()
{
    return static_cast<int32_t>(AudioEngine.groups.size());
}

void AudioGroup_EndLoaders()
{
    for (auto& group : AudioEngine.groups) {
        if (group->loader != nullptr && group->loader->IsRunning()) {
            group->loader->RequestQuit();
            group->loader->WaitForExit();
            // A record told to quit would stop the next load at once.
            group->loader.reset();
        }
        if (group->state == AUDIO_GROUP_LOADING)
            DropGroupFile(group.get());
        group->sounds.clear();
    }
}

void FreeAudioGroups()
{
    AudioGroup_EndLoaders();
    AudioEngine.groups.clear();
}
