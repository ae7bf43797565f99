// The shotgun's tracers, one per pellet or slug: obj_gun_tracer (00 shot)
// and its children obj_bird_tracer and obj_slug_tracer. A tracer flies
// 120 to 150 pixels a step in 15-pixel moves, ricochets out of existence
// when a step leaves it inside a block (a spark and a puff of smoke), and
// does its shot's damage to the demons it ends a step on: 25 off a demon's
// life (bird shot only to a living one), or a slug's kill, one demon a step
// up to its allowance.
#include "Files/Command/Command_Instance.h"
#include "Files/Command/Command_Motion.h"
#include "Files/Exec/Exec_Game.h"
#include "Files/Function/Function_Math.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Slots.h"
#include "game/generated/Game_Assets.h"
#include "game/objects/Objects_Effects.h"

namespace game::routines {

namespace {

// A tracer moves this far at a time, 8, 9 or 10 times a step.
constexpr double MOVE = 15;
// What a pellet takes off a demon's life.
constexpr double PELLET_DAMAGE = 25;
// Droplets thrown by a hit, and their spread about the flight in degrees.
constexpr int HIT_DROPLETS = 4;
constexpr double DROPLET_SPREAD = 60;
// The game writes pi to 15 decimals.
constexpr double PI = 3.14159265358979;

double SlotOf(CInstance* instance, int32_t slot)
{
    return Context::RealOf(Context::Slot(instance, slot));
}

bool BlockAt(Context& c, double x, double y)
{
    return Command_PlaceMeeting(c.self, asset::obj_block, static_cast<float>(x), static_cast<float>(y));
}

// instance_place(x, y, obj_enemy): the first demon under the tracer in
// instance order, dead or alive, or noone.
double DemonHere(Context& c)
{
    CInstance* demon = Command_InstancePlace(c.self, static_cast<float>(c.GetReal(VAR_x)),
                                             static_cast<float>(c.GetReal(VAR_y)), asset::obj_enemy);
    return demon != nullptr ? demon->id : NOONE;
}

// `enemy` = the first demon under the tracer (or noone); whether it lives.
bool FindLivingDemon(Context& c)
{
    c.SetSlot(SLOT_enemy, DemonHere(c));
    const double enemy = c.SlotReal(SLOT_enemy);
    return Ne(enemy, NOONE) && Gt(SlotOf(Instance_Find(static_cast<int32_t>(enemy)), SLOT_life), 0);
}

// The hit itself, in the demon the tracer ends on: its life lowered (or
// set, for a slug), then its user event 2 with the tracer as other.
void Strike(Context& c, bool kill)
{
    c.With(static_cast<int32_t>(DemonHere(c)), [&] {
        c.SetSlot(SLOT_life, kill ? 0 : c.SlotReal(SLOT_life) - PELLET_DAMAGE);
        c.Call(BI_event_user, 2);
    });
}

// What a hit leaves: a puff of smoke any way, four droplets along the
// flight.
void Splatter(Context& c)
{
    int32_t smoke = effects::CreateHere(c, asset::obj_gun_richochet_smoke);
    c.With(smoke, [&] { c.Set(VAR_direction, RandomReal(360)); });
    for (int i = 0; i < HIT_DROPLETS; i++) {
        int32_t droplet = effects::CreateHere(c, asset::obj_gore_particle);
        c.With(droplet, [&] {
            c.Set(VAR_direction,
                  c.Get(c.other, VAR_direction).Real() + RandomReal(DROPLET_SPREAD) - DROPLET_SPREAD / 2);
        });
    }
}

// The values every tracer starts with; the children then name their own
// sprites and spark.
void Start(Context& c, int32_t tracer, int32_t particle, int32_t richochet)
{
    c.SetSlot(SLOT_refresh, effects::Choose({8, 9, 10}));
    c.SetSlot(SLOT_steps, 0);
    c.SetSlot(SLOT_dir, c.Get(VAR_direction));
    c.SetSlot(SLOT_sprite_tracer, tracer);
    c.SetSlot(SLOT_sprite_particle, particle);
    c.SetSlot(SLOT_object_richochet, richochet);
}

} // namespace

// Create: 00 shot.
ScriptValue* kvl_Object_obj_gun_tracer_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                ScriptValue**)
{
    Context c(self, other);
    Start(c, asset::spr_gun_tracer, asset::spr_gun_tracer_particle, asset::obj_gun_richochet);
    return result;
}

// Begin Step: the flight, `refresh` moves of 15 pixels along the
// direction. Each move records where it came from and the heading a
// ricochet would take: mirrored about the vertical when its horizontal
// part entered a block, about the horizontal when its vertical part did
// (that test wins when both hold). Only the last move's heading is kept.
ScriptValue* kvl_Object_obj_gun_tracer_Step_1(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**)
{
    Context c(self, other);
    c.SetSlot(SLOT_steps, c.SlotReal(SLOT_steps) + 1);
    c.Set(VAR_image_angle, c.Get(VAR_direction));
    const double moves = c.SlotReal(SLOT_refresh);
    for (double i = 0; Lt(i, moves); i++) {
        const double direction = c.GetReal(VAR_direction);
        const double r = direction * PI / 180;
        const double cos = CosSnapped(r);
        const double sin = c.Call(BI_sin, r).Real();
        c.Set(VAR_x, c.GetReal(VAR_x) + cos * MOVE);
        c.Set(VAR_y, c.GetReal(VAR_y) - sin * MOVE);
        c.SetSlot(SLOT_xprev, c.GetReal(VAR_x) - cos * MOVE);
        c.SetSlot(SLOT_yprev, c.GetReal(VAR_y) + sin * MOVE);
        c.SetSlot(SLOT_dir, direction);
        if (BlockAt(c, c.GetReal(VAR_x), c.SlotReal(SLOT_yprev)))
            c.SetSlot(SLOT_dir, -direction);
        if (BlockAt(c, c.SlotReal(SLOT_xprev), c.GetReal(VAR_y)))
            c.SetSlot(SLOT_dir, 180 - direction);
    }
    return result;
}

