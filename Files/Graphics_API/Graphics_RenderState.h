// The render-state cache: every render and sampler state the engine sets on
// the device passes through one cache, which sends only what changed, in
// one pass, just before the next draw (GraphicsFlush). Beside it stand the
// engine's own switches that the setters below keep (3D mode, perspective,
// hidden-surface removal, draw depth, fog, per-stage interpolation and
// repeat), and GR_RestoreDeviceState, which rebuilds the device's state
// after creation and after every reset.
#pragma once

#include <cstdint>

class IBuffer;

/// The engine's render-state ids (1-32). Ids 14, 19 and 22 hold a value but
/// set nothing on the device. A float state holds the float's bits.
enum RenderStateId : int32_t
{
    RENDER_ZENABLE = 1,
    RENDER_FILLMODE = 2,
    RENDER_SHADEMODE = 3,
    RENDER_ZWRITEENABLE = 4,
    RENDER_ALPHATESTENABLE = 5,
    RENDER_SRCBLEND = 6,
    RENDER_DESTBLEND = 7,
    RENDER_CULLMODE = 8,
    RENDER_ZFUNC = 9,
    RENDER_ALPHAREF = 10,
    RENDER_ALPHAFUNC = 11,
    RENDER_ALPHABLENDENABLE = 12,
    RENDER_FOGENABLE = 13,
    RENDER_UNUSED14 = 14,
    RENDER_FOGCOLOR = 15,
    RENDER_FOGTABLEMODE = 16,
    RENDER_FOGSTART = 17,
    RENDER_FOGEND = 18,
    RENDER_UNUSED19 = 19,
    RENDER_RANGEFOGENABLE = 20,
    RENDER_LIGHTING = 21,
    RENDER_UNUSED22 = 22,
    RENDER_FOGVERTEXMODE = 23,
    RENDER_COLORWRITEENABLE = 24,
    RENDER_STENCILENABLE = 25,
    RENDER_STENCILFAIL = 26,
    RENDER_STENCILZFAIL = 27,
    RENDER_STENCILPASS = 28,
    RENDER_STENCILFUNC = 29,
    RENDER_STENCILREF = 30,
    RENDER_STENCILMASK = 31,
    RENDER_STENCILWRITEMASK = 32,
};

/// Number of render-state slots (ids 0-32; 0 is unused).
constexpr int32_t RENDER_STATE_COUNT = 33;
/// Texture stages of the cache, and the sampler kinds of each stage.
constexpr int32_t RENDER_STAGE_COUNT = 8;
constexpr int32_t SAMPLER_KIND_COUNT = 4;
constexpr int32_t SAMPLER_STATE_COUNT = RENDER_STAGE_COUNT * SAMPLER_KIND_COUNT;

/// Sampler kinds: a non-zero value means point filtering (0, 1) or clamp
/// (2, 3); zero means linear filtering or wrap.
enum : int32_t
{
    SAMPLER_MAGFILTER = 0,
    SAMPLER_MINFILTER = 1,
    SAMPLER_ADDRESSU = 2,
    SAMPLER_ADDRESSV = 3,
};

/// The cache of pending and applied render and sampler states. Invariant:
/// a dirty bit is set exactly when the pending value differs from the
/// applied one (except after ForceApplyAll marks everything); after Flush
/// applied equals pending and every mask is 0.
class CRenderStateCache
{
public:
    /// The cache starts reset: the first flush sends every state.
    CRenderStateCache() { Reset(); }

    uint64_t renderDirty = 0; // bit n: render state n pending
    uint32_t renderApplied[RENDER_STATE_COUNT] = {};
    uint32_t renderPending[RENDER_STATE_COUNT] = {};
    uint64_t samplerDirty = 0; // bit stage x 4 + kind
    uint32_t samplerApplied[SAMPLER_STATE_COUNT] = {};
    uint32_t samplerPending[SAMPLER_STATE_COUNT] = {};
    /// Always renderDirty | samplerDirty; the primitive batch tests it on
    /// every reservation.
    uint64_t combinedDirty = 0;
    uint32_t renderSaved[RENDER_STATE_COUNT] = {};
    uint32_t samplerSaved[SAMPLER_STATE_COUNT] = {};

    /// Every render state to its default (applied and pending alike), all
    /// marked dirty so the first flush sends them; sampler values 0 (their
    /// dirty mask is left as it was); the 3D switches and the stage flags
    /// to their defaults.
    void Reset();
    /// Records a pending render state (ids 1-32; no range check).
    void SetRenderState(int32_t id, uint32_t value);
    /// Records a pending sampler state (stage 0-7, kind 0-3; no range check).
    void SetSamplerState(int32_t stage, int32_t kind, uint32_t value);
    /// The pending value; 0 outside the ids, stages or kinds.
    uint32_t GetRenderState(int32_t id) const;
    uint32_t GetSamplerState(int32_t stage, int32_t kind) const;
    /// Keeps a copy of the pending values (one level, no stack).
    void SaveState();
    /// Sets the saved values again as pending ones; nothing is flushed.
    void RestoreSavedState();
    /// Sends every dirty state to the device, in ascending order, and
    /// clears the masks. GraphicsFlush calls it.
    void Flush();
    /// Marks everything dirty and flushes: the device receives every
    /// pending value whatever the cache believes it holds.
    void ForceApplyAll();
    /// Writes the pending values of ids 1-32 into the buffer as 32 4-byte
    /// values; answers 32 (the debugger's state report).
    int32_t WriteToBuffer(IBuffer* buffer) const;

private:
    void UpdateCombined() { combinedDirty = renderDirty | samplerDirty; }
};

