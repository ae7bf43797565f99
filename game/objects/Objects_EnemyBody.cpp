// obj_enemy_body: what a demon leaves. It falls with the dead demon's
// sprite and sideways speed, slides to a stop, plays its death animation
// once, holds the last frame and vanishes after a while, sooner on smaller
// devices. It moves as every pawn does, but a resting corpse ignores the
// blocks it touches.
#include "Files/Exec/Exec_Game.h"
#include "Files/Function/Function_GraphicsSprite.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Slots.h"
#include "game/objects/Objects_Effects.h"

#include <algorithm>
#include <cmath>

namespace game::routines {

namespace {

constexpr double GRAVITY = 2.5;
// The death animation plays this many times faster than the level's.
constexpr double ANIMATION_SPEED = 1.5;
// A corpse sliding right loses this much speed a step.
constexpr double SLIDE_BRAKE = 4;

} // namespace

// Create: falling, animated, and gone after 100..200 steps on a phone,
// 200..500 on a tablet, 300..1000 elsewhere.
ScriptValue* kvl_Object_obj_enemy_body_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**)
{
    Context c(self, other);
    c.Call(BI_event_inherited);
    c.Set(VAR_gravity, GRAVITY);
    c.Set(VAR_image_speed, Context::GlobalReal(GLOBAL_anim_speed) * ANIMATION_SPEED);
    c.Set(VAR_alarm, effects::RemainsLifetime(), 0);
    return result;
}

// Alarm 0: the corpse vanishes.
ScriptValue* kvl_Object_obj_enemy_body_Alarm_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**)
{
    Context c(self, other);
    effects::DestroySelf(c);
    return result;
}

// Step: the pawn's, then the slide: a corpse moving right brakes, one
// moving left stops at once.
ScriptValue* kvl_Object_obj_enemy_body_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**)
{
    Context c(self, other);
    c.Call(BI_event_inherited);
    c.Set(VAR_hspeed, std::max(0.0, c.GetReal(VAR_hspeed) - SLIDE_BRAKE));
    return result;
}

// Collision with a block: stopped by it only while it moves.
ScriptValue* kvl_Object_obj_enemy_body_Collision_68(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                    ScriptValue**)
{
    Context c(self, other);
    if (Gt(std::fabs(c.GetReal(VAR_hspeed)), 0) || Gt(std::fabs(c.GetReal(VAR_vspeed)), 0))
        c.Call(BI_event_inherited);
    return result;
}

// Animation End: the death animation holds its last frame.
ScriptValue* kvl_Object_obj_enemy_body_Other_7(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**)
{
    Context c(self, other);
    c.Set(VAR_image_speed, 0);
    c.Set(VAR_image_index, c.GetReal(VAR_image_number) - 1);
    return result;
}

ScriptValue* kvl_Object_obj_enemy_body_Draw_0(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    DrawSelf(self);
    return result;
}

} // namespace game::routines
