// Blood for hits and deaths: droplets (obj_gore_particle) that fly from a
// pellet hit and may settle as a stain, the splash (obj_gore_smack) and
// the large stain (obj_gore_stain_big) where something dies, the stains
// (obj_gore_stain), and the burst (obj_gore_explosion) of a camping death.
// Gore lives the same whatever the gore option; the option only decides
// whether droplets, splashes and stains are drawn. The burst always is.
#include "Files/Exec/Exec_Game.h"
#include "Files/Function/Function_GraphicsSprite.h"
#include "Files/Function/Function_Math.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Slots.h"
#include "game/generated/Game_Assets.h"
#include "game/objects/Objects_Effects.h"

namespace game::routines {

namespace {

constexpr double DROPLET_GRAVITY = 3;
// A droplet's speed (24 to 48), opacity (0.5 to 1) and thickness (0.3 to
// 0.6); a faster droplet is drawn as a longer streak.
constexpr double DROPLET_SPEED_MIN = 24;
constexpr double DROPLET_SPEED_SPREAD = 24;
constexpr double DROPLET_ALPHA_MIN = 0.5;
constexpr double DROPLET_ALPHA_SPREAD = 0.5;
constexpr double DROPLET_SCALE_MIN = 0.3;
constexpr double DROPLET_SCALE_SPREAD = 0.3;
constexpr double STREAK_SPEED = 20;
// A droplet settles as a stain with chance 1 in 30 a step.
constexpr double STAIN_CHANCE = 30;
constexpr double SPLASH_SPEED = 0.5;

/// Runs the draw of gore only when the gore option shows it.
void DrawSelfIfShown(CInstance* self)
{
    if (effects::GoreShown())
        DrawSelf(self);
}

} // namespace

// Create, droplet: thrown along the creator's direction.
ScriptValue* kvl_Object_obj_gore_particle_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                   ScriptValue**)
{
    Context c(self, other);
    c.Set(VAR_gravity, DROPLET_GRAVITY);
    c.Set(VAR_speed, RandomReal(DROPLET_SPEED_SPREAD) + DROPLET_SPEED_MIN);
    c.SetSlot(SLOT_alpha, RandomReal(DROPLET_ALPHA_SPREAD) + DROPLET_ALPHA_MIN);
    c.SetSlot(SLOT_scale, RandomReal(DROPLET_SCALE_SPREAD) + DROPLET_SCALE_MIN);
    return result;
}

// Step, droplet: now and then it settles where it is as a stain.
ScriptValue* kvl_Object_obj_gore_particle_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**)
{
    Context c(self, other);
    if (!effects::OneIn(STAIN_CHANCE))
        return result;
    int32_t stain = effects::CreateHere(c, asset::obj_gore_stain);
    c.With(stain, [&] { c.Set(VAR_image_angle, c.Get(c.other, VAR_direction).Real() + 45); });
    effects::DestroySelf(c);
    return result;
}

// Collision with a block, and Outside Room: the droplet is gone without a
// stain.
ScriptValue* kvl_Object_obj_gore_particle_Collision_68(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                       ScriptValue**)
{
    Context c(self, other);
    effects::DestroySelf(c);
    return result;
}

ScriptValue* kvl_Object_obj_gore_particle_Other_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                  ScriptValue**)
{
    Context c(self, other);
    effects::DestroySelf(c);
    return result;
}

// Draw, droplet: a streak along its path, as long as it is fast.
ScriptValue* kvl_Object_obj_gore_particle_Draw_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**)
{
    if (!effects::GoreShown())
        return result;
    Context c(self, other);
    effects::Draw(self, c.GetReal(VAR_sprite_index), 0, c.GetReal(VAR_x), c.GetReal(VAR_y),
                  c.GetReal(VAR_speed) / STREAK_SPEED, c.SlotReal(SLOT_scale), c.GetReal(VAR_direction),
                  c.SlotReal(SLOT_alpha));
    return result;
}

// Create, splash: half a frame a step, turned and mirrored at random.
ScriptValue* kvl_Object_obj_gore_smack_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**)
{
    Context c(self, other);
    c.Set(VAR_image_speed, SPLASH_SPEED);
    c.Set(VAR_image_angle, RandomReal(360));
    c.Set(VAR_image_yscale, effects::Choose({1, -1}));
    return result;
}

// Animation End, splash: it has played once.
ScriptValue* kvl_Object_obj_gore_smack_Other_7(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**)
{
    Context c(self, other);
    effects::DestroySelf(c);
    return result;
}

ScriptValue* kvl_Object_obj_gore_smack_Draw_0(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    DrawSelfIfShown(self);
    return result;
}

// Create, stain: one of four stains at random opacity and size, lasting
// shorter on smaller devices.
ScriptValue* kvl_Object_obj_gore_stain_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**)
{
    Context c(self, other);
    c.Set(VAR_image_index, effects::Choose({0, 1, 2, 3}));
    c.Set(VAR_image_speed, 0);
    c.Set(VAR_image_alpha, RandomReal(0.4) + 0.6);
    c.SetSlot(SLOT_scale, RandomReal(0.6) + 0.8);
    c.Set(VAR_alarm, effects::RemainsLifetime(), 0);
    return result;
}

// Alarm 0 and Outside Room, stain (and large stain): it is gone.
ScriptValue* kvl_Object_obj_gore_stain_Alarm_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**)
{
    Context c(self, other);
    effects::DestroySelf(c);
    return result;
}

ScriptValue* kvl_Object_obj_gore_stain_Other_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**)
{
    Context c(self, other);
    effects::DestroySelf(c);
    return result;
}

// Draw, stain: its frame at its size and angle.
ScriptValue* kvl_Object_obj_gore_stain_Draw_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**)
{
    if (!effects::GoreShown())
        return result;
    Context c(self, other);
    const double scale = c.SlotReal(SLOT_scale);
    effects::Draw(self, c.GetReal(VAR_sprite_index), c.GetReal(VAR_image_index), c.GetReal(VAR_x), c.GetReal(VAR_y),
                  scale, scale, c.GetReal(VAR_image_angle), c.GetReal(VAR_image_alpha));
    return result;
}

// Create, large stain (in place of the stain's): one of two, turned at
// random, lasting 500 to 2000 steps on every device.
ScriptValue* kvl_Object_obj_gore_stain_big_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                    ScriptValue**)
{
    Context c(self, other);
    c.Set(VAR_image_index, effects::Choose({0, 1}));
    c.Set(VAR_image_speed, 0);
    c.Set(VAR_image_alpha, RandomReal(0.4) + 0.5);
    c.Set(VAR_image_angle, RandomReal(360));
    c.Set(VAR_alarm, RandomRange(500, 2000), 0);
    return result;
}

ScriptValue* kvl_Object_obj_gore_stain_big_Draw_0(CInstance* self, CInstance*, ScriptValue* result, int, ScriptValue**)
{
    DrawSelfIfShown(self);
    return result;
}

// Create, burst: its 16 frames in 20 steps.
ScriptValue* kvl_Object_obj_gore_explosion_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                    ScriptValue**)
{
    Context c(self, other);
    c.Set(VAR_image_speed, Context::GlobalReal(GLOBAL_anim_speed) * 2);
    return result;
}

// Animation End, burst: it has played once.
ScriptValue* kvl_Object_obj_gore_explosion_Other_7(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                   ScriptValue**)
{
    Context c(self, other);
    effects::DestroySelf(c);
    return result;
}

} // namespace game::routines
