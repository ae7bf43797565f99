// The headless OpenGL context: EGL on Mesa's surfaceless platform, so no
// display server is needed. Rendering always goes into the device's own
// framebuffers, so the context needs no surface of its own; where the
// driver insists on one we fall back to a 1x1 pbuffer on the default
// display.
#include "Host/Graphics/Gfx_Context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstring>

namespace {

// One EGL display serves every context of the process. It is initialised
// on first use and kept: terminating it would destroy the contexts of any
// other device still alive.
EGLDisplay g_display = EGL_NO_DISPLAY;
// Set by OpenDisplay when the display cannot make a context current without a surface; each new
// context then gets its own pbuffer.
bool g_needsSurface = false;
// Stays null when the display supports both contexts without a configuration and contexts without
// a surface; eglCreateContext then receives null as "no configuration".
EGLConfig g_config = nullptr;

// Looks for `name` as a whole word in a space-separated list. For "EGL_a" in "EGL_ab EGL_a" the
// hit at 0 is followed by 'b' and rejected, the search resumes at 5, and the hit at 7 ends the
// list and counts. A plain strstr would accept the longer name.
bool HasExtension(const char* list, const char* name)
{
    // eglQueryString answers null when the query fails, which counts as no extensions.
    if (list == nullptr)
        return false;
    const size_t length = std::strlen(name);
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += length) {
        if ((p == list || p[-1] == ' ') && (p[length] == ' ' || p[length] == '\0'))
            return true;
    }
    return false;
}

EGLDisplay OpenSurfacelessDisplay()
{
    // Asking without a display lists the client extensions, which tell what platforms can be
    // opened before a display exists.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!HasExtension(clientExtensions, "EGL_MESA_platform_surfaceless"))
        return EGL_NO_DISPLAY;
    // An extension function need not be exported by the EGL library, so its address is fetched at
    // run time.
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr)
        return EGL_NO_DISPLAY;
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

bool OpenDisplay(std::string* error)
{
    // A set g_display also means that g_config and g_needsSurface are ready.
    if (g_display != EGL_NO_DISPLAY)
        return true;

    EGLDisplay display = OpenSurfacelessDisplay();
    EGLint major = 0, minor = 0;
    // The default display is tried both when the surfaceless platform is missing and when it fails
    // to initialise.
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
        display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
        if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor)) {
            if (error)
                *error = "no EGL display could be initialised";
            return false;
        }
    }
    // EGL creates contexts for the API that is bound, and that is OpenGL ES until another one is
    // chosen.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        if (error)
            *error = "EGL does not offer desktop OpenGL";
        return false;
    }

    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    const bool configless = HasExtension(extensions, "EGL_KHR_no_config_context") ||
                            HasExtension(extensions, "EGL_MESA_configless_context");
    const bool surfaceless = HasExtension(extensions, "EGL_KHR_surfaceless_context");
    g_needsSurface = !surfaceless;
    // A configuration is needed for two separate reasons: to create the context when the display
    // insists on one, and to create the pbuffer. Hence the pbuffer bit in the request.
    if (!configless || g_needsSurface) {
        const EGLint attributes[] = {EGL_SURFACE_TYPE,
                                     EGL_PBUFFER_BIT,
                                     EGL_RENDERABLE_TYPE,
                                     EGL_OPENGL_BIT,
                                     EGL_RED_SIZE,
                                     8,
                                     EGL_GREEN_SIZE,
                                     8,
                                     EGL_BLUE_SIZE,
                                     8,
                                     EGL_NONE};
        EGLint count = 0;
        // The call can succeed with no match, so the count is checked too.
        if (!eglChooseConfig(display, attributes, &g_config, 1, &count) || count < 1) {
            if (error)
                *error = "no EGL configuration for desktop OpenGL";
            return false;
        }
    }
    // Stored last, so a failure in an earlier step leaves g_display unset and the next call tries
    // again.
    g_display = display;
    return true;
}

// Owns a context and its optional pbuffer, and destroys both on the shared display, which stays
// open.
class CEglContext final : public IGfxContext
{
public:
    CEglContext(EGLContext context, EGLSurface surface) : m_context(context), m_surface(surface) {}
    ~CEglContext() override
    {
        // EGL puts off destroying a context that is still current, so it is released from this
        // thread first.
        if (eglGetCurrentContext() == m_context) {
            eglMakeCurrent(g_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        }
        if (m_surface != EGL_NO_SURFACE)
            eglDestroySurface(g_display, m_surface);
        eglDestroyContext(g_display, m_context);
    }

    // Without a pbuffer m_surface is EGL_NO_SURFACE, which EGL_KHR_surfaceless_context allows
    // here.
    bool MakeCurrent() override { return eglMakeCurrent(g_display, m_surface, m_surface, m_context) == EGL_TRUE; }
    bool HasWindow() const override { return false; }
    void GetDrawableSize(int& width, int& height) const override { width = height = 0; }
    void SwapBuffers() override {}
    void SetSwapInterval(int) override {}

private:
    EGLContext m_context;
    EGLSurface m_surface;
};

} // namespace

std::unique_ptr<IGfxContext> Gfx_CreateHeadlessContext(std::string* error)
{
    if (!OpenDisplay(error))
        return nullptr;

    const EGLint attributes[] = {
        EGL_CONTEXT_MAJOR_VERSION,           3,       EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
    // EGL_NO_CONTEXT as the share argument gives the context its own objects, shared with no other
    // context.
    EGLContext context = eglCreateContext(g_display, g_config, EGL_NO_CONTEXT, attributes);
    if (context == EGL_NO_CONTEXT) {
        if (error)
            *error = "EGL could not create an OpenGL 3.3 core context";
        return nullptr;
    }
    EGLSurface surface = EGL_NO_SURFACE;
    if (g_needsSurface) {
        const EGLint size[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        // A failed call gives EGL_NO_SURFACE; the failure then shows in MakeCurrent below, as this
        // display needs a surface.
        surface = eglCreatePbufferSurface(g_display, g_config, size);
    }
    // The handles get their owner before MakeCurrent is tried, so the failure path below destroys
    // them through the destructor. On success the context is left current on the calling thread.
    auto result = std::make_unique<CEglContext>(context, surface);
    if (!result->MakeCurrent()) {
        if (error)
            *error = "EGL could not make the context current";
        return nullptr;
    }
    return result;
}
