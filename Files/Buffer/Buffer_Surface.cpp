// Copies between a buffer and a surface's pixels (4 bytes a pixel, in the
// byte order of the renderer's read-back: blue, green, red, alpha).
#include "Files/Buffer/Buffer_Class.h"
#include "Files/Graphics/Texture_Table.h"
#include "Files/Graphics_API/Graphics_Surface.h"
#include "Platform/MemoryManager.h"

#include <cstring>
#include <vector>

void IBuffer::GetSurface(int32_t surface, int32_t mode, int32_t offset, int32_t rowGap)
{
    // The mode is not used.
    (void)mode;
    if (!Surface_Exists(surface))
        return;
    const int32_t width = Surface_GetWidth(surface), height = Surface_GetHeight(surface);
    if (width <= 0 || height <= 0 || offset < 0 || rowGap < 0)
        return;
    const int64_t end = offset + height * (4 * static_cast<int64_t>(width) + rowGap) - rowGap;
    if (end > m_size)
        return;
    uint32_t* pixels = GR_D3D_ReadTexture(GR_Texture_GetRecord(Surface_GetTexture(surface)), 0, 0, width, height);
    if (pixels == nullptr)
        return;
    PutSurfaceRows(reinterpret_cast<const uint8_t*>(pixels), width, height, offset, rowGap);
    FreeMemory(pixels);
}

void IBuffer::SetSurface(int32_t surface, int32_t offset, int32_t rowGap)
{
    // The row gap is not used: the bytes go in as one block of rows.
    (void)rowGap;
    if (!Surface_Exists(surface))
        return;
    const int32_t width = Surface_GetWidth(surface), height = Surface_GetHeight(surface);
    const uint8_t* bytes = SurfaceBytes(width, height, offset);
    if (bytes == nullptr)
        return;
    // Copied out: the buffer's bytes need not be aligned for pixels.
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    std::memcpy(pixels.data(), bytes, pixels.size() * 4);
    GR_D3D_WriteTexture(pixels.data(), GR_Texture_GetRecord(Surface_GetTexture(surface)), 0, 0, width, height);
}

bool IBuffer::PutSurfaceRows(const uint8_t* pixels, int32_t width, int32_t height, int32_t offset, int32_t rowGap)
{
    // A negative offset or gap could place rows before the data; we refuse
    // them rather than write outside the buffer.
    if (pixels == nullptr || width <= 0 || height <= 0 || offset < 0 || rowGap < 0)
        return false;
    int64_t rowBytes = 4 * static_cast<int64_t>(width);
    int64_t end = offset + height * (rowBytes + rowGap) - rowGap;
    if (end > m_size)
        return false;
    for (int64_t row = 0; row < height; row++)
        std::memcpy(m_data + offset + row * (rowBytes + rowGap), pixels + row * rowBytes,
                    static_cast<size_t>(rowBytes));
    CoverWritten(end);
    return true;
}

const uint8_t* IBuffer::SurfaceBytes(int32_t width, int32_t height, int32_t offset) const
{
    if (width <= 0 || height <= 0 || offset < 0)
        return nullptr;
    if (offset + 4 * static_cast<int64_t>(width) * height > m_size)
        return nullptr;
    return m_data + offset;
}
