// Registration table of the "Action.." group: one built-in per editor action.
//
// The order of the rows gives the built-ins their ids: never reorder,
// insert or remove a row. A row whose routine is not written yet points
// at the placeholder that answers its built-in's neutral result; the
// real routine later replaces the routine only.
#include "Files/Function/Function_Registry.h"
#include "Files/Function/Registry/Registry_WorldAndDrawing.h"

namespace {

// Each row holds the name scripts call, the routine that answers it and the number of arguments it
// takes. The rows here use two placeholders: F_Placeholder_None for plain commands, and
// F_Placeholder_Zero where a caller may test or use the result. Every action_if row has the zero
// one, as do action_kill_object, action_message, action_cd_present, action_cd_playing and
// action_execute_script. The color and colour spellings are separate rows with separate ids, so a
// real routine for action_sprite_color must also go into action_sprite_colour, with the same
// argument count; the same holds for the parttype, plain, fill and line pairs.
const BuiltinRow g_actionRows[] = {
    // Movement.
    {"action_set_relative", F_Placeholder_None, 1},
    {"action_move", F_Placeholder_None, 2},
    {"action_set_motion", F_Placeholder_None, 2},
    {"action_set_hspeed", F_Placeholder_None, 1},
    {"action_set_vspeed", F_Placeholder_None, 1},
    {"action_set_gravity", F_Placeholder_None, 2},
    {"action_set_friction", F_Placeholder_None, 1},
    {"action_move_point", F_Placeholder_None, 3},
    {"action_move_to", F_Placeholder_None, 2},
    {"action_move_start", F_Placeholder_None, 0},
    {"action_move_random", F_Placeholder_None, 2},
    {"action_snap", F_Placeholder_None, 2},
    {"action_wrap", F_Placeholder_None, 1},
    {"action_reverse_xdir", F_Placeholder_None, 0},
    {"action_reverse_ydir", F_Placeholder_None, 0},
    {"action_move_contact", F_Placeholder_None, 3},
    {"action_bounce", F_Placeholder_None, 2},
    {"action_path", F_Placeholder_None, 4},
    {"action_path_end", F_Placeholder_None, 0},
    {"action_path_position", F_Placeholder_None, 1},
    {"action_path_speed", F_Placeholder_None, 1},
    {"action_linear_step", F_Placeholder_None, 4},
    {"action_potential_step", F_Placeholder_None, 4},

    // Instances.
    {"action_create_object", F_Placeholder_None, 3},
    {"action_create_object_motion", F_Placeholder_None, 5},
    {"action_create_object_random", F_Placeholder_None, 6},
    {"action_change_object", F_Placeholder_None, 2},
    {"action_kill_object", F_Placeholder_Zero, 0},
    {"action_kill_position", F_Placeholder_None, 2},

    // Sprite.
    {"action_set_sprite", F_Placeholder_None, 2},
    {"action_sprite_set", F_Placeholder_None, 3},
    {"action_sprite_transform", F_Placeholder_None, 4},
    {"action_sprite_color", F_Placeholder_None, 2},
    {"action_sprite_colour", F_Placeholder_None, 2},

    // Sound.
    {"action_sound", F_Placeholder_None, 2},
    {"action_end_sound", F_Placeholder_None, 1},
    {"action_if_sound", F_Placeholder_Zero, 1},

    // Rooms and game.
    {"action_previous_room", F_Placeholder_None, 0},
    {"action_next_room", F_Placeholder_None, 0},
    {"action_current_room", F_Placeholder_None, 0},
    {"action_another_room", F_Placeholder_None, 1},
    {"action_if_previous_room", F_Placeholder_Zero, 0},
    {"action_if_next_room", F_Placeholder_Zero, 0},
    {"action_end_game", F_Placeholder_None, 0},
    {"action_restart_game", F_Placeholder_None, 0},
    {"action_save_game", F_Placeholder_None, 1},
    {"action_load_game", F_Placeholder_None, 1},

    // Timing and timelines.
    {"action_set_alarm", F_Placeholder_None, 2},
    {"action_sleep", F_Placeholder_None, 2},
    {"action_set_timeline", F_Placeholder_None, 2},
    {"action_set_timeline_position", F_Placeholder_None, 1},
    {"action_set_timeline_speed", F_Placeholder_None, 1},
    {"action_timeline_set", F_Placeholder_None, 4},
    {"action_timeline_start", F_Placeholder_None, 0},
    {"action_timeline_pause", F_Placeholder_None, 0},
    {"action_timeline_stop", F_Placeholder_None, 0},

    // Messages, information and resources.
    {"action_message", F_Placeholder_Zero, 1},
    {"action_show_info", F_Placeholder_None, 0},
    {"action_show_video", F_Placeholder_None, 3},
    {"action_webpage", F_Placeholder_None, 1},
    {"action_replace_sprite", F_Placeholder_None, 3},
    {"action_replace_sound", F_Placeholder_None, 2},
    {"action_replace_background", F_Placeholder_None, 2},
    {"action_snapshot", F_Placeholder_None, 1},
    {"action_fullscreen", F_Placeholder_None, 1},
    {"action_set_cursor", F_Placeholder_None, 2},
    {"action_set_caption", F_Placeholder_None, 6},

    // Questions.
    {"action_if", F_Placeholder_Zero, 1},
    {"action_if_empty", F_Placeholder_Zero, 3},
    {"action_if_collision", F_Placeholder_Zero, 3},
    {"action_if_object", F_Placeholder_Zero, 3},
    {"action_if_number", F_Placeholder_Zero, 3},
    {"action_if_question", F_Placeholder_Zero, 1},
    {"action_if_dice", F_Placeholder_Zero, 1},
    {"action_if_mouse", F_Placeholder_Zero, 1},
    {"action_if_aligned", F_Placeholder_Zero, 2},
    {"action_if_variable", F_Placeholder_Zero, 3},
    {"action_if_score", F_Placeholder_Zero, 2},
    {"action_if_life", F_Placeholder_Zero, 2},
    {"action_if_health", F_Placeholder_Zero, 2},

    // Score, lives and health.
    {"action_set_score", F_Placeholder_None, 1},
    {"action_draw_score", F_Placeholder_None, 3},
    {"action_highscore_show", F_Placeholder_None, 11},
    {"action_highscore_clear", F_Placeholder_None, 0},
    {"action_set_life", F_Placeholder_None, 1},
    {"action_draw_life", F_Placeholder_None, 3},
    {"action_draw_life_images", F_Placeholder_None, 3},
    {"action_set_health", F_Placeholder_None, 1},
    {"action_draw_health", F_Placeholder_None, 6},

    // Particles.
    {"action_partsyst_create", F_Placeholder_None, 1},
    {"action_partsyst_destroy", F_Placeholder_None, 0},
    {"action_partsyst_clear", F_Placeholder_None, 0},
    {"action_parttype_create_old", F_Placeholder_None, 6},
    {"action_parttype_create", F_Placeholder_None, 6},
    {"action_parttype_color", F_Placeholder_None, 6},
    {"action_parttype_colour", F_Placeholder_None, 6},
    {"action_parttype_life", F_Placeholder_None, 3},
    {"action_parttype_speed", F_Placeholder_None, 6},
    {"action_parttype_gravity", F_Placeholder_None, 3},
    {"action_parttype_secondary", F_Placeholder_None, 5},
    {"action_partemit_create", F_Placeholder_None, 6},
    {"action_partemit_destroy", F_Placeholder_None, 1},
    {"action_partemit_burst", F_Placeholder_None, 3},
    {"action_partemit_stream", F_Placeholder_None, 3},
    {"action_effect", F_Placeholder_None, 6},

    // CD audio.
    {"action_cd_play", F_Placeholder_None, 2},
    {"action_cd_stop", F_Placeholder_None, 0},
    {"action_cd_pause", F_Placeholder_None, 0},
    {"action_cd_resume", F_Placeholder_None, 0},
    {"action_cd_present", F_Placeholder_Zero, 0},
    {"action_cd_playing", F_Placeholder_Zero, 0},

    // Drawing.
    {"action_draw_sprite", F_Placeholder_None, 4},
    {"action_draw_background", F_Placeholder_None, 4},
    {"action_draw_text", F_Placeholder_None, 3},
    {"action_draw_text_transformed", F_Placeholder_None, 6},
    {"action_draw_variable", F_Placeholder_None, 3},
    {"action_draw_rectangle", F_Placeholder_None, 5},
    {"action_draw_gradient_hor", F_Placeholder_None, 6},
    {"action_draw_gradient_vert", F_Placeholder_None, 6},
    {"action_draw_ellipse", F_Placeholder_None, 5},
    {"action_draw_ellipse_gradient", F_Placeholder_None, 6},
    {"action_draw_line", F_Placeholder_None, 4},
    {"action_draw_arrow", F_Placeholder_None, 5},
    {"action_color", F_Placeholder_None, 1},
    {"action_colour", F_Placeholder_None, 1},
    {"action_font", F_Placeholder_None, 2},

    // Scripts and events.
    {"action_execute_script", F_Placeholder_Zero, 6},
    {"action_inherited", F_Placeholder_None, 0},

    // Kept for old games; they do nothing.
    {"action_path_old", F_Placeholder_None, 3},
    {"action_draw_font", F_Placeholder_None, 1},
    {"action_draw_font_old", F_Placeholder_None, 6},
    {"action_fill_color", F_Placeholder_None, 1},
    {"action_fill_colour", F_Placeholder_None, 1},
    {"action_line_color", F_Placeholder_None, 1},
    {"action_line_colour", F_Placeholder_None, 1},
    {"action_highscore", F_Placeholder_None, 0},
};

} // namespace

// Ids come from position, so this group's ids depend on how many rows were registered before it as
// well as on the order inside the table. For example, 23 movement rows come first, which puts
// action_create_object 23 places after action_set_relative; dropping action_snap would make that
// 22 and shift every later built-in, in this group and in those registered after it. Call this
// once, at its fixed place among the groups. It stands outside the unnamed namespace because other
// source files must be able to link to it, while the table itself stays private to this one.
void RegisterActionBuiltins()
{
    // The table goes in without a row count, and it has no closing marker row, so its length has
    // to come from the array's own type. Pass the array itself and not a pointer to its first row,
    // which would lose that length. For the same reason the declaration leaves its brackets empty:
    // the compiler counts the rows, and no number has to be kept in step with them. The array and
    // the string literals in it have static storage, so pointers to the names or rows stay valid
    // until the program ends.
    RegisterBuiltinRows(g_actionRows);
}
