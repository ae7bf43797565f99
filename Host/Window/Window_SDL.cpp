// The main window on SDL2, the headless stand-in, and message boxes.
#include "Host/Graphics/Gfx_Context.h"
#include "Host/Window/Window_Events.h"
#include "Host/Window/Window_Internal.h"

#include <array>

namespace {

//----------------------------------------------------------------------------
// SDL window

class CSdlWindow final : public CHostWindow, public std::enable_shared_from_this<CSdlWindow>
{
public:
    // Takes ownership of a window that must not be null. The id is kept because SDL events name
    // their window by number, and PollMessage passes it on as the filter for translation.
    explicit CSdlWindow(SDL_Window* window) : m_window(window), m_id(SDL_GetWindowID(window)) {}
    ~CSdlWindow() override
    {
        // Slots of kinds that were never shown are still null and are skipped.
        for (SDL_Cursor* cursor : m_cursors) {
            if (cursor != nullptr)
                SDL_FreeCursor(cursor);
        }
        SDL_DestroyWindow(m_window);
    }

    // A borrowed pointer for the GL context class; the window object stays the owner.
    SDL_Window* Handle() const { return m_window; }

    bool IsHeadless() const override { return false; }
    void SetTitle(const char* utf8) override { SDL_SetWindowTitle(m_window, utf8 != nullptr ? utf8 : ""); }
    void GetClientSize(int& width, int& height) const override { SDL_GetWindowSize(m_window, &width, &height); }
    void SetClientSize(int width, int height) override { SDL_SetWindowSize(m_window, width, height); }
    void GetPosition(int& x, int& y) const override { SDL_GetWindowPosition(m_window, &x, &y); }
    void SetPosition(int x, int y) override { SDL_SetWindowPosition(m_window, x, y); }
    void Show() override
    {
        SDL_ShowWindow(m_window);
        // Only the first call queues the Size message, so hiding and showing the window again adds
        // none. It joins the same queue PollMessage empties, behind whatever was posted earlier.
        if (!m_shownOnce) {
            m_shownOnce = true;
            WindowMessage size;
            size.kind = WindowMsg::Size;
            size.sizeKind = WINDOW_SIZE_RESTORED;
            m_pending.push_back(size);
        }
    }
    void Hide() override { SDL_HideWindow(m_window); }
    bool IsShown() const override { return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_SHOWN) != 0; }
    // Flag 0 is SDL's value for leaving full screen and going back to a normal window.
    void SetFullscreen(bool on) override { SDL_SetWindowFullscreen(m_window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0); }
    bool IsFullscreen() const override { return (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0; }
    void SetSizeLimits(int minWidth, int minHeight, int maxWidth, int maxHeight) override
    {
        // SDL wants positive limits: the smallest and largest sizes stand
        // for "no limit".
        constexpr int NO_MAXIMUM = 16384;
        // Each limit is replaced on its own: (320, 0, 0, 0) becomes a minimum of 320x1 and a
        // maximum of 16384x16384.
        SDL_SetWindowMinimumSize(m_window, minWidth > 0 ? minWidth : 1, minHeight > 0 ? minHeight : 1);
        SDL_SetWindowMaximumSize(m_window, maxWidth > 0 ? maxWidth : NO_MAXIMUM,
                                 maxHeight > 0 ? maxHeight : NO_MAXIMUM);
    }
    void SetCursor(int kind) override
    {
        // Kinds outside the table, such as -1 or 15, hide the pointer just as NONE does. The check
        // also makes `kind` a valid index for both arrays below.
        if (kind < 0 || kind >= HOST_CURSOR_COUNT || kind == HOST_CURSOR_NONE) {
            SDL_ShowCursor(SDL_DISABLE);
            return;
        }
        // There are no system cursors for the up arrow and the help pointer.
        static constexpr SDL_SystemCursor SYSTEM[HOST_CURSOR_COUNT] = {
            SDL_SYSTEM_CURSOR_ARROW,     SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_CROSSHAIR,
            SDL_SYSTEM_CURSOR_IBEAM,     SDL_SYSTEM_CURSOR_SIZENESW, SDL_SYSTEM_CURSOR_SIZENS,
            SDL_SYSTEM_CURSOR_SIZENWSE,  SDL_SYSTEM_CURSOR_SIZEWE,   SDL_SYSTEM_CURSOR_ARROW,
            SDL_SYSTEM_CURSOR_WAIT,      SDL_SYSTEM_CURSOR_HAND,     SDL_SYSTEM_CURSOR_NO,
            SDL_SYSTEM_CURSOR_WAITARROW, SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_SIZEALL,
        };
        // A reference into the cache, so a cursor made here is stored for the next call. Slots
        // belong to kinds, not shapes: ARROW, UPARROW and HELP each get an arrow cursor of their
        // own, and the destructor can free every slot once.
        SDL_Cursor*& cursor = m_cursors[static_cast<size_t>(kind)];
        if (cursor == nullptr)
            cursor = SDL_CreateSystemCursor(SYSTEM[kind]);
        // When SDL cannot make the cursor, the one set before stays in use and the slot stays
        // null, so the next call for this kind tries again.
        if (cursor != nullptr)
            SDL_SetCursor(cursor);
        // Needed even when the shape is unchanged, since an earlier NONE may have turned the
        // pointer off.
        SDL_ShowCursor(SDL_ENABLE);
    }
    void CaptureMouse(bool on) override { SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE); }
    void Raise() override
    {
        // The window is shown directly, not through Show, so this queues no Size message and
        // leaves the first-time flag alone.
        SDL_ShowWindow(m_window);
        SDL_RaiseWindow(m_window);
    }
    bool PollMessage(WindowMessage& message) override
    {
        SDL_Event event;
        // SDL is asked only once the queue is empty, which puts posted messages ahead of events
        // SDL still holds. One event may yield no message or several, so the loop goes on until
        // something is queued or SDL has nothing left; events without a message are used up on the
        // way.
        while (m_pending.empty() && SDL_PollEvent(&event))
            Window_TranslateEvent(event, m_id, m_pending);
        if (m_pending.empty())
            return false;
        message = m_pending.front();
        m_pending.pop_front();
        return true;
    }
    void PostMessage(const WindowMessage& message) override { m_pending.push_back(message); }
    std::unique_ptr<IGfxContext> CreateGLContext(std::string* error) override;

private:
    SDL_Window* m_window;
    uint32_t m_id;
    bool m_shownOnce = false;
    // Filled by Show, PostMessage and the event translation; emptied from the front by
    // PollMessage.
    std::deque<WindowMessage> m_pending;
    // Indexed by HOST_CURSOR_ kind; null until SetCursor first needs that kind.
    std::array<SDL_Cursor*, HOST_CURSOR_COUNT> m_cursors{};
};

