// Shaders of the game data on a headless device: the SHDR chunk as the
// writer makes it, compile outcomes and their errors, the uniform table and
// its lookups, the setters' register packing, the shader chosen for drawing
// with its built-in uniforms, and frames drawn through a shader and read
// back.
#include "GraphicsTestSupport.h"

#include "ChunkFile.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Value.h"
#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Graphics_Shader.h"
#include "Files/Graphics_API/Graphics_Texture.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Graphics_API/Shader_State.h"
#include "Files/Graphics_API/Texture_Quads.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Files/Runner/Writer/Writer_Shader.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace {

using gfxtest::BackBufferPixel;
using writer::ShaderRecord;

// The vertex shader of the era: the world-view-projection matrix of the
// built-in uniforms on the left of the position.
const char* const VERTEX = R"(
float4x4 kv_Matrices[5];
struct VS_IN { float4 pos : POSITION; float4 col : COLOR0; float2 uv : TEXCOORD0; };
struct VS_OUT { float4 pos : POSITION; float4 col : COLOR0; float2 uv : TEXCOORD0; };
VS_OUT main(VS_IN IN)
{
    VS_OUT OUT;
    OUT.pos = mul(kv_Matrices[4], IN.pos);
    OUT.col = IN.col;
    OUT.uv = IN.uv;
    return OUT;
}
)";

// The batch's texture times the vertex colour times a tint.
const char* const TINT = R"(
sampler2D kv_BaseTexture;
float4 tint;
float4 main(float4 col : COLOR0, float2 uv : TEXCOORD0) : COLOR0 { return tex2D(kv_BaseTexture, uv) * col * tint; }
)";

// Runs each test with a 32 x 32 headless device, an empty shader table and captured consoles. A
// test writes shader records into a chunk, loads it, and then looks at the table, the device's
// registers or the drawn pixels. The usual way in is Use, which loads one shader and makes it
// current; Load alone leaves the choice of shader to the test.
class Shaders : public gfxtest::HeadlessRun
{
protected:
    // The device has to exist before shaders are loaded, because compiling asks it for the shader
    // model. The captures are emptied or started last, so that messages from starting up are not
    // mistaken for those of a test.
    void SetUp() override
    {
        HeadlessRun::SetUp();
        StartGraphics(32, 32);
        GR_Draw_Init();
        Shader_Reset();
        // The wish feeds a built-in uniform, so it starts from a known value here.
        Render.Render3DSettings.lightingWish = false;
        errors.Clear();
        log.emplace();
    }
    // Shaders go first, while the device they were created on is normally still there; the base
    // class takes the device down last. ScriptError is reset because several tests provoke a fatal
    // error on purpose, which must not carry over to the next.
    void TearDown() override
    {
        Shader_Reset();
        log.reset();
        ScriptError_Reset();
        HeadlessRun::TearDown();
    }

    // Loads a SHDR chunk of these shaders (the file stays for their texts).
    void Load(const std::vector<std::optional<ShaderRecord>>& shaders)
    {
        // Each call replaces the chunk file as well as the table, so CShader pointers and their
        // texts from an earlier Load must not be used afterwards.
        chunk.Write("SHDR", [&](writer::Container& c) { writer::WriteShaders(c, shaders); });
        // ASSERT leaves only this function when it fails; the calling test carries on.
        ASSERT_TRUE(Shader_Load(chunk.View(), chunk.offset, chunk.length));
    }

    // Loads one shader and makes it current.
    CShader* Use(const char* vertex, const char* fragment, uint32_t type = 0)
    {
        // The type matters to the setters: matrices are turned over for type 1 and sent as they
        // are for type 3.
        ShaderRecord record = ShaderRecord::Compiled("sh_test", vertex, fragment);
        record.type = type;
        Load({record});
        CShader* shader = Shader_Get(0);
        // EXPECT and not ASSERT, since GoogleTest allows ASSERT only in functions that return
        // void. The compile error, if there is one, is printed with the failure.
        EXPECT_TRUE(shader != nullptr && shader->compiled) << (shader && shader->errorText ? *shader->errorText : "");
        // Setting the pending shader only notes the choice; the second call puts it on the device.
        Shader_SetPending(shader);
        Shader_ApplyPending();
        return shader;
    }

    // Reads one four-float register back from the device, so that tests compare what a shader
    // would see and not a copy kept on the way.
    static std::array<float, 4> Register(GfxShaderStage stage, uint32_t reg)
    {
        std::array<float, 4> value{};
        EXPECT_EQ(GR_Device()->GetShaderConstantF(stage, reg, value.data(), 1), GFX_OK);
        return value;
    }

    // Creates a square texture of one colour and returns its id. The colour is 0xAARRGGBB, as
    // BackBufferPixel returns it, and the size passed on is in bytes, four for each pixel.
    static int32_t Solid(int32_t size, uint32_t colour)
    {
        std::vector<uint32_t> pixels(static_cast<size_t>(size * size), colour);
        return GR_Texture_CreateFromBits(size, size, reinterpret_cast<const uint8_t*>(pixels.data()),
                                         static_cast<uint32_t>(pixels.size() * 4));
    }

