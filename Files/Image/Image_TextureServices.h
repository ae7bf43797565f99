// What the game's resources ask of the renderer's texture table: their
// images become textures there, and a texture-page entry's texture is
// looked up there. The drawing layer fills the record; without it no
// texture is made and none is found.
#pragma once

#include "Files/Image/Image_TexturePage.h"

#include <cstdint>

class CBitmap32;
struct CTexture;

/// One slot of the texture table.
struct TextureEntry
{
    CTexture* record = nullptr; // none when creation failed or after a free
    int16_t imageWidth = 0;     // the picture's size, not the texture's
    int16_t imageHeight = 0;    //
    float texelWidth = 0.0f;    // 1 / the texture's width (when filled)
    float texelHeight = 0.0f;   // 1 / the texture's height
    uint8_t inUse = 0;          // 1 while the slot is taken
};

/// No renderer: no texture is made, -1.
int32_t NullTexture_CreateFromBitmap(const CBitmap32* bitmap);
/// No renderer: no texture is made, -1.
int32_t NullTexture_CreateFromBits(int32_t width, int32_t height, const uint8_t* data, uint32_t byteCount);
/// No renderer: there is nothing to free or to preload.
void NullTexture_Nothing(int32_t id);
/// No renderer: no slot is in use.
TextureEntry* NullTexture_InUse(int32_t id);
/// No renderer: no record.
CTexture* NullTexture_GetRecord(int32_t id);
/// No renderer: no page to read, false.
bool NullTexture_ReadBitmap(const TPE& entry, CBitmap32* bitmap);

/// The texture table's routines the resources call (GR_Texture_*).
struct TextureServicesRecord
{
    /// From a bitmap's 32-bit pixels; the id, or -1.
    int32_t (*createFromBitmap)(const CBitmap32* bitmap) = NullTexture_CreateFromBitmap;
    /// From 32-bit pixels (byteCount = width x height x 4) or encoded image
    /// data; the id, or -1.
    int32_t (*createFromBits)(int32_t width, int32_t height, const uint8_t* data,
                              uint32_t byteCount) = NullTexture_CreateFromBits;
    /// Frees an in-use slot's record and marks the slot free.
    void (*free)(int32_t id) = NullTexture_Nothing;
    /// Makes the texture ready before its first draw.
    void (*preload)(int32_t id) = NullTexture_Nothing;
    /// The slot of an id whose slot is taken, else null.
    TextureEntry* (*inUse)(int32_t id) = NullTexture_InUse;
    /// The record of an in-use slot, else null.
    CTexture* (*getRecord)(int32_t id) = NullTexture_GetRecord;
    /// A page entry's image read back from its texture into a bitmap of the
    /// entry's bounding size (TPE_ReadBitmap); false when it cannot be read.
    bool (*readBitmap)(const TPE& entry, CBitmap32* bitmap) = NullTexture_ReadBitmap;
};
extern TextureServicesRecord TextureServices;
