// Texture records: every device texture the engine makes is wrapped in one
// CTexture. This file also holds the render-target stack (the saved target
// sets that surfaces and the manual clear push and pop) and the binding of
// records as textures of a stage.
#pragma once

#include "Host/Graphics/Gfx_Device.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

/// Flags of a texture record.
enum : uint32_t
{
    TEXTURE_TARGET_DIRTY = 0x1,  // a render target written since its last resolve
    TEXTURE_DEFAULT_POOL = 0x8,  // lives in device memory only
    TEXTURE_MANAGED_POOL = 0x10, // can be written directly
};

/// The engine's texture formats (format indexes); any other value is passed
/// to the device as a format code of its own.
enum : int32_t
{
    TEXTURE_FORMAT_DEFAULT = 0, // taken from the image
    TEXTURE_FORMAT_DXT1 = 1,
    TEXTURE_FORMAT_DXT2 = 2,
    TEXTURE_FORMAT_DXT3 = 3,
    TEXTURE_FORMAT_DXT4 = 4,
    TEXTURE_FORMAT_DXT5 = 5,
    TEXTURE_FORMAT_A8R8G8B8 = 6,
    TEXTURE_FORMAT_D32 = 7,
    TEXTURE_FORMAT_D24S8 = 8,
    TEXTURE_FORMAT_R16F = 9,
    TEXTURE_FORMAT_R32F = 10,
    TEXTURE_FORMAT_A4R4G4B4 = 11,
};

/// Flags of GR_D3D_CreateTexture.
enum : uint32_t
{
    TEXTURE_CREATE_RENDER_TARGET = 0x1,
};

/// One texture record. Records are made and freed only here
/// (GR_D3D_Create* and GR_D3D_FreeTexture); whoever made one owns it.
struct CTexture
{
    int32_t format = 0;      // texture format index
    uint32_t packedSize = 0; // width - 1 (bits 0-12), height - 1 (13-25), levels - 1 (26-31)
    uint32_t flags = 0;
    GfxTextureRef texture;               // the device texture (none when an image failed to decode)
    GfxSurfaceRef target;                // a render target's own surface, else level 0 of the texture
    GfxSurfaceRef depth;                 // a render target's depth-stencil surface
    std::unique_ptr<uint8_t[]> cpuBlock; // the CPU copy (GR_D3D_KeepCpuCopy)
    uint8_t* pixels = nullptr;           // its start, 16-byte aligned
    bool uploaded = false;               // pixels were sent without a CPU copy
    CTexture* next = nullptr;            // the global texture list

    int32_t Width() const { return static_cast<int32_t>(packedSize & 0x1FFF) + 1; }
    int32_t Height() const { return static_cast<int32_t>((packedSize >> 13) & 0x1FFF) + 1; }
};

/// What the creators from pixels and from images report.
struct TextureImageInfo
{
    int32_t width = 0, height = 0;
    int32_t depth = 0; // bits per pixel
    int32_t mipLevels = 0;
    int32_t format = 0; // format index
    int32_t resourceType = -1;
    int32_t fileFormat = 0;
};

/// Decodes an encoded image (PNG and the others the image decoders read)
/// into A8R8G8B8 pixels, rows top first; fills width, height, depth and the
/// file format of `info`. False when it cannot read the image.
using TextureImageDecoder = bool (*)(const uint8_t* data, uint32_t size, std::vector<uint32_t>& pixels,
                                     TextureImageInfo& info);

/// Installs the image decoder (null: none; images then make records
/// without a device texture).
void GR_D3D_SetImageDecoder(TextureImageDecoder decoder);

