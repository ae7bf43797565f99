// The device: creation, the back buffer, presenting, reset, targets,
// viewport and clears.
#include "Host/Graphics/Gfx_Internal.h"

#include <algorithm>
#include <cstring>

namespace {

// Counts the creations still to be refused. Create takes one off for each refused call and goes
// back to normal at 0, so a count of 2 refuses two calls and lets the third through.
int g_failCreations = 0;

// Walks the indexed extension list and compares whole names, because a core profile context no
// longer offers the single GL_EXTENSIONS string. The context must be current; a null entry is
// passed over.
bool HasGlExtension(const char* name)
{
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const char* extension = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (extension != nullptr && std::strcmp(extension, name) == 0)
            return true;
    }
    return false;
}

// Create and Reset both call this before they touch any state, so a back buffer is either 32-bit
// format or the call is refused.
bool ValidBackBufferFormat(GfxFormat format)
{
    return format == GFX_FMT_A8R8G8B8 || format == GFX_FMT_X8R8G8B8;
}

bool ValidDepthFormat(GfxFormat format)
{
    return format == GFX_FMT_D24S8 || format == GFX_FMT_D16 || format == GFX_FMT_D32;
}

} // namespace

// Works without a device, but leaves the given context current on this thread. The answer is empty
// when the context cannot be made current or GL gives no name.
std::string Gfx_RendererName(IGfxContext& context)
{
    if (!context.MakeCurrent())
        return {};
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    return renderer != nullptr ? renderer : "";
}

// Replaces the remaining count rather than adding to it, so passing 0 cancels refusals still
// pending.
void Gfx_FailNextDeviceCreations(int count)
{
    g_failCreations = count;
}

// Lists take a fixed number of vertices for each primitive, while strips and fans share theirs.
// Four triangles take 12 vertices as a list but 6 as a strip or fan. A count of 0 still gives 1
// for a line strip and 2 for a triangle strip or fan, and an unknown type gives 0.
uint32_t Gfx_VertexCount(GfxPrimitive type, uint32_t count)
{
    switch (type) {
    case GFX_PT_POINTLIST:
        return count;
    case GFX_PT_LINELIST:
        return count * 2;
    case GFX_PT_LINESTRIP:
        return count + 1;
    case GFX_PT_TRIANGLELIST:
        return count * 3;
    case GFX_PT_TRIANGLESTRIP:
    case GFX_PT_TRIANGLEFAN:
        return count + 2;
    }
    return 0;
}

//----------------------------------------------------------------------------
// Objects

GfxTexture::~GfxTexture()
{
    // The name is deleted only while the device lives. The device clears `alive` as it goes, and a
    // texture released later just drops its name, which could by then belong to something in
    // another context.
    if (owner && owner->alive && name != 0)
        glDeleteTextures(1, &name);
}

GfxSurface::~GfxSurface()
{
    // Only storage of the surface's own is deleted here. A surface that shows a texture's level
    // reaches it through `texture`, and that name is left to the texture's destructor.
    if (owner && owner->alive) {
        if (renderbuffer != 0)
            glDeleteRenderbuffers(1, &renderbuffer);
        if (colourTexture != 0)
            glDeleteTextures(1, &colourTexture);
    }
}

GfxVertexBuffer::~GfxVertexBuffer()
{
    if (owner && owner->alive && name != 0)
        glDeleteBuffers(1, &name);
}

//----------------------------------------------------------------------------
// Device state helpers

GfxResult GfxDeviceState::CreateBackBuffer()
{
    // The new surfaces stay in locals until everything has succeeded, so a failure leaves the old
    // back buffer and targets in place. Reset relies on this when it puts the old parameters back.
    // `depth` stays null when no automatic depth buffer is asked for, which leaves the device
    // without a depth target.
    GfxSurfaceRef colour, depth;
    GfxResult result = MakeSurface(params.backBufferWidth, params.backBufferHeight, params.backBufferFormat,
                                   params.multiSampleType, colour);
    if (Gfx_Failed(result))
        return result;
    if (params.enableAutoDepthStencil) {
        result = MakeSurface(params.backBufferWidth, params.backBufferHeight, params.autoDepthStencilFormat,
                             params.multiSampleType, depth);
        if (Gfx_Failed(result))
            return result;
    }

    // The back buffer must be a complete framebuffer. Its depth buffer is
    // attached once it has storage (GiveDepthStorage).
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer);
    AttachSurface(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, colour.get());
    // Extra targets of the old setup are detached for the check. One with another sample count
    // would make the framebuffer incomplete although the new back buffer is fine.
    for (int i = 1; i < GFX_MAX_TARGETS; ++i)
        AttachSurface(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, nullptr);
    AttachSurface(GL_DEPTH_STENCIL_ATTACHMENT, 0, depth.get());
    const bool complete = glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    // Set before the result is looked at: on failure the framebuffer holds surfaces about to be
    // released, and the next BindDrawTargets must attach the old targets again.
    targetsDirty = true;
    if (!complete)
        return GFX_ERR_NOT_AVAILABLE;

    // Both belong to the old back buffer: the resolve surface has its size, and the pending copy
    // was meant for its pixels. Neither may reach the new one.
    presentSurface.reset();
    backSource.reset();
    backBuffer = std::move(colour);
    backDepth = std::move(depth);
    targets = {};
    targets[0] = backBuffer;
    depthTarget = backDepth;
    // The viewport is set here directly, with the same steps as SetViewport: the record, GL's
    // viewport and depth range, then the pixel offset.
    viewport = GfxViewport{0, 0, params.backBufferWidth, params.backBufferHeight, 0.0f, 1.0f};
    glViewport(0, 0, viewport.width, viewport.height);
    glDepthRange(0.0, 1.0);
    UpdatePixelOffset();
    return GFX_OK;
}

