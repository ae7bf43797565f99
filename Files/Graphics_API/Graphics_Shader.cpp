// The shader table, compilation, the shader chosen for drawing and the
// uniform setters.
#include "Files/Graphics_API/Graphics_Shader.h"

#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Error.h"
#include "Files/GameData/GameData_Container.h"
#include "Files/GameData/GameData_Reader.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Graphics_API/Shader_State.h"
#include "Files/Graphics_API/Transform_State.h"
#include "Platform/TextEscape.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Turns the shader records of a loaded game into compiled device shaders and feeds them their
// constants while drawing. Loading walks the chunk, reads each used record into an entry, adds it
// to the table and then compiles it, so a shader that fails keeps its id and carries its error
// text. A successful compile merges the constants of both stages into one array, and the handles
// given out are positions in that array. Choosing a shader only marks it pending; applying it
// flushes queued drawing, makes it current, binds it and uploads the built-ins. The setters write
// to the current shader, so it must be applied before they can reach it.
ShaderState Shader;

namespace {

// The shader table; a shader's id is its index.
std::vector<std::unique_ptr<CShader>> g_shaders;

// The error text of a compile that failed without a word from the compiler.
constexpr char COMPILE_FAILED[] = "D3DXCompile failed - result\n";
// Stored by Shader_Load when CompileShader fails without leaving an error text, which happens when
// the vertex or fragment source is null or empty.
constexpr char INVALID_SHADER[] = "Invalid shader";

// Names of the built-in uniforms, in the order of the built-in slots.
const char* const BUILTIN_NAMES[SHADER_KV_COUNT] = {
    "kv_BaseTexture",   "kv_Matrices",      "kv_Lights_Direction", "kv_Lights_PosRange",
    "kv_Lights_Colour", "kv_AmbientColour", "kv_LightingEnabled",
};

// Words of a record (offsets from its start).
constexpr size_t WORD_NAME = 0;
constexpr size_t WORD_TYPE = 4;
// Eight text offsets of four bytes each run from 8 to 39, which is why the attribute count sits at
// 40.
constexpr size_t WORD_SOURCES = 8;
constexpr size_t WORD_ATTRIBUTES = 40;
// Bit 31 of the type word tells ReadRecord that a versioned block follows the attribute names; it
// is masked off before the type is stored.
constexpr uint32_t EXTENDED_LAYOUT = 0x80000000u;

// Reports a compile error of a shader as a fatal error worded for shaders,
// then puts the error context back as it was.
void ReportShaderError(const CShader& shader, bool fragment, const char* text)
{
    // The whole context is copied, so the restore below also undoes any other change made to it
    // while the error is reported.
    const ErrorEventContext saved = ScriptError.ErrorContext;
    ScriptError.ErrorContext.eventType = ERROR_EVENT_SHADER;
    ScriptError.ErrorContext.shaderName = shader.name;
    ScriptError.ErrorContext.shaderFragment = fragment;
    ReportError(text, true);
    ScriptError.ErrorContext = saved;
}

// Reads one record at `entry`; null when any of it (its texts and blocks
// included) does not lie inside the data.
std::unique_ptr<CShader> ReadRecord(const GameDataView& data, uint32_t entry)
{
    // Reads that go wrong are remembered by the reader, so the fields can be read in a row and
    // judged once at the end.
    GameDataReader record = GameDataReader::Record(data, entry);
    auto shader = std::make_unique<CShader>();
    shader->name = record.String(WORD_NAME);
    const uint32_t typeWord = record.U32(WORD_TYPE);
    shader->type = static_cast<int32_t>(typeWord & ~EXTENDED_LAYOUT);
    // Even slots hold vertex sources and odd slots fragment sources, so the pair of target 2 is
    // slots 4 and 5, at offsets 24 and 28.
    for (int32_t i = 0; i < SHADER_TARGET_COUNT * 2; ++i)
        shader->sources[i] = record.String(WORD_SOURCES + 4 * static_cast<size_t>(i));
    const uint32_t attributes = record.List(WORD_ATTRIBUTES);
    shader->attributeCount = static_cast<int32_t>(attributes);
    // The loop stops at the first failed read, so a damaged count does not keep adding names.
    for (uint32_t i = 0; i < attributes && !record.Failed(); ++i)
        shader->attributeNames.push_back(record.String(WORD_ATTRIBUTES + 4 + 4 * static_cast<size_t>(i)));
    if ((typeWord & EXTENDED_LAYOUT) != 0) {
        // The block starts right behind the names, so its place depends on their count. With 3
        // attributes it is 40 + 4 + 12 = 56: the version is at 56, the four offset and size pairs
        // fill 60 to 91, and the extra data offsets are at 92 and 100.
        const size_t at = WORD_ATTRIBUTES + 4 + 4 * static_cast<size_t>(attributes);
        const uint32_t version = record.U32(at);
        if (version >= 1) {
            for (int32_t i = 0; i < SHADER_TARGET_COUNT; ++i) {
                const uint32_t offset = record.U32(at + 4 + 8 * static_cast<size_t>(i));
                const uint32_t size = record.U32(at + 8 + 8 * static_cast<size_t>(i));
                // Offset zero means the target has no precompiled block: the pointer stays null
                // and the record is still good.
                if (offset != 0) {
                    shader->precompiled[i] = data.At(offset, size);
                    if (shader->precompiled[i] == nullptr)
                        record.Fail();
                }
                shader->precompiledSizes[i] = size;
            }
        }
        if (version >= 2) {
            for (int32_t i = 0; i < 2; ++i) {
                const uint32_t offset = record.U32(at + 36 + 8 * static_cast<size_t>(i));
                if (offset != 0) {
                    // The record states no size for these blocks, so a length of zero is asked for
                    // and nothing in the shader tells how long they are.
                    shader->extraData[i] = data.At(offset, 0);
                    if (shader->extraData[i] == nullptr)
                        record.Fail();
                }
            }
        }
    }
    // Covers the reads above as well as the blocks that were failed by hand; a half-read shader is
    // dropped here and never reaches the table.
    if (record.Failed())
        return nullptr;
    return shader;
}

// One stage through the compiler and onto the device. False with the
// compiler's (or device's) messages in `messages`, or with no messages
// when it failed without a word.
bool CompileStage(const CShader& shader, GfxShaderStage stage, const char* source, GfxShaderRef& object,
                  std::vector<GfxShaderConstant>& constants, std::string& messages)
{
    CGfxDevice* device = GR_Device();
    // CompileShader passes the same string for both stages, and an empty one is its sign for a
    // failure without a message, so old text must not linger.
    messages.clear();
    // The compile targets the device's shader model: without a device
    // there is none.
    if (device == nullptr)
        return false;
    GfxCompileOutput output;
    const bool compiled = Gfx_CompileShader(stage, source, std::strlen(source), output);
    // Any word from the compiler fails the stage, a warning as much as an
    // error.
    if (!output.messages.empty()) {
        messages = output.messages;
        return false;
    }
    if (!compiled) {
        // The reason goes to the console only. With messages left empty, CompileShader stores
        // COMPILE_FAILED as the error text.
        DebugConsole->Output("Shader \"%s\" cannot run here: %s\n",
                             Text_Escape(shader.name != nullptr ? shader.name : "").c_str(),
                             output.unsupported.c_str());
        return false;
    }
    std::string log;
    if (Gfx_Failed(device->CreateShader(output.code, object, &log))) {
        messages = log;
        return false;
    }
    // Taken over only once the device has accepted the shader, so a failed stage leaves the
    // caller's list untouched.
    constants = std::move(output.code.constants);
    return true;
}

// The current shader's constant of a handle, null when there is none.
const ShaderConstant* CurrentConstant(int32_t handle)
{
    // A shader whose compile failed can still be current, since it stays in the table and can be
    // chosen; it has no compiled part, and the setters then answer false.
    if (Shader.CurrentShader == nullptr || !Shader.CurrentShader->compiled)
        return nullptr;
    const auto& constants = Shader.CurrentShader->compiled->constants;
    if (handle < 0 || static_cast<size_t>(handle) >= constants.size())
        return nullptr;
    return &constants[static_cast<size_t>(handle)];
}

// Vertex and pixel registers are numbered separately in Direct3D 9, so a register index means
// nothing without its stage.
GfxShaderStage StageOf(const ShaderConstant& constant)
{
    return constant.vertexStage != 0 ? GFX_SHADER_VERTEX : GFX_SHADER_PIXEL;
}

// Writes whole registers of a constant's stage from its first register.
void WriteRegisters(const ShaderConstant& constant, const float* registers, uint32_t count)
{
    if (CGfxDevice* device = GR_Device(); device != nullptr && count > 0)
        device->SetShaderConstantF(StageOf(constant), constant.registerIndex, registers, count);
}

// The integer twin writes the separate integer registers. Overloading on the pointer type lets
// WriteSpread serve both kinds of value.
void WriteRegisters(const ShaderConstant& constant, const int32_t* registers, uint32_t count)
{
    if (CGfxDevice* device = GR_Device(); device != nullptr && count > 0)
        device->SetShaderConstantI(StageOf(constant), constant.registerIndex, registers, count);
}

// A real truncated toward zero; values that do not fit give the nearest end.
int32_t Truncated(double value)
{
    // NaN would pass through the clamp, and converting it to an integer is undefined. Otherwise
    // -2.7 gives -2 and 1e10 gives 2147483647.
    if (std::isnan(value))
        return 0;
    return static_cast<int32_t>(std::clamp(value, -2147483648.0, 2147483647.0));
}

// Values spread over a constant's registers (the array setters): a row of
// `columns` values per register, padded with zeros; square blocks turned
// over for shaders of type 1. At most the constant's registers are written.
template <typename T> void WriteSpread(const ShaderConstant& c, int32_t count, const T* values)
{
    const auto n = static_cast<uint32_t>(std::max(count, 0));
    // Rows of four values already have the layout of registers, so they go out without a copy: 32
    // floats are 8 registers, or fewer if the constant has fewer.
    if (c.columns == 4 && c.rows == 1 && n % 4 == 0) {
        WriteRegisters(c, values, std::min(n / 4, c.registerCount));
        return;
    }
    // Zero would be divided by below, and more than four columns would run over into the next
    // register's values.
    const uint32_t perElement = c.columns * c.rows;
    if (perElement == 0 || c.columns > 4)
        return;
    // Rounded up, so a partial last element is still sent, padded with zeros. Seven values for a
    // constant of 3 columns and 1 row make 3 elements, laid out as (v0 v1 v2 0), (v3 v4 v5 0), (v6
    // 0 0 0).
    const uint32_t elements = (n + perElement - 1) / perElement;
    const uint64_t spread = static_cast<uint64_t>(elements) * c.rows;
    const auto registers = static_cast<uint32_t>(std::min<uint64_t>(spread, c.registerCount));
    // Only whole elements up to the last register written are laid out.
    const uint32_t filled = ((registers + c.rows - 1) / c.rows) * c.rows;
    // Turning a block over needs all its rows, even those that are not sent. A 3x3 constant with
    // only 2 registers gets 3 rows here, because the third value of its first register comes from
    // the third row; the last call then writes 2.
    std::vector<T> scratch(static_cast<size_t>(filled) * 4, T{});
    uint32_t next = 0;
    for (uint32_t reg = 0; reg < filled; ++reg)
        for (uint32_t column = 0; column < c.columns; ++column, ++next)
            scratch[static_cast<size_t>(reg) * 4 + column] = next < n ? values[next] : T{};
    if (c.rows > 1 && c.rows == c.columns && Shader.CurrentShader->type == 1) {
        // Swaps the values above the diagonal with those below it, block by block. For 2x2, the
        // values 1 2 3 4 lie as (1 2 0 0), (3 4 0 0) and become (1 3 0 0), (2 4 0 0).
        for (uint32_t base = 0; base + c.rows <= filled; base += c.rows)
            for (uint32_t i = 0; i < c.rows; ++i)
                for (uint32_t j = i + 1; j < c.rows; ++j)
                    std::swap(scratch[(base + i) * 4 + j], scratch[(base + j) * 4 + i]);
    }
    WriteRegisters(c, scratch.data(), registers);
}

} // namespace

