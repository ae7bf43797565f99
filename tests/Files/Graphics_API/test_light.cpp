// Lights on a headless device: what the definitions keep for shaders and
// give the device, the index checks, lights given again to a new device,
// and quads lit through the device's lighting, read back.
#include "GraphicsTestSupport.h"

#include "Files/Code/Code_Error.h"
#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics/Graphics3D_State.h"
#include "Files/Graphics/Graphics_3D.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Graphics_Light.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Graphics_Shader.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/Shader_State.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

namespace {

using gfxtest::BackBufferPixel;
using Vec4 = std::array<float, 4>;

// Copies a row into a std::array because EXPECT_EQ on two raw arrays would compare their
// addresses. The copy compares all four values at once and exactly, with no tolerance.
Vec4 Row(const float (&row)[4])
{
    return {row[0], row[1], row[2], row[3]};
}

// The tests share process-wide state: the shader tables, the kept lights and the one device. SetUp
// and TearDown both reset it, so a light defined in one test can't show up in the next, whatever
// order they run in.
class Lights : public gfxtest::HeadlessRun
{
protected:
    void SetUp() override
    {
        HeadlessRun::SetUp();
        Shader_Reset();
        // Must come before StartGraphics, since a new device is given whatever lights are still
        // kept.
        GR_3D_ForgetLights();
        StartGraphics(32, 32);
        GR_Draw_Init();
        // The quads are drawn without a colour of their own, so the lit values worked out below
        // all rest on this white.
        GR_Draw_SetColour(0xFFFFFF);
    }
    void TearDown() override
    {
        Shader_Reset();
        GR_3D_ForgetLights();
        Graphics3D_Reset();
        HeadlessRun::TearDown();
    }

    // Reads back what the device holds, as opposed to the shader tables. The check is an EXPECT
    // because an ASSERT can't be used in a function that returns a value; on failure the test goes
    // on with the light as it is.
    GfxLight DeviceLight(int index) const
    {
        GfxLight light;
        EXPECT_TRUE(GR_Device()->GetLight(index, light));
        return light;
    }

    // A quad over the whole 32 x 32 target at z 0, facing the viewer
    // (normal (0, 0, -1)), or with no normal at all.
    static void Quad(bool withNormal)
    {
        GR_3D_PrimitiveBegin(GFX_PT_TRIANGLEFAN, -1);
        // The corners lie 4 units outside the target on every side, so no tested pixel is near the
        // quad's outer edge.
        const float corners[4][2] = {{-4, -4}, {36, -4}, {36, 36}, {-4, 36}};
        for (const auto& c : corners) {
            if (withNormal)
                GR_3D_VertexNormal(c[0], c[1], 0, 0, 0, -1);
            else
                GR_3D_Vertex(c[0], c[1], 0);
        }
        GR_3D_PrimitiveEnd();
        // The vertices are only queued until here; without the flush a pixel read straight after
        // would miss the quad.
        GraphicsFlush();
    }

