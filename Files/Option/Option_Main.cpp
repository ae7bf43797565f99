/*
 * Fills one global record, GameOptions, first with defaults and then from a chunk of the game data
 * in either of two layouts. Option_Load tells the layouts apart by the sign of the first word, has
 * TextsValid check each text and the constant count, and only then lets a reader write to the
 * record. The constants after the fixed part have the same form in both layouts, so ReadConstants
 * serves both. Texts are copied into blocks the record owns: StoreText replaces them,
 * FreeConstants and Option_Free release them. Option_Init should run before a load, because a
 * refused or malformed chunk leaves the record as it was.
 */
#include "Files/Option/Option_Main.h"

#include "Files/GameData/GameData_Container.h"
#include "Files/GameData/GameData_Reader.h"
#include "Platform/MemoryManager.h"
#include "Platform/RunState.h"
#include "Platform/RuntimeHooks.h"

#include <cstdlib>
#include <cstring>

GameOptionsRecord GameOptions;

namespace {

// Where the fields of the two layouts stand.
constexpr size_t NEW_FIXED_SIZE = 64; // constants follow
// The count is the last word of the fixed part in both layouts: 60 + 4 = 64 here, 140 + 4 = 144 in
// the old one.
constexpr size_t NEW_CONSTANT_COUNT = 60;
constexpr size_t NEW_KEPT_TEXT = 52;
constexpr size_t OLD_FIXED_SIZE = 144;
constexpr size_t OLD_CONSTANT_COUNT = 140;
// Must match the index of OLD_KEPT_TEXT_ROW in OLD_LAYOUT: TextsValid checks the text here, while
// ReadOldLayout reads it at row * 4.
constexpr size_t OLD_KEPT_TEXT = 26 * 4;

// Header format version from which bit 0x800000 is read.
constexpr int32_t KEPT_HIGH_BIT_VERSION = 5;

// The old layout: one word per option, in this order. A flag bit names a
// kept flag; the other rows name a field.
enum OldField : int32_t
{
    // The field codes are negative so that none can equal a flag bit, which is positive;
    // ReadOldLayout tells them apart by value alone.
    OLD_FULLSCREEN = -1,
    OLD_NEW_AUDIO = -2,
    OLD_SHOW_CURSOR = -3,
    OLD_SCALE = -4,
    OLD_WINDOW_COLOUR = -5,
    OLD_CHANGE_DISPLAY_MODE = -6,
    OLD_COLOUR_DEPTH = -7,
    OLD_RESOLUTION = -8,
    OLD_FREQUENCY = -9,
    OLD_KEPT_36 = -10,
    OLD_ALT_ENTER = -11,
    OLD_KEPT_40 = -12,
    OLD_FREEZE = -13,
    OLD_RESERVED = -14,
    OLD_KEPT_TEXT_ROW = -15,
    OLD_KEPT_56 = -16,
    OLD_ALL_ERRORS_FATAL = -17,
    OLD_UNSET_VARIABLES = -18,
};
// The position is the offset: row 5, OLD_SCALE, is read at byte 20. Reserved words need rows too,
// or the later ones would shift.
const int32_t OLD_LAYOUT[] = {
    OLD_FULLSCREEN,
    0x2,
    OLD_NEW_AUDIO,
    0x8,
    OLD_SHOW_CURSOR,
    OLD_SCALE,
    0x20,
    0x40,
    OLD_WINDOW_COLOUR,
    OLD_CHANGE_DISPLAY_MODE,
    OLD_COLOUR_DEPTH,
    OLD_RESOLUTION,
    OLD_FREQUENCY,
    0x100,
    OLD_KEPT_36,
    OLD_ALT_ENTER,
    0x400,
    0x800,
    0x1000,
    0x2000,
    0x4000,
    OLD_KEPT_40,
    OLD_FREEZE,
    0x10000,
    OLD_RESERVED,
    OLD_RESERVED,
    OLD_KEPT_TEXT_ROW,
    0x20000,
    OLD_KEPT_56,
    0x40000,
    OLD_RESERVED,
    0x100000,
    OLD_ALL_ERRORS_FATAL,
    OLD_UNSET_VARIABLES,
    0x800000, // offset 136: read from format version 5 on
};
// 35 rows of 4 bytes end at 140, where the count stands. This catches a missing or extra row, but
// not two swapped ones.
static_assert(sizeof OLD_LAYOUT / sizeof OLD_LAYOUT[0] * 4 == OLD_CONSTANT_COUNT);

// Copies `text` into `*slot`, keeping the old block when it is big enough;
// null frees the slot.
void StoreText(char** slot, const char* text)
{
    if (text == nullptr) {
        FreeMemory(*slot);
        *slot = nullptr;
        return;
    }
    // The size includes the closing zero, so "abc" needs 4 bytes.
    size_t size = std::strlen(text) + 1;
    if (*slot == nullptr || MemoryManager::GetSize(*slot) < size) {
        FreeMemory(*slot);
        *slot = static_cast<char*>(MEM_ALLOC(size));
    }
    std::memcpy(*slot, text, size);
}

// The texts go before the arrays that point to them. Null arrays and a zero count let
// ReadConstants start afresh and make a second call free no text twice.
void FreeConstants()
{
    for (int32_t i = 0; i < GameOptions.ConstantCount; i++) {
        FreeMemory(GameOptions.ConstantNames[i]);
        FreeMemory(GameOptions.ConstantValues[i]);
    }
    FreeMemory(GameOptions.ConstantNames);
    FreeMemory(GameOptions.ConstantValues);
    GameOptions.ConstantNames = nullptr;
    GameOptions.ConstantValues = nullptr;
    GameOptions.ConstantCount = 0;
}

void SetKept(uint32_t bit, bool on)
{
    if (on)
        GameOptions.KeptFlags |= bit;
    else
        GameOptions.KeptFlags &= ~bit;
}

// True when every text of the chunk names a text inside the data, so that
// reading it afterwards cannot fail half-way.
bool TextsValid(GameDataReader& body, size_t keptText, size_t constantCount)
{
    body.String(keptText);
    uint32_t count = body.U32(constantCount);
    // The count comes from the data, so it is checked against the body before the loop runs that
    // often. Each constant takes 8 bytes, one word for the name and one for the value.
    if (body.Failed() || !body.Covers(constantCount + 4, static_cast<size_t>(count) * 8))
        return false;
    for (uint32_t i = 0; i < count; i++) {
        // With the count at 60, constant 1 has its name at 60 + 4 + 8 = 72 and its value at 76.
        // ReadConstants must use the same offsets.
        body.String(constantCount + 4 + 8 * static_cast<size_t>(i));
        body.String(constantCount + 8 + 8 * static_cast<size_t>(i));
    }
    return !body.Failed();
}

void ReadNewLayout(GameDataReader& body, int32_t formatVersion)
{
    uint32_t flags = body.U32(8);
    GameOptions.FullScreen = (flags & OPTION_FULLSCREEN) != 0;
    GameOptions.NewAudio = (flags & OPTION_NEW_AUDIO) != 0;
    GameOptions.ShowCursor = (flags & OPTION_SHOW_CURSOR) != 0;
    GameOptions.ChangeDisplayMode = (flags & OPTION_CHANGE_DISPLAY_MODE) != 0;
    GameOptions.AltEnterFullScreen = (flags & OPTION_ALT_ENTER_FULLSCREEN) != 0;
    GameOptions.FreezeWhenInactive = (flags & OPTION_FREEZE_WHEN_INACTIVE) != 0;
    GameOptions.AllErrorsFatal = (flags & OPTION_ALL_ERRORS_FATAL) != 0;
    GameOptions.UnsetVariablesAreErrors = (flags & OPTION_UNSET_VARIABLES_ARE_ERRORS) != 0;
    // Only bits in this mask are taken from the chunk; the others keep their earlier value. With
    // KeptFlags 0x1000000 and flags 0x800002, version 4 gives 0x1000002 and version 5 gives
    // 0x1800002.
    uint32_t read = OPTION_KEPT_FLAGS & ~(0x800000u | 0x1000000u | 0x2000000u);
    if (formatVersion >= KEPT_HIGH_BIT_VERSION)
        read |= 0x800000;
    GameOptions.KeptFlags = (GameOptions.KeptFlags & ~read) | (flags & read);

    GameOptions.Scale = body.I32(16);
    GameOptions.WindowColour = body.I32(20);
    GameOptions.ColourDepth = body.I32(24);
    GameOptions.Resolution = body.I32(28);
    GameOptions.Frequency = body.I32(32);
    GameOptions.KeptValue36 = body.I32(36);
    GameOptions.KeptValue40 = body.I32(40);
    StoreText(&GameOptions.KeptText, body.String(NEW_KEPT_TEXT));
    // Only 0 or 1 is stored, so the default 255 still shows that no chunk was read.
    GameOptions.KeptValue56 = body.I32(56) != 0 ? 1 : 0;
}

void ReadOldLayout(GameDataReader& body, int32_t formatVersion)
{
    size_t rows = sizeof OLD_LAYOUT / sizeof OLD_LAYOUT[0];
    // Bit 0x800000 then keeps its earlier value, as in the new layout.
    if (formatVersion < KEPT_HIGH_BIT_VERSION)
        rows--; // the word at offset 136
    for (size_t row = 0; row < rows; row++) {
        size_t at = row * 4;
        int32_t value = body.I32(at);
        bool on = value != 0;
        switch (OLD_LAYOUT[row]) {
        case OLD_FULLSCREEN:
            GameOptions.FullScreen = on;
            break;
        case OLD_NEW_AUDIO:
            GameOptions.NewAudio = on;
            break;
        case OLD_SHOW_CURSOR:
            GameOptions.ShowCursor = on;
            break;
        case OLD_SCALE:
            GameOptions.Scale = value;
            break;
        case OLD_WINDOW_COLOUR:
            GameOptions.WindowColour = value;
            break;
        case OLD_CHANGE_DISPLAY_MODE:
            GameOptions.ChangeDisplayMode = on;
            break;
        case OLD_COLOUR_DEPTH:
            GameOptions.ColourDepth = value;
            break;
        case OLD_RESOLUTION:
            GameOptions.Resolution = value;
            break;
        case OLD_FREQUENCY:
            GameOptions.Frequency = value;
            break;
        case OLD_KEPT_36:
            GameOptions.KeptValue36 = value;
            break;
        case OLD_ALT_ENTER:
            GameOptions.AltEnterFullScreen = on;
            break;
        case OLD_KEPT_40:
            GameOptions.KeptValue40 = value;
            break;
        case OLD_FREEZE:
            GameOptions.FreezeWhenInactive = on;
            break;
        case OLD_RESERVED:
            break;
        case OLD_KEPT_TEXT_ROW:
            StoreText(&GameOptions.KeptText, body.String(at));
            break;
        case OLD_KEPT_56:
            GameOptions.KeptValue56 = on ? 1 : 0;
            break;
        case OLD_ALL_ERRORS_FATAL:
            GameOptions.AllErrorsFatal = on;
            break;
        case OLD_UNSET_VARIABLES:
            GameOptions.UnsetVariablesAreErrors = on;
            break;
        default:
            // The remaining rows hold the flag bit itself, so a new kept flag needs a row but no
            // case.
            SetKept(static_cast<uint32_t>(OLD_LAYOUT[row]), on);
            break;
        }
    }
    // The old layout has no words for these two bits, so they are cleared, whereas ReadNewLayout
    // leaves them alone.
    SetKept(0x1000000, false);
    SetKept(0x2000000, false);
}

void ReadConstants(GameDataReader& body, size_t countAt)
{
    // TextsValid has already found room for this many constants in the body.
    auto count = static_cast<int32_t>(body.U32(countAt));
    // Shrinking frees the dropped texts; growing adds empty slots.
    for (int32_t i = count; i < GameOptions.ConstantCount; i++) {
        // The arrays are not made smaller, so dropped slots must be null, not dangling, if a later
        // load uses them again.
        StoreText(&GameOptions.ConstantNames[i], nullptr);
        StoreText(&GameOptions.ConstantValues[i], nullptr);
    }
    size_t size = sizeof(char*) * static_cast<size_t>(count);
    if (count > GameOptions.ConstantCount) {
        MEM_REALLOC_REF(GameOptions.ConstantNames, size);
        MEM_REALLOC_REF(GameOptions.ConstantValues, size);
    }
    GameOptions.ConstantCount = count;

    for (int32_t i = 0; i < count; i++) {
        size_t at = countAt + 4 + 8 * static_cast<size_t>(i);
        // StoreText looks at the slot's old pointer, so each slot must hold null or an owned block
        // by now.
        StoreText(&GameOptions.ConstantNames[i], body.String(at));
        StoreText(&GameOptions.ConstantValues[i], body.String(at + 4));
        const char* name = GameOptions.ConstantNames[i];
        const char* value = GameOptions.ConstantValues[i] != nullptr ? GameOptions.ConstantValues[i] : "";
        // If a name occurs twice, the last one counts; if it is absent, the number stays as it
        // was. A value of "2.5" gives 2.
        if (name != nullptr && std::strcmp(name, "VersionMajor") == 0)
            GameOptions.VersionMajor = std::atoi(value);
        if (name != nullptr && std::strcmp(name, "VersionMinor") == 0)
            GameOptions.VersionMinor = std::atoi(value);
    }
}

bool AllErrorsFatal()
{
    return GameOptions.AllErrorsFatal;
}

} // namespace