//----------------------------------------------------------------------------
// The table

bool Shader_Load(const GameDataView& data, uint32_t offset, uint32_t length)
{
    Code_Constant_SetAssetFind(ASSET_SHADER, Shader_Find);
    // The old table goes before the new chunk is checked, so a load that fails leaves no earlier
    // shaders, only the records added up to that point.
    Shader_Clear();
    GameDataReader chunk(data, offset, length);
    const uint32_t count = chunk.List(0);
    if (chunk.Failed())
        return GameData_Fail("the shader chunk's count does not fit it");
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t entry = chunk.U32(4 + 4 * static_cast<size_t>(i));
        // An empty slot adds nothing: the ids of later shaders close up.
        if (entry == 0)
            continue;
        std::unique_ptr<CShader> record = ReadRecord(data, entry);
        if (!record)
            return GameData_Fail("shader record %u does not lie inside the data", i);
        // Added before compiling, so a broken shader still takes its id and those after it do not
        // shift. Entries A, 0, B give A id 0 and B id 1, whether or not A compiles.
        CShader* shader = Shader_Add(std::move(record));
        // A failed compile does not fail the load; the error stays with the shader and
        // Shader_BindToDevice reports it when the shader is used.
        if (!CompileShader(shader) && !shader->errorText) {
            DebugConsole->Output("Invalid shader (is it marked as incompatible type for this target?) \"%s\":\n",
                                 Text_Escape(shader->name != nullptr ? shader->name : "").c_str());
            shader->errorText = INVALID_SHADER;
        }
    }
    return true;
}