// Attaches a surface (or nothing) to the framebuffer bound at the target.
// For depth, `framebufferTarget` is GL_DEPTH_STENCIL_ATTACHMENT and the
// draw framebuffer is used: the depth and stencil points are set together.
void GfxDeviceState::AttachSurface(GLenum framebufferTarget, GLenum attachment, const GfxSurface* surface)
{
    if (framebufferTarget == GL_DEPTH_STENCIL_ATTACHMENT) {
        // Depth and stencil points are emptied together first. Without this, going from a
        // depth-stencil surface to a depth-only one would set just the depth point and leave the
        // old surface's stencil attached.
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 0, 0);
        // A renderbuffer without storage would make the framebuffer incomplete, so it stays
        // detached until GiveDepthStorage has run and the targets are bound again.
        if (surface == nullptr || surface->storageDeferred)
            return;
        const GLenum point = surface->info.stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
        if (surface->texture) {
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, point, GL_TEXTURE_2D, surface->texture->name, 0);
        } else {
            glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, point, GL_RENDERBUFFER, surface->renderbuffer);
        }
        return;
    }
    if (surface == nullptr) {
        glFramebufferRenderbuffer(framebufferTarget, attachment, GL_RENDERBUFFER, 0);
    } else if (surface->texture) {
        // Must come before the attachment, since a texture without storage cannot be part of a
        // complete framebuffer.
        GiveTextureStorage(surface->texture.get());
        glFramebufferTexture2D(framebufferTarget, attachment, GL_TEXTURE_2D, surface->texture->name, 0);
    } else if (surface->colourTexture != 0) {
        glFramebufferTexture2D(framebufferTarget, attachment, GL_TEXTURE_2D, surface->colourTexture, 0);
    } else {
        glFramebufferRenderbuffer(framebufferTarget, attachment, GL_RENDERBUFFER, surface->renderbuffer);
    }
}

// Gives a depth-stencil renderbuffer made without storage its storage,
// holding the values it stood for. Binds the draw framebuffer afterwards.
void GfxDeviceState::GiveDepthStorage(GfxSurface* surface)
{
    if (surface == nullptr || !surface->storageDeferred)
        return;
    // Cleared first, because AttachSurface leaves out any surface that still has this flag; the
    // next BindDrawTargets can then attach it.
    surface->storageDeferred = false;
    glBindRenderbuffer(GL_RENDERBUFFER, surface->renderbuffer);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, surface->samples, surface->info.internalFormat, surface->width,
                                     surface->height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    const GLenum point = surface->info.stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
    // The fill goes through the copy framebuffer, so the attachments of the draw framebuffer are
    // not disturbed. With no colour attachment in use, the draw buffer is set to none for the
    // clear and put back afterwards.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, copyFramebuffer);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, point, GL_RENDERBUFFER, surface->renderbuffer);
    glDrawBuffer(GL_NONE);
    GLbitfield bits = GL_DEPTH_BUFFER_BIT;
    // Write masks apply to glClear, so they are opened here and restored from renderStates below.
    // The scissor test must be off as well, or only part of the new storage would get its value;
    // Clear calls this before it turns the test on.
    glDepthMask(GL_TRUE);
    // A buffer cleared to 1.0 while it had no storage is filled with 1.0 now. Without a recorded
    // clear, depth and stencil start at 0.
    glClearDepth(surface->depthCleared ? surface->clearedDepth : 0.0f);
    if (surface->info.stencil) {
        bits |= GL_STENCIL_BUFFER_BIT;
        glStencilMask(0xFF);
        glClearStencil(static_cast<GLint>(surface->stencilCleared ? surface->clearedStencil : 0));
    }
    glClear(bits);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, point, GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer);
    ApplyRenderState(GFX_RS_ZWRITEENABLE, renderStates[GFX_RS_ZWRITEENABLE]);
    ApplyRenderState(GFX_RS_STENCILWRITEMASK, renderStates[GFX_RS_STENCILWRITEMASK]);
    // The bound depth buffer was left out of the draw framebuffer while it had no storage, so it
    // has to be attached now.
    if (surface == depthTarget.get())
        targetsDirty = true;
}

// Makes the draw framebuffer hold the bound targets; false when GL cannot
// draw into that combination.
bool GfxDeviceState::BindDrawTargets()
{
    // Bound even when nothing has changed, because callers go on to draw or clear and need this
    // framebuffer current.
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer);
    if (!targetsDirty)
        return true;
    // Every slot is set, null ones too, so a target unbound since the last call is detached.
    // SetRenderTarget, SetDepthStencilSurface, TradeStorage and GiveDepthStorage ask for this
    // through targetsDirty.
    for (int i = 0; i < GFX_MAX_TARGETS; ++i) {
        AttachSurface(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0 + i, targets[i].get());
    }
    AttachSurface(GL_DEPTH_STENCIL_ATTACHMENT, 0, depthTarget.get());
    targetsDirty = false;
    return glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// Whether the back buffer can stand for a copy of all of `source` over all
