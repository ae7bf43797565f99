// The "Particle.." group: thin shells over the particle types, systems,
// particles and emitters, their update and drawing, and the built-in
// effects. Arguments are read as numbers without a kind check (a missing
// or non-numeric one reads as 0): ids, indexes, counts, shapes,
// distributions and colours rounded to the nearest integer (halves to
// even), switches on at 0.5 or more, everything else taken as a
// single-precision real. Only the built-ins with an answer set the result.
#pragma once

#include "Files/Exec/Exec_Function.h"

/// part_type_create (0 arguments)
void F_PartTypeCreate(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_type_destroy (1 argument)
void F_PartTypeDestroy(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_type_exists (1 argument)
void F_PartTypeExists(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_type_clear (1 argument)
void F_PartTypeClear(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_type_shape (2 arguments)
void F_PartTypeShape(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_type_sprite (5 arguments)
void F_PartTypeSprite(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_type_size (5 arguments)
void F_PartTypeSize(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_type_scale (3 arguments)
void F_PartTypeScale(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_type_life (3 arguments)
void F_PartTypeLife(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_type_step (3 arguments)
void F_PartTypeStep(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_type_death (3 arguments)
void F_PartTypeDeath(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_type_speed (5 arguments)
void F_PartTypeSpeed(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_type_direction (5 arguments)
void F_PartTypeDirection(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_type_orientation (6 arguments)
void F_PartTypeOrientation(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_type_gravity (3 arguments)
void F_PartTypeGravity(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_type_colour_mix (3 arguments)
void F_PartTypeColourMix(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_type_colour_rgb (7 arguments)
void F_PartTypeColourRGB(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_type_colour_hsv (7 arguments)
void F_PartTypeColourHSV(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_type_colour1 (2 arguments)
void F_PartTypeColour1(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_type_colour2 (3 arguments)
void F_PartTypeColour2(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_type_colour3 (4 arguments)
void F_PartTypeColour3(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_type_alpha1 (2 arguments)
void F_PartTypeAlpha1(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_type_alpha2 (3 arguments)
void F_PartTypeAlpha2(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_type_alpha3 (4 arguments)
void F_PartTypeAlpha3(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_type_blend (2 arguments)
void F_PartTypeBlend(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_system_create (0 arguments)
void F_PartSystemCreate(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_system_destroy (1 argument)
void F_PartSystemDestroy(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_system_exists (1 argument)
void F_PartSystemExists(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_system_clear (1 argument)
void F_PartSystemClear(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_system_draw_order (2 arguments)
void F_PartSystemDrawOrder(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_system_depth (2 arguments)
void F_PartSystemDepth(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_system_position (3 arguments)
void F_PartSystemPosition(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_system_automatic_update (2 arguments)
void F_PartSystemAutomaticUpdate(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_system_automatic_draw (2 arguments)
void F_PartSystemAutomaticDraw(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_system_update (1 argument)
void F_PartSystemUpdate(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_system_drawit (1 argument)
void F_PartSystemDrawit(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_particles_create (5 arguments)
void F_PartParticlesCreate(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_particles_create_colour (6 arguments)
void F_PartParticlesCreateColour(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_particles_clear (1 argument)
void F_PartParticlesClear(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_particles_count (1 argument)
void F_PartParticlesCount(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_emitter_create (1 argument)
void F_PartEmitterCreate(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_emitter_destroy (2 arguments)
void F_PartEmitterDestroy(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_emitter_destroy_all (1 argument)
void F_PartEmitterDestroyAll(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_emitter_exists (2 arguments)
void F_PartEmitterExists(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_emitter_clear (2 arguments)
void F_PartEmitterClear(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_emitter_region (8 arguments)
void F_PartEmitterRegion(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_emitter_burst (4 arguments)
void F_PartEmitterBurst(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// part_emitter_stream (4 arguments)
void F_PartEmitterStream(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// effect_create_below (5 arguments)
void F_EffectCreateBelow(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// effect_create_above (5 arguments)
void F_EffectCreateAbove(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
/// effect_clear (0 arguments)
void F_EffectClear(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
