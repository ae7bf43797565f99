// The shader compiler (HLSL of the Direct3D 9 era to GLSL with its
// constant table) and the device's game shaders: register files, samplers,
// values between the stages, drawn headless and read back.
#include "GfxTestSupport.h"

#include <cstring>
#include <string>

namespace {

using gfxtest::DeviceTest;
using gfxtest::VertexPosColour;
using gfxtest::VertexPosColourUV;

using gfxtest::RED, gfxtest::GREEN, gfxtest::BLUE, gfxtest::BLACK;

// The room projection of a 32 x 32 target as the engine stores it (row
// vectors, half-pixel correction in the fourth row).
void RoomProjection(int width, int height, float out[16])
{
    // For a 32-pixel width, x = 0 becomes -1.03125 and x = 32 becomes 0.96875: the whole picture
    // is shifted by 1/32 of clip space, which is half a pixel. The y scale is negative because
    // screen rows count downwards while clip space counts upwards.
    const float m[16] = {2.0f / static_cast<float>(width),
                         0,
                         0,
                         0,
                         0,
                         -2.0f / static_cast<float>(height),
                         0,
                         0,
                         0,
                         0,
                         1,
                         0,
                         static_cast<float>(-1.0 - 1.0 / width),
                         static_cast<float>(1.0 + 1.0 / height),
                         0,
                         1};
    // The fourth row holds the translation. Loaded as four registers and read as a column-major
    // `proj`, each stored row becomes a column, so `mul(proj, pos)` in PASS_VERTEX adds that
    // translation.
    std::memcpy(out, m, sizeof(m));
}

// A vertex shader of the era: the matrix on the left of the position, the
// colour and texture coordinate passed on.
const char* const PASS_VERTEX = R"(
float4x4 proj;
struct VS_IN { float4 pos : POSITION; float4 col : COLOR0; float2 uv : TEXCOORD0; };
struct VS_OUT { float4 pos : POSITION; float4 col : COLOR0; float2 uv : TEXCOORD0; };
VS_OUT main(VS_IN IN)
{
    VS_OUT OUT;
    OUT.pos = mul(proj, IN.pos);
    OUT.col = IN.col;
    OUT.uv = IN.uv;
    return OUT;
}
)";

bool Compile(GfxShaderStage stage, const char* source, GfxCompileOutput& output)
{
    // The length is passed without the terminating zero. The output is the caller's, and some
    // tests hand the same one to several compilations.
    return Gfx_CompileShader(stage, source, std::strlen(source), output);
}

// Searches the constants in order and returns a pointer into `code.constants`, so the result is
// usable only while that code lives and its list is unchanged. A name that is not listed gives
// null.
const GfxShaderConstant* Named(const GfxShaderCode& code, const std::string& name)
{
    for (const GfxShaderConstant& c : code.constants)
        if (c.name == name)
            return &c;
    return nullptr;
}

//----------------------------------------------------------------------------
// The compiler

