// Textures, surfaces and vertex buffers: creation, upload, read-back and
// copies between surfaces.
#include "Host/Graphics/Gfx_Internal.h"

#include <algorithm>
#include <cstring>

#ifndef GL_COMPRESSED_RGBA_S3TC_DXT1_EXT
// Supplied when the GL headers lack the S3TC extension names. The test on the DXT1 name stands for
// all three.
#define GL_COMPRESSED_RGBA_S3TC_DXT1_EXT 0x83F1
#define GL_COMPRESSED_RGBA_S3TC_DXT3_EXT 0x83F2
#define GL_COMPRESSED_RGBA_S3TC_DXT5_EXT 0x83F3
#endif

namespace {

// Turns GL's pending errors into one result and leaves none behind. GL can hold several at once,
// so the loop reads until GL_NO_ERROR, while the first one read decides the result. Callers empty
// the queue before their own work, so that an older error is not blamed on them.
GfxResult ErrorResult()
{
    GLenum error = glGetError();
    GLenum last = error;
    while (last != GL_NO_ERROR)
        last = glGetError();
    if (error == GL_NO_ERROR)
        return GFX_OK;
    return error == GL_OUT_OF_MEMORY ? GFX_ERR_OUT_OF_VIDEO_MEMORY : GFX_ERR_INVALID_CALL;
}

// The right and bottom edges are exclusive and an empty rectangle is refused. On a 640 by 480
// surface, 0, 0, 640, 480 passes, while a right edge of 641, or one equal to left, fails.
bool InsideSurface(const GfxRect& rect, int width, int height)
{
    return rect.left >= 0 && rect.top >= 0 && rect.left < rect.right && rect.top < rect.bottom && rect.right <= width &&
           rect.bottom <= height;
}

// Gives the texture bound to the active unit's 2D target its one level of
// that format and size (contents undefined).
void AllocateBoundTexture(const GfxFormatInfo& info, int width, int height)
{
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(Gfx_TextureInternalFormat(info)), width, height, 0, info.format,
                 info.type, nullptr);
}

} // namespace

bool Gfx_GetFormatInfo(GfxFormat format, GfxFormatInfo& info)
{
    // Cleared first, so an unknown format leaves no values from an earlier use.
    info = GfxFormatInfo{};
    switch (format) {
    case GFX_FMT_A8R8G8B8:
        info = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, 0, false, false, false, false};
        return true;
    case GFX_FMT_X8R8G8B8:
        // Same bytes as A8R8G8B8, but marked opaque: the fourth byte carries no alpha, and
        // CreateTexture makes it read as one.
        info = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4, 0, false, false, false, true};
        return true;
    case GFX_FMT_A4R4G4B4:
        info = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, 2, 0, false, false, false, false};
        return true;
    case GFX_FMT_R16F:
        info = {GL_R16F, GL_RED, GL_HALF_FLOAT, 2, 0, false, false, true, false};
        return true;
    case GFX_FMT_R32F:
        info = {GL_R32F, GL_RED, GL_FLOAT, 4, 0, false, false, true, false};
        return true;
    case GFX_FMT_D16:
        info = {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, 2, 0, true, false, false, false};
        return true;
    case GFX_FMT_D32:
        info = {GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, 4, 0, true, false, false, false};
        return true;
    case GFX_FMT_D24S8:
        info = {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, 4, 0, true, true, false, false};
        return true;
    case GFX_FMT_DXT1:
        // Block formats have a block size and zero bytes per pixel. Elsewhere blockBytes != 0 is
        // the test for compressed, and it has to come before any division by bytesPerPixel.
        info = {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, 0, 8, false, false, false, false};
        return true;
    case GFX_FMT_DXT2:
    // DXT2 has the same block layout as DXT3, and DXT4 the same as DXT5; the pairs differ only in
    // whether colour is premultiplied by alpha, which GL has no separate format for.
    case GFX_FMT_DXT3:
        info = {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, 0, 16, false, false, false, false};
        return true;
    case GFX_FMT_DXT4:
    case GFX_FMT_DXT5:
        info = {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, 0, 16, false, false, false, false};
        return true;
    default:
        return false;
    }
}