/// The engine's 3D switches kept beside the cache.
struct Render3DSettingsRecord
{
    bool mode3D = false; // set only by GR_3D_SetMode
    bool perspective = true;
    bool hidden = true;     // hidden-surface removal
    float depth = 0.0f;     // z of 2D primitives; set only by GR_3D_SetDepth
    bool fogOn = false;     // fog asked for (and supported)
    uint32_t fogColour = 0; // device colour 0xAARRGGBB
    float fogStart = 0.0f;
    float fogEnd = 1.0f;
    bool lightingWish = false; // d3d_set_lighting; read by the shader layer
};

/// Per-stage texture flags: interpolation (1 linear) and repeat (1 wrap).
struct TextureStageFlagsRecord
{
    uint8_t interpolation[RENDER_STAGE_COUNT] = {1, 1, 1, 1, 1, 1, 1, 1};
    uint8_t repeat[RENDER_STAGE_COUNT] = {};
};

/// What the device holds of four states, written whenever ids 1, 8, 13 or 21
/// are sent; the debug overlay saves and restores them around its drawing.
struct RenderDeviceMirrorsRecord
{
    bool zEnabled = false;
    uint32_t cullMode = 0; // the engine value of id 8
    bool fogEnabled = false;
    bool lightingEnabled = false;
};

// Without a device the cache's states go nowhere.
void NullRenderState_Render(int32_t id, uint32_t value);
void NullRenderState_Sampler(int32_t stage, int32_t kind, uint32_t value);

/// Where the cache sends its states. Tests install recording appliers;
/// RenderStateAppliers_Defaults() gives the device appliers below.
struct RenderStateAppliersRecord
{
    void (*render)(int32_t id, uint32_t value) = NullRenderState_Render;
    void (*sampler)(int32_t stage, int32_t kind, uint32_t value) = NullRenderState_Sampler;
};
extern RenderStateAppliersRecord RenderStateAppliers;
RenderStateAppliersRecord RenderStateAppliers_Defaults();

/// Sends one render state to the device through the value maps; ids 0, 14,
/// 19, 22 and above 32 do nothing. Keeps the device mirrors.
void ApplyRenderState(int32_t id, uint32_t value);
/// Sends one sampler state (filter point/linear, address clamp/wrap);
/// stages above 7 and kinds above 3 do nothing.
void ApplySamplerState(int32_t stage, int32_t kind, uint32_t value);

/// Writes a text for the debugger's reports: its byte length plus 1 as a
/// u32, then the text ("<null>" for none).
void Debug_WriteString(IBuffer* buffer, const char* text);

//----------------------------------------------------------------------------
// Setters (each records pending values unless said otherwise)

/// 1 add, 2 max, 3 subtract, anything else normal.
void GR_SetBlendMode(int32_t mode);
/// Source and destination factors (the blend numbering; others give zero).
void GR_SetBlendModeExt(int32_t source, int32_t dest);
void GR_SetColourWriteEnable(bool red, bool green, bool blue, bool alpha);
/// Does nothing while no device exists.
void GR_SetAlphaTest(bool on);
bool GR_GetAlphaTest();
void GR_SetAlphaTestRef(uint32_t value);
uint32_t GR_GetAlphaTestRef();
/// Linear (on) or point filtering on every stage.
void GR_SetTextureInterpolation(bool on);
/// The same for one stage; stages above 7 are ignored.
void GR_SetTextureInterpolationExt(int32_t stage, bool on);
/// Wrap (on) or clamp on every stage.
void GR_SetTextureRepeat(bool on);
void GR_SetTextureRepeatExt(int32_t stage, bool on);
/// The flags of stage 0.
bool GR_GetTextureInterpolation();
bool GR_GetTextureRepeat();
/// Texture times colour (on) or the texture alone; flushes first.
void GR_SetTextureBlending(bool on);
/// Switches 3D mode (flushing first when it changes); answers true.
bool GR_3D_SetMode(bool on);
/// The z of 2D primitives: clamped to -16000..16000 in 3D mode, else 0.
void GR_3D_SetDepth(float z);
void GR_3D_SetPerspective(bool on);
void GR_3D_SetHidden(bool on);
void GR_3D_SetZWriteEnable(bool on);
void GR_3D_SetCulling(bool on);
void GR_3D_SetShading(bool smooth);
void GR_3D_SetLighting(bool on);
/// Fog on or off with a script colour (0xBBGGRR) and its start and end
/// distances; stays off on a device without table or vertex fog.
void GR_3D_SetFog(bool on, uint32_t colour, int32_t start, int32_t end);
/// Ids 17 and 18 from the fog distances, normalised by the near and far
/// planes while the projection is orthographic.
void GR_3D_ApplyFogRange();
/// 1 when the device does table fog, 2 when it does vertex fog, else 0.
int32_t GR_D3D_GetFogKind();

/// Sends every state to the device again after creation or a reset;
/// nothing without a device.
void GR_RestoreDeviceState();
