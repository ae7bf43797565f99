// The older sound layer: the device's playing of slot sounds and music,
// the slot table, and the legacy sound table.
#include "Files/Sound/Sound_Legacy.h"

#include "Files/Code/Code_Console.h"
#include "Files/GameData/GameData_Container.h"
#include "Files/GameData/GameData_Reader.h"
#include "Files/Sound/Sound_Hardware.h"
#include "Files/Sound/Sound_Internal.h"
#include "Files/Sound/Sound_Music.h"
#include "Files/Storage/Storage_LoadSave.h"
#include "Host/Audio/Audio_Host.h"
#include "Platform/MemoryManager.h"
#include "Platform/RunState.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Plays two kinds of older sound: short sounds decoded into OpenAL buffers and played from
// numbered slots, and one piece of music handed to a media player. The sound table keeps each
// sound's settings and bytes; Sound_Init fills it, Wave_Init then binds the data, and
// CSound::CreateVoice turns an entry into a slot. Sound_Play, Sound_Stop and Sound_IsPlaying
// choose between music and slot by file name and pass the work to the SoundHardware methods.
// Volume changes are only recorded as fades, which TickFades carries out a frame at a time. Slots,
// table, music state and player are shared by the whole file.
constexpr uint32_t SOUND_ENTRY_SIZE = 36;
constexpr size_t MUSIC_NAME_ROOM = 255;
const char* const UNDEFINED_NAME = "<undefined>";

// What the device keeps beside itself for the music.
struct MusicState
{
    std::string name;       // the file playing as the music ("" when none)
    // Differs from `name` for MIDI: the caller's "a.mid" plays as "a.mp3", and Sound_Stop and
    // Sound_IsPlaying must still recognise "a.mid".
    std::string callerName; // the name the music was played by (a sound's file name)
    // Survives StopMusic, so the next file starts at the volume the last one had; Sound_ClearSlots
    // puts it back to 1.
    float volume = 1.0f;
    float fadeStep = 0.0f;
    // Ticks the fade still has to run; 0 means that none is under way.
    int32_t fadeFrames = 0;
};

MusicState g_music;
// Stays null until Player() is first called.
std::unique_ptr<CMediaPlayer> g_player;
// A slot's position is the number handed to callers, so slots are not moved or erased singly.
std::vector<SoundSlot> g_slots;

// One position of the sound table. The sound may be null while the position remains, so that the
// indices after it keep their meaning.
struct SoundEntry
{
    std::unique_ptr<CSound> sound;
    std::string name;
    // Tells an entry whose name is the empty string from a position that has no name at all.
    bool named = false;
};
std::vector<SoundEntry> g_sounds;

CMediaPlayer& Player()
{
    // Made on first use, so callers that play or stop music need no null check. The Sound_Music...
    // queries read g_player directly and so do not create a player just to report on it.
    if (g_player == nullptr)
        g_player = std::make_unique<CMediaPlayer>();
    return *g_player;
}

// True when `name` ends in `ending`, letter case ignored; a name too short
// for the ending does not match.
bool EndsWith(const char* name, const char* ending)
{
    size_t length = std::strlen(name), endingLength = std::strlen(ending);
    // A name equal to the ending fails too: ".mp3" has 4 characters against 4, while "a.mp3" has 5
    // and is compared from position 1.
    if (length <= endingLength)
        return false;
    for (size_t i = 0; i < endingLength; i++) {
        // Only the name is lowered, so `ending` must be given in lower case.
        if (std::tolower(static_cast<unsigned char>(name[length - endingLength + i])) != ending[i])
            return false;
    }
    return true;
}

bool NoAudio()
{
    return RunSettings.NoAudio;
}

HardwareSound* SlotSound(int32_t slot)
{
    // Null for a number out of range as well as for a slot without a decoded sound; the device's
    // Play, Stop and Playing accept that null.
    SoundSlot* record = Sound_GetSlot(slot);
    return record != nullptr ? record->sound.get() : nullptr;
}

void ReleaseSound(HardwareSound* sound)
{
    // Each source is stopped and detached first, because OpenAL refuses to delete a buffer that is
    // still attached to a source.
    for (uint32_t source : sound->sources) {
        HostAudio_SourceStop(source);
        HostAudio_SourceSetInt(source, HostSourceInt::Buffer, 0);
    }
    HostAudio_DeleteSources(LEGACY_SLOT_SOURCES, sound->sources);
    HostAudio_DeleteBuffer(sound->buffer);
}