TEST(ShaderCompiler, ConstantsAreLaidOutInRegistersAsTheOldTablesDescribedThem)
{
    // The source mixes matrices in both storage orders, arrays, a scalar and three register sets.
    // Each constant except `unused` is read in main, because reading is what gets a constant
    // listed.
    const char* source = R"(
float4x4 kv_Matrices[5];
float3 unused;
row_major float3x4 rows;
float3x4 columns;
float scale;
float3 list[6];
int count;
bool flags[2];
float4 main(float4 p : POSITION) : POSITION
{
    float4 r = mul(kv_Matrices[4], p) * scale + float4(mul(rows, p), 0) + float4(mul(columns, p), 0);
    r.xyz += list[5];
    if (flags[1]) r.x += count;
    return r;
}
)";
    GfxCompileOutput out;
    ASSERT_TRUE(Compile(GFX_SHADER_VERTEX, source, out)) << out.messages << out.unsupported;
    EXPECT_EQ(out.messages, "");
    // Being unused also costs no registers: `rows` starts at 20, directly after the matrices,
    // although `unused` is declared between them.
    EXPECT_EQ(Named(out.code, "unused"), nullptr) << "constants the code does not use are not listed";

    struct Expected
    {
        const char* name;
        GfxRegisterSet set;
        uint32_t index, count, cls, type, rows, columns, elements, bytes;
    };
    // Float registers follow declaration order: five matrices of four registers fill 0 to 19,
    // `rows` needs three (one per row) and `columns` four (one per column), so `scale` lands on
    // 27. Integers and booleans each count from 0 in their own set. Bytes measure the packed
    // values, not the registers: `list` is 6 * 3 * 4 = 72 although its six registers span 96.
    const Expected table[] = {
        {"kv_Matrices", GFX_REGISTER_FLOAT4, 0, 20, GFX_CLASS_MATRIX_COLUMNS, GFX_TYPE_FLOAT, 4, 4, 5, 320},
        {"rows", GFX_REGISTER_FLOAT4, 20, 3, GFX_CLASS_MATRIX_ROWS, GFX_TYPE_FLOAT, 3, 4, 1, 48},
        {"columns", GFX_REGISTER_FLOAT4, 23, 4, GFX_CLASS_MATRIX_COLUMNS, GFX_TYPE_FLOAT, 3, 4, 1, 48},
        {"scale", GFX_REGISTER_FLOAT4, 27, 1, GFX_CLASS_SCALAR, GFX_TYPE_FLOAT, 1, 1, 1, 4},
        {"list", GFX_REGISTER_FLOAT4, 28, 6, GFX_CLASS_VECTOR, GFX_TYPE_FLOAT, 1, 3, 6, 72},
        {"count", GFX_REGISTER_INT4, 0, 1, GFX_CLASS_SCALAR, GFX_TYPE_INT, 1, 1, 1, 4},
        {"flags", GFX_REGISTER_BOOL, 0, 2, GFX_CLASS_SCALAR, GFX_TYPE_BOOL, 1, 1, 2, 8},
    };
    // A fatal check, since the loop indexes both lists by the same position. It also rules out
    // extra constants beyond those in the table.
    ASSERT_EQ(out.code.constants.size(), std::size(table));
    for (size_t i = 0; i < std::size(table); ++i) {
        const GfxShaderConstant& c = out.code.constants[i];
        const Expected& e = table[i];
        // Adds the constant's name to each failure below, which would otherwise show only the two
        // differing numbers.
        SCOPED_TRACE(e.name);
        EXPECT_EQ(c.name, e.name);
        EXPECT_EQ(c.registerSet, e.set);
        EXPECT_EQ(c.registerIndex, e.index);
        EXPECT_EQ(c.registerCount, e.count);
        EXPECT_EQ(c.parameterClass, e.cls);
        EXPECT_EQ(c.parameterType, e.type);
        EXPECT_EQ(c.rows, e.rows);
        EXPECT_EQ(c.columns, e.columns);
        EXPECT_EQ(c.elements, e.elements);
        EXPECT_EQ(c.bytes, e.bytes);
    }
}

TEST(ShaderCompiler, SamplersKeepTheirNamedRegistersAndTheRestTakeTheLowestFree)
{
    // `first` is declared before `named` but may not take s0, which is bound explicitly further
    // down. The named registers therefore have to be set aside before the free ones are given out.
    const char* source = R"(
sampler2D first;
sampler2D named : register(s0);
sampler second;
sampler2D third : register(s3);
float4 main(float2 uv : TEXCOORD0) : COLOR0
{
    return tex2D(first, uv) + tex2D(named, uv) + tex2D(second, uv) + tex2D(third, uv);
}
)";
    GfxCompileOutput out;
    ASSERT_TRUE(Compile(GFX_SHADER_PIXEL, source, out)) << out.messages << out.unsupported;
    const struct
    {
        const char* name;
        // With 0 and 3 reserved, the unnamed samplers take 1 and 2 in the order of their
        // declaration.
        uint32_t reg;
    } expected[] = {{"named", 0}, {"third", 3}, {"first", 1}, {"second", 2}};
    for (const auto& e : expected) {
        const GfxShaderConstant* c = Named(out.code, e.name);
        // Stops the test here because the pointer is dereferenced in the next checks.
        ASSERT_NE(c, nullptr) << e.name;
        EXPECT_EQ(c->registerSet, GFX_REGISTER_SAMPLER);
        EXPECT_EQ(c->registerIndex, e.reg) << e.name;
        EXPECT_EQ(c->parameterClass, GFX_CLASS_OBJECT);
        EXPECT_EQ(c->parameterType, GFX_TYPE_SAMPLER2D);
    }
}

