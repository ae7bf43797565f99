/*
 * Gives the graphics tests a device that draws without a display server, and reads the results
 * back as pixels. A fixture first makes a context, either plain headless or a WindowLikeContext
 * whose pbuffer plays the window, and then SetUpDevice creates the device on it and sets the
 * states and projection the drawing helpers count on. The device works through a raw pointer to
 * the context, so it is always released first. ReadAll and Pixel read the device's surfaces, while
 * ReadWindow reads what was presented.
 */
#include "GfxTestSupport.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#undef GL_GLEXT_PROTOTYPES

#include <cstring>
#include <string>

namespace gfxtest {

std::unique_ptr<WindowLikeContext> WindowLikeContext::Create(int w, int h, std::string* error)
{
    // The device layer's own headless context opens the EGL display; the
    // same display is used here.
    auto probe = Gfx_CreateHeadlessContext(error);
    if (!probe)
        return nullptr;
    // This is the display of the context current on this thread, so it relies on the probe having
    // left its own current. The probe lives until Create returns, after the new context has been
    // made current.
    EGLDisplay display = eglGetCurrentDisplay();
    const EGLint configAttributes[] = {EGL_SURFACE_TYPE,
                                       EGL_PBUFFER_BIT,
                                       EGL_RENDERABLE_TYPE,
                                       EGL_OPENGL_BIT,
                                       EGL_RED_SIZE,
                                       8,
                                       EGL_GREEN_SIZE,
                                       8,
                                       EGL_BLUE_SIZE,
                                       8,
                                       EGL_ALPHA_SIZE,
                                       8,
                                       EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // eglChooseConfig can succeed with no match, so the count is tested as well.
    if (display == EGL_NO_DISPLAY || !eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1) {
        *error = "no EGL configuration with a pbuffer";
        return nullptr;
    }
    const EGLint contextAttributes[] = {
        EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    // EGL creates the context for the API bound to the thread. None is bound here, so OpenGL must
    // already be bound by this point.
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    const EGLint size[] = {EGL_WIDTH, w, EGL_HEIGHT, h, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display, config, size);
    if (context == EGL_NO_CONTEXT || surface == EGL_NO_SURFACE) {
        if (surface != EGL_NO_SURFACE)
            eglDestroySurface(display, surface);
        if (context != EGL_NO_CONTEXT)
            eglDestroyContext(display, context);
        *error = "EGL could not make a pbuffer context";
        return nullptr;
    }
    // The constructor is private, which rules out make_unique. Once the handles are stored, the
    // destructor frees them if MakeCurrent fails.
    std::unique_ptr<WindowLikeContext> result(new WindowLikeContext());
    result->width = w;
    result->height = h;
    result->m_display = display;
    result->m_context = context;
    result->m_surface = surface;
    if (!result->MakeCurrent()) {
        *error = "EGL could not make the pbuffer context current";
        return nullptr;
    }
    return result;
}

WindowLikeContext::~WindowLikeContext()
{
    // Unbinds only its own context, leaving another current one alone. The display is shared with
    // the device layer and is not terminated.
    if (eglGetCurrentContext() == m_context)
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (m_surface != nullptr)
        eglDestroySurface(m_display, m_surface);
    if (m_context != nullptr)
        eglDestroyContext(m_display, m_context);
}

bool WindowLikeContext::MakeCurrent()
{
    return eglMakeCurrent(m_display, m_surface, m_surface, m_context) == EGL_TRUE;
}

std::vector<uint32_t> WindowLikeContext::ReadWindow()
{
    // If the context cannot be made current, this fill value is returned, so a comparison with
    // expected pixels fails.
    std::vector<uint32_t> rows(static_cast<size_t>(width) * height, 0xDEADBEEF);
    if (!MakeCurrent())
        return rows;
    GLint readFramebuffer = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
    // Framebuffer 0 is the pbuffer. The device's own read binding is saved above and restored
    // after the read.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // The bytes arrive as B, G, R, A, which a little-endian uint32_t holds as 0xAARRGGBB: opaque
    // red reads as 0xFFFF0000.
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
    // GL's rows run bottom first.
    std::vector<uint32_t> pixels(rows.size());
    for (int y = 0; y < height; ++y) {
        std::memcpy(&pixels[static_cast<size_t>(y) * width], &rows[static_cast<size_t>(height - 1 - y) * width],
                    static_cast<size_t>(width) * 4);
    }
    return pixels;
}

// Vectors are rows, so the fourth row is the translation. For width 32, x = 0 maps to -1 - 1/32 =
// -1.03125 and x = 32 to 0.96875. A pixel spans 2/32 there, so the picture moves half a pixel
// left, and likewise up. Both sizes must be above zero.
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
    window = nullptr;
    context.reset();
}

// Can be called again in a test to replace the device. A failed ASSERT leaves only this function,
// so device stays null for the caller.
void DeviceTest::MakeDevice(int w, int h, int samples)
{
    device.reset();
    context.reset();
    window = nullptr;
    std::string error;
    context = Gfx_CreateHeadlessContext(&error);
    ASSERT_TRUE(context) << error;
    SetUpDevice(w, h, samples);
}

void DeviceTest::MakeDeviceWithWindow(int w, int h, int windowWidth, int windowHeight, int samples)
{
    device.reset();
    context.reset();
    window = nullptr;
    std::string error;
    std::unique_ptr<WindowLikeContext> made = WindowLikeContext::Create(windowWidth, windowHeight, &error);
    ASSERT_TRUE(made) << error;
    // Taken before the move; context owns the object and window only points to it.
    window = made.get();
    context = std::move(made);
    SetUpDevice(w, h, samples);
}

void DeviceTest::SetUpDevice(int w, int h, int samples)
{
    GfxPresentParams params;
    params.backBufferWidth = w;
    params.backBufferHeight = h;
    params.multiSampleType = samples;
    ASSERT_EQ(CGfxDevice::Create(context.get(), params, device), GFX_OK);
    width = w;
    height = h;
    // Vertex colours pass unlit, winding does not matter, and later draws cover earlier ones
    // whatever their z.
    device->SetRenderState(GFX_RS_LIGHTING, 0);
    device->SetRenderState(GFX_RS_CULLMODE, GFX_CULL_NONE);
    device->SetRenderState(GFX_RS_ZENABLE, 0);
    SetRoomProjection(*device, w, h);
}

std::vector<uint32_t> DeviceTest::ReadAll(GfxSurface* surface)
{
    const GfxSurfaceDesc desc = CGfxDevice::Describe(surface);
    std::vector<uint32_t> pixels(static_cast<size_t>(desc.width) * desc.height, 0xDEADBEEF);
    // Rows are packed without gaps, hence a pitch of four bytes per pixel.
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
    // Strip order: the triangles are corners 0, 1, 2 and 1, 2, 3. No texture is set here, so the
    // test must bind one first.
    const VertexPosColourUV v[4] = {
        {x1, y1, 0, colour, 0, 0}, {x2, y1, 0, colour, 1, 0}, {x1, y2, 0, colour, 0, 1}, {x2, y2, 0, colour, 1, 1}};
    device->SetFVF(GFX_FVF_POS_COLOUR_UV);
    ASSERT_EQ(device->DrawPrimitiveUP(GFX_PT_TRIANGLESTRIP, 2, v, sizeof(VertexPosColourUV)), GFX_OK);
}

} // namespace gfxtest
