// The game options: game-wide settings from the options chunk (OPTN) of the
// game data. Most are only kept; the ones the engine reads are named.
//
// The chunk has two layouts. The new one starts with a negative word, a
// layout version (2) and a flag word; the old one is one 32-bit word per
// option. Both end with the user-defined constants (name and value text).
#pragma once

#include <cstdint>

class GameDataView;

/// Flag bits of the new layout's flag word.
enum : uint32_t
{
    OPTION_FULLSCREEN = 0x1,
    OPTION_NEW_AUDIO = 0x4,
    OPTION_SHOW_CURSOR = 0x10,
    OPTION_CHANGE_DISPLAY_MODE = 0x80,
    OPTION_ALT_ENTER_FULLSCREEN = 0x200,
    OPTION_FREEZE_WHEN_INACTIVE = 0x8000,
    OPTION_ALL_ERRORS_FATAL = 0x200000,
    OPTION_UNSET_VARIABLES_ARE_ERRORS = 0x400000,
    /// Bits that nothing reads, each kept by its bit (KeptFlags).
    OPTION_KEPT_FLAGS = 0x2 | 0x8 | 0x20 | 0x40 | 0x100 | 0x400 | 0x800 | 0x1000 | 0x2000 | 0x4000 | 0x10000 | 0x20000 |
                        0x40000 | 0x100000 | 0x800000 | 0x1000000 | 0x2000000,
    /// Kept bits that Option_Init sets.
    OPTION_KEPT_DEFAULTS = 0x400 | 0x800 | 0x1000 | 0x2000 | 0x4000 | 0x10000 | 0x40000,
    /// Kept bits that Option_Init leaves as they are.
    OPTION_KEPT_NOT_RESET = 0x800000 | 0x1000000 | 0x2000000,
};

struct GameOptionsRecord
{
    bool FullScreen = false; // start in full screen ("-inawindow" forces it off)
    bool NewAudio = false;   // the audio engine plays the game's sounds (not reset)
    bool ShowCursor = true;  // the system cursor shows over the window
    int32_t Scale = 100;
    int32_t WindowColour = 0xFFFFFF;                        // 0xBBGGRR
    bool ChangeDisplayMode = false;                         // graphics start switches the display mode
    int32_t ColourDepth = 0, Resolution = 0, Frequency = 0; // codes of that mode
    bool AltEnterFullScreen = true;                         // Alt+Enter toggles full screen
    bool FreezeWhenInactive = false;                        // the step stops while the window is inactive
    bool ShowErrors = true;      // errors open the error dialog (mirrors RunSettings.ShowErrors)
    bool AllErrorsFatal = false; // every error is fatal
    bool UnsetVariablesAreErrors = false;
    uint32_t KeptFlags = OPTION_KEPT_DEFAULTS; // OPTION_KEPT_FLAGS bits as read
    int32_t KeptValue36 = 0;                   // the numbers at offsets 36 and 40 of the new layout
    int32_t KeptValue40 = 0;
    int32_t KeptValue56 = 255; // whether the number at offset 56 was not 0 (255 before a load)
    char* KeptText = nullptr;  // the text at offset 52, owned (not reset)
    int32_t ConstantCount = 0;
    char** ConstantNames = nullptr;             // owned texts; null for a constant without a name
    char** ConstantValues = nullptr;            // owned value texts
    int32_t VersionMajor = 0, VersionMinor = 0; // the constants of those names (atoi)
};

extern GameOptionsRecord GameOptions;

/// Gives every option its default before the chunks are read (the options
/// marked "not reset" keep their values); also sets RunSettings.ShowErrors
/// and makes the error path read AllErrorsFatal (RuntimeHooks).
void Option_Init();
/// Installs the error reports' question whether every error is fatal
/// (Option_Init does it too).
void Option_InstallHooks();

/// What Option_Load made of a chunk.
enum OptionLoadResult : int32_t
{
    OPTION_LOADED = 0,
    OPTION_REFUSED,   // a new layout whose version is not 2: nothing read
    OPTION_MALFORMED, // the body does not hold its fields or constants: nothing read
};

/// Reads the OPTN body at `offset` (`length` bytes). `formatVersion` is
/// the game header's: bit 0x800000 (and the old layout's word at offset
/// 136) is read only from version 5 on.
OptionLoadResult Option_Load(const GameDataView& data, uint32_t offset, uint32_t length, int32_t formatVersion);

/// Frees the constants and the kept text (shutdown).
void Option_Free();
