// The older sound layer, for games whose data leaves the new-audio option
// clear: sound resources (`CSound`) read from the SOND and AUDO chunks or
// added from files, each played through a slot of one decoded buffer and
// four sources used in turn, and music (MP3, and MIDI played as the MP3 of
// the same name) through the media player. Its operations do nothing with
// "-noaudio". With the new-audio option set, as in this game, the table
// stays empty.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class GameDataView;

/// Kinds of legacy sounds.
enum : int32_t
{
    LEGACY_SOUND_NORMAL = 0,
    LEGACY_SOUND_BACKGROUND = 1,
    LEGACY_SOUND_3D = 2,
    LEGACY_SOUND_MULTIMEDIA = 3,
};
/// Sources a slot plays in turn.
constexpr int32_t LEGACY_SLOT_SOURCES = 4;

/// One decoded legacy sound.
struct HardwareSound
{
    uint32_t buffer = 0;
    uint32_t sources[LEGACY_SLOT_SOURCES] = {};
    int32_t nextSource = 0; // the source the next play uses
    float volume = 1.0f;
    float fadeStep = 0.0f;
    int32_t fadeFrames = 0;
};

/// An entry of the slot table; its index is a legacy sound's voice.
struct SoundSlot
{
    bool used = false;
    int32_t kind = 0;                     // the sound's kind, 3 stored as 1
    std::unique_ptr<HardwareSound> sound; // none for music slots
};

/// One legacy sound resource.
class CSound
{
public:
    /// Kind -1, no names or data, volume 1, pan 0, effects 0, preload on,
    /// no slot.
    void Clear();
    /// From a SOND entry at `entry` (36 bytes); false when it lies outside
    /// the data.
    bool LoadFromChunk(const GameDataView& data, uint32_t entry);
    /// From a file of the game's folder (else the save area): the whole
    /// file is read; false when there is no such file.
    bool LoadFromFile(const char* path, int32_t kind, bool preload);
    /// Makes the sound's slot (music slots hold no data) and gives it the
    /// sound's volume; answers the slot (-1: none could be made).
    int32_t CreateVoice();
    /// The slot, made first when there is none.
    int32_t GetVoice();
    /// Forgets the slot (the slot itself stays in the table).
    void FreeVoice() { slot = -1; }
    /// With preload, makes the slot now.
    void Prepare();

    int32_t kind = -1;
    std::string extension;
    std::string fileName;
    std::vector<uint8_t> fileData;
    bool preload = true;
    int32_t effects = 0;
    double volume = 1.0;
    double pan = 0.0;
    int32_t slot = -1;
    const uint8_t* audoData = nullptr; // the AUDO entry's bytes
    uint32_t audoSize = 0;
    int32_t audoIndex = 0;
};

// Slots --------------------------------------------------------------------------

/// The first unused slot, else a new one: used, kind (3 stored as 1), no
/// sound.
int32_t NewSlot(int32_t kind);
/// A new slot holding the decoded AUDO bytes (none for background music).
int32_t Sound_LoadFromMemory(const uint8_t* data, uint32_t size, int32_t kind);
/// A new slot holding the decoded file bytes, whatever the kind.
int32_t Sound_LoadFromStream(const std::vector<uint8_t>& data, int32_t kind);
/// Plays a name ending in ".mp3" (or ".mid" / ".midi": the ".mp3" of the
/// same name) as the music, any other through the slot's next source.
void Sound_Play(const char* name, int32_t slot, bool loop);
/// Stops the music when `name` is the current music's, else the slot.
void Sound_Stop(const char* name, int32_t slot);
bool Sound_IsPlaying(const char* name, int32_t slot);
/// Every slot's sound, then the music.
void Sound_StopAll();
/// A background slot fades the music, any other its sound, to `volume`
/// over `milliseconds` counted in frames (at least one).
void Sound_SetVolume(int32_t slot, float volume, int32_t milliseconds);
void Sound_GlobalVolume(float volume);
/// The slot's record (null outside the table).
SoundSlot* Sound_GetSlot(int32_t slot);
int32_t Sound_SlotCount();
/// Deletes every slot's sources and buffer and empties the table.
void Sound_ClearSlots();

// The sound table ------------------------------------------------------------------

/// SOND reader with the new-audio option clear (logs "Sound_Init()").
bool Sound_Init(const GameDataView& data, uint32_t offset, uint32_t length);
/// AUDO reader with the new-audio option clear (logs "Wave_Init()"): each
/// sound gets its entry's bytes. False when an entry lies outside the data.
bool Wave_Init(const GameDataView& data, uint32_t offset, uint32_t length);
/// Every sound of the table deleted, the count 0.
void Sound_ClearTable();
/// CSound::Prepare on every sound; true.
bool Sound_PrepareTable();
bool Sound_Exists(int32_t index);
CSound* Sound_Get(int32_t index);
/// The sound's name, or "<undefined>".
std::string Sound_GetName(int32_t index);
int32_t Sound_Find(const char* name);
/// sound_add: a new index whose sound is read from `path`; -1 when the
/// file cannot be read (the index and its name stay).
int32_t Sound_Add(const char* path, int32_t kind, bool preload);
bool Sound_Replace(int32_t index, const char* path, int32_t kind, bool preload);
bool Sound_Delete(int32_t index);
int32_t Sound_Count();

// The music ------------------------------------------------------------------------

/// The current music's name ("" when none).
const std::string& Sound_MusicName();
/// The music volume the media player plays at.
float Sound_MusicVolume();
/// The media player's alias counter (0 when no file is open), its mode and
/// its source (tests).
int32_t Sound_MusicAlias();
std::string Sound_MusicStatus();
uint32_t Sound_MusicSource();
int64_t Sound_MusicPeriods();
