// The shader built-ins and the texture built-ins registered with them.
#include "Files/Function/Function_Shader.h"

#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_LooseArgs.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Device.h"
#include "Files/Graphics_API/Graphics_Shader.h"
#include "Files/Graphics_API/Graphics_Texture.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/Shader_State.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Files/Graphics_API/Transform_State.h"

#include <vector>

namespace {

constexpr char ILLEGAL_TYPE[] = "Illegal argument type";
constexpr char ILLEGAL_HANDLE[] = "Illegal shader handle";
constexpr char ILLEGAL_ARRAY_COUNT[] = "Illegal array count";

bool IsReal(int argc, const ScriptValue* args, int index)
{
    return ArgIsKind(argc, args, index, VALUE_REAL);
}

// The shader a real argument names; reports and answers null for an id
// outside the table.
CShader* ShaderArg(const ScriptValue* args, int index)
{
    // The lookup decides whether the id is valid; callers have checked that the argument is a real
    // before they come here.
    CShader* shader = Shader_Get(TruncateToInt32(args[index].real));
    if (shader == nullptr)
        ReportError(ILLEGAL_HANDLE, false);
    return shader;
}

// What the setters do before they write: draw what was queued with the
// old values, and make a chosen shader current.
void FlushAndApply()
{
    // The flush has to come first: draws still in the queue were issued under the old shader and
    // uniform values, and would otherwise be drawn with the new ones.
    GraphicsFlush();
    if (Shader.ShaderDirty != 0)
        Shader_ApplyPending();
}

// The first row of an array argument; null (after "Illegal array count")
// when it is empty.
const ArrayRow* FirstRow(const ScriptValue& arg)
{
    const ScriptArray* array = arg.arr;
    // The tests run from the outside in, so rows[0] is not touched until the array and its row
    // table are known to exist. Further rows are ignored.
    if (array == nullptr || array->rowCount < 1 || array->rows == nullptr || array->rows[0].length < 1) {
        ReportError(ILLEGAL_ARRAY_COUNT, false);
        return nullptr;
    }
    // This points into the script's own array, so it is good just as long as that array is left
    // unchanged. A row returned here has at least one element.
    return &array->rows[0];
}

double ElementReal(const ArrayRow& row, int32_t i)
{
    // Element kinds are not checked by the array setters; the conversion is left to LooseReal,
    // which also gets the row length along with the index.
    return LooseReal(row.length, row.elements, i);
}

// Name lookups: shader_get_uniform and shader_get_sampler_index.
void LookUp(ScriptValue* result, int argc, ScriptValue* args, const char* countError,
            int32_t (*find)(const CShader*, const char*))
{
    *result = MakeReal(-1.0);
    // The result is already -1 here, so each refusal below can simply return. The two built-ins
    // differ just in the error text and the find function they pass in.
    if (argc != 2) {
        ReportError(countError, false);
        return;
    }
    if (!IsReal(argc, args, 0) || args[1].kind != VALUE_STRING) {
        ReportError(ILLEGAL_TYPE, false);
        return;
    }
    // A bad id has been reported by ShaderArg by this point and leaves the -1 in place.
    if (const CShader* shader = ShaderArg(args, 0))
        *result = MakeReal(find(shader, args[1].str));
}

// shader_set_uniform_i and shader_set_uniform_f: a handle and 1 to 4 values.
void SetValues(ScriptValue* result, int argc, ScriptValue* args, const char* countError,
               bool (*set)(int32_t, int32_t, const double*))
{
    *result = MakeReal(-1.0);
    // One handle plus one to four values makes two to five arguments. The upper limit also keeps
    // the copy below inside values[4].
    if (argc < 2 || argc > 5) {
        ReportError(countError, false);
        return;
    }
    // Every argument is checked before anything is flushed or set, so one bad value leaves the
    // queue and the uniform as they were.
    for (int i = 0; i < argc; ++i) {
        if (!IsReal(argc, args, i)) {
            ReportError(ILLEGAL_TYPE, false);
            return;
        }
    }
    FlushAndApply();
    // The handle is args[0], so values start at args[1]. With four arguments, slots 0 to 2 are
    // filled, slot 3 stays 0 and the count passed is 3. The setter's answer is dropped: the script
    // gets -1 on success too.
    double values[4] = {};
    for (int i = 1; i < argc; ++i)
        values[i - 1] = args[i].real;
    set(TruncateToInt32(args[0].real), argc - 1, values);
}

// The array setters' common checks; the array's first row, or null.
const ArrayRow* ArrayArgs(int argc, const ScriptValue* args, const char* countError)
{
    // NOTE: a call with fewer arguments than the built-in takes is
    // refused before anything is read.
    if (argc < 2) {
        ReportError(countError, false);
        return nullptr;
    }
    // The argument count was checked above, so args[1] can be read here.
    if (!IsReal(argc, args, 0) || args[1].Kind() != VALUE_ARRAY) {
        ReportError(ILLEGAL_TYPE, false);
        return nullptr;
    }
    // The flush comes before the row is looked at, so a call with an empty array has already drawn
    // the queue when its error is reported.
    FlushAndApply();
    return FirstRow(args[1]);
}

// What a texture argument names (texture_set_stage and the texel sizes).
enum class TextureNamed
{
    TEXTURE,    // a texture in use (its record may be none)
    NOTHING,    // no texture
    DEAD_ENTRY, // a page entry whose texture is not in use
};

// Sorts a script value into one of the three cases and fills the record for TEXTURE alone; in the
// other two it stays null. A page entry is judged by whether its texture exists, a plain id by the
// valid flag and its sign.
TextureNamed ResolveTexture(ScriptHandle value, CTexture** record)
{
    *record = nullptr;
    const TextureRef ref = GR_Texture_Resolve(value);
    if (ref.entry != nullptr) {
        if (!GR_Texture_Exists(ref.id))
            return TextureNamed::DEAD_ENTRY;
    } else if (!ref.valid || ref.id < 0) {
        return TextureNamed::NOTHING;
    }
    *record = GR_Texture_GetRecord(ref.id);
    return TextureNamed::TEXTURE;
}

// 1 / the texture's width (or height) in texels; 1 for no texture.
void TexelSize(ScriptValue* result, int argc, ScriptValue* args, bool height)
{
    *result = MakeReal(1.0);
    // The 1 set above stands for a missing argument, no texture, a dead page entry and a texture
    // without a record, all without an error. A texture 256 texels wide gives 1 / 256 =
    // 0.00390625.
    if (argc < 1)
        return;
    CTexture* record = nullptr;
    if (ResolveTexture(ArgAsPointer(args, 0), &record) != TextureNamed::TEXTURE || record == nullptr)
        return;
    *result = MakeReal(1.0 / (height ? record->Height() : record->Width()));
}

} // namespace

