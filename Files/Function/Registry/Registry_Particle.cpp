// Registration table of the "Particle.." group: particle types, systems,
// particles, emitters and the built-in effects.
//
// The order of the rows gives the built-ins their ids: never reorder,
// insert or remove a row. A row whose routine is not written yet points
// at the placeholder that answers its built-in's neutral result; the
// real routine later replaces the routine only.
#include "Files/Function/Function_Registry.h"
#include "Files/Function/Registry/Registry_WorldAndDrawing.h"

namespace {

const BuiltinRow g_particleRows[] = {
    // Particle types.
    {"part_type_create", F_Placeholder_Zero, 0},
    {"part_type_destroy", F_Placeholder_None, 1},
    {"part_type_exists", F_Placeholder_Zero, 1},
    {"part_type_clear", F_Placeholder_None, 1},
    {"part_type_shape", F_Placeholder_None, 2},
    {"part_type_sprite", F_Placeholder_None, 5},
    {"part_type_size", F_Placeholder_None, 5},
    {"part_type_scale", F_Placeholder_None, 3},
    {"part_type_life", F_Placeholder_None, 3},
    {"part_type_step", F_Placeholder_None, 3},
    {"part_type_death", F_Placeholder_None, 3},
    {"part_type_speed", F_Placeholder_None, 5},
    {"part_type_direction", F_Placeholder_None, 5},
    {"part_type_orientation", F_Placeholder_None, 6},
    {"part_type_gravity", F_Placeholder_None, 3},
    {"part_type_colour_mix", F_Placeholder_None, 3},
    {"part_type_color_mix", F_Placeholder_None, 3},
    {"part_type_colour_rgb", F_Placeholder_None, 7},
    {"part_type_color_rgb", F_Placeholder_None, 7},
    {"part_type_colour_hsv", F_Placeholder_None, 7},
    {"part_type_color_hsv", F_Placeholder_None, 7},
    {"part_type_colour1", F_Placeholder_None, 2},
    {"part_type_color1", F_Placeholder_None, 2},
    {"part_type_colour2", F_Placeholder_None, 3},
    {"part_type_color2", F_Placeholder_None, 3},
    {"part_type_colour3", F_Placeholder_None, 4},
    {"part_type_color3", F_Placeholder_None, 4},
    {"part_type_colour", F_Placeholder_None, 4},
    {"part_type_color", F_Placeholder_None, 4},
    {"part_type_alpha1", F_Placeholder_None, 2},
    {"part_type_alpha2", F_Placeholder_None, 3},
    {"part_type_alpha3", F_Placeholder_None, 4},
    {"part_type_alpha", F_Placeholder_None, 4},
    {"part_type_blend", F_Placeholder_None, 2},

    // Particle systems.
    {"part_system_create", F_Placeholder_Zero, 0},
    {"part_system_destroy", F_Placeholder_None, 1},
    {"part_system_exists", F_Placeholder_Zero, 1},
    {"part_system_clear", F_Placeholder_None, 1},
    {"part_system_draw_order", F_Placeholder_None, 2},
    {"part_system_depth", F_Placeholder_None, 2},
    {"part_system_position", F_Placeholder_None, 3},
    {"part_system_automatic_update", F_Placeholder_None, 2},
    {"part_system_automatic_draw", F_Placeholder_None, 2},
    {"part_system_update", F_Placeholder_None, 1},
    {"part_system_drawit", F_Placeholder_None, 1},

    // Particles.
    {"part_particles_create", F_Placeholder_None, 5},
    {"part_particles_create_colour", F_Placeholder_None, 6},
    {"part_particles_create_color", F_Placeholder_None, 6},
    {"part_particles_clear", F_Placeholder_None, 1},
    {"part_particles_count", F_Placeholder_Zero, 1},

    // Emitters.
    {"part_emitter_create", F_Placeholder_MinusOne, 1},
    {"part_emitter_destroy", F_Placeholder_None, 2},
    {"part_emitter_destroy_all", F_Placeholder_None, 1},
    {"part_emitter_exists", F_Placeholder_Zero, 2},
    {"part_emitter_clear", F_Placeholder_None, 2},
    {"part_emitter_region", F_Placeholder_None, 8},
    {"part_emitter_burst", F_Placeholder_None, 4},
    {"part_emitter_stream", F_Placeholder_None, 4},

    // Effects.
    {"effect_create_below", F_Placeholder_None, 5},
    {"effect_create_above", F_Placeholder_None, 5},
    {"effect_clear", F_Placeholder_None, 0},
};

} // namespace

void RegisterParticleBuiltins()
{
    RegisterBuiltinRows(g_particleRows);
}
