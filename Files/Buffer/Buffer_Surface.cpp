// The buffer's side of the copies between a buffer and a surface's pixels
// (4 bytes a pixel): placing rows of pixels in the buffer and finding the
// bytes of a surface in it. The renderer's side is Buffer_GetSurface and
// Buffer_SetSurface (Files/Graphics/Graphics_BufferSurface.h).
#include "Files/Buffer/Buffer_Class.h"

#include <cstring>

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
