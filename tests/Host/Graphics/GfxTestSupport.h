// A headless device for the device layer's tests, and small drawing helpers.
#pragma once

#include "Host/Graphics/Gfx_Context.h"
#include "Host/Graphics/Gfx_Device.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace gfxtest {

// The device's vertex layouts (Gfx_Types.h).
using ::VertexPosColour;
using ::VertexPosColourUV;
using ::VertexPosNormalColourUV;

/// Opaque colours as the device reads them back (0xAARRGGBB).
inline constexpr uint32_t RED = 0xFFFF0000;
inline constexpr uint32_t GREEN = 0xFF00FF00;
inline constexpr uint32_t BLUE = 0xFF0000FF;
inline constexpr uint32_t BLACK = 0xFF000000;

/// The engine's 2D projection of the rectangle (0, 0, width, height) onto a
/// target of that size, with its half-pixel correction: room x grows to the
/// right, y downwards, z passes through.
void SetRoomProjection(CGfxDevice& device, int width, int height);

/// A headless context that stands for a window: presenting draws into an
/// EGL pbuffer of the window's size (no display server), which the test
/// reads back. Counts the swaps.
class WindowLikeContext final : public IGfxContext
{
public:
    /// Null (with the reason in `error`) when EGL offers no pbuffer.
    static std::unique_ptr<WindowLikeContext> Create(int width, int height, std::string* error);
    ~WindowLikeContext() override;
    WindowLikeContext(const WindowLikeContext&) = delete;
    WindowLikeContext& operator=(const WindowLikeContext&) = delete;

    bool MakeCurrent() override;
    bool HasWindow() const override { return true; }
    void GetDrawableSize(int& w, int& h) const override
    {
        w = width;
        h = height;
    }
    void SwapBuffers() override { ++swaps; }
    void SetSwapInterval(int) override {}

    /// What the window shows (A8R8G8B8), rows top first.
    std::vector<uint32_t> ReadWindow();

    int width = 0;
    int height = 0;
    int swaps = 0;

private:
    WindowLikeContext() = default;
    void* m_display = nullptr;
    void* m_context = nullptr;
    void* m_surface = nullptr;
};

/// A device on a headless context with a back buffer of the given size,
/// lighting and culling off, and the room projection for the back buffer.
class DeviceTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    void MakeDevice(int width, int height, int samples = 0);
    /// The same on a context that stands for a window of its own size.
    void MakeDeviceWithWindow(int width, int height, int windowWidth, int windowHeight, int samples = 0);

    /// The pixels of a surface (A8R8G8B8), rows top first.
    std::vector<uint32_t> ReadAll(GfxSurface* surface);
    /// One pixel of the back buffer.
    uint32_t Pixel(int x, int y);
    /// Draws a filled rectangle as two triangles of one colour.
    void FillRect(float x1, float y1, float x2, float y2, uint32_t colour);
    /// Draws a textured quad with texture coordinates 0..1.
    void TexturedQuad(float x1, float y1, float x2, float y2, uint32_t colour);

    std::unique_ptr<IGfxContext> context;
    WindowLikeContext* window = nullptr; // the context, when it stands for a window
    std::unique_ptr<CGfxDevice> device;
    int width = 0;
    int height = 0;

private:
    void SetUpDevice(int width, int height, int samples);
};

} // namespace gfxtest
