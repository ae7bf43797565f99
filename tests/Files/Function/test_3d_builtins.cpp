// The 3D primitive, shape and light built-ins, called through the rows of
// the "3D.." group on a headless device: their argument conversions,
// answers and index errors.
#include "BuiltinTestSupport.h"
#include "ChunkFile.h"
#include "GraphicsTestSupport.h"

#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_Compiled.h"
#include "Files/Function/Function_3D.h"
#include "Files/Function/Function_Shader.h"
#include "Files/Function/Registry/Registry_WorldAndDrawing.h"
#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics/Graphics3D_State.h"
#include "Files/Graphics/Graphics_3D.h"
#include "Files/Graphics/Graphics_3D_Model.h"
#include "Files/Graphics/Graphics_Frustum.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Graphics_Light.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Graphics_Shader.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Graphics_API/Shader_State.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Files/Graphics_API/Transform_State.h"
#include "Files/Runner/Writer/Writer_Shader.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

using test::R;
using test::S;
using Reg = std::array<float, 4>;

// The vertex stage only has to make a complete program with LIGHTS below; the tests read pixel
// constants back and never look at its output.
const char* const LIGHTS_VERTEX = R"(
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

// Fixture for calling the 3D rows by name. A test calls a row, then reads the result from the
// state it changed: the shader light arrays, the device, the reported errors, or the vertex
// batches collected in `captured`. Those states are global, so set-up and tear-down both reset
// them.
class Builtins3D : public gfxtest::HeadlessRun
{
protected:
    // The base and the 32 by 32 device come first because the later resets and GR_Draw_Init work
    // on graphics state. The pixel tests further down choose coordinates that fit inside this
    // size.
    void SetUp() override
    {
        HeadlessRun::SetUp();
        StartGraphics(32, 32);
        // The table is emptied before the 3D group is registered, so that a name looked up by Call
        // can only be found among these rows.
        FreeBuiltins();
        Register3DBuiltins();
        Shader_Reset();
        GR_3D_ForgetLights();
        GR_Draw_Init();
        // Cleared last, so a test sees only the reports of its own calls and none from starting
        // up.
        errors.Clear();
    }
    void TearDown() override
    {
        // The capture points at the member `captured`, which dies with the fixture, so it is
        // detached before anything else is taken down.
        GR_Batch_Capture(nullptr);
        FreeBuiltins();
        Shader_Reset();
        GR_3D_ForgetLights();
        Graphics3D_Reset();
        HeadlessRun::TearDown();
    }

    // Calls the row of that name as compiled code would.
    static test::Result Call(const char* name, std::vector<ScriptValue> args)
    {
        // Ids run from 0 to Builtin_Count() - 1, and the names must match exactly, case included.
        // The routine found is called directly with the arguments as given, so conversions and
        // argument checks are left to the routine itself.
        for (int32_t id = 0; id < Builtin_Count(); ++id) {
            const BuiltinFunction* entry = Builtin_Get(id);
            if (std::strcmp(entry->name, name) == 0)
                return test::CallRoutine(entry->routine, std::move(args), name);
        }
        // ADD_FAILURE marks the test as failed but does not leave the function, so an undefined
        // result is still returned to the caller.
        ADD_FAILURE() << "no row " << name;
        return test::Result(MakeUndefined());
    }

    // Copies batch `n` out of its raw bytes as vertices. The batch must have been drawn in this
    // vertex format, because nothing here checks it; an `n` past the last batch makes at() throw.
    std::vector<VertexPosNormalColourUV> Captured(size_t n) const
    {
        const BatchReservation& r = captured.at(n);
        std::vector<VertexPosNormalColourUV> v(static_cast<size_t>(r.count));
        std::memcpy(v.data(), r.bytes.data(), v.size() * sizeof(VertexPosNormalColourUV));
        return v;
    }

    // Collects the run errors reported since the last Clear. Saw looks through that collection, so
    // a test has to clear between two checks for the same text.
    test::RunErrorCapture errors;
    // Filled only after a test passes its address to GR_Batch_Capture. Batches are appended in
    // drawing order, and a test clears the vector to start again from index 0.
    std::vector<BatchReservation> captured;
};

