// Copies between a buffer and a surface's pixels (4 bytes a pixel, in the
// byte order of the renderer's read-back: blue, green, red, alpha), for
// buffer_get_surface and buffer_set_surface. The buffer places and finds
// the bytes (IBuffer::PutSurfaceRows, IBuffer::SurfaceBytes); the renderer
// reads and writes the surface's texture.
#pragma once

#include <cstdint>

class IBuffer;

/// Whether a surface exists, asked by buffer_get_surface and
/// buffer_set_surface before they report "surface does not exist": the
/// renderer's surface table, replaceable so the built-ins can be checked
/// without a graphics device.
extern bool (*Buffer_SurfaceExists)(int32_t surface);

/// Writes a surface's pixels (4 bytes each) into `buffer` row by row from
/// `offset`, rows `rowGap` bytes apart, when every row fits. `mode` is not
/// used. An unknown surface does nothing.
void Buffer_GetSurface(IBuffer& buffer, int32_t surface, int32_t mode, int32_t offset, int32_t rowGap);

/// Writes 4 × width × height bytes of `buffer` from `offset` into a
/// surface, when the buffer holds them. `rowGap` is not used.
void Buffer_SetSurface(IBuffer& buffer, int32_t surface, int32_t offset, int32_t rowGap);
