// The render-state cache: what reaches the device and in which order
// (through a recording applier), the setters, save and restore, and what
// the states do to pixels read back from a headless device.
#include "GraphicsTestSupport.h"

#include "Files/Buffer/Buffer_Class.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/Render_State.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using gfxtest::BackBufferPixel;
using gfxtest::HeadlessRun;

// Collects what the cache sends, one string per state: "rs id=value" for a render state, "ss
// stage.kind=value" for a sampler state. The StateCache fixture swaps the global appliers for
// lambdas that append here, so its tests set states, flush, and compare the text and its order.
// The lambdas capture nothing, which is why the record lives at namespace scope and has to be
// emptied between tests. The tests on HeadlessRun further down leave the appliers alone and read
// the states or the pixels back from a device instead.
std::vector<std::string> g_sent;

// A cache in a known state (everything applied, nothing pending) whose
// flushes are recorded instead of reaching a device.
class StateCache : public testing::Test
{
protected:
    // The order matters: the cache is brought to "everything applied" first, and the recorders go
    // in afterwards, so the sends of ForceApplyAll do not show up in a test's record.
    void SetUp() override
    {
        Render.RenderStateCache.Reset();
        // Drops the sampler bits directly, so that no sampler state is pending whatever ran
        // before.
        Render.RenderStateCache.samplerDirty = 0;
        Render.RenderStateCache.ForceApplyAll();
        // Values are written as unsigned decimals, so 0xFFFFFFFF is recorded as 4294967295.
        RenderStateAppliers.render = [](int32_t id, uint32_t value) {
            g_sent.push_back("rs " + std::to_string(id) + "=" + std::to_string(value));
        };
        // Stage and kind are joined by a dot: "ss 3.2=1" is stage 3, kind 2, value 1.
        RenderStateAppliers.sampler = [](int32_t stage, int32_t kind, uint32_t value) {
            g_sent.push_back("ss " + std::to_string(stage) + "." + std::to_string(kind) + "=" + std::to_string(value));
        };
        // The vector outlives the fixture object, so entries of an earlier test would still be in
        // it.
        g_sent.clear();
    }
    // The appliers are global. Without the defaults put back, later tests in the same program that
    // draw on a device would go on recording and their states would not reach it.
    void TearDown() override
    {
        RenderStateAppliers = RenderStateAppliers_Defaults();
        Render_Reset();
    }
};

// Undoes the applied state of SetUp with a second Reset, after which each render state counts as
// pending although none was set. No sampler entries are expected: the 33 strings are the ids 0 to
// 32 in ascending order.
TEST_F(StateCache, TheFirstFlushAfterAResetSendsEveryRenderStateInOrder)
{
    Render.RenderStateCache.Reset();
    Render.RenderStateCache.Flush();
    ASSERT_EQ(g_sent.size(), 33u);
    EXPECT_EQ(g_sent.front(), "rs 0=0");
    // Id 6 is the source blend factor, whose start value 5 the tests below rely on.
    EXPECT_EQ(g_sent[6], "rs 6=5");
    // Float states travel as their bit pattern: 1065353216 is 0x3F800000, which is 1.0f.
    EXPECT_EQ(g_sent[18], "rs 18=1065353216"); // fog end 1.0
    EXPECT_EQ(g_sent.back(), "rs 32=4294967295");
    EXPECT_EQ(Render.RenderStateCache.combinedDirty, 0u);
}

// A state is dirty when it differs from the value last applied, not when it was written. SetUp
// applied 5 for the source blend; 2 makes it dirty, and 5 again clears the bit without a send.
TEST_F(StateCache, ASetBackToTheAppliedValueSendsNothing)
{
    Render.RenderStateCache.SetRenderState(RENDER_SRCBLEND, 2);
    EXPECT_NE(Render.RenderStateCache.combinedDirty, 0u);
    Render.RenderStateCache.SetRenderState(RENDER_SRCBLEND, 5);
    EXPECT_EQ(Render.RenderStateCache.combinedDirty, 0u);
    Render.RenderStateCache.Flush();
    EXPECT_TRUE(g_sent.empty());
}