void Option_InstallHooks()
{
    // The hook is a function, not a copied value, so a later load takes effect without installing
    // it again.
    RuntimeHooks.allErrorsFatal = AllErrorsFatal;
}

void Option_Init()
{
    Option_InstallHooks();
    GameOptions.FullScreen = false;
    GameOptions.ShowCursor = true;
    GameOptions.Scale = 100;
    GameOptions.WindowColour = 0xFFFFFF;
    GameOptions.ChangeDisplayMode = false;
    GameOptions.ColourDepth = 0;
    GameOptions.Resolution = 0;
    GameOptions.Frequency = 0;
    GameOptions.AltEnterFullScreen = true;
    GameOptions.FreezeWhenInactive = false;
    GameOptions.ShowErrors = true;
    RunSettings.ShowErrors = true;
    GameOptions.AllErrorsFatal = false;
    GameOptions.UnsetVariablesAreErrors = false;
    // With KeptFlags 0x800002 before, the result is 0x857C00: bit 0x2 is dropped, 0x800000
    // survives and the defaults 0x57C00 are added.
    GameOptions.KeptFlags = OPTION_KEPT_DEFAULTS | (GameOptions.KeptFlags & OPTION_KEPT_NOT_RESET);
    GameOptions.KeptValue36 = 0;
    GameOptions.KeptValue40 = 0;
    GameOptions.KeptValue56 = 255;
    FreeConstants();
    GameOptions.VersionMajor = 0;
    GameOptions.VersionMinor = 0;
}