CShader* Shader_Add(std::unique_ptr<CShader> shader)
{
    shader->index = static_cast<int32_t>(g_shaders.size());
    g_shaders.push_back(std::move(shader));
    // The table holds owning pointers, so this address stays valid while the table grows, until
    // Shader_Clear deletes the shader.
    return g_shaders.back().get();
}

void Shader_Clear()
{
    // Nothing may draw with a shader that is gone.
    if (Shader.CurrentShader != nullptr || Shader.PendingShader != nullptr) {
        // Flushed first, while the queued drawing can still use the old shader, which is alive and
        // bound until the next line.
        GraphicsFlush();
        Shader_BindToDevice(nullptr);
        Render.BaseTextureStage = 0;
    }
    // Both pointers refer to objects owned by the table, so they are dropped before it is emptied.
    Shader.PendingShader = nullptr;
    Shader.CurrentShader = nullptr;
    Shader.ShaderDirty = 0;
    g_shaders.clear();
}

void Shader_Reset()
{
    // Must come before the state is replaced: Shader_Clear looks at the current and pending
    // pointers to decide whether to flush and unbind. The assignment then also puts the light
    // arrays back to their defaults.
    Shader_Clear();
    Shader = ShaderState{};
}

int32_t Shader_Count()
{
    return static_cast<int32_t>(g_shaders.size());
}

