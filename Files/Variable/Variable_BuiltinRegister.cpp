// Registration of the built-in variables in id order, and the value rules
// their getters and setters share.
//
// Each family file defines its rows in whatever order reads best; the name
// lists below fix the ids. A compiled game binds these ids, so a name is
// never moved, and a new one only ever goes at the end of its list.
#include "Files/Variable/Variable_Builtin.h"

#include "Files/Code/Code_Error.h"
#include "Files/Variable/Variable_BuiltinInternal.h"
#include "Platform/Assert.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// The instance variables, ids from 0. async_load, display_aa, delta_time
// and webgl_enabled are global but take their ids here.
const char* const INSTANCE_ORDER[] = {
    "x",
    "y",
    "xprevious",
    "yprevious",
    "xstart",
    "ystart",
    "hspeed",
    "vspeed",
    "direction",
    "speed",
    "friction",
    "gravity",
    "gravity_direction",
    "object_index",
    "id",
    "alarm",
    "solid",
    "visible",
    "persistent",
    "depth",
    "bbox_left",
    "bbox_right",
    "bbox_top",
    "bbox_bottom",
    "sprite_index",
    "image_index",
    "image_single",
    "image_number",
    "sprite_width",
    "sprite_height",
    "sprite_xoffset",
    "sprite_yoffset",
    "image_xscale",
    "image_yscale",
    "image_angle",
    "image_alpha",
    "image_blend",
    "image_speed",
    "mask_index",
    "path_index",
    "path_position",
    "path_positionprevious",
    "path_speed",
    "path_scale",
    "path_orientation",
    "path_endaction",
    "timeline_index",
    "timeline_position",
    "timeline_speed",
    "timeline_running",
    "timeline_loop",
    "async_load",
    "phy_rotation",
    "phy_position_x",
    "phy_position_y",
    "phy_angular_velocity",
    "phy_linear_velocity_x",
    "phy_linear_velocity_y",
    "phy_speed_x",
    "phy_speed_y",
    "phy_angular_damping",
    "phy_linear_damping",
    "phy_bullet",
    "phy_fixed_rotation",
    "phy_active",
    "phy_mass",
    "phy_inertia",
    "phy_com_x",
    "phy_com_y",
    "phy_speed",
    "phy_dynamic",
    "phy_kinematic",
    "phy_sleeping",
    "phy_position_xprevious",
    "phy_position_yprevious",
    "phy_collision_points",
    "phy_collision_x",
    "phy_collision_y",
    "phy_col_normal_x",
    "phy_col_normal_y",
    "display_aa",
    "delta_time",
    "webgl_enabled",
};

// The global variables, after the instance variables.
const char* const GLOBAL_ORDER[] = {
    "argument_relative",
    "argument",
    "argument0",
    "argument1",
    "argument2",
    "argument3",
    "argument4",
    "argument5",
    "argument6",
    "argument7",
    "argument8",
    "argument9",
    "argument10",
    "argument11",
    "argument12",
    "argument13",
    "argument14",
    "argument15",
    "argument_count",
    "debug_mode",
    "pointer_invalid",
    "pointer_null",
    "undefined",
    "room",
    "room_first",
    "room_last",
    "transition_kind",
    "transition_steps",
    "score",
    "lives",
    "health",
    "game_id",
    "game_guid",
    "game_display_name",
    "game_project_name",
    "game_save_id",
    "working_directory",
    "temp_directory",
    "program_directory",
    "instance_count",
    "instance_id",
    "room_width",
    "room_height",
    "room_caption",
    "room_speed",
    "room_persistent",
    "background_color",
    "background_showcolor",
    "background_colour",
    "background_showcolour",
    "background_visible",
    "background_foreground",
    "background_index",
    "background_x",
    "background_y",
    "background_width",
    "background_height",
    "background_htiled",
    "background_vtiled",
    "background_xscale",
    "background_yscale",
    "background_hspeed",
    "background_vspeed",
    "background_blend",
    "background_alpha",
    "view_enabled",
    "view_current",
    "view_visible",
    "view_xview",
    "view_yview",
    "view_wview",
    "view_hview",
    "view_xport",
    "view_yport",
    "view_wport",
    "view_hport",
    "view_angle",
    "view_hborder",
    "view_vborder",
    "view_hspeed",
    "view_vspeed",
    "view_object",
    "view_surface_id",
    "mouse_x",
    "mouse_y",
    "mouse_button",
    "mouse_lastbutton",
    "keyboard_key",
    "keyboard_lastkey",
    "keyboard_lastchar",
    "keyboard_string",
    "cursor_sprite",
    "show_score",
    "show_lives",
    "show_health",
    "caption_score",
    "caption_lives",
    "caption_health",
    "fps",
    "fps_real",
    "current_time",
    "current_year",
    "current_month",
    "current_day",
    "current_weekday",
    "current_hour",
    "current_minute",
    "current_second",
    "event_type",
    "event_number",
    "event_object",
    "event_action",
    "secure_mode",
    "error_occurred",
    "error_last",
    "application_surface",
};