// Reads a whole file of the game's folder, else of the save area.
bool ReadFile(const char* path, std::vector<uint8_t>* bytes)
{
    int32_t size = 0;
    uint8_t* data = LoadFromBundle(path, &size);
    if (data == nullptr)
        data = LoadFromSaveArea(path, &size);
    if (data == nullptr)
        return false;
    // The bytes are copied so that the loader's block can be freed here; the caller owns only the
    // vector.
    bytes->assign(data, data + size);
    FreeMemory(data);
    return true;
}

} // namespace

// The device -----------------------------------------------------------------------

std::unique_ptr<HardwareSound> SoundHardware::Load(const void* data, size_t size)
{
    if (NoAudio())
        return nullptr;
    std::string problem;
    uint32_t buffer = HostAudio_CreateBufferFromFileImage(data, size, &problem);
    if (buffer == 0) {
        DebugConsole->Output("ALUT error on load %08x(%d) : %s\n", 0u, 0, problem.c_str());
        return nullptr;
    }
    auto sound = std::make_unique<HardwareSound>();
    sound->buffer = buffer;
    HostAudio_GenSources(LEGACY_SLOT_SOURCES, sound->sources);
    // Without its sources the sound is of no use, so the buffer made above is deleted before
    // giving up.
    if (int32_t error = HostAudio_TakeError(); error != 0) {
        DebugConsole->Output("AL error on load %08x(%d)\n", static_cast<uint32_t>(error), error);
        HostAudio_DeleteBuffer(buffer);
        return nullptr;
    }
    for (uint32_t source : sound->sources)
        HostAudio_SourceSetInt(source, HostSourceInt::Buffer, static_cast<int32_t>(buffer));
    SoundHardware_CheckError();
    return sound;
}

void SoundHardware::Play(HardwareSound* sound, bool loop)
{
    if (NoAudio() || sound == nullptr)
        return;
    // Taking the sources in turn lets one sound overlap itself: plays 1 to 4 use sources 0 to 3,
    // and the fifth comes back to source 0.
    uint32_t source = sound->sources[sound->nextSource];
    sound->nextSource = (sound->nextSource + 1) % LEGACY_SLOT_SOURCES;
    // The gain is worked out at each start, so a source that was idle during a fade or a master
    // volume change still begins at the right level.
    HostAudio_SourceSetFloat(source, HostSourceFloat::Gain, sound->volume * masterVolume);
    SoundHardware_CheckError();
    HostAudio_SourceSetInt(source, HostSourceInt::Looping, loop ? 1 : 0);
    SoundHardware_CheckError();
    HostAudio_SourcePlay(source);
    SoundHardware_CheckError();
}

void SoundHardware::Stop(HardwareSound* sound)
{
    if (NoAudio() || sound == nullptr)
        return;
    for (uint32_t source : sound->sources)
        HostAudio_SourceStop(source);
    SoundHardware_CheckError();
}

bool SoundHardware::Playing(const HardwareSound* sound)
{
    if (NoAudio() || sound == nullptr)
        return false;
    // Paused and stopped sources do not count as playing.
    return std::any_of(std::begin(sound->sources), std::end(sound->sources), [](uint32_t source) {
        return HostAudio_SourceGetInt(source, HostSourceInt::State) == HOST_SOURCE_PLAYING;
    });
}

void SoundHardware::SetMasterVolume(float volume)
{
    // Only stored here: a sounding source takes it up at its next Play or while a fade of its
    // sound runs.
    if (!NoAudio())
        masterVolume = volume;
}

void SoundHardware::SetVolume(HardwareSound* target, float volume, int32_t milliseconds)
{
    if (NoAudio())
        return;
    // At least 1, so the divisions below are defined. At room speed 50 a frame is 20 ms, so 500 ms
    // gives 25 frames, and a fade from 1.0 to 0.0 gets a step of -0.04.
    int32_t frames = Audio_FadeFrames(milliseconds);
    if (target == nullptr) {
        // Starts from the volume reached so far, so a new fade replaces a running one without a
        // jump.
        g_music.fadeStep = (volume - g_music.volume) / static_cast<float>(frames);
        g_music.fadeFrames = frames;
    } else {
        target->fadeStep = (volume - target->volume) / static_cast<float>(frames);
        target->fadeFrames = frames;
    }
}