bool Gfx_BytesAsGiven(const GfxFormatInfo& info)
{
    // Holds for A8R8G8B8 and X8R8G8B8. MakeSurface also uses it to choose between a texture and a
    // renderbuffer.
    return info.internalFormat == GL_RGBA8 && info.format == GL_BGRA && info.type == GL_UNSIGNED_BYTE;
}

GLenum Gfx_TextureInternalFormat(const GfxFormatInfo& info)
{
    // Those two formats ask for unsized GL_RGBA, which leaves the exact storage to the driver. The
    // sized format stays in info for renderbuffers and for comparing surfaces.
    return Gfx_BytesAsGiven(info) ? GL_RGBA : info.internalFormat;
}

//----------------------------------------------------------------------------
// Textures and surfaces

GfxResult CGfxDevice::CreateTexture(int width, int height, GfxFormat format, bool renderTarget, GfxTextureRef& out)
{
    GfxDeviceState& s = *m_state;
    out.reset();
    auto texture = std::make_shared<GfxTexture>();
    if (!Gfx_GetFormatInfo(format, texture->info))
        return GFX_ERR_INVALID_CALL;
    const GfxFormatInfo& info = texture->info;
    if (width < 1 || height < 1 || width > s.caps.maxTextureWidth || height > s.caps.maxTextureHeight) {
        return GFX_ERR_INVALID_CALL;
    }
    // Compressed textures need the device's support and can't be drawn to, so this is reported as
    // not available rather than as a bad call.
    if (info.blockBytes != 0 && (!s.caps.compressedTextures || renderTarget))
        return GFX_ERR_NOT_AVAILABLE;
    if (renderTarget && info.depth)
        return GFX_ERR_INVALID_CALL;

    texture->owner = s.owner;
    texture->width = width;
    texture->height = height;
    texture->format = format;
    texture->renderTarget = renderTarget;
    // Drops errors left by earlier calls, so ErrorResult below reports only on this texture.
    while (glGetError() != GL_NO_ERROR) {
    }
    glGenTextures(1, &texture->name);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture->name);
    // There is only level 0. With GL's default maximum level, a mipmapping filter would find the
    // texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    if (info.blockBytes != 0) {
        // Sizes are rounded up to whole 4 by 4 blocks: 10 by 6 in DXT1 is 3 * 2 blocks of 8 bytes,
        // 48 in all.
        const GLsizei size = ((width + 3) / 4) * ((height + 3) / 4) * info.blockBytes;
        std::vector<uint8_t> zero(static_cast<size_t>(size), 0);
        glCompressedTexImage2D(GL_TEXTURE_2D, 0, info.internalFormat, width, height, 0, size, zero.data());
    } else if (renderTarget) {
        // A render target gets only its name here. GiveTextureStorage allocates the pixels later
        // and has to run before they are used.
        texture->storageDeferred = true;
    } else {
        AllocateBoundTexture(texture->info, texture->width, texture->height);
    }
    if (info.singleChannel) {
        // These read as (r, 1, 1, 1) on the device the engine expects.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
    }
    if (info.opaque)
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    const GfxResult result = ErrorResult();
    // Unit 0 goes back to the texture of stage 0, or the white one if the stage is empty. Each
    // function here that borrows the unit does the same, so the device's bindings still match its
    // textures list.
    glBindTexture(GL_TEXTURE_2D, s.textures[0] ? s.textures[0]->name : s.whiteTexture);
    if (Gfx_Failed(result))
        return result;
    out = std::move(texture);
    return GFX_OK;
}

