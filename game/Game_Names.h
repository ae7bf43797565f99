// The names the game's routines bind: the variable-name table (every
// variable name the routines use, once each) and the built-in-name table
// (every built-in and extension function they call). The loader writes the
// engine's id into each record; the routines read it on every call.
#pragma once

#include "Files/Exec/Exec_Compiled.h"

#include <cstdint>

// clang-format off

/// The engine's built-in variables the routines use, in table order.
#define GAME_BUILTIN_VARIABLES(X) \
    X(object_index) \
    X(room) \
    X(os_type) \
    X(os_device) \
    X(os_browser) \
    X(view_wport) \
    X(view_hport) \
    X(view_hview) \
    X(view_wview) \
    X(mouse_x) \
    X(mouse_y) \
    X(y) \
    X(visible) \
    X(x) \
    X(async_load) \
    X(alarm) \
    X(id) \
    X(keyboard_string) \
    X(room_speed) \
    X(view_yview) \
    X(room_persistent) \
    X(depth) \
    X(view_enabled) \
    X(view_xview) \
    X(fps) \
    X(room_height) \
    X(application_surface) \
    X(image_speed) \
    X(vspeed) \
    X(room_width) \
    X(hspeed) \
    X(sprite_index) \
    X(image_xscale) \
    X(gravity) \
    X(direction) \
    X(image_index) \
    X(speed) \
    X(image_number) \
    X(image_yscale) \
    X(image_angle) \
    X(friction) \
    X(image_alpha) \
    X(keyboard_lastkey) \
    X(keyboard_lastchar) \
    X(game_save_id)

/// The built-in functions the routines call, in table order. Three are
/// functions of the analytics extension: they bind to extension ids and go
/// through the extension call.
#define GAME_BUILTIN_FUNCTIONS(X) \
    X(object_is_ancestor) \
    X(array_length_1d) \
    X(audio_is_playing) \
    X(ds_stack_top) \
    X(ds_stack_copy) \
    X(ds_stack_empty) \
    X(ds_stack_destroy) \
    X(ds_stack_size) \
    X(ds_stack_clear) \
    X(ds_list_create) \
    X(string_length) \
    X(string_pos) \
    X(ds_list_add) \
    X(string_copy) \
    X(string_width) \
    X(string_char_at) \
    X(string_delete) \
    X(string_insert) \
    X(string_height) \
    X(draw_text) \
    X(real) \
    X(ini_close) \
    X(string_replace_all) \
    X(ds_list_find_value) \
    X(ds_list_insert) \
    X(ds_list_delete) \
    X(ds_list_size) \
    X(string) \
    X(ini_write_string) \
    X(GoogleAnalytics_SendEventExt) \
    X(window_get_fullscreen) \
    X(ini_key_exists) \
    X(base64_decode) \
    X(ini_read_string) \
    X(ini_section_exists) \
    X(device_mouse_dbclick_enable) \
    X(randomize) \
    X(window_set_fullscreen) \
    X(window_set_min_height) \
    X(window_set_min_width) \
    X(GoogleAnalytics_Init) \
    X(room_goto) \
    X(background_exists) \
    X(background_delete) \
    X(window_set_cursor) \
    X(window_has_focus) \
    X(os_is_paused) \
    X(display_get_width) \
    X(display_get_height) \
    X(window_get_width) \
    X(window_get_height) \
    X(floor) \
    X(event_user) \
    X(draw_background_stretched) \
    X(draw_clear) \
    X(draw_set_colour) \
    X(event_inherited) \
    X(mouse_wheel_up) \
    X(mouse_wheel_down) \
    X(mouse_check_button) \
    X(clamp) \
    X(keyboard_check_pressed) \
    X(ds_list_clear) \
    X(event_perform) \
    X(is_real) \
    X(draw_sprite) \
    X(point_in_rectangle) \
    X(mouse_check_button_released) \
    X(mouse_check_button_pressed) \
    X(ds_map_find_value) \
    X(base64_encode) \
    X(os_is_network_connected) \
    X(http_get) \
    X(url_open_ext) \
    X(background_get_width) \
    X(background_get_height) \
    X(display_get_gui_height) \
    X(display_get_gui_width) \
    X(sprite_get_width) \
    X(sprite_get_height) \
    X(device_mouse_x_to_gui) \
    X(device_mouse_y_to_gui) \
    X(device_mouse_check_button) \
    X(device_mouse_check_button_released) \
    X(draw_sprite_stretched) \
    X(round) \
    X(audio_play_sound) \
    X(instance_find) \
    X(make_colour_rgb) \
    X(io_clear) \
    X(is_undefined) \
    X(ini_section_delete) \
    X(audio_sound_gain) \
    X(rectangle_in_rectangle) \
    X(display_set_gui_size) \
    X(merge_colour) \
    X(draw_sprite_part_ext) \
    X(string_repeat) \
    X(background_create_from_surface) \
    X(surface_get_width) \
    X(surface_get_height) \
    X(position_meeting) \
    X(draw_sprite_part) \
    X(move_contact_solid) \
    X(sin) \
    X(instance_position) \
    X(place_meeting) \
    X(distance_to_point) \
    X(audio_stop_sound) \
    X(motion_add) \
    X(sprite_get_number) \
    X(point_distance) \
    X(ceil) \
    X(event_perform_object) \
    X(instance_place) \
    X(sqr) \
    X(distance_to_object) \
    X(GoogleAnalytics_SendScreenView) \
    X(clipboard_set_text) \
    X(clipboard_get_text) \
    X(ds_map_create) \
    X(ds_map_exists) \
    X(sprite_exists) \
    X(sprite_add) \
    X(ds_map_replace) \
    X(ds_map_add) \
    X(keyboard_check)

// clang-format on

namespace game {

/// The built-in variables: VAR_<name>, read and written with Context::Get
/// and Context::Set.
#define GAME_DECLARE_NAME(name) extern BoundName VAR_##name;
GAME_BUILTIN_VARIABLES(GAME_DECLARE_NAME)
#undef GAME_DECLARE_NAME

/// The built-in functions: BI_<name>, called with Context::Call (the
/// analytics functions with CallExtension, Game_Call.h).
#define GAME_DECLARE_NAME(name) extern BoundName BI_##name;
GAME_BUILTIN_FUNCTIONS(GAME_DECLARE_NAME)
#undef GAME_DECLARE_NAME

/// Records in each table.
constexpr int32_t VARIABLE_NAME_COUNT = 396;
constexpr int32_t BUILTIN_NAME_COUNT = 127;

/// The variable-name table: the global names in slot order, the names used
/// only on instances in slot order, then the built-in variables; a null
/// pointer ends it.
BoundName** VariableNameTable();

/// The built-in-name table in call order; a null pointer ends it.
BoundName** BuiltinNameTable();

} // namespace game