    const std::string& Debug() const { return log->debug.text; }
    // Searches the output console, where fatal errors are shown. The compile messages of a load go
    // to the debug console and are found through Debug.
    bool Reported(const std::string& text) const { return log->output.text.find(text) != std::string::npos; }

    // Holds the bytes the loaded shaders' names and sources point into, so it has to live as long
    // as the table is used.
    test::ChunkFile chunk;
    test::RunErrorCapture errors;
    // Optional so that SetUp decides when capturing starts and TearDown ends it before the base
    // class shuts down.
    std::optional<test::ConsoleCapture> log; // the consoles, from after the error capture
};

using Reg = std::array<float, 4>;

//----------------------------------------------------------------------------
// The chunk

TEST_F(Shaders, RecordsAreReadWithTheirFieldsAndEmptySlotsCloseUp)
{
    // Two records with different fields filled, one in the plain and one in the extended layout,
    // so that a field read from the wrong place shows up as a wrong or missing value.
    ShaderRecord first = ShaderRecord::Compiled("sh_first", VERTEX, TINT);
    first.type = 1;
    first.sources[0] = "target one";
    first.attributes = {"in_Position", "in_Colour"};
    ShaderRecord second = ShaderRecord::Compiled("sh_second", VERTEX, TINT);
    second.type = 3;
    second.layoutVersion = 2;
    second.precompiled[2] = {1, 2, 3, 4, 5};
    second.extraData[1] = {9};
    // The empty slot in the middle is what separates a record's position in the chunk (2) from its
    // id (1).
    Load({first, std::nullopt, second});

    ASSERT_EQ(Shader_Count(), 2);
    const CShader* a = Shader_Get(0);
    const CShader* b = Shader_Get(1);
    EXPECT_EQ(a->index, 0);
    EXPECT_STREQ(a->name, "sh_first");
    EXPECT_EQ(a->type, 1);
    EXPECT_STREQ(a->sources[0], "target one");
    // A source the record does not set reads as a null pointer, not as an empty text.
    EXPECT_EQ(a->sources[1], nullptr);
    EXPECT_STREQ(a->VertexSource(), VERTEX);
    ASSERT_EQ(a->attributeCount, 2);
    EXPECT_STREQ(a->attributeNames[1], "in_Colour");
    EXPECT_FALSE(a->errorText);

    EXPECT_EQ(b->index, 1) << "the empty slot adds no shader";
    EXPECT_EQ(b->type, 3) << "bit 31 only marks the extended layout";
    // Only the blocks given in the record are present; the others stay null, so code using them
    // has to check the pointer and not just the size.
    ASSERT_NE(b->precompiled[2], nullptr);
    EXPECT_EQ(b->precompiledSizes[2], 5u);
    EXPECT_EQ(b->precompiled[2][4], 5);
    EXPECT_EQ(b->precompiled[0], nullptr);
    ASSERT_NE(b->extraData[1], nullptr);
    EXPECT_EQ(b->extraData[1][0], 9);

    // Names are compared with their case, and a miss returns -1.
    EXPECT_EQ(Shader_Find("sh_second"), 1);
    EXPECT_EQ(Shader_Find("SH_SECOND"), -1);
    ScriptValue found;
    // Scripts refer to a shader by its name as a constant, whose value is the id.
    ASSERT_TRUE(Code_Constant_Resolve("sh_second", &found));
    EXPECT_EQ(found.real, 1.0);

    // A second load replaces the table.
    Load({});
    // The old shaders are gone after this, so a and b above no longer point to anything usable.
    EXPECT_EQ(Shader_Count(), 0);
    EXPECT_EQ(Shader_Get(0), nullptr);
}

// Damages the chunk in three places that steer the reader: a block size, an entry offset and the
// entry count. Each has to be checked against the data before it is followed, and the load has to
// report failure.
TEST_F(Shaders, AChunkReachingOutsideTheDataFailsTheLoad)
{
    ShaderRecord record = ShaderRecord::Compiled("sh", "", "");
    record.layoutVersion = 1;
    record.precompiled[0] = {1, 2, 3, 4};
    chunk.Write("SHDR", [&](writer::Container& c) { writer::WriteShaders(c, {record}); });
    // The block's size made larger than the data.
    const uint32_t entry = chunk.Entry(0);
    // The size is word 13 of the entry, counted from 0, which is byte 52.
    const uint32_t sizeWord = entry + 4 * 13;
    // Confirms that the word really is the size of the four-byte block before it is overwritten;
    // if the layout changes, the test stops here and does not patch something else.
    ASSERT_EQ(chunk.Word(sizeWord), 4u);
    // The largest positive 32-bit number, which would also overflow a signed sum of offset and
    // size.
    chunk.Patch(sizeWord, 0x7FFFFFFF);
    EXPECT_FALSE(Shader_Load(chunk.View(), chunk.offset, chunk.length));
    // An entry offset past the end.
    chunk.Write("SHDR", [&](writer::Container& c) { writer::WriteShaders(c, {record}); });
    // The chunk starts with the count, followed by the entry offsets, so the first offset is at +
    // 4.
    chunk.Patch(chunk.offset + 4, static_cast<uint32_t>(chunk.file.size()) + 100);
    EXPECT_FALSE(Shader_Load(chunk.View(), chunk.offset, chunk.length));
    // A count the chunk cannot hold.
    chunk.Patch(chunk.offset, 1000);
    EXPECT_FALSE(Shader_Load(chunk.View(), chunk.offset, chunk.length));
}