void GfxDeviceState::GiveTextureStorage(GfxTexture* texture)
{
    // Does nothing for null or for a texture that has its storage, so it can be called before
    // every use.
    if (texture == nullptr || !texture->storageDeferred)
        return;
    texture->storageDeferred = false;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture->name);
    AllocateBoundTexture(texture->info, texture->width, texture->height);
    // Unit 0 is left on the stage 0 texture, not on this one, so a caller that wants to work on
    // this texture must bind it afterwards.
    glBindTexture(GL_TEXTURE_2D, textures[0] ? textures[0]->name : whiteTexture);
}

// Makes a surface that stands alone, not one that belongs to a texture. Depth gets a renderbuffer,
// single-sampled 8-bit colour a texture, and the rest a renderbuffer with its samples. It does not
// check size or sample count; CreateRenderTarget and CreateDepthStencilSurface do that before
// calling.
GfxResult GfxDeviceState::MakeSurface(int width, int height, GfxFormat format, int samples, GfxSurfaceRef& out)
{
    out.reset();
    auto surface = std::make_shared<GfxSurface>();
    if (!Gfx_GetFormatInfo(format, surface->info) || surface->info.blockBytes != 0)
        return GFX_ERR_INVALID_CALL;
    const GfxFormatInfo& info = surface->info;
    surface->owner = owner;
    surface->width = width;
    surface->height = height;
    surface->format = format;
    // One sample means no multisampling and is stored as 0, so the count is either 0 or at least
    // 2.
    surface->samples = samples > 1 ? samples : 0;
    while (glGetError() != GL_NO_ERROR) {
    }
    if (info.depth) {
        glGenRenderbuffers(1, &surface->renderbuffer);
        surface->storageDeferred = true; // GfxDeviceState::GiveDepthStorage
    } else if (surface->samples == 0 && Gfx_BytesAsGiven(info)) {
        glGenTextures(1, &surface->colourTexture);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, surface->colourTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        AllocateBoundTexture(info, width, height);
        glBindTexture(GL_TEXTURE_2D, textures[0] ? textures[0]->name : whiteTexture);
    } else {
        // Reached by multisampled colour and by formats other than the two 8-bit ones. With a
        // sample count of 0, this call allocates ordinary single-sampled storage.
        glGenRenderbuffers(1, &surface->renderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, surface->renderbuffer);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, surface->samples, info.internalFormat, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
    }
    const GfxResult result = ErrorResult();
    if (Gfx_Failed(result))
        return result;
    out = std::move(surface);
    return GFX_OK;
}

// Accepts uncompressed colour formats only, within the texture size limits and with a sample count
// CheckMultiSample allows. The reference is null after a failure.
GfxResult CGfxDevice::CreateRenderTarget(int width, int height, GfxFormat format, int samples, GfxSurfaceRef& out)
{
    GfxDeviceState& s = *m_state;
    out.reset();
    GfxFormatInfo info;
    if (!Gfx_GetFormatInfo(format, info) || info.depth || info.blockBytes != 0)
        return GFX_ERR_INVALID_CALL;
    if (width < 1 || height < 1 || width > s.caps.maxTextureWidth || height > s.caps.maxTextureHeight ||
        !CheckMultiSample(samples)) {
        return GFX_ERR_INVALID_CALL;
    }
    return s.MakeSurface(width, height, format, samples, out);
}

// The depth counterpart of CreateRenderTarget. Success does not mean the memory is there yet,
// since MakeSurface puts off the storage of depth surfaces.
GfxResult CGfxDevice::CreateDepthStencilSurface(int width, int height, GfxFormat format, int samples,
                                                GfxSurfaceRef& out)
{
    GfxDeviceState& s = *m_state;
    out.reset();
    GfxFormatInfo info;
    if (!Gfx_GetFormatInfo(format, info) || !info.depth)
        return GFX_ERR_INVALID_CALL;
    if (width < 1 || height < 1 || width > s.caps.maxTextureWidth || height > s.caps.maxTextureHeight ||
        !CheckMultiSample(samples)) {
        return GFX_ERR_INVALID_CALL;
    }
    return s.MakeSurface(width, height, format, samples, out);
}

