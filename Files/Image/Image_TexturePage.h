// Texture-page entries (TPE): where a frame's image lies on a texture page.
// The game data's entries are read in place in the private copy of the
// data (22 bytes each, eleven little-endian 16-bit fields, at any byte
// offset); sprites and backgrounds made at run time build their own.
//
// Scripts never hold an entry's address: they hold a handle of kind
// HANDLE_TEXTURE_PAGE_ENTRY (Platform/HandleTable.h), handed out once per
// entry by TPE_Handle and resolved by TPE_FromHandle.
#pragma once

#include "Platform/HandleTable.h"

#include <cstdint>

struct TPE
{
    /// The fields in record order.
    enum Field : int
    {
        X = 0,        // source rectangle on the page
        Y,            //
        W,            //
        H,            //
        X_OFFSET,     // the drawn region inside the full frame
        Y_OFFSET,     //
        CROP_WIDTH,   // drawn width and height (0 may occur)
        CROP_HEIGHT,  //
        BOUND_WIDTH,  // the full frame
        BOUND_HEIGHT, //
        TEXTURE,      // texture-table id of the page (page index in the file)
        FIELD_COUNT,
    };

    uint8_t bytes[2 * FIELD_COUNT];

    int16_t Get(Field field) const
    {
        const uint8_t* at = bytes + 2 * field;
        return static_cast<int16_t>(static_cast<uint16_t>(at[0] | (at[1] << 8)));
    }
    void Set(Field field, int32_t value)
    {
        uint8_t* at = bytes + 2 * field;
        at[0] = static_cast<uint8_t>(value & 0xFF);
        at[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
    }
};
static_assert(sizeof(TPE) == 22 && alignof(TPE) == 1, "a TPE is read in place at any offset");

/// The entry at a byte address (of the game data or a block of its own).
inline TPE* TPE_At(uint8_t* address)
{
    return reinterpret_cast<TPE*>(address);
}

/// The script handle of an entry: made on first use and kept until the
/// entry's owner releases it. HANDLE_NULL for no entry.
ScriptHandle TPE_Handle(TPE* entry);
/// The entry of a live handle of this kind, null for anything else.
TPE* TPE_FromHandle(int64_t handle);
/// Releases the handle of an entry that goes away (nothing when it has none).
void TPE_ReleaseHandle(TPE* entry);
/// Releases the handles of every entry (the game data goes away).
void TPE_ReleaseAllHandles();
