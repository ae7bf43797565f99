// The render switches, projections, matrices, frustum and world transform
// of the "3D.." group.
#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Error.h"
#include "Files/Function/Function_3D.h"
#include "Files/Function/Function_3DArgs.h"
#include "Files/Graphics/Graphics_Frustum.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_RenderState.h"
#include "Files/Graphics_API/Graphics_Transform.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Graphics_API/Texture_Table.h"

namespace {

// Element count of a script matrix.
constexpr int32_t MATRIX_ELEMENTS = 16;

// Tests the kind alone and converts nothing. It guards the direct reads of the real field below.
bool IsReal(const ScriptValue& value)
{
    return value.Kind() == VALUE_REAL;
}

// Makes the result a new one-row array of the values.
void SetRealArray(ScriptValue* result, const float* values, int32_t count)
{
    *result = MakeUndefined();
    // Writing to the undefined result through ArrayElementRef is what makes the array. The loop
    // runs from the last index down, so the first write, at 15 for a matrix, already reaches the
    // full length and the row need not grow step by step. A count of 0 would leave the result
    // undefined.
    for (int32_t i = count - 1; i >= 0; --i)
        *ArrayElementRef(result, i) = MakeReal(values[i]);
}

// The first row of a matrix argument when it holds exactly 16 elements.
const ArrayRow* MatrixRow(const ScriptValue& value)
{
    // A value of another kind becomes a null pointer here, so the test below covers both cases
    // with one check.
    const ScriptArray* array = value.Kind() == VALUE_ARRAY ? value.arr : nullptr;
    // The order matters: the row count must be known to be at least 1 before rows[0] is read. The
    // length must match exactly, so 15 or 17 elements are refused, while further rows are ignored.
    if (array == nullptr || array->rowCount < 1 || array->rows[0].length != MATRIX_ELEMENTS)
        return nullptr;
    // The pointer leads into the script's own array, so it must be used before that array can
    // change. The callers copy the row with ToMatrix at once. Reporting a null answer is left to
    // them.
    return &array->rows[0];
}

// The 16 elements of a checked row, read as numbers.
Matrix ToMatrix(const ArrayRow& row)
{
    Matrix matrix;
    // The row is treated as an argument list of 16, which lets LooseFloat read it: an element that
    // is not a number becomes 0. MatrixRow must have accepted the row first, since that is what
    // keeps the 16 reads inside it.
    for (int32_t i = 0; i < MATRIX_ELEMENTS; ++i)
        matrix.m[i] = LooseFloat(MATRIX_ELEMENTS, row.elements, i);
    return matrix;
}

// A matrix type argument checked: the slot, or -1 after a report.
int32_t MatrixType(const ScriptValue& value)
{
    // Each failure is reported here, so a caller just returns on a negative answer and must not
    // report again.
    if (!IsReal(value)) {
        ReportError(MATRIX_ERROR_TYPE, true);
        return -1;
    }
    // Truncation comes before the range check, so a fraction is dropped and not refused: 1.7 is
    // looked up as 1.
    const int32_t type = TruncateToInt32(value.real);
    // Both ends are valid slots. The callers take any negative number as failure, so the slot
    // constants must stay at 0 or above.
    if (type < MATRIX_VIEW || type > MATRIX_WORLD) {
        ReportError(MATRIX_ERROR_MATRIX_TYPE, true);
        return -1;
    }
    return type;
}

// True when the call has exactly `count` arguments, all reals; otherwise a
// fatal report of `countError` or "Illegal argument type".
bool AllReals(int argc, const ScriptValue* args, int count, const char* countError)
{
    // The count is checked first because the loop below reads args[0] to args[count - 1] without a
    // bound of its own.
    if (argc != count) {
        ReportError(countError, true);
        return false;
    }
    // Stops at the first argument that is not a real, so one bad call gives one report however
    // many arguments are wrong.
    for (int i = 0; i < count; ++i) {
        if (!IsReal(args[i])) {
            ReportError(MATRIX_ERROR_TYPE, true);
            return false;
        }
    }
    return true;
}

// Short form of LooseFloat for the long argument lists below. It checks nothing: a missing
// argument or one that is not a number reads as 0.
float F(int argc, const ScriptValue* args, int index)
{
    return LooseFloat(argc, args, index);
}

} // namespace

//----------------------------------------------------------------------------
// Render switches

void F_DrawEnableAlphaBlend(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(0.0);
    // The errors here are passed as non-fatal, unlike those of the matrix built-ins. The result is
    // set beforehand, so the script gets 0 after an error as well as on success.
    if (argc != 1) {
        ReportError(MATRIX_ERROR_COUNT, false);
        return;
    }
    if (!IsReal(args[0])) {
        ReportError(ALPHABLEND_ERROR_TYPE, false);
        return;
    }
    // The number is truncated and passed on whole, not turned into a flag: 0.7 gives 0, where
    // LooseFlag would give true, and -1 arrives as 4294967295.
    Render.RenderStateCache.SetRenderState(RENDER_ALPHABLENDENABLE,
                                           static_cast<uint32_t>(TruncateToInt32(args[0].real)));
}

