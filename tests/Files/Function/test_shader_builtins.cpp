// The shader built-ins and the texture built-ins registered with them, on a
// headless device: their argument errors, and what they do to the shader
// module and the device.
#include "BuiltinTestSupport.h"
#include "ChunkFile.h"
#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Error.h"
#include "Files/Function/Function_Shader.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Graphics_Shader.h"
#include "Files/Graphics_API/Graphics_Texture.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Graphics_API/Shader_State.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Files/Runner/Writer/Writer_Shader.h"
#include "GraphicsTestSupport.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace {

using test::CallLent;
using test::CallRoutine;
using test::R;
using test::S;
using Reg = std::array<float, 4>;

// main reads both kv_Matrices and extra, because an HLSL compiler leaves unused constants out of
// the constant table and a lookup of extra would then find nothing.
const char* const VERTEX = R"(
float4x4 kv_Matrices[5];
float4x4 extra;
float4 main(float4 p : POSITION, float2 uv : TEXCOORD0, out float2 oUv : TEXCOORD0) : POSITION
{
    oUv = uv;
    return mul(kv_Matrices[4], p) + mul(extra, p);
}
)";

// The sampler is pinned to register s1 so that its stage can be told from the default 0. Declaring
// both _tint and tint lets a test see which of the two a lookup of "tint" picks. main reads every
// uniform so that none is dropped by the compiler.
const char* const FRAGMENT = R"(
sampler2D kv_BaseTexture : register(s1);
float4 _tint;
float4 tint;
float3 list[2];
float4 main(float2 uv : TEXCOORD0) : COLOR0
{
    return tex2D(kv_BaseTexture, uv) * _tint * tint + float4(list[0] + list[1], 0);
}
)";

// An array value of reals, kept by the test.
class Array
{
public:
    // Element i holds i + 1, so a value read back from a register tells which element landed
    // there: element 0 is 1, element 5 is 6. A count of 0 gives an array without elements.
    explicit Array(int32_t count)
    {
        m_value.kind = VALUE_ARRAY;
        m_value.arr = ScriptArray_New(&m_value);
        for (int32_t i = 0; i < count; ++i)
            ArraySetElement(&m_value, MakeReal(i + 1), i);
    }
    // The array is released here, so a test passes it through CallLent, which leaves the arguments
    // to their owner. Copying is deleted because two owners would release the same array twice.
    ~Array() { ReleaseValue(&m_value); }
    Array(const Array&) = delete;
    Array& operator=(const Array&) = delete;
    const ScriptValue& Value() const { return m_value; }

private:
    ScriptValue m_value;
};

// Gives each test a 32 x 32 headless device and an empty console capture. Tests load shaders
// through Load, call the routines directly, and then compare the shader module, the device
// registers and the captured text.
class ShaderBuiltins : public gfxtest::HeadlessRun
{
protected:
    // The order matters: the device starts on top of the headless run, and the errors are cleared
    // and the capture begun last, so that what startup writes does not count as a report of the
    // test.
    void SetUp() override
    {
        HeadlessRun::SetUp();
        StartGraphics(32, 32);
        errors.Clear();
        log.emplace();
    }
    // Undoes SetUp backwards: the shader module is reset while the base fixture still stands, and
    // the capture ends before the base is torn down.
    void TearDown() override
    {
        Shader_Reset();
        log.reset();
        HeadlessRun::TearDown();
    }

    void Load(const std::vector<std::optional<writer::ShaderRecord>>& shaders)
    {
        // The chunk is a member rather than a local, so the bytes handed to Shader_Load stay alive
        // after Load returns.
        chunk.Write("SHDR", [&](writer::Container& c) { writer::WriteShaders(c, shaders); });
        // A failed ASSERT leaves just this helper, not the calling test, which then goes on
        // without its shaders.
        ASSERT_TRUE(Shader_Load(chunk.View(), chunk.offset, chunk.length));
    }

    // The shader of FRAGMENT as shader 0, made current.
    CShader* LoadAndSet()
    {
        Load({writer::ShaderRecord::Compiled("sh_tint", VERTEX, FRAGMENT)});
        // shader_set answers -1 for success as well as for an error, so the answer proves little;
        // the comparison of CurrentShader that follows shows that the call worked.
        EXPECT_EQ(CallRoutine(F_ShaderSet, {R(0)}).Real(), -1.0);
        EXPECT_EQ(Shader.CurrentShader, Shader_Get(0));
        return Shader_Get(0);
    }