/// The smaller of the device's largest texture width and height, 8192 while
/// the device does not say.
int32_t GR_D3D_MaxTextureSize();
/// Bytes per texel of a texture record's format (as
/// TextureFormat_BytesPerPixel of the format; 1 for none).
int32_t TextureFormat_BytesPerPixel(const CTexture* record);
/// A texture of one level, its size rounded up to powers of two (not for a
/// render target) and limited to the largest size, with a zeroed CPU copy.
/// A render target gets a surface of its own (with the device's
/// multisampling) and a depth-stencil surface, and no CPU copy (uploads to
/// it fail). None on failure.
CTexture* GR_D3D_CreateTexture(int32_t width, int32_t height, int32_t levels, uint32_t flags, int32_t format);
/// An A8R8G8B8 texture holding width x height pixels (0xAARRGGBB words).
CTexture* GR_D3D_CreateTextureFromPixels(const uint32_t* pixels, int32_t width, int32_t height, TextureImageInfo* info);
/// A texture from a "RAW " block (kind 0: 32-bit RGBA pixels; kind 1: 16-bit
/// pixels of four nibbles, alpha last) or an encoded image. The data is
/// left as it is. None for a malformed "RAW " block; an image the decoder
/// cannot read gives a record without a device texture.
CTexture* GR_D3D_CreateTextureFromImage(const uint8_t* data, uint32_t size, TextureImageInfo* info, int32_t format);
/// Starts decoding the PNG images among these byte ranges on a worker, while
/// the main thread goes on (a game's texture pages, while the window
/// opens). GR_D3D_CreateTextureFromImage of exactly one of these ranges
/// then waits for the worker and takes its pixels instead of decoding; the
/// texture is the same. Nothing without an image decoder installed.
void GR_D3D_DecodeAhead(const std::vector<std::pair<const uint8_t*, uint32_t>>& images);
/// Waits for the worker and drops the pixels nobody took.
void GR_D3D_EndDecodeAhead();
/// Keeps the engine's table of built-in images (start-up).
void GR_D3D_SetBuiltinImages(const uint8_t* table, uint32_t size);
/// A texture from entry i of the built-in images; none outside the table.
CTexture* GR_D3D_CreateBuiltinTexture(int32_t index);
/// The texture's CPU copy, made (all zero) at the first call: for records
/// whose pixels are written here and sent a rectangle at a time (the glyph
/// cache). Null for a render target.
uint8_t* GR_D3D_KeepCpuCopy(CTexture* record);
/// Copies width x height pixels (rows width texels apart, in the texture's
/// own format) into the device texture, through the CPU copy when the
/// record keeps one; the texture beyond the image is zero. Only level 0
/// exists.
bool GR_D3D_UploadTexture(CTexture* record, int32_t level, int32_t width, int32_t height, const void* pixels);
/// Sends a rectangle of the CPU copy (32-bit textures) to the device,
/// clipped to the texture; true when there is nothing to send.
bool GR_D3D_UpdateTextureRect(CTexture* record, int32_t x, int32_t y, int32_t width, int32_t height);
/// Frees a record (none: nothing): the batch, the saved targets and the
/// bound targets let go of it first.
void GR_D3D_FreeTexture(CTexture* record);
/// The head of the list of every record (newest first).
CTexture* GR_D3D_TextureList();
/// Hooks of the device's texture management; nothing on this device.
void GR_D3D_PreloadTexture(CTexture* record);
void GR_D3D_SetTexturePriority(CTexture* record, uint32_t priority);
void GR_D3D_FlushTexture(CTexture* record);

/// Most saved target sets, and most colour targets in a set.
constexpr int32_t RENDER_TARGET_LEVELS = 8;
constexpr int32_t RENDER_TARGET_SLOTS = 4;

/// Copies a render target's surface into its texture (clears the dirty flag).
void GR_D3D_ResolveTarget(CTexture* record);
/// Saves the bound colour targets and depth-stencil surface; false when
/// all 8 levels are in use.
bool GR_D3D_PushTargets();
/// Restores the last saved set (flushing the batch first); false without a
/// device or with nothing saved.
bool GR_D3D_PopTargets();
/// Pops every saved level.
void GR_D3D_PopAllTargets();
/// Forgets the saved levels without restoring them (their surfaces are let
/// go); the end of a frame does this with a stack left deeper than one.
void GR_D3D_DropAllTargets();
/// Every bound-target record becomes none: the device's targets are the
/// back buffer again (after a reset or the device's release).
void GR_D3D_ForgetBoundTargets();
/// Number of saved levels.
int32_t GR_D3D_TargetDepth();
/// Binds a record as colour target `index` (target 0 also binds its depth
/// surface); flushes the batch first.
bool GR_D3D_SetRenderTarget(int32_t index, CTexture* record);
/// The record bound as colour target `index` (none for the back buffer).
CTexture* GR_D3D_BoundTarget(int32_t index);
/// Texture times vertex colour on stage 0 (on), or the texture alone.
void GR_D3D_SetTextureBlending(bool on);
/// Binds a record (resolving a dirty target first) or no texture to a
/// stage; counts the swaps of device texture.
void GR_D3D_SetTexture(int32_t stage, CTexture* record);