TEST(ShaderCompiler, EveryWordOfTheCompilerComesBack)
{
    // A warning alone: the source compiles, and the warning is reported.
    GfxCompileOutput out;
    // The register is bound for one named profile only, which is enough to draw a warning while
    // the code remains valid.
    EXPECT_TRUE(Compile(GFX_SHADER_VERTEX,
                        "float4 offset : register(vs_3_0, c3);\n"
                        "float4 main(float4 p : POSITION) : POSITION { return p + offset; }\n",
                        out));
    EXPECT_NE(out.messages.find("WARNING"), std::string::npos) << out.messages;

    // An error: no code, the error's text.
    EXPECT_FALSE(Compile(GFX_SHADER_PIXEL, "float4 main() : COLOR0 { return undeclared; }\n", out));
    EXPECT_NE(out.messages.find("undeclared"), std::string::npos) << out.messages;
    // `out` still served the successful compilation above, so this also shows that a failed one
    // leaves no earlier code behind.
    EXPECT_TRUE(out.code.glsl.empty());

    // No entry point.
    EXPECT_FALSE(Compile(GFX_SHADER_PIXEL, "float4 other() : COLOR0 { return 0; }\n", out));
    EXPECT_NE(out.messages, "");
}

TEST(ShaderCompiler, FormsThisDeviceCannotRunFailWithoutAMessage)
{
    // Three forms that are proper HLSL but have no counterpart here: a cube sampler, a uniform of
    // a structure type, and a vertex input whose semantic has no attribute.
    const struct
    {
        GfxShaderStage stage;
        const char* source;
    } cases[] = {
        {GFX_SHADER_PIXEL, "samplerCUBE env;\n"
                           "float4 main(float3 d : TEXCOORD0) : COLOR0 { return texCUBE(env, d); }\n"},
        {GFX_SHADER_PIXEL, "struct Light { float4 colour; float4 at; };\nLight light;\n"
                           "float4 main() : COLOR0 { return light.colour; }\n"},
        {GFX_SHADER_VERTEX, "float4 main(float4 p : POSITION, float4 f : FOG) : POSITION { return p * f; }\n"},
    };
    for (const auto& c : cases) {
        GfxCompileOutput out;
        EXPECT_FALSE(Compile(c.stage, c.source, out)) << c.source;
        // The two texts are kept apart: `messages` is for what the compiler says about the source,
        // `unsupported` for the reason this device gives up. A form refused by the device must
        // fill only the second.
        EXPECT_EQ(out.messages, "") << c.source;
        EXPECT_NE(out.unsupported, "") << c.source;
    }
}

TEST(ShaderCompiler, VertexInputsTakeTheAttributeOfTheirSemantic)
{
    // The eight texture coordinates occupy 3 to 10 (3 + 7 = 10), so the second colour comes after
    // them at 11 rather than beside the first at 2. A usage or index without a place gives -1.
    EXPECT_EQ(Gfx_AttributeLocation(GFX_DECLUSAGE_POSITION, 0), 0);
    EXPECT_EQ(Gfx_AttributeLocation(GFX_DECLUSAGE_NORMAL, 0), 1);
    EXPECT_EQ(Gfx_AttributeLocation(GFX_DECLUSAGE_COLOR, 0), 2);
    EXPECT_EQ(Gfx_AttributeLocation(GFX_DECLUSAGE_TEXCOORD, 0), 3);
    EXPECT_EQ(Gfx_AttributeLocation(GFX_DECLUSAGE_TEXCOORD, 7), 10);
    EXPECT_EQ(Gfx_AttributeLocation(GFX_DECLUSAGE_COLOR, 1), 11);
    EXPECT_EQ(Gfx_AttributeLocation(GFX_DECLUSAGE_TEXCOORD, 8), -1);
    EXPECT_EQ(Gfx_AttributeLocation(GFX_DECLUSAGE_PSIZE, 0), -1);
}

//----------------------------------------------------------------------------
// Shaders on the device

