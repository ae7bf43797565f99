// The model family of the "3D.." group: adapters over
// Files/Graphics/Graphics_3D_Model.h.
#include "Files/Code/Code_Console.h"
#include "Files/Function/Function_3D.h"
#include "Files/Function/Function_3DArgs.h"
#include "Files/Graphics/Graphics_3D_Model.h"
#include "Files/Storage/Storage_LoadSave.h"

#include <string>

namespace {

// The model id of a call: the first argument, rounded.
int32_t Id(int argc, const ScriptValue* args)
{
    return LooseInt(argc, args, 0);
}

// Argument as a real, unrounded; a missing one reads as 0, so short calls still give a full set of
// values.
double R(int argc, const ScriptValue* args, int index)
{
    return LooseReal(argc, args, index);
}

// A colour value as the command keeps it: rounded.
double C(int argc, const ScriptValue* args, int index)
{
    return LooseInt(argc, args, index);
}

// Adds a command of `type` to the call's model.
void Add(int argc, const ScriptValue* args, int32_t type, std::initializer_list<double> values)
{
    // Argument 0 names the model, so a command's values start at argument 1. A command is a type
    // plus bare numbers: their order is the only thing that tells them apart, and it must suit the
    // type.
    Model_AddCommand(Id(argc, args), ModelCommand_Make(type, values));
}

// The shapes' common values: the box from argument 1 and the repeats after
// it.
void AddShape(int argc, const ScriptValue* args, int32_t type)
{
    // Argument n lands in value n - 1: the two corners fill values 0 to 5 and the repeats values 6
    // and 7.
    Add(argc, args, type,
        {R(argc, args, 1), R(argc, args, 2), R(argc, args, 3), R(argc, args, 4), R(argc, args, 5), R(argc, args, 6),
         R(argc, args, 7), R(argc, args, 8)});
}

// The values of AddShape followed by a closing flag and a step count. The flag is stored as
// exactly 1.0 or 0.0 and the steps are rounded, so arguments 0.7 and 24.5 are kept as 1.0 and
// 24.0.
void AddRoundShape(int argc, const ScriptValue* args, int32_t type)
{
    Add(argc, args, type,
        {R(argc, args, 1), R(argc, args, 2), R(argc, args, 3), R(argc, args, 4), R(argc, args, 5), R(argc, args, 6),
         R(argc, args, 7), R(argc, args, 8), LooseFlag(argc, args, 9) ? 1.0 : 0.0,
         static_cast<double>(LooseInt(argc, args, 10))});
}

// The (id, file name) calls: the name, or null when the arguments are not a
// real and a string.
const char* FileName(int argc, const ScriptValue* args)
{
    // The count is tested first, so args[1] is not touched in a one-argument call. A string value
    // with a null pointer is refused too. The returned text still belongs to the argument.
    if (argc < 2 || args[0].Kind() != VALUE_REAL || args[1].Kind() != VALUE_STRING || args[1].str == nullptr)
        return nullptr;
    return args[1].str;
}

} // namespace

// The id goes back to the script as a real, the form in which the other calls take it as their
// first argument.
void F_D3DModelCreate(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    *result = MakeReal(Model_Create());
}

// Sets no result; the id is rounded, as in the other model calls.
void F_D3DModelDestroy(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Model_Destroy(Id(argc, args));
}

void F_D3DModelClear(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Model_Clear(Id(argc, args));
}

// Writes -1 first, so the early return for unsuitable arguments leaves that as the answer. After
// that the answer tells whether a file was found.
void F_D3DModelLoad(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1.0);
    const char* name = FileName(argc, args);
    if (name == nullptr)
        return;
    // An empty path means that the file was not found.
    const std::string path = FindReadPath(name, PATH_ROOM_SMALL);
    if (path.empty()) {
        DebugConsole->Output("d3d_model_load - unable to find file %s\n", name);
        SetFlagResult(result, false);
        return;
    }
    // Set before the model is read, and the outcome of Model_Load is dropped: a file that is found
    // answers true whatever reading it gives.
    SetFlagResult(result, true);
    (void)Model_Load(Id(argc, args), path.c_str());
}

// Follows the same steps as F_D3DModelLoad, with -1 standing for unsuitable arguments, but here
// true or false comes from the write itself.
void F_D3DModelSave(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1.0);
    const char* name = FileName(argc, args);
    if (name == nullptr)
        return;
    const std::string path = MapSavePath(name, PATH_ROOM_SMALL);
    // Without a usable path the call answers false before any folder is made.
    if (path.empty()) {
        SetFlagResult(result, false);
        return;
    }
    // Has to precede the save, since opening a file for writing does not create its folder.
    CreateDirectoryForFile(path.c_str());
    SetFlagResult(result, Model_Save(Id(argc, args), path.c_str()));
}