//----------------------------------------------------------------------------
// Compile outcomes

TEST_F(Shaders, AThirdPairWithoutFragmentTextIsAnInvalidShader)
{
    // The two records differ in how the fragment text is lacking: here the source is removed
    // altogether, in the second record it is empty. Both must give the same error.
    ShaderRecord record = ShaderRecord::Compiled("sh_half", VERTEX, "");
    record.sources[5].reset();
    Load({record, ShaderRecord::Compiled("sh_empty", VERTEX, "")});
    for (int32_t id : {0, 1}) {
        const CShader* shader = Shader_Get(id);
        ASSERT_TRUE(shader->errorText);
        EXPECT_EQ(*shader->errorText, "Invalid shader");
        EXPECT_FALSE(shader->compiled);
    }
    EXPECT_NE(Debug().find("Invalid shader (is it marked as incompatible type for this target?) \"sh_half\":\n"),
              std::string::npos);
    // A shader of this kind is logged and marked, but the load goes on and the game may run.
    EXPECT_FALSE(ScriptError.FatalErrorSeen);
}

// A warning counts as a failed compile. For the vertex stage the consequence comes late: the load
// only logs it, and the fatal error is raised once the shader is applied for drawing.
TEST_F(Shaders, AVertexStageThatOnlyWarnsFailsAndIsFatalWhenMadeCurrent)
{
    // The shader is valid apart from the register binding, which draws a warning from the
    // compiler.
    const char* warns = "float4 offset : register(vs_3_0, c3);\n"
                        "float4 main(float4 p : POSITION) : POSITION { return p + offset; }\n";
    Load({ShaderRecord::Compiled("sh_warns", warns, TINT)});
    CShader* shader = Shader_Get(0);
    ASSERT_TRUE(shader->errorText);
    EXPECT_NE(shader->errorText->find("WARNING"), std::string::npos);
    // 0 names the vertex stage and 1 the fragment stage; this picks the wording of the messages.
    EXPECT_EQ(shader->errorInFragment, 0);
    EXPECT_NE(Debug().find("Error in vertex shader \"sh_warns\":\n\n WARNING"), std::string::npos);
    EXPECT_FALSE(ScriptError.FatalErrorSeen) << "a vertex-stage error is only logged at load";

    // Starts from no vertex shader, so that the null found below shows that applying the broken
    // one set nothing.
    GR_Device()->SetVertexShader(nullptr);
    Shader_SetPending(shader);
    Shader_ApplyPending();
    EXPECT_TRUE(ScriptError.FatalErrorSeen);
    EXPECT_TRUE(Reported("FATAL ERROR in Vertex Shader compilation\n\nShaderName: sh_warns\n\n\nWARNING"))
        << log->output.text;
    EXPECT_EQ(GR_Device()->GetVertexShader(), nullptr) << "the device keeps its shaders";
    // -1 means that no stage takes the batch's texture.
    EXPECT_EQ(Render.BaseTextureStage, -1);
    // Raising the error changes the context for a while; left changed, later errors would be
    // reported for the wrong event.
    EXPECT_EQ(ScriptError.ErrorContext.eventType, 0) << "the error context is put back";
}

// The counterpart of the vertex case above: an error in the fragment stage is fatal during the
// load, without the shader ever being chosen.
TEST_F(Shaders, AFragmentStageMessageIsFatalAtLoad)
{
    Load({ShaderRecord::Compiled("sh_bad", VERTEX, "float4 main() : COLOR0 { return missing; }\n")});
    const CShader* shader = Shader_Get(0);
    ASSERT_TRUE(shader->errorText);
    EXPECT_EQ(shader->errorInFragment, 1);
    EXPECT_NE(Debug().find("Error in fragment shader \"sh_bad\"\n\n "), std::string::npos);
    EXPECT_TRUE(ScriptError.FatalErrorSeen);
    EXPECT_TRUE(Reported("FATAL ERROR in Fragment Shader compilation\n\nShaderName: sh_bad\n\n\n")) << log->output.text;
    // The compiler's own text follows the heading, so the name of the undeclared identifier has to
    // appear.
    EXPECT_TRUE(Reported("missing"));
}