// Gives the surface view of a texture. The surface holds the texture strongly and the texture
// holds the surface weakly, so there is no cycle. While anyone keeps the surface, each call
// returns that same one, so its solid and cleared flags are shared; after the last reference goes,
// the next call makes a new one.
GfxSurfaceRef CGfxDevice::GetTextureSurface(const GfxTextureRef& texture)
{
    if (!texture)
        return nullptr;
    if (GfxSurfaceRef existing = texture->surface.lock())
        return existing;
    auto surface = std::make_shared<GfxSurface>();
    surface->owner = texture->owner;
    surface->texture = texture;
    surface->width = texture->width;
    surface->height = texture->height;
    surface->format = texture->format;
    surface->info = texture->info;
    texture->surface = surface;
    return surface;
}

GfxSurfaceDesc CGfxDevice::Describe(const GfxTexture* texture)
{
    if (texture == nullptr)
        return {};
    return {texture->width, texture->height, texture->format, 0, texture->renderTarget, texture->info.depth};
}

GfxSurfaceDesc CGfxDevice::Describe(const GfxSurface* surface)
{
    if (surface == nullptr)
        return {};
    // A surface over a texture follows the texture's own flag. One standing alone counts as a
    // render target unless it is a depth surface.
    const bool target = surface->texture ? surface->texture->renderTarget : !surface->info.depth;
    return {surface->width, surface->height, surface->format, surface->samples, target, surface->info.depth};
}

// Copies caller memory into part of a texture. Pitch is the distance in bytes between rows of
// pixels, or between rows of blocks for compressed formats. Depth textures, empty rectangles and
// ones reaching outside are refused before any GL call.
GfxResult CGfxDevice::UpdateTexture(GfxTexture* texture, const GfxRect& rect, const void* pixels, int pitch)
{
    GfxDeviceState& s = *m_state;
    if (texture == nullptr || pixels == nullptr || texture->info.depth)
        return GFX_ERR_INVALID_CALL;
    if (!InsideSurface(rect, texture->width, texture->height))
        return GFX_ERR_INVALID_CALL;
    const GfxFormatInfo& info = texture->info;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;

    while (glGetError() != GL_NO_ERROR) {
    }
    // The pixels are about to change, so the surface may no longer claim to be one colour or
    // freshly cleared. StretchRect would otherwise trust the old colour and skip a copy that is
    // needed.
    if (GfxSurfaceRef surface = texture->surface.lock())
        surface->solid = surface->depthCleared = surface->stencilCleared = false;
    // Must come before the bind below: a partial upload needs storage to write into, and this call
    // leaves unit 0 bound to the stage 0 texture.
    s.GiveTextureStorage(texture);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture->name);
    if (info.blockBytes != 0) {
        // Whole blocks only: the rectangle starts on a block and ends on one
        // or at the texture's edge.
        const bool aligned = rect.left % 4 == 0 && rect.top % 4 == 0 &&
                             (width % 4 == 0 || rect.right == texture->width) &&
                             (height % 4 == 0 || rect.bottom == texture->height);
        // Rounded up to whole blocks: a width of 10 in a 16-byte format is 3 blocks, 48 bytes a
        // row.
        const int rowBytes = ((width + 3) / 4) * info.blockBytes;
        const int rows = (height + 3) / 4;
        if (!aligned || pitch < rowBytes) {
            glBindTexture(GL_TEXTURE_2D, s.textures[0] ? s.textures[0]->name : s.whiteTexture);
            return GFX_ERR_INVALID_CALL;
        }
        // The compressed upload is given one tight run of blocks, so the rows are gathered without
        // the gaps a larger pitch leaves.
        std::vector<uint8_t> packed(static_cast<size_t>(rowBytes) * rows);
        for (int row = 0; row < rows; ++row) {
            std::memcpy(packed.data() + static_cast<size_t>(row) * rowBytes,
                        static_cast<const uint8_t*>(pixels) + static_cast<size_t>(row) * pitch, rowBytes);
        }
        glCompressedTexSubImage2D(GL_TEXTURE_2D, 0, rect.left, rect.top, width, height, info.internalFormat,
                                  static_cast<GLsizei>(packed.size()), packed.data());
    } else {
        if (pitch < width * info.bytesPerPixel) {
            glBindTexture(GL_TEXTURE_2D, s.textures[0] ? s.textures[0]->name : s.whiteTexture);
            return GFX_ERR_INVALID_CALL;
        }
        // GL counts the row length in pixels, so the caller's memory can be used directly only
        // when the pitch is a whole number of them: 512 bytes at 4 per pixel is 128. A pitch of
        // 402 can't be expressed and takes the copying branch.
        if (pitch % info.bytesPerPixel == 0) {
            glPixelStorei(GL_UNPACK_ROW_LENGTH, pitch / info.bytesPerPixel);
            glTexSubImage2D(GL_TEXTURE_2D, 0, rect.left, rect.top, width, height, info.format, info.type, pixels);
            // The row length is context state and would skew every later upload, so it goes back
            // to 0, meaning the upload's own width.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
        } else {
            const size_t rowBytes = static_cast<size_t>(width) * info.bytesPerPixel;
            std::vector<uint8_t> packed(rowBytes * height);
            for (int row = 0; row < height; ++row) {
                std::memcpy(packed.data() + row * rowBytes,
                            static_cast<const uint8_t*>(pixels) + static_cast<size_t>(row) * pitch, rowBytes);
            }
            glTexSubImage2D(GL_TEXTURE_2D, 0, rect.left, rect.top, width, height, info.format, info.type,
                            packed.data());
        }
    }
    const GfxResult result = ErrorResult();
    glBindTexture(GL_TEXTURE_2D, s.textures[0] ? s.textures[0]->name : s.whiteTexture);
    return result;
}