// of it: a surface of its own of the back buffer's size, format and
// samples (so of its kind of storage), with which it can trade storage.
bool GfxDeviceState::CanStandFor(const GfxSurface* source) const
{
    const GfxSurface* back = backBuffer.get();
    // Texture surfaces are refused because TradeStorage swaps only the renderbuffer and
    // colourTexture names, and their pixels live in the texture instead. Equal size and samples
    // also let KeepBackBuffer copy multisampled pixels, which GL allows only between matching
    // surfaces.
    return back != nullptr && source != back && !back->texture && !source->texture &&
           source->samples == back->samples && source->width == back->width && source->height == back->height &&
           source->format == back->format;
}

// Before `surface`'s pixels change (all of them with `whole`): if the back
// buffer stands for a surface, the copy is made now, or need not be.
void GfxDeviceState::BeforeWrite(const GfxSurface* surface, bool whole)
{
    // With no copy pending there is nothing to protect, so writes cost nothing extra. Call this
    // before the write, while the old pixels are still there.
    if (!backSource || surface == nullptr)
        return;
    if (surface == backBuffer.get()) {
        // A write over the whole back buffer would destroy the copied pixels anyway, so the copy
        // is dropped. A partial write needs the rest of them, so the copy is made.
        if (whole)
            backSource.reset();
        else
            KeepBackBuffer();
    } else if (surface == backSource.get()) {
        // When the whole source is to be overwritten, its storage can be handed to the back buffer
        // without copying a pixel. After a partial write the source still needs its other pixels,
        // so both surfaces need their own.
        if (whole)
            TradeStorage();
        else
            KeepBackBuffer();
    }
}

void GfxDeviceState::BeforeTargetsWritten()
{
    if (!backSource)
        return;
    // A draw may touch only some pixels, so each target counts as partly written. Once one of them
    // has caused the copy, backSource is empty and the remaining calls return at once.
    for (const GfxSurfaceRef& target : targets)
        BeforeWrite(target.get(), false);
}

// Copies the surface the back buffer stands for into it.
void GfxDeviceState::KeepBackBuffer()
{
    if (!backSource)
        return;
    // The local reference keeps the source alive through the blit, while the device already counts
    // the copy as done.
    const GfxSurfaceRef source = std::move(backSource); // leaves it empty
    glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer);
    AttachSurface(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, source.get());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, copyFramebuffer);
    AttachSurface(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, backBuffer.get());
    // The scissor test would cut this blit short, so it must be off. Clear makes its BeforeWrite
    // calls before enabling it for that reason.
    glBlitFramebuffer(0, 0, source->width, source->height, 0, 0, source->width, source->height, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    // Both helper framebuffers let go of the surfaces, so neither keeps pointing at storage that
    // is later deleted or traded.
    AttachSurface(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, nullptr);
    AttachSurface(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, nullptr);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawFramebuffer);
}

// All of the surface the back buffer stands for is about to be written:
// the back buffer takes the surface's storage, which holds its pixels, and
// the surface takes the back buffer's. The objects stay; the names of their
// storage change places.
void GfxDeviceState::TradeStorage()
{
    std::swap(backBuffer->renderbuffer, backSource->renderbuffer);
    std::swap(backBuffer->colourTexture, backSource->colourTexture);
    // The record of a single colour follows the pixels to the back buffer. The source now holds
    // the back buffer's outdated pixels, so its own record is void until the coming write sets it
    // again.
    backBuffer->solid = backSource->solid;
    backBuffer->solidColour = backSource->solidColour;
    backSource->solid = false;
    backSource.reset();
    // The draw framebuffer is attached by GL name, and those names have just changed owners.
    // Without a new binding, drawing into one surface would land in the other's storage.
    targetsDirty = true;
}

// Tells whether a clear of the viewport reaches every pixel. For a 640x480 surface, a viewport at
// x -10 with width 650 still covers the columns, as -10 + 650 = 640; one at x 1 never does,
// whatever its width.
bool GfxSurface::CoveredBy(const GfxViewport& v) const
{
    return v.x <= 0 && v.y <= 0 && static_cast<int64_t>(v.x) + v.width >= width &&
           static_cast<int64_t>(v.y) + v.height >= height;
}

// Drawing may change any pixel of the bound colour targets, and the depth
// or stencil of the bound depth buffer where it writes them.
void GfxDeviceState::MarkTargetsDrawn()
{
    // Clear skips work and Present takes its short path on the strength of these records, so a
    // draw that left them standing would lose its pixels.
    for (const GfxSurfaceRef& target : targets) {
        if (target)
            target->solid = false;
    }
    if (depthTarget) {
        // GL writes depth only while the depth test is on, so the write switch alone does not
        // count. For stencil the enable switch is enough, without looking at the operations or the
        // mask.
        if (renderStates[GFX_RS_ZENABLE] != 0 && renderStates[GFX_RS_ZWRITEENABLE] != 0)
            depthTarget->depthCleared = false;
        if (renderStates[GFX_RS_STENCILENABLE] != 0)
            depthTarget->stencilCleared = false;
    }
}