void SoundHardware::PlayMP3(const char* name, bool loop)
{
    if (NoAudio() || name == nullptr)
        return;
    // Must come before the name is stored, since StopMusic clears both music names.
    StopMusic();
    g_music.name.assign(name, std::min(std::strlen(name), MUSIC_NAME_ROOM));
    Player().Play(g_music.name, loop, g_music.volume);
}

void SoundHardware::PlayMIDI(const char* name, bool loop)
{
    if (NoAudio() || name == nullptr)
        return;
    std::string mp3 = name;
    // Cuts at the last dot: "songs/theme.mid" becomes "songs/theme" and then "songs/theme.mp3".
    size_t dot = mp3.rfind('.');
    if (dot != std::string::npos)
        mp3.resize(dot);
    mp3 += ".mp3";
    PlayMP3(mp3.c_str(), loop);
}

void SoundHardware::StopMusic()
{
    if (NoAudio())
        return;
    // The names go but the volume and any running fade stay, so they carry over to the next music.
    g_music.name.clear();
    g_music.callerName.clear();
    Player().Stop();
}

bool SoundHardware::PlayingMP3()
{
    return !NoAudio() && Player().IsPlaying();
}

void SoundHardware::TickFades()
{
    for (SoundSlot& slot : g_slots) {
        HardwareSound* sound = slot.sound.get();
        // Slots that are free, hold no decoded sound or have no fade left are passed over.
        if (!slot.used || sound == nullptr || sound->fadeFrames <= 0)
            continue;
        sound->volume = std::clamp(sound->volume + sound->fadeStep, 0.0f, 1.0f);
        sound->fadeFrames--;
        for (uint32_t source : sound->sources) {
            // Only sounding sources need the new gain now; the others get it from Play when they
            // start.
            if (HostAudio_SourceGetInt(source, HostSourceInt::State) == HOST_SOURCE_PLAYING)
                HostAudio_SourceSetFloat(source, HostSourceFloat::Gain, sound->volume * masterVolume);
        }
    }
    // The music fades whether or not a file is playing, so a volume set beforehand is in place
    // when PlayMP3 reads it.
    if (g_music.fadeFrames > 0) {
        g_music.fadeFrames--;
        g_music.volume += g_music.fadeStep;
        Player().SetVolume(g_music.volume);
    }
}

// Slots ----------------------------------------------------------------------------

int32_t NewSlot(int32_t kind)
{
    size_t slot = 0;
    // Takes the lowest free position and grows the table only when all are in use. Growing may
    // move the records, so a SoundSlot pointer must not be kept across this call.
    while (slot < g_slots.size() && g_slots[slot].used)
        slot++;
    if (slot == g_slots.size())
        g_slots.emplace_back();
    g_slots[slot].used = true;
    // Both kinds are stored as one, so later tests for music need to compare with
    // LEGACY_SOUND_BACKGROUND only.
    g_slots[slot].kind = kind == LEGACY_SOUND_MULTIMEDIA ? LEGACY_SOUND_BACKGROUND : kind;
    g_slots[slot].sound.reset();
    return static_cast<int32_t>(slot);
}

int32_t Sound_LoadFromMemory(const uint8_t* data, uint32_t size, int32_t kind)
{
    int32_t slot = NewSlot(kind);
    SoundHardware* device = Sound_Device();
    // A background slot gets no decoded sound, as its volume is that of the music. The slot number
    // is returned even when decoding fails; its sound is then null and playing it does nothing.
    if (g_slots[static_cast<size_t>(slot)].kind != LEGACY_SOUND_BACKGROUND && device != nullptr)
        g_slots[static_cast<size_t>(slot)].sound = device->Load(data, size);
    return slot;
}

int32_t Sound_LoadFromStream(const std::vector<uint8_t>& data, int32_t kind)
{
    int32_t slot = NewSlot(kind);
    // Decodes whatever the kind, unlike Sound_LoadFromMemory.
    if (SoundHardware* device = Sound_Device())
        g_slots[static_cast<size_t>(slot)].sound = device->Load(data.data(), data.size());
    return slot;
}

