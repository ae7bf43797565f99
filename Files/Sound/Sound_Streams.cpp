// Streams made by scripts: Ogg files of the save area or the game's folder,
// played through the streaming channels like the game's own file streams.
#include "Files/Code/Code_Console.h"
#include "Files/Sound/Sound_Audio.h"
#include "Files/Sound/Sound_Internal.h"
#include "Files/Sound/Sound_Ogg.h"
#include "Files/Sound/Sound_Stream.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "Platform/TextEscape.h"

#include <memory>

namespace {

constexpr size_t STREAM_PATH_ROOM = 2048;

} // namespace

int32_t Audio_CreateStream(const char* name)
{
    if (!Audio_Active() || name == nullptr)
        return -1;
    std::string path;
    if (ExistsInSaveArea(name)) {
        path = MapSavePath(name, STREAM_PATH_ROOM);
    } else if (ExistsInBundle(name)) {
        path = MapBundlePath(name, STREAM_PATH_ROOM);
    } else {
        DebugConsole->Output("audio_create_stream : could not file file '%s'\n", Text_Escape(name).c_str());
        return -1;
    }
    // A file that is no Ogg Vorbis stream is refused now, not by a voice
    // that would report itself playing while it plays nothing.
    if (!Ogg_FileOpens(path)) {
        DebugConsole->Output("audio_create_stream : could not decode file '%s'\n", Text_Escape(name).c_str());
        return -1;
    }
    auto sound = std::make_unique<CAudioSound>();
    sound->alBuffer = 0;
    sound->channels = 1;
    sound->length = 0.0f;
    sound->sampleRate = 0;
    sound->fileStream = true;
    sound->stream = true;
    sound->fileName = path;
    sound->resolvedPath = path;

    auto& table = AudioEngine.streams;
    size_t slot = 0;
    while (slot < table.size() && table[slot] != nullptr)
        slot++;
    if (slot == table.size())
        table.emplace_back();
    table[slot] = std::move(sound);
    int32_t id = AUDIO_STREAM_BASE + static_cast<int32_t>(slot);
    DebugConsole->Output("create stream %d\n", id);
    return id;
}

int32_t Audio_DestroyStream(int32_t id)
{
    if (id < AUDIO_STREAM_BASE || id >= AUDIO_VOICE_BASE) {
        DebugConsole->Output("audio_destroy_stream : Invalid stream id: %d\n", id);
        return -1;
    }
    auto index = static_cast<size_t>(id - AUDIO_STREAM_BASE);
    if (index >= AudioEngine.streams.size() || AudioEngine.streams[index] == nullptr)
        return -1;
    for (auto& voice : AudioEngine.voices) {
        if (voice->soundId == id)
            Audio_StopVoice(voice.get(), true);
    }
    // A sync group's thread reads its layers' records while it plays: a
    // layer's record outlives its id until the group is destroyed.
    if (OggAudio.SyncGroupsUse(AudioEngine.streams[index].get()))
        AudioEngine.retiredStreams.push_back(std::move(AudioEngine.streams[index]));
    AudioEngine.streams[index].reset();
    return 1;
}
