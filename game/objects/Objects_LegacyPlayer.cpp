// obj_legacy_player: the player with the older set of sprites. He moves,
// fights and dies as obj_player does (he inherits every other event); his
// own are the sprites of his Create, a standing pose of its own, and a
// Draw that lays out the older figure: the arm and gun lower and nearer the
// body, the head turning with the aim, and a punch that swings the
// shotgun back and thrusts the fist forward.
#include "Files/Exec/Exec_Game.h"
#include "Files/Function/Function_GraphicsSprite.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Slots.h"
#include "game/generated/Game_Assets.h"
#include "game/objects/Objects_Player.h"

namespace game::routines {

using player::On;
using player::OnTruncated;

namespace {

// Facing left, the arm and gun layers move this far right.
constexpr double FACING_LEFT_OFFSET = 12;
// While punching, the shotgun and the arm behind the body turn this far
// from the aim, back over the shoulder.
constexpr double PUNCH_TURN = 35;
// The punch's frames advance this many times the animation speed.
constexpr double PUNCH_SPEED = 2.2;
// The arm and gun layers' place relative to the origin (before the
// facing's offset).
constexpr double SHOULDER_X = -6;
constexpr double SHOULDER_Y = 10;

// Back layer, body, head and front layer; only the body while climbing
// without an attack.
void DrawFigure(Context& c)
{
    const bool punching = On(c, SLOT_isPunching);
    const bool shooting = On(c, SLOT_isShooting);
    const bool limbs = !On(c, SLOT_isClimbing) || OnTruncated(c, SLOT_isPunching) || OnTruncated(c, SLOT_isShooting);
    const double x = c.GetReal(VAR_x);
    const double y = c.GetReal(VAR_y);
    const double shoulderX = x + SHOULDER_X + c.SlotReal(SLOT_offset);
    const double shoulderY = y + SHOULDER_Y;
    const double xscale = c.SlotReal(SLOT_xscale);
    const double angle = c.SlotReal(SLOT_angle);
    const double reloadFrame = shooting ? c.SlotReal(SLOT_reloadIndex) : 0;

    if (limbs) {
        if (punching) {
            const double turned = c.SlotReal(SLOT_punch_angle);
            player::DrawLayer(c.self, c.SlotReal(SLOT_sprPunchShotgun), 0, shoulderX, shoulderY, 1, xscale, turned);
            player::DrawLayer(c.self, c.SlotReal(SLOT_sprShootArm), 0, shoulderX, shoulderY, 1, xscale, turned);
        } else {
            player::DrawLayer(c.self, c.SlotReal(SLOT_sprShootArm), reloadFrame, shoulderX, shoulderY, 1, xscale,
                              angle);
        }
    }
    player::DrawLayer(c.self, c.GetReal(VAR_sprite_index), c.GetReal(VAR_image_index), x, y, xscale, 1, 0);
    if (!limbs)
        return;
    player::DrawLayer(c.self, c.SlotReal(SLOT_sprRunningHead), c.GetReal(VAR_image_index), x, y, 1, xscale, angle);
    if (punching)
        player::DrawLayer(c.self, c.SlotReal(SLOT_sprPunchArm), c.SlotReal(SLOT_punchIndex), shoulderX, shoulderY, 1,
                          xscale, angle);
    else
        player::DrawLayer(c.self, c.SlotReal(SLOT_sprShotgun), reloadFrame, shoulderX, shoulderY, 1, xscale, angle);
}

} // namespace

// Create: the player's Create, then the older sprites and the animation
// choice with them.
ScriptValue* kvl_Object_obj_legacy_player_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                   ScriptValue**)
{
    Context c(self, other);
    c.Call(BI_event_inherited);
    c.SetSlot(SLOT_sprRunningBody, asset::spr_legacy_player_body);
    c.SetSlot(SLOT_sprRunningHead, asset::spr_legacy_player_head);
    c.SetSlot(SLOT_sprShotgun, asset::spr_legacy_player_shotgun);
    c.SetSlot(SLOT_sprShootArm, asset::spr_legacy_player_shoot_arm);
    c.SetSlot(SLOT_sprClimb, asset::spr_legacy_player_climb);
    c.SetSlot(SLOT_sprPunchShotgun, asset::spr_legacy_player_shotgun);
    c.SetSlot(SLOT_sprPunchArm, asset::spr_legacy_player_punch_arm);
    c.SetSlot(SLOT_sprDie, asset::spr_legacy_player_die);
    player::Animate(c);
    return result;
}

// User event 0: the player's animation choice; standing still shows the
// standing pose instead of the body's first frame.
ScriptValue* kvl_Object_obj_legacy_player_Other_10(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                   ScriptValue**)
{
    Context c(self, other);
    c.Call(BI_event_inherited);
    if (Eq(c.GetReal(VAR_sprite_index), c.SlotReal(SLOT_sprRunningBody)) && Eq(c.GetReal(VAR_image_speed), 0) &&
        Eq(c.GetReal(VAR_image_index), 0))
        c.Set(VAR_sprite_index, asset::spr_legacy_player_stand);
    return result;
}

// Draw: as the player's, with the older figure's offsets, the punch turn
// of the gun layers and a faster punch that ends with the fist's frames.
ScriptValue* kvl_Object_obj_legacy_player_Draw_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**)
{
    Context c(self, other);
    player::Aim(c);
    c.SetSlot(SLOT_angle, c.SlotReal(SLOT_actual_angle));
    c.SetSlot(SLOT_offset, 0);
    player::Face(c, FACING_LEFT_OFFSET);
    const bool facingLeft = c.SlotReal(SLOT_xscale) < 0;
    c.SetSlot(SLOT_punch_angle, c.SlotReal(SLOT_angle) + (facingLeft ? PUNCH_TURN : -PUNCH_TURN));
    player::LimitArm(c);
    DrawFigure(c);
    player::Reload(c);
    player::Swing(c, SLOT_sprPunchArm, PUNCH_SPEED);
    return result;
}

} // namespace game::routines
