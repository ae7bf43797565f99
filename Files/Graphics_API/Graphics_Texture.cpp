// Texture records: binding, resolving and the render-target stack.
#include "Files/Graphics_API/Graphics_Texture.h"

#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Device.h"

#include <algorithm>

uint32_t TextureSwapCount = 0;

namespace {

// One saved target set: the device's surfaces and the records bound.
struct TargetLevel
{
    GfxSurfaceRef colour[RENDER_TARGET_SLOTS];
    GfxSurfaceRef depth;
    CTexture* records[RENDER_TARGET_SLOTS] = {};
};

struct RenderTargetStackRecord
{
    TargetLevel levels[RENDER_TARGET_LEVELS];
    int32_t count = 0;
    CTexture* bound[RENDER_TARGET_SLOTS] = {};
};

RenderTargetStackRecord g_targets;
// The device texture bound last (for the swap count); compared, never used.
const GfxTexture* g_lastTexture = nullptr;

int32_t TargetCount()
{
    return std::clamp(DeviceSettings.renderTargetCount, 1, RENDER_TARGET_SLOTS);
}

} // namespace

void GR_D3D_ResolveTarget(CTexture* record)
{
    CGfxDevice* device = GR_Device();
    if (record == nullptr)
        return;
    record->flags &= ~TEXTURE_TARGET_DIRTY;
    if (device == nullptr || !record->texture || !record->target)
        return;
    GfxSurfaceRef level = device->GetTextureSurface(record->texture);
    if (!level || level == record->target)
        return;
    const GfxRect rect{0, 0, record->Width(), record->Height()};
    device->StretchRect(record->target.get(), &rect, level.get(), &rect, GFX_FILTER_LINEAR);
}

bool GR_D3D_PushTargets()
{
    if (g_targets.count >= RENDER_TARGET_LEVELS)
        return false;
    CGfxDevice* device = GR_Device();
    TargetLevel& level = g_targets.levels[g_targets.count];
    for (int32_t i = 0; i < TargetCount(); ++i) {
        level.colour[i] = device != nullptr ? device->GetRenderTarget(i) : nullptr;
        level.records[i] = g_targets.bound[i];
    }
    level.depth = device != nullptr ? device->GetDepthStencilSurface() : nullptr;
    g_targets.count++;
    return true;
}

bool GR_D3D_PopTargets()
{
    CGfxDevice* device = GR_Device();
    if (device == nullptr || g_targets.count == 0)
        return false;
    GraphicsFlush();
    TargetLevel& level = g_targets.levels[--g_targets.count];
    for (int32_t i = 0; i < TargetCount(); ++i) {
        // Target 0 is never unbound: only a saved surface replaces it.
        if (level.colour[i] || i > 0) {
            if (Gfx_Failed(device->SetRenderTarget(i, level.colour[i])))
                return false;
        }
        level.colour[i].reset();
        g_targets.bound[i] = level.records[i];
        if (level.records[i] != nullptr)
            level.records[i]->flags |= TEXTURE_TARGET_DIRTY;
        level.records[i] = nullptr;
    }
    const GfxResult result = device->SetDepthStencilSurface(level.depth);
    level.depth.reset();
    return !Gfx_Failed(result);
}

void GR_D3D_PopAllTargets()
{
    while (g_targets.count > 0) {
        if (!GR_D3D_PopTargets()) {
            // Without a device nothing can be restored: the levels go.
            GR_D3D_DropAllTargets();
            break;
        }
    }
}

void GR_D3D_DropAllTargets()
{
    for (int32_t n = 0; n < g_targets.count; ++n)
        g_targets.levels[n] = TargetLevel{};
    g_targets.count = 0;
}

void GR_D3D_ForgetBoundTargets()
{
    for (CTexture*& record : g_targets.bound)
        record = nullptr;
}

int32_t GR_D3D_TargetDepth()
{
    return g_targets.count;
}

bool GR_D3D_SetRenderTarget(int32_t index, CTexture* record)
{
    CGfxDevice* device = GR_Device();
    if (device == nullptr)
        return false;
    GraphicsFlush();
    if (index < 0 || index >= TargetCount() || record == nullptr)
        return false;
    GfxResult result = device->SetRenderTarget(index, record->target);
    if (index == 0)
        result = device->SetDepthStencilSurface(record->depth);
    g_targets.bound[index] = record;
    record->flags |= TEXTURE_TARGET_DIRTY;
    return !Gfx_Failed(result);
}

CTexture* GR_D3D_BoundTarget(int32_t index)
{
    return index >= 0 && index < RENDER_TARGET_SLOTS ? g_targets.bound[index] : nullptr;
}

void GR_D3D_SetTextureBlending(bool on)
{
    if (CGfxDevice* device = GR_Device())
        device->SetTextureModulate(on);
}

void GR_D3D_SetTexture(int32_t stage, CTexture* record)
{
    CGfxDevice* device = GR_Device();
    if (device == nullptr || stage < 0 || stage > 8)
        return;
    // NOTE: the device has stages 0-7; stage 8 (which the callers may pass)
    // binds nothing.
    if (stage >= GFX_MAX_STAGES)
        return;
    if (record == nullptr) {
        device->SetTexture(stage, nullptr);
        return;
    }
    if ((record->flags & TEXTURE_TARGET_DIRTY) != 0)
        GR_D3D_ResolveTarget(record);
    device->SetTexture(stage, record->texture);
    if (record->texture.get() != g_lastTexture) {
        TextureSwapCount++;
        g_lastTexture = record->texture.get();
    }
}
