// The shader compiler of the graphics device. Games bring shaders written
// for the Direct3D 9 device (HLSL of that era, entry point "main"); the
// compiler turns one stage of such a source into GLSL 3.30 for this device
// and describes its constants as that device's constant tables did: each
// constant in registers of its register file, with its class, type and
// shape.
//
// The road: glslang's HLSL front end, in its DX9-compatible mode, makes
// SPIR-V; SPIRV-Cross reflects the SPIR-V and writes it out as GLSL. The
// GLSL is then wrapped so that it behaves as the old device's shaders did:
// - constants live in register files of the device (float4, int4 and bool
//   registers per stage) and reach the GLSL uniforms from there, so a value
//   written at a register is seen by every constant laid over it;
// - samplers read the texture of the stage their sampler register names;
// - vertex inputs take their attribute location from their semantic
//   (Gfx_AttributeLocation), and values pass between the stages by
//   semantic, whatever their declared sizes;
// - pixel centres lie on whole coordinates (the device's half-pixel shift),
//   VPOS and VFACE read as they did, and the alpha test still applies to
//   the pixel shader's colour.
//
// Constants are laid out as the old compiler did: only the constants the
// code uses are listed, in declaration order, each float constant starting
// at the next free register (a matrix takes a register per column, or per
// row when it is declared row_major; an array a register per element).
// Samplers keep the register their declaration names (": register(sN)");
// the others take the lowest free registers in declaration order.
//
// Forms this road does not take (the caller reports them as a shader that
// did not compile, with the reason in `unsupported`): constants that are
// structures, nested arrays or 64-bit; integer matrices; samplers other
// than 2D ones and arrays of samplers; constant buffers; vertex inputs
// whose semantic has no attribute slot; pixel outputs other than colours
// and depth. Whatever glslang reports, a warning included, comes back in
// `messages`.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

/// The two stages of a shader.
enum GfxShaderStage : int32_t
{
    GFX_SHADER_VERTEX = 0,
    GFX_SHADER_PIXEL = 1,
};

/// Register files of a stage (the constant tables' register-set numbers).
enum GfxRegisterSet : uint32_t
{
    GFX_REGISTER_BOOL = 0,
    GFX_REGISTER_INT4 = 1,
    GFX_REGISTER_FLOAT4 = 2,
    GFX_REGISTER_SAMPLER = 3,
};

/// Registers in each file. Vertex and pixel stages have their own files.
constexpr uint32_t GFX_VERTEX_FLOAT_REGISTERS = 256;
constexpr uint32_t GFX_PIXEL_FLOAT_REGISTERS = 224;
constexpr uint32_t GFX_INT_REGISTERS = 16;
constexpr uint32_t GFX_BOOL_REGISTERS = 16;
constexpr uint32_t GFX_VERTEX_SAMPLER_REGISTERS = 4;
constexpr uint32_t GFX_PIXEL_SAMPLER_REGISTERS = 16;

/// Parameter classes of constants.
enum : uint32_t
{
    GFX_CLASS_SCALAR = 0,
    GFX_CLASS_VECTOR = 1,
    GFX_CLASS_MATRIX_ROWS = 2,    // a matrix stored a row per register
    GFX_CLASS_MATRIX_COLUMNS = 3, // a matrix stored a column per register
    GFX_CLASS_OBJECT = 4,         // a sampler
};

/// Parameter types of constants.
enum : uint32_t
{
    GFX_TYPE_BOOL = 1,
    GFX_TYPE_INT = 2,
    GFX_TYPE_FLOAT = 3,
    GFX_TYPE_SAMPLER2D = 12,
};

/// One top-level constant of a compiled stage.
struct GfxShaderConstant
{
    std::string name; // as the source declares it
    GfxRegisterSet registerSet = GFX_REGISTER_FLOAT4;
    uint32_t registerIndex = 0;
    uint32_t registerCount = 0;
    uint32_t parameterClass = GFX_CLASS_SCALAR;
    uint32_t parameterType = GFX_TYPE_FLOAT;
    uint32_t rows = 1;    // of the declared type (1 for scalars and vectors)
    uint32_t columns = 1; // components of a vector, columns of a matrix
    uint32_t elements = 1;
    uint32_t bytes = 0;

    // How the device feeds the constant from its registers.
    std::string glslName; // the GLSL uniform
};

/// A compiled stage: its GLSL and its constants (declaration order).
struct GfxShaderCode
{
    GfxShaderStage stage = GFX_SHADER_VERTEX;
    std::string glsl;
    std::vector<GfxShaderConstant> constants;
};

/// What a compile gives back.
struct GfxCompileOutput
{
    GfxShaderCode code;
    std::string messages;    // everything the compiler said (errors and warnings)
    std::string unsupported; // why a source that compiled cannot run here
};

/// Compiles `length` bytes of HLSL for a stage, entry point "main". True
/// when it compiled and can run here; the caller decides what messages
/// that came with a success mean.
bool Gfx_CompileShader(GfxShaderStage stage, const char* source, size_t length, GfxCompileOutput& output);

/// Vertex element usages (the vertex declaration numbering).
enum GfxDeclUsage : int32_t
{
    GFX_DECLUSAGE_POSITION = 0,
    GFX_DECLUSAGE_BLENDWEIGHT = 1,
    GFX_DECLUSAGE_BLENDINDICES = 2,
    GFX_DECLUSAGE_NORMAL = 3,
    GFX_DECLUSAGE_PSIZE = 4,
    GFX_DECLUSAGE_TEXCOORD = 5,
    GFX_DECLUSAGE_TANGENT = 6,
    GFX_DECLUSAGE_BINORMAL = 7,
    GFX_DECLUSAGE_TESSFACTOR = 8,
    GFX_DECLUSAGE_POSITIONT = 9,
    GFX_DECLUSAGE_COLOR = 10,
    GFX_DECLUSAGE_FOG = 11,
    GFX_DECLUSAGE_DEPTH = 12,
    GFX_DECLUSAGE_SAMPLE = 13,
};

/// The vertex attribute location that feeds a shader input of a usage and
/// usage index: position 0, normal 1, colour 2 and texture coordinate 3
/// (the device's own vertex layouts use the same four), texture
/// coordinates 1-7 at 4-10, colour 1 at 11, blend weights 12, blend
/// indices 13, tangent 14, binormal 15; -1 for any other.
int32_t Gfx_AttributeLocation(GfxDeclUsage usage, int32_t index);