// The states are set in the reverse of the expected order, so the record shows that Flush goes by
// kind and id and not by the order of the calls.
TEST_F(StateCache, OnlyDirtyStatesAreSentRenderStatesFirst)
{
    Render.RenderStateCache.SetSamplerState(3, SAMPLER_ADDRESSU, 1);
    Render.RenderStateCache.SetRenderState(RENDER_COLORWRITEENABLE, 0x1F);
    Render.RenderStateCache.SetRenderState(RENDER_SRCBLEND, 2);
    // combinedDirty is the union of the two masks, which lets one test tell whether a flush has
    // anything to do.
    EXPECT_EQ(Render.RenderStateCache.combinedDirty,
              Render.RenderStateCache.renderDirty | Render.RenderStateCache.samplerDirty);
    Render.RenderStateCache.Flush();
    // 0x1F arrives as 31: the cache passes the value on unmasked, and narrowing it is left to the
    // device side.
    const std::vector<std::string> expected = {"rs 6=2", "rs 24=31", "ss 3.2=1"};
    EXPECT_EQ(g_sent, expected);
    EXPECT_EQ(Render.RenderStateCache.renderDirty | Render.RenderStateCache.samplerDirty |
                  Render.RenderStateCache.combinedDirty,
              0u);
    // A flush also clears the dirty bits, so a second one in a row has nothing to send.
    g_sent.clear();
    Render.RenderStateCache.Flush();
    EXPECT_TRUE(g_sent.empty());
}

// Nothing is pending here, yet the whole cache is sent: 33 render states, then 8 stages with 4
// sampler kinds each, 32 in all. Index 33 is therefore the first sampler entry, and stage 7, kind
// 3 the last.
TEST_F(StateCache, ForceApplyAllSendsEveryStateWhateverTheCacheHolds)
{
    Render.RenderStateCache.ForceApplyAll();
    EXPECT_EQ(g_sent.size(), 33u + 32u);
    EXPECT_EQ(g_sent[33], "ss 0.0=0");
    EXPECT_EQ(g_sent.back(), "ss 7.3=0");
}

// A restore has to compare the saved values with what was applied in the meantime, not just copy
// the old dirty bits back. The second half of the test has one state for each outcome: still
// applied, applied but changed, and changed but not yet applied.
TEST_F(StateCache, SaveAndRestoreRoundTripTheStatesAndTheirDirtyBits)
{
    // Restoring right after saving changes nothing.
    Render.RenderStateCache.SetRenderState(RENDER_ALPHAREF, 40);
    // The alpha reference is pending when the state is saved, so the mask compared after the
    // restore is not empty.
    const uint64_t renderDirty = Render.RenderStateCache.renderDirty;
    Render.RenderStateCache.SaveState();
    Render.RenderStateCache.RestoreSavedState();
    EXPECT_EQ(Render.RenderStateCache.renderDirty, renderDirty);
    EXPECT_EQ(Render.RenderStateCache.samplerDirty, 0u);

    // Changes made after saving are undone; one flushed in between is sent
    // back.
    Render.RenderStateCache.SetRenderState(RENDER_SRCBLEND, 1);
    Render.RenderStateCache.SetSamplerState(6, SAMPLER_MINFILTER, 1);
    // Sends the alpha reference 40, the source blend 1 and the filter of stage 6, which makes
    // these the applied values the restore is measured against.
    Render.RenderStateCache.Flush();
    // Stays pending, so the restore can take it back without the device hearing of it.
    Render.RenderStateCache.SetRenderState(RENDER_ZFUNC, 8);
    g_sent.clear();
    Render.RenderStateCache.RestoreSavedState();
    for (int32_t id = 1; id < RENDER_STATE_COUNT; ++id)
        EXPECT_EQ(Render.RenderStateCache.GetRenderState(id), Render.RenderStateCache.renderSaved[id]) << id;
    EXPECT_EQ(Render.RenderStateCache.GetSamplerState(6, SAMPLER_MINFILTER), 0u);
    EXPECT_EQ(Render.RenderStateCache.GetRenderState(RENDER_ALPHAREF), 40u);
    Render.RenderStateCache.Flush();
    // Only the source blend (1 back to 5) and the filter (1 back to 0) differ from what was
    // applied. The alpha reference 40 was flushed and equals the saved value, so it is not sent
    // again, and the depth function never left the cache.
    const std::vector<std::string> expected = {"rs 6=5", "ss 6.1=0"};
    EXPECT_EQ(g_sent, expected);
}