void F_DrawTextureFlush(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    // The batch goes out first, because drawing still waiting in it may use the textures that the
    // next call flushes.
    GraphicsFlush();
    GR_Texture_FlushAll();
    *result = MakeReal(0.0);
}

void F_DrawFlush(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    GraphicsFlush();
    *result = MakeReal(0.0);
}

void F_D3DStart(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    // F_D3DStart and F_D3DEnd are one mode switch with opposite values. Each answers with the flag
    // that GR_3D_SetMode returns.
    SetFlagResult(result, GR_3D_SetMode(true));
}

void F_D3DEnd(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetFlagResult(result, GR_3D_SetMode(false));
}

void F_D3DSetPerspective(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_3D_SetPerspective(LooseFlag(argc, args, 0));
}

void F_D3DSetHidden(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_3D_SetHidden(LooseFlag(argc, args, 0));
}

void F_D3DSetDepth(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_3D_SetDepth(F(argc, args, 0));
}

void F_D3DSetLighting(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Read once and used twice, so the wish kept in the settings and the state passed to
    // GR_3D_SetLighting agree. Of the switches here, lighting is the one that also records the
    // request; a change to one of the two lines below needs the other.
    const bool on = LooseFlag(argc, args, 0);
    Render.Render3DSettings.lightingWish = on;
    GR_3D_SetLighting(on);
}

void F_D3DSetShading(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_3D_SetShading(LooseFlag(argc, args, 0));
}

void F_D3DSetFog(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The arguments are converted in three ways: the switch is true from 0.5 up, the colour goes
    // through Arg3DColour, and the last two are truncated, so 99.9 becomes 99.
    GR_3D_SetFog(LooseFlag(argc, args, 0), Arg3DColour(argc, args, 1), LooseTruncated(argc, args, 2),
                 LooseTruncated(argc, args, 3));
}

void F_D3DSetCulling(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_3D_SetCulling(LooseFlag(argc, args, 0));
}

void F_D3DSetZWriteEnable(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_3D_SetZWriteEnable(LooseFlag(argc, args, 0));
}

//----------------------------------------------------------------------------
// Projections

void F_D3DSetProjection(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The projection built-ins pass their numbers on in script order with no check of count or
    // kind. A short call is therefore not reported; its missing tail arrives as zeros.
    GR_3D_SetProjection(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4),
                        F(argc, args, 5), F(argc, args, 6), F(argc, args, 7), F(argc, args, 8));
}

void F_D3DSetProjectionExt(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Takes thirteen numbers, 0 to 12, against the nine of F_D3DSetProjection.
    GR_3D_SetProjectionExt(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4),
                           F(argc, args, 5), F(argc, args, 6), F(argc, args, 7), F(argc, args, 8), F(argc, args, 9),
                           F(argc, args, 10), F(argc, args, 11), F(argc, args, 12));
}

void F_D3DSetProjectionOrtho(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_3D_SetProjectionOrtho(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4));
}

void F_D3DSetProjectionPerspective(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_3D_SetProjectionPerspective(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3),
                                   F(argc, args, 4));
}

//----------------------------------------------------------------------------
// Matrices and the frustum

void F_MatrixGet(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The error paths return before the result is written, so it keeps whatever the caller put
    // there.
    if (argc != 1) {
        ReportError(MATRIX_ERROR_COUNT, true);
        return;
    }
    const int32_t type = MatrixType(args[0]);
    if (type < 0)
        return;
    // Left unset here; GR_D3D_GetMatrix fills it. The script then gets a new array of copies, so
    // changing that array does not alter the matrix in use until it is passed to F_MatrixSet.
    Matrix matrix;
    GR_D3D_GetMatrix(type, matrix);
    SetRealArray(result, matrix.m, MATRIX_ELEMENTS);
}

void F_MatrixSet(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (argc != 2) {
        ReportError(MATRIX_ERROR_COUNT, true);
        return;
    }
    // The second argument's kind is checked before the first argument is looked at. A call with a
    // bad slot and a number for the matrix thus reports the argument type, not the matrix type.
    if (args[1].Kind() != VALUE_ARRAY) {
        ReportError(MATRIX_ERROR_TYPE, true);
        return;
    }
    const int32_t type = MatrixType(args[0]);
    if (type < 0)
        return;
    // The kind is already known to be an array, so a null row here means a wrong shape: no rows,
    // or a first row that is not 16 long.
    const ArrayRow* row = MatrixRow(args[1]);
    if (row == nullptr) {
        ReportError(MATRIX_ERROR_MATRIX, true);
        return;
    }
    GR_D3D_SetMatrix(type, ToMatrix(*row));
}

void F_MatrixBuild(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // AllReals has made its report by the time it returns false. After it passes, the loose reads
    // below cannot meet a missing argument or another kind.
    if (!AllReals(argc, args, 9, MATRIX_ERROR_COUNT_OR_TYPE))
        return;
    Matrix matrix;
    Matrix_Build(matrix, F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3), F(argc, args, 4),
                 F(argc, args, 5), F(argc, args, 6), F(argc, args, 7), F(argc, args, 8));
    SetRealArray(result, matrix.m, MATRIX_ELEMENTS);
}