class ShaderDeviceTest : public DeviceTest
{
protected:
    // Compiles and creates one shader, treating even a warning as a failure. The checks are
    // non-fatal because a fatal one cannot be used in a function that returns a value; after a
    // failure the result may be null, which Use tests for.
    GfxShaderRef Make(GfxShaderStage stage, const char* source)
    {
        GfxCompileOutput out;
        EXPECT_TRUE(Compile(stage, source, out)) << out.messages << out.unsupported;
        EXPECT_EQ(out.messages, "");
        GfxShaderRef shader;
        std::string log;
        EXPECT_EQ(device->CreateShader(out.code, shader, &log), GFX_OK) << log << out.code.glsl;
        return shader;
    }

    // Both stages made current, the vertex shader's `proj` at c0-c3.
    void Use(const char* pixelSource, const char* vertexSource = PASS_VERTEX)
    {
        vertex = Make(GFX_SHADER_VERTEX, vertexSource);
        pixel = Make(GFX_SHADER_PIXEL, pixelSource);
        // A fatal check leaves only this function, not the test that called it, so a test
        // continues after a failed Use with whatever state was set before.
        ASSERT_TRUE(vertex && pixel);
        std::string log;
        // Linking is tried before the pair is made current, so a mismatch is reported with its log
        // here instead of surfacing at the first draw.
        ASSERT_EQ(device->ValidateShaders(vertex, pixel, &log), GFX_OK) << log;
        device->SetVertexShader(vertex);
        device->SetPixelShader(pixel);
        float projection[16];
        RoomProjection(width, height, projection);
        // The last argument counts registers of four floats, so 4 covers all sixteen values. A
        // vertex shader given to Use must have `proj` as its first used constant, or the matrix
        // lands on something else.
        ASSERT_EQ(device->SetShaderConstantF(GFX_SHADER_VERTEX, 0, projection, 4), GFX_OK);
    }

    void SetPixelFloat(uint32_t reg, float r, float g, float b, float a)
    {
        const float value[4] = {r, g, b, a};
        ASSERT_EQ(device->SetShaderConstantF(GFX_SHADER_PIXEL, reg, value, 1), GFX_OK);
    }

    // The pair made by the latest Use. Another call replaces both, so a test that needs an earlier
    // shader again has to keep its own reference.
    GfxShaderRef vertex, pixel;
};

TEST_F(ShaderDeviceTest, AShaderTintsByAConstantWrittenToItsRegister)
{
    Use(R"(
float4 tint;
float4 main(float4 col : COLOR0) : COLOR0 { return col * tint; }
)");
    device->Clear(GFX_CLEAR_TARGET, BLACK, 1.0f, 0);
    // On white vertices the tint is the result itself: 0.5 of 255 is 127.5, which is stored as
    // 0x80, giving 0xFF00FF80.
    SetPixelFloat(0, 0.0f, 1.0f, 0.5f, 1.0f);
    FillRect(0, 0, 16, 16, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(8, 8), 0xFF00FF80);
    // A new value reaches the next draw.
    SetPixelFloat(0, 1.0f, 0.0f, 0.0f, 1.0f);
    FillRect(16, 0, 32, 16, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(24, 8), RED);
    // The first rectangle keeps its colour, so the new constant did not reach back to a draw
    // already issued.
    EXPECT_EQ(Pixel(8, 8), 0xFF00FF80);

    // Without one of the two the fixed-function shader draws again.
    device->SetPixelShader(nullptr);
    FillRect(0, 16, 16, 32, BLUE);
    EXPECT_EQ(Pixel(8, 24), BLUE);
}

TEST_F(ShaderDeviceTest, PixelCentresLieWhereTheFixedFunctionShaderPutsThem)
{
    Use("float4 main(float4 col : COLOR0) : COLOR0 { return col; }\n");
    device->Clear(GFX_CLEAR_TARGET, BLACK, 1.0f, 0);
    // The engine's filled rectangle (0, 0)-(10, 10): vertices at 0 and 11.
    FillRect(0, 0, 11, 11, RED);
    // Direct3D 9 places pixel centres at whole numbers. The projection moves the edges 0 and 11 to
    // -0.5 and 10.5, so the centres 0 to 10 are covered, eleven each way.
    const auto pixels = ReadAll(device->GetBackBuffer().get());
    int count = 0, right = 0, bottom = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (pixels[static_cast<size_t>(y * width + x)] == RED) {
                ++count;
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
        }
    }
    // The three results together fix the shape: 121 red pixels, none beyond column 10 or row 10,
    // can only be the full block from (0, 0) to (10, 10).
    EXPECT_EQ(count, 11 * 11);
    EXPECT_EQ(right, 10);
    EXPECT_EQ(bottom, 10);
}

