// The sparks and smoke of the shotgun. A ricochet (obj_gun_richochet and
// its bird and slug children) is the spark a tracer leaves at a block: one
// run of its animation, randomly mirrored. A puff of smoke (obj_gun_smoke
// at the muzzle, obj_gun_richochet_smoke at a ricochet or a hit) drifts,
// slows, turns ever faster, grows and fades out over 67 steps.
#include "Files/Exec/Exec_Game.h"
#include "Files/Function/Function_Math.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Slots.h"
#include "game/objects/Objects_Effects.h"

#include <algorithm>

namespace game::routines {

namespace {

// A puff turns up to 4 degrees a step either way, reaching full spin in
// 20 steps.
constexpr double SPIN_SPREAD = 8;
constexpr double SPIN_GROWTH = 0.05;
constexpr double PUFF_ALPHA = 0.5;
constexpr double FADE = 0.0075;
constexpr double GROWTH = 0.02;
constexpr double MUZZLE_SCALE = 1.5;
constexpr double RICHOCHET_SCALE = 1;
// Drift: 4 to 20 pixels a step at first, 1 less every step.
constexpr double DRIFT_MIN = 4;
constexpr double DRIFT_SPREAD = 16;
constexpr double DRIFT_FRICTION = 1;
// A muzzle puff moves in front of the figures 3 steps after the shot.
constexpr double BEHIND_STEPS = 3;
constexpr double FRONT_DEPTH = -20;

} // namespace

// Create: a random mirror image.
ScriptValue* kvl_Object_obj_gun_richochet_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                   ScriptValue**)
{
    Context c(self, other);
    c.Set(VAR_image_yscale, effects::Choose({1, -1}));
    return result;
}

// Animation End: the spark has shown once.
ScriptValue* kvl_Object_obj_gun_richochet_Other_7(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                  ScriptValue**)
{
    Context c(self, other);
    effects::DestroySelf(c);
    return result;
}

// Create: the puff's look and drift; its direction is the creator's.
ScriptValue* kvl_Object_obj_gun_smoke_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**)
{
    Context c(self, other);
    c.SetSlot(SLOT_spin, RandomReal(SPIN_SPREAD) - SPIN_SPREAD / 2);
    c.SetSlot(SLOT_spin_scale, 0);
    c.SetSlot(SLOT_angle, RandomReal(360));
    c.SetSlot(SLOT_alpha, PUFF_ALPHA);
    c.SetSlot(SLOT_scale, MUZZLE_SCALE);
    c.SetSlot(SLOT_flip, effects::Choose({1, -1}));
    c.Set(VAR_image_index, effects::Choose({0, 1, 2}));
    c.Set(VAR_image_speed, 0);
    c.Set(VAR_friction, DRIFT_FRICTION);
    c.Set(VAR_speed, RandomReal(DRIFT_SPREAD) + DRIFT_MIN);
    c.Set(VAR_alarm, BEHIND_STEPS, 0);
    return result;
}

// Alarm 0: in front of the figures.
ScriptValue* kvl_Object_obj_gun_smoke_Alarm_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**)
{
    Context c(self, other);
    c.Set(VAR_depth, FRONT_DEPTH);
    return result;
}

// Step: the spin grows to full, the puff turns, fades (and is gone at
// nothing) and grows.
ScriptValue* kvl_Object_obj_gun_smoke_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    c.SetSlot(SLOT_spin_scale, std::min(c.SlotReal(SLOT_spin_scale) + SPIN_GROWTH, 1.0));
    c.SetSlot(SLOT_angle, c.SlotReal(SLOT_angle) + c.SlotReal(SLOT_spin) * c.SlotReal(SLOT_spin_scale));
    c.SetSlot(SLOT_alpha, c.SlotReal(SLOT_alpha) - FADE);
    if (Le(c.SlotReal(SLOT_alpha), 0))
        effects::DestroySelf(c);
    c.SetSlot(SLOT_scale, c.SlotReal(SLOT_scale) + GROWTH);
    return result;
}

// Draw: the puff's frame, scaled, mirrored, turned and faded.
ScriptValue* kvl_Object_obj_gun_smoke_Draw_0(CInstance* self, CInstance* other, ScriptValue* result, int, ScriptValue**)
{
    Context c(self, other);
    const double scale = c.SlotReal(SLOT_scale);
    effects::Draw(self, c.GetReal(VAR_sprite_index), c.GetReal(VAR_image_index), c.GetReal(VAR_x), c.GetReal(VAR_y),
                  scale, scale * c.SlotReal(SLOT_flip), c.SlotReal(SLOT_angle), c.SlotReal(SLOT_alpha));
    return result;
}

// Create, ricochet smoke: the puff's, at a smaller size.
ScriptValue* kvl_Object_obj_gun_richochet_smoke_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                         ScriptValue**)
{
    Context c(self, other);
    c.Call(BI_event_inherited);
    c.SetSlot(SLOT_scale, RICHOCHET_SCALE);
    return result;
}

} // namespace game::routines