    test::RunErrorCapture errors;
};

//----------------------------------------------------------------------------
// The tables and the device

TEST_F(Lights, AmbientIsWhiteForShadersUntilDefined)
{
    EXPECT_EQ(Shader.ShaderLightArrays.ambientColour, 0xFFFFFFFFu);
    Light_DefineAmbient(0x0000FF);
    EXPECT_EQ(Shader.ShaderLightArrays.ambientColour, 0x0000FFu);
    EXPECT_EQ(GR_Device()->GetRenderState(GFX_RS_AMBIENT), 0x00FF0000u) << "red in the device's own order";
    // The material is white where it reflects and black where it emits, so the colours of the
    // lights come through unscaled.
    const GfxMaterial& material = GR_Device()->GetMaterial();
    for (float c : {material.diffuse.r, material.diffuse.a, material.ambient.g, material.ambient.b})
        EXPECT_EQ(c, 1.0f);
    EXPECT_EQ(material.emissive.r, 0.0f);
    // Only the lowest and the third byte change places: 12 34 56 78 becomes 12 78 56 34.
    Light_DefineAmbient(0x12345678);
    EXPECT_EQ(GR_Device()->GetRenderState(GFX_RS_AMBIENT), 0x12785634u) << "the second and the top byte kept";
}

TEST_F(Lights, ADirectionalLightShinesAlongItsNormalisedDirection)
{
    ASSERT_TRUE(Light_DefineDirection(0, 0, 0, 2, 0xFFFFFF));
    // (0, 0, 2) is normalised to (0, 0, 1) and then negated for shaders, while the device below
    // gets it unnegated. A zero that turns into -0 still compares equal.
    EXPECT_EQ(Row(Shader.ShaderLightArrays.direction[0]), (Vec4{0, 0, -1, 1})) << "towards the light, w 1";
    EXPECT_EQ(Row(Shader.ShaderLightArrays.positionRange[0]), (Vec4{0, 0, 0, 0}));
    EXPECT_EQ(Row(Shader.ShaderLightArrays.colour[0]), (Vec4{1, 1, 1, 1}));
    const GfxLight light = DeviceLight(0);
    EXPECT_EQ(light.type, GfxLight::DIRECTIONAL);
    EXPECT_EQ(light.direction[2], 1.0f) << "the device gets the way the light travels";
    EXPECT_EQ(light.direction[0], 0.0f);
    EXPECT_EQ(light.diffuse.a, 0.0f);
    EXPECT_EQ(light.attenuation0, 0.0f);

    // The colour's bytes, red lowest; its top byte forced to 255.
    ASSERT_TRUE(Light_DefineDirection(3, 3, 0, 4, 0x00336699));
    EXPECT_EQ(Row(Shader.ShaderLightArrays.colour[3]), (Vec4{0x99 / 255.0f, 0x66 / 255.0f, 0x33 / 255.0f, 1.0f}));
    // (3, 0, 4) has length 5, giving (0.6, 0, 0.8), which is negated in the shader table.
    EXPECT_FLOAT_EQ(Shader.ShaderLightArrays.direction[3][0], -0.6f);
    EXPECT_FLOAT_EQ(Shader.ShaderLightArrays.direction[3][2], -0.8f);
    EXPECT_FLOAT_EQ(DeviceLight(3).diffuse.r, 0x99 / 255.0f);
    EXPECT_FALSE(GR_Device()->GetLightEnable(3)) << "defining does not switch a light on";
}

TEST_F(Lights, ADirectionOfLengthZeroStaysZero)
{
    ASSERT_TRUE(Light_DefineDirection(1, 0, 0, 0, 0xFFFFFF));
    // Dividing by a length of 0 would give NaN, which equals nothing and would fail here. The w of
    // 1 still marks the light as directional.
    EXPECT_EQ(Row(Shader.ShaderLightArrays.direction[1]), (Vec4{0, 0, 0, 1}));
    const GfxLight light = DeviceLight(1);
    EXPECT_EQ(light.direction[0], 0.0f);
    EXPECT_EQ(light.direction[1], 0.0f);
    EXPECT_EQ(light.direction[2], 0.0f);
}

TEST_F(Lights, APointLightKeepsItsPositionAndRange)
{
    ASSERT_TRUE(Light_DefinePoint(2, 10, 20, 30, 50, 0x0000FF));
    EXPECT_EQ(Row(Shader.ShaderLightArrays.direction[2]), (Vec4{0, 0, 0, 0})) << "w 0 tells a point light";
    EXPECT_EQ(Row(Shader.ShaderLightArrays.positionRange[2]), (Vec4{10, 20, 30, 50}));
    EXPECT_EQ(Row(Shader.ShaderLightArrays.colour[2]), (Vec4{1, 0, 0, 1}));
    GfxLight light = DeviceLight(2);
    EXPECT_EQ(light.type, GfxLight::POINT);
    EXPECT_EQ(light.position[1], 20.0f);
    EXPECT_EQ(light.range, 50.0f);
    EXPECT_EQ(light.attenuation0, 1.0f);
    // The linear attenuation is one over the range: 1 / 50 = 0.02.
    EXPECT_FLOAT_EQ(light.attenuation1, 0.02f);
    EXPECT_EQ(light.diffuse.r, 1.0f);

    // Defining the same index again replaces the light. A range of 0 has no inverse, so the linear
    // attenuation must come out as 0 and not as infinity.
    ASSERT_TRUE(Light_DefinePoint(2, 1, 2, 3, 0, 0xFFFFFF));
    EXPECT_EQ(Shader.ShaderLightArrays.positionRange[2][3], 0.0f);
    light = DeviceLight(2);
    EXPECT_EQ(light.range, 0.0f);
    EXPECT_EQ(light.attenuation1, 0.0f);
}

TEST_F(Lights, EnablingSwitchesTheLightForShadersAndTheDevice)
{
    // 7 is the highest valid index, so this also covers the upper bound from the inside.
    ASSERT_TRUE(Light_DefineDirection(7, 0, 0, 1, 0x0000FF));
    EXPECT_EQ(Shader.ShaderLightArrays.enabled[7], 0.0f) << "a defined light not enabled gives shaders no colour";
    ASSERT_TRUE(Light_Enable(7, true));
    EXPECT_EQ(Shader.ShaderLightArrays.enabled[7], 1.0f);
    EXPECT_TRUE(GR_Device()->GetLightEnable(7));
    ASSERT_TRUE(Light_Enable(7, false));
    EXPECT_FALSE(GR_Device()->GetLightEnable(7));
    EXPECT_FALSE(errors.Saw(LIGHT_INDEX_ERROR));
}

TEST_F(Lights, AnIndexOutsideZeroToSevenIsReportedAndChangesNothing)
{
    for (int32_t index : {8, -1, 100}) {
        // Cleared for each index, so that an error reported for the one before can't satisfy the
        // check.
        errors.Clear();
        EXPECT_FALSE(Light_Enable(index, true)) << index;
        EXPECT_FALSE(Light_DefineDirection(index, 0, 0, 1, 0xFFFFFF)) << index;
        EXPECT_FALSE(Light_DefinePoint(index, 0, 0, 1, 5, 0xFFFFFF)) << index;
        EXPECT_TRUE(errors.Saw(LIGHT_INDEX_ERROR)) << index;
    }
    EXPECT_EQ(ShaderLightArraysRecord{}.enabled[0], Shader.ShaderLightArrays.enabled[0]);
    // A definition sets the colour's w to 1, so a row of four zeros shows that no rejected call
    // wrote to a valid slot.
    for (int i = 0; i < LIGHT_COUNT; ++i) {
        EXPECT_FALSE(GR_Device()->GetLightEnable(i));
        EXPECT_EQ(Row(Shader.ShaderLightArrays.colour[i]), (Vec4{0, 0, 0, 0}));
    }
}

TEST_F(Lights, ANewDeviceIsGivenTheLightsAgain)
{
    Light_DefineAmbient(0x202020);
    ASSERT_TRUE(Light_DefineDirection(0, 0, 3, 4, 0x3264C8));
    // Light 5 is defined but never enabled: it must come back on the new device with its values
    // and still be off.
    ASSERT_TRUE(Light_DefinePoint(5, 1, 2, 3, 10, 0xFFFFFF));
    ASSERT_TRUE(Light_Enable(0, true));
    GR_Shutdown();
    ASSERT_EQ(GR_Device(), nullptr);
    ASSERT_TRUE(GR_D3D_Init(MainWindow.window, 32, 32, 0));
    EXPECT_EQ(GR_Device()->GetRenderState(GFX_RS_AMBIENT), 0x202020u);
    EXPECT_EQ(GR_Device()->GetMaterial().ambient.r, 1.0f);
    EXPECT_TRUE(GR_Device()->GetLightEnable(0));
    EXPECT_FALSE(GR_Device()->GetLightEnable(5));
    EXPECT_FLOAT_EQ(DeviceLight(0).direction[1], 0.6f);
    EXPECT_EQ(DeviceLight(5).type, GfxLight::POINT);
    EXPECT_EQ(DeviceLight(5).range, 10.0f);

    // Resetting the existing device is a separate path from creating one, and has to bring the
    // lights back too.
    ASSERT_TRUE(GR_ResetDevice());
    EXPECT_TRUE(GR_Device()->GetLightEnable(0));
    EXPECT_EQ(GR_Device()->GetRenderState(GFX_RS_AMBIENT), 0x202020u);
}

//----------------------------------------------------------------------------
// Lit frames

class LitFrame : public Lights
{
protected:
    void SetUp() override
    {
        Lights::SetUp();
        ASSERT_TRUE(Start_Frame());
        // Opaque black differs from every colour expected below, so a quad that was not drawn
        // can't pass.
        GR_Draw_Clear(0xFF000000);
        GR_3D_SetLighting(true);
        Light_DefineAmbient(0x202020);
        // Travelling along (0, 0.6, 0.8): 0.8 of it falls on a quad facing
        // the viewer. Red 200, green 100, blue 50.
        ASSERT_TRUE(Light_DefineDirection(0, 0, 3, 4, 0x3264C8));
        ASSERT_TRUE(Light_Enable(0, true));
    }

