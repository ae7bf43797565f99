#include "GfxTestSupport.h"

#include <string>

namespace gfxtest {

void SetRoomProjection(CGfxDevice& device, int width, int height)
{
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // The orthographic projection with y growing downwards, then the
    // engine's half-pixel correction of the fourth row.
    const float projection[16] = {
        2.0f / w,
        0.0f,
        0.0f,
        0.0f,
        0.0f,
        -2.0f / h,
        0.0f,
        0.0f,
        0.0f,
        0.0f,
        1.0f,
        0.0f,
        static_cast<float>(-1.0 - 1.0 / width),
        static_cast<float>(1.0 + 1.0 / height),
        0.0f,
        1.0f,
    };
    const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    device.SetTransform(GFX_TS_WORLD, identity);
    device.SetTransform(GFX_TS_VIEW, identity);
    device.SetTransform(GFX_TS_PROJECTION, projection);
}

void DeviceTest::SetUp()
{
    MakeDevice(32, 32);
}

void DeviceTest::TearDown()
{
    device.reset();
    context.reset();
}

void DeviceTest::MakeDevice(int w, int h, int samples)
{
    device.reset();
    context.reset();
    std::string error;
    context = Gfx_CreateHeadlessContext(&error);
    ASSERT_TRUE(context) << error;
    GfxPresentParams params;
    params.backBufferWidth = w;
    params.backBufferHeight = h;
    params.multiSampleType = samples;
    ASSERT_EQ(CGfxDevice::Create(context.get(), params, device), GFX_OK);
    width = w;
    height = h;
    device->SetRenderState(GFX_RS_LIGHTING, 0);
    device->SetRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE);
    device->SetRenderState(GFX_RS_ZENABLE, 0);
    SetRoomProjection(*device, w, h);
}

std::vector<uint32_t> DeviceTest::ReadAll(GfxSurface* surface)
{
    const GfxSurfaceDesc desc = CGfxDevice::Describe(surface);
    std::vector<uint32_t> pixels(static_cast<size_t>(desc.width) * desc.height, 0xDEADBEEF);
    EXPECT_EQ(device->ReadSurface(surface, {0, 0, desc.width, desc.height}, pixels.data(), desc.width * 4), GFX_OK);
    return pixels;
}

uint32_t DeviceTest::Pixel(int x, int y)
{
    uint32_t pixel = 0xDEADBEEF;
    EXPECT_EQ(device->ReadSurface(device->GetBackBuffer().get(), {x, y, x + 1, y + 1}, &pixel, 4), GFX_OK);
    return pixel;
}

void DeviceTest::FillRect(float x1, float y1, float x2, float y2, uint32_t colour)
{
    const VertexPosColour v[6] = {{x1, y1, 0, colour}, {x2, y1, 0, colour}, {x2, y2, 0, colour},
                                  {x2, y2, 0, colour}, {x1, y2, 0, colour}, {x1, y1, 0, colour}};
    device->SetFVF(GFX_FVF_POS_COLOUR);
    ASSERT_EQ(device->DrawPrimitiveUP(GFX_PT_TRIANGLELIST, 2, v, sizeof(VertexPosColour)), GFX_OK);
}

void DeviceTest::TexturedQuad(float x1, float y1, float x2, float y2, uint32_t colour)
{
    const VertexPosColourUV v[4] = {
        {x1, y1, 0, colour, 0, 0}, {x2, y1, 0, colour, 1, 0}, {x1, y2, 0, colour, 0, 1}, {x2, y2, 0, colour, 1, 1}};
    device->SetFVF(GFX_FVF_POS_COLOUR_UV);
    ASSERT_EQ(device->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, v, sizeof(VertexPosColourUV)), GFX_OK);
}

} // namespace gfxtest
