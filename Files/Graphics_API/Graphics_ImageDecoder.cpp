/*
 * Plugs Image_Decode into the texture loader as a callback: pixels go straight into the caller's
 * vector, and a failed decode returns false before info is written.
 */
#include "Files/Graphics_API/Graphics_ImageDecoder.h"

#include "Files/Graphics_API/Graphics_Texture.h"
#include "Files/Image/Image_Decode.h"

#include <cstdint>
#include <vector>

namespace {

bool TextureDecoder(const uint8_t* data, uint32_t size, std::vector<uint32_t>& pixels, TextureImageInfo& info)
{
    int32_t width = 0, height = 0;
    if (!Image_Decode(data, size, pixels, &width, &height))
        return false;
    info.width = width;
    info.height = height;
    // Fixed values, whatever the source image held.
    info.depth = 32;
    info.mipLevels = 1;
    info.format = TEXTURE_FORMAT_A8R8G8B8;
    return true;
}

} // namespace

void Image_InstallDecoder()
{
    GR_D3D_SetImageDecoder(TextureDecoder);
}