CShader* Shader_Get(int32_t id)
{
    if (id < 0 || id >= Shader_Count())
        return nullptr;
    return g_shaders[static_cast<size_t>(id)].get();
}

int Shader_Find(const char* name)
{
    if (name == nullptr)
        return -1;
    // Shaders without a name are passed over, and of two with the same name the one with the lower
    // id is found.
    for (const auto& shader : g_shaders)
        if (shader->name != nullptr && std::strcmp(shader->name, name) == 0)
            return shader->index;
    return -1;
}

//----------------------------------------------------------------------------
// Compiling and looking up

bool CompileShader(CShader* shader)
{
    const char* vertexText = shader->VertexSource();
    const char* fragmentText = shader->FragmentSource();
    // Nothing is compiled and no error text is set here; Shader_Load fills in its own text for
    // this case.
    if (vertexText == nullptr || fragmentText == nullptr || vertexText[0] == '\0' || fragmentText[0] == '\0')
        return false;
    const char* name = shader->name != nullptr ? shader->name : "";
    // Built aside and handed to the shader only after both stages and their pairing have passed,
    // so a failure never leaves it with a single stage.
    auto compiled = std::make_unique<CompiledShader>();
    std::string messages;

    if (!CompileStage(*shader, GFX_SHADER_VERTEX, vertexText, compiled->vertexShader, compiled->vertexConstants,
                      messages)) {
        shader->errorInFragment = 0;
        if (messages.empty()) {
            shader->errorText = COMPILE_FAILED;
            return false;
        }
        DebugConsole->Output("Error in vertex shader \"%s\":\n\n %s\n", Text_Escape(name).c_str(),
                             Text_Escape(messages, TEXT_MULTI_LINE).c_str());
        // Unlike a fragment error, a vertex error is not reported as fatal here; it is kept and
        // reported when the shader is bound.
        shader->errorText = messages;
        return false;
    }

    // From here on a failure counts as the fragment stage's, including a mismatch between two
    // stages that each compiled on their own.
    bool fragment = CompileStage(*shader, GFX_SHADER_PIXEL, fragmentText, compiled->pixelShader,
                                 compiled->pixelConstants, messages);
    // Values pass between the stages by semantic: a pixel shader reading
    // one the vertex shader does not write fails here.
    if (fragment &&
        Gfx_Failed(GR_Device()->ValidateShaders(compiled->vertexShader, compiled->pixelShader, &messages))) {
        fragment = false;
    }
    if (!fragment) {
        shader->errorInFragment = 1;
        if (messages.empty()) {
            shader->errorText = COMPILE_FAILED;
            return false;
        }
        DebugConsole->Output("Error in fragment shader \"%s\"\n\n %s\n", Text_Escape(name).c_str(),
                             Text_Escape(messages, TEXT_MULTI_LINE).c_str());
        ReportShaderError(*shader, true, messages.c_str());
        shader->errorText = messages;
        return false;
    }
    // Must be in place before the next call, which reads the shader's compiled part and does
    // nothing without one.
    shader->compiled = std::move(compiled);
    BuildUniformTable(shader);
    return true;
}

