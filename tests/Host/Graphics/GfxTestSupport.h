// A headless device for the device layer's tests, and small drawing helpers.
#pragma once

#include "Host/Graphics/Gfx_Context.h"
#include "Host/Graphics/Gfx_Device.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace gfxtest {

// The device's vertex layouts (Gfx_Types.h).
using ::VertexPosColour;
using ::VertexPosColourUV;
using ::VertexPosNormalColourUV;

/// The engine's 2D projection of the rectangle (0, 0, width, height) onto a
/// target of that size, with its half-pixel correction: room x grows to the
/// right, y downwards, z passes through.
void SetRoomProjection(CGfxDevice& device, int width, int height);

/// A device on a headless context with a back buffer of the given size,
/// lighting and culling off, and the room projection for the back buffer.
class DeviceTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    void MakeDevice(int width, int height, int samples = 0);

    /// The pixels of a surface (A8R8G8B8), rows top first.
    std::vector<uint32_t> ReadAll(GfxSurface* surface);
    /// One pixel of the back buffer.
    uint32_t Pixel(int x, int y);
    /// Draws a filled rectangle as two triangles of one colour.
    void FillRect(float x1, float y1, float x2, float y2, uint32_t colour);
    /// Draws a textured quad with texture coordinates 0..1.
    void TexturedQuad(float x1, float y1, float x2, float y2, uint32_t colour);

    std::unique_ptr<IGfxContext> context;
    std::unique_ptr<CGfxDevice> device;
    int width = 0;
    int height = 0;
};

} // namespace gfxtest
