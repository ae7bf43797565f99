// Texture records: every device texture the engine makes is wrapped in one
// CTexture. This file also holds the render-target stack (the saved target
// sets that surfaces and the manual clear push and pop) and the binding of
// records as textures of a stage.
#pragma once

#include "Host/Graphics/Gfx_Device.h"

#include <cstdint>

/// Flags of a texture record.
enum : uint32_t
{
    TEXTURE_TARGET_DIRTY = 0x1,  // a render target written since its last resolve
    TEXTURE_DEFAULT_POOL = 0x8,  // lives in device memory only
    TEXTURE_MANAGED_POOL = 0x10, // can be written directly
};

/// One texture record.
struct CTexture
{
    int32_t format = 0;      // texture format index
    uint32_t packedSize = 0; // width - 1 (bits 0-12), height - 1 (13-25), levels - 1 (26-31)
    uint32_t flags = 0;
    GfxTextureRef texture;    // the device texture (none when an image failed to decode)
    GfxSurfaceRef target;     // a render target's own surface, else level 0 of the texture
    GfxSurfaceRef depth;      // a render target's depth-stencil surface
    CTexture* next = nullptr; // the global texture list

    int32_t Width() const { return static_cast<int32_t>(packedSize & 0x1FFF) + 1; }
    int32_t Height() const { return static_cast<int32_t>((packedSize >> 13) & 0x1FFF) + 1; }
};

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
/// How often a different device texture was bound (the frame statistics
/// read and reset it).
extern uint32_t TextureSwapCount;
