// The menu stack's scripts. The menu stack is the global `stack`, a
// ds_stack of room indices whose top is the room to show; the screens move
// to its top (Objects_Screen.cpp).
#include "Files/Exec/Exec_Game.h"
#include "Files/Support/Support_DsStack.h"
#include "game/Game_Call.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Slots.h"

namespace game::routines {

namespace {

Value MenuStack()
{
    return Value::CopyOf(Context::Global(GLOBAL_stack));
}

int32_t StackId(const Value& stack)
{
    return static_cast<int32_t>(stack.Real());
}

} // namespace

// menu_push(room): the room becomes the screen to show.
ScriptValue* kvl_Script_menu_push(CInstance*, CInstance*, ScriptValue* result, int argc, ScriptValue** args)
{
    Value stack = MenuStack();
    Value room = ScriptArgument(argc, args, 0);
    ScriptValue* push[] = {stack.Raw(), room.Raw()};
    DS_Stack_PushArgs(2, push);
    return result;
}

// menu_pop(): back to the screen below the top.
ScriptValue* kvl_Script_menu_pop(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    DS_Stack_Pop(StackId(MenuStack()));
    return result;
}

// menu_top(): the room to show (Real 0 when the stack is empty).
ScriptValue* kvl_Script_menu_top(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    ScriptResult(result, c.Call(BI_ds_stack_top, MenuStack()));
    return result;
}

// menu_exists(room): 1 when the room is anywhere on the stack, else 0. It
// looks through a copy kept in the caller's `screens`, destroyed on both
// ways out.
ScriptValue* kvl_Script_menu_exists(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                    ScriptValue** args)
{
    Context c(self, other);
    Value room = ScriptArgument(argc, args, 0);
    c.SetSlot(SLOT_screens, DS_Stack_New());
    c.Call(BI_ds_stack_copy, Value::CopyOf(c.Slot(SLOT_screens)), MenuStack());
    for (;;) {
        Value screens = Value::CopyOf(c.Slot(SLOT_screens));
        if (Truthy(c.Call(BI_ds_stack_empty, screens))) {
            c.Call(BI_ds_stack_destroy, screens);
            ScriptResult(result, 0);
            return result;
        }
        if (Eq(c.Call(BI_ds_stack_top, screens), room)) {
            c.Call(BI_ds_stack_destroy, screens);
            ScriptResult(result, 1);
            return result;
        }
        DS_Stack_Pop(StackId(screens));
    }
}

// menu_pop_root(): back to the bottom entry.
ScriptValue* kvl_Script_menu_pop_root(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    while (c.Call(BI_ds_stack_size, MenuStack()).Real() > 1)
        DS_Stack_Pop(StackId(MenuStack()));
    return result;
}

// menu_pop_to(room): pops until the room is on top. A room that is not on
// the stack empties it and stops there.
ScriptValue* kvl_Script_menu_pop_to(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                    ScriptValue** args)
{
    Context c(self, other);
    Value room = ScriptArgument(argc, args, 0);
    while (!Eq(c.Call(BI_ds_stack_top, MenuStack()), room)) {
        if (DS_Stack_Pop(StackId(MenuStack())) == nullptr)
            break;
    }
    return result;
}

// menu_set_root(room): empties the stack and pushes the room, which becomes
// its only entry.
ScriptValue* kvl_Script_menu_set_root(CInstance* self, CInstance* other, ScriptValue* result, int argc,
                                      ScriptValue** args)
{
    Context c(self, other);
    Value stack = MenuStack();
    Value room = ScriptArgument(argc, args, 0);
    c.Call(BI_ds_stack_clear, stack);
    ScriptValue* push[] = {stack.Raw(), room.Raw()};
    DS_Stack_PushArgs(2, push);
    return result;
}

} // namespace game::routines