// Step: a tracer that ended its flight inside a block ricochets: the spark
// along the mirrored heading, the smoke back along the mirrored path.
ScriptValue* kvl_Object_obj_gun_tracer_Step_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**)
{
    Context c(self, other);
    if (!BlockAt(c, c.GetReal(VAR_x), c.GetReal(VAR_y)))
        return result;
    int32_t spark = effects::CreateHere(c, static_cast<int32_t>(c.SlotReal(SLOT_object_richochet)));
    c.With(spark, [&] { c.Set(VAR_image_angle, SlotOf(c.other, SLOT_dir)); });
    int32_t smoke = effects::CreateHere(c, asset::obj_gun_richochet_smoke);
    c.With(smoke, [&] { c.Set(VAR_direction, SlotOf(c.other, SLOT_dir) + 180); });
    effects::DestroySelf(c);
    return result;
}

// End Step, 00 shot: any demon the tracer ends on takes the hit and stops
// it, whatever that demon's life.
ScriptValue* kvl_Object_obj_gun_tracer_Step_2(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**)
{
    Context c(self, other);
    if (Eq(DemonHere(c), NOONE))
        return result;
    Strike(c, false);
    Splatter(c);
    effects::DestroySelf(c);
    return result;
}

// Outside Room: the tracer is gone.
ScriptValue* kvl_Object_obj_gun_tracer_Other_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**)
{
    Context c(self, other);
    effects::DestroySelf(c);
    return result;
}

// Draw: a flickering streak. The particle shows with chance 1 / steps, the
// streak with 1 / (2 steps)², so the tracer fades out as it flies.
ScriptValue* kvl_Object_obj_gun_tracer_Draw_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                              ScriptValue**)
{
    Context c(self, other);
    const double x = c.GetReal(VAR_x);
    const double y = c.GetReal(VAR_y);
    const double direction = c.GetReal(VAR_direction);
    const double steps = c.SlotReal(SLOT_steps);
    if (effects::OneIn(steps))
        effects::Draw(self, c.SlotReal(SLOT_sprite_particle), 0, x, y, 1, 1, direction, 1);
    if (effects::OneIn(c.Call(BI_sqr, steps * 2).Real()))
        effects::Draw(self, c.SlotReal(SLOT_sprite_tracer), 0, x, y, 1, 1, direction, 1);
    return result;
}

// Create: bird shot.
ScriptValue* kvl_Object_obj_bird_tracer_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**)
{
    Context c(self, other);
    Start(c, asset::spr_bird_tracer, asset::spr_bird_tracer_particle, asset::obj_bird_richochet);
    c.SetSlot(SLOT_enemy, NOONE);
    return result;
}

// End Step, bird shot: only a living demon takes the hit; the first demon
// under the tracer decides, so a dead one lets it fly on.
ScriptValue* kvl_Object_obj_bird_tracer_Step_2(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**)
{
    Context c(self, other);
    if (!FindLivingDemon(c))
        return result;
    Strike(c, false);
    Splatter(c);
    effects::DestroySelf(c);
    return result;
}

// Create: slug shot, which may kill 3 to 5 demons.
ScriptValue* kvl_Object_obj_slug_tracer_Create_0(CInstance* self, CInstance* other, ScriptValue* result, int,
                                                 ScriptValue**)
{
    Context c(self, other);
    Start(c, asset::spr_slug_tracer, asset::spr_slug_tracer_particle, asset::obj_slug_richochet);
    c.SetSlot(SLOT_enemy, NOONE);
    c.SetSlot(SLOT_enemies, RandomRange(3, 5));
    return result;
}

// End Step, slug shot: up to `refresh` passes at the same place, each
// killing the first demon under the slug when it still lives. A demon
// killed keeps its place until its own death handling, so one step kills
// at most one; the slug is spent when its allowance runs out.
ScriptValue* kvl_Object_obj_slug_tracer_Step_2(CInstance* self, CInstance* other, ScriptValue* result, int,
                                               ScriptValue**)
{
    Context c(self, other);
    const double passes = c.SlotReal(SLOT_refresh);
    for (double i = 0; Lt(i, passes); i++) {
        if (!FindLivingDemon(c))
            continue;
        c.SetSlot(SLOT_enemies, c.SlotReal(SLOT_enemies) - 1);
        Strike(c, true);
        Splatter(c);
        if (Le(c.SlotReal(SLOT_enemies), 0)) {
            effects::DestroySelf(c);
            break;
        }
    }
    return result;
}

} // namespace game::routines