void GfxDeviceState::ApplyDefaultStates()
{
    // The defaults of the device the engine was written for.
    const std::pair<int, uint32_t> defaults[] = {
        {GFX_RS_ZENABLE, params.enableAutoDepthStencil ? 1u : 0u},
        {GFX_RS_FILLMODE, GFX_FILL_SOLID},
        {GFX_RS_SHADEMODE, GFX_SHADE_GOURAUD},
        {GFX_RS_ZWRITEENABLE, 1},
        {GFX_RS_ALPHATESTENABLE, 0},
        {GFX_RS_SRCBLEND, GFX_BLEND_ONE},
        {GFX_RS_DESTBLEND, GFX_BLEND_ZERO},
        {GFX_RS_CULLMODE, GFX_CULL_CCW},
        {GFX_RS_ZFUNC, GFX_CMP_LESSEQUAL},
        {GFX_RS_ALPHAREF, 0},
        {GFX_RS_ALPHAFUNC, GFX_CMP_ALWAYS},
        {GFX_RS_ALPHABLENDENABLE, 0},
        {GFX_RS_FOGENABLE, 0},
        {GFX_RS_FOGCOLOR, 0},
        {GFX_RS_FOGTABLEMODE, GFX_FOG_NONE},
        {GFX_RS_FOGSTART, 0x00000000},   // 0.0f
        {GFX_RS_FOGEND, 0x3F800000},     // 1.0f
        {GFX_RS_FOGDENSITY, 0x3F800000}, // 1.0f
        {GFX_RS_RANGEFOGENABLE, 0},
        {GFX_RS_STENCILENABLE, 0},
        {GFX_RS_STENCILFAIL, GFX_STENCILOP_KEEP},
        {GFX_RS_STENCILZFAIL, GFX_STENCILOP_KEEP},
        {GFX_RS_STENCILPASS, GFX_STENCILOP_KEEP},
        {GFX_RS_STENCILFUNC, GFX_CMP_ALWAYS},
        {GFX_RS_STENCILREF, 0},
        {GFX_RS_STENCILMASK, 0xFFFFFFFF},
        {GFX_RS_STENCILWRITEMASK, 0xFFFFFFFF},
        {GFX_RS_LIGHTING, 1},
        {GFX_RS_AMBIENT, 0},
        {GFX_RS_FOGVERTEXMODE, GFX_FOG_NONE},
        {GFX_RS_COLORWRITEENABLE, 0xF},
        {GFX_RS_BLENDFACTOR, 0xFFFFFFFF},
    };
    // Each value is both recorded and sent to GL. The record matters later: code that forces a
    // write mask open restores it by applying the stored value again.
    for (const auto& [state, value] : defaults) {
        renderStates[static_cast<size_t>(state)] = value;
        ApplyRenderState(state, value);
    }
    for (int stage = 0; stage < GFX_MAX_STAGES; ++stage) {
        samplerStates[stage][GFX_SAMP_ADDRESSU] = GFX_TADDRESS_WRAP;
        samplerStates[stage][GFX_SAMP_ADDRESSV] = GFX_TADDRESS_WRAP;
        samplerStates[stage][GFX_SAMP_MAGFILTER] = GFX_TEXF_POINT;
        samplerStates[stage][GFX_SAMP_MINFILTER] = GFX_TEXF_POINT;
        // Applied once for each stage, after its four values are in place.
        ApplySamplerState(stage);
    }
    static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(world, identity, sizeof(world));
    std::memcpy(view, identity, sizeof(view));
    std::memcpy(projection, identity, sizeof(projection));
    // The matrices are only stored here; the flag marks the shader's copies as out of date.
    uniformsDirty = true;
}

//----------------------------------------------------------------------------
// Creation

CGfxDevice::CGfxDevice() : m_state(std::make_unique<GfxDeviceState>()) {}

