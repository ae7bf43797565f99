// The 3D primitive, shape and light built-ins, called through the rows of
// the "3D.." group on a headless device: their argument conversions,
// answers and index errors.
#include "BuiltinTestSupport.h"
#include "ChunkFile.h"
#include "GraphicsTestSupport.h"

#include "Files/Code/Code_Compiled.h"
#include "Files/Code/Code_Error.h"
#include "Files/Function/Function_Shader.h"
#include "Files/Function/Registry/Registry_WorldAndDrawing.h"
#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics/Graphics_3D.h"
#include "Files/Graphics/Texture_Table.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Light.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Graphics_Shader.h"
#include "Files/Runner/Writer/Writer_Shader.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

namespace {

using test::R;
using test::S;
using Reg = std::array<float, 4>;

const char* const VERTEX = R"(
float4x4 kv_Matrices[5];
float4 main(float4 p : POSITION) : POSITION
{
    return mul(kv_Matrices[4], p);
}
)";

// Reads the ambient colour and lights 6 and 7.
const char* const LIGHTS = R"(
float4 kv_AmbientColour;
float4 kv_Lights_Colour[8];
float4 kv_Lights_Direction[8];
float4 main() : COLOR0
{
    return kv_AmbientColour + kv_Lights_Colour[6] + kv_Lights_Colour[7] + kv_Lights_Direction[7];
}
)";

class Builtins3D : public gfxtest::HeadlessRun
{
protected:
    void SetUp() override
    {
        HeadlessRun::SetUp();
        StartGraphics(32, 32);
        FreeBuiltins();
        Register3DBuiltins();
        ShaderLightArrays = ShaderLightArraysRecord{};
        GR_3D_ForgetLights();
        DrawState = DrawStateRecord{};
        GR_Draw_Init();
        errors.Clear();
    }
    void TearDown() override
    {
        GR_Batch_Capture(nullptr);
        FreeBuiltins();
        Shader_Clear();
        ShaderLightArrays = ShaderLightArraysRecord{};
        GR_3D_ForgetLights();
        Primitive3DStaging = Primitive3DStagingRecord{};
        HeadlessRun::TearDown();
    }

    // Calls the row of that name as compiled code would.
    static test::Result Call(const char* name, std::vector<ScriptValue> args)
    {
        for (int32_t id = 0; id < Builtin_Count(); ++id) {
            const BuiltinFunction* entry = Builtin_Get(id);
            if (std::strcmp(entry->name, name) == 0)
                return test::CallRoutine(entry->routine, std::move(args), name);
        }
        ADD_FAILURE() << "no row " << name;
        return test::Result(MakeUndefined());
    }

    std::vector<VertexPosNormalColourUV> Captured(size_t n) const
    {
        const BatchReservation& r = captured.at(n);
        std::vector<VertexPosNormalColourUV> v(static_cast<size_t>(r.count));
        std::memcpy(v.data(), r.bytes.data(), v.size() * sizeof(VertexPosNormalColourUV));
        return v;
    }

    test::RunErrorCapture errors;
    std::vector<BatchReservation> captured;
};

TEST_F(Builtins3D, LightIndexesAreTruncatedAndCheckedAndTheAnswersAreMinusOne)
{
    EXPECT_EQ(Call("d3d_light_enable", {R(8), R(1)}).Real(), -1.0);
    EXPECT_TRUE(errors.Saw(LIGHT_INDEX_ERROR));
    errors.Clear();
    EXPECT_EQ(Call("d3d_light_enable", {R(7.9), R(1)}).Real(), -1.0);
    EXPECT_FALSE(errors.Saw(LIGHT_INDEX_ERROR));
    EXPECT_EQ(ShaderLightArrays.enabled[7], 1.0f);
    EXPECT_TRUE(GR_Device()->GetLightEnable(7));
    Call("d3d_light_enable", {R(7), R(0.49)});
    EXPECT_EQ(ShaderLightArrays.enabled[7], 0.0f) << "a flag is true from 0.5";

    EXPECT_EQ(Call("d3d_light_define_direction", {R(-0.9), R(0), R(0), R(2), R(0xFFFFFF)}).Real(), -1.0);
    EXPECT_EQ(ShaderLightArrays.direction[0][2], -1.0f) << "-0.9 truncates to light 0";
    EXPECT_EQ(Call("d3d_light_define_point", {R(-1), R(0), R(0), R(0), R(10), R(0xFFFFFF)}).Real(), -1.0);
    EXPECT_TRUE(errors.Saw(LIGHT_INDEX_ERROR));
    EXPECT_EQ(Call("d3d_light_define_point", {R(2.5), R(1), R(2), R(3), R(10), R(255.9)}).Real(), -1.0);
    EXPECT_EQ(ShaderLightArrays.positionRange[2][2], 3.0f);
    EXPECT_EQ(ShaderLightArrays.colour[2][0], 1.0f) << "the colour truncated: 255";
}