void BuildUniformTable(CShader* shader)
{
    CompiledShader* compiled = shader->compiled.get();
    if (compiled == nullptr)
        return;
    // Emptied first, so building the table again does not append a second set of constants.
    compiled->constants.clear();
    const std::vector<GfxShaderConstant>* tables[2] = {&compiled->vertexConstants, &compiled->pixelConstants};
    for (int32_t stage = 0; stage < 2; ++stage) {
        // Restarts for each stage, so it is not the handle scripts use. With 3 vertex and 2 pixel
        // constants, the first pixel constant has handle 0 here but is found at index 3 of the
        // merged array.
        int32_t handle = 0;
        for (const GfxShaderConstant& from : *tables[stage]) {
            ShaderConstant& c = compiled->constants.emplace_back();
            c.name = from.name;
            c.handle = handle++;
            c.vertexStage = stage == 0 ? 1 : 0;
            c.registerIndex = from.registerIndex;
            c.registerCount = from.registerCount;
            c.parameterClass = from.parameterClass;
            c.parameterType = from.parameterType;
            c.bytes = from.bytes;
            c.columns = from.columns;
            c.rows = from.rows;
            c.columnsTimesRows = from.columns * from.rows;
            c.elements = from.elements;
        }
    }
    // Holds a register, used as a texture stage, while the other slots hold indices into the
    // merged array. A built-in the shader lacks becomes -1, which the setters reject, so uploads
    // need no test of their own.
    shader->builtins[SHADER_KV_BASE_TEXTURE] = Shader_GetSamplerIndex(shader, BUILTIN_NAMES[SHADER_KV_BASE_TEXTURE]);
    for (int32_t slot = SHADER_KV_MATRICES; slot < SHADER_KV_COUNT; ++slot)
        shader->builtins[slot] = Shader_GetUniform(shader, BUILTIN_NAMES[slot]);
}

namespace {

// The entry of a name: "_" + name first, then the name itself.
const ShaderConstant* FindConstant(const CShader* shader, const char* name)
{
    if (shader == nullptr || !shader->compiled || name == nullptr)
        return nullptr;
    const auto& constants = shader->compiled->constants;
    // NOTE: the probe is built to its full length: a name of any length
    // is looked up as it is.
    const std::string prefixed = std::string("_") + name;
    // The whole array is searched for the prefixed name before the plain one is tried, so a pixel
    // constant "_tint" wins over a vertex constant "tint". A name present in both stages gives the
    // vertex entry, and setting it writes only that stage.
    for (const std::string& probe : {prefixed, std::string(name)})
        for (const ShaderConstant& constant : constants)
            if (constant.name == probe)
                return &constant;
    return nullptr;
}

} // namespace