// Each call goes one past a limit: render ids end at 32, stages at 7 and sampler kinds at 3.
TEST_F(StateCache, GettersAnswerZeroOutsideTheirRanges)
{
    EXPECT_EQ(Render.RenderStateCache.GetRenderState(33), 0u);
    EXPECT_EQ(Render.RenderStateCache.GetSamplerState(8, 0), 0u);
    EXPECT_EQ(Render.RenderStateCache.GetSamplerState(0, 4), 0u);
}

// Checks the cache values the public setters produce, without flushing; most of the numbers are
// the cache's own codes, which are mapped for the device later.
TEST_F(StateCache, SettersRecordTheirStates)
{
    struct BlendCase
    {
        int32_t mode;
        uint32_t source, dest;
    };
    // Mode 7 is not a known mode and gets the same factors as mode 0.
    const BlendCase blends[] = {{0, 5, 6}, {1, 5, 2}, {2, 5, 4}, {3, 1, 4}, {7, 5, 6}};
    for (const BlendCase& c : blends) {
        GR_SetBlendMode(c.mode);
        EXPECT_EQ(Render.RenderStateCache.GetRenderState(RENDER_SRCBLEND), c.source) << c.mode;
        EXPECT_EQ(Render.RenderStateCache.GetRenderState(RENDER_DESTBLEND), c.dest) << c.mode;
    }
    GR_SetColourWriteEnable(true, false, true, false);
    // Each channel has one bit, in argument order from bit 0: the first and third give 1 + 4 = 5.
    EXPECT_EQ(Render.RenderStateCache.GetRenderState(RENDER_COLORWRITEENABLE), 5u);
    GR_SetAlphaTestRef(99);
    EXPECT_EQ(GR_GetAlphaTestRef(), 99u);
    // No device: the alpha test stays as it is.
    GR_SetAlphaTest(true);
    EXPECT_FALSE(GR_GetAlphaTest());

    // The setter without a stage writes all stages; stage 7 stands for them below. In the cache,
    // filter 1 is point and 0 is interpolated.
    GR_SetTextureInterpolation(false);
    EXPECT_FALSE(GR_GetTextureInterpolation());
    EXPECT_EQ(Render.RenderStateCache.GetSamplerState(7, SAMPLER_MAGFILTER), 1u);
    // The Ext form touches its own stage only, so stage 3 still holds the 1 from the call above.
    GR_SetTextureInterpolationExt(2, true);
    EXPECT_EQ(Render.RenderStateCache.GetSamplerState(2, SAMPLER_MINFILTER), 0u);
    EXPECT_EQ(Render.RenderStateCache.GetSamplerState(3, SAMPLER_MINFILTER), 1u);
    // The mask is compared before and after, since a write to a stage out of range could otherwise
    // mark a neighbouring bit unnoticed.
    const uint64_t samplers = Render.RenderStateCache.samplerDirty;
    GR_SetTextureInterpolationExt(8, true); // no such stage
    EXPECT_EQ(Render.RenderStateCache.samplerDirty, samplers);
    // Address mode 0 repeats and 1 clamps. Turning stage 5 off afterwards leaves the getter true,
    // as it reads stage 0.
    GR_SetTextureRepeat(true);
    EXPECT_TRUE(GR_GetTextureRepeat());
    EXPECT_EQ(Render.RenderStateCache.GetSamplerState(5, SAMPLER_ADDRESSV), 0u);
    GR_SetTextureRepeatExt(5, false);
    EXPECT_EQ(Render.RenderStateCache.GetSamplerState(5, SAMPLER_ADDRESSU), 1u);
    EXPECT_TRUE(GR_GetTextureRepeat()) << "stage 0 answers";

    GR_3D_SetCulling(true);
    EXPECT_EQ(Render.RenderStateCache.GetRenderState(RENDER_CULLMODE), 2u);
    GR_3D_SetShading(false);
    EXPECT_EQ(Render.RenderStateCache.GetRenderState(RENDER_SHADEMODE), 1u);
    GR_3D_SetZWriteEnable(false);
    EXPECT_EQ(Render.RenderStateCache.GetRenderState(RENDER_ZWRITEENABLE), 0u);
    GR_3D_SetLighting(true);
    EXPECT_EQ(Render.RenderStateCache.GetRenderState(RENDER_LIGHTING), 1u);
}