// The platform's variables, last.
const char* const OS_ORDER[] = {
    "os_type", "os_device", "os_version", "os_browser", "browser_width", "browser_height",
};

using FamilyRows = BuiltinVariableFamily (*)();
// Functions rather than arrays, because each table is private to its own file. If two families
// defined the same name, the earlier family here would win.
const FamilyRows FAMILIES[] = {
    InstanceVariableRows, PhysicsVariableRows, RoomVariableRows, GlobalVariableRows, OSVariableRows,
};

// A case-sensitive linear search, run once per name at registration. The family record is a local
// copy, but its pointer leads to the family's own table, so the returned row does not depend on
// the local.
const BuiltinVariableRow* FindRow(const char* name)
{
    for (FamilyRows rows : FAMILIES) {
        BuiltinVariableFamily family = rows();
        for (int32_t i = 0; i < family.count; i++)
            if (std::strcmp(family.rows[i].name, name) == 0)
                return &family.rows[i];
    }
    return nullptr;
}

// Takes the list by reference to array, so its length is known and no end marker is needed.
template <size_t N> void RegisterInOrder(const char* const (&names)[N])
{
    for (const char* name : names) {
        const BuiltinVariableRow* row = FindRow(name);
        // No id is passed on: a name's place in the sequence of calls decides it. A name without a
        // row registers nothing and would move every later name up one place, which is why it is
        // asserted and not just skipped.
        ENGINE_ASSERT(row != nullptr);
        if (row != nullptr)
            RegisterBuiltinVariable(row->name, row->getter, row->setter);
    }
}

// The name of the first registered variable with this setter (the report
// of a refused value names it).
const char* SetterName(BuiltinVariableSetter setter)
{
    // Variables may share a setter, and then the earliest registered name is reported: a string
    // assigned to background_colour is reported as background_color, since both rows use the same
    // setter.
    for (int32_t i = 0; i < BuiltinVariable_Count(); i++)
        if (const BuiltinVariableEntry* entry = BuiltinVariable_Get(i); entry->setter == setter)
            return entry->name;
    return "<unknown built-in variable>";
}

void ReportWrongKind(BuiltinVariableSetter setter, const char* expected)
{
    // snprintf cuts a longer message to 159 characters and still terminates it. A refused
    // room_speed gives "Variable room_speed incorrect type expecting a Number".
    char message[160];
    std::snprintf(message, sizeof message, "Variable %s incorrect type expecting a %s", SetterName(setter), expected);
    ReportError(message, false);
}

} // namespace

// Clears the old registrations and run state before adding anything, so it can be called again for
// a fresh start. The instance names must go in before the global ones, as the ids follow the order
// of registration.
void RegisterBuiltinVariables()
{
    BuiltinVariable_Free();
    BuiltinRunState_Reset();
    RegisterInstanceVariables();
    RegisterGlobalVariables();
}

void RegisterInstanceVariables()
{
    RegisterInOrder(INSTANCE_ORDER);
}

void RegisterGlobalVariables()
{
    RegisterInOrder(GLOBAL_ORDER);
    // The platform names follow the global list directly, which is why RegisterBuiltinVariables
    // does not call for them itself.
    RegisterOSVariables();
}

// The list holds no starting id, so these variables get the right ids only after the instance and
// global lists are in.
void RegisterOSVariables()
{
    RegisterInOrder(OS_ORDER);
}

void SetRealResult(ScriptValue* out, double value)
{
    // Releases what the value held before it is overwritten, so `out` must already be a valid
    // value and not raw memory.
    ReleaseValue(out);
    *out = MakeReal(value);
}

void SetStringResult(ScriptValue* out, const char* text)
{
    // The old value goes before the copy is made, so `text` must not point into the string `out`
    // holds.
    ReleaseValue(out);
    *out = MakeString(text);
}

// `*out` is written only when the answer is true, so callers must return on false before using
// their number. Strings are not parsed: the text "5" is refused like any other non-number.
bool AssignedReal(const ScriptValue* value, BuiltinVariableSetter setter, double* out)
{
    switch (value->Kind()) {
    case VALUE_REAL:
        *out = value->real;
        return true;
    case VALUE_INT32:
        *out = value->i32;
        return true;
    // A double holds whole numbers exactly only up to 2^53, so 9007199254740993 arrives as
    // 9007199254740992.
    case VALUE_INT64:
        *out = static_cast<double>(value->i64);
        return true;
    default:
        ReportWrongKind(setter, "Number");
        return false;
    }
}

bool AssignedText(const ScriptValue* value, BuiltinVariableSetter setter, const char** out)
{
    // On success the caller gets the value's own pointer, not a copy, so it must not outlive the
    // value. It may be null even though the answer is true.
    if (value->Kind() != VALUE_STRING) {
        ReportWrongKind(setter, "String");
        return false;
    }
    *out = value->str;
    return true;
}

// 0.5 rounds to 0 and gives false, 0.51 rounds to 1 and gives true, and negative numbers give
// false. A NaN fails the comparison and also gives false.
bool RoundedFlag(double value)
{
    // The default rounding mode takes halves to even.
    return std::nearbyint(value) > 0.5;
}