TEST_F(Builtins3D, AmbientTakesOnlyARealAndSetsNoResult)
{
    EXPECT_EQ(Call("d3d_light_define_ambient", {S("red")}).Kind(), static_cast<uint32_t>(VALUE_UNDEFINED));
    EXPECT_EQ(ShaderLightArrays.ambientColour, 0xFFFFFFFFu);
    EXPECT_EQ(Call("d3d_light_define_ambient", {R(255.7)}).Kind(), static_cast<uint32_t>(VALUE_UNDEFINED));
    EXPECT_EQ(ShaderLightArrays.ambientColour, 0xFFu);
    EXPECT_EQ(GR_Device()->GetRenderState(GFX_RS_AMBIENT), 0x00FF0000u);
}

TEST_F(Builtins3D, VerticesTakeRoundedColoursAndBothSpellingsShareARoutine)
{
    GR_Batch_Capture(&captured);
    Call("d3d_primitive_begin", {R(1.4)});
    EXPECT_EQ(Primitive3DStaging.kind, 1);
    Call("d3d_vertex_colour", {R(1), R(2), R(3), R(16711679.6), R(1)});
    Call("d3d_vertex_color", {R(1), R(2), R(3), R(0xFF0000), R(0.5)});
    Call("d3d_vertex_normal_texture_colour", {R(1), R(2), R(3), R(0), R(0), R(-1), R(0.5), R(0.25), R(0), R(1)});
    Call("d3d_vertex", {R(4), R(5)}); // a missing z reads as 0
    Call("d3d_primitive_end", {});
    ASSERT_EQ(captured.size(), 1u);
    const std::vector<VertexPosNormalColourUV> v = Captured(0);
    ASSERT_EQ(v.size(), 4u);
    EXPECT_EQ(v[0].colour, 0xFF0100FFu) << "pure blue after rounding";
    EXPECT_EQ(v[1].colour, 0x7F0100FFu);
    EXPECT_EQ(v[2].nz, -1.0f);
    EXPECT_EQ(v[2].u, 0.5f);
    EXPECT_EQ(v[2].colour, 0xFF010001u);
    EXPECT_EQ(v[3].z, 0.0f);
}