// Draws at the offset in arguments 1 to 3. A missing texture argument becomes handle -1, while
// missing coordinates become 0.
void F_D3DModelDraw(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Model_Draw(Id(argc, args), LooseFloat(argc, args, 1), LooseFloat(argc, args, 2), LooseFloat(argc, args, 3),
               Arg3DTexture(argc, args, 4));
}

void F_D3DModelPrimitiveBegin(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The kind is stored as it was read, without rounding at this point.
    Add(argc, args, MODEL_PRIMITIVE_BEGIN, {R(argc, args, 1)});
}

void F_D3DModelPrimitiveEnd(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Carries no values; the model id is still read inside Add.
    Add(argc, args, MODEL_PRIMITIVE_END, {});
}

void F_D3DModelVertex(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Add(argc, args, MODEL_VERTEX, {R(argc, args, 1), R(argc, args, 2), R(argc, args, 3)});
}

void F_D3DModelVertexColour(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The colour in argument 4 goes through C and is kept as a whole number, while argument 5
    // after it keeps its fraction.
    Add(argc, args, MODEL_VERTEX_COLOUR,
        {R(argc, args, 1), R(argc, args, 2), R(argc, args, 3), C(argc, args, 4), R(argc, args, 5)});
}

void F_D3DModelVertexTexture(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Add(argc, args, MODEL_VERTEX_TEXTURE,
        {R(argc, args, 1), R(argc, args, 2), R(argc, args, 3), R(argc, args, 4), R(argc, args, 5)});
}

void F_D3DModelVertexTextureColour(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The texture pair comes before the colour, which moves the rounded argument from 4 to 6.
    Add(argc, args, MODEL_VERTEX_TEXTURE_COLOUR,
        {R(argc, args, 1), R(argc, args, 2), R(argc, args, 3), R(argc, args, 4), R(argc, args, 5), C(argc, args, 6),
         R(argc, args, 7)});
}

void F_D3DModelVertexNormal(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Add(argc, args, MODEL_VERTEX_NORMAL,
        {R(argc, args, 1), R(argc, args, 2), R(argc, args, 3), R(argc, args, 4), R(argc, args, 5), R(argc, args, 6)});
}

void F_D3DModelVertexNormalColour(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Three normal components follow the position, so the rounded colour is argument 7.
    Add(argc, args, MODEL_VERTEX_NORMAL_COLOUR,
        {R(argc, args, 1), R(argc, args, 2), R(argc, args, 3), R(argc, args, 4), R(argc, args, 5), R(argc, args, 6),
         C(argc, args, 7), R(argc, args, 8)});
}

void F_D3DModelVertexNormalTexture(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Eight plain reals, the same count as AddShape stores; the type alone separates the two.
    Add(argc, args, MODEL_VERTEX_NORMAL_TEXTURE,
        {R(argc, args, 1), R(argc, args, 2), R(argc, args, 3), R(argc, args, 4), R(argc, args, 5), R(argc, args, 6),
         R(argc, args, 7), R(argc, args, 8)});
}

void F_D3DModelVertexNormalTextureColour(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The longest vertex form, ten values: position, normal, texture pair, then the rounded colour
    // in argument 9 and a real.
    Add(argc, args, MODEL_VERTEX_NORMAL_TEXTURE_COLOUR,
        {R(argc, args, 1), R(argc, args, 2), R(argc, args, 3), R(argc, args, 4), R(argc, args, 5), R(argc, args, 6),
         R(argc, args, 7), R(argc, args, 8), C(argc, args, 9), R(argc, args, 10)});
}

void F_D3DModelBlock(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    AddShape(argc, args, MODEL_BLOCK);
}

// Arguments 9 and 10 are the closing flag and the steps, which a block does not have.
void F_D3DModelCylinder(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    AddRoundShape(argc, args, MODEL_CYLINDER);
}

void F_D3DModelCone(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    AddRoundShape(argc, args, MODEL_CONE);
}

void F_D3DModelEllipsoid(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // An ellipsoid has no closing flag, so its steps sit in argument 9 and AddRoundShape does not
    // fit: it would turn 24 steps into the flag 1.0 and read the missing argument 10 as 0 steps.
    Add(argc, args, MODEL_ELLIPSOID,
        {R(argc, args, 1), R(argc, args, 2), R(argc, args, 3), R(argc, args, 4), R(argc, args, 5), R(argc, args, 6),
         R(argc, args, 7), R(argc, args, 8), static_cast<double>(LooseInt(argc, args, 9))});
}

// Shares the block's eight values; the type decides how the two corners are used.
void F_D3DModelWall(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    AddShape(argc, args, MODEL_WALL);
}

void F_D3DModelFloor(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    AddShape(argc, args, MODEL_FLOOR);
}
