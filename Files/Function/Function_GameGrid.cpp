// Motion-planning grid built-ins: grids held by id, their cells, the cells
// under rectangles and instances, routes, drawing and the copy into a ds
// grid. Every numeric argument is rounded to an integer.
#include "Files/Command/Command_Planning.h"
#include "Files/Function/Function_Game.h"
#include "Files/Function/Function_GameInternal.h"
#include "Files/Motion/Motion_Grid.h"

using namespace game_args;

// All six arguments go through Int, so fractions do not survive: 16.5 arrives as 16 and 17.5 as
// 18, since halves go to the even neighbour. The number returned is the id that the other
// built-ins here take as argument 0.
void F_MpGridCreate(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(Motion_Grid_Create(Int(argc, args, 0), Int(argc, args, 1), Int(argc, args, 2),
                                          Int(argc, args, 3), Int(argc, args, 4), Int(argc, args, 5)));
}

void F_MpGridDestroy(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The id is handed on without a range check here, and a missing argument reads as id 0.
    Motion_Grid_Destroy(Int(argc, args, 0));
}

void F_MpGridClearAll(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Motion_Grid_ClearAll(Int(argc, args, 0));
}

void F_MpGridClearCell(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Motion_Grid_ClearCell(Int(argc, args, 0), Int(argc, args, 1), Int(argc, args, 2));
}

void F_MpGridClearRectangle(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Four integers follow the grid id; they are passed on in script order, as in
    // F_MpGridAddRectangle.
    Motion_Grid_ClearRectangle(Int(argc, args, 0), Int(argc, args, 1), Int(argc, args, 2), Int(argc, args, 3),
                               Int(argc, args, 4));
}

void F_MpGridAddCell(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Motion_Grid_AddCell(Int(argc, args, 0), Int(argc, args, 1), Int(argc, args, 2));
}

// The cell's content goes back as a number, not as a flag.
void F_MpGridGetCell(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(Motion_Grid_GetCell(Int(argc, args, 0), Int(argc, args, 1), Int(argc, args, 2)));
}

void F_MpGridAddRectangle(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Motion_Grid_AddRectangle(Int(argc, args, 0), Int(argc, args, 1), Int(argc, args, 2), Int(argc, args, 3),
                             Int(argc, args, 4));
}

void F_MpGridAddInstances(ScriptValue*, CInstance* self, CInstance* other, int argc, ScriptValue* args)
{
    // The target is passed on raw together with self and other, so that -1 and -2 can still be
    // resolved by the command. The flag is argument 2.
    Command_GridAddInstances(Int(argc, args, 0), self, other, Int(argc, args, 1), Flag(argc, args, 2));
}

void F_MpGridPath(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // There are three outcomes: no value, a value of false and a value of true. Argument 0 is the
    // grid, and the flag comes last, at 6.
    std::optional<bool> found =
        Command_GridPath(Int(argc, args, 0), Int(argc, args, 1), Int(argc, args, 2), Int(argc, args, 3),
                         Int(argc, args, 4), Int(argc, args, 5), Flag(argc, args, 6));
    // This asks whether there is an answer at all, not whether the answer is true. A false must
    // still be written, while with no value the result keeps whatever the caller had put there.
    if (found.has_value())
        SetFlag(result, *found);
}

void F_MpGridDraw(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Motion_Grid_Draw(Int(argc, args, 0));
}

void F_MpGridToDsGrid(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Both arguments are ids: the motion grid first, then the ds grid.
    Motion_Grid_ToDSGrid(Int(argc, args, 0), Int(argc, args, 1));
}