void Sound_Play(const char* name, int32_t slot, bool loop)
{
    SoundHardware* device = Sound_Device();
    if (NoAudio() || device == nullptr || name == nullptr)
        return;
    // The name decides before the slot does: a music file name goes to the player even if the slot
    // holds a decoded sound.
    if (EndsWith(name, ".mp3")) {
        device->PlayMP3(name, loop);
        // Set after PlayMP3, because the StopMusic inside it clears this name.
        g_music.callerName = name;
    } else if (EndsWith(name, ".mid") || EndsWith(name, ".midi")) {
        device->PlayMIDI(name, loop);
        g_music.callerName = name;
    } else if (HardwareSound* sound = SlotSound(slot)) {
        device->Play(sound, loop);
    }
}

void Sound_Stop(const char* name, int32_t slot)
{
    SoundHardware* device = Sound_Device();
    if (device == nullptr)
        return;
    // Only the name that started the current music stops it; any other name, or null, acts on the
    // slot.
    if (!g_music.callerName.empty() && name != nullptr && g_music.callerName == name)
        device->StopMusic();
    else
        device->Stop(SlotSound(slot));
}

bool Sound_IsPlaying(const char* name, int32_t slot)
{
    SoundHardware* device = Sound_Device();
    if (device == nullptr)
        return false;
    // The same choice as in Sound_Stop, so that both speak of the same sound.
    if (!g_music.callerName.empty() && name != nullptr && g_music.callerName == name)
        return device->PlayingMP3();
    return device->Playing(SlotSound(slot));
}

void Sound_StopAll()
{
    SoundHardware* device = Sound_Device();
    if (device == nullptr)
        return;
    // Slots without a sound pass null, which Stop ignores.
    for (SoundSlot& slot : g_slots)
        device->Stop(slot.sound.get());
    device->StopMusic();
}

void Sound_SetVolume(int32_t slot, float volume, int32_t milliseconds)
{
    SoundHardware* device = Sound_Device();
    SoundSlot* record = Sound_GetSlot(slot);
    if (device == nullptr || record == nullptr)
        return;
    // There is one music volume, so setting any background slot changes it for all of them.
    if (record->kind == LEGACY_SOUND_BACKGROUND)
        device->SetVolume(nullptr, volume, milliseconds);
    else if (record->sound != nullptr)
        device->SetVolume(record->sound.get(), volume, milliseconds);
}

void Sound_GlobalVolume(float volume)
{
    if (SoundHardware* device = Sound_Device())
        device->SetMasterVolume(volume);
}

SoundSlot* Sound_GetSlot(int32_t slot)
{
    if (slot < 0 || static_cast<size_t>(slot) >= g_slots.size())
        return nullptr;
    // Points into the table and is valid only until a slot is added or the table is cleared. A
    // slot in range is returned even if its sound is null.
    return &g_slots[static_cast<size_t>(slot)];
}

int32_t Sound_SlotCount()
{
    return static_cast<int32_t>(g_slots.size());
}

void Sound_ClearSlots()
{
    // The OpenAL names are held in these records, so they are released before the table is
    // emptied. The device must still be open, which is why SoundHardware::Quit calls this before
    // closing it.
    for (SoundSlot& slot : g_slots) {
        if (slot.sound != nullptr)
            ReleaseSound(slot.sound.get());
    }
    g_slots.clear();
    // The sounds' slots went with the table.
    for (SoundEntry& entry : g_sounds) {
        if (entry.sound != nullptr)
            entry.sound->FreeVoice();
    }
    if (g_player != nullptr)
        g_player->Close();
    // Volume and fade return to their defaults too, so a new run does not inherit them.
    g_music = MusicState{};
}

// Legacy sounds ----------------------------------------------------------------------

void CSound::Clear()
{
    // These defaults are also what remains after a failed load: no kind, no bytes and no slot.
    kind = -1;
    extension.clear();
    fileName.clear();
    volume = 1.0;
    effects = 0;
    pan = 0.0;
    preload = true;
    fileData.clear();
    slot = -1;
}

