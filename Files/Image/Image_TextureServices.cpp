/*
 * Gives the texture record working defaults that report failure or do nothing, so resources can
 * call through its pointers before a drawing layer fills them.
 */
#include "Files/Image/Image_TextureServices.h"

TextureServicesRecord TextureServices;

int32_t NullTexture_CreateFromBitmap(const CBitmap32*)
{
    return -1;
}

int32_t NullTexture_CreateFromBits(int32_t, int32_t, const uint8_t*, uint32_t)
{
    return -1;
}

void NullTexture_Nothing(int32_t) {}

TextureEntry* NullTexture_InUse(int32_t)
{
    return nullptr;
}

CTexture* NullTexture_GetRecord(int32_t)
{
    return nullptr;
}

bool NullTexture_ReadBitmap(const TPE&, CBitmap32*)
{
    return false;
}