// Covers failures for which the compiler gives no text. The shader then gets a fixed error, and
// since there is no message to show, the load raises nothing fatal.
TEST_F(Shaders, FormsThatCannotRunHereFailWithoutAMessage)
{
    const char* cube = "samplerCUBE env;\nfloat4 main(float3 d : TEXCOORD0) : COLOR0 { return texCUBE(env, d); }\n";
    Load({ShaderRecord::Compiled("sh_cube", VERTEX, cube)});
    const CShader* shader = Shader_Get(0);
    ASSERT_TRUE(shader->errorText);
    EXPECT_EQ(*shader->errorText, "D3DXCompile failed - result\n");
    EXPECT_EQ(shader->errorInFragment, 1);
    EXPECT_FALSE(ScriptError.FatalErrorSeen) << "no message: nothing is reported at load";
    // The reason is still written to the debug console, the one place where it can be found.
    EXPECT_NE(Debug().find("Shader \"sh_cube\" cannot run here: the sampler"), std::string::npos);

    // Without a device there is no shader model to compile for.
    GR_Shutdown();
    Load({ShaderRecord::Compiled("sh_later", VERTEX, TINT)});
    ASSERT_TRUE(Shader_Get(0)->errorText);
    EXPECT_EQ(*Shader_Get(0)->errorText, "D3DXCompile failed - result\n");
    EXPECT_EQ(Shader_Get(0)->errorInFragment, 0);
}

//----------------------------------------------------------------------------
// The uniform table

TEST_F(Shaders, TheUniformTableListsTheVertexStageFirstAndPrefersAnUnderscoredName)
{
    // Longer than a probe buffer of 1,024 bytes could hold with its "_".
    const std::string longName(1023, 'n');
    // The texture is bound to s2 explicitly, so that its sampler stage differs from its place in
    // the table and the two cannot be confused.
    const std::string fragment = "float4 _tint;\nfloat4 tint;\nfloat4 " + longName +
                                 ";\nsampler2D kv_BaseTexture : register(s2);\n"
                                 "float4 main(float2 uv : TEXCOORD0) : COLOR0 { return tex2D(kv_BaseTexture, uv) * "
                                 "_tint * tint * " +
                                 longName + "; }\n";
    CShader* shader = Use(VERTEX, fragment.c_str());
    ASSERT_TRUE(shader->compiled);
    const auto& constants = shader->compiled->constants;
    // One constant of the vertex shader and four of the fragment shader share this list, and a
    // uniform handle is an index into it.
    ASSERT_EQ(constants.size(), 5u);
    EXPECT_EQ(constants[0].name, "kv_Matrices");
    EXPECT_EQ(constants[0].vertexStage, 1);
    // Five matrices with four registers each.
    EXPECT_EQ(constants[0].registerCount, 20u);
    EXPECT_EQ(constants[0].columnsTimesRows, 16u);
    EXPECT_EQ(constants[0].elements, 5u);
    EXPECT_EQ(constants[1].name, "_tint");
    EXPECT_EQ(constants[1].vertexStage, 0);
    // The index in the joint list is 1, but the stage's own table starts again at 0.
    EXPECT_EQ(constants[1].handle, 0) << "the handle of its stage's table";

    // The lookup tries the name with "_" in front first. A shader that has both names is therefore
    // reached at "_tint", whichever of the two is asked for.
    EXPECT_EQ(Shader_GetUniform(shader, "tint"), 1) << "\"_tint\" is found before \"tint\"";
    EXPECT_EQ(Shader_GetUniform(shader, "_tint"), 1) << "\"__tint\" does not exist, so \"_tint\" itself";
    EXPECT_EQ(Shader_GetUniform(shader, longName.c_str()), 3) << "a name of any length";
    EXPECT_EQ(Shader_GetUniform(shader, std::string(5000, 'n').c_str()), -1);
    EXPECT_EQ(Shader_GetUniform(shader, "nothing"), -1);
    // Returns the sampler register, not the index of the constant.
    EXPECT_EQ(Shader_GetSamplerIndex(shader, "kv_BaseTexture"), 2);
    EXPECT_EQ(Shader_GetSamplerIndex(shader, "nothing"), -1);

    // The slots hold two kinds of number: the sampler stage for the base texture, and the index in
    // the constant list for the other two read here. -1 stands for a uniform the shader does not
    // have.
    EXPECT_EQ(shader->builtins[SHADER_KV_BASE_TEXTURE], 2);
    EXPECT_EQ(shader->builtins[SHADER_KV_MATRICES], 0);
    EXPECT_EQ(shader->builtins[SHADER_KV_AMBIENT_COLOUR], -1);
    EXPECT_EQ(Render.BaseTextureStage, 2);
}

