// Registration table of the event, external-library, variable, window,
// clipboard and date built-ins.
//
// A built-in's id is its position in the whole table, so the rows below
// keep their order for good: writing a real routine changes only the
// routine of its row.
//
// A run that may not load external libraries (RunSettings.NoExternalDlls)
// registers the group without its external_* rows, so every later id of
// that run is 21 lower.
#include "Files/Function/Registry/Registry_DataAndServices.h"

#include "Files/Function/Function_Date.h"
#include "Files/Function/Function_External.h"
#include "Files/Function/Registry/Function_Registry.h"
#include "Files/Quor/Quor_Events.h"
#include "Files/Quor/Quor_Window.h"
#include "Platform/RunState.h"

namespace {

// These four rows stand apart from the rest of the group because they come before the optional
// external rows. Their ids are thus the same whether or not external libraries are allowed: with
// event_inherited at N, event_perform_object is at N + 3 in both kinds of run. A row added here
// would move the external rows and all that follow them.
const BuiltinRow MISC_EVENT_BUILTINS[] = {
    // Events
    {"event_inherited", F_EventInherited, 0},
    {"event_perform", F_EventPerform, 2},
    {"event_user", F_EventUser, 1},
    {"event_perform_object", F_EventPerformObject, 3},
};

// Left out when external libraries are off.
const BuiltinRow MISC_EXTERNAL_BUILTINS[] = {
    // Any number of arguments
    {"external_define", F_ExternalDefine, -1},
    {"external_call", F_ExternalCall, -1},
    {"external_free", F_ExternalFree, 1},

    // Fixed argument counts; the forms that define five or more take reals only
    {"external_define0", F_ExternalDefine0, 3},
    {"external_call0", F_ExternalCall0, 1},
    {"external_define1", F_ExternalDefine1, 4},
    {"external_call1", F_ExternalCall1, 2},
    {"external_define2", F_ExternalDefine2, 5},
    {"external_call2", F_ExternalCall2, 3},
    {"external_define3", F_ExternalDefine3, 6},
    {"external_call3", F_ExternalCall3, 4},
    {"external_define4", F_ExternalDefine4, 7},
    {"external_call4", F_ExternalCall4, 5},
    {"external_define5", F_ExternalDefine5, 3},
    {"external_call5", F_ExternalCall5, 6},
    {"external_define6", F_ExternalDefine6, 3},
    {"external_call6", F_ExternalCall6, 7},
    {"external_define7", F_ExternalDefine7, 3},
    {"external_call7", F_ExternalCall7, 8},
    {"external_define8", F_ExternalDefine8, 3},
    {"external_call8", F_ExternalCall8, 9},
};

// These 72 rows come after the optional ones, so their ids depend on the run: window_handle gets N
// + 25 with the external rows and N + 4 without them, where N is the id of event_inherited. Three
// names, date_current_datetime, date_current_date and date_current_time, share
// F_DateCurrentDateTime, so a change to that routine changes all three. In the variable_* rows the
// argument count grows by one for each array index: variable_global_get takes 1, the array form 2
// and the array2 form 3, and the set forms take one more each.
const BuiltinRow MISC_OTHER_BUILTINS[] = {
    // Window, debug output and program
    {"window_handle", F_WindowHandle, 0},
    {"window_device", F_WindowDevice, 0},
    {"show_debug_message", F_ShowDebugMessage, 1},
    {"show_debug_overlay", F_ShowDebugOverlay, 1},
    {"set_program_priority", F_SetProgramPriority, 1},
    {"set_application_title", F_SetApplicationTitle, 1},

    // Variables by name
    {"variable_global_exists", F_VariableGlobalExists, 1},
    {"variable_global_get", F_VariableGlobalGet, 1},
    {"variable_global_array_get", F_VariableGlobalArrayGet, 2},
    {"variable_global_array2_get", F_VariableGlobalArray2Get, 3},
    {"variable_global_set", F_VariableGlobalSet, 2},
    {"variable_global_array_set", F_VariableGlobalArraySet, 3},
    {"variable_global_array2_set", F_VariableGlobalArray2Set, 4},
    {"variable_local_exists", F_VariableLocalExists, 1},
    {"variable_local_get", F_VariableLocalGet, 1},
    {"variable_local_array_get", F_VariableLocalArrayGet, 2},
    {"variable_local_array2_get", F_VariableLocalArray2Get, 3},
    {"variable_local_set", F_VariableLocalSet, 2},
    {"variable_local_array_set", F_VariableLocalArraySet, 3},
    {"variable_local_array2_set", F_VariableLocalArray2Set, 4},

    // Clipboard
    {"clipboard_has_text", F_ClipboardHasText, 0},
    {"clipboard_set_text", F_ClipboardSetText, 1},
    {"clipboard_get_text", F_ClipboardGetText, 0},

    // Dates and times
    {"date_current_datetime", F_DateCurrentDateTime, 0},
    {"date_current_date", F_DateCurrentDateTime, 0},
    {"date_current_time", F_DateCurrentDateTime, 0},
    {"date_create_datetime", F_DateCreateDateTime, 6},
    {"date_create_date", F_DateCreateDate, 3},
    {"date_create_time", F_DateCreateTime, 3},
    {"date_valid_datetime", F_DateValidDateTime, 6},
    {"date_valid_date", F_DateValidDate, 3},
    {"date_valid_time", F_DateValidTime, 3},
    {"date_inc_year", F_DateIncYear, 2},
    {"date_inc_month", F_DateIncMonth, 2},
    {"date_inc_week", F_DateIncWeek, 2},
    {"date_inc_day", F_DateIncDay, 2},
    {"date_inc_hour", F_DateIncHour, 2},
    {"date_inc_minute", F_DateIncMinute, 2},
    {"date_inc_second", F_DateIncSecond, 2},
    {"date_get_year", F_DateGetYear, 1},
    {"date_get_month", F_DateGetMonth, 1},
    {"date_get_week", F_DateGetWeek, 1},
    {"date_get_day", F_DateGetDay, 1},
    {"date_get_hour", F_DateGetHour, 1},
    {"date_get_minute", F_DateGetMinute, 1},
    {"date_get_second", F_DateGetSecond, 1},
    {"date_get_weekday", F_DateGetWeekday, 1},
    {"date_get_day_of_year", F_DateGetDayOfYear, 1},
    {"date_get_hour_of_year", F_DateGetHourOfYear, 1},
    {"date_get_minute_of_year", F_DateGetMinuteOfYear, 1},
    {"date_get_second_of_year", F_DateGetSecondOfYear, 1},
    {"date_year_span", F_DateYearSpan, 2},
    {"date_month_span", F_DateMonthSpan, 2},
    {"date_week_span", F_DateWeekSpan, 2},
    {"date_day_span", F_DateDaySpan, 2},
    {"date_hour_span", F_DateHourSpan, 2},
    {"date_minute_span", F_DateMinuteSpan, 2},
    {"date_second_span", F_DateSecondSpan, 2},
    {"date_compare_datetime", F_DateCompareDateTime, 2},
    {"date_compare_date", F_DateCompareDate, 2},
    {"date_compare_time", F_DateCompareTime, 2},
    {"date_date_of", F_DateDateOf, 1},
    {"date_time_of", F_DateTimeOf, 1},
    {"date_datetime_string", F_DateDateTimeString, 1},
    {"date_date_string", F_DateDateString, 1},
    {"date_time_string", F_DateTimeString, 1},
    {"date_days_in_month", F_DateDaysInMonth, 1},
    {"date_days_in_year", F_DateDaysInYear, 1},
    {"date_leap_year", F_DateLeapYear, 1},
    {"date_is_today", F_DateIsToday, 1},
    {"date_set_timezone", F_DateSetTimezone, 1},
    {"date_get_timezone", F_DateGetTimezone, 0},
};

} // namespace

