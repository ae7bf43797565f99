// The texture table: scripts and resources never hold a texture record,
// they hold a texture id, the index of a slot here. Slots are handed out
// and reused (a freed slot keeps its entry for the next creation); a slot
// whose texture could not be made is still in use, with no record.
//
// A texture argument from a script is one of: a texture id (0 up to the
// table's count - 1), -1 for none, or a texture-page entry handle, which
// names the texture of the entry's page (GR_Texture_Resolve).
#pragma once

#include "Files/Image/Image_TexturePage.h"
#include "Files/Image/Image_TextureServices.h" // TextureEntry

#include <cstdint>

class CBitmap32;
struct CTexture;

/// Frees every slot (with its record) and the table; count 0.
void GR_Texture_ResetTable();
/// Number of slots (used or free).
int32_t GR_Texture_Count();
/// The slot of an id inside the table (used or free), else null.
TextureEntry* GR_Texture_Entry(int32_t id);
/// The slot of an id whose slot is taken, else null.
TextureEntry* GR_Texture_InUse(int32_t id);

/// A new texture of one level in format A8R8G8B8 (a render target when
/// asked); its id.
int32_t GR_Texture_Create(int32_t width, int32_t height, bool renderTarget);
/// A slot for an existing record (a font's glyph page).
int32_t GR_Texture_AddRecord(CTexture* record, int32_t width, int32_t height);
/// From 32-bit pixels (0xAARRGGBB words) when byteCount = width x height
/// x 4, else from encoded image data.
int32_t GR_Texture_CreateFromBits(int32_t width, int32_t height, const uint8_t* data, uint32_t byteCount);
/// From a bitmap's 32-bit pixels; -1 (no slot) for no bitmap or an
/// invalid one.
int32_t GR_Texture_CreateFromBitmap(const CBitmap32* bitmap);
/// White pixels whose alpha is the map's byte (rows of width bytes); -1
/// (and no slot kept) when the upload fails.
int32_t GR_Texture_CreateFromAlpha8(int32_t width, int32_t height, const uint8_t* alpha);
/// A texture page's encoded image (or "RAW " block) from the game data.
int32_t GR_Texture_Load(const uint8_t* data, uint32_t byteCount);
/// The texture-page loader installed for the TXTR reader.
int32_t GR_Texture_LoadPage(const uint8_t* image, uint32_t length, bool flag);

/// True for an id inside the table whose slot is in use.
bool GR_Texture_Exists(int32_t id);
/// The record of an in-use slot, else none.
CTexture* GR_Texture_GetRecord(int32_t id);
/// The used fraction of the texture's width (height); 1 for a bad id.
double GR_Texture_GetWidth(int32_t id);
double GR_Texture_GetHeight(int32_t id);
void GR_Texture_Preload(int32_t id);
void GR_Texture_SetPriority(int32_t id, int32_t priority);
/// Frees an in-use slot's record and marks the slot free.
void GR_Texture_Free(int32_t id);
/// draw_texture_flush: every record of the texture list.
void GR_Texture_FlushAll();
/// Frees every record and the table, then empties the surface map.
void GR_Texture_FreeAll();
void GR_Texture_Shutdown();

/// What a texture argument names.
struct TextureRef
{
    int32_t id = -1;      // the texture id, -1 for none
    TPE* entry = nullptr; // the entry of a handle
    bool valid = false;   // false: neither an id in use, -1, nor a live handle
};
/// Resolves a texture argument (see the header comment).
TextureRef GR_Texture_Resolve(int64_t value);

/// Reads an entry's image back from its page's texture into a bitmap of the
/// entry's bounding size: the source rectangle at its drawing offset, every
/// other pixel 0, alpha kept. False when the entry has no area or its
/// texture cannot be read.
[[nodiscard]] bool TPE_ReadBitmap(const TPE& entry, CBitmap32* bitmap);

/// The texture table's routines for the resources' record (TextureServices),
/// as the wiring fills it.
TextureServicesRecord Texture_Services();