bool CSound::LoadFromChunk(const GameDataView& data, uint32_t entry)
{
    Clear();
    // Covers the whole 36-byte entry, whose last field starts at 32. The name offset at 0 is read
    // by Sound_Init.
    GameDataReader record(data, entry, SOUND_ENTRY_SIZE);
    int32_t entryKind = record.I32(4);
    const char* ext = record.String(8);
    const char* file = record.String(12);
    int32_t entryEffects = record.I32(16);
    float entryVolume = record.F32(20);
    float entryPan = record.F32(24);
    int32_t entryPreload = record.I32(28);
    int32_t audo = record.I32(32);
    // One check serves all the reads above. The fields are set only after it, so a bad entry
    // leaves the cleared defaults.
    if (record.Failed())
        return false;
    kind = entryKind;
    extension = ext != nullptr ? ext : "";
    fileName = file != nullptr ? file : "";
    effects = entryEffects;
    volume = entryVolume;
    pan = entryPan;
    preload = entryPreload != 0;
    audoIndex = audo;
    return true;
}

bool CSound::LoadFromFile(const char* path, int32_t newKind, bool newPreload)
{
    Clear();
    // The bytes stay in fileData, so a sound that is not preloaded can still be decoded later by
    // GetVoice.
    if (path == nullptr || !ReadFile(path, &fileData))
        return false;
    extension = FilenameExt(path);
    fileName = FilenameName(path);
    kind = newKind;
    preload = newPreload;
    if (preload)
        CreateVoice();
    return true;
}

int32_t CSound::CreateVoice()
{
    int32_t made = -1;
    // Music needs a slot only for its number and kind, so nothing is decoded. The test is that the
    // extension begins with ".mp3", in lower case; a sound of the normal kind skips it and is
    // decoded from its bytes.
    if (kind != LEGACY_SOUND_NORMAL && extension.rfind(".mp3", 0) == 0)
        made = NewSlot(kind);
    else if (kind == LEGACY_SOUND_MULTIMEDIA)
        made = NewSlot(kind);
    else if (audoData != nullptr)
        made = Sound_LoadFromMemory(audoData, audoSize, kind);
    else if (!fileData.empty())
        made = Sound_LoadFromStream(fileData, kind);
    slot = made;
    // Zero milliseconds still makes a fade of one frame, so the volume lands at the next tick. For
    // a background slot this sets the music's volume.
    if (made >= 0)
        Sound_SetVolume(made, static_cast<float>(volume), 0);
    return made;
}

int32_t CSound::GetVoice()
{
    // A sound that was not preloaded gets its slot here on first use; if that gave -1, the next
    // call tries again.
    return slot >= 0 ? slot : CreateVoice();
}

void CSound::Prepare()
{
    if (preload)
        CreateVoice();
}

// The sound table ------------------------------------------------------------------

bool Sound_Init(const GameDataView& data, uint32_t offset, uint32_t length)
{
    DebugConsole->Output("Sound_Init()\n");
    GameDataReader chunk(data, offset, length);
    uint32_t count = chunk.List(0);
    if (chunk.Failed())
        return false;
    // Built aside and moved in at the end, so a malformed chunk leaves the old table as it was.
    std::vector<SoundEntry> loaded(count);
    for (uint32_t i = 0; i < count; i++) {
        // The entry offsets follow the 4-byte count: that of sound 2 is at 4 + 2 * 4 = 12.
        uint32_t entry = chunk.U32(4 + size_t{i} * 4);
        // The empty position is kept, so later sounds retain their indices.
        if (entry == 0)
            continue;
        auto sound = std::make_unique<CSound>();
        uint32_t nameOffset = 0;
        if (!data.ReadU32(entry, &nameOffset) || !sound->LoadFromChunk(data, entry))
            return false;
        const char* name = data.String(nameOffset);
        // Offset 0 stands for an empty name; any other offset must lead to a readable string.
        if (nameOffset != 0 && name == nullptr)
            return false;
        loaded[i] = {std::move(sound), name != nullptr ? name : "", true};
    }
    Sound_ClearTable();
    g_sounds = std::move(loaded);
    return true;
}