TEST_F(Shaders, SettersPackValuesIntoRegisters)
{
    // One constant for each shape the setters treat differently: a full vector, an array of short
    // vectors, a square matrix and integers. All are used in the result, so that the compiler
    // keeps them.
    const char* fragment = R"(
float4 v4;
float3 list[2];
float4x4 mat;
int4 counts[2];
float4 main() : COLOR0 { return v4 + float4(list[0] + list[1], 0) + mul(mat, v4) + counts[1]; }
)";
    // Type 1, the type for which square matrices are turned over.
    CShader* shader = Use(VERTEX, fragment, 1);
    ASSERT_TRUE(shader->compiled);
    const int32_t v4 = Shader_GetUniform(shader, "v4");
    const int32_t list = Shader_GetUniform(shader, "list");
    const int32_t mat = Shader_GetUniform(shader, "mat");
    const int32_t counts = Shader_GetUniform(shader, "counts");
    // Goes from a handle to its constant and from there to the device register, so the test does
    // not depend on where the compiler places each constant.
    const auto reg = [&](int32_t handle, uint32_t offset) {
        return Register(GFX_SHADER_PIXEL,
                        shader->compiled->constants[static_cast<size_t>(handle)].registerIndex + offset);
    };
    const double one[1] = {1.0};
    const double three[3] = {1.5, 2.5, 3.5};
    const float six[6] = {1, 2, 3, 4, 5, 6};
    const float four[4] = {7, 8, 9, 10};
    float sixteen[16];
    for (int i = 0; i < 16; ++i)
        sixteen[i] = static_cast<float>(i + 1);

    ASSERT_TRUE(Shader_SetUniformF(v4, 1, one));
    // Components that were not given are written as 0 and do not keep their old value.
    EXPECT_EQ(reg(v4, 0), (Reg{1, 0, 0, 0}));
    ASSERT_TRUE(Shader_SetUniformF(v4, 3, three));
    EXPECT_EQ(reg(v4, 0), (Reg{1.5f, 2.5f, 3.5f, 0}));

    // Three values fill one register and the fourth component stays 0, so six values take two
    // registers.
    ASSERT_TRUE(Shader_SetUniformFArray(list, 6, six));
    EXPECT_EQ(reg(list, 0), (Reg{1, 2, 3, 0}));
    EXPECT_EQ(reg(list, 1), (Reg{4, 5, 6, 0}));
    ASSERT_TRUE(Shader_SetUniformFArray(list, 4, four));
    // The first three values go to list[0] and the 10 begins list[1], so an incomplete last
    // element is still sent.
    EXPECT_EQ(reg(list, 0), (Reg{7, 8, 9, 0}));
    EXPECT_EQ(reg(list, 1), (Reg{10, 0, 0, 0})) << "values past the count read 0";

    // Four columns and one row: written as they are, at most the
    // constant's registers (the next constant is untouched).
    ASSERT_TRUE(Shader_SetUniformFArray(v4, 6, six));
    EXPECT_EQ(reg(v4, 0), (Reg{1, 2, 3, 4})) << "6 is no multiple of 4: spread, one register";
    const float eight[8] = {11, 12, 13, 14, 15, 16, 17, 18};
    ASSERT_TRUE(Shader_SetUniformFArray(v4, 8, eight));
    EXPECT_EQ(reg(v4, 0), (Reg{11, 12, 13, 14}));
    // list still holds the values from before. Eight values would fill two registers, and the
    // second one is not v4's to write.
    EXPECT_EQ(reg(list, 0), (Reg{7, 8, 9, 0}));

    // Square blocks are turned over for shaders of type 1.
    ASSERT_TRUE(Shader_SetUniformMatrix(mat, 1, sixteen));
    // The values 1 to 16 go in row by row, so the first register receives the first column: 1, 5,
    // 9, 13.
    EXPECT_EQ(reg(mat, 0), (Reg{1, 5, 9, 13}));
    EXPECT_EQ(reg(mat, 3), (Reg{4, 8, 12, 16}));
    // The plain array setter goes by the constant's shape and turns the block over just like the
    // matrix setter.
    ASSERT_TRUE(Shader_SetUniformFArray(mat, 16, sixteen));
    EXPECT_EQ(reg(mat, 1), (Reg{2, 6, 10, 14}));

    const int32_t ints[5] = {1, 2, 3, 4, 5};
    ASSERT_TRUE(Shader_SetUniformIArray(counts, 5, ints));
    int32_t back[8] = {};
    const ShaderConstant& c = shader->compiled->constants[static_cast<size_t>(counts)];
    // Integer constants have registers of their own, so they are read with the integer call;
    // Register would look at the float ones.
    ASSERT_EQ(GR_Device()->GetShaderConstantI(GFX_SHADER_PIXEL, c.registerIndex, back, 2), GFX_OK);
    EXPECT_EQ(std::vector<int32_t>(back, back + 8), (std::vector<int32_t>{1, 2, 3, 4, 5, 0, 0, 0}));
    // Scripts pass doubles, which are cut towards zero: -1.9 becomes -1, not -2.
    const double truncated[2] = {2.9, -1.9};
    ASSERT_TRUE(Shader_SetUniformI(counts, 2, truncated));
    ASSERT_EQ(GR_Device()->GetShaderConstantI(GFX_SHADER_PIXEL, c.registerIndex, back, 1), GFX_OK);
    EXPECT_EQ(back[0], 2);
    EXPECT_EQ(back[1], -1);

    // Handles outside the table, and no current shader, write nothing.
    EXPECT_FALSE(Shader_SetUniformF(-1, 1, one));
    EXPECT_FALSE(Shader_SetUniformF(99, 1, one));
    Shader_SetPending(nullptr);
    Shader_ApplyPending();
    // The handle itself is valid; the call fails because setters write to the current shader and
    // there is none.
    EXPECT_FALSE(Shader_SetUniformF(v4, 1, one));
}