    // A register of the constant a handle names.
    static Reg At(const CShader* shader, int32_t handle, uint32_t offset = 0)
    {
        // A handle is an index into the compiled constants. at() throws on a handle such as -1,
        // which becomes a huge size_t, so a failed lookup fails the test instead of reading
        // outside the table.
        const ShaderConstant& c = shader->compiled->constants.at(static_cast<size_t>(handle));
        // Starts as zeros, so a failed read compares as an empty register and not as leftover
        // memory.
        Reg value{};
        // Vertex and pixel constants live in separate register files, so the constant's stage has
        // to choose the file. The offset counts registers of four floats: offset 1 of a constant
        // at register 8 reads register 9.
        EXPECT_EQ(GR_Device()->GetShaderConstantF(c.vertexStage != 0 ? GFX_SHADER_VERTEX : GFX_SHADER_PIXEL,
                                                  c.registerIndex + offset, value.data(), 1),
                  GFX_OK);
        return value;
    }

    const std::string& Reports() const { return log->output.text; }

    // Makes a white texture and returns its id. The size is passed in bytes, four per pixel: 4 x 4
    // gives 16 pixels and 64 bytes.
    static int32_t Solid(int32_t width, int32_t height)
    {
        std::vector<uint32_t> pixels(static_cast<size_t>(width * height), 0xFFFFFFFF);
        return GR_Texture_CreateFromBits(width, height, reinterpret_cast<const uint8_t*>(pixels.data()),
                                         static_cast<uint32_t>(pixels.size() * 4));
    }

    test::ChunkFile chunk;
    test::RunErrorCapture errors;
    std::optional<test::ConsoleCapture> log;
};

TEST_F(ShaderBuiltins, WrongCallsAreReportedAndChangeNothing)
{
    Load({}); // a chunk of count 0, as the game's own
    Array empty(0);
    // With no shader loaded, even id 0 is an illegal handle. The rows also fix the order of the
    // checks: shader_get_uniform with two reals reports the type, not the missing shader. The
    // report is matched as written, including where it carries another built-in's name, as
    // shader_reset does with shader_set.
    const struct
    {
        const char* name;
        BuiltinRoutine routine;
        std::vector<ScriptValue> args;
        const char* report;
        double result;
    } cases[] = {
        {"shader_set", F_ShaderSet, {}, "shader_set: Illegal argument count", -1},
        {"shader_set", F_ShaderSet, {S("0")}, "Illegal argument type", -1},
        {"shader_set", F_ShaderSet, {R(0)}, "Illegal shader handle", -1},
        {"shader_set", F_ShaderSet, {R(-2)}, "Illegal shader handle", -1},
        {"shader_reset", F_ShaderReset, {R(0)}, "shader_set: Illegal argument count", -1},
        {"shader_get_uniform", F_ShaderGetUniform, {R(0)}, "shader_get_uniform: Illegal argument count", -1},
        {"shader_get_uniform", F_ShaderGetUniform, {R(0), R(1)}, "Illegal argument type", -1},
        {"shader_get_uniform", F_ShaderGetUniform, {R(0), S("tint")}, "Illegal shader handle", -1},
        {"shader_get_sampler_index",
         F_ShaderGetSamplerIndex,
         {S("a"), S("b"), S("c")},
         "shader_get_sampler_index: Illegal argument count",
         -1},
        {"shader_set_uniform_i", F_ShaderSetUniformI, {R(0)}, "shader_set_uniform_i: Illegal argument count", -1},
        {"shader_set_uniform_i",
         F_ShaderSetUniformI,
         {R(0), R(1), R(2), R(3), R(4), R(5)},
         "shader_set_uniform_i: Illegal argument count",
         -1},
        {"shader_set_uniform_f", F_ShaderSetUniformF, {R(0), S("1")}, "Illegal argument type", -1},
        {"shader_set_uniform_f", F_ShaderSetUniformF, {}, "shader_set_uniform_f: Illegal argument count", -1},
        {"shader_set_uniform_f_array", F_ShaderSetUniformFArray, {R(0), R(1)}, "Illegal argument type", -1},
        {"shader_set_uniform_f_array", F_ShaderSetUniformFArray, {R(0), empty.Value()}, "Illegal array count", -1},
        {"shader_set_uniform_i_array", F_ShaderSetUniformIArray, {S("0"), empty.Value()}, "Illegal argument type", -1},
        {"shader_set_uniform_matrix", F_ShaderSetUniformMatrix, {S("0")}, "Illegal argument type", -1},
        {"shader_set_uniform_matrix_array",
         F_ShaderSetUniformMatrixArray,
         {R(0)},
         "shader_set_uniform_matrix: Illegal argument count",
         -1},
        {"shader_is_compiled", F_ShaderIsCompiled, {}, "shader_set: Illegal argument count", 0},
        {"shader_is_compiled", F_ShaderIsCompiled, {R(3)}, "Illegal shader handle", 0},
        {"shaders_are_supported", F_ShadersAreSupported, {R(1)}, "shaders_are_supported: Illegal argument count", 0},
        {"texture_set_stage", F_TextureSetStage, {R(0)}, "texture_set_stage: Illegal argument count", -1},
        {"texture_set_stage", F_TextureSetStage, {R(0), S("t")}, "Illegal argument type", -1},
        {"texture_set_stage", F_TextureSetStage, {MakeInt32(0), R(0)}, "Illegal argument type", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + std::string(" -> ") + c.report);
        // Emptied for each row, so that a report left by an earlier row cannot satisfy this one.
        log->output.text.clear();
        // The arguments are lent because the table is const and is walked again below to release
        // its strings.
        EXPECT_EQ(CallLent(c.routine, c.args, c.name).Real(), c.result);
        // The newlines on both sides demand a whole line: "Illegal argument type" would not match
        // if a built-in name stood before it.
        EXPECT_NE(Reports().find(std::string("\n") + c.report + "\n"), std::string::npos) << Reports();
        EXPECT_EQ(Reports().find("FATAL"), std::string::npos) << "argument errors are not fatal";
    }
    // Both pointers are checked, since a rejected shader_set must neither make a shader current
    // nor leave one waiting.
    EXPECT_EQ(Shader.CurrentShader, nullptr);
    EXPECT_EQ(Shader.PendingShader, nullptr);
    // Strings in the table belong to the test and are released here through a copy of the value.
    // Arrays are passed over because the destructor of empty releases that one; doing it here too
    // would release it twice.
    for (const auto& c : cases)
        for (ScriptValue arg : c.args)
            if (arg.kind == VALUE_STRING)
                ReleaseValue(&arg);
}