// Reads a rectangle of a colour surface into caller memory. The output is always 4 bytes a pixel
// in BGRA order, whatever the surface's format. The first row written is the one at rect.top. It
// returns with the device's draw framebuffer bound again.
GfxResult CGfxDevice::ReadSurface(GfxSurface* surface, const GfxRect& rect, void* pixels, int pitch)
{
    GfxDeviceState& s = *m_state;
    if (surface == nullptr || pixels == nullptr || surface->info.depth || surface->info.blockBytes != 0) {
        return GFX_ERR_INVALID_CALL;
    }
    // The pitch must hold a row of 4-byte pixels and be a multiple of 4, because
    // GL_PACK_ROW_LENGTH counts pixels: 1024 bytes becomes 256.
    if (!InsideSurface(rect, surface->width, surface->height) || pitch < (rect.right - rect.left) * 4 ||
        pitch % 4 != 0) {
        return GFX_ERR_INVALID_CALL;
    }
    // StretchRect may only have noted which surface the back buffer shows, without copying. The
    // pixels must then come from that surface.
    if (surface == s.backBuffer.get() && s.backSource)
        surface = s.backSource.get(); // what the back buffer holds
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.readFramebuffer);
    s.AttachSurface(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, surface);
    GLuint resolved = 0;
    // glReadPixels can't read a multisampled framebuffer.
    if (surface->samples > 1) {
        // Resolve the samples into a plain buffer of the same size first.
        glGenRenderbuffers(1, &resolved);
        glBindRenderbuffer(GL_RENDERBUFFER, resolved);
        glRenderbufferStorage(GL_RENDERBUFFER, surface->info.internalFormat, surface->width, surface->height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.copyFramebuffer);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolved);
        glBlitFramebuffer(0, 0, surface->width, surface->height, 0, 0, surface->width, surface->height,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // From here on the read framebuffer is the one holding the resolved copy, so the read
        // below is the same with or without samples.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, s.copyFramebuffer);
    }
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ROW_LENGTH, pitch / 4);
    glReadPixels(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, GL_BGRA, GL_UNSIGNED_BYTE,
                 pixels);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    if (resolved != 0) {
        // Detached before it is deleted, while copyFramebuffer is still the bound read
        // framebuffer. Then readFramebuffer is bound again, because the detach below must act on
        // the one that holds the surface.
        glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
        glDeleteRenderbuffers(1, &resolved);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, s.readFramebuffer);
    }
    s.AttachSurface(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, nullptr);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.drawFramebuffer);
    return ErrorResult();
}