class CSdlGlContext final : public IGfxContext
{
public:
    CSdlGlContext(std::shared_ptr<CSdlWindow> window, SDL_GLContext context)
        : m_window(std::move(window)), m_context(context)
    {}
    ~CSdlGlContext() override
    {
        // A context that is still current is detached before it is deleted. The window reference
        // is released only after this body, so the handle is valid throughout, even if this was
        // its last owner.
        if (SDL_GL_GetCurrentContext() == m_context)
            SDL_GL_MakeCurrent(m_window->Handle(), nullptr);
        SDL_GL_DeleteContext(m_context);
    }
    // SDL reports success as 0.
    bool MakeCurrent() override { return SDL_GL_MakeCurrent(m_window->Handle(), m_context) == 0; }
    bool HasWindow() const override { return true; }
    void GetDrawableSize(int& width, int& height) const override
    {
        SDL_GL_GetDrawableSize(m_window->Handle(), &width, &height);
    }
    void SwapBuffers() override { SDL_GL_SwapWindow(m_window->Handle()); }
    // SDL applies the interval to the current context, so MakeCurrent has to come first. 0 swaps
    // at once, 1 waits for the vertical retrace.
    void SetSwapInterval(int interval) override { SDL_GL_SetSwapInterval(interval); }

private:
    // The context keeps the window alive: the engine may let go of the
    // window (the user closed it) before it releases the device.
    std::shared_ptr<CSdlWindow> m_window;
    SDL_GLContext m_context;
};