TEST_F(ShaderBuiltins, ChoosingAndResettingAShader)
{
    // Shader 1 has an empty fragment text and lacks one of its sources, so it loads but must
    // answer 0 when asked whether it is compiled.
    writer::ShaderRecord noFragment = writer::ShaderRecord::Compiled("sh_half", VERTEX, "");
    noFragment.sources[5].reset();
    Load({writer::ShaderRecord::Compiled("sh_tint", VERTEX, FRAGMENT), noFragment});
    // 0.7 must reach shader 0. Rounded, it would name shader 1 and the answer would be 0.
    EXPECT_EQ(CallRoutine(F_ShaderIsCompiled, {R(0.7)}).Real(), 1.0);
    EXPECT_EQ(CallRoutine(F_ShaderIsCompiled, {R(1)}).Real(), 0.0);
    EXPECT_EQ(CallRoutine(F_ShadersAreSupported, {}).Real(), 1.0);
    EXPECT_EQ(CallRoutine(F_ShaderSet, {R(0.9)}).Real(), -1.0) << "the id is truncated";
    EXPECT_EQ(Shader.CurrentShader, Shader_Get(0));
    // The stage follows the current shader's kv_BaseTexture, which FRAGMENT puts in register s1.
    EXPECT_EQ(Render.BaseTextureStage, 1);
    // -1 is the accepted way to choose no shader and reports nothing, unlike -2, which is an
    // illegal handle.
    EXPECT_EQ(CallRoutine(F_ShaderSet, {R(-1)}).Real(), -1.0);
    EXPECT_EQ(Shader.CurrentShader, nullptr);
    EXPECT_EQ(Render.BaseTextureStage, 0);
    // A shader is set again so that shader_reset has something to undo; after the -1 above its
    // checks would pass without it doing anything.
    EXPECT_EQ(CallRoutine(F_ShaderSet, {R(0)}).Real(), -1.0);
    EXPECT_EQ(CallRoutine(F_ShaderReset, {}).Real(), -1.0);
    EXPECT_EQ(Shader.CurrentShader, nullptr);
    EXPECT_EQ(Render.BaseTextureStage, 0) << "after shader_reset the batch's texture goes to stage 0 again";
    EXPECT_EQ(GR_Device()->GetPixelShader(), nullptr);
    EXPECT_EQ(Reports(), "");
}