TEST_F(ShaderDeviceTest, MatrixRegistersHoldColumnsUnlessTheMatrixIsRowMajor)
{
    // Register 4 holds (0, 1, 0, 0). Stored a column per register, that is
    // column 0, so row 1 of the matrix reads (1, 0, 0, 0); stored a row per
    // register, row 0 reads (0, 1, 0, 0).
    const char* columns = R"(
float4x4 m : register(c0);
float4 v;
float4 main() : COLOR0 { return float4(mul(v, m).xyz, 1); }
)";
    // No register is named here, yet the matrix takes c0 to c3 and `v` takes c4, the same places
    // as in the other source, so one upload serves both.
    const char* rows = R"(
row_major float4x4 m;
float4 v;
float4 main() : COLOR0 { return float4(mul(v, m).xyz, 1); }
)";
    // Uploaded from c0 on, so the single 1 is the second component of the first register and the
    // other three registers are zero.
    const float reg[4][4] = {{0, 1, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    // `mul(v, m)` with a unit vector picks out one row of the matrix. By columns the 1 sits in row
    // 1, column 0, so (0, 1, 0, 0) yields red; by rows it sits in row 0, column 1, so (1, 0, 0, 0)
    // yields green. The other two vectors pick a zero row and give black.
    const struct
    {
        const char* source;
        float v[4];
        uint32_t expected;
    } cases[] = {
        {columns, {0, 1, 0, 0}, RED},
        {columns, {1, 0, 0, 0}, BLACK},
        {rows, {1, 0, 0, 0}, GREEN},
        {rows, {0, 1, 0, 0}, BLACK},
    };
    int x = 0;
    for (const auto& c : cases) {
        Use(c.source);
        ASSERT_EQ(device->SetShaderConstantF(GFX_SHADER_PIXEL, 0, &reg[0][0], 4), GFX_OK);
        SetPixelFloat(4, c.v[0], c.v[1], c.v[2], c.v[3]);
        // Each case draws its own 4 x 4 square beside the previous one, so no result can be left
        // over from an earlier case.
        FillRect(static_cast<float>(x), 0, static_cast<float>(x + 4), 4, 0xFFFFFFFF);
        EXPECT_EQ(Pixel(x + 1, 1), c.expected) << c.source << " v.x " << c.v[0];
        x += 4;
    }
}

TEST_F(ShaderDeviceTest, IntegerAndBooleanConstantsReadTheirOwnRegisterFiles)
{
    Use(R"(
int level;
bool useRed;
float4 main() : COLOR0 { return useRed ? float4(level / 4.0, 0, 0, 1) : float4(0, 0, 1, 1); }
)");
    // An integer register has four components, so a scalar is passed as four values with the rest
    // zero. A boolean register is a single value, which is why one int is enough below.
    const int32_t level[4] = {2, 0, 0, 0};
    ASSERT_EQ(device->SetShaderConstantI(GFX_SHADER_PIXEL, 0, level, 1), GFX_OK);
    const int32_t off = 0, on = 1;
    ASSERT_EQ(device->SetShaderConstantB(GFX_SHADER_PIXEL, 0, &off, 1), GFX_OK);
    FillRect(0, 0, 8, 8, 0xFFFFFFFF);
    // `level` is already 2 here, so blue shows that the boolean alone chose the branch. Once it is
    // on, 2 / 4.0 = 0.5 gives a red of 0x80.
    EXPECT_EQ(Pixel(2, 2), BLUE);
    ASSERT_EQ(device->SetShaderConstantB(GFX_SHADER_PIXEL, 0, &on, 1), GFX_OK);
    FillRect(8, 0, 16, 8, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(10, 2), 0xFF800000);
}

TEST_F(ShaderDeviceTest, RegistersKeepTheirValuesWhenShadersChange)
{
    const char* pixelSource = "float4 tint;\nfloat4 main() : COLOR0 { return tint; }\n";
    Use(pixelSource);
    SetPixelFloat(0, 0.0f, 0.0f, 1.0f, 1.0f);
    FillRect(0, 0, 8, 8, 0xFFFFFFFF);
    // Kept before the next Use overwrites the member, so that this shader can be made current
    // again later.
    GfxShaderRef first = pixel;
    // Another shader laid over the same register sees the same value.
    Use("float4 colour;\nfloat4 main() : COLOR0 { return colour; }\n");
    FillRect(8, 0, 16, 8, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(10, 2), BLUE);
    SetPixelFloat(0, 0.0f, 1.0f, 0.0f, 1.0f);
    // Green was written while the other shader was current. The first one now draws with it and
    // not with its former blue, so the values belong to the device's registers and not to a
    // shader.
    device->SetPixelShader(first);
    FillRect(16, 0, 24, 8, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(18, 2), GREEN);
    EXPECT_EQ(Pixel(2, 2), BLUE);

    // Registers outside the file are refused, and nothing is written.
    const float values[8] = {9, 9, 9, 9, 9, 9, 9, 9};
    // The first of the two registers exists and the second does not. The call has to be refused as
    // a whole, not cut down to the part that fits.
    EXPECT_EQ(device->SetShaderConstantF(GFX_SHADER_PIXEL, GFX_PIXEL_FLOAT_REGISTERS - 1, values, 2),
              GFX_ERR_INVALID_CALL);
    float back[4] = {};
    ASSERT_EQ(device->GetShaderConstantF(GFX_SHADER_PIXEL, GFX_PIXEL_FLOAT_REGISTERS - 1, back, 1), GFX_OK);
    // This test never wrote the last register before, so any 9 here would mean a partial write.
    EXPECT_EQ(back[0], 0.0f);
    const int32_t ints[4] = {1, 2, 3, 4};
    // The index equals the size of the file, one past its last register. The boolean call below
    // starts inside its file and runs over the end.
    EXPECT_EQ(device->SetShaderConstantI(GFX_SHADER_VERTEX, GFX_INT_REGISTERS, ints, 1), GFX_ERR_INVALID_CALL);
    EXPECT_EQ(device->SetShaderConstantB(GFX_SHADER_VERTEX, GFX_BOOL_REGISTERS - 1, ints, 2), GFX_ERR_INVALID_CALL);
}

TEST_F(ShaderDeviceTest, SamplersReadTheStageOfTheirRegister)
{
    GfxTextureRef red, green;
    ASSERT_EQ(device->CreateTexture(1, 1, GFX_FMT_A8R8G8B8, false, red), GFX_OK);
    ASSERT_EQ(device->CreateTexture(1, 1, GFX_FMT_A8R8G8B8, false, green), GFX_OK);
    ASSERT_EQ(device->UpdateTexture(red.get(), {0, 0, 1, 1}, &RED, 4), GFX_OK);
    ASSERT_EQ(device->UpdateTexture(green.get(), {0, 0, 1, 1}, &GREEN, 4), GFX_OK);
    // Stage 0 holds a different colour on purpose: a sampler that ignored its register and read
    // the first stage would draw red.
    device->SetTexture(0, red);
    device->SetTexture(2, green);
    Use(R"(
sampler2D base : register(s2);
float4 main(float2 uv : TEXCOORD0) : COLOR0 { return tex2D(base, uv); }
)");
    TexturedQuad(0, 0, 8, 8, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(4, 4), GREEN);
}

TEST_F(ShaderDeviceTest, ValuesPassBetweenTheStagesBySemanticWhateverTheirSizes)
{
    // The vertex shader writes its outputs through parameters (the position
    // included) and a two-component colour; the pixel shader reads four.
    const char* vertexSource = R"(
float4x4 proj;
void main(float4 pos : POSITION, float4 col : COLOR0, out float4 oPos : POSITION, out float2 oCol : COLOR0)
{
    oPos = mul(proj, pos);
    oCol = col.gb;
}
)";
    // The stages declare COLOR0 with two and four components. The compiler has to reconcile that,
    // since GLSL itself refuses to link outputs and inputs of different types, as the next test
    // shows.
    Use("float4 main(float4 col : COLOR0) : COLOR0 { return col; }\n", vertexSource);
    FillRect(0, 0, 8, 8, 0xFF00FF00);
    // (g, b) = (1, 0) arrive as (1, 0, 0, 1).
    EXPECT_EQ(Pixel(4, 4), RED);
}

