// Where the device's OpenGL context comes from: a real window (its context
// made by the window layer) or, for headless runs and tests, an EGL context
// on Mesa's software renderer with no display at all.
#pragma once

#include <memory>
#include <string>

/// An OpenGL 3.3 core context and the window it presents to, if any.
class IGfxContext
{
public:
    virtual ~IGfxContext() = default;
    /// Makes the context current on the calling thread.
    [[nodiscard]] virtual bool MakeCurrent() = 0;
    /// True when presenting shows something (a window exists).
    virtual bool HasWindow() const = 0;
    /// Size in pixels of the window's drawable area; 0 x 0 without a window.
    virtual void GetDrawableSize(int& width, int& height) const = 0;
    /// Shows what was drawn into the window's framebuffer. Headless: nothing.
    virtual void SwapBuffers() = 0;
    /// 1 waits for the display on every swap, 0 does not.
    virtual void SetSwapInterval(int interval) = 0;
};

/// A context without a display (EGL, surfaceless platform or a pbuffer).
/// Null on failure, with the reason in `error` when given.
std::unique_ptr<IGfxContext> Gfx_CreateHeadlessContext(std::string* error);

/// The name of the renderer behind a context (for example "llvmpipe (LLVM
/// 15.0.6, 256 bits)"); makes the context current. Empty on failure.
std::string Gfx_RendererName(IGfxContext& context);
