// Copies between a buffer and a surface's pixels (4 bytes a pixel).
//
// SEAM(renderer): surfaces are not part of the engine yet. GetSurface and
// SetSurface do what they do for a surface that does not exist (nothing);
// the renderer-independent halves, PutSurfaceRows and SurfaceBytes, are
// complete, so wiring them is: check the surface exists, take its width and
// height, read its texture back and hand it to PutSurfaceRows, or write the
// bytes SurfaceBytes gives into its texture.
#include "Files/Buffer/Buffer_Class.h"

#include <cstring>

void IBuffer::GetSurface(int32_t surface, int32_t mode, int32_t offset, int32_t rowGap)
{
    // The mode is not used.
    (void)surface;
    (void)mode;
    (void)offset;
    (void)rowGap;
}

void IBuffer::SetSurface(int32_t surface, int32_t offset, int32_t rowGap)
{
    // The row gap is not used: the bytes go in as one block of rows.
    (void)surface;
    (void)offset;
    (void)rowGap;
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