    // Allows each channel to be off by 1 for rounding. Pixels have red in bits 16 to 23, unlike
    // the light colours, where red is lowest. The casts to int matter: an unsigned difference
    // would wrap instead of going negative.
    static void ExpectNear(uint32_t pixel, int red, int green, int blue)
    {
        EXPECT_LE(std::abs(static_cast<int>((pixel >> 16) & 0xFF) - red), 1) << std::hex << pixel;
        EXPECT_LE(std::abs(static_cast<int>((pixel >> 8) & 0xFF) - green), 1) << std::hex << pixel;
        EXPECT_LE(std::abs(static_cast<int>(pixel & 0xFF) - blue), 1) << std::hex << pixel;
    }
};

TEST_F(LitFrame, AQuadIsLitByAmbientAndADirectionalLight)
{
    Quad(true);
    // Ambient 32 plus 0.8 of the light times the vertex colour (the draw
    // colour white, its blue 254 by the tag).
    ExpectNear(BackBufferPixel(16, 16), 192, 112, 72);
    // A directional light has no position or falloff, so a far corner gets the same sum as the
    // middle: red 32 + 0.8 * 200 = 192, green 32 + 80 = 112, blue 32 + 40 = 72.
    ExpectNear(BackBufferPixel(2, 30), 192, 112, 72);

    // Switched off, only the ambient colour is left; lighting off, white.
    ASSERT_TRUE(Light_Enable(0, false));
    Quad(true);
    ExpectNear(BackBufferPixel(16, 16), 32, 32, 32);
    GR_3D_SetLighting(false);
    Quad(true);
    ExpectNear(BackBufferPixel(16, 16), 255, 255, 254);
}

TEST_F(LitFrame, AVertexWithoutANormalIsLitByTheAmbientColourOnly)
{
    // Light 0 is still on from SetUp, so the missing normal alone is what removes its share.
    Quad(false);
    ExpectNear(BackBufferPixel(16, 16), 32, 32, 32);
}

TEST_F(LitFrame, ALightOfNoDirectionLightsNothing)
{
    ASSERT_TRUE(Light_DefineDirection(1, 0, 0, 0, 0xFFFFFF));
    ASSERT_TRUE(Light_Enable(1, true));
    Quad(true);
    // Same values as with light 0 alone; any share from the white light 1 would raise all three
    // channels.
    ExpectNear(BackBufferPixel(16, 16), 192, 112, 72);
}

TEST_F(LitFrame, LightsChangedAfterQueuedVerticesDoNotReachThem)
{
    GR_3D_PrimitiveBegin(GFX_PT_TRIANGLEFAN, -1);
    for (const auto& c : {std::pair{-4.0f, -4.0f}, {16.0f, -4.0f}, {16.0f, 36.0f}, {-4.0f, 36.0f}})
        GR_3D_VertexNormal(c.first, c.second, 0, 0, 0, -1);
    GR_3D_PrimitiveEnd();
    // The left half is still queued at this point, and the test doesn't flush it. The change of
    // light must not affect those vertices, which keep the lighting in force when they were given.
    ASSERT_TRUE(Light_Enable(0, false));
    GR_3D_PrimitiveBegin(GFX_PT_TRIANGLEFAN, -1);
    for (const auto& c : {std::pair{16.0f, -4.0f}, {36.0f, -4.0f}, {36.0f, 36.0f}, {16.0f, 36.0f}})
        GR_3D_VertexNormal(c.first, c.second, 0, 0, 0, -1);
    GR_3D_PrimitiveEnd();
    GraphicsFlush();
    // Both pixels lie 8 units from the shared edge at x = 16, one in each half: the left is lit by
    // light 0, the right by the ambient colour only.
    ExpectNear(BackBufferPixel(8, 16), 192, 112, 72);
    ExpectNear(BackBufferPixel(24, 16), 32, 32, 32);
}

} // namespace
