// Shaders a game brings in its data: the shader table read from the SHDR
// chunk, their compilation on the device with the table of their constants,
// the shader chosen for drawing and the built-in uniforms it receives, and
// the uniform setters behind the shader_* built-ins.
//
// Each shader record holds four pairs of sources, one per shading target;
// this renderer compiles the third pair (HLSL of the Direct3D 9 era, entry
// point "main", see Gfx_ShaderCompiler.h). A compiled shader's constants
// form one array, the vertex stage's first: a uniform handle, as scripts
// see it, is an index into that array, and a sampler index is a sampler's
// register, which is the texture stage it reads.
#pragma once

#include "Files/Graphics_API/Shader_State.h"
#include "Host/Graphics/Gfx_Device.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class GameDataView;

/// One top-level constant of a compiled stage.
struct ShaderConstant
{
    std::string name;
    int32_t handle = 0;      // its index in its stage's constant table
    uint8_t vertexStage = 0; // 1 for the vertex stage, 0 for the fragment stage
    uint32_t registerIndex = 0;
    uint32_t registerCount = 0;
    uint32_t parameterClass = 0; // GFX_CLASS_*
    uint32_t parameterType = 0;  // GFX_TYPE_*
    uint32_t bytes = 0;
    uint32_t columns = 0;
    uint32_t rows = 0;
    uint32_t columnsTimesRows = 0;
    uint32_t elements = 1;
};

/// The device side of a compiled shader: its two shader objects with their
/// constant tables, and the constants of both stages.
struct CompiledShader
{
    GfxShaderRef vertexShader;
    std::vector<GfxShaderConstant> vertexConstants;
    GfxShaderRef pixelShader;
    std::vector<GfxShaderConstant> pixelConstants;
    std::vector<ShaderConstant> constants; // vertex stage first
};

/// Slots of a shader's built-in indices.
enum : int32_t
{
    SHADER_KV_BASE_TEXTURE = 0, // a sampler register
    SHADER_KV_MATRICES,         // the rest are uniform handles
    SHADER_KV_LIGHTS_DIRECTION,
    SHADER_KV_LIGHTS_POS_RANGE,
    SHADER_KV_LIGHTS_COLOUR,
    SHADER_KV_AMBIENT_COLOUR,
    SHADER_KV_LIGHTING_ENABLED,
    SHADER_KV_COUNT,
};

/// Source pairs of a record, one per shading target; this renderer
/// compiles SHADER_COMPILED_TARGET.
constexpr int32_t SHADER_TARGET_COUNT = 4;
constexpr int32_t SHADER_COMPILED_TARGET = 2;

/// One shader of the game data. Texts are borrowed from the game data.
struct CShader
{
    int32_t index = -1;
    const char* name = nullptr;
    int32_t type = 0; // the record's type word without bit 31; 1 transposes square matrices
    const char* sources[SHADER_TARGET_COUNT * 2] = {}; // (vertex, fragment) per target
    const uint8_t* precompiled[SHADER_TARGET_COUNT] = {};
    const uint8_t* extraData[2] = {};
    uint32_t precompiledSizes[SHADER_TARGET_COUNT] = {};
    std::optional<std::string> errorText; // none when it compiled
    uint8_t errorInFragment = 0;
    int32_t attributeCount = 0;
    std::vector<const char*> attributeNames;
    std::unique_ptr<CompiledShader> compiled;
    int32_t builtins[SHADER_KV_COUNT] = {-1, -1, -1, -1, -1, -1, -1};

    const char* VertexSource() const { return sources[SHADER_COMPILED_TARGET * 2]; }
    const char* FragmentSource() const { return sources[SHADER_COMPILED_TARGET * 2 + 1]; }
};

// The selection and the light arrays are the shader state's (Shader_State.h).

//----------------------------------------------------------------------------
// The table

/// Reads the SHDR chunk: every shader of an earlier load goes (and the
/// selection with it), then each record is added and compiled. False only
/// for a chunk whose counts or offsets do not lie inside the data.
bool Shader_Load(const GameDataView& data, uint32_t offset, uint32_t length);
/// Appends a shader to the table, setting its index; answers it.
CShader* Shader_Add(std::unique_ptr<CShader> shader);
/// Deletes every shader and chooses none (nothing is drawn with them after).
void Shader_Clear();
/// Number of shaders.
int32_t Shader_Count();
/// The shader of an id, null outside the table.
CShader* Shader_Get(int32_t id);
/// The id of the first shader named so (exact, case-sensitive), -1 when none.
int Shader_Find(const char* name);

//----------------------------------------------------------------------------
// Compiling and looking up

/// Compiles the third source pair on the device; true when both stages
/// compiled. A failure keeps its error text and stage in the shader; a
/// message from the fragment stage is reported as a fatal error at once.
bool CompileShader(CShader* shader);
/// Fills the constants of a compiled shader and its built-in indices.
void BuildUniformTable(CShader* shader);
/// The uniform handle of a name ("_" + name is tried first), -1 when the
/// shader has none or did not compile.
int32_t Shader_GetUniform(const CShader* shader, const char* name);
/// The sampler register of a name, found the same way; -1 when none.
int32_t Shader_GetSamplerIndex(const CShader* shader, const char* name);

//----------------------------------------------------------------------------
// Choosing

/// Chooses the shader for the next drawing (null: none).
void Shader_SetPending(CShader* shader);
/// Makes the pending shader current: draws what was queued with the old
/// one, binds the new one and sends it the built-in uniforms.
void Shader_ApplyPending();
/// Sets the device's shaders (none for null). A shader that did not compile
/// reports its error as a fatal error and leaves the device as it was.
void Shader_BindToDevice(CShader* shader);
/// Sends the transform's five matrices to the current shader's kv_Matrices
/// (nothing without a current shader).
void Shader_UploadMatrices();

//----------------------------------------------------------------------------
// Uniform setters: each acts on the current shader and answers false when
// there is none, it did not compile or the handle is outside its constants.

/// 1 to 4 values fill one register, the rest 0.
bool Shader_SetUniformF(int32_t handle, int32_t count, const double* values);
bool Shader_SetUniformI(int32_t handle, int32_t count, const double* values);
bool Shader_SetUniformB(int32_t handle, int32_t count, const double* values);
/// `count` values spread over the constant's registers.
bool Shader_SetUniformFArray(int32_t handle, int32_t count, const float* values);
bool Shader_SetUniformIArray(int32_t handle, int32_t count, const int32_t* values);
/// `count` row-major 4x4 matrices, four registers each.
bool Shader_SetUniformMatrix(int32_t handle, int32_t count, const float* matrices);