// The answer is -1 for a valid index as well as for a bad one, so only the reported error tells
// them apart.
TEST_F(Builtins3D, LightIndexesAreTruncatedAndCheckedAndTheAnswersAreMinusOne)
{
    // Light numbers run from 0 to 7, which makes 8 the first one outside.
    EXPECT_EQ(Call("d3d_light_enable", {R(8), R(1)}).Real(), -1.0);
    EXPECT_TRUE(errors.Saw(LIGHT_INDEX_ERROR));
    errors.Clear();
    // 7.9 is cut to 7, the last light; rounding would give 8 and the index error. The enabling is
    // then checked both in the shader arrays and on the device.
    EXPECT_EQ(Call("d3d_light_enable", {R(7.9), R(1)}).Real(), -1.0);
    EXPECT_FALSE(errors.Saw(LIGHT_INDEX_ERROR));
    EXPECT_EQ(Shader.ShaderLightArrays.enabled[7], 1.0f);
    EXPECT_TRUE(GR_Device()->GetLightEnable(7));
    Call("d3d_light_enable", {R(7), R(0.49)});
    EXPECT_EQ(Shader.ShaderLightArrays.enabled[7], 0.0f) << "a flag is true from 0.5";

    // The direction (0, 0, 2) is stored with length one and its sign turned, so z becomes -1.
    // Light -0.9 is cut towards zero, while the -1 of the next call stays -1 and is refused.
    EXPECT_EQ(Call("d3d_light_define_direction", {R(-0.9), R(0), R(0), R(2), R(0xFFFFFF)}).Real(), -1.0);
    EXPECT_EQ(Shader.ShaderLightArrays.direction[0][2], -1.0f) << "-0.9 truncates to light 0";
    EXPECT_EQ(Call("d3d_light_define_point", {R(-1), R(0), R(0), R(0), R(10), R(0xFFFFFF)}).Real(), -1.0);
    EXPECT_TRUE(errors.Saw(LIGHT_INDEX_ERROR));
    // 255.9 cut to 255 is 0x0000FF, full red, as script colours keep red in the low byte. Rounded
    // up it would be 256, or 0x000100, and red would read 0.
    EXPECT_EQ(Call("d3d_light_define_point", {R(2.5), R(1), R(2), R(3), R(10), R(255.9)}).Real(), -1.0);
    EXPECT_EQ(Shader.ShaderLightArrays.positionRange[2][2], 3.0f);
    EXPECT_EQ(Shader.ShaderLightArrays.colour[2][0], 1.0f) << "the colour truncated: 255";
}

// The undefined result sets this row apart from the other light rows, which answer -1. The text
// argument leaves the colour at 0xFFFFFFFF.
TEST_F(Builtins3D, AmbientTakesOnlyARealAndSetsNoResult)
{
    EXPECT_EQ(Call("d3d_light_define_ambient", {S("red")}).Kind(), static_cast<uint32_t>(VALUE_UNDEFINED));
    EXPECT_EQ(Shader.ShaderLightArrays.ambientColour, 0xFFFFFFFFu);
    EXPECT_EQ(Call("d3d_light_define_ambient", {R(255.7)}).Kind(), static_cast<uint32_t>(VALUE_UNDEFINED));
    EXPECT_EQ(Shader.ShaderLightArrays.ambientColour, 0xFFu);
    // The script colour 0x0000FF has red in its low byte, while the device state holds red in bits
    // 16 to 23. The two channels trade places on the way, giving 0x00FF0000.
    EXPECT_EQ(GR_Device()->GetRenderState(GFX_RS_AMBIENT), 0x00FF0000u);
}