// Depth values are ignored outside 3D mode and limited to -16000..16000 inside it. The depth test
// needs both the hidden switch and 3D mode, so SetHidden(true) alone leaves it off and SetMode has
// to set the state again on each change.
TEST_F(StateCache, DepthAndHiddenSurfacesFollowThe3DMode)
{
    GR_3D_SetDepth(20000.0f);
    EXPECT_EQ(Render.Render3DSettings.depth, 0.0f) << "outside 3D mode";
    GR_3D_SetHidden(true);
    EXPECT_EQ(Render.RenderStateCache.GetRenderState(RENDER_ZENABLE), 0u);
    EXPECT_TRUE(GR_3D_SetMode(true));
    EXPECT_TRUE(Render.Render3DSettings.perspective);
    EXPECT_EQ(Render.RenderStateCache.GetRenderState(RENDER_ZENABLE), 1u);
    GR_3D_SetDepth(20000.0f);
    EXPECT_EQ(Render.Render3DSettings.depth, 16000.0f);
    GR_3D_SetDepth(-20000.0f);
    EXPECT_EQ(Render.Render3DSettings.depth, -16000.0f);
    GR_3D_SetMode(false);
    EXPECT_EQ(Render.RenderStateCache.GetRenderState(RENDER_ZENABLE), 0u);
}

// The request is refused, but its colour is still stored: the script colour 0x0000FF has red in
// the low byte, and the device form swaps red and blue and sets the top byte to FF.
TEST_F(StateCache, FogWithoutADeviceThatDoesFogStaysOff)
{
    GR_3D_SetFog(true, 0x0000FF, 10, 100);
    EXPECT_FALSE(Render.Render3DSettings.fogOn);
    EXPECT_EQ(Render.RenderStateCache.GetRenderState(RENDER_FOGENABLE), 0u);
    EXPECT_EQ(Render.Render3DSettings.fogColour, 0xFFFF0000u);
}

// The report leaves out id 0, so the state with id n is at index n - 1, four bytes each: 32 * 4 =
// 128 bytes.
TEST_F(StateCache, TheStateReportWritesIds1To32)
{
    Buffer_Standard buffer(16, BUFFER_GROW, 1);
    Render.RenderStateCache.SetRenderState(RENDER_ALPHAREF, 77);
    EXPECT_EQ(Render.RenderStateCache.WriteToBuffer(&buffer), 32);
    ASSERT_EQ(buffer.GetPosition(), 128);
    uint32_t values[32];
    std::memcpy(values, buffer.GetData(), sizeof(values));
    EXPECT_EQ(values[0], 0u);   // id 1
    EXPECT_EQ(values[9], 77u);  // id 10
    EXPECT_EQ(values[23], 15u); // id 24

    // A null string is written as the text "<null>". The length in front counts the terminator, 6
    // + 1 = 7, and takes four bytes, so the text starts at 128 + 4 = 132.
    Debug_WriteString(&buffer, nullptr);
    uint32_t length = 0;
    std::memcpy(&length, buffer.GetData() + 128, 4);
    EXPECT_EQ(length, 7u);
    EXPECT_STREQ(reinterpret_cast<const char*>(buffer.GetData() + 132), "<null>");
}

//----------------------------------------------------------------------------
// On a device

// Mapped values as the device keeps them.
TEST_F(HeadlessRun, TheDeviceGetsMappedValues)
{
    StartGraphics(16, 16);
    CGfxDevice* device = GR_Device();
    GR_SetBlendModeExt(20, 0); // both outside the blend factors
    // The device knows four channel bits, so 0x1F comes out as 0xF.
    Render.RenderStateCache.SetRenderState(RENDER_COLORWRITEENABLE, 0x1F);
    Render.RenderStateCache.SetRenderState(RENDER_CULLMODE, 2);
    // 9 is no comparison function and falls back to the one that always passes.
    Render.RenderStateCache.SetRenderState(RENDER_ZFUNC, 9);
    Render.RenderStateCache.SetRenderState(RENDER_FILLMODE, 2);
    // Until a flush the values exist only in the cache; reading the device earlier would show the
    // old ones.
    GraphicsFlush();
    EXPECT_EQ(device->GetRenderState(GFX_RS_SRCBLEND), GFX_BLEND_ZERO);
    EXPECT_EQ(device->GetRenderState(GFX_RS_DESTBLEND), GFX_BLEND_ZERO);
    EXPECT_EQ(device->GetRenderState(GFX_RS_COLORWRITEENABLE), 0xFu);
    EXPECT_EQ(device->GetRenderState(GFX_RS_CULLMODE), GFX_CULL_CCW);
    EXPECT_EQ(device->GetRenderState(GFX_RS_ZFUNC), GFX_CMP_ALWAYS);
    EXPECT_EQ(device->GetRenderState(GFX_RS_FILLMODE), GFX_FILL_WIREFRAME);
    // The mirror keeps the cache's own number, not the mapped device constant.
    EXPECT_EQ(Render.RenderDeviceMirrors.cullMode, 2u);
}