// With the same 16 values as above, type 3 keeps the rows: 1 to 4 in the first register and 13 to
// 16 in the last. The matrix is the only constant of its stage, so it starts at register 0.
TEST_F(Shaders, MatricesOfOtherTypesAreSentAsTheyAre)
{
    CShader* shader = Use(VERTEX, "float4x4 mat;\nfloat4 main() : COLOR0 { return mat[0]; }\n", 3);
    float sixteen[16];
    for (int i = 0; i < 16; ++i)
        sixteen[i] = static_cast<float>(i + 1);
    ASSERT_TRUE(Shader_SetUniformMatrix(Shader_GetUniform(shader, "mat"), 1, sixteen));
    EXPECT_EQ(Register(GFX_SHADER_PIXEL, 0), (Reg{1, 2, 3, 4}));
    EXPECT_EQ(Register(GFX_SHADER_PIXEL, 3), (Reg{13, 14, 15, 16}));
}

//----------------------------------------------------------------------------
// Choosing a shader and its built-in uniforms

TEST_F(Shaders, ChoosingMarksTheSelectionDirtyUntilItIsApplied)
{
    Load({ShaderRecord::Compiled("a", VERTEX, TINT), ShaderRecord::Compiled("b", VERTEX, TINT)});
    CShader* a = Shader_Get(0);
    Shader_SetPending(a);
    EXPECT_EQ(Shader.ShaderDirty, 1);
    // Until the choice is applied, drawing and the setters still go by the old shader.
    EXPECT_EQ(Shader.CurrentShader, nullptr);
    Shader_ApplyPending();
    EXPECT_EQ(Shader.CurrentShader, a);
    EXPECT_EQ(Shader.ShaderDirty, 0);
    EXPECT_EQ(GR_Device()->GetPixelShader(), a->compiled->pixelShader);
    Shader_SetPending(nullptr);
    EXPECT_EQ(Shader.ShaderDirty, 1);
    // The dirty flag compares the pending shader with the current one, so going back before
    // applying costs no change on the device.
    Shader_SetPending(a);
    EXPECT_EQ(Shader.ShaderDirty, 0) << "the pending shader is the current one again";
    Shader_SetPending(nullptr);
    Shader_ApplyPending();
    EXPECT_EQ(GR_Device()->GetPixelShader(), nullptr);
    // Without a shader the batch's texture belongs on stage 0.
    EXPECT_EQ(Render.BaseTextureStage, 0);
}

// Setting a matrix has to write the uniforms at once. The shader is not chosen again in this test,
// so values sent only when it is applied would be out of date.
TEST_F(Shaders, TheMatricesFollowEveryChangeWhileAShaderIsCurrent)
{
    CShader* shader = Use(VERTEX, TINT);
    ASSERT_EQ(shader->builtins[SHADER_KV_MATRICES], 0);
    ASSERT_TRUE(Start_Frame());
    Matrix world;
    Matrix_Identity(world);
    // Vectors are rows here, so the translation is in the fourth row: 8 to the right and 3 down.
    world.At(4, 1) = 8.0f;
    world.At(4, 2) = 3.0f;
    GR_D3D_SetMatrix(MATRIX_WORLD, world);
    // Slot 2 (world) at registers 8-11, row by row.
    EXPECT_EQ(Register(GFX_SHADER_VERTEX, 8), (Reg{1, 0, 0, 0}));
    // Slot 2 starts at register 2 * 4 = 8, and its fourth row, the translation, is in 8 + 3 = 11.
    EXPECT_EQ(Register(GFX_SHADER_VERTEX, 11), (Reg{8, 3, 0, 1}));
    Matrix wvp;
    GR_D3D_GetMatrix(MATRIX_WORLD_VIEW_PROJECTION, wvp);
    // The combined matrix is slot 4, registers 16 to 19; the last row is the one the translation
    // changes.
    EXPECT_EQ(Register(GFX_SHADER_VERTEX, 19), (Reg{wvp.At(4, 1), wvp.At(4, 2), wvp.At(4, 3), wvp.At(4, 4)}));

    // Drawn through the shader, the world matrix moves the picture.
    const float full[4] = {1, 1, 1, 1};
    // The shader multiplies by the tint, so ones leave the texture's colour as it is.
    ASSERT_TRUE(Shader_SetUniformFArray(Shader_GetUniform(shader, "tint"), 4, full));
    const int32_t red = Solid(2, 0xFFFF0000);
    GR_Draw_Clear(0xFF000000);
    ASSERT_TRUE(GR_Texture_Draw(red, 0, 0));
    GraphicsFlush();
    // The 2 x 2 texture is drawn at 0, 0 and moved by the matrix to x 8 to 9 and y 3 to 4. The
    // pixel at x = 10 is just outside.
    EXPECT_EQ(BackBufferPixel(8, 3), 0xFFFF0000u);
    EXPECT_EQ(BackBufferPixel(9, 4), 0xFFFF0000u);
    EXPECT_EQ(BackBufferPixel(10, 3), 0xFF000000u);
    EXPECT_EQ(BackBufferPixel(0, 0), 0xFF000000u);
}

