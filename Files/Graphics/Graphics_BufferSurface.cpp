/*
 * Moves pixels between a surface's texture and a script buffer, one function per direction. Both
 * do nothing unless the surface exists, and both take the size from the surface. The renderer
 * transfers the texture and the buffer settles where the bytes lie. Reading checks the whole span
 * before it touches the texture; writing stops when the buffer answers null.
 */
#include "Files/Graphics/Graphics_BufferSurface.h"

#include "Files/Buffer/Buffer_Class.h"
#include "Files/Graphics_API/Graphics_Surface.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Platform/MemoryManager.h"

#include <cstring>
#include <vector>

bool (*Buffer_SurfaceExists)(int32_t surface) = Surface_Exists;

void Buffer_GetSurface(IBuffer& buffer, int32_t surface, int32_t mode, int32_t offset, int32_t rowGap)
{
    // The mode is not used.
    (void)mode;
    if (!Surface_Exists(surface))
        return;
    const int32_t width = Surface_GetWidth(surface), height = Surface_GetHeight(surface);
    if (width <= 0 || height <= 0 || offset < 0 || rowGap < 0)
        return;
    // One past the last byte written; the gap follows each row but the last. For 2 x 3 pixels,
    // offset 4 and gap 8: 4 + 3 * (8 + 8) - 8 = 44. Widening to 64 bits keeps large sizes from
    // wrapping.
    const int64_t end = offset + height * (4 * static_cast<int64_t>(width) + rowGap) - rowGap;
    if (end > buffer.GetSize())
        return;
    uint32_t* pixels = GR_D3D_ReadTexture(GR_Texture_GetRecord(Surface_GetTexture(surface)), 0, 0, width, height);
    if (pixels == nullptr)
        return;
    buffer.PutSurfaceRows(reinterpret_cast<const uint8_t*>(pixels), width, height, offset, rowGap);
    FreeMemory(pixels);
}

void Buffer_SetSurface(IBuffer& buffer, int32_t surface, int32_t offset, int32_t rowGap)
{
    // The row gap is not used: the bytes go in as one block of rows.
    (void)rowGap;
    if (!Surface_Exists(surface))
        return;
    const int32_t width = Surface_GetWidth(surface), height = Surface_GetHeight(surface);
    const uint8_t* bytes = buffer.SurfaceBytes(width, height, offset);
    if (bytes == nullptr)
        return;
    // Copied out: the buffer's bytes need not be aligned for pixels.
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    std::memcpy(pixels.data(), bytes, pixels.size() * 4);
    GR_D3D_WriteTexture(pixels.data(), GR_Texture_GetRecord(Surface_GetTexture(surface)), 0, 0, width, height);
}