void F_ShaderSet(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1.0);
    if (argc != 1) {
        ReportError("shader_set: Illegal argument count", false);
        return;
    }
    if (!IsReal(argc, args, 0)) {
        ReportError(ILLEGAL_TYPE, false);
        return;
    }
    const int32_t id = TruncateToInt32(args[0].real);
    // -1 means no shader and is tested before the table lookup, which would otherwise report it as
    // an illegal handle.
    if (id == -1) {
        Shader_SetPending(nullptr);
    } else if (CShader* shader = ShaderArg(args, 0)) {
        Shader_SetPending(shader);
    } else {
        // ShaderArg has reported the bad id; the pending shader is left as it was.
        return;
    }
    // The change is applied at once when the state is marked dirty, rather than waiting for the
    // next uniform setter to do it.
    if (Shader.ShaderDirty != 0)
        Shader_ApplyPending();
}

void F_ShaderReset(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue*)
{
    *result = MakeReal(-1.0);
    if (argc != 0) {
        ReportError("shader_set: Illegal argument count", false);
        return;
    }
    // What is queued gets drawn while the current shader is still in place, before the switch to
    // none.
    GraphicsFlush();
    Shader_SetPending(nullptr);
    if (Shader.ShaderDirty != 0)
        Shader_ApplyPending();
}

void F_ShaderGetUniform(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    LookUp(result, argc, args, "shader_get_uniform: Illegal argument count", Shader_GetUniform);
}

void F_ShaderGetSamplerIndex(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    LookUp(result, argc, args, "shader_get_sampler_index: Illegal argument count", Shader_GetSamplerIndex);
}

void F_ShaderSetUniformI(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetValues(result, argc, args, "shader_set_uniform_i: Illegal argument count", Shader_SetUniformI);
}

void F_ShaderSetUniformIArray(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1.0);
    const ArrayRow* row = ArrayArgs(argc, args, "shader_set_uniform_i_array: Illegal argument count");
    if (row == nullptr)
        return;
    // The script elements are turned into a packed int32 copy that lives until the end of this
    // call. ArrayArgs has ruled out an empty row, so the copy has at least one element.
    std::vector<int32_t> values(static_cast<size_t>(row->length));
    for (int32_t i = 0; i < row->length; ++i)
        values[static_cast<size_t>(i)] = TruncateToInt32(ElementReal(*row, i));
    // The count is the number of single elements in the row, not of vectors.
    Shader_SetUniformIArray(TruncateToInt32(args[0].real), row->length, values.data());
}