// Builds the group from three tables, because one run-time setting decides whether the middle one
// is included. With external libraries allowed the group takes 4 + 21 + 72 = 97 ids; without them
// it takes 4 + 72 = 76. Groups registered later shift by the same 21, so an id bound for one kind
// of run does not fit the other. The three steps must keep their order, since swapping them would
// renumber the rows even if no table changed.
void RegisterMiscBuiltins()
{
    // Registered without a condition and ahead of the check below, which keeps the event ids
    // independent of the setting.
    RegisterBuiltinRows(MISC_EVENT_BUILTINS);
    // The setting is read once, here, so it must have its final value before this function runs;
    // changing it afterwards neither adds nor removes the rows. The whole table is skipped as a
    // block, so any new external_* row belongs in that table to follow the setting. The argument
    // counts follow a pattern: external_call0 to external_call8 take one more than the digit in
    // the name, external_define0 to external_define4 take three more, and external_define5 to
    // external_define8 stay at 3.
    if (!RunSettings.NoExternalDlls)
        RegisterBuiltinRows(MISC_EXTERNAL_BUILTINS);
    // Runs in both cases and takes up the ids right after the last row registered: after
    // external_call8 when the external rows are in, otherwise directly after event_perform_object.
    // The last row, date_get_timezone, ends up at N + 96 or N + 75, counting from event_inherited
    // at N.
    RegisterBuiltinRows(MISC_OTHER_BUILTINS);
}