TEST_F(Shaders, LightsAndTheLightingWishReachEveryShaderMadeCurrent)
{
    // Reads element 7 of each array, so that the shader uses the arrays up to their last light.
    const char* fragment = R"(
float4 kv_AmbientColour;
float4 kv_Lights_Colour[8];
float4 kv_Lights_Direction[8];
float4 kv_Lights_PosRange[8];
bool kv_LightingEnabled;
float4 main() : COLOR0
{
    float4 c = kv_AmbientColour + kv_Lights_Colour[7] + kv_Lights_Direction[7] + kv_Lights_PosRange[7];
    return kv_LightingEnabled ? c : -c;
}
)";
    CShader* shader = Use(VERTEX, fragment);
    // Reads a register of a built-in uniform: the slot gives the handle, the handle gives the
    // constant, and the offset picks the light.
    const auto at = [&](int32_t slot, uint32_t offset) {
        const int32_t handle = shader->builtins[slot];
        EXPECT_GE(handle, 0);
        return Register(GFX_SHADER_PIXEL,
                        shader->compiled->constants[static_cast<size_t>(handle)].registerIndex + offset);
    };
    const auto lighting = [&] {
        // Starts at -1, so a read that fails is not taken for on or off.
        int32_t value = -1;
        const auto& c = shader->compiled->constants[static_cast<size_t>(shader->builtins[SHADER_KV_LIGHTING_ENABLED])];
        EXPECT_EQ(GR_Device()->GetShaderConstantB(GFX_SHADER_PIXEL, c.registerIndex, &value, 1), GFX_OK);
        return value;
    };
    // Start values: a white ambient colour, nothing else.
    EXPECT_EQ(at(SHADER_KV_AMBIENT_COLOUR, 0), (Reg{1, 1, 1, 1}));
    EXPECT_EQ(at(SHADER_KV_LIGHTS_COLOUR, 3), (Reg{0, 0, 0, 0}));
    EXPECT_EQ(lighting(), 0);

    // Pure red ambient (a script colour without its top byte), a light
    // defined but not enabled, then enabled.
    Shader.ShaderLightArrays.ambientColour = 0x0000FF;
    Shader.ShaderLightArrays.colour[3][0] = 1.0f;
    Shader.ShaderLightArrays.colour[3][3] = 1.0f;
    Shader.ShaderLightArrays.direction[3][2] = -1.0f;
    Shader.ShaderLightArrays.direction[3][3] = 1.0f;
    Shader.ShaderLightArrays.positionRange[5][3] = 40.0f;
    // Changes only the stored state; the next check shows that the current shader still has the
    // old values.
    Render.Render3DSettings.lightingWish = true;
    EXPECT_EQ(at(SHADER_KV_AMBIENT_COLOUR, 0), (Reg{1, 1, 1, 1})) << "lights reach a shader when it is made current";
    // Choosing the shader that is already current would not count as a change, so it is taken off
    // first. Only then does applying it send the lights again.
    Shader_SetPending(nullptr);
    Shader_ApplyPending();
    Shader_SetPending(shader);
    Shader_ApplyPending();
    // Red is the low byte of a script colour. The top byte is missing, so the fourth component
    // becomes 0 and not 1.
    EXPECT_EQ(at(SHADER_KV_AMBIENT_COLOUR, 0), (Reg{1, 0, 0, 0}));
    EXPECT_EQ(at(SHADER_KV_LIGHTS_COLOUR, 3), (Reg{0, 0, 0, 0})) << "a light not enabled has no colour";
    // Being enabled matters only for the colour; the direction of light 3 and the range of light 5
    // are sent although neither light is on.
    EXPECT_EQ(at(SHADER_KV_LIGHTS_DIRECTION, 3), (Reg{0, 0, -1, 1}));
    EXPECT_EQ(at(SHADER_KV_LIGHTS_POS_RANGE, 5), (Reg{0, 0, 0, 40}));
    EXPECT_EQ(lighting(), 1);
    Shader.ShaderLightArrays.enabled[3] = 1.0f;
    Shader_SetPending(nullptr);
    Shader_ApplyPending();
    Shader_SetPending(shader);
    Shader_ApplyPending();
    EXPECT_EQ(at(SHADER_KV_LIGHTS_COLOUR, 3), (Reg{1, 0, 0, 1}));
}

//----------------------------------------------------------------------------
// Frames drawn through shaders

TEST_F(Shaders, ASpriteIsDrawnTintedByAUniform)
{
    CShader* shader = Use(VERTEX, TINT);
    const int32_t white = Solid(4, 0xFFFFFFFF);
    ASSERT_TRUE(Start_Frame());
    GR_Draw_Clear(0xFF000000);
    const double tint[4] = {0.0, 1.0, 0.5, 1.0};
    ASSERT_TRUE(Shader_SetUniformF(Shader_GetUniform(shader, "tint"), 4, tint));
    ASSERT_TRUE(GR_Texture_Draw(white, 2, 2));
    GraphicsFlush();
    // White times the tint: green stays 255, and blue becomes 0.5 * 255 = 127.5, stored as 0x80.
    EXPECT_EQ(BackBufferPixel(2, 2), 0xFF00FF80u);
    EXPECT_EQ(BackBufferPixel(5, 5), 0xFF00FF80u);
    // The texture is 4 wide and starts at 2, so 5 is its last column.
    EXPECT_EQ(BackBufferPixel(6, 5), 0xFF000000u);
    EXPECT_EQ(BackBufferPixel(1, 2), 0xFF000000u);

    // Without the shader the same texture is drawn as it is.
    Shader_SetPending(nullptr);
    Shader_ApplyPending();
    ASSERT_TRUE(GR_Texture_Draw(white, 10, 10));
    GraphicsFlush();
    EXPECT_EQ(BackBufferPixel(11, 11), 0xFFFFFFFFu);
}