// Copies between two surfaces, scaling if the rectangles differ; a null rectangle means the whole
// surface. Colour copies have two shortcuts that copy nothing: the destination already has the
// source's solid colour, or the back buffer can refer to the source. Otherwise it blits from
// readFramebuffer to copyFramebuffer and binds the device's draw framebuffer again at the end.
GfxResult CGfxDevice::StretchRect(GfxSurface* source, const GfxRect* sourceRect, GfxSurface* dest,
                                  const GfxRect* destRect, GfxFilter filter)
{
    GfxDeviceState& s = *m_state;
    // Depth copies only to depth and colour to colour. The destination can't be multisampled, so
    // samples are resolved here but never produced.
    if (source == nullptr || dest == nullptr || source->info.depth != dest->info.depth || dest->samples > 1 ||
        source->info.blockBytes != 0 || dest->info.blockBytes != 0) {
        return GFX_ERR_INVALID_CALL;
    }
    const GfxRect from = sourceRect ? *sourceRect : GfxRect{0, 0, source->width, source->height};
    const GfxRect to = destRect ? *destRect : GfxRect{0, 0, dest->width, dest->height};
    if (!InsideSurface(from, source->width, source->height) || !InsideSurface(to, dest->width, dest->height)) {
        return GFX_ERR_INVALID_CALL;
    }
    const bool sameSize = from.right - from.left == to.right - to.left && from.bottom - from.top == to.bottom - to.top;
    // Depth is never scaled or resolved: the rectangles must match in size and the surfaces in
    // sample count.
    if (source->info.depth && (!sameSize || source->samples != dest->samples))
        return GFX_ERR_INVALID_CALL;
    const bool wholeDest = to.left == 0 && to.top == 0 && to.right == dest->width && to.bottom == dest->height;
    // Known in advance to give one colour everywhere: the source is solid, it covers the entire
    // destination, and equal internal formats mean the colour is stored alike. The source
    // rectangle doesn't matter, since any part of a solid surface has the same colour.
    const bool solidCopy =
        !source->info.depth && source->solid && wholeDest && dest->info.internalFormat == source->info.internalFormat;
    if (solidCopy && dest->solid && dest->solidColour == source->solidColour)
        return GFX_OK; // it already holds that colour everywhere
    if (!source->info.depth) {
        if (source == s.backBuffer.get())
            s.KeepBackBuffer();
        const bool wholeSource =
            from.left == 0 && from.top == 0 && from.right == source->width && from.bottom == source->height;
        // A whole surface put over the whole back buffer needn't be copied: backSource records it,
        // and ReadSurface then reads from it. A solid source is left to the real blit, which
        // passes its colour record on.
        if (dest == s.backBuffer.get() && wholeSource && wholeDest && !source->solid && s.CanStandFor(source)) {
            s.backSource = source->shared_from_this();
            dest->solid = false;
            return GFX_OK;
        }
        // Comes after the shortcuts, which write no pixels, and before the blit. It is told
        // whether the copy replaces everything in the destination.
        s.BeforeWrite(dest, wholeDest);
    }

    if (source->info.depth) {
        // MakeSurface leaves depth surfaces without storage, and a renderbuffer without it can't
        // be blitted from or to.
        s.GiveDepthStorage(source);
        s.GiveDepthStorage(dest);
    }
    while (glGetError() != GL_NO_ERROR) {
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.readFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.copyFramebuffer);
    if (source->info.depth) {
        // Formats with stencil attach to the combined point, so that one attachment serves both
        // parts.
        const GLenum point = source->info.stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
        // A renderbuffer is attached directly. For a surface over a texture, 0 empties the point
        // and the texture is attached after it.
        glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, point, GL_RENDERBUFFER,
                                  source->texture ? 0 : source->renderbuffer);
        if (source->texture)
            glFramebufferTexture2D(GL_READ_FRAMEBUFFER, point, GL_TEXTURE_2D, source->texture->name, 0);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, point, GL_RENDERBUFFER, dest->texture ? 0 : dest->renderbuffer);
        if (dest->texture)
            glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, point, GL_TEXTURE_2D, dest->texture->name, 0);
        // Stencil is copied only when both surfaces have it; asking for it with one side missing
        // would be a GL error or copy nothing.
        GLbitfield bits =
            GL_DEPTH_BUFFER_BIT | (source->info.stencil && dest->info.stencil ? GL_STENCIL_BUFFER_BIT : 0);
        // GL allows only nearest filtering when depth or stencil is blitted.
        glBlitFramebuffer(from.left, from.top, from.right, from.bottom, to.left, to.top, to.right, to.bottom, bits,
                          GL_NEAREST);
        // The destination now holds the source's values, so it no longer counts as cleared.
        dest->depthCleared = dest->stencilCleared = false;
        // Attaching renderbuffer 0 empties the point, whether it held a renderbuffer or a texture.
        // Both framebuffers are reused, and a depth image left behind would become part of later
        // colour copies.
        glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, point, GL_RENDERBUFFER, 0);
        glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, point, GL_RENDERBUFFER, 0);
    } else {
        s.AttachSurface(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, source);
        GLuint resolved = 0;
        GLuint resolveFramebuffer = 0;
        // When the sizes match, the blit below resolves the samples itself. Otherwise two steps
        // are needed: a multisampled 800 by 600 source going to 400 by 300 is first resolved at
        // 800 by 600, then scaled.
        if (source->samples > 1 && !sameSize) {
            // GL resolves only between rectangles of one size: resolve the
            // whole source first, then stretch from the plain copy.
            glGenRenderbuffers(1, &resolved);
            glBindRenderbuffer(GL_RENDERBUFFER, resolved);
            glRenderbufferStorage(GL_RENDERBUFFER, source->info.internalFormat, source->width, source->height);
            glBindRenderbuffer(GL_RENDERBUFFER, 0);
            // The resolve has a framebuffer of its own because the copy is its target here and its
            // source in the next blit, while copyFramebuffer takes the destination.
            glGenFramebuffers(1, &resolveFramebuffer);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer);
            glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolved);
            glBlitFramebuffer(0, 0, source->width, source->height, 0, 0, source->width, source->height,
                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveFramebuffer);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.copyFramebuffer);
        }
        s.AttachSurface(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, dest);
        // At equal sizes each pixel maps to exactly one pixel, so nearest filtering gives an exact
        // copy; linear is used only when scaling and when the caller didn't ask for point.
        glBlitFramebuffer(from.left, from.top, from.right, from.bottom, to.left, to.top, to.right, to.bottom,
                          GL_COLOR_BUFFER_BIT, filter == GFX_FILTER_POINT || sameSize ? GL_NEAREST : GL_LINEAR);
        // A solid source copied over all of a surface of its own format
        // leaves it solid in the same colour.
        dest->solid = solidCopy;
        dest->solidColour = source->solidColour;
        s.AttachSurface(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, nullptr);
        if (resolveFramebuffer != 0) {
            glDeleteFramebuffers(1, &resolveFramebuffer);
            glDeleteRenderbuffers(1, &resolved);
        }
        // The read binding may be the temporary framebuffer, just deleted. readFramebuffer is
        // bound again so that the source is detached from the one it was attached to.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, s.readFramebuffer);
        s.AttachSurface(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, nullptr);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.drawFramebuffer);
    const GfxResult result = ErrorResult();
    // After an error the destination's contents are unknown. A solid mark set above would let a
    // later copy be skipped, so it is withdrawn.
    if (Gfx_Failed(result))
        dest->solid = false;
    return result;
}

