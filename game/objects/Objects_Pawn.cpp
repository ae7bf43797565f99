// obj_pawn: the motion every walking thing of a level shares (the player,
// the demons and both kinds of corpse). The engine moves pawns by their
// speeds and gravity; the pawn caps the fall, keeps them inside the room
// sideways, wraps them round top to bottom and stops them against blocks.
#include "Files/Command/Command_Motion.h"
#include "Files/Exec/Exec_Game.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/generated/Game_Assets.h"

#include <algorithm>
#include <cmath>

namespace game::routines {

namespace {

// The fastest fall, in pixels per step.
constexpr double FALL_CAP = 50;
// How far below the room a pawn may fall before it wraps to the top.
constexpr double WRAP_MARGIN = 80;

bool IsPlayer(Context& c)
{
    Value object = c.Get(VAR_object_index);
    return Eq(object.Real(), asset::obj_player) || Truthy(c.Call(BI_object_is_ancestor, object, asset::obj_player));
}

bool Free(Context& c, double x, double y)
{
    return PlaceFree(c.self, static_cast<float>(x), static_cast<float>(y));
}

} // namespace

ScriptValue* kvl_Object_obj_pawn_Create_0(CInstance*, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    return result;
}

// Step: the fall cap, the room's sides, and the wrap round top to bottom;
// the player's view moves with him so the camera keeps its place.
ScriptValue* kvl_Object_obj_pawn_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    c.Set(VAR_vspeed, std::min(FALL_CAP, c.GetReal(VAR_vspeed)));
    c.Set(VAR_x, c.Call(BI_clamp, c.Get(VAR_x), 0, c.Get(VAR_room_width)));
    double roomHeight = c.GetReal(VAR_room_height);
    double y = c.GetReal(VAR_y);
    bool below = Gt(y, roomHeight + WRAP_MARGIN);
    if (!below && !Lt(y, 0))
        return result;
    double shift = below ? -roomHeight : roomHeight;
    c.Set(VAR_y, y + shift);
    if (IsPlayer(c))
        c.Set(VAR_view_yview, c.GetReal(VAR_view_yview, 0) + shift, 0);
    return result;
}

// Collision with a block (both are back at their start-of-step places):
// to contact along each blocked axis and that speed stopped; a blocked
// diagonal stops the sideways motion too.
ScriptValue* kvl_Object_obj_pawn_Collision_68(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**)
{
    Context c(self, other);
    double hspeed = c.GetReal(VAR_hspeed);
    if (!Free(c, c.GetReal(VAR_x) + hspeed, c.GetReal(VAR_y))) {
        c.Call(BI_move_contact_solid, Le(hspeed, 0) ? 180 : 0, std::fabs(hspeed));
        c.Set(VAR_hspeed, 0);
    }
    double vspeed = c.GetReal(VAR_vspeed);
    if (!Free(c, c.GetReal(VAR_x), c.GetReal(VAR_y) + vspeed)) {
        c.Call(BI_move_contact_solid, Le(vspeed, 0) ? 90 : 270, std::fabs(vspeed));
        c.Set(VAR_vspeed, 0);
    }
    if (!Free(c, c.GetReal(VAR_x) + c.GetReal(VAR_hspeed), c.GetReal(VAR_y) + c.GetReal(VAR_vspeed)))
        c.Set(VAR_hspeed, 0);
    return result;
}

} // namespace game::routines