// The states are changed on the device directly, so the cache takes them for applied and an
// ordinary flush would skip them. The reset must therefore send everything, dirty or not.
TEST_F(HeadlessRun, AfterAResetTheDeviceHoldsEveryPendingStateOfEveryStage)
{
    StartGraphics(16, 16);
    CGfxDevice* device = GR_Device();
    // The repeat flag of stage 0 goes to every stage at a reset.
    GR_SetTextureRepeatExt(0, true);
    // Left unflushed, to show that a pending value survives the reset and reaches the device with
    // the rest.
    Render.RenderStateCache.SetRenderState(RENDER_ALPHAREF, 33);
    // The device is told otherwise behind the cache's back.
    device->SetSamplerState(6, GFX_SAMP_ADDRESSU, GFX_TADDRESS_CLAMP);
    device->SetSamplerState(3, GFX_SAMP_MAGFILTER, GFX_TEXF_LINEAR);
    device->SetRenderState(GFX_RS_STENCILREF, 9);
    ASSERT_TRUE(GR_ResetDevice());
    for (int stage = 0; stage < 8; ++stage) {
        EXPECT_EQ(device->GetSamplerState(stage, GFX_SAMP_ADDRESSU), GFX_TADDRESS_WRAP) << stage;
        EXPECT_EQ(device->GetSamplerState(stage, GFX_SAMP_ADDRESSV), GFX_TADDRESS_WRAP) << stage;
        // Interpolation off (no creation option): point filtering.
        EXPECT_EQ(device->GetSamplerState(stage, GFX_SAMP_MAGFILTER), GFX_TEXF_POINT) << stage;
    }
    EXPECT_EQ(device->GetRenderState(GFX_RS_ALPHAREF), 33u);
    EXPECT_EQ(device->GetRenderState(GFX_RS_STENCILREF), 0u);
    EXPECT_EQ(device->GetRenderState(GFX_RS_ALPHABLENDENABLE), 1u);
    EXPECT_EQ(Render.RenderStateCache.combinedDirty, 0u);
}

// Stage 7 is the last one, so finding the filter there shows that the option is not limited to
// stage 0.
TEST_F(HeadlessRun, TheInterpolationOptionReachesEveryStage)
{
    StartGraphics(16, 16, GR_OPTION_INTERPOLATE);
    EXPECT_TRUE(GR_GetTextureInterpolation());
    EXPECT_EQ(GR_Device()->GetSamplerState(7, GFX_SAMP_MINFILTER), GFX_TEXF_LINEAR);
}

TEST_F(HeadlessRun, FogOnADeviceWithFogSetsItsModeColourAndRange)
{
    StartGraphics(16, 16);
    const int32_t kind = GR_D3D_GetFogKind();
    ASSERT_NE(kind, 0) << "the device does fog";
    GR_3D_SetFog(true, 0x00FF00, 1, 32000);
    EXPECT_TRUE(Render.Render3DSettings.fogOn);
    EXPECT_EQ(Render.RenderStateCache.GetRenderState(RENDER_FOGENABLE), 1u);
    EXPECT_EQ(Render.RenderStateCache.GetRenderState(RENDER_FOGCOLOR), 0xFF00FF00u);
    // Kind 1 is fog worked out per pixel from a table, the other kind is worked out at the
    // vertices; the mode 3 (linear) goes into the state that matches.
    EXPECT_EQ(Render.RenderStateCache.GetRenderState(kind == 1 ? RENDER_FOGTABLEMODE : RENDER_FOGVERTEXMODE), 3u);
    // The 2D projection is orthographic: the distances become 0..1 between
    // its planes.
    float start = 0.0f, end = 0.0f;
    // The fog distances are cached as the bits of a float, so they are copied into floats before
    // comparing.
    const uint32_t startBits = Render.RenderStateCache.GetRenderState(RENDER_FOGSTART);
    const uint32_t endBits = Render.RenderStateCache.GetRenderState(RENDER_FOGEND);
    std::memcpy(&start, &startBits, 4);
    std::memcpy(&end, &endBits, 4);
    // With planes at 1 and 32000, the start becomes (1 - 1) / 31999 = 0 and the end (32000 - 1) /
    // 31999 = 1.
    EXPECT_FLOAT_EQ(start, 0.0f);
    EXPECT_FLOAT_EQ(end, 31999.0f / 31999.0f);
    // A distance beyond 16 bits stays what it is.
    GR_3D_SetFog(true, 0x00FF00, 40000, 50000);
    EXPECT_EQ(Render.Render3DSettings.fogStart, 40000.0f);
    GR_3D_SetFog(false, 0, 0, 0);
    EXPECT_EQ(Render.RenderStateCache.GetRenderState(RENDER_FOGENABLE), 0u);
}