//----------------------------------------------------------------------------
// Vertex buffers

GfxResult CGfxDevice::CreateVertexBuffer(uint32_t bytes, bool dynamic, GfxVertexBufferRef& out)
{
    GfxDeviceState& s = *m_state;
    out.reset();
    // The limit is the largest signed 32-bit value, and an empty buffer is refused.
    if (bytes == 0 || bytes > 0x7FFFFFFF)
        return GFX_ERR_INVALID_CALL;
    auto buffer = std::make_shared<GfxVertexBuffer>();
    // Counts over all devices and is raised before use, so the first buffer gets serial 1.
    static uint64_t serials = 0;
    buffer->owner = s.owner;
    buffer->serial = ++serials;
    buffer->dynamic = dynamic;
    // The CPU copy that locks hand out. Its bytes are not initialised, so a caller must write them
    // before relying on them.
    buffer->shadow.reset(new uint8_t[bytes]);
    buffer->size = bytes;
    while (glGetError() != GL_NO_ERROR) {
    }
    glGenBuffers(1, &buffer->name);
    glBindBuffer(GL_ARRAY_BUFFER, buffer->name);
    // Reserves the GL storage without filling it; data arrives through UnlockVertexBuffer.
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW);
    const GfxResult result = ErrorResult();
    if (Gfx_Failed(result))
        return result;
    out = std::move(buffer);
    return GFX_OK;
}