TEST_F(ShaderBuiltins, UniformsAreFoundAndSetThroughTheBuiltins)
{
    CShader* shader = LoadAndSet();
    // "_tint" is found when "tint" is asked for.
    const double tint = CallRoutine(F_ShaderGetUniform, {R(0), S("tint")}).Real();
    EXPECT_EQ(tint, Shader_GetUniform(shader, "_tint"));
    EXPECT_EQ(shader->compiled->constants[static_cast<size_t>(tint)].name, "_tint");
    EXPECT_EQ(CallRoutine(F_ShaderGetUniform, {R(0), S("absent")}).Real(), -1.0);
    // The answer is the sampler's register, s1, and not an index into the constants.
    EXPECT_EQ(CallRoutine(F_ShaderGetSamplerIndex, {R(0), S("kv_BaseTexture")}).Real(), 1.0);

    const auto handle = static_cast<int32_t>(tint);
    EXPECT_EQ(CallRoutine(F_ShaderSetUniformF, {R(handle), R(1)}).Real(), -1.0);
    // Components that were not given become 0 rather than keeping an older value.
    EXPECT_EQ(At(shader, handle), (Reg{1, 0, 0, 0}));
    CallRoutine(F_ShaderSetUniformF, {R(handle), R(0.25), R(0.5), R(0.75), R(1)});
    // These fractions are exact in binary, so the float registers can be compared without a
    // tolerance.
    EXPECT_EQ(At(shader, handle), (Reg{0.25f, 0.5f, 0.75f, 1}));

    const auto list = static_cast<int32_t>(CallRoutine(F_ShaderGetUniform, {R(0), S("list")}).Real());
    Array six(6);
    EXPECT_EQ(CallLent(F_ShaderSetUniformFArray, {R(list), six.Value()}).Real(), -1.0);
    // list is an array of float3, and each element starts a new register. Six values therefore
    // fill two registers by threes, with w left at 0, instead of running 1, 2, 3, 4 into the
    // first.
    EXPECT_EQ(At(shader, list, 0), (Reg{1, 2, 3, 0}));
    EXPECT_EQ(At(shader, list, 1), (Reg{4, 5, 6, 0}));
    EXPECT_EQ(Reports(), "");
}

TEST_F(ShaderBuiltins, MatrixArraysTakeWholeMatrices)
{
    CShader* shader = LoadAndSet();
    const auto extra = static_cast<int32_t>(CallRoutine(F_ShaderGetUniform, {R(0), S("extra")}).Real());
    ASSERT_GE(extra, 0);
    // Twenty reals are one matrix of 16 and four over.
    Array twenty(20);
    CallLent(F_ShaderSetUniformMatrixArray, {R(extra), twenty.Value()});
    EXPECT_EQ(Reports(), "");
    EXPECT_EQ(At(shader, extra, 0), (Reg{1, 2, 3, 4}));
    EXPECT_EQ(At(shader, extra, 3), (Reg{13, 14, 15, 16}));
    // extra takes registers 0 to 3 from its start, so offset 4 is the first one past it, where 17
    // to 20 would show up if they were sent.
    EXPECT_EQ(At(shader, extra, 4), (Reg{0, 0, 0, 0})) << "the four elements past the matrix are dropped";

    // One short of a matrix: no whole matrix can be made, so the call is rejected.
    Array fifteen(15);
    CallLent(F_ShaderSetUniformMatrixArray, {R(extra), fifteen.Value()});
    EXPECT_NE(Reports().find("\nIllegal array count\n"), std::string::npos);

    // shader_set_uniform_matrix sends the world matrix.
    Matrix world;
    Matrix_Identity(world);
    // At counts from 1, so row 4, column 1 is read back as the first component of the fourth
    // register, at offset 3.
    world.At(4, 1) = 5.0f;
    GR_D3D_SetMatrix(MATRIX_WORLD, world);
    CallRoutine(F_ShaderSetUniformMatrix, {R(extra)});
    EXPECT_EQ(At(shader, extra, 3), (Reg{5, 0, 0, 1}));
}