//----------------------------------------------------------------------------
// Pixels

// Device colours as bytes.
struct Rgba
{
    // Channels from 0 to 255, held as doubles so that the expected blend is not rounded before the
    // comparison.
    double r, g, b, a;
};

// Takes device order, alpha in the top byte: 0xFF204080 gives r 32, g 64, b 128, a 255.
Rgba Bytes(uint32_t argb)
{
    return {static_cast<double>((argb >> 16) & 0xFF), static_cast<double>((argb >> 8) & 0xFF),
            static_cast<double>(argb & 0xFF), static_cast<double>(argb >> 24)};
}

// Draws a filled quad of a device colour over the whole 16x16 back buffer
// through the batch.
void FillQuad(uint32_t argb)
{
    // Room for six untextured vertices, two triangles that share a diagonal. They only wait in the
    // batch: a caller has to flush or end the frame before reading a pixel.
    auto* v = static_cast<VertexPosColour*>(GR_Batch_Reserve(4, nullptr, VERTEX_POS_COLOUR, 6));
    const float x1 = 0.0f, y1 = 0.0f, x2 = 16.0f, y2 = 16.0f;
    v[0] = {x1, y1, 0.0f, argb};
    v[1] = {x2, y1, 0.0f, argb};
    v[2] = {x2, y2, 0.0f, argb};
    v[3] = {x2, y2, 0.0f, argb};
    v[4] = {x1, y2, 0.0f, argb};
    v[5] = {x1, y1, 0.0f, argb};
}

constexpr uint32_t BACKGROUND = 0xFF204080; // device colour
// Half transparent, with a different value in each channel, so a swapped channel would show in the
// result.
constexpr uint32_t SOURCE = 0x80C08040;

// The background as a script colour for the clear.
constexpr uint32_t BACKGROUND_SCRIPT = 0xFF804020;

// One blend mode together with the formula it should follow: result = source * sourceFactor +
// destination * destFactor. The factors are worked out independently of the code under test.
struct BlendCase
{
    const char* name;
    void (*set)();
    // Source and destination factors of one channel (colour, source).
    double (*sourceFactor)(double channel, double alpha);
    // The channel passed in is again the source's, because modes such as "max" weigh the
    // destination by the inverse source colour.
    double (*destFactor)(double channel, double alpha);
};

// The two "both" entries name GFX_BLEND_ONE as destination factor, yet expect a and 1 - a (or the
// reverse): these source factors decide both sides, and the destination argument is overridden.
const BlendCase BLEND_CASES[] = {
    {"normal", [] { GR_SetBlendMode(0); }, [](double, double a) { return a; }, [](double, double a) { return 1 - a; }},
    {"add", [] { GR_SetBlendMode(1); }, [](double, double a) { return a; }, [](double, double) { return 1.0; }},
    {"max", [] { GR_SetBlendMode(2); }, [](double, double a) { return a; }, [](double c, double) { return 1 - c; }},
    {"subtract", [] { GR_SetBlendMode(3); }, [](double, double) { return 0.0; },
     [](double c, double) { return 1 - c; }},
    {"both_source_alpha", [] { GR_SetBlendModeExt(GFX_BLEND_BOTHSRCALPHA, GFX_BLEND_ONE); },
     [](double, double a) { return a; }, [](double, double a) { return 1 - a; }},
    {"both_inverse_source_alpha", [] { GR_SetBlendModeExt(GFX_BLEND_BOTHINVSRCALPHA, GFX_BLEND_ONE); },
     [](double, double a) { return 1 - a; }, [](double, double a) { return a; }},
};

