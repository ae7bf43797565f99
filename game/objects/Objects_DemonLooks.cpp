// The demon's looks and its arrival: the animation choice that ends every
// decision, the three animations that must not loop (the hit, the leap,
// the alert), the drawing, the two skins (the level's demon and the
// legacy one, which differ only in their sprites) and the spawners that
// the level controller asks for a demon.
#include "Files/Command/Command_Instance.h"
#include "Files/Exec/Exec_Game.h"
#include "Files/Function/Function_GraphicsSprite.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Slots.h"
#include "game/generated/Game_Assets.h"
#include "game/objects/Objects_Demon.h"

#include <array>

namespace game::routines {

using demon::Animate;
using demon::On;

namespace {

// The last frame of the hit sprites and of the level demon's leap sprites.
constexpr double HIT_LAST_FRAME = 4;
constexpr double LEAP_LAST_FRAME = 3;
// A spawner's square is 160 pixels; the demon appears at its centre.
constexpr double SPAWN_CENTRE = 80;

// The 26 sprite variables in the order the skins set them.
constexpr std::array<int32_t, 26> SPRITE_SLOTS = {
    SLOT_sprAlertLeft,      SLOT_sprAlertRight,    SLOT_sprWalkingLeft,   SLOT_sprWalkingRight, SLOT_sprRunningLeft,
    SLOT_sprRunningRight,   SLOT_sprJumpingLeft,   SLOT_sprJumpingRight,  SLOT_sprStandingLeft, SLOT_sprStandingRight,
    SLOT_sprClimbingUp,     SLOT_sprClimbingDown,  SLOT_sprHitRight,      SLOT_sprHitLeft,      SLOT_sprDieFaceLeft,
    SLOT_sprDieFaceRight,   SLOT_sprDieChestLeft,  SLOT_sprDieChestRight, SLOT_sprDieHeadLeft,  SLOT_sprDieHeadRight,
    SLOT_sprDieShinsLeft,   SLOT_sprDieShinsRight, SLOT_sprDieBackLeft,   SLOT_sprDieBackRight, SLOT_sprDieCalvesLeft,
    SLOT_sprDieCalvesRight,
};

constexpr std::array<int32_t, 26> DEMON_SPRITES = {
    asset::spr_demon_alert_left,      asset::spr_demon_alert_right,
    asset::spr_demon_walk_left,       asset::spr_demon_walk_right,
    asset::spr_demon_run_left,        asset::spr_demon_run_right,
    asset::spr_demon_leap_left,       asset::spr_demon_leap_right,
    asset::spr_demon_leap_left,       asset::spr_demon_leap_right,
    asset::spr_demon_climb,           asset::spr_demon_climb,
    asset::spr_demon_hit_right,       asset::spr_demon_hit_left,
    asset::spr_demon_die_face_left,   asset::spr_demon_die_face_right,
    asset::spr_demon_die_chest_left,  asset::spr_demon_die_chest_right,
    asset::spr_demon_die_head_left,   asset::spr_demon_die_head_right,
    asset::spr_demon_die_shins_left,  asset::spr_demon_die_shins_right,
    asset::spr_demon_die_back_left,   asset::spr_demon_die_back_right,
    asset::spr_demon_die_calves_left, asset::spr_demon_die_calves_right,
};

constexpr std::array<int32_t, 26> LEGACY_DEMON_SPRITES = {
    asset::spr_legacy_demon_alert_left,      asset::spr_legacy_demon_alert_right,
    asset::spr_legacy_demon_walk_left,       asset::spr_legacy_demon_walk_right,
    asset::spr_legacy_demon_run_left,        asset::spr_legacy_demon_run_right,
    asset::spr_legacy_demon_leap_left,       asset::spr_legacy_demon_leap_right,
    asset::spr_legacy_demon_walk_left,       asset::spr_legacy_demon_walk_right,
    asset::spr_legacy_demon_climb,           asset::spr_legacy_demon_climb,
    asset::spr_legacy_demon_hit_right,       asset::spr_legacy_demon_hit_left,
    asset::spr_legacy_demon_die_face_left,   asset::spr_legacy_demon_die_face_right,
    asset::spr_legacy_demon_die_chest_left,  asset::spr_legacy_demon_die_chest_right,
    asset::spr_legacy_demon_die_head_left,   asset::spr_legacy_demon_die_head_right,
    asset::spr_legacy_demon_die_shins_left,  asset::spr_legacy_demon_die_shins_right,
    asset::spr_legacy_demon_die_back_left,   asset::spr_legacy_demon_die_back_right,
    asset::spr_legacy_demon_die_calves_left, asset::spr_legacy_demon_die_calves_right,
};

// Sets the sprite in `left` or `right` by the facing; neither leaves it.
void ShowFacing(Context& c, int32_t left, int32_t right)
{
    if (On(c, SLOT_isWalkingLeft))
        c.Set(VAR_sprite_index, Value::CopyOf(c.Slot(left)));
    else if (On(c, SLOT_isWalkingRight))
        c.Set(VAR_sprite_index, Value::CopyOf(c.Slot(right)));
}

ScriptValue* Skin(CInstance* self, CInstance* other, ScriptValue* result, const std::array<int32_t, 26>& sprites)
{
    Context c(self, other);
    c.Call(BI_event_inherited);
    for (size_t i = 0; i < SPRITE_SLOTS.size(); i++)
        c.SetSlot(SPRITE_SLOTS[i], sprites[i]);
    return result;
}

// A demon of `skin` at the square's centre while fewer than demons_max of
// that skin live; it shows its leap at once.
ScriptValue* Spawn(CInstance* self, CInstance* other, ScriptValue* result, int32_t skin)
{
    Context c(self, other);
    if (!Gt(Context::GlobalReal(GLOBAL_demons_max), InstanceNumber(self, other, skin)))
        return result;
    const int32_t demon = InstanceCreate(static_cast<float>(c.GetReal(VAR_x) + SPAWN_CENTRE),
                                         static_cast<float>(c.GetReal(VAR_y) + SPAWN_CENTRE), skin);
    c.With(demon, [&] { c.Call(BI_event_user, 0); });
    Context::SetGlobal(GLOBAL_demon_spawned, Context::GlobalReal(GLOBAL_demon_spawned) + 1);
    return result;
}

} // namespace

// User event 0: the animation that the demon's state shows.
ScriptValue* kvl_Object_obj_enemy_Other_10(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    c.Set(VAR_image_speed, Value::CopyOf(c.Slot(SLOT_sprSpeed)));
    if (On(c, SLOT_isAttacked)) {
        // Recoiling with the blow, facing where it came from.
        if (On(c, SLOT_isHitLeft))
            c.Set(VAR_sprite_index, Value::CopyOf(c.Slot(SLOT_sprHitRight)));
        else if (On(c, SLOT_isHitRight))
            c.Set(VAR_sprite_index, Value::CopyOf(c.Slot(SLOT_sprHitLeft)));
    } else if (On(c, SLOT_isAlerted) && On(c, SLOT_isStopped)) {
        ShowFacing(c, SLOT_sprAlertLeft, SLOT_sprAlertRight);
    } else if (On(c, SLOT_isStopped)) {
        ShowFacing(c, SLOT_sprStandingLeft, SLOT_sprStandingRight);
        c.Set(VAR_image_speed, 0);
        c.Set(VAR_image_index, 0);
    } else if (On(c, SLOT_isJumping) && Gt(c.GetReal(VAR_image_speed), 0)) {
        ShowFacing(c, SLOT_sprJumpingLeft, SLOT_sprJumpingRight);
    } else if (On(c, SLOT_isWalkingLeft)) {
        c.Set(VAR_sprite_index,
              Value::CopyOf(c.Slot(On(c, SLOT_isAlerted) ? SLOT_sprRunningLeft : SLOT_sprWalkingLeft)));
    } else if (On(c, SLOT_isWalkingRight)) {
        c.Set(VAR_sprite_index,
              Value::CopyOf(c.Slot(On(c, SLOT_isAlerted) ? SLOT_sprRunningRight : SLOT_sprWalkingRight)));
    } else if (On(c, SLOT_isClimbingDown)) {
        c.Set(VAR_sprite_index, Value::CopyOf(c.Slot(SLOT_sprClimbingDown)));
    } else if (On(c, SLOT_isClimbingUp)) {
        c.Set(VAR_sprite_index, Value::CopyOf(c.Slot(SLOT_sprClimbingUp)));
    }
    return result;
}

// Animation End: the hit holds its last frame and starts the stagger's
// end, the leap holds its last frame until the landing, and the end of the
// alert sets the chase going. Walking and climbing loop.
ScriptValue* kvl_Object_obj_enemy_Other_7(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    if (On(c, SLOT_isAttacked)) {
        c.Set(VAR_image_speed, 0);
        c.Set(VAR_image_index, HIT_LAST_FRAME);
        c.Set(VAR_alarm, Value::CopyOf(c.Slot(SLOT_reloadAttacked)), demon::ALARM_STAGGER);
    } else if (On(c, SLOT_isJumping)) {
        c.Set(VAR_image_speed, 0);
        c.Set(VAR_image_index, LEAP_LAST_FRAME);
    } else if (On(c, SLOT_isAlerted)) {
        c.SetSlot(SLOT_isStopped, 0);
        Animate(c);
    }
    return result;
}

ScriptValue* kvl_Object_obj_enemy_Draw_0(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    DrawSelf(self);
    return result;
}

ScriptValue* kvl_Object_obj_demon_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    return Skin(self, other, result, DEMON_SPRITES);
}

ScriptValue* kvl_Object_obj_legacy_demon_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                  ScriptValue**)
{
    return Skin(self, other, result, LEGACY_DEMON_SPRITES);
}

ScriptValue* kvl_Object_obj_demon_spawn_Other_10(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**)
{
    return Spawn(self, other, result, asset::obj_demon);
}

ScriptValue* kvl_Object_obj_legacy_demon_spawn_Other_10(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                        ScriptValue**)
{
    return Spawn(self, other, result, asset::obj_legacy_demon);
}

} // namespace game::routines