int32_t Shader_GetUniform(const CShader* shader, const char* name)
{
    const ShaderConstant* constant = FindConstant(shader, name);
    if (constant == nullptr)
        return -1;
    // The position in the merged array is the handle; the constant's own handle field counts
    // within its stage only.
    return static_cast<int32_t>(constant - shader->compiled->constants.data());
}

int32_t Shader_GetSamplerIndex(const CShader* shader, const char* name)
{
    const ShaderConstant* constant = FindConstant(shader, name);
    return constant != nullptr ? static_cast<int32_t>(constant->registerIndex) : -1;
}

//----------------------------------------------------------------------------
// Choosing

void Shader_SetPending(CShader* shader)
{
    if (shader == Shader.PendingShader)
        return;
    Shader.PendingShader = shader;
    // Going back to the current shader before the change is applied clears the mark again: with A
    // current, choosing B sets it to 1 and choosing A sets it to 0.
    Shader.ShaderDirty = Shader.PendingShader != Shader.CurrentShader ? 1 : 0;
}

void Shader_ApplyPending()
{
    // Queued drawing belongs to the old shader, so it has to go out before the current shader and
    // the device change.
    GraphicsFlush();
    Shader.CurrentShader = Shader.PendingShader;
    Shader.ShaderDirty = 0;
    Shader_BindToDevice(Shader.CurrentShader);
    if (Shader.CurrentShader == nullptr) {
        Render.BaseTextureStage = 0;
        return;
    }
    const int32_t* kv = Shader.CurrentShader->builtins;
    // The uploads work through the setters, which look at the current shader, so they must follow
    // its assignment above. For a shader that did not compile they write nothing.
    Shader_UploadMatrices();
    Render.BaseTextureStage = kv[SHADER_KV_BASE_TEXTURE];

    const ShaderLightArraysRecord& lights = Shader.ShaderLightArrays;
    float ambient[4];
    // Unpacks the colour from its lowest byte up: 0x00FF8000 gives 0, about 0.502, 1 and 0.
    for (int32_t i = 0; i < 4; ++i)
        ambient[i] = static_cast<float>(((lights.ambientColour >> (8 * i)) & 0xFF) / 255.0);
    Shader_SetUniformFArray(kv[SHADER_KV_AMBIENT_COLOUR], 4, ambient);
    // The 32 values are eight lights of four. A shader that declares fewer registers receives only
    // as many as it has.
    Shader_SetUniformFArray(kv[SHADER_KV_LIGHTS_DIRECTION], 32, &lights.direction[0][0]);
    float colours[8][4];
    // Scaling by the enabled value turns a light with 0 black while it keeps its slot, so the
    // three light arrays stay in step.
    for (int32_t light = 0; light < 8; ++light)
        for (int32_t i = 0; i < 4; ++i)
            colours[light][i] = lights.colour[light][i] * lights.enabled[light];
    Shader_SetUniformFArray(kv[SHADER_KV_LIGHTS_COLOUR], 32, &colours[0][0]);
    Shader_SetUniformFArray(kv[SHADER_KV_LIGHTS_POS_RANGE], 32, &lights.positionRange[0][0]);
    const double lighting = Render.Render3DSettings.lightingWish ? 1.0 : 0.0;
    Shader_SetUniformB(kv[SHADER_KV_LIGHTING_ENABLED], 1, &lighting);
}

void Shader_BindToDevice(CShader* shader)
{
    CGfxDevice* device = GR_Device();
    if (shader == nullptr) {
        if (device != nullptr) {
            device->SetVertexShader(nullptr);
            device->SetPixelShader(nullptr);
        }
        return;
    }
    // Checked before the device is touched, so the shaders bound earlier stay in place. The error
    // is reported again at each attempt to bind.
    if (shader->errorText) {
        ReportShaderError(*shader, shader->errorInFragment != 0, shader->errorText->c_str());
        return;
    }
    if (device != nullptr && shader->compiled) {
        device->SetVertexShader(shader->compiled->vertexShader);
        device->SetPixelShader(shader->compiled->pixelShader);
    }
}