// The batch asks for its texture without knowing about stages; BaseTextureStage redirects it to
// where the current shader samples. The three parts cover a shader that uses another stage, one
// that has no base texture, and no shader at all.
TEST_F(Shaders, TheBatchTextureGoesToTheBaseTextureStage)
{
    const int32_t red = Solid(2, 0xFFFF0000);
    const int32_t green = Solid(2, 0xFF00FF00);
    const char* onStage1 = "sampler2D kv_BaseTexture : register(s1);\n"
                           "float4 main(float2 uv : TEXCOORD0) : COLOR0 { return tex2D(kv_BaseTexture, uv); }\n";
    const char* noBase = "sampler2D other : register(s0);\n"
                         "float4 main(float2 uv : TEXCOORD0) : COLOR0 { return tex2D(other, uv); }\n";
    Load({ShaderRecord::Compiled("one", VERTEX, onStage1), ShaderRecord::Compiled("none", VERTEX, noBase)});
    ASSERT_TRUE(Start_Frame());

    Shader_SetPending(Shader_Get(0));
    Shader_ApplyPending();
    EXPECT_EQ(Render.BaseTextureStage, 1);
    // Empties stage 0, so that a texture bound there by mistake would be noticed below.
    GR_D3D_SetTexture(0, nullptr);
    ASSERT_TRUE(GR_Texture_Draw(red, 0, 0));
    GraphicsFlush();
    EXPECT_EQ(GR_Device()->GetTexture(1), GR_Texture_GetRecord(red)->texture);
    EXPECT_EQ(GR_Device()->GetTexture(0), nullptr);
    EXPECT_EQ(BackBufferPixel(1, 1), 0xFFFF0000u);

    // A shader without kv_BaseTexture: the batch's texture is not bound;
    // stage 0 keeps what was bound there.
    GR_D3D_SetTexture(0, GR_Texture_GetRecord(green));
    Shader_SetPending(Shader_Get(1));
    Shader_ApplyPending();
    EXPECT_EQ(Render.BaseTextureStage, -1);
    ASSERT_TRUE(GR_Texture_Draw(red, 4, 0));
    GraphicsFlush();
    EXPECT_EQ(GR_Device()->GetTexture(0), GR_Texture_GetRecord(green)->texture);
    // Red was handed to the draw, but the shader samples stage 0, which still holds the green
    // texture bound by hand.
    EXPECT_EQ(BackBufferPixel(5, 1), 0xFF00FF00u);

    // No shader: stage 0 again.
    Shader_SetPending(nullptr);
    Shader_ApplyPending();
    EXPECT_EQ(Render.BaseTextureStage, 0);
    ASSERT_TRUE(GR_Texture_Draw(red, 8, 0));
    GraphicsFlush();
    EXPECT_EQ(GR_Device()->GetTexture(0), GR_Texture_GetRecord(red)->texture);
    EXPECT_EQ(BackBufferPixel(9, 1), 0xFFFF0000u);
}

// A manual clear is drawn as geometry and would pass through the current shader. It has to step
// aside for the clear and come back afterwards, on the device as well as in the stored state.
TEST_F(Shaders, TheManualClearIsDrawnWithoutTheShaderWhichStaysChosen)
{
    CShader* shader = Use(VERTEX, TINT);
    // A black tint makes a mistake visible: a clear drawn through the shader would come out black
    // and not red.
    const double black[4] = {0, 0, 0, 1};
    ASSERT_TRUE(Shader_SetUniformF(Shader_GetUniform(shader, "tint"), 4, black));
    DeviceSettings.manualClears = true;
    ASSERT_TRUE(Start_Frame());
    GR_D3D_Clear(0xFF0000FF, 1.0f, 0, GR_CLEAR_COLOUR); // script colour: red
    GraphicsFlush();
    EXPECT_EQ(BackBufferPixel(0, 0), 0xFFFF0000u) << "the clear's colour is not tinted";
    EXPECT_EQ(BackBufferPixel(31, 31), 0xFFFF0000u);
    EXPECT_EQ(Shader.CurrentShader, shader);
    // The pending shader has to match the current one too, or the next apply would switch the
    // shader off.
    EXPECT_EQ(Shader.PendingShader, shader);
    EXPECT_EQ(GR_Device()->GetPixelShader(), shader->compiled->pixelShader);
    // The setting is global and would change how later tests clear.
    DeviceSettings.manualClears = false;
}

} // namespace