bool Wave_Init(const GameDataView& data, uint32_t offset, uint32_t length)
{
    DebugConsole->Output("Wave_Init()\n");
    GameDataReader chunk(data, offset, length);
    uint32_t count = chunk.List(0);
    if (chunk.Failed())
        return false;
    // Works on the sounds already in the table, so Sound_Init has to come first.
    for (SoundEntry& item : g_sounds) {
        CSound* sound = item.sound.get();
        if (sound == nullptr)
            continue;
        sound->audoData = nullptr;
        sound->audoSize = 0;
        // A sound whose index is outside the list simply stays without data; this is not an error.
        if (sound->audoIndex < 0 || static_cast<uint32_t>(sound->audoIndex) >= count)
            continue;
        uint32_t entry = chunk.U32(4 + size_t{static_cast<uint32_t>(sound->audoIndex)} * 4);
        if (entry == 0)
            continue;
        // The bytes an entry claims must lie inside the data.
        uint32_t size = 0;
        // The sum is made in size_t so that an offset near the 32-bit limit cannot wrap round and
        // pass the check.
        if (!data.ReadU32(entry, &size) || !data.Contains(size_t{entry} + 4, size))
            return false;
        // The bytes follow their 4-byte length: for an entry at 100 they start at 104. Nothing is
        // copied, so the data must stay in memory for as long as CreateVoice may read it.
        sound->audoData = data.Base() + entry + 4;
        sound->audoSize = size;
    }
    return true;
}

void Sound_ClearTable()
{
    g_sounds.clear();
}

bool Sound_PrepareTable()
{
    for (SoundEntry& entry : g_sounds) {
        if (entry.sound != nullptr)
            entry.sound->Prepare();
    }
    return true;
}

bool Sound_Exists(int32_t index)
{
    return Sound_Get(index) != nullptr;
}

CSound* Sound_Get(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= g_sounds.size())
        return nullptr;
    // The table keeps ownership; the pointer ends when the entry is replaced, deleted or cleared.
    return g_sounds[static_cast<size_t>(index)].sound.get();
}

std::string Sound_GetName(int32_t index)
{
    // Depends on the entry being named, not on its having a sound.
    if (index < 0 || static_cast<size_t>(index) >= g_sounds.size() || !g_sounds[static_cast<size_t>(index)].named)
        return UNDEFINED_NAME;
    return g_sounds[static_cast<size_t>(index)].name;
}

int32_t Sound_Find(const char* name)
{
    if (name == nullptr)
        return -1;
    for (size_t i = 0; i < g_sounds.size(); i++) {
        // Letter case counts, and of equal names the lowest index wins.
        if (g_sounds[i].named && g_sounds[i].name == name)
            return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t Sound_Add(const char* path, int32_t kind, bool preload)
{
    if (path == nullptr)
        return -1;
    // The path as given becomes the name by which Sound_Find knows the sound.
    g_sounds.push_back({nullptr, path, true});
    auto sound = std::make_unique<CSound>();
    if (!sound->LoadFromFile(path, kind, preload))
        return -1;
    g_sounds.back().sound = std::move(sound);
    return static_cast<int32_t>(g_sounds.size()) - 1;
}

bool Sound_Replace(int32_t index, const char* path, int32_t kind, bool preload)
{
    if (index < 0 || static_cast<size_t>(index) >= g_sounds.size())
        return false;
    auto sound = std::make_unique<CSound>();
    bool loaded = sound->LoadFromFile(path, kind, preload);
    // Only the sound is exchanged; the entry keeps its index and its name.
    g_sounds[static_cast<size_t>(index)].sound = std::move(sound);
    return loaded;
}

bool Sound_Delete(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= g_sounds.size())
        return false;
    // Blanked rather than erased, so the indices of the sounds after it do not shift.
    g_sounds[static_cast<size_t>(index)] = SoundEntry{};
    return true;
}

int32_t Sound_Count()
{
    return static_cast<int32_t>(g_sounds.size());
}

// The music ------------------------------------------------------------------------

const std::string& Sound_MusicName()
{
    // Refers to the live state, so the text changes when music starts or stops; copy it to keep
    // it.
    return g_music.name;
}

float Sound_MusicVolume()
{
    return g_music.volume;
}

int32_t Sound_MusicAlias()
{
    return g_player != nullptr ? g_player->Alias() : 0;
}

std::string Sound_MusicStatus()
{
    return g_player != nullptr ? g_player->Status() : "";
}

uint32_t Sound_MusicSource()
{
    return g_player != nullptr ? g_player->Source() : 0;
}

int64_t Sound_MusicPeriods()
{
    return g_player != nullptr ? g_player->Periods() : 0;
}