class BlendModes : public HeadlessRun, public testing::WithParamInterface<BlendCase>
{
};

// For "normal", alpha is 128 / 255 = 0.502, so red is 192 * 0.502 + 32 * 0.498 = 112.3. The
// tolerance of 1.5 leaves room for rounding to 8 bits.
TEST_P(BlendModes, BlendOverAKnownBackground)
{
    StartGraphics(16, 16);
    ASSERT_TRUE(Start_Frame());
    GR_D3D_Clear(BACKGROUND_SCRIPT, 1.0f, 0, GR_CLEAR_COLOUR);
    GetParam().set();
    FillQuad(SOURCE);
    ASSERT_TRUE(End_Frame(false));

    const Rgba s = Bytes(SOURCE), d = Bytes(BACKGROUND);
    const double alpha = s.a / 255.0;
    const auto blend = [&](double source, double dest) {
        const double value = source * GetParam().sourceFactor(source / 255.0, alpha) +
                             dest * GetParam().destFactor(source / 255.0, alpha);
        // Sums can pass 255: "add" gives the alpha channel 64 + 255 = 319, which the device
        // saturates.
        return std::clamp(value, 0.0, 255.0);
    };
    const Rgba got = Bytes(BackBufferPixel(8, 8));
    EXPECT_NEAR(got.r, blend(s.r, d.r), 1.5) << GetParam().name;
    EXPECT_NEAR(got.g, blend(s.g, d.g), 1.5) << GetParam().name;
    EXPECT_NEAR(got.b, blend(s.b, d.b), 1.5) << GetParam().name;
    // Alpha blends with the factors of the alpha channel.
    const double alphaSource = GetParam().sourceFactor(alpha, alpha);
    const double alphaDest = GetParam().destFactor(alpha, alpha);
    EXPECT_NEAR(got.a, std::clamp(s.a * alphaSource + d.a * alphaDest, 0.0, 255.0), 1.5) << GetParam().name;
}

// GoogleTest appends the returned text to the test name and accepts only letters, digits and
// underscores, so new cases need unique names of that form.
INSTANTIATE_TEST_SUITE_P(Modes, BlendModes, testing::ValuesIn(BLEND_CASES),
                         [](const testing::TestParamInfo<BlendCase>& info) { return std::string(info.param.name); });

TEST_F(HeadlessRun, TheAlphaTestKeepsOnlyPixelsAboveTheReference)
{
    StartGraphics(16, 16);
    ASSERT_TRUE(Start_Frame());
    GR_D3D_Clear(0xFF000000, 1.0f, 0, GR_CLEAR_COLOUR);
    // Source times one plus nothing: a pixel that passes the test is stored exactly, alpha
    // included.
    GR_SetBlendModeExt(GFX_BLEND_ONE, GFX_BLEND_ZERO);
    GR_SetAlphaTest(true);
    GR_SetAlphaTestRef(0x80);
    FillQuad(0x80FF0000); // alpha equal to the reference: not drawn
    // Draws the first quad at once, so that it can be checked before the second is added to the
    // batch.
    GraphicsFlush();
    EXPECT_EQ(BackBufferPixel(3, 3), 0xFF000000u);
    FillQuad(0x8100FF00);
    ASSERT_TRUE(End_Frame(false));
    EXPECT_EQ(BackBufferPixel(3, 3), 0x8100FF00u);
}

// The quad is 0x11AABBCC and only red may be written, so AA replaces 20 while FF, 40 and 80 stay
// from the background.
TEST_F(HeadlessRun, TheColourWriteMaskKeepsTheOtherChannels)
{
    StartGraphics(16, 16);
    ASSERT_TRUE(Start_Frame());
    GR_D3D_Clear(BACKGROUND_SCRIPT, 1.0f, 0, GR_CLEAR_COLOUR);
    GR_SetBlendModeExt(GFX_BLEND_ONE, GFX_BLEND_ZERO);
    GR_SetColourWriteEnable(true, false, false, false);
    FillQuad(0x11AABBCC);
    ASSERT_TRUE(End_Frame(false));
    EXPECT_EQ(BackBufferPixel(8, 8), 0xFFAA4080u);
}

} // namespace