void Shader_UploadMatrices()
{
    // The built-in index is read from the current shader below, before any setter could check for
    // a missing one.
    if (Shader.CurrentShader == nullptr)
        return;
    float matrices[MATRIX_SLOT_COUNT * 16];
    // Gathers the matrices into one unbroken run of floats, 16 per slot, so that a single call can
    // send them all.
    for (int32_t slot = 0; slot < MATRIX_SLOT_COUNT; ++slot)
        std::memcpy(matrices + 16 * slot, Transform.TransformMatrices[slot].m,
                    sizeof(Transform.TransformMatrices[slot].m));
    Shader_SetUniformMatrix(Shader.CurrentShader->builtins[SHADER_KV_MATRICES], MATRIX_SLOT_COUNT, matrices);
}

//----------------------------------------------------------------------------
// Uniform setters

bool Shader_SetUniformF(int32_t handle, int32_t count, const double* values)
{
    const ShaderConstant* c = CurrentConstant(handle);
    if (c == nullptr)
        return false;
    // Starts as zeros, and one whole register is written whatever the count: 2 values give (a b 0
    // 0), a count of 0 or less gives four zeros, and values past the fourth are ignored.
    float reg[4] = {};
    for (int32_t i = 0; i < std::clamp(count, 0, 4); ++i)
        reg[i] = static_cast<float>(values[i]);
    WriteRegisters(*c, reg, 1);
    return true;
}

bool Shader_SetUniformI(int32_t handle, int32_t count, const double* values)
{
    const ShaderConstant* c = CurrentConstant(handle);
    if (c == nullptr)
        return false;
    int32_t reg[4] = {};
    // Each value is cut toward zero and held to the 32-bit range, so 1.9 is sent as 1.
    for (int32_t i = 0; i < std::clamp(count, 0, 4); ++i)
        reg[i] = Truncated(values[i]);
    WriteRegisters(*c, reg, 1);
    return true;
}

bool Shader_SetUniformB(int32_t handle, int32_t count, const double* values)
{
    const ShaderConstant* c = CurrentConstant(handle);
    if (c == nullptr)
        return false;
    // A boolean register holds one value: the first.
    const int32_t value = count >= 1 ? Truncated(values[0]) : 0;
    // The register is the constant's first one, and a count below 1 sends 0, which is false.
    if (CGfxDevice* device = GR_Device())
        device->SetShaderConstantB(StageOf(*c), c->registerIndex, &value, 1);
    return true;
}

bool Shader_SetUniformFArray(int32_t handle, int32_t count, const float* values)
{
    const ShaderConstant* c = CurrentConstant(handle);
    if (c == nullptr)
        return false;
    WriteSpread(*c, count, values);
    return true;
}

bool Shader_SetUniformIArray(int32_t handle, int32_t count, const int32_t* values)
{
    const ShaderConstant* c = CurrentConstant(handle);
    if (c == nullptr)
        return false;
    // The values stay integers throughout, so padding and the turning of square blocks work as for
    // floats but end in the integer registers.
    WriteSpread(*c, count, values);
    return true;
}

bool Shader_SetUniformMatrix(int32_t handle, int32_t count, const float* matrices)
{
    const ShaderConstant* c = CurrentConstant(handle);
    if (c == nullptr)
        return false;
    const auto n = static_cast<uint32_t>(std::max(count, 0));
    // For type 1 a 4x4 constant gets each matrix turned over in a copy, leaving the caller's
    // untouched: the value at index 12 (row 3, column 0) moves to index 3. Constants of another
    // shape, and other types, are sent in the order given.
    if (c->rows == 4 && c->columns == 4 && Shader.CurrentShader->type == 1) {
        std::vector<float> turned(static_cast<size_t>(n) * 16);
        for (uint32_t m = 0; m < n; ++m)
            for (uint32_t row = 0; row < 4; ++row)
                for (uint32_t column = 0; column < 4; ++column)
                    turned[m * 16 + column * 4 + row] = matrices[m * 16 + row * 4 + column];
        WriteRegisters(*c, turned.data(), n * 4);
        return true;
    }
    WriteRegisters(*c, matrices, n * 4);
    return true;
}