TEST_F(Builtins3D, ShapesAndTexturesArriveThroughTheirRows)
{
    std::vector<uint32_t> pixels(64 * 64, 0xFFFFFFFF);
    const int32_t page = GR_Texture_CreateFromBits(64, 64, reinterpret_cast<const uint8_t*>(pixels.data()),
                                                   static_cast<uint32_t>(pixels.size() * 4));
    GR_Batch_Capture(&captured);
    Call("d3d_draw_cylinder", {R(0), R(0), R(0), R(10), R(10), R(10), R(page), R(1), R(1), R(0.5), R(2.5)});
    ASSERT_EQ(captured.size(), 3u) << "closed: two fans and the side";
    EXPECT_EQ(captured[1].count, 2 * (3 + 1)) << "2.5 rounds to 2, clamped to 3";
    EXPECT_EQ(captured[1].texture, GR_Texture_GetRecord(page));

    captured.clear();
    Call("d3d_draw_ellipsoid", {R(0), R(0), R(0), R(10), R(10), R(10), R(-1), R(1), R(1), R(24)});
    EXPECT_EQ(captured.size(), 12u);
    captured.clear();
    Call("d3d_draw_block", {R(0), R(0), R(0), R(1), R(1), R(1), R(-1), R(1), R(1)});
    Call("d3d_draw_wall", {R(0), R(0), R(0), R(1), R(0), R(1), R(-1), R(1), R(1)});
    Call("d3d_draw_floor", {R(0), R(0), R(0), R(1), R(0), R(1), R(-1), R(1), R(1)});
    Call("d3d_draw_cone", {R(0), R(0), R(0), R(1), R(1), R(1), R(-1), R(1), R(1), R(0), R(8)});
    ASSERT_EQ(captured.size(), 4u);
    EXPECT_EQ(captured[0].count, 36);
    EXPECT_EQ(captured[3].count, 18);

    captured.clear();
    Call("d3d_primitive_begin_texture", {R(5), R(page)});
    EXPECT_EQ(Primitive3DStaging.texture, page);
    Call("d3d_vertex_texture", {R(0), R(0), R(0), R(0.5), R(0.5)});
    Call("d3d_vertex_normal", {R(0), R(0), R(0), R(0), R(1), R(0)});
    Call("d3d_vertex_normal_colour", {R(0), R(0), R(0), R(0), R(1), R(0), R(0xFFFFFF), R(1)});
    Call("d3d_vertex_texture_colour", {R(0), R(0), R(0), R(1), R(1), R(0xFFFFFF), R(1)});
    Call("d3d_vertex_normal_texture", {R(0), R(0), R(0), R(0), R(1), R(0), R(1), R(1)});
    Call("d3d_primitive_end", {});
    ASSERT_EQ(captured.size(), 1u);
    EXPECT_EQ(captured[0].count, 5);
    EXPECT_EQ(captured[0].type, GFX_PT_TRIANGLESTRIP);
}

TEST_F(Builtins3D, ShadersMadeCurrentReceiveTheDefinedLights)
{
    test::ChunkFile chunk;
    chunk.Write("SHDR", [&](writer::Container& c) {
        writer::WriteShaders(c, {writer::ShaderRecord::Compiled("sh_lights", VERTEX, LIGHTS)});
    });
    ASSERT_TRUE(Shader_Load(chunk.View(), chunk.offset, chunk.length));
    CShader* shader = Shader_Get(0);
    ASSERT_NE(shader, nullptr);
    ASSERT_TRUE(shader->compiled);
    const auto at = [&](int32_t slot, uint32_t offset) {
        const int32_t handle = shader->builtins[slot];
        EXPECT_GE(handle, 0);
        const ShaderConstant& c = shader->compiled->constants.at(static_cast<size_t>(handle));
        Reg value{};
        EXPECT_EQ(GR_Device()->GetShaderConstantF(GFX_SHADER_PIXEL, c.registerIndex + offset, value.data(), 1), GFX_OK);
        return value;
    };

    Call("d3d_light_define_ambient", {R(0x0000FF)});
    Call("d3d_light_define_direction", {R(6), R(1), R(0), R(0), R(0xFFFFFF)});
    Call("d3d_light_define_direction", {R(7), R(0), R(0), R(2), R(0x00FF00)});
    Call("d3d_light_enable", {R(7), R(1)});
    test::CallRoutine(F_ShaderSet, {R(0)}, "shader_set");
    ASSERT_EQ(CurrentShader, shader);
    EXPECT_EQ(at(SHADER_KV_AMBIENT_COLOUR, 0), (Reg{1, 0, 0, 0}));
    EXPECT_EQ(at(SHADER_KV_LIGHTS_COLOUR, 6), (Reg{0, 0, 0, 0})) << "defined, never enabled";
    EXPECT_EQ(at(SHADER_KV_LIGHTS_COLOUR, 7), (Reg{0, 1, 0, 1}));
    EXPECT_EQ(at(SHADER_KV_LIGHTS_DIRECTION, 7), (Reg{0, 0, -1, 1}));
}

} // namespace