TEST_F(ShaderBuiltins, TextureStagesAcceptZeroToEight)
{
    const int32_t t = Solid(4, 4);
    CTexture* record = GR_Texture_GetRecord(t);
    // Bound directly on the device, so the rejected calls below have a binding they could disturb.
    GR_D3D_SetTexture(1, record);
    // Stages outside 0..8 change nothing.
    CallRoutine(F_TextureSetStage, {R(9), R(t)});
    CallRoutine(F_TextureSetStage, {R(-1), R(-1)});
    EXPECT_EQ(GR_Device()->GetTexture(1), record->texture);
    // No texture unbinds the stage.
    EXPECT_EQ(CallRoutine(F_TextureSetStage, {R(1), R(-1)}).Real(), -1.0);
    EXPECT_EQ(GR_Device()->GetTexture(1), nullptr);
    CallRoutine(F_TextureSetStage, {R(2.7), MakeInt64(t)});
    EXPECT_EQ(GR_Device()->GetTexture(2), record->texture) << "the stage is truncated; a 64-bit id is taken";
    CallRoutine(F_TextureSetStage, {R(2), R(12345)});
    EXPECT_EQ(GR_Device()->GetTexture(2), nullptr) << "a value naming no texture unbinds";

    // A page entry binds its page; an entry whose page is gone changes
    // nothing.
    TPE entry{};
    entry.Set(TPE::TEXTURE, t);
    // The handle leads to the entry itself, so the later change of page is seen through the same
    // handle. It has to be released before the local entry goes out of scope.
    const ScriptHandle handle = TPE_Handle(&entry);
    CallRoutine(F_TextureSetStage, {R(3), MakePointer(handle)});
    EXPECT_EQ(GR_Device()->GetTexture(3), record->texture);
    // Page 999 names no texture. Unlike the plain id 12345 above, which unbinds its stage, this
    // leaves the earlier binding in place.
    entry.Set(TPE::TEXTURE, 999);
    CallRoutine(F_TextureSetStage, {R(3), MakePointer(handle)});
    EXPECT_EQ(GR_Device()->GetTexture(3), record->texture);
    TPE_ReleaseHandle(&entry);
    EXPECT_EQ(Reports(), "");
}

TEST_F(ShaderBuiltins, TexelSizesComeFromTheTexturesDeviceSize)
{
    // Both sides go up to the next power of two, so a texel is 1/128 wide and 1/64 high. Both
    // values are exact, which allows EXPECT_EQ.
    const int32_t t = Solid(100, 60); // made 128 x 64
    EXPECT_EQ(CallRoutine(F_TextureGetTexelWidth, {R(t)}).Real(), 1.0 / 128);
    EXPECT_EQ(CallRoutine(F_TextureGetTexelHeight, {R(t)}).Real(), 1.0 / 64);
    EXPECT_EQ(CallRoutine(F_TextureGetTexelWidth, {R(-1)}).Real(), 1.0);
    EXPECT_EQ(CallRoutine(F_TextureGetTexelHeight, {R(4321)}).Real(), 1.0);
    TPE entry{};
    entry.Set(TPE::TEXTURE, t);
    const ScriptHandle handle = TPE_Handle(&entry);
    EXPECT_EQ(CallRoutine(F_TextureGetTexelHeight, {MakePointer(handle)}).Real(), 1.0 / 64);
    TPE_ReleaseHandle(&entry);
    GR_Texture_Free(t);
    // A freed id answers 1, the same as an id that never named a texture.
    EXPECT_EQ(CallRoutine(F_TextureGetTexelWidth, {R(t)}).Real(), 1.0);
}

TEST_F(ShaderBuiltins, SettersMakeAChosenShaderCurrentFirst)
{
    Load({writer::ShaderRecord::Compiled("sh_tint", VERTEX, FRAGMENT)});
    CShader* shader = Shader_Get(0);
    // The shader is chosen but not yet applied, which is the state the setter has to resolve
    // before it writes.
    Shader_SetPending(shader);
    ASSERT_EQ(Shader.ShaderDirty, 1);
    // The lookup takes the shader itself, so it works while the shader is still pending.
    const auto handle = Shader_GetUniform(shader, "tint");
    CallRoutine(F_ShaderSetUniformF, {R(handle), R(0.5)});
    EXPECT_EQ(Shader.CurrentShader, shader);
    EXPECT_EQ(Shader.ShaderDirty, 0);
    EXPECT_EQ(At(shader, handle), (Reg{0.5f, 0, 0, 0}));
}

} // namespace
