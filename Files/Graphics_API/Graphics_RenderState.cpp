// The render-state cache, its device appliers and the state setters.
#include "Files/Graphics_API/Graphics_RenderState.h"

#include "Files/Buffer/Buffer_Class.h"
#include "Files/Code/Code_Value.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Graphics_Light.h"
#include "Files/Graphics_API/Graphics_Texture.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Graphics_API/Transform_State.h"
#include "Files/Image/Image_Colour.h"

#include <algorithm>
#include <cstring>

namespace {

// The defaults of ids 0-32.
constexpr uint32_t FLOAT_ONE_BITS = 0x3F800000;
// Indexed by engine id and written in engine numbering; DeviceValue translates on sending. The 8
// of the stencil function, for instance, becomes GFX_CMP_ALWAYS in CompareMap.
constexpr uint32_t RENDER_DEFAULTS[RENDER_STATE_COUNT] = {
    0,              // 0 unused
    0,              // 1 z enable
    3,              // 2 fill mode: solid
    2,              // 3 shade mode: Gouraud
    1,              // 4 z write
    0,              // 5 alpha test
    5,              // 6 source blend: source alpha
    6,              // 7 destination blend: inverse source alpha
    0,              // 8 cull: none
    4,              // 9 z function: less or equal
    0,              // 10 alpha reference
    5,              // 11 alpha function: greater
    1,              // 12 alpha blending
    0,              // 13 fog
    0,              // 14
    0,              // 15 fog colour
    1,              // 16 fog table mode: exponential
    0,              // 17 fog start 0.0
    FLOAT_ONE_BITS, // 18 fog end 1.0
    0,              // 19
    0,              // 20 range fog
    0,              // 21 lighting
    0,              // 22
    3,              // 23 fog vertex mode: linear
    15,             // 24 colour write
    0,              // 25 stencil
    1,              // 26 stencil fail: keep
    1,              // 27 stencil z fail: keep
    1,              // 28 stencil pass: keep
    8,              // 29 stencil function: always
    0,              // 30 stencil reference
    0xFFFFFFFF,     // 31 stencil mask
    0xFFFFFFFF,     // 32 stencil write mask
};

// The device state each engine id is sent as (0: none).
constexpr GfxRenderState DEVICE_STATE[RENDER_STATE_COUNT] = {
    GfxRenderState(0),      GFX_RS_ZENABLE,      GFX_RS_FILLMODE,         GFX_RS_SHADEMODE,     GFX_RS_ZWRITEENABLE,
    GFX_RS_ALPHATESTENABLE, GFX_RS_SRCBLEND,     GFX_RS_DESTBLEND,        GFX_RS_CULLMODE,      GFX_RS_ZFUNC,
    GFX_RS_ALPHAREF,        GFX_RS_ALPHAFUNC,    GFX_RS_ALPHABLENDENABLE, GFX_RS_FOGENABLE,     GfxRenderState(0),
    GFX_RS_FOGCOLOR,        GFX_RS_FOGTABLEMODE, GFX_RS_FOGSTART,         GFX_RS_FOGEND,        GfxRenderState(0),
    GFX_RS_RANGEFOGENABLE,  GFX_RS_LIGHTING,     GfxRenderState(0),       GFX_RS_FOGVERTEXMODE, GFX_RS_COLORWRITEENABLE,
    GFX_RS_STENCILENABLE,   GFX_RS_STENCILFAIL,  GFX_RS_STENCILZFAIL,     GFX_RS_STENCILPASS,   GFX_RS_STENCILFUNC,
    GFX_RS_STENCILREF,      GFX_RS_STENCILMASK,  GFX_RS_STENCILWRITEMASK,
};

// Factors 2 to 17 pass unchanged; others, such as 0, 1 or 18, become GFX_BLEND_ZERO.
uint32_t BlendMap(uint32_t value)
{
    return value >= 2 && value <= 17 ? value : GFX_BLEND_ZERO;
}

// Values 1 to 7 pass unchanged; 0, 8 and anything higher mean that the comparison succeeds in all
// cases.
uint32_t CompareMap(uint32_t value)
{
    return value >= 1 && value <= 7 ? value : GFX_CMP_ALWAYS;
}

// Values 2 to 8 pass unchanged; the default 1 and anything out of range keep the stencil value.
uint32_t StencilMap(uint32_t value)
{
    return value >= 2 && value <= 8 ? value : GFX_STENCILOP_KEEP;
}

// Values 0 to 2 pass unchanged; 3, which GR_3D_SetFog writes, and anything higher become linear
// fog.
uint32_t FogModeMap(uint32_t value)
{
    return value <= 2 ? value : GFX_FOG_LINEAR;
}

// The value an engine state is sent with.
uint32_t DeviceValue(int32_t id, uint32_t value)
{
    // Translation happens only on the way to the device. The cache keeps the number as it was set,
    // so the getters return that and not the mapped value.
    switch (id) {
    case RENDER_SRCBLEND:
    case RENDER_DESTBLEND:
        return BlendMap(value);
    case RENDER_ZFUNC:
    case RENDER_ALPHAFUNC:
    case RENDER_STENCILFUNC:
        return CompareMap(value);
    case RENDER_STENCILFAIL:
    case RENDER_STENCILZFAIL:
    case RENDER_STENCILPASS:
        return StencilMap(value);
    case RENDER_FOGTABLEMODE:
    case RENDER_FOGVERTEXMODE:
        return FogModeMap(value);
    case RENDER_CULLMODE:
        // Values other than 1 and 2 switch culling off.
        return value == 1 ? GFX_CULL_CW : value == 2 ? GFX_CULL_CCW : GFX_CULL_NONE;
    case RENDER_FILLMODE:
        return value == 1 ? GFX_FILL_POINT : value == 2 ? GFX_FILL_WIREFRAME : GFX_FILL_SOLID;
    case RENDER_SHADEMODE:
        return value == 1 ? GFX_SHADE_FLAT : GFX_SHADE_GOURAUD;
    case RENDER_COLORWRITEENABLE:
        return value & 0xF;
    default:
        return value;
    }
}

uint32_t FloatBits(float value)
{
    uint32_t bits = 0;
    // Copies the bits instead of converting the number, without breaking the aliasing rules: 1.0f
    // gives 0x3F800000, where a cast would give 1.
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

// mode3D, depth and lightingWish are left alone; the texture flags go back to linear filtering and
// no repeat on every stage.
void ResetFlags()
{
    Render.Render3DSettings.perspective = true;
    Render.Render3DSettings.hidden = true;
    Render.Render3DSettings.fogOn = false;
    Render.Render3DSettings.fogColour = 0;
    Render.Render3DSettings.fogStart = 0.0f;
    Render.Render3DSettings.fogEnd = 1.0f;
    Render.TextureStageFlags = TextureStageFlagsRecord{};
}

} // namespace

RenderStateAppliersRecord RenderStateAppliers_Defaults()
{
    return {ApplyRenderState, ApplySamplerState};
}

// The device appliers are in place from the start. The Null pair takes effect only when somebody
// installs it here.
RenderStateAppliersRecord RenderStateAppliers = RenderStateAppliers_Defaults();

// With the Null pair installed, Flush still updates the applied values and clears the masks, but
// nothing is sent.
void NullRenderState_Render(int32_t, uint32_t) {}

void NullRenderState_Sampler(int32_t, int32_t, uint32_t) {}

//----------------------------------------------------------------------------
// The cache

void CRenderStateCache::Reset()
{
    std::copy(std::begin(RENDER_DEFAULTS), std::end(RENDER_DEFAULTS), renderApplied);
    std::copy(std::begin(RENDER_DEFAULTS), std::end(RENDER_DEFAULTS), renderPending);
    // Sets bits 0 to 32, which needs a 64-bit shift. Bit 0 does no harm, because ApplyRenderState
    // ignores id 0.
    renderDirty = (uint64_t{1} << RENDER_STATE_COUNT) - 1;
    std::fill(std::begin(samplerApplied), std::end(samplerApplied), 0u);
    std::fill(std::begin(samplerPending), std::end(samplerPending), 0u);
    UpdateCombined();
    ResetFlags();
}

// Compares with both copies, so a change undone before the flush costs nothing. If id 1 was
// flushed as 0, setting it to 1 sets bit 1 of the mask; setting it back to 0 clears that bit and
// nothing is sent.
void CRenderStateCache::SetRenderState(int32_t id, uint32_t value)
{
    if (renderPending[id] == value)
        return;
    // The 64-bit one matters: id 32 would shift a 32-bit value out of its range.
    const uint64_t bit = uint64_t{1} << id;
    if (value == renderApplied[id])
        renderDirty &= ~bit;
    else
        renderDirty |= bit;
    renderPending[id] = value;
    // Has to follow each change of a mask, because the primitive batch looks only at the combined
    // one.
    UpdateCombined();
}

void CRenderStateCache::SetSamplerState(int32_t stage, int32_t kind, uint32_t value)
{
    // Stage 2 with kind 3 gives slot and bit 11. Flush takes the index apart again by division and
    // remainder.
    const int32_t index = stage * SAMPLER_KIND_COUNT + kind;
    if (samplerPending[index] == value)
        return;
    const uint64_t bit = uint64_t{1} << index;
    if (value == samplerApplied[index])
        samplerDirty &= ~bit;
    else
        samplerDirty |= bit;
    samplerPending[index] = value;
    UpdateCombined();
}

uint32_t CRenderStateCache::GetRenderState(int32_t id) const
{
    // Unlike the setters, the getters check their arguments.
    return id >= 0 && id < RENDER_STATE_COUNT ? renderPending[id] : 0;
}

uint32_t CRenderStateCache::GetSamplerState(int32_t stage, int32_t kind) const
{
    if (stage < 0 || stage >= RENDER_STAGE_COUNT || kind < 0 || kind >= SAMPLER_KIND_COUNT)
        return 0;
    return samplerPending[stage * SAMPLER_KIND_COUNT + kind];
}

// Copies the values but not the dirty masks; RestoreSavedState works those out afresh. The
// switches in Render3DSettings and TextureStageFlags are not part of the copy.
void CRenderStateCache::SaveState()
{
    std::copy(std::begin(renderPending), std::end(renderPending), renderSaved);
    std::copy(std::begin(samplerPending), std::end(samplerPending), samplerSaved);
}

// SaveState must have run before: the saved arrays start as zeros, and those would be set as
// states.
void CRenderStateCache::RestoreSavedState()
{
    for (int32_t id = 0; id < RENDER_STATE_COUNT; ++id) {
        if (renderSaved[id] != renderPending[id])
            SetRenderState(id, renderSaved[id]);
    }
    for (int32_t stage = 0; stage < RENDER_STAGE_COUNT; ++stage) {
        for (int32_t kind = 0; kind < SAMPLER_KIND_COUNT; ++kind)
            SetSamplerState(stage, kind, samplerSaved[stage * SAMPLER_KIND_COUNT + kind]);
    }
}

void CRenderStateCache::Flush()
{
    if (renderDirty != 0) {
        for (int32_t id = 0; id < RENDER_STATE_COUNT; ++id) {
            if ((renderDirty & (uint64_t{1} << id)) == 0)
                continue;
            // An applier must not call the cache's setters. The mask is cleared as a whole after
            // the loop, so a change to an id already passed would be lost.
            RenderStateAppliers.render(id, renderPending[id]);
            renderApplied[id] = renderPending[id];
        }
        renderDirty = 0;
    }
    if (samplerDirty != 0) {
        for (int32_t index = 0; index < SAMPLER_STATE_COUNT; ++index) {
            if ((samplerDirty & (uint64_t{1} << index)) == 0)
                continue;
            RenderStateAppliers.sampler(index / SAMPLER_KIND_COUNT, index % SAMPLER_KIND_COUNT, samplerPending[index]);
            samplerApplied[index] = samplerPending[index];
        }
        samplerDirty = 0;
    }
    // Both masks are 0 at this point, so the combined one can be cleared directly.
    combinedDirty = 0;
}

void CRenderStateCache::ForceApplyAll()
{
    renderDirty = (uint64_t{1} << RENDER_STATE_COUNT) - 1;
    // Gives 32 set bits for the 32 sampler slots. Shifting down from all ones would also hold for
    // 64 slots, where 1 << 64 is undefined.
    samplerDirty = ~uint64_t{0} >> (64 - SAMPLER_STATE_COUNT);
    UpdateCombined();
    Flush();
}

int32_t CRenderStateCache::WriteToBuffer(IBuffer* buffer) const
{
    // Skips the unused slot 0, so the first value written is that of id 1. The count is returned
    // even without a buffer.
    if (buffer != nullptr)
        buffer->WriteRaw(&renderPending[1], 4, RENDER_STATE_COUNT - 1);
    return RENDER_STATE_COUNT - 1;
}

void Debug_WriteString(IBuffer* buffer, const char* text)
{
    if (buffer == nullptr)
        return;
    const char* written = text != nullptr ? text : "<null>";
    // The length includes one for a terminating zero: "ab" is announced as 3, and a null text,
    // replaced by "<null>", as 7.
    buffer->Write(BUFFER_U32, MakeReal(static_cast<double>(std::strlen(written) + 1)));
    buffer->WriteString(written);
}

//----------------------------------------------------------------------------
// Device appliers

void ApplyRenderState(int32_t id, uint32_t value)
{
    // Besides the range, this stops ids without a device state before they reach the switch or the
    // device.
    if (id <= 0 || id >= RENDER_STATE_COUNT || DEVICE_STATE[id] == 0)
        return;
    // The mirrors are written before the device is looked up, so they follow the sent values even
    // while there is none. cullMode keeps the engine's number, not the GFX_CULL value.
    switch (id) {
    case RENDER_ZENABLE:
        Render.RenderDeviceMirrors.zEnabled = value != 0;
        break;
    case RENDER_CULLMODE:
        Render.RenderDeviceMirrors.cullMode = value;
        break;
    case RENDER_FOGENABLE:
        Render.RenderDeviceMirrors.fogEnabled = value != 0;
        break;
    case RENDER_LIGHTING:
        Render.RenderDeviceMirrors.lightingEnabled = value != 0;
        break;
    default:
        break;
    }
    if (CGfxDevice* device = GR_Device())
        device->SetRenderState(DEVICE_STATE[id], DeviceValue(id, value));
}

void ApplySamplerState(int32_t stage, int32_t kind, uint32_t value)
{
    if (stage < 0 || stage >= RENDER_STAGE_COUNT || kind < 0 || kind >= SAMPLER_KIND_COUNT)
        return;
    CGfxDevice* device = GR_Device();
    if (device == nullptr)
        return;
    switch (kind) {
    case SAMPLER_MAGFILTER:
        device->SetSamplerState(stage, GFX_SAMP_MAGFILTER, value != 0 ? GFX_TEXF_POINT : GFX_TEXF_LINEAR);
        break;
    case SAMPLER_MINFILTER:
        device->SetSamplerState(stage, GFX_SAMP_MINFILTER, value != 0 ? GFX_TEXF_POINT : GFX_TEXF_LINEAR);
        break;
    case SAMPLER_ADDRESSU:
        device->SetSamplerState(stage, GFX_SAMP_ADDRESSU, value != 0 ? GFX_TADDRESS_CLAMP : GFX_TADDRESS_WRAP);
        break;
    default:
        // The range check above leaves only SAMPLER_ADDRESSV for this branch.
        device->SetSamplerState(stage, GFX_SAMP_ADDRESSV, value != 0 ? GFX_TADDRESS_CLAMP : GFX_TADDRESS_WRAP);
        break;
    }
}

//----------------------------------------------------------------------------
// Setters

void GR_SetBlendMode(int32_t mode)
{
    // The GFX factors can be stored as engine values because BlendMap passes 2 to 17 through and
    // turns the rest into GFX_BLEND_ZERO.
    switch (mode) {
    case 1: // add
        Render.RenderStateCache.SetRenderState(RENDER_SRCBLEND, GFX_BLEND_SRCALPHA);
        Render.RenderStateCache.SetRenderState(RENDER_DESTBLEND, GFX_BLEND_ONE);
        break;
    case 2: // max
        Render.RenderStateCache.SetRenderState(RENDER_SRCBLEND, GFX_BLEND_SRCALPHA);
        // The destination is weighted by one minus the source colour. With the two products added,
        // opaque 0.5 over 0.5 gives 0.5 + 0.25 = 0.75, so the sum does not pass 1.
        Render.RenderStateCache.SetRenderState(RENDER_DESTBLEND, GFX_BLEND_INVSRCCOLOR);
        break;
    case 3: // subtract
        // The source adds nothing itself and only darkens the destination: 0.25 over 0.8 leaves
        // 0.8 * 0.75 = 0.6.
        Render.RenderStateCache.SetRenderState(RENDER_SRCBLEND, GFX_BLEND_ZERO);
        Render.RenderStateCache.SetRenderState(RENDER_DESTBLEND, GFX_BLEND_INVSRCCOLOR);
        break;
    default: // normal
        Render.RenderStateCache.SetRenderState(RENDER_SRCBLEND, GFX_BLEND_SRCALPHA);
        Render.RenderStateCache.SetRenderState(RENDER_DESTBLEND, GFX_BLEND_INVSRCALPHA);
        break;
    }
}

void GR_SetBlendModeExt(int32_t source, int32_t dest)
{
    // The numbers are stored unchecked and mapped on sending: -1 becomes 0xFFFFFFFF here and
    // GFX_BLEND_ZERO in BlendMap.
    Render.RenderStateCache.SetRenderState(RENDER_SRCBLEND, static_cast<uint32_t>(source));
    Render.RenderStateCache.SetRenderState(RENDER_DESTBLEND, static_cast<uint32_t>(dest));
}

void GR_SetColourWriteEnable(bool red, bool green, bool blue, bool alpha)
{
    // One bit per channel: red and blue alone give 1 | 4 = 5.
    Render.RenderStateCache.SetRenderState(RENDER_COLORWRITEENABLE,
                                           (red ? 1u : 0u) | (green ? 2u : 0u) | (blue ? 4u : 0u) | (alpha ? 8u : 0u));
}

void GR_SetAlphaTest(bool on)
{
    if (GR_Device() == nullptr)
        return;
    Render.RenderStateCache.SetRenderState(RENDER_ALPHATESTENABLE, on ? 1 : 0);
}

bool GR_GetAlphaTest()
{
    // Reads the pending value, so a change is visible here before any flush has sent it.
    return Render.RenderStateCache.GetRenderState(RENDER_ALPHATESTENABLE) != 0;
}

void GR_SetAlphaTestRef(uint32_t value)
{
    Render.RenderStateCache.SetRenderState(RENDER_ALPHAREF, value);
}

uint32_t GR_GetAlphaTestRef()
{
    return Render.RenderStateCache.GetRenderState(RENDER_ALPHAREF);
}

void GR_SetTextureInterpolation(bool on)
{
    for (int32_t stage = 0; stage < RENDER_STAGE_COUNT; ++stage)
        GR_SetTextureInterpolationExt(stage, on);
}

void GR_SetTextureInterpolationExt(int32_t stage, bool on)
{
    if (stage < 0 || stage >= RENDER_STAGE_COUNT)
        return;
    // The flag and the sampler value run in opposite directions: on is flag 1 but sampler value 0,
    // which ApplySamplerState sends as linear.
    Render.TextureStageFlags.interpolation[stage] = on ? 1 : 0;
    Render.RenderStateCache.SetSamplerState(stage, SAMPLER_MAGFILTER, on ? 0 : 1);
    Render.RenderStateCache.SetSamplerState(stage, SAMPLER_MINFILTER, on ? 0 : 1);
}

void GR_SetTextureRepeat(bool on)
{
    for (int32_t stage = 0; stage < RENDER_STAGE_COUNT; ++stage)
        GR_SetTextureRepeatExt(stage, on);
}

void GR_SetTextureRepeatExt(int32_t stage, bool on)
{
    if (stage < 0 || stage >= RENDER_STAGE_COUNT)
        return;
    // Reversed in the same way: repeat on is flag 1 and sampler value 0, sent as wrap on both
    // axes.
    Render.TextureStageFlags.repeat[stage] = on ? 1 : 0;
    Render.RenderStateCache.SetSamplerState(stage, SAMPLER_ADDRESSU, on ? 0 : 1);
    Render.RenderStateCache.SetSamplerState(stage, SAMPLER_ADDRESSV, on ? 0 : 1);
}

bool GR_GetTextureInterpolation()
{
    // Answers for stage 0 only; a different setting made on another stage through the Ext setter
    // does not show.
    return Render.TextureStageFlags.interpolation[0] != 0;
}

bool GR_GetTextureRepeat()
{
    return Render.TextureStageFlags.repeat[0] != 0;
}

void GR_SetTextureBlending(bool on)
{
    // Comes first so that primitives already batched are drawn with the old setting.
    GraphicsFlush();
    GR_D3D_SetTextureBlending(on);
}

bool GR_3D_SetMode(bool on)
{
    // Calling again with the current mode changes nothing, so perspective and hidden-surface
    // choices made since the switch survive.
    if (on != Render.Render3DSettings.mode3D) {
        GraphicsFlush();
        // Must be stored before GR_3D_SetHidden runs, since that derives the z test from mode3D.
        Render.Render3DSettings.mode3D = on;
        Render.Render3DSettings.perspective = on;
        GR_3D_SetHidden(on);
    }
    return true;
}

void GR_3D_SetDepth(float z)
{
    // The mode is applied at the time of the call: 20000 is stored as 16000 in 3D mode and as 0
    // otherwise. A later mode switch does not recompute it.
    Render.Render3DSettings.depth = Render.Render3DSettings.mode3D ? std::clamp(z, -16000.0f, 16000.0f) : 0.0f;
}

void GR_3D_SetPerspective(bool on)
{
    Render.Render3DSettings.perspective = on;
}

void GR_3D_SetHidden(bool on)
{
    // The wish is stored in 2D mode as well, but the z test stays off there.
    Render.Render3DSettings.hidden = on;
    Render.RenderStateCache.SetRenderState(RENDER_ZENABLE, Render.Render3DSettings.mode3D && on ? 1 : 0);
}

void GR_3D_SetZWriteEnable(bool on)
{
    Render.RenderStateCache.SetRenderState(RENDER_ZWRITEENABLE, on ? 1 : 0);
}

void GR_3D_SetCulling(bool on)
{
    // DeviceValue turns 2 into GFX_CULL_CCW.
    Render.RenderStateCache.SetRenderState(RENDER_CULLMODE, on ? 2 : 0);
}

void GR_3D_SetShading(bool smooth)
{
    Render.RenderStateCache.SetRenderState(RENDER_SHADEMODE, smooth ? 2 : 1);
}

void GR_3D_SetLighting(bool on)
{
    Render.RenderStateCache.SetRenderState(RENDER_LIGHTING, on ? 1 : 0);
}

int32_t GR_D3D_GetFogKind()
{
    if (GR_Device() == nullptr)
        return 0;
    const GfxCaps& caps = GR_Device()->GetCaps();
    // Table fog wins on a device that offers both kinds.
    return caps.fogTable ? 1 : caps.fogVertex ? 2 : 0;
}

// NOTE: the distances are whole numbers of 32 bits. Taking them as 16-bit
// numbers would turn any distance above 32767 into a negative one.
void GR_3D_SetFog(bool on, uint32_t colour, int32_t start, int32_t end)
{
    Render.Render3DSettings.fogOn = on;
    // The script colour 0xBBGGRR as an opaque device colour 0xAARRGGBB.
    Render.Render3DSettings.fogColour = GR_ToARGBByte(colour, 0xFF);
    // The distances are stored as given, not normalised, so GR_3D_ApplyFogRange can compute from
    // them again after the projection has changed.
    Render.Render3DSettings.fogStart = static_cast<float>(start);
    Render.Render3DSettings.fogEnd = static_cast<float>(end);
    // Colour and distances were stored above even for fog that is off; only the enable state needs
    // to change in the cache.
    if (!on) {
        Render.RenderStateCache.SetRenderState(RENDER_FOGENABLE, 0);
        return;
    }
    Render.RenderStateCache.SetRenderState(RENDER_FOGENABLE, 1);
    switch (GR_D3D_GetFogKind()) {
    case 1:
        // FogModeMap sends 3 as linear, the mode that works with the start and end distances.
        Render.RenderStateCache.SetRenderState(RENDER_FOGTABLEMODE, 3);
        break;
    case 2:
        Render.RenderStateCache.SetRenderState(RENDER_FOGVERTEXMODE, 3);
        Render.RenderStateCache.SetRenderState(RENDER_RANGEFOGENABLE, 1);
        break;
    default:
        // Neither kind is available, so the request is withdrawn from both the switch and the
        // cache, and GR_RestoreDeviceState will not ask for fog again by itself.
        Render.Render3DSettings.fogOn = false;
        Render.RenderStateCache.SetRenderState(RENDER_FOGENABLE, 0);
        return;
    }
    Render.RenderStateCache.SetRenderState(RENDER_FOGCOLOR, Render.Render3DSettings.fogColour);
    GR_3D_ApplyFogRange();
}

void GR_3D_ApplyFogRange()
{
    float start = Render.Render3DSettings.fogStart;
    float end = Render.Render3DSettings.fogEnd;
    // In an orthographic projection the distances become fractions of the depth range. With near
    // 100 and far 1100, a start of 350 gives 250 / 1000 = 0.25 and an end of 600 gives 0.5. Near
    // and far must differ.
    if (Transform.GR_Projection.orthographic) {
        const double nearPlane = Transform.GR_Projection.nearPlane;
        const double range = static_cast<double>(Transform.GR_Projection.farPlane) - nearPlane;
        start = static_cast<float>((start - nearPlane) / range);
        end = static_cast<float>((end - nearPlane) / range);
    }
    // Fog distances travel through the integer cache as the bits of a float.
    Render.RenderStateCache.SetRenderState(RENDER_FOGSTART, FloatBits(start));
    Render.RenderStateCache.SetRenderState(RENDER_FOGEND, FloatBits(end));
}

//----------------------------------------------------------------------------
// Restore after creation and reset

void GR_RestoreDeviceState()
{
    // The setters below fill in pending values first; ForceApplyAll then sends the complete set,
    // whatever was applied to the device before.
    if (GR_Device() == nullptr)
        return;
    Render.BaseTextureStage = 0;
    Render.RenderStateCache.SetRenderState(RENDER_ALPHABLENDENABLE, 1);
    Render.RenderStateCache.SetRenderState(RENDER_ZENABLE,
                                           Render.Render3DSettings.mode3D && Render.Render3DSettings.hidden ? 1 : 0);
    // The start and end are whole numbers already: they were stored so.
    const uint32_t colour = Render.Render3DSettings.fogColour;
    // Swaps red and blue back, because GR_3D_SetFog expects a script colour and converts it again:
    // 0xFF112233 becomes 0x332211 here and 0xFF112233 once more there.
    const uint32_t scriptColour = ((colour >> 16) & 0xFF) | (colour & 0xFF00) | ((colour & 0xFF) << 16);
    GR_3D_SetFog(Render.Render3DSettings.fogOn, scriptColour, static_cast<int32_t>(Render.Render3DSettings.fogStart),
                 static_cast<int32_t>(Render.Render3DSettings.fogEnd));
    GR_D3D_SetTexture(0, nullptr);
    // Sets every stage alike from the device settings, so per-stage choices made earlier are
    // replaced.
    GR_SetTextureInterpolation(DeviceSettings.interpolate);
    GraphicsFlush();
    GR_D3D_SetTextureBlending(true);
    // The repeat flag of stage 0 is read before the call and then spread over all stages.
    GR_SetTextureRepeat(Render.TextureStageFlags.repeat[0] != 0);
    // The applied values describe what was sent before the creation or reset, so comparing with
    // them could skip states the device no longer holds. Hence everything is sent, and only after
    // all setters above have run.
    Render.RenderStateCache.ForceApplyAll();
    // A new or reset device is given the lights again.
    GR_3D_RestoreLights();
}