GfxResult CGfxDevice::Create(IGfxContext* context, const GfxPresentParams& params, std::unique_ptr<CGfxDevice>& device)
{
    // An old device in the caller's pointer is destroyed before the new one is built, and the
    // pointer stays null on every failure.
    device.reset();
    if (g_failCreations > 0) {
        --g_failCreations;
        return GFX_ERR_NOT_AVAILABLE;
    }
    // The context has to be current before the first GL query below.
    if (context == nullptr || !context->MakeCurrent())
        return GFX_ERR_NOT_AVAILABLE;
    if (params.backBufferWidth < 1 || params.backBufferHeight < 1 || !ValidBackBufferFormat(params.backBufferFormat) ||
        (params.enableAutoDepthStencil && !ValidDepthFormat(params.autoDepthStencilFormat))) {
        return GFX_ERR_INVALID_CALL;
    }

    // Upper-left origin with depth 0..1 is what every coordinate of the
    // engine assumes; GL 4.5 has it built in, 3.3 through the extension.
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    if (major < 3 || (major == 3 && minor < 3))
        return GFX_ERR_NOT_AVAILABLE;
    // Version 3.3 gives 33 and needs the extension, while 4.5 gives 45 and does not.
    if (major * 10 + minor < 45 && !HasGlExtension("GL_ARB_clip_control"))
        return GFX_ERR_NOT_AVAILABLE;
    // Errors left by earlier GL use are emptied out, so that the out-of-memory check at the end
    // does not blame them on this device.
    while (glGetError() != GL_NO_ERROR) {
    }

    // From here on an early return destroys `created`, whose destructor deletes whatever names
    // exist so far. Names not yet generated are 0, which GL ignores on deletion.
    std::unique_ptr<CGfxDevice> created(new CGfxDevice());
    GfxDeviceState& s = *created->m_state;
    s.context = context;
    s.owner = std::make_shared<GfxOwner>();
    s.params = params;
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    s.description = renderer != nullptr ? renderer : "";

    GLint value = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &value);
    s.caps.maxTextureWidth = s.caps.maxTextureHeight = value;
    GLint drawBuffers = 0, attachments = 0;
    glGetIntegerv(GL_MAX_DRAW_BUFFERS, &drawBuffers);
    glGetIntegerv(GL_MAX_COLOR_ATTACHMENTS, &attachments);
    // A target needs both a draw buffer and an attachment point, so the smaller limit counts.
    // SetRenderTarget refuses indices from this number up.
    s.caps.numSimultaneousRTs = std::clamp(std::min(drawBuffers, attachments), 1, GFX_MAX_TARGETS);
    s.caps.vertexShaderVersion = 0xFFFE0300;
    s.caps.pixelShaderVersion = 0xFFFF0300;
    s.caps.fogTable = true;
    s.caps.fogVertex = true;
    glGetIntegerv(GL_MAX_SAMPLES, &value);
    s.caps.maxSamples = value;
    s.caps.compressedTextures = HasGlExtension("GL_EXT_texture_compression_s3tc");
    // Placed after the query of GL_MAX_SAMPLES, because CheckMultiSample compares with the caps.
    if (params.multiSampleType > 1 && !created->CheckMultiSample(params.multiSampleType)) {
        return GFX_ERR_INVALID_CALL;
    }

    // The full shader waits for the first draw that needs it.
    std::string error;
    s.plainProgram = Gfx_BuildShader(s.plainUniforms, error, true);
    if (s.plainProgram == 0)
        return GFX_ERR_NOT_AVAILABLE;
    // glUniform1i writes to the program in use, so the program is selected first; usedProgram then
    // records what GL has bound.
    glUseProgram(s.plainProgram);
    glUniform1i(s.plainUniforms.texture0, 0);
    s.usedProgram = s.fixedProgram = s.plainProgram;
    s.registers[0].floats.assign(static_cast<size_t>(GFX_VERTEX_FLOAT_REGISTERS) * 4, 0.0f);
    s.registers[1].floats.assign(static_cast<size_t>(GFX_PIXEL_FLOAT_REGISTERS) * 4, 0.0f);

    // A core profile refuses to draw without a vertex array object. This one is bound once here.
    glGenVertexArrays(1, &s.vertexArray);
    glBindVertexArray(s.vertexArray);
    glGenFramebuffers(1, &s.drawFramebuffer);
    glGenFramebuffers(1, &s.readFramebuffer);
    glGenFramebuffers(1, &s.copyFramebuffer);
    // Each texture unit gets its own sampler object, which overrides the parameters of whatever
    // texture is bound there. Filter and address modes thus belong to the stage, not the texture.
    glGenSamplers(GFX_MAX_STAGES, s.samplers.data());
    for (GLuint unit = 0; unit < GFX_MAX_STAGES; ++unit)
        glBindSampler(unit, s.samplers[unit]);

    // Stages without a texture read opaque white, so untextured drawing
    // shows the vertex colour.
    const uint32_t white = 0xFFFFFFFF;
    glGenTextures(1, &s.whiteTexture);
    glBindTexture(GL_TEXTURE_2D, s.whiteTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &white);
    for (GLuint unit = 0; unit < GFX_MAX_STAGES; ++unit) {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, s.whiteTexture);
    }
    glActiveTexture(GL_TEXTURE0);

    glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
    glDisable(GL_DITHER);
    glDisable(GL_SCISSOR_TEST);
    // Flat shading takes the colour of a primitive's first vertex; GL's own default is the last.
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    glPointSize(1.0f);
    // Rows are packed without padding. At GL's default alignment of 4, a row of three 16-bit
    // pixels would be taken as 8 bytes instead of 6.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Untouched attributes read as the device's defaults: white colour.
    glVertexAttrib4f(GFX_ATTRIB_COLOUR, 1.0f, 1.0f, 1.0f, 1.0f);
    glVertexAttrib3f(GFX_ATTRIB_NORMAL, 0.0f, 0.0f, 0.0f);
    glVertexAttrib2f(GFX_ATTRIB_TEXCOORD, 0.0f, 0.0f);

    // Needs the framebuffer names generated above. The default states follow it and are not set
    // again by Reset, which is why states survive a reset.
    const GfxResult result = s.CreateBackBuffer();
    if (Gfx_Failed(result))
        return result;
    s.ApplyDefaultStates();
    context->SetSwapInterval(params.vsync ? 1 : 0);
    if (glGetError() == GL_OUT_OF_MEMORY)
        return GFX_ERR_OUT_OF_VIDEO_MEMORY;
    device = std::move(created);
    return GFX_OK;
}