void F_ShaderSetUniformF(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    SetValues(result, argc, args, "shader_set_uniform_f: Illegal argument count", Shader_SetUniformF);
}

void F_ShaderSetUniformFArray(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1.0);
    const ArrayRow* row = ArrayArgs(argc, args, "shader_set_uniform_f_array: Illegal argument count");
    if (row == nullptr)
        return;
    // Same path as the integer array setter, but each element is narrowed from double to float.
    std::vector<float> values(static_cast<size_t>(row->length));
    for (int32_t i = 0; i < row->length; ++i)
        values[static_cast<size_t>(i)] = static_cast<float>(ElementReal(*row, i));
    Shader_SetUniformFArray(TruncateToInt32(args[0].real), row->length, values.data());
}

void F_ShaderSetUniformMatrix(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1.0);
    // The handle is the one argument read; the matrix comes from the current world transform, so
    // the script must set that before the call.
    if (!IsReal(argc, args, 0)) {
        ReportError(ILLEGAL_TYPE, false);
        return;
    }
    FlushAndApply();
    Shader_SetUniformMatrix(TruncateToInt32(args[0].real), 1, Transform.TransformMatrices[MATRIX_WORLD].m);
}

void F_ShaderSetUniformMatrixArray(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1.0);
    // ArrayArgs refuses too few arguments but lets extra ones through, so the exact count is
    // checked here first.
    if (argc != 2) {
        ReportError("shader_set_uniform_matrix: Illegal argument count", false);
        return;
    }
    const ArrayRow* row = ArrayArgs(argc, args, "shader_set_uniform_matrix: Illegal argument count");
    if (row == nullptr)
        return;
    // A matrix takes 16 elements. A shorter row gets the same error as an empty one.
    if (row->length < 16) {
        ReportError(ILLEGAL_ARRAY_COUNT, false);
        return;
    }
    // Rounds down to whole matrices and ignores the rest: a row of 35 gives 35 - 3 = 32 elements,
    // passed on as 2 matrices.
    const int32_t count = row->length - row->length % 16;
    std::vector<float> values(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        values[static_cast<size_t>(i)] = static_cast<float>(ElementReal(*row, i));
    Shader_SetUniformMatrix(TruncateToInt32(args[0].real), count / 16, values.data());
}

void F_ShaderIsCompiled(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(0.0);
    if (argc != 1) {
        ReportError("shader_set: Illegal argument count", false);
        return;
    }
    if (!IsReal(argc, args, 0)) {
        ReportError(ILLEGAL_TYPE, false);
        return;
    }
    // A shader counts as compiled when it carries no error text. An id outside the table is
    // reported and answers 0.
    if (const CShader* shader = ShaderArg(args, 0))
        *result = MakeReal(shader->errorText ? 0.0 : 1.0);
}

void F_ShadersAreSupported(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue*)
{
    *result = MakeReal(0.0);
    if (argc != 0) {
        ReportError("shaders_are_supported: Illegal argument count", false);
        return;
    }
    *result = MakeReal(GR_D3D_ShadersSupported() ? 1.0 : 0.0);
}

void F_TextureSetStage(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1.0);
    if (argc != 2) {
        ReportError("texture_set_stage: Illegal argument count", false);
        return;
    }
    // A texture may arrive as a number or as a pointer, so four kinds are accepted, while the
    // stage must be a real.
    const ValueKind textureKind = args[1].Kind();
    if (!IsReal(argc, args, 0) || (textureKind != VALUE_REAL && textureKind != VALUE_INT64 &&
                                   textureKind != VALUE_INT32 && textureKind != VALUE_PTR)) {
        ReportError(ILLEGAL_TYPE, false);
        return;
    }
    const double stage = args[0].real;
    // Written as a negated range test so that NaN, which fails both comparisons, is turned away
    // too. A stage out of range is ignored without an error.
    if (!(stage >= 0.0 && stage <= 8.0))
        return;
    // Queued draws must go out with the texture that was bound when they were issued.
    GraphicsFlush();
    CTexture* record = nullptr;
    switch (ResolveTexture(ArgAsPointer(args, 1), &record)) {
    case TextureNamed::TEXTURE:
    case TextureNamed::NOTHING:
        // For NOTHING the record is still null, so the stage is set to no texture. The stage loses
        // its fraction: 3.7 sets stage 3.
        GR_D3D_SetTexture(static_cast<int32_t>(stage), record);
        break;
    // The stage keeps the texture it had, although the queue has already been flushed.
    case TextureNamed::DEAD_ENTRY:
        break;
    }
}

void F_TextureGetTexelWidth(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    TexelSize(result, argc, args, false);
}

void F_TextureGetTexelHeight(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    TexelSize(result, argc, args, true);
}
