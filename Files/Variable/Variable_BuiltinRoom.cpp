// The room's built-in variables: the room being played and the room order,
// the current room's settings and instances, its eight backgrounds and its
// eight views. Everything but `room`, the room order and view_current is a
// field of the current room's working copy; with no current room those
// read 0 and refuse writes.
#include "Files/Variable/Variable_Builtin.h"

#include "Files/Background/Background_Services.h"
#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Error.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Main.h"
#include "Files/Variable/Variable_Access.h"
#include "Files/Variable/Variable_BuiltinInternal.h"
#include "Files/Variable/Variable_Request.h"
#include "Platform/Maths.h"
#include "Platform/RunState.h"

namespace {

// Reported by SV_RoomSpeed as a non-fatal error when the rounded speed is below 1.
constexpr char ROOM_SPEED_TOO_LOW[] = "Trying to set the room speed to a value <= 0.";
constexpr char TRANSITION_NOTICE[] =
    "BUG: Room transitions don't function well - setting to 0 - look at Variable_BuiltIn SV_TransitionKind() .\n";

// The entry an array index selects: 0 for an index outside 0..count-1 (no
// index included).
int32_t EntryIndex(int32_t index, int32_t count)
{
    // A bad index falls back to the first entry and does not fail: with a count of 8, index 7
    // stays 7 while 8 and -1 become 0. A write to background_x[8] therefore changes background 0.
    return (index < 0 || index >= count) ? 0 : index;
}

// The record a field of the current room belongs to: the room itself, or
// the background or view the array index selects.
template <typename Record> Record& RecordOf(CRoom& room, int32_t index);

// The index is ignored, so room_width[3] is the same as room_width.
template <> CRoom& RecordOf<CRoom>(CRoom& room, int32_t)
{
    return room;
}

// Returns a reference into the room itself, not a copy, so the setter's store through it changes
// the room.
template <> RoomBackground& RecordOf<RoomBackground>(CRoom& room, int32_t index)
{
    return room.backgrounds[EntryIndex(index, ROOM_BACKGROUND_COUNT)];
}

// Views follow the same fallback as backgrounds, with their own count.
template <> RoomView& RecordOf<RoomView>(CRoom& room, int32_t index)
{
    return room.views[EntryIndex(index, ROOM_VIEW_COUNT)];
}

// Left undefined on purpose: only the member pointer form below has a body, so any other template
// argument fails to compile.
template <typename Member> struct MemberOf;

// Recovers the record type from a member pointer: &RoomView::angle gives RoomView, which makes
// RecordOf pick a view by the index. The table rows therefore need to name only the field.
template <typename Record, typename Type> struct MemberOf<Type Record::*>
{
    using Class = Record;
};

// Stores an assigned number into a field by the field's type: single
// precision as it is, integers rounded, flags by the flag rule.
void StoreNumber(float* field, double number)
{
    *field = static_cast<float>(number);
}

// The overload is chosen by the field's type. A field that is not float, int32_t or bool matches
// none of them and will not compile in SV_RoomField.
void StoreNumber(int32_t* field, double number)
{
    *field = RoundToInt32(number);
}

// A separate overload so that flags follow the shared flag rule: 2 stores true and 0.3 stores
// false.
void StoreNumber(bool* field, double number)
{
    *field = RoundedFlag(number);
}

// A field of the current room, of its background or of its view.
template <auto Field> bool GV_RoomField(CInstance*, int32_t index, ScriptValue* out)
{
    using Record = typename MemberOf<decltype(Field)>::Class;
    // With no room the read still succeeds and gives 0, while the matching write in SV_RoomField
    // fails.
    if (CurrentRoom == nullptr) {
        SetRealResult(out, 0.0);
        return true;
    }
    // Flags widen to 0 or 1. A float field keeps its single precision value, so 0.1 written to it
    // reads back as about 0.100000001.
    SetRealResult(out, static_cast<double>(RecordOf<Record>(*CurrentRoom, index).*Field));
    return true;
}

template <auto Field> bool SV_RoomField(CInstance*, int32_t index, ScriptValue* value)
{
    using Record = typename MemberOf<decltype(Field)>::Class;
    double number;
    // The kind is checked before the room, so a wrong kind is reported even when there is no room
    // to write to.
    if (!AssignedReal(value, SV_RoomField<Field>, &number))
        return false;
    if (CurrentRoom == nullptr)
        return false;
    // Stores straight into the field with no range check. A variable with limits needs its own
    // setter, as room_speed has.
    StoreNumber(&(RecordOf<Record>(*CurrentRoom, index).*Field), number);
    return true;
}

// ---------------------------------------------------------------------------
// The room being played and the room order
// ---------------------------------------------------------------------------

// The room change happens when the frame ends; a room that does not exist
// ends the game instead.
bool SV_Room(CInstance*, int32_t, ScriptValue* value)
{
    double number;
    if (!AssignedReal(value, SV_Room, &number))
        return false;
    // The number is rounded, so 2.6 asks for room 3. True means only that the request was handed
    // on; `room` keeps reading the old index until the change takes place.
    Command_RoomGoto(RoundToInt32(number));
    return true;
}

// Calls the function on every read, so the answer follows the room order as it stands at that
// moment.
template <int32_t (*Room)()> bool GV_RoomOrder(CInstance*, int32_t, ScriptValue* out)
{
    SetRealResult(out, Room());
    return true;
}

bool SV_TransitionKind(CInstance*, int32_t, ScriptValue*)
{
    // The assigned value is never looked at, so even a string is accepted without a report. The
    // text goes through "%s" so that it is not taken as a format string.
    DebugConsole->Output("%s", TRANSITION_NOTICE);
    BuiltinRunState.transitionKind = 0;
    return true;
}

// Accepts and drops any value so that scripts assigning it carry on; the matching getter is the
// constant 0.
bool SV_TransitionSteps(CInstance*, int32_t, ScriptValue*)
{
    return true;
}

// ---------------------------------------------------------------------------
// The current room
// ---------------------------------------------------------------------------

bool GV_InstanceCount(CInstance*, int32_t, ScriptValue* out)
{
    SetRealResult(out, CurrentRoom != nullptr ? CurrentRoom->active.count : 0);
    return true;
}

// The i-th instance of the active chain (deepest first), -4 past its end.
bool GV_InstanceId(CInstance*, int32_t index, ScriptValue* out)
{
    int32_t id = TARGET_NOONE;
    // An index outside the chain, or no current room, leaves the id at TARGET_NOONE, and the read
    // still succeeds.
    if (CurrentRoom != nullptr && index >= 0 && index < CurrentRoom->active.count) {
        CInstance* instance = CurrentRoom->active.first;
        // Walks the links from the first instance: index 2 takes two steps. The null test also
        // ends the walk should the chain be shorter than its count. Reading all ids by index costs
        // a new walk each time: 1000 instances take 499500 steps.
        for (int32_t i = 0; i < index && instance != nullptr; i++)
            instance = instance->next;
        if (instance != nullptr)
            id = instance->id;
    }
    SetRealResult(out, id);
    return true;
}

bool GV_RoomCaption(CInstance*, int32_t, ScriptValue* out)
{
    // With no room the result is a String with null text, where the numeric fields would give 0.
    SetStringResult(out, CurrentRoom != nullptr ? CurrentRoom->caption : nullptr);
    return true;
}

bool SV_RoomCaption(CInstance*, int32_t, ScriptValue* value)
{
    const char* text;
    if (!AssignedText(value, SV_RoomCaption, &text))
        return false;
    if (CurrentRoom == nullptr)
        return false;
    // The text still belongs to the assigned value and may be null.
    CurrentRoom->SetCaption(text);
    return true;
}

bool SV_RoomSpeed(CInstance*, int32_t, ScriptValue* value)
{
    double number;
    if (!AssignedReal(value, SV_RoomSpeed, &number))
        return false;
    if (CurrentRoom == nullptr)
        return false;
    // Rounded before the test, so 0.6 becomes 1 and is accepted, while 0.4 becomes 0 and is
    // refused.
    int32_t speed = RoundToInt32(number);
    // A refused speed leaves the old one in place. SV_RoomField would store zero or less without
    // complaint, which is why this variable has a setter of its own.
    if (speed < 1) {
        ReportError(ROOM_SPEED_TOO_LOW, false);
        return false;
    }
    CurrentRoom->speed = speed;
    return true;
}

// Colours are 0xBBGGRR and read unsigned.
bool GV_BackgroundColour(CInstance*, int32_t, ScriptValue* out)
{
    // The cast keeps a colour with its top bit set from reading as negative: a stored -1 reads
    // 4294967295.
    SetRealResult(out, CurrentRoom != nullptr ? static_cast<uint32_t>(CurrentRoom->colour) : 0u);
    return true;
}

// The size of the background resource the selected background shows (0
// when that is no background).
template <int32_t (*Size)(int32_t)> bool GV_BackgroundSize(CInstance*, int32_t index, ScriptValue* out)
{
    // `Size` is the width or height lookup, called with the resource index held by the selected
    // background, not with the script's array index.
    int32_t size = 0;
    if (CurrentRoom != nullptr)
        size = Size(RecordOf<RoomBackground>(*CurrentRoom, index).backgroundIndex);
    SetRealResult(out, size);
    return true;
}

// The _color and _colour spellings share accessors and so act on the same fields. Rows with a null
// setter are read-only, and each name must match the id list exactly to be found.
const BuiltinVariableRow ROOM_ROWS[] = {
    {"room", GV_Value<&CurrentRoomIndex>, SV_Room},
    {"room_first", GV_RoomOrder<Room_First>, nullptr},
    {"room_last", GV_RoomOrder<Room_Last>, nullptr},
    {"transition_kind", GV_Member<&BuiltinRunState, &BuiltinRunStateRecord::transitionKind>, SV_TransitionKind},
    {"transition_steps", GV_Constant<0>, SV_TransitionSteps},

    {"instance_count", GV_InstanceCount, nullptr},
    {"instance_id", GV_InstanceId, nullptr},
    {"room_width", GV_RoomField<&CRoom::width>, SV_RoomField<&CRoom::width>},
    {"room_height", GV_RoomField<&CRoom::height>, SV_RoomField<&CRoom::height>},
    {"room_caption", GV_RoomCaption, SV_RoomCaption},
    {"room_speed", GV_RoomField<&CRoom::speed>, SV_RoomSpeed},
    {"room_persistent", GV_RoomField<&CRoom::persistent>, SV_RoomField<&CRoom::persistent>},

    {"background_color", GV_BackgroundColour, SV_RoomField<&CRoom::colour>},
    {"background_showcolor", GV_RoomField<&CRoom::showColour>, SV_RoomField<&CRoom::showColour>},
    {"background_colour", GV_BackgroundColour, SV_RoomField<&CRoom::colour>},
    {"background_showcolour", GV_RoomField<&CRoom::showColour>, SV_RoomField<&CRoom::showColour>},
    {"background_visible", GV_RoomField<&RoomBackground::visible>, SV_RoomField<&RoomBackground::visible>},
    {"background_foreground", GV_RoomField<&RoomBackground::foreground>, SV_RoomField<&RoomBackground::foreground>},
    {"background_index", GV_RoomField<&RoomBackground::backgroundIndex>,
     SV_RoomField<&RoomBackground::backgroundIndex>},
    {"background_x", GV_RoomField<&RoomBackground::x>, SV_RoomField<&RoomBackground::x>},
    {"background_y", GV_RoomField<&RoomBackground::y>, SV_RoomField<&RoomBackground::y>},
    {"background_width", GV_BackgroundSize<Background_GetWidth>, nullptr},
    {"background_height", GV_BackgroundSize<Background_GetHeight>, nullptr},
    {"background_htiled", GV_RoomField<&RoomBackground::hTiled>, SV_RoomField<&RoomBackground::hTiled>},
    {"background_vtiled", GV_RoomField<&RoomBackground::vTiled>, SV_RoomField<&RoomBackground::vTiled>},
    {"background_xscale", GV_RoomField<&RoomBackground::xScale>, SV_RoomField<&RoomBackground::xScale>},
    {"background_yscale", GV_RoomField<&RoomBackground::yScale>, SV_RoomField<&RoomBackground::yScale>},
    {"background_hspeed", GV_RoomField<&RoomBackground::hSpeed>, SV_RoomField<&RoomBackground::hSpeed>},
    {"background_vspeed", GV_RoomField<&RoomBackground::vSpeed>, SV_RoomField<&RoomBackground::vSpeed>},
    {"background_blend", GV_RoomField<&RoomBackground::blend>, SV_RoomField<&RoomBackground::blend>},
    {"background_alpha", GV_RoomField<&RoomBackground::alpha>, SV_RoomField<&RoomBackground::alpha>},

    {"view_enabled", GV_RoomField<&CRoom::viewsEnabled>, SV_RoomField<&CRoom::viewsEnabled>},
    {"view_current", GV_Member<&BuiltinRunState, &BuiltinRunStateRecord::viewCurrent>, nullptr},
    {"view_visible", GV_RoomField<&RoomView::visible>, SV_RoomField<&RoomView::visible>},
    {"view_xview", GV_RoomField<&RoomView::xView>, SV_RoomField<&RoomView::xView>},
    {"view_yview", GV_RoomField<&RoomView::yView>, SV_RoomField<&RoomView::yView>},
    {"view_wview", GV_RoomField<&RoomView::wView>, SV_RoomField<&RoomView::wView>},
    {"view_hview", GV_RoomField<&RoomView::hView>, SV_RoomField<&RoomView::hView>},
    {"view_xport", GV_RoomField<&RoomView::xPort>, SV_RoomField<&RoomView::xPort>},
    {"view_yport", GV_RoomField<&RoomView::yPort>, SV_RoomField<&RoomView::yPort>},
    {"view_wport", GV_RoomField<&RoomView::wPort>, SV_RoomField<&RoomView::wPort>},
    {"view_hport", GV_RoomField<&RoomView::hPort>, SV_RoomField<&RoomView::hPort>},
    {"view_angle", GV_RoomField<&RoomView::angle>, SV_RoomField<&RoomView::angle>},
    {"view_hborder", GV_RoomField<&RoomView::hBorder>, SV_RoomField<&RoomView::hBorder>},
    {"view_vborder", GV_RoomField<&RoomView::vBorder>, SV_RoomField<&RoomView::vBorder>},
    {"view_hspeed", GV_RoomField<&RoomView::hSpeed>, SV_RoomField<&RoomView::hSpeed>},
    {"view_vspeed", GV_RoomField<&RoomView::vSpeed>, SV_RoomField<&RoomView::vSpeed>},
    {"view_object", GV_RoomField<&RoomView::object>, SV_RoomField<&RoomView::object>},
    {"view_surface_id", GV_RoomField<&RoomView::surfaceId>, SV_RoomField<&RoomView::surfaceId>},
};

} // namespace

BuiltinVariableFamily RoomVariableRows()
{
    // Hands out the table itself, not a copy; registration takes the rows from it by name.
    return FamilyOf(ROOM_ROWS);
}