CGfxDevice::~CGfxDevice()
{
    GfxDeviceState& s = *m_state;
    // GL names can be deleted only with their context current. When that fails, the deletions are
    // skipped and only the `alive` flag below is cleared.
    if (s.context != nullptr && s.context->MakeCurrent()) {
        // These references are dropped while `alive` is still true, so objects that nobody else
        // holds delete their GL names now.
        s.targets = {};
        s.depthTarget.reset();
        s.backBuffer.reset();
        s.backDepth.reset();
        s.presentSurface.reset();
        s.textures = {};
        s.stream.reset();
        // A program in use is only marked for deletion by GL, so it is taken out of use before the
        // shaders and programs go.
        glUseProgram(0);
        s.vertexShader.reset();
        s.pixelShader.reset();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDeleteFramebuffers(1, &s.drawFramebuffer);
        glDeleteFramebuffers(1, &s.readFramebuffer);
        glDeleteFramebuffers(1, &s.copyFramebuffer);
        glDeleteSamplers(GFX_MAX_STAGES, s.samplers.data());
        glDeleteTextures(1, &s.whiteTexture);
        // Buffers and programs that were never made are 0 here, and GL ignores a deletion of 0.
        glDeleteBuffers(1, &s.upBuffer);
        glDeleteVertexArrays(1, &s.vertexArray);
        glDeleteProgram(s.program);
        glDeleteProgram(s.plainProgram);
    }
    // Objects still held by the engine must not delete names of a context
    // that is gone (or of another device's context).
    if (s.owner)
        s.owner->alive = false;
}

//----------------------------------------------------------------------------
// Device

const GfxCaps& CGfxDevice::GetCaps() const
{
    return m_state->caps;
}

const char* CGfxDevice::GetDescription() const
{
    // The pointer belongs to the device's own string and is good only while the device lives.
    return m_state->description.c_str();
}

bool CGfxDevice::CheckMultiSample(int samples) const
{
    // Both 0 and 1 mean a single-sampled surface, so they pass without a look at the caps.
    return samples <= 1 || samples <= m_state->caps.maxSamples;
}

const GfxPresentParams& CGfxDevice::GetPresentParams() const
{
    return m_state->params;
}

uint64_t CGfxDevice::GetDrawCallCount() const
{
    return m_state->drawCalls;
}

GfxResult CGfxDevice::Reset(const GfxPresentParams& params)
{
    GfxDeviceState& s = *m_state;
    // All checks come before any change, so refused parameters leave the device as it was.
    if (params.backBufferWidth < 1 || params.backBufferHeight < 1 || !ValidBackBufferFormat(params.backBufferFormat) ||
        (params.enableAutoDepthStencil && !ValidDepthFormat(params.autoDepthStencilFormat)) ||
        !CheckMultiSample(params.multiSampleType)) {
        return GFX_ERR_INVALID_CALL;
    }
    // CreateBackBuffer reads its sizes and formats from s.params, so the new values go in first
    // and the old ones are kept to undo that on failure.
    const GfxPresentParams previous = s.params;
    s.params = params;
    const GfxResult result = s.CreateBackBuffer();
    if (Gfx_Failed(result)) {
        s.params = previous;
        return result;
    }
    s.context->SetSwapInterval(params.vsync ? 1 : 0);
    return GFX_OK;
}

GfxResult CGfxDevice::Present()
{
    GfxDeviceState& s = *m_state;
    if (!s.context->HasWindow())
        return GFX_OK;
    int width = 0, height = 0;
    s.context->GetDrawableSize(width, height);
    // A window can have no drawable area, for instance while minimised; there is nothing to show
    // then, and that is not an error.
    if (width < 1 || height < 1)
        return GFX_OK;

    if (s.backBuffer->solid) {
        // One colour everywhere, at any window size: the window is cleared
        // to it, which costs far less than copying every pixel.
        const uint32_t colour = s.backBuffer->solidColour;
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // The colour write mask also limits glClear, so it is opened for the window and then
        // restored from the recorded state.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, (colour & 0xFF) / 255.0f,
                     ((colour >> 24) & 0xFF) / 255.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        s.ApplyRenderState(GFX_RS_COLORWRITEENABLE, s.renderStates[GFX_RS_COLORWRITEENABLE]);
        s.context->SwapBuffers();
        // Framebuffer 0 is the window. Without this, later GL work that expects the draw
        // framebuffer would land there.
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.drawFramebuffer);
        return GFX_OK;
    }

    const int sourceWidth = s.params.backBufferWidth;
    const int sourceHeight = s.params.backBufferHeight;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.readFramebuffer);
    // While a copy into the back buffer is pending, the source holds the pixels to show. Reading
    // them there presents the frame without making the copy.
    s.AttachSurface(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, s.backSource ? s.backSource.get() : s.backBuffer.get());
    if (s.backBuffer->samples > 1) {
        // A multisampled buffer is resolved at its own size first: GL
        // resolves only between rectangles of equal size and orientation.
        if (!s.presentSurface)
            s.MakeSurface(sourceWidth, sourceHeight, s.params.backBufferFormat, 0, s.presentSurface);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.copyFramebuffer);
        s.AttachSurface(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, s.presentSurface.get());
        glBlitFramebuffer(0, 0, sourceWidth, sourceHeight, 0, 0, sourceWidth, sourceHeight, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        // The window blit below now reads the resolved pixels instead of the multisampled ones.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, s.copyFramebuffer);
    }
    // Our rows run top first; in GL's terms the window's run bottom first,
    // though the window's buffer holds its top row first. So at the same
    // size the driver copies rows as they are, and bytes as they are from
    // a surface in the window's byte order (see GfxSurface).
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    const bool sameSize = width == sourceWidth && height == sourceHeight;
    // The destination runs from `height` down to 0, which turns the picture over. With a 480-row
    // source and a 960-row window, source row 0 ends at y 960, the window's top. Linear filtering
    // is used only when the sizes differ.
    glBlitFramebuffer(0, 0, sourceWidth, sourceHeight, 0, height, width, 0, GL_COLOR_BUFFER_BIT,
                      sameSize ? GL_NEAREST : GL_LINEAR);
    // After a resolve the read binding is the copy framebuffer, so the right one is bound again
    // before its surface is detached.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.readFramebuffer);
    s.AttachSurface(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, nullptr);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    s.context->SwapBuffers();
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.drawFramebuffer);
    return GFX_OK;
}