TEST_F(Builtins3D, VerticesTakeRoundedColoursAndBothSpellingsShareARoutine)
{
    // From here the batches go to `captured`, which lets the test read the vertices exactly as
    // they were submitted.
    GR_Batch_Capture(&captured);
    Call("d3d_primitive_begin", {R(1.4)});
    EXPECT_EQ(Graphics3D.Primitive3DStaging.kind, 1);
    // 16711679.6 rounds to 16711680, which is 0xFF0000. Cut instead, it would be 0xFEFFFF, nearly
    // white, so the captured colour shows which conversion ran.
    Call("d3d_vertex_colour", {R(1), R(2), R(3), R(16711679.6), R(1)});
    Call("d3d_vertex_color", {R(1), R(2), R(3), R(0xFF0000), R(0.5)});
    Call("d3d_vertex_normal_texture_colour", {R(1), R(2), R(3), R(0), R(0), R(-1), R(0.5), R(0.25), R(0), R(1)});
    Call("d3d_vertex", {R(4), R(5)}); // a missing z reads as 0
    Call("d3d_primitive_end", {});
    // The four vertices come from four differently named rows, yet they belong to one primitive
    // and therefore to one batch.
    ASSERT_EQ(captured.size(), 1u);
    const std::vector<VertexPosNormalColourUV> v = Captured(0);
    ASSERT_EQ(v.size(), 4u);
    // The vertex colour is 0xAARRGGBB. A red or blue of 0 arrives as 1 while green stays 0, so
    // pure blue has 01 in its red byte and the black of the third vertex reads 0xFF010001.
    EXPECT_EQ(v[0].colour, 0xFF0100FFu) << "pure blue after rounding";
    // Alpha 0.5 gives 127.5, which is cut to 127, or 0x7F.
    EXPECT_EQ(v[1].colour, 0x7F0100FFu);
    EXPECT_EQ(v[2].nz, -1.0f);
    EXPECT_EQ(v[2].u, 0.5f);
    EXPECT_EQ(v[2].colour, 0xFF010001u);
    EXPECT_EQ(v[3].z, 0.0f);
}