std::unique_ptr<IGfxContext> CSdlWindow::CreateGLContext(std::string* error)
{
    SDL_GLContext context = SDL_GL_CreateContext(m_window);
    if (context == nullptr) {
        if (error)
            *error = SDL_GetError();
        return nullptr;
    }
    // shared_from_this works only because HostWindow_Create hands the window out in a shared_ptr.
    return std::make_unique<CSdlGlContext>(shared_from_this(), context);
}

//----------------------------------------------------------------------------
// Headless window

class CHeadlessWindow final : public CHostWindow
{
public:
    explicit CHeadlessWindow(const HostWindowDesc& desc)
        : m_x(desc.x), m_y(desc.y), m_width(desc.width), m_height(desc.height), m_title(desc.title)
    {}
    bool IsHeadless() const override { return true; }
    void SetTitle(const char* utf8) override { m_title = utf8 != nullptr ? utf8 : ""; }
    void GetClientSize(int& width, int& height) const override
    {
        width = m_width;
        height = m_height;
    }
    void SetClientSize(int width, int height) override
    {
        // Each side is checked alone: (800, 0) on a 640x480 window gives 800x480.
        if (width > 0)
            m_width = width;
        if (height > 0)
            m_height = height;
    }
    void GetPosition(int& x, int& y) const override
    {
        x = m_x;
        y = m_y;
    }
    void SetPosition(int x, int y) override
    {
        m_x = x;
        m_y = y;
    }
    void Show() override
    {
        // The message goes out only on the change from hidden to shown; its sizeKind keeps the
        // default, RESTORED.
        if (!m_shown) {
            m_shown = true;
            WindowMessage size;
            size.kind = WindowMsg::Size;
            m_pending.push_back(size);
        }
    }
    void Hide() override { m_shown = false; }
    bool IsShown() const override { return m_shown; }
    // Only the flag changes; the client size stays as it was.
    void SetFullscreen(bool on) override { m_fullscreen = on; }
    bool IsFullscreen() const override { return m_fullscreen; }
    void SetSizeLimits(int, int, int, int) override {}
    void SetCursor(int) override {}
    void CaptureMouse(bool) override {}
    void Raise() override { m_shown = true; }
    bool PollMessage(WindowMessage& message) override
    {
        // No system events arrive here: the queue holds just what Show and PostMessage put in.
        if (m_pending.empty())
            return false;
        message = m_pending.front();
        m_pending.pop_front();
        return true;
    }
    void PostMessage(const WindowMessage& message) override { m_pending.push_back(message); }
    std::unique_ptr<IGfxContext> CreateGLContext(std::string* error) override
    {
        return Gfx_CreateHeadlessContext(error);
    }

private:
    int m_x, m_y, m_width, m_height;
    std::string m_title;
    bool m_shown = false;
    bool m_fullscreen = false;
    std::deque<WindowMessage> m_pending;
};

} // namespace

std::shared_ptr<CHostWindow> HostWindow_Create(const HostWindowDesc& desc, std::string* error)
{
    // Returns before SDL's video is started, so a headless window needs no display.
    if (desc.headless)
        return std::make_shared<CHeadlessWindow>(desc);
    if (!Window_InitVideo(error))
        return nullptr;

    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before SDL_CreateWindow.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Frames are drawn into the device's own framebuffers; the window's
    // needs no depth or stencil.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (desc.resizable)
        flags |= SDL_WINDOW_RESIZABLE;
    if (desc.borderless)
        flags |= SDL_WINDOW_BORDERLESS;
    SDL_Window* window = SDL_CreateWindow(desc.title.c_str(), desc.x, desc.y, desc.width, desc.height, flags);
    if (window == nullptr) {
        if (error)
            *error = SDL_GetError();
        return nullptr;
    }
    return std::make_shared<CSdlWindow>(window);
}

void HostWindow_ShowMessageBox(const char* title, const char* text)
{
    // The headless test comes first so that such a run never starts SDL's video for a box.
    if (HostDisplay_IsHeadless() || !Window_InitVideo(nullptr))
        return;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title != nullptr ? title : "", text != nullptr ? text : "",
                             nullptr);
}