//----------------------------------------------------------------------------
// Targets, viewport and clears

GfxSurfaceRef CGfxDevice::GetBackBuffer()
{
    return m_state->backBuffer;
}

GfxResult CGfxDevice::SetRenderTarget(int index, const GfxSurfaceRef& surface)
{
    GfxDeviceState& s = *m_state;
    if (index < 0 || index >= s.caps.numSimultaneousRTs)
        return GFX_ERR_INVALID_CALL;
    if (surface == nullptr) {
        if (index == 0)
            return GFX_ERR_INVALID_CALL;
    } else if (surface->info.depth) {
        return GFX_ERR_INVALID_CALL;
    } else if (surface->texture && !surface->texture->renderTarget) {
        return GFX_ERR_INVALID_CALL;
    }
    // Binding the same surface again does not cause new attachments, but for target 0 the viewport
    // below is still set back to the whole surface.
    if (s.targets[index] != surface) {
        s.targets[index] = surface;
        s.targetsDirty = true;
    }
    if (index == 0) {
        SetViewport(GfxViewport{0, 0, surface->width, surface->height, 0.0f, 1.0f});
    }
    return GFX_OK;
}

GfxSurfaceRef CGfxDevice::GetRenderTarget(int index)
{
    // Slots between the caps' count and GFX_MAX_TARGETS can be asked for as well; SetRenderTarget
    // never fills them, so they answer null.
    if (index < 0 || index >= GFX_MAX_TARGETS)
        return nullptr;
    return m_state->targets[index];
}

GfxResult CGfxDevice::SetDepthStencilSurface(const GfxSurfaceRef& surface)
{
    GfxDeviceState& s = *m_state;
    if (surface != nullptr && !surface->info.depth)
        return GFX_ERR_INVALID_CALL;
    if (s.depthTarget != surface) {
        s.depthTarget = surface;
        s.targetsDirty = true;
    }
    return GFX_OK;
}

GfxSurfaceRef CGfxDevice::GetDepthStencilSurface()
{
    return m_state->depthTarget;
}

GfxResult CGfxDevice::SetViewport(const GfxViewport& viewport)
{
    GfxDeviceState& s = *m_state;
    // Only the size is checked. A negative origin is accepted, and CoveredBy allows for it.
    if (viewport.width < 0 || viewport.height < 0)
        return GFX_ERR_INVALID_CALL;
    s.viewport = viewport;
    // The y coordinate goes to GL unchanged, because clip control has put the origin at the upper
    // left.
    glViewport(viewport.x, viewport.y, viewport.width, viewport.height);
    glDepthRange(viewport.minZ, viewport.maxZ);
    s.UpdatePixelOffset();
    return GFX_OK;
}

const GfxViewport& CGfxDevice::GetViewport() const
{
    return m_state->viewport;
}