// Hands out a pointer into the CPU copy and records the range for UnlockVertexBuffer. No GL call
// is made, so a lock never waits for the GPU. What earlier locks wrote is still there to read. The
// result is null for a null or already locked buffer or a range that doesn't fit.
void* CGfxDevice::LockVertexBuffer(GfxVertexBuffer* buffer, uint32_t offset, uint32_t size, uint32_t flags)
{
    if (buffer == nullptr || buffer->locked)
        return nullptr;
    const uint32_t total = buffer->size;
    // Checked first, so that total - offset below can't wrap round.
    if (offset > total)
        return nullptr;
    // Size 0 means up to the end: offset 200 in a buffer of 1000 bytes locks 800.
    if (size == 0)
        size = total - offset;
    if (size > total - offset)
        return nullptr;
    buffer->locked = true;
    buffer->lockOffset = offset;
    buffer->lockSize = size;
    // Only remembered here; the storage is replaced at unlock.
    buffer->discard = (flags & GFX_LOCK_DISCARD) != 0;
    return buffer->shadow.get() + offset;
}

// Ends the lock and sends the first written bytes of the locked range to GL. Until then changes
// made through the pointer exist only in the CPU copy. Unlocking a buffer that isn't locked is an
// error.
GfxResult CGfxDevice::UnlockVertexBuffer(GfxVertexBuffer* buffer, uint32_t written)
{
    if (buffer == nullptr || !buffer->locked)
        return GFX_ERR_INVALID_CALL;
    buffer->locked = false;
    glBindBuffer(GL_ARRAY_BUFFER, buffer->name);
    // Storage is replaced only if something was drawn from it since the last replacement. Filling
    // a buffer several times before a draw therefore reuses the same storage.
    if (buffer->discard && buffer->drawnFrom) {
        // New storage: the GPU may still be reading the old one.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(buffer->size), nullptr,
                     buffer->dynamic ? GL_STREAM_DRAW : GL_STATIC_DRAW);
        buffer->drawnFrom = false;
    }
    // The caller's count is held to the locked range: a lock of 400 bytes with 96 written sends
    // 96, and with 500 claimed sends 400. With 0 nothing is sent, though a discard above still
    // takes effect.
    const uint32_t size = std::min(buffer->lockSize, written);
    if (size > 0)
        glBufferSubData(GL_ARRAY_BUFFER, buffer->lockOffset, size, buffer->shadow.get() + buffer->lockOffset);
    return GFX_OK;
}

uint32_t CGfxDevice::GetVertexBufferSize(const GfxVertexBuffer* buffer)
{
    return buffer ? buffer->size : 0;
}
