// obj_gun_shell: the spent shell the player ejects when he racks the gun
// (its children, the bird and slug shells, differ by sprite only). It
// falls and spins until it touches a block, and is removed once it has
// left the room for good.
#include "Files/Exec/Exec_Game.h"
#include "Files/Function/Function_Math.h"
#include "Files/Object/Instance_Class.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Slots.h"
#include "game/objects/Objects_Effects.h"

namespace game::routines {

namespace {

// Spin in degrees per step: up to 20 either way.
constexpr double SPIN_SPREAD = 40;
// Downwards, in pixels per step squared.
constexpr double SHELL_GRAVITY = 2;

// Whether the shell lies wholly outside the room on a side it cannot come
// back from: below the floor while falling, or beyond a side edge moving
// away from it. Gravity only pulls down, so its sideways speed never turns
// and a falling shell never rises; one above the top falls back in.
bool GoneForGood(Context& c)
{
    CInstance* shell = c.self;
    shell->RefreshBoundingBox();
    const double width = c.GetReal(VAR_room_width);
    const double height = c.GetReal(VAR_room_height);
    const double hspeed = c.GetReal(VAR_hspeed);
    const double vspeed = c.GetReal(VAR_vspeed);
    return (shell->bboxTop > height && Ge(vspeed, 0)) || (shell->bboxRight < 0 && Le(hspeed, 0)) ||
           (shell->bboxLeft > width && Ge(hspeed, 0));
}

} // namespace

// Create: a random spin, and gravity.
ScriptValue* kvl_Object_obj_gun_shell_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**)
{
    Context c(self, other);
    c.SetSlot(SLOT_spin, RandomReal(SPIN_SPREAD) - SPIN_SPREAD / 2);
    c.Set(VAR_gravity, SHELL_GRAVITY);
    return result;
}

// Step: the shell turns. One that has left the room for good goes (it has
// nothing to land on any more and would fall for ever).
ScriptValue* kvl_Object_obj_gun_shell_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    c.SetSlot(SLOT_angle, c.SlotReal(SLOT_angle) + c.SlotReal(SLOT_spin));
    if (GoneForGood(c))
        effects::DestroySelf(c);
    return result;
}

// Collision with a block: the shell is gone.
ScriptValue* kvl_Object_obj_gun_shell_Collision_68(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                   ScriptValue**)
{
    Context c(self, other);
    effects::DestroySelf(c);
    return result;
}

// Draw: the shell turned by its angle.
ScriptValue* kvl_Object_obj_gun_shell_Draw_0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    effects::Draw(self, c.GetReal(VAR_sprite_index), 0, c.GetReal(VAR_x), c.GetReal(VAR_y), 1, 1,
                  c.SlotReal(SLOT_angle), 1);
    return result;
}

} // namespace game::routines
