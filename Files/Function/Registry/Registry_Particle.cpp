// Registration table of the "Particle.." group: particle types, systems,
// particles, emitters and the built-in effects.
//
// The order of the rows gives the built-ins their ids: never reorder,
// insert or remove a row. The colour and color spellings share a routine.
#include "Files/Function/Function_Particle.h"
#include "Files/Function/Registry/Function_Registry.h"
#include "Files/Function/Registry/Registry_WorldAndDrawing.h"

namespace {

// Both spellings of a name have their own row and so their own id, though they share a routine:
// part_type_colour_mix is 15 places after part_type_create and part_type_color_mix is 16. Eight
// such pairs stand in the table. F_PartTypeColour3 serves four names, colour3, color3, colour and
// color, and F_PartTypeAlpha3 serves alpha3 and alpha, so a change to either routine reaches all
// its names. Rows that share a routine must also keep the same argument count, as they do now.
const BuiltinRow g_particleRows[] = {
    // Particle types.
    {"part_type_create", F_PartTypeCreate, 0},
    {"part_type_destroy", F_PartTypeDestroy, 1},
    {"part_type_exists", F_PartTypeExists, 1},
    {"part_type_clear", F_PartTypeClear, 1},
    {"part_type_shape", F_PartTypeShape, 2},
    {"part_type_sprite", F_PartTypeSprite, 5},
    {"part_type_size", F_PartTypeSize, 5},
    {"part_type_scale", F_PartTypeScale, 3},
    {"part_type_life", F_PartTypeLife, 3},
    {"part_type_step", F_PartTypeStep, 3},
    {"part_type_death", F_PartTypeDeath, 3},
    {"part_type_speed", F_PartTypeSpeed, 5},
    {"part_type_direction", F_PartTypeDirection, 5},
    {"part_type_orientation", F_PartTypeOrientation, 6},
    {"part_type_gravity", F_PartTypeGravity, 3},
    {"part_type_colour_mix", F_PartTypeColourMix, 3},
    {"part_type_color_mix", F_PartTypeColourMix, 3},
    {"part_type_colour_rgb", F_PartTypeColourRGB, 7},
    {"part_type_color_rgb", F_PartTypeColourRGB, 7},
    {"part_type_colour_hsv", F_PartTypeColourHSV, 7},
    {"part_type_color_hsv", F_PartTypeColourHSV, 7},
    {"part_type_colour1", F_PartTypeColour1, 2},
    {"part_type_color1", F_PartTypeColour1, 2},
    {"part_type_colour2", F_PartTypeColour2, 3},
    {"part_type_color2", F_PartTypeColour2, 3},
    {"part_type_colour3", F_PartTypeColour3, 4},
    {"part_type_color3", F_PartTypeColour3, 4},
    {"part_type_colour", F_PartTypeColour3, 4},
    {"part_type_color", F_PartTypeColour3, 4},
    {"part_type_alpha1", F_PartTypeAlpha1, 2},
    {"part_type_alpha2", F_PartTypeAlpha2, 3},
    {"part_type_alpha3", F_PartTypeAlpha3, 4},
    {"part_type_alpha", F_PartTypeAlpha3, 4},
    {"part_type_blend", F_PartTypeBlend, 2},

    // Particle systems.
    {"part_system_create", F_PartSystemCreate, 0},
    {"part_system_destroy", F_PartSystemDestroy, 1},
    {"part_system_exists", F_PartSystemExists, 1},
    {"part_system_clear", F_PartSystemClear, 1},
    {"part_system_draw_order", F_PartSystemDrawOrder, 2},
    {"part_system_depth", F_PartSystemDepth, 2},
    {"part_system_position", F_PartSystemPosition, 3},
    {"part_system_automatic_update", F_PartSystemAutomaticUpdate, 2},
    {"part_system_automatic_draw", F_PartSystemAutomaticDraw, 2},
    {"part_system_update", F_PartSystemUpdate, 1},
    {"part_system_drawit", F_PartSystemDrawit, 1},

    // Particles.
    {"part_particles_create", F_PartParticlesCreate, 5},
    {"part_particles_create_colour", F_PartParticlesCreateColour, 6},
    {"part_particles_create_color", F_PartParticlesCreateColour, 6},
    {"part_particles_clear", F_PartParticlesClear, 1},
    {"part_particles_count", F_PartParticlesCount, 1},

    // Emitters.
    {"part_emitter_create", F_PartEmitterCreate, 1},
    {"part_emitter_destroy", F_PartEmitterDestroy, 2},
    {"part_emitter_destroy_all", F_PartEmitterDestroyAll, 1},
    {"part_emitter_exists", F_PartEmitterExists, 2},
    {"part_emitter_clear", F_PartEmitterClear, 2},
    {"part_emitter_region", F_PartEmitterRegion, 8},
    {"part_emitter_burst", F_PartEmitterBurst, 4},
    {"part_emitter_stream", F_PartEmitterStream, 4},

    // Effects.
    {"effect_create_below", F_EffectCreateBelow, 5},
    {"effect_create_above", F_EffectCreateAbove, 5},
    {"effect_clear", F_EffectClear, 0},
};

} // namespace

// Adds the 61 particle rows in the order they are written. If part_type_create gets id N,
// part_system_create gets N + 34, part_particles_create N + 45, part_emitter_create N + 50,
// effect_create_below N + 58 and effect_clear N + 60. The next group to register starts at N + 61,
// so its ids rest on this table's length as well as on the order of the registration calls.
void RegisterParticleBuiltins()
{
    // The table goes in whole and without a condition, so the group takes the same number of ids
    // in each run. No row uses -1: the counts are fixed and run from 0, as for part_system_create,
    // to 8 for part_emitter_region. The row's count is separate from the routine, so a routine
    // that starts to read another argument needs the count raised in each row that names it, in
    // both spellings.
    RegisterBuiltinRows(g_particleRows);
}