TEST_F(ShaderDeviceTest, APairThatDoesNotLinkIsReportedAndDrawsNothing)
{
    // Hand-made code whose stages disagree on a value's type.
    GfxShaderCode vertexCode{GFX_SHADER_VERTEX,
                             "#version 330\nlayout(location = 0) in vec4 p;\nout vec4 v;\n"
                             "void main() { gl_Position = p; v = p; }\n",
                             {}};
    GfxShaderCode pixelCode{GFX_SHADER_PIXEL,
                            "#version 330\nin vec2 v;\nlayout(location = 0) out vec4 c;\n"
                            "void main() { c = vec4(v, 0.0, 1.0); }\n",
                            {}};
    GfxShaderRef vs, ps;
    // Each stage is valid by itself, so both creations succeed. The disagreement over `v` only
    // shows when the two are linked.
    ASSERT_EQ(device->CreateShader(vertexCode, vs), GFX_OK);
    ASSERT_EQ(device->CreateShader(pixelCode, ps), GFX_OK);
    std::string log;
    EXPECT_EQ(device->ValidateShaders(vs, ps, &log), GFX_ERR_INVALID_CALL);
    EXPECT_NE(log, "");
    // Setting the pair reports nothing; the draw call is where the error comes back. The clear
    // gives the target a known colour, so the black pixel at the end shows that nothing was drawn.
    device->SetVertexShader(vs);
    device->SetPixelShader(ps);
    device->Clear(GFX_CLEAR_TARGET, BLACK, 1.0f, 0);
    const VertexPosColour v[3] = {{0, 0, 0, RED}, {8, 0, 0, RED}, {0, 8, 0, RED}};
    device->SetFVF(GFX_FVF_POS_COLOUR);
    EXPECT_EQ(device->DrawPrimitiveUP(GFX_PT_TRIANGLELIST, 1, v, sizeof(VertexPosColour)), GFX_ERR_INVALID_CALL);
    EXPECT_EQ(Pixel(1, 1), BLACK);

    // Code that does not compile makes no shader.
    GfxShaderCode broken{GFX_SHADER_PIXEL, "#version 330\nvoid main() { nonsense; }\n", {}};
    GfxShaderRef none;
    EXPECT_EQ(device->CreateShader(broken, none, &log), GFX_ERR_INVALID_CALL);
    EXPECT_FALSE(none);
    EXPECT_NE(log, "");
}