// The point here is that each argument reaches the right parameter: vertex counts, batch counts
// and the texture record show whether steps, the closed flag and the texture were passed on in
// their places.
TEST_F(Builtins3D, ShapesAndTexturesArriveThroughTheirRows)
{
    std::vector<uint32_t> pixels(64 * 64, 0xFFFFFFFF);
    // The page is 64 by 64 pixels of four bytes, 16384 bytes in all.
    const int32_t page = GR_Texture_CreateFromBits(64, 64, reinterpret_cast<const uint8_t*>(pixels.data()),
                                                   static_cast<uint32_t>(pixels.size() * 4));
    GR_Batch_Capture(&captured);
    // The closed flag 0.5 counts as true and adds the two end fans, which is why three batches
    // arrive, not one.
    Call("d3d_draw_cylinder", {R(0), R(0), R(0), R(10), R(10), R(10), R(page), R(1), R(1), R(0.5), R(2.5)});
    ASSERT_EQ(captured.size(), 3u) << "closed: two fans and the side";
    // The side lies between the fans at index 1. It has a pair of vertices per step and a closing
    // pair: 3 steps give 2 * (3 + 1) = 8.
    EXPECT_EQ(captured[1].count, 2 * (3 + 1)) << "2.5 rounds to 2, clamped to 3";
    EXPECT_EQ(captured[1].texture, GR_Texture_GetRecord(page));

    captured.clear();
    // With 24 steps the ellipsoid arrives as 12 batches, half as many as its steps.
    Call("d3d_draw_ellipsoid", {R(0), R(0), R(0), R(10), R(10), R(10), R(-1), R(1), R(1), R(24)});
    EXPECT_EQ(captured.size(), 12u);
    captured.clear();
    Call("d3d_draw_block", {R(0), R(0), R(0), R(1), R(1), R(1), R(-1), R(1), R(1)});
    Call("d3d_draw_wall", {R(0), R(0), R(0), R(1), R(0), R(1), R(-1), R(1), R(1)});
    Call("d3d_draw_floor", {R(0), R(0), R(0), R(1), R(0), R(1), R(-1), R(1), R(1)});
    Call("d3d_draw_cone", {R(0), R(0), R(0), R(1), R(1), R(1), R(-1), R(1), R(1), R(0), R(8)});
    // One batch for each of the four shapes, since the cone's closed flag is 0. The block's 36
    // vertices are six faces of two triangles, and the cone's 18 are 2 * (8 + 1).
    ASSERT_EQ(captured.size(), 4u);
    EXPECT_EQ(captured[0].count, 36);
    EXPECT_EQ(captured[3].count, 18);

    captured.clear();
    Call("d3d_primitive_begin_texture", {R(5), R(page)});
    EXPECT_EQ(Graphics3D.Primitive3DStaging.texture, page);
    // The five rows each give a different set of attributes. They still share one batch, so what a
    // row leaves out must be filled in for the common vertex format.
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

// The lights are defined before any shader is current, so the constants read back at the end can
// only be right if setting the shader sends the stored lights to it.
TEST_F(Builtins3D, ShadersMadeCurrentReceiveTheDefinedLights)
{
    test::ChunkFile chunk;
    chunk.Write("SHDR", [&](writer::Container& c) {
        writer::WriteShaders(c, {writer::ShaderRecord::Compiled("sh_lights", LIGHTS_VERTEX, LIGHTS)});
    });
    // The shader is compiled and loaded from a chunk in memory. The three ASSERTs that follow
    // guard the pointers used by the lambda.
    ASSERT_TRUE(Shader_Load(chunk.View(), chunk.offset, chunk.length));
    CShader* shader = Shader_Get(0);
    ASSERT_NE(shader, nullptr);
    ASSERT_TRUE(shader->compiled);
    // Reads one register of a built-in uniform: the slot gives a handle into the constants, the
    // constant gives its first register, and `offset` picks an array element, such as 7 for light
    // 7. A negative handle turns into a huge index, and at() throws.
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
    ASSERT_EQ(Shader.CurrentShader, shader);
    // Alpha is 0 because the ambient colour given has no alpha byte, whereas an enabled light's
    // colour below carries alpha 1.
    EXPECT_EQ(at(SHADER_KV_AMBIENT_COLOUR, 0), (Reg{1, 0, 0, 0}));
    EXPECT_EQ(at(SHADER_KV_LIGHTS_COLOUR, 6), (Reg{0, 0, 0, 0})) << "defined, never enabled";
    EXPECT_EQ(at(SHADER_KV_LIGHTS_COLOUR, 7), (Reg{0, 1, 0, 1}));
    // (0, 0, 2) is scaled to length one and negated, with 1 in the fourth component. A negative
    // zero in x or y would still compare equal to 0.
    EXPECT_EQ(at(SHADER_KV_LIGHTS_DIRECTION, 7), (Reg{0, 0, -1, 1}));
}

//----------------------------------------------------------------------------
// Matrices, the frustum, switches and models

// The 16 (or 3) elements of an array result.
std::vector<double> Elements(const test::Result& result)
{
    // Copies the numbers out of row 0, so a test can pass a temporary result and keep the
    // elements. Each element is read as a real without checking its kind.
    std::vector<double> out;
    const ScriptValue& value = result.Value();
    EXPECT_EQ(value.Kind(), static_cast<uint32_t>(VALUE_ARRAY));
    // EXPECT_EQ does not stop the function, so the pointer and the row count are tested again
    // here. The empty vector then makes the caller's comparison fail without a crash.
    if (value.Kind() != VALUE_ARRAY || value.arr == nullptr || value.arr->rowCount < 1)
        return out;
    const ArrayRow& row = value.arr->rows[0];
    for (int32_t i = 0; i < row.length; ++i)
        out.push_back(row.elements[i].real);
    return out;
}

// A script matrix of the values given.
ScriptValue MatrixValue(const std::vector<double>& values)
{
    // The value starts undefined and becomes an array with the first ArrayElementRef. The length
    // is whatever the caller gives, which lets tests build matrices of 15 or 3 elements to provoke
    // the size error.
    ScriptValue value = MakeUndefined();
    for (size_t i = 0; i < values.size(); ++i)
        *ArrayElementRef(&value, static_cast<int32_t>(i)) = MakeReal(values[i]);
    return value;
}

// Sixteen elements row by row, with the translation in elements 12, 13 and 14.
const std::vector<double> IDENTITY = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Adds the matrix, frustum, switch and model state to the reset, because these tests change
// transforms and render settings that would otherwise carry over into the next test.
class Matrices3D : public Builtins3D
{
protected:
    void SetUp() override
    {
        Builtins3D::SetUp();
        Graphics3D_Reset();
        GR_TransformSetIdentity();
    }
    void TearDown() override
    {
        // Models and render settings go before the base class ends the graphics run they were used
        // with.
        Model_FreeAll();
        Render_Reset();
        Builtins3D::TearDown();
    }

    // True when the call reported `text` as a fatal error; re-arms the
    // error state for the next report.
    bool Fatal(const char* text)
    {
        // Both texts are looked for among all reports since the last Clear, so an earlier report
        // left standing could satisfy the check.
        const bool seen = errors.Saw(std::string("FATAL ERROR")) && errors.Saw(text);
        errors.Clear();
        return seen;
    }
};

TEST_F(Matrices3D, MatrixGetAndSetReachTheThreeSlotsAndReportMisuse)
{
    // Slot 2 is the world matrix and slot 0 the view; 3 is the first number outside.
    EXPECT_EQ(Elements(Call("matrix_get", {R(2)})), IDENTITY);
    EXPECT_EQ(Call("matrix_get", {R(3)}).Kind(), static_cast<uint32_t>(VALUE_UNDEFINED));
    EXPECT_TRUE(Fatal(MATRIX_ERROR_MATRIX_TYPE));
    Call("matrix_get", {R(-0.5)}); // truncates to 0: the view
    EXPECT_FALSE(errors.Saw("Illegal"));
    Call("matrix_get", {S("2")});
    EXPECT_TRUE(Fatal("Illegal argument type"));
    Call("matrix_get", {});
    EXPECT_TRUE(Fatal("Illegal argument count"));

    std::vector<double> m = IDENTITY;
    m[12] = 4;
    m[13] = 5;
    // Lowered by hand, so that the check after matrix_set can tell whether that call raised the
    // flag.
    Transform.GR_ViewState.changed = false;
    // 2.9 is cut to slot 2; rounded it would be 3 and a fatal error. The values 4 and 5 are exact
    // as floats, so the matrix can be compared with == when it comes back.
    Call("matrix_set", {R(2.9), MatrixValue(m)});
    EXPECT_EQ(Elements(Call("matrix_get", {R(2)})), m);
    EXPECT_FALSE(Transform.GR_ViewState.changed) << "matrix_set does not mark the view changed";
    Call("d3d_transform_set_identity", {});
    EXPECT_TRUE(Transform.GR_ViewState.changed);

    // Fifteen elements are still an array, so the complaint concerns the matrix and not the
    // argument type.
    m.pop_back();
    Call("matrix_set", {R(2), MatrixValue(m)});
    EXPECT_TRUE(Fatal(MATRIX_ERROR_MATRIX));
    Call("matrix_set", {R(2), R(1)});
    EXPECT_TRUE(Fatal("Illegal argument type"));
    Call("matrix_set", {R(5), MatrixValue(IDENTITY)});
    EXPECT_TRUE(Fatal(MATRIX_ERROR_MATRIX_TYPE));
    // The three refused calls wrote nothing: the slot still holds the identity set before them.
    EXPECT_EQ(Elements(Call("matrix_get", {R(2)})), IDENTITY);
}

TEST_F(Matrices3D, MatrixBuildComposesPositionRotationAndScale)
{
    struct Case
    {
        std::vector<double> args;
        std::vector<double> expected;
    };
    // Arguments are position, rotation in degrees, then scale. The second case keeps 5, 6, 7
    // unscaled, so translation comes last. The fourth shows rotation before scaling: the 3 sits in
    // the y column, at element 9, and element 6 stays -1, where scaling first would make it -3.
    const Case cases[] = {
        {{0, 0, 0, 0, 0, 0, 1, 1, 1}, IDENTITY},
        {{5, 6, 7, 0, 0, 0, 2, 2, 2}, {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1}},
        // A quarter turn about z takes +x to -y, as d3d_transform_set_rotation_z.
        {{0, 0, 0, 0, 0, 90, 1, 1, 1}, {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
        {{0, 0, 0, 90, 0, 0, 1, 3, 1}, {1, 0, 0, 0, 0, 0, -1, 0, 0, 3, 0, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        std::vector<ScriptValue> args;
        for (double a : c.args)
            args.push_back(R(a));
        const std::vector<double> built = Elements(Call("matrix_build", args));
        // Guards the indexing below. The elements are compared with a tolerance because the cosine
        // of 90 degrees need not come out as exactly 0.
        ASSERT_EQ(built.size(), 16u);
        for (size_t i = 0; i < 16; ++i)
            EXPECT_NEAR(built[i], c.expected[i], 1e-6) << "element " << i << " of case " << c.args[5];
    }
    Call("d3d_transform_set_rotation_z", {R(90)});
    const std::vector<double> world = Elements(Call("matrix_get", {R(2)}));
    for (size_t i = 0; i < 16; ++i)
        EXPECT_NEAR(world[i], cases[2].expected[i], 1e-6) << i;

    // One argument short of nine.
    Call("matrix_build", {R(0), R(0), R(0), R(0), R(0), R(0), R(1), R(1)});
    EXPECT_TRUE(Fatal(MATRIX_ERROR_COUNT_OR_TYPE));
    Call("matrix_build", {R(0), R(0), R(0), R(0), S("0"), R(0), R(1), R(1), R(1)});
    EXPECT_TRUE(Fatal("Illegal argument type"));
}

TEST_F(Matrices3D, MatrixMultiplyAppliesItsFirstArgumentFirst)
{
    // Moving by (1, 2, 3) and then doubling gives (2, 4, 6). In the opposite order the translation
    // would stay (1, 2, 3), so elements 12 to 14 reveal the order.
    std::vector<double> translation = IDENTITY;
    translation[12] = 1;
    translation[13] = 2;
    translation[14] = 3;
    const std::vector<double> scaling = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1};
    const std::vector<double> product =
        Elements(Call("matrix_multiply", {MatrixValue(translation), MatrixValue(scaling)}));
    EXPECT_EQ(product, (std::vector<double>{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 2, 4, 6, 1}));
    Call("matrix_multiply", {MatrixValue(translation), R(1)});
    EXPECT_TRUE(Fatal("Illegal argument type"));
    Call("matrix_multiply", {MatrixValue(translation), MatrixValue({1, 2, 3})});
    EXPECT_TRUE(Fatal(MATRIX_ERROR_MATRIX));
}

TEST_F(Matrices3D, TransformVertexGoesThroughTheWorldMatrix)
{
    // Scaling by 2 and then moving by 10 takes (1, 2, 3) to (2 + 10, 4, 6).
    Call("d3d_transform_set_scaling", {R(2), R(2), R(2)});
    Call("d3d_transform_add_translation", {R(10), R(0), R(0)});
    EXPECT_EQ(Elements(Call("d3d_transform_vertex", {R(1), R(2), R(3)})), (std::vector<double>{12, 4, 6}));
    Call("d3d_transform_vertex", {R(1), R(2)});
    EXPECT_TRUE(Fatal(MATRIX_ERROR_COUNT_OR_TYPE));

    // Popping an empty stack answers 0. After a push, top restores the saved matrix without
    // removing it, which is why the discard that follows still finds an entry and answers 1.
    EXPECT_EQ(Call("d3d_transform_stack_empty", {}).Real(), 1.0);
    EXPECT_EQ(Call("d3d_transform_stack_pop", {}).Real(), 0.0);
    EXPECT_EQ(Call("d3d_transform_stack_push", {}).Real(), 1.0);
    Call("d3d_transform_set_identity", {});
    EXPECT_EQ(Call("d3d_transform_stack_top", {}).Real(), 1.0);
    EXPECT_EQ(Elements(Call("d3d_transform_vertex", {R(1), R(2), R(3)})), (std::vector<double>{12, 4, 6}));
    EXPECT_EQ(Call("d3d_transform_stack_discard", {}).Real(), 1.0);
    EXPECT_EQ(Call("d3d_transform_stack_empty", {}).Real(), 1.0);
}

TEST_F(Matrices3D, TheFrustumPassesEverythingUntilBuiltThenCutsByItsPlanes)
{
    // No planes have been built yet, so even a point a thousand million units away passes.
    EXPECT_EQ(Call("frustum_test_sphere", {R(1e9), R(-1e9), R(5), R(0)}).Real(), 1.0);
    Call("d3d_set_projection_ortho", {R(0), R(0), R(32), R(32), R(0)});
    EXPECT_EQ(Call("frustum_build", {}).Real(), 0.0);
    EXPECT_EQ(Call("frustum_test_sphere", {R(16), R(16), R(0), R(1)}).Real(), 1.0);
    EXPECT_EQ(Call("frustum_test_sphere", {R(100), R(16), R(0), R(1)}).Real(), 0.0);
    // The view ends at x = 32. The centre at 34 is 2 outside, less than the radius of 4, so part
    // of the sphere is still in view; at 100 with radius 1 nothing is.
    EXPECT_EQ(Call("frustum_test_sphere", {R(34), R(16), R(0), R(4)}).Real(), 1.0) << "a sphere across the edge";
    EXPECT_EQ(Call("frustum_test_sphere", {R(16), R(-40), R(0), R(4)}).Real(), 0.0);
    // The normals must have length one, or the distance from a plane would not be in the same
    // units as the radius it is compared with.
    for (const float* plane : Graphics3D.FrustumPlanes.planes)
        EXPECT_NEAR(std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]), 1.0, 1e-5);
    Call("frustum_test_sphere", {S("16"), R(16), R(0), R(1)});
    EXPECT_TRUE(Fatal("Illegal argument type"));
    Call("frustum_build", {R(1)});
    EXPECT_TRUE(Fatal(MATRIX_ERROR_COUNT_OR_TYPE));
}

TEST_F(Matrices3D, RenderSwitchesTakeFlagsAndWholeNumbers)
{
    // Started at 0 so that the change made by the next call can be seen. Its answer is 0 although
    // it switches blending on.
    Render.RenderStateCache.SetRenderState(RENDER_ALPHABLENDENABLE, 0);
    EXPECT_EQ(Call("draw_enable_alphablend", {R(1)}).Real(), 0.0);
    EXPECT_EQ(Render.RenderStateCache.GetRenderState(RENDER_ALPHABLENDENABLE), 1u);
    // 0.7 is cut to 0. Read as a flag, which is true from 0.5, it would have left blending on.
    Call("Quor_EnableAlphaBlend", {R(0.7)});
    EXPECT_EQ(Render.RenderStateCache.GetRenderState(RENDER_ALPHABLENDENABLE), 0u) << "truncated, not a flag";
    // A text is reported without the fatal heading and the run goes on, unlike the argument errors
    // of the matrix rows.
    EXPECT_EQ(Call("draw_enable_alphablend", {S("true")}).Real(), 0.0);
    EXPECT_TRUE(errors.Saw(ALPHABLEND_ERROR_TYPE));
    EXPECT_FALSE(errors.Saw("FATAL"));
    errors.Clear();
    Call("draw_enable_alphablend", {R(1), R(1)});
    EXPECT_TRUE(errors.Saw("Illegal argument count"));
    EXPECT_EQ(Render.RenderStateCache.GetRenderState(RENDER_ALPHABLENDENABLE), 0u);

    EXPECT_EQ(Call("d3d_start", {}).Real(), 1.0);
    EXPECT_TRUE(Render.Render3DSettings.mode3D);
    // 20000 is limited to 16000.
    Call("d3d_set_depth", {R(20000)});
    EXPECT_EQ(Render.Render3DSettings.depth, 16000.0f);
    EXPECT_EQ(Call("d3d_end", {}).Real(), 1.0);
    EXPECT_FALSE(Render.Render3DSettings.mode3D);

    // The red 0x0000FF is stored as 0xFFFF0000, with the channels swapped and alpha filled. 40000
    // lies above 32767, the largest signed 16-bit number, so it would not survive a narrower
    // conversion.
    Call("d3d_set_fog", {R(1), R(0x0000FF), R(10.9), R(40000.7)});
    EXPECT_TRUE(Render.Render3DSettings.fogOn);
    EXPECT_EQ(Render.Render3DSettings.fogColour, 0xFFFF0000u);
    EXPECT_EQ(Render.Render3DSettings.fogStart, 10.0f);
    EXPECT_EQ(Render.Render3DSettings.fogEnd, 40000.0f) << "whole numbers, not 16-bit ones";
    Call("d3d_set_lighting", {R(0.5)});
    EXPECT_TRUE(Render.Render3DSettings.lightingWish);
    EXPECT_EQ(Render.RenderStateCache.GetRenderState(RENDER_LIGHTING), 1u);
    Call("d3d_set_lighting", {R(0.4)});
    EXPECT_FALSE(Render.Render3DSettings.lightingWish);
}

TEST_F(Matrices3D, ModelsAreSavedInTheSaveAreaAndFoundThereFirst)
{
    // Gives the test its own save and game folders; it must exist before the first save or load.
    test::FileRoots roots;
    test::ConsoleCapture consoles;
    const int32_t id = static_cast<int32_t>(Call("d3d_model_create", {}).Real());
    Call("d3d_model_cylinder", {R(id), R(0), R(0), R(0), R(10), R(10), R(20), R(1), R(1), R(0.5), R(24)});
    Call("d3d_model_vertex_colour", {R(id), R(1), R(2), R(3), R(254.5), R(1)});
    EXPECT_EQ(Call("d3d_model_save", {R(id), S("models/pipe.txt")}).Real(), 1.0);
    const std::string text = test::ReadFile(roots.save + "models/pipe.txt");
    // The second line is the number of commands, 2 here, and each command line begins with its
    // kind: 11 for the cylinder, 3 for the coloured vertex.
    EXPECT_EQ(text.substr(0, 11), "100\n2\n11   ");
    EXPECT_NE(text.find("\n3     1.0000     2.0000     3.0000   254.0000     1.0000"), std::string::npos)
        << "the colour rounded half to even:\n"
        << text;

    // The game folder's copy is found only while the save area has none.
    test::WriteBytes(roots.game + "other.txt", {'1', '0', '0', '\n', '1', '\n', '2', ' ', '7', '\n'});
    const int32_t other = static_cast<int32_t>(Call("d3d_model_create", {}).Real());
    EXPECT_EQ(Call("d3d_model_load", {R(other), S("other.txt")}).Real(), 1.0);
    ASSERT_EQ(Model_Get(other)->Commands().size(), 1u);
    // The file written above holds one command of kind 2 whose first value is 7.
    EXPECT_EQ(Model_Get(other)->Commands()[0].values[0].real, 7.0f);
    EXPECT_EQ(Call("d3d_model_load", {R(other), S("models/pipe.txt")}).Real(), 1.0);
    // Loading replaces the commands already there: the count goes from 1 to 2, not to 3.
    ASSERT_EQ(Model_Get(other)->Commands().size(), 2u);
    EXPECT_EQ(Model_Get(other)->Commands()[0].values[8].integer, 1) << "closed";
    EXPECT_EQ(Model_Get(other)->Commands()[0].values[9].integer, 24) << "steps";

    EXPECT_EQ(Call("d3d_model_load", {R(other), S("missing.txt")}).Real(), 0.0);
    EXPECT_NE(consoles.debug.text.find("d3d_model_load - unable to find file missing.txt\n"), std::string::npos);
    EXPECT_EQ(Model_Get(other)->Commands().size(), 2u) << "a file not found leaves the model as it was";
    // An argument of the wrong kind answers -1, while a file that cannot be found or written
    // answers 0.
    EXPECT_EQ(Call("d3d_model_load", {S("0"), S("other.txt")}).Real(), -1.0);
    EXPECT_EQ(Call("d3d_model_save", {R(id), R(3)}).Real(), -1.0);
    EXPECT_EQ(Call("d3d_model_save", {R(id), S("/etc/brimbolt-model.txt")}).Real(), 0.0);
}

TEST_F(Matrices3D, AModelDrawnTwiceLandsAtBothPositionsInItsDrawColours)
{
    // Drawing needs an open frame, so the test stops here if none can be started.
    ASSERT_TRUE(Start_Frame());
    GR_Draw_Clear(0xFF000000);
    const int32_t id = static_cast<int32_t>(Call("d3d_model_create", {}).Real());
    // A strip of four vertices makes a square of 4 by 4 at the origin. Drawn at (4, 4) it covers
    // pixels 4 to 7, and at (20, 20) pixels 20 to 23.
    Call("d3d_model_primitive_begin", {R(id), R(GFX_PT_TRIANGLESTRIP)});
    Call("d3d_model_vertex", {R(id), R(0), R(0), R(0)});
    Call("d3d_model_vertex", {R(id), R(4), R(0), R(0)});
    Call("d3d_model_vertex", {R(id), R(0), R(4), R(0)});
    Call("d3d_model_vertex", {R(id), R(4), R(4), R(0)});
    Call("d3d_model_primitive_end", {R(id)});
    GR_Draw_SetColour(0x0000FF);
    Call("d3d_model_draw", {R(id), R(4), R(4), R(0), R(-1)});
    GR_Draw_SetColour(0x00FF00);
    Call("d3d_model_draw", {R(id), R(20), R(20), R(0), R(-1)});
    // Queued batches are drawn now, before the back buffer is read.
    GraphicsFlush();
    EXPECT_EQ(gfxtest::BackBufferPixel(6, 6), 0xFFFF0000u) << "the first draw in red";
    EXPECT_EQ(gfxtest::BackBufferPixel(22, 22), 0xFF00FF00u) << "the second in green";
    EXPECT_EQ(gfxtest::BackBufferPixel(14, 14), 0xFF000000u);
    EXPECT_EQ(gfxtest::BackBufferPixel(2, 2), 0xFF000000u);
    // Two draws in different colours and places left a single batch in the model, so neither
    // colour nor position is fixed in it.
    EXPECT_EQ(Model_Get(id)->Batches().size(), 1u);
}

} // namespace