OptionLoadResult Option_Load(const GameDataView& data, uint32_t offset, uint32_t length, int32_t formatVersion)
{
    GameDataReader body(data, offset, length);
    bool newLayout = body.I32(0) < 0;
    if (body.Failed())
        return OPTION_MALFORMED;
    // A body too short for the version word is not refused here; the size check below reports it
    // as malformed.
    if (newLayout && body.Covers(4, 4) && body.I32(4) != 2)
        return OPTION_REFUSED;

    // Everything is checked before anything is read, so a damaged chunk
    // leaves the options at their defaults rather than half-read.
    size_t fixedSize = newLayout ? NEW_FIXED_SIZE : OLD_FIXED_SIZE;
    size_t countAt = newLayout ? NEW_CONSTANT_COUNT : OLD_CONSTANT_COUNT;
    if (!body.Covers(0, fixedSize) || !TextsValid(body, newLayout ? NEW_KEPT_TEXT : OLD_KEPT_TEXT, countAt))
        return OPTION_MALFORMED;

    if (newLayout)
        ReadNewLayout(body, formatVersion);
    else
        ReadOldLayout(body, formatVersion);
    // Must follow the readers, since both set FullScreen from the chunk.
    if (RunSettings.InAWindow)
        GameOptions.FullScreen = false;
    ReadConstants(body, countAt);
    return OPTION_LOADED;
}

// Option_Init frees the constants but not KeptText, so shutdown needs this call. The pointers are
// nulled, so a later load can store texts again.
void Option_Free()
{
    FreeConstants();
    FreeMemory(GameOptions.KeptText);
    GameOptions.KeptText = nullptr;
}