TEST_F(ShaderDeviceTest, ScreenPositionAndTheAlphaTestWorkAsOnTheOldDevice)
{
    // Dividing by 255 makes each colour byte equal to the pixel's coordinate, so (5, 7) reads back
    // as 0x05 and 0x07. Alpha is 0 left of column 4 and 1 from there on.
    Use(R"(
float4 main(float2 at : VPOS) : COLOR0 { return float4(at.x / 255.0, at.y / 255.0, 0, at.x >= 4 ? 1.0 : 0.0); }
)");
    device->Clear(GFX_CLEAR_TARGET, BLACK, 1.0f, 0);
    FillRect(0, 0, 8, 8, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(5, 7), 0xFF050700u);
    // With the alpha test still off, a pixel of alpha 0 is written like any other, its zero alpha
    // included.
    EXPECT_EQ(Pixel(2, 7), 0x00020700u);
    // From here a pixel passes only if its alpha is above 0x80: 255 passes and 0 fails.
    device->SetRenderState(GFX_RS_ALPHATESTENABLE, 1);
    device->SetRenderState(GFX_RS_ALPHAFUNC, GFX_CMP_GREATER);
    device->SetRenderState(GFX_RS_ALPHAREF, 0x80);
    // Clears away the first rectangle, which covered the same pixels. Otherwise a rejected pixel
    // would show the earlier draw instead of black.
    device->Clear(GFX_CLEAR_TARGET, BLACK, 1.0f, 0);
    FillRect(0, 0, 8, 8, 0xFFFFFFFF);
    EXPECT_EQ(Pixel(3, 2), BLACK) << "alpha 0 fails the test";
    EXPECT_EQ(Pixel(6, 3), 0xFF060300u);
}

} // namespace
