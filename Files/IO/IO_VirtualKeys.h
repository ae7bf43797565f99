// On-screen virtual keys: rectangles in GUI coordinates that act as a
// keyboard key or a mouse button of device 0 while a touch point (the left
// mouse button) lies inside them.
//
// The table has 128 entries, made by IO_Init. Keys come from the options
// file's [IO_VIRTUAL_BUTTONS] section and from the virtual_key_* built-ins;
// every room end forgets them. Each step with live input hit-tests the
// frame's touch points against them (only entries 0..31 can be hit: the
// hits of a step are one 32-bit mask); each frame draws the shown ones as
// white rectangles over the game. Main thread only.
#pragma once

#include <cstdint>

class IBuffer;
class IniFile;

/// Bits of VirtualKey::flags.
enum : uint16_t
{
    VIRTUAL_KEY_IN_USE = 0x1, // takes part in hit tests
    VIRTUAL_KEY_SHOWN = 0x2,  // drawn
};

/// Entries of the table.
constexpr int32_t VIRTUAL_KEY_TABLE_SIZE = 128;
/// The first word of the saved-game block.
constexpr int32_t VIRTUAL_KEY_BLOCK_MARK = 851;

/// One on-screen key. Corners are in GUI coordinates; x2 and y2 are
/// exclusive (x1 + w, y1 + h).
struct VirtualKey
{
    uint16_t flags = 0; // 0: free
    uint16_t index = 0; // position in the table; a script's handle is index + 1
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int32_t w = 0, h = 0;
    int32_t u = 0, v = 0; // a texture position, kept but not drawn with
    int32_t key = 0;      // the key code it presses, 0 for a mouse button
    int32_t button = 0;   // button 1..3 of device 0, when key is 0
};

/// Makes the table (LiveInput.virtualKeys, 128 entries, zero-filled, each
/// entry's index its position); one made before is freed first.
void IO_AllocateVirtualKeys();
/// Frees the table and the options file's texture name.
void IO_FreeVirtualKeys();

/// The first free entry, or null when all are taken (or there is no table).
VirtualKey* IO_FindFreeVirtualKey();

/// Sets a key's rectangle: its corner, size and far corner, the far corner
/// held to the 32-bit range however large the corner and size.
void IO_PlaceVirtualKey(VirtualKey* key, int32_t x, int32_t y, int32_t width, int32_t height);
/// The entry at `index`, or null outside the table.
VirtualKey* IO_GetVirtualKey(int32_t index);
/// Frees entry `index` (0-based); nothing outside the table.
void IO_DeleteVirtualKey(int32_t index);
/// Frees every entry (run when a room ends).
void IO_ClearVirtualKeys();

/// Adds the buttons of the options file's [IO_VIRTUAL_BUTTONS] section:
/// "NUM_BUTTONS" of them, each from section "IO_BUTTON_<i>" ("X", "Y", "W",
/// "H", "U", "V", "KEY", "BUTTON"), in use and hidden. A button that finds
/// no free entry is skipped. "TEXTURE" is kept (IO_VirtualKeysTexture).
void IO_ReadVirtualKeysIni(const IniFile& ini);
/// The options file's "TEXTURE" text ("" when none was read).
const char* IO_VirtualKeysTexture();

/// The key code of a "KEY" text of the options file: a "VK_" name gives
/// that constant's value (0 when unknown), "MB_" or a leading blank 0,
/// anything else its first character's code; null gives 0.
int32_t IO_VirtualKeyCodeOf(const char* text);
/// The button of a "BUTTON" text: an "MB_" name gives the constant's
/// value, anything else 0.
int32_t IO_VirtualButtonOf(const char* text);

/// The step's hit test (live input only): the touch points of the frame
/// against the keys in use, pressed in the first step a touch covers a key,
/// held in the steps after, released in the step after it leaves. Flags
/// are only ever added to the live state.
void IO_UpdateVirtualKeys();
/// Draws the shown keys, scaled from GUI to window coordinates inside the
/// letterbox, as opaque white untextured rectangles.
void IO_DrawVirtualKeys();

/// Writes the saved-game block: s32 851, s32 entry count, then per entry
/// s16 flags, s16 index and ten s32 (x1, y1, x2, y2, w, h, u, v, key,
/// button).
void IO_SaveVirtualKeys(IBuffer* buffer);
/// Reads the block back. False, with the table unchanged, when the mark is
/// not 851, the count lies outside 0..128, or the buffer ends before the
/// last entry.
bool IO_LoadVirtualKeys(IBuffer* buffer);