void F_FrustumBuild(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue*)
{
    if (argc != 0) {
        ReportError(MATRIX_ERROR_COUNT_OR_TYPE, true);
        return;
    }
    // Takes no arguments, so the planes come from state held elsewhere. They are built when the
    // script asks, by this call; a script that changes its view afterwards has to ask again.
    Frustum_BuildPlanes();
    *result = MakeReal(0.0);
}

void F_FrustumTestSphere(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (argc != 4) {
        ReportError(MATRIX_ERROR_COUNT, true);
        return;
    }
    if (!IsReal(args[0])) {
        ReportError(MATRIX_ERROR_TYPE, true);
        return;
    }
    // No planes are passed in, so the answer, 1 or 0, rests on what the frustum module holds at
    // this moment.
    SetFlagResult(result, Frustum_TestSphere(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3)));
}

void F_MatrixMultiply(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (argc != 2) {
        ReportError(MATRIX_ERROR_COUNT, true);
        return;
    }
    if (args[0].Kind() != VALUE_ARRAY || args[1].Kind() != VALUE_ARRAY) {
        ReportError(MATRIX_ERROR_TYPE, true);
        return;
    }
    // Both rows are fetched before either is tested, so a call with two badly shaped matrices
    // still gives a single report.
    const ArrayRow* a = MatrixRow(args[0]);
    const ArrayRow* b = MatrixRow(args[1]);
    if (a == nullptr || b == nullptr) {
        ReportError(MATRIX_ERROR_MATRIX, true);
        return;
    }
    Matrix product;
    // The order of the operands counts, since a matrix product is not commutative: the first
    // script argument is the left operand of the call. Both are copied by ToMatrix, so passing the
    // same array twice is fine.
    Matrix_Multiply(product, ToMatrix(*a), ToMatrix(*b));
    SetRealArray(result, product.m, MATRIX_ELEMENTS);
}

void F_D3DTransformVertex(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (!AllReals(argc, args, 3, MATRIX_ERROR_COUNT_OR_TYPE))
        return;
    // The array serves as input and output: GR_TransformVertex takes its three elements, and what
    // they hold afterwards is returned as a row of 3.
    float point[3] = {F(argc, args, 0), F(argc, args, 1), F(argc, args, 2)};
    GR_TransformVertex(point[0], point[1], point[2]);
    SetRealArray(result, point, 3);
}

//----------------------------------------------------------------------------
// World transform and its stack

void F_D3DTransformSetIdentity(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*)
{
    GR_TransformSetIdentity();
}

void F_D3DTransformSetTranslation(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // From here on the arguments are read loosely and no result is set. A missing offset reads as
    // 0, which means no movement on that axis.
    GR_TransformSetTranslation(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2));
}

void F_D3DTransformSetScaling(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // A missing factor reads as 0, not 1, so a call with just 2 and 2 scales by 2, 2 and 0 and
    // flattens the third axis.
    GR_TransformSetScaling(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2));
}

void F_D3DTransformSetRotationX(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_TransformSetRotationX(F(argc, args, 0));
}

void F_D3DTransformSetRotationY(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_TransformSetRotationY(F(argc, args, 0));
}

void F_D3DTransformSetRotationZ(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_TransformSetRotationZ(F(argc, args, 0));
}

void F_D3DTransformSetRotationAxis(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Four numbers go on in script order, against the single one of the rotations about X, Y and
    // Z.
    GR_TransformSetRotationAxis(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3));
}

void F_D3DTransformAddTranslation(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_TransformAddTranslation(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2));
}

void F_D3DTransformAddScaling(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // As with the Set form, an argument left out is a factor of 0, so all three must be given even
    // to scale along one axis.
    GR_TransformAddScaling(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2));
}

void F_D3DTransformAddRotationX(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_TransformAddRotationX(F(argc, args, 0));
}

void F_D3DTransformAddRotationY(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_TransformAddRotationY(F(argc, args, 0));
}

void F_D3DTransformAddRotationZ(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_TransformAddRotationZ(F(argc, args, 0));
}

void F_D3DTransformAddRotationAxis(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    GR_TransformAddRotationAxis(F(argc, args, 0), F(argc, args, 1), F(argc, args, 2), F(argc, args, 3));
}

void F_D3DTransformStackClear(ScriptValue*, CInstance*, CInstance*, int, ScriptValue*)
{
    GR_TransformStackClear();
}

void F_D3DTransformStackEmpty(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    // Lets a script ask about the stack before it pops.
    SetFlagResult(result, GR_TransformStackEmpty());
}

void F_D3DTransformStackPush(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    // The stack built-ins from here on report no error of their own. The flag from the transform
    // module becomes the answer, so a script that needs to know the outcome must look at it.
    SetFlagResult(result, GR_TransformStackPush());
}

void F_D3DTransformStackPop(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetFlagResult(result, GR_TransformStackPop());
}

void F_D3DTransformStackTop(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetFlagResult(result, GR_TransformStackTop());
}

void F_D3DTransformStackDiscard(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    SetFlagResult(result, GR_TransformStackDiscard());
}