GfxResult CGfxDevice::Clear(uint32_t flags, uint32_t colour, float z, uint32_t stencil)
{
    GfxDeviceState& s = *m_state;
    if ((flags & 7) == 0)
        return GFX_OK;
    if (!s.BindDrawTargets())
        return GFX_ERR_INVALID_CALL;

    // What already holds the asked values need not be cleared again: a
    // frame that draws nothing clears nothing twice.
    const float depth = std::clamp(z, 0.0f, 1.0f);
    if (flags & GFX_CLEAR_TARGET) {
        bool cleared = true;
        // One glClear serves all bound targets, so the colour clear is skipped only if each of
        // them already holds this colour throughout. A single target that differs has them all
        // cleared again.
        for (const GfxSurfaceRef& target : s.targets) {
            if (target && !(target->solid && target->solidColour == colour && target->CoveredBy(s.viewport)))
                cleared = false;
        }
        if (cleared)
            flags &= ~static_cast<uint32_t>(GFX_CLEAR_TARGET);
    }
    if (const GfxSurface* d = s.depthTarget.get(); d != nullptr && d->CoveredBy(s.viewport)) {
        // The comparison uses the clamped depth, the same form that is recorded after a clear.
        // Asking for 2.0 twice compares 1.0 with 1.0 and skips the second clear.
        if (d->depthCleared && d->clearedDepth == depth)
            flags &= ~static_cast<uint32_t>(GFX_CLEAR_ZBUFFER);
        if (d->stencilCleared && d->clearedStencil == (stencil & 0xFF))
            flags &= ~static_cast<uint32_t>(GFX_CLEAR_STENCIL);
    }
    if ((flags & 7) == 0)
        return GFX_OK;
    // A depth buffer without storage stands for one value everywhere: a
    // clear of part of it needs the storage.
    GfxSurface* const depthTarget = s.depthTarget.get();
    // With a 640x480 buffer standing for 1.0, clearing its left half to 0.5 leaves two values in
    // it, which a single recorded value cannot express. A clear of the whole buffer needs no
    // storage, only a new record.
    if (depthTarget != nullptr && depthTarget->storageDeferred && (flags & (GFX_CLEAR_ZBUFFER | GFX_CLEAR_STENCIL)) &&
        !depthTarget->CoveredBy(s.viewport)) {
        s.GiveDepthStorage(depthTarget);
        if (!s.BindDrawTargets())
            return GFX_ERR_INVALID_CALL;
    }
    // Read after the step above, which may just have given the buffer its storage.
    const bool depthStored = depthTarget != nullptr && !depthTarget->storageDeferred;
    if (flags & GFX_CLEAR_TARGET) {
        for (const GfxSurfaceRef& target : s.targets) {
            // Has to run before glClear, while the old pixels can still be copied or traded. A
            // viewport over the whole target counts as a full overwrite and avoids the copy.
            if (target)
                s.BeforeWrite(target.get(), target->CoveredBy(s.viewport));
        }
        if (s.targetsDirty && !s.BindDrawTargets()) // a target traded its storage
            return GFX_ERR_INVALID_CALL;
    }

    // Only the viewport is cleared, and the write masks do not apply.
    GLenum drawBuffers[GFX_MAX_TARGETS];
    for (int i = 0; i < GFX_MAX_TARGETS; ++i) {
        drawBuffers[i] = s.targets[i] ? GL_COLOR_ATTACHMENT0 + i : GL_NONE;
    }
    glDrawBuffers(GFX_MAX_TARGETS, drawBuffers);
    // Turned on only now, since the storage fill and the back buffer copy above must reach whole
    // surfaces. It is off again right after the clear, as Present and the copies expect.
    glEnable(GL_SCISSOR_TEST);
    glScissor(s.viewport.x, s.viewport.y, s.viewport.width, s.viewport.height);
    GLbitfield bits = 0;
    GLbitfield depthBits = 0; // cleared, or stood for by a buffer without storage
    if (flags & GFX_CLEAR_TARGET) {
        bits |= GL_COLOR_BUFFER_BIT;
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f, (colour & 0xFF) / 255.0f,
                     ((colour >> 24) & 0xFF) / 255.0f);
    }
    if ((flags & GFX_CLEAR_ZBUFFER) && depthTarget != nullptr) {
        depthBits |= GL_DEPTH_BUFFER_BIT;
        glDepthMask(GL_TRUE);
        glClearDepth(depth);
    }
    if ((flags & GFX_CLEAR_STENCIL) && depthTarget != nullptr && depthTarget->info.stencil) {
        depthBits |= GL_STENCIL_BUFFER_BIT;
        glStencilMask(0xFF);
        glClearStencil(static_cast<GLint>(stencil & 0xFF));
    }
    // Without storage nothing is attached to clear. The depth and stencil values are then only
    // recorded below, and GiveDepthStorage writes them if storage is needed later.
    if (depthStored)
        bits |= depthBits;
    if (bits != 0)
        glClear(bits);
    glDisable(GL_SCISSOR_TEST);
    if (flags & GFX_CLEAR_TARGET) {
        for (const GfxSurfaceRef& target : s.targets) {
            if (!target)
                continue;
            // The record holds only if the clear reached every pixel. It is limited to GL_RGBA8,
            // which has eight bits for each channel and so keeps a 0xAARRGGBB colour exactly.
            target->solid = target->info.internalFormat == GL_RGBA8 && target->CoveredBy(s.viewport);
            target->solidColour = colour;
        }
    }
    if (GfxSurface* d = depthTarget) {
        if (depthBits & GL_DEPTH_BUFFER_BIT) {
            // After a partial clear the buffer no longer has one known value, so the flag goes
            // false and the next clear is not skipped.
            d->depthCleared = d->CoveredBy(s.viewport);
            d->clearedDepth = depth;
        }
        if (depthBits & GL_STENCIL_BUFFER_BIT) {
            d->stencilCleared = d->CoveredBy(s.viewport);
            d->clearedStencil = stencil & 0xFF;
        }
    }
    // The masks were forced open for the clear, and the recorded states are applied again so that
    // drawing obeys them.
    s.ApplyRenderState(GFX_RS_COLORWRITEENABLE, s.renderStates[GFX_RS_COLORWRITEENABLE]);
    s.ApplyRenderState(GFX_RS_ZWRITEENABLE, s.renderStates[GFX_RS_ZWRITEENABLE]);
    s.ApplyRenderState(GFX_RS_STENCILWRITEMASK, s.renderStates[GFX_RS_STENCILWRITEMASK]);
    // The fixed-function shader writes the first target only.
    const GLenum first = GL_COLOR_ATTACHMENT0;
    glDrawBuffers(1, &first);
    return GFX_OK;
}
