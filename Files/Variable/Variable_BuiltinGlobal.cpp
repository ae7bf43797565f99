// The global built-in variables that are not about the room: the script's
// arguments, constants, score, lives and health, the game and its folders,
// input, time, the event being run, errors, and the four globals that
// stand among the instance variables.
#include "Files/Variable/Variable_Builtin.h"

#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Console.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Utf8.h"
#include "Files/GameData/GameData_Header.h"
#include "Files/Input/Input_State.h"
#include "Files/Object/EventDispatch_State.h"
#include "Files/Object/Event_Class.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Room/Room_Events.h"
#include "Files/Storage/Storage_Folders.h"
#include "Files/Variable/Variable_BuiltinInternal.h"
#include "Platform/FrameClock.h"
#include "Platform/Maths.h"
#include "Platform/MemoryManager.h"
#include "Platform/RunState.h"

#include <cstdint>
#include <string>

// Answers script reads and writes of the global built-ins: a getter fills the result value from
// engine state, and a setter first has the assigned value checked, then stores it. GLOBAL_ROWS
// pairs each name with its getter and setter, and GlobalVariableRows hands that table to
// registration. The state lives in the global records defined here and in records of other
// modules, such as GameHeader and ScriptError. Setters of lives and health also start events.
// BuiltinRunState_Reset must run before scripts do, since it creates the starting health caption.
CaptionSettingsRecord CaptionSettings;
BuiltinRunStateRecord BuiltinRunState;
BuiltinVariableServicesRecord BuiltinVariableServices;

// Leaves width and height unwritten, so a caller must not read them after false; GV_SpriteSize
// sets both to 0 itself in that case.
bool NullBuiltinVariable_SpriteSize(int32_t, int32_t*, int32_t*)
{
    return false;
}

const char* NullBuiltinVariable_TempFolder()
{
    return nullptr;
}

void NullBuiltinVariable_LocalTime(std::tm* out)
{
    // localtime_r fills the caller's structure instead of a shared static one, so the result stays
    // put when the time is converted again.
    std::time_t now = std::time(nullptr);
    localtime_r(&now, out);
}

int32_t NullBuiltinVariable_OsVersion()
{
    return -1;
}

ScriptArgumentsState ScriptArguments;

void ScriptArguments_Reset()
{
    // The registers can hold values that own memory, and the record assignment below simply
    // overwrites them, so each is released first.
    for (ScriptValue& reg : ScriptArguments.ArgumentRegisters)
        ReleaseValue(&reg);
    ScriptArguments = ScriptArgumentsState{};
}

namespace {

constexpr char ARGUMENT_NOT_PROVIDED[] = "illegal access of argument, argument is not provided to script";
constexpr char DEFAULT_DISPLAY_NAME[] = "Made with Kelvane: Torvik";
constexpr char DEFAULT_HEALTH_CAPTION[] = "Health: ";
constexpr int32_t OTHER_EVENT_NO_MORE_LIVES = 6;
constexpr int32_t OTHER_EVENT_NO_MORE_HEALTH = 9;

// Replaces an owned text with a copy of `text` (null frees it).
void ReplaceText(char** slot, const char* text)
{
    // The copy is made before the old text is freed, so the call still works when text points at
    // the very block the slot holds. The slot must own its block, because that block is freed
    // here.
    char* copy = DuplicateString(text);
    FreeMemory(*slot);
    *slot = copy;
}

// The folder part of a path (before its last separator of either kind),
// without a separator at its end.
std::string FolderWithoutSeparator(const std::string& path)
{
    // Either separator counts, whichever comes last: "/games/demo/run" is cut at position 11 and
    // gives "/games/demo". A path with no separator gives an empty text, and so does "/run", whose
    // only separator is at position 0.
    size_t last = path.find_last_of("/\\");
    std::string folder = last == std::string::npos ? std::string() : path.substr(0, last);
    // A doubled separator leaves one behind after the cut: "a//b" is cut at position 2 to "a/",
    // and this step makes it "a".
    if (!folder.empty() && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    return folder;
}

std::tm CurrentTime()
{
    // Starts with all fields zero, so a field the service does not write reads as 0 and not as
    // leftover memory.
    std::tm parts{};
    BuiltinVariableServices.currentTime(&parts);
    return parts;
}

// A caption: the engine keeps its own copy of what is assigned.
template <char* CaptionSettingsRecord::*Caption> bool GV_Caption(CInstance*, int32_t, ScriptValue* out)
{
    SetStringResult(out, CaptionSettings.*Caption);
    return true;
}

template <char* CaptionSettingsRecord::*Caption> bool SV_Caption(CInstance*, int32_t, ScriptValue* value)
{
    const char* text;
    // The setter passes its own address because nothing else in the call tells which variable is
    // being assigned, and the refusal report names it. Each template instance has its own address,
    // so the three captions stay apart. On refusal text is not used and the old caption stays.
    if (!AssignedText(value, SV_Caption<Caption>, &text))
        return false;
    ReplaceText(&(CaptionSettings.*Caption), text);
    return true;
}

// A whole number of a global record, written rounded.
template <auto* Record, auto Field> bool SV_WholeNumber(CInstance*, int32_t, ScriptValue* value)
{
    // Read only after AssignedReal has accepted the value; a refused one returns before the field
    // is touched. Halves go to the even neighbour, so a score of 2.5 is stored as 2 and 3.5 as 4.
    double number;
    if (!AssignedReal(value, SV_WholeNumber<Record, Field>, &number))
        return false;
    (*Record).*Field = RoundToInt32(number);
    return true;
}

bool GV_WorkingDirectory(CInstance*, int32_t, ScriptValue* out)
{
    SetStringResult(out, StorageFolders.workingDirectory);
    return true;
}

// ---------------------------------------------------------------------------
// Script arguments
// ---------------------------------------------------------------------------

bool GV_Argument(CInstance*, int32_t index, ScriptValue* out)
{
    // The bound is the number of arguments given, not the number of registers. With 2 arguments,
    // argument[5] is reported and then still reads register 5, while argument[20] is reported and
    // leaves the result as ReleaseValue made it.
    if (index < 0 || index >= ScriptArguments.ArgumentCount)
        ReportError(ARGUMENT_NOT_PROVIDED, true);
    ReleaseValue(out);
    // After the report the game ends with the frame; a register that
    // exists still reads as it stands.
    if (index >= 0 && index < SCRIPT_ARGUMENT_COUNT)
        ShareValue(out, ScriptArguments.ArgumentRegisters[index]);
    return true;
}

bool SV_Argument(CInstance*, int32_t index, ScriptValue* value)
{
    if (index < 0 || index >= SCRIPT_ARGUMENT_COUNT)
        index = 0;
    // The index has already picked the register, so it must not be used a second time as an array
    // index into that register's value.
    ArraySet(&ScriptArguments.ArgumentRegisters[index], value, ARRAY_NO_INDEX);
    return true;
}

// Here the register is fixed by N and index means an entry inside its value, as in argument0[3];
// in GV_Argument the index picks the register. ArgumentCount is not consulted, so an argument that
// was not given reads whatever its register holds, without a report.
template <int N> bool GV_ArgumentN(CInstance*, int32_t index, ScriptValue* out)
{
    return ArrayGet(out, &ScriptArguments.ArgumentRegisters[N], index);
}

// The counterpart of GV_ArgumentN: index goes on to ArraySet as the entry within register N, and
// the write does not change ArgumentCount.
template <int N> bool SV_ArgumentN(CInstance*, int32_t index, ScriptValue* value)
{
    ArraySet(&ScriptArguments.ArgumentRegisters[N], value, index);
    return true;
}

// ---------------------------------------------------------------------------
// Constants
// ---------------------------------------------------------------------------

bool GV_DebugMode(CInstance*, int32_t, ScriptValue* out)
{
    // Only the lowest bit counts, and it is inverted: a debuggerOff of 2 reads 1, a 3 reads 0.
    SetRealResult(out, (GameHeader.debuggerOff & 1) == 0 ? 1.0 : 0.0);
    return true;
}

bool GV_PointerInvalid(CInstance*, int32_t, ScriptValue* out)
{
    // The next line overwrites the result without looking at it, so what it held has to be
    // released before.
    ReleaseValue(out);
    *out = MakePointer(HANDLE_INVALID);
    return true;
}

bool GV_PointerNull(CInstance*, int32_t, ScriptValue* out)
{
    ReleaseValue(out);
    *out = MakePointer(HANDLE_NULL);
    return true;
}

bool GV_Undefined(CInstance*, int32_t, ScriptValue* out)
{
    // Releasing is the whole read: the state ReleaseValue leaves behind is the undefined value, so
    // nothing is stored afterwards.
    ReleaseValue(out);
    return true;
}

// ---------------------------------------------------------------------------
// Score, lives and health
// ---------------------------------------------------------------------------

bool SV_Lives(CInstance*, int32_t, ScriptValue* value)
{
    double number;
    if (!AssignedReal(value, SV_Lives, &number))
        return false;
    // The old value is kept because the event belongs to the crossing from above 0 to 0 or below,
    // not to the value itself. Going from 1 to 0.4 stores 0 and fires; going on from 0 to -1 does
    // not. At start lives is -1, so a first assignment of 0 fires nothing.
    int32_t old = CaptionSettings.lives;
    CaptionSettings.lives = RoundToInt32(number);
    // Tested after the new value is stored, so event code that reads lives sees it, and event code
    // that assigns another value of 0 or below does not start the event again.
    if (old > 0 && CaptionSettings.lives <= 0)
        PerformEventAll(EVENT_OTHER, OTHER_EVENT_NO_MORE_LIVES);
    return true;
}

// Works like SV_Lives but keeps the fraction: health going from 1 to 0.4 is still above 0 and
// starts no event, where lives would have rounded to 0.
bool SV_Health(CInstance*, int32_t, ScriptValue* value)
{
    double number;
    if (!AssignedReal(value, SV_Health, &number))
        return false;
    double old = CaptionSettings.health;
    CaptionSettings.health = number;
    if (old > 0.0 && number <= 0.0)
        PerformEventAll(EVENT_OTHER, OTHER_EVENT_NO_MORE_HEALTH);
    return true;
}

template <bool CaptionSettingsRecord::*Flag> bool SV_ShowFlag(CInstance*, int32_t, ScriptValue* value)
{
    double number;
    if (!AssignedReal(value, SV_ShowFlag<Flag>, &number))
        return false;
    // Rounding comes before the test, so 0.5 goes to the even 0 and clears the flag, 0.6 sets it,
    // and -1 clears it.
    CaptionSettings.*Flag = RoundedFlag(number);
    // Only show_score marks the captions as set; saved games carry the mark.
    if constexpr (Flag == &CaptionSettingsRecord::showScore)
        CaptionSettings.captionSet = true;
    return true;
}

// ---------------------------------------------------------------------------
// The game and its folders
// ---------------------------------------------------------------------------

bool GV_NullText(CInstance*, int32_t, ScriptValue* out)
{
    // The result is a String with a null text, not an undefined value, so game_guid still has the
    // kind of a text.
    SetStringResult(out, nullptr);
    return true;
}

bool GV_GameDisplayName(CInstance*, int32_t, ScriptValue* out)
{
    // Both conditions must hold: a header of format 9 reads the default name even if displayName
    // has a text, and so does a newer one whose name is empty.
    bool named = GameHeader.formatVersion >= 10 && !GameHeader.displayName.empty();
    SetStringResult(out, named ? GameHeader.displayName.c_str() : DEFAULT_DISPLAY_NAME);
    return true;
}

bool GV_GameProjectName(CInstance*, int32_t, ScriptValue* out)
{
    SetStringResult(out, GameHeader.gameName.c_str());
    return true;
}

bool GV_GameSaveId(CInstance*, int32_t, ScriptValue* out)
{
    SetStringResult(out, GetSaveDirectory().c_str());
    return true;
}

bool GV_TempDirectory(CInstance*, int32_t, ScriptValue* out)
{
    const char* folder = BuiltinVariableServices.tempFolder();
    SetStringResult(out, folder);
    return true;
}

bool GV_ProgramDirectory(CInstance*, int32_t, ScriptValue* out)
{
    // The folder is a temporary string that dies at the end of this statement; that is enough
    // because the result receives its own copy.
    SetStringResult(out, FolderWithoutSeparator(GetProgramPath()).c_str());
    return true;
}

// ---------------------------------------------------------------------------
// Input (the mouse variables are those of mouse device 0)
// ---------------------------------------------------------------------------

int32_t MouseButton()
{
    // The device is fixed here because GV_Input and SV_Input take plain functions without a device
    // parameter. In the setters below the button comes first and the device second.
    return IO_GetButton(0);
}

void SetMouseButton(int32_t button)
{
    IO_SetButton(button, 0);
}

int32_t MouseLastButton()
{
    return IO_GetLastButton(0);
}

void SetMouseLastButton(int32_t button)
{
    IO_SetLastButton(button, 0);
}

// The accessor is a template argument, so each input variable gets its own getter with the plain
// signature the table needs.
template <int32_t (*Get)()> bool GV_Input(CInstance*, int32_t, ScriptValue* out)
{
    SetRealResult(out, Get());
    return true;
}

// The input accessor decides which values it takes.
template <void (*Set)(int32_t)> bool SV_Input(CInstance*, int32_t, ScriptValue* value)
{
    double number;
    if (!AssignedReal(value, SV_Input<Set>, &number))
        return false;
    // Rounded like any integer field before the accessor sees it, so 37.6 arrives as 38.
    Set(RoundToInt32(number));
    return true;
}

bool GV_KeyboardLastChar(CInstance*, int32_t, ScriptValue* out)
{
    // A 16-bit character takes at most three bytes in UTF-8, so the zeroed fourth byte ends the
    // text: 0x20AC becomes E2 82 AC and then 0. With no character yet the buffer stays zero and
    // reads as an empty text.
    char text[4] = {};
    uint16_t character = IO_GetLastChar();
    if (character != 0) {
        char* cursor = text;
        Utf8_Encode(&cursor, character);
    }
    SetStringResult(out, text);
    return true;
}

// NOTE: the first character of the text is taken whole, not its first
// byte, so that a character beyond ASCII reads back as it was written.
bool SV_KeyboardLastChar(CInstance*, int32_t, ScriptValue* value)
{
    const char* text;
    if (!AssignedText(value, SV_KeyboardLastChar, &text))
        return false;
    // A null text is accepted but leaves the last character as it was. Decoding can move only this
    // local pointer, not the assigned value.
    if (text != nullptr)
        IO_SetLastChar(static_cast<uint16_t>(Utf8_Decode(&text)));
    return true;
}

bool GV_KeyboardString(CInstance*, int32_t, ScriptValue* out)
{
    SetStringResult(out, IO_GetKeyboardString());
    return true;
}

bool SV_KeyboardString(CInstance*, int32_t, ScriptValue* value)
{
    const char* text;
    if (!AssignedText(value, SV_KeyboardString, &text))
        return false;
    IO_SetKeyboardString(text);
    return true;
}

// ---------------------------------------------------------------------------
// Time
// ---------------------------------------------------------------------------

bool GV_CurrentTime(CInstance*, int32_t, ScriptValue* out)
{
    // Divides before converting, so the result is whole milliseconds: 1,999 microseconds read as
    // 1.
    SetRealResult(out, static_cast<double>(TimerMicroseconds() / 1000));
    return true;
}

template <int std::tm::*Field, int Offset> bool GV_CalendarField(CInstance*, int32_t, ScriptValue* out)
{
    // Each read asks for the time anew, so two fields read one after the other can fall on either
    // side of a minute or midnight.
    std::tm parts = CurrentTime();
    // Offset turns the C library's counting into the script's: tm_year counts from 1900, so 124
    // reads 2024, and tm_mon starts at 0, so 2 reads 3 for March. Weekdays keep 0 for Sunday.
    SetRealResult(out, parts.*Field + Offset);
    return true;
}

// ---------------------------------------------------------------------------
// Errors
// ---------------------------------------------------------------------------

bool GV_ErrorLast(CInstance*, int32_t, ScriptValue* out)
{
    SetStringResult(out, ScriptError.ErrorLastText);
    return true;
}

// The engine keeps its own copy; a null text clears it.
bool SV_ErrorLast(CInstance*, int32_t, ScriptValue* value)
{
    const char* text;
    if (!AssignedText(value, SV_ErrorLast, &text))
        return false;
    // The old text is freed here, so any code that sets ErrorLastText must store a block from the
    // same allocator, or null, never a literal.
    ReplaceText(&ScriptError.ErrorLastText, text);
    return true;
}

bool SV_ErrorOccurred(CInstance*, int32_t, ScriptValue* value)
{
    double number;
    if (!AssignedReal(value, SV_ErrorOccurred, &number))
        return false;
    // Unlike the other flags, the value is not rounded first: 0.5 sets it.
    ScriptError.ErrorOccurred = number >= 0.5;
    return true;
}

bool GV_MultisampleMask(CInstance*, int32_t, ScriptValue* out)
{
    // The bit mask is read as one number: support for 2 and 4 samples sets bits 2 and 4 and reads
    // 4 + 16 = 20. A double holds every 32-bit value exactly.
    SetRealResult(out, static_cast<double>(BuiltinVariableServices.multisampleMask()));
    return true;
}

// A null setter makes a variable read-only. The order here is by subject and is not the id order:
// webgl_enabled stands last, although it is registered with the instance variables, ahead of the
// global ones. A row's position must therefore not be taken for its id.
const BuiltinVariableRow GLOBAL_ROWS[] = {
    {"argument_relative", GV_Member<&EventDispatch, &EventDispatchState::ActionRelative>, nullptr},
    {"argument", GV_Argument, SV_Argument},
    {"argument0", GV_ArgumentN<0>, SV_ArgumentN<0>},
    {"argument1", GV_ArgumentN<1>, SV_ArgumentN<1>},
    {"argument2", GV_ArgumentN<2>, SV_ArgumentN<2>},
    {"argument3", GV_ArgumentN<3>, SV_ArgumentN<3>},
    {"argument4", GV_ArgumentN<4>, SV_ArgumentN<4>},
    {"argument5", GV_ArgumentN<5>, SV_ArgumentN<5>},
    {"argument6", GV_ArgumentN<6>, SV_ArgumentN<6>},
    {"argument7", GV_ArgumentN<7>, SV_ArgumentN<7>},
    {"argument8", GV_ArgumentN<8>, SV_ArgumentN<8>},
    {"argument9", GV_ArgumentN<9>, SV_ArgumentN<9>},
    {"argument10", GV_ArgumentN<10>, SV_ArgumentN<10>},
    {"argument11", GV_ArgumentN<11>, SV_ArgumentN<11>},
    {"argument12", GV_ArgumentN<12>, SV_ArgumentN<12>},
    {"argument13", GV_ArgumentN<13>, SV_ArgumentN<13>},
    {"argument14", GV_ArgumentN<14>, SV_ArgumentN<14>},
    {"argument15", GV_ArgumentN<15>, SV_ArgumentN<15>},
    {"argument_count", GV_Member<&ScriptArguments, &ScriptArgumentsState::ArgumentCount>, nullptr},
    {"debug_mode", GV_DebugMode, nullptr},
    {"pointer_invalid", GV_PointerInvalid, nullptr},
    {"pointer_null", GV_PointerNull, nullptr},
    {"undefined", GV_Undefined, nullptr},
    {"secure_mode", GV_Constant<0>, nullptr},

    {"score", GV_Member<&CaptionSettings, &CaptionSettingsRecord::score>,
     SV_WholeNumber<&CaptionSettings, &CaptionSettingsRecord::score>},
    {"lives", GV_Member<&CaptionSettings, &CaptionSettingsRecord::lives>, SV_Lives},
    {"health", GV_Member<&CaptionSettings, &CaptionSettingsRecord::health>, SV_Health},
    {"show_score", GV_Member<&CaptionSettings, &CaptionSettingsRecord::showScore>,
     SV_ShowFlag<&CaptionSettingsRecord::showScore>},
    {"show_lives", GV_Member<&CaptionSettings, &CaptionSettingsRecord::showLives>,
     SV_ShowFlag<&CaptionSettingsRecord::showLives>},
    {"show_health", GV_Member<&CaptionSettings, &CaptionSettingsRecord::showHealth>,
     SV_ShowFlag<&CaptionSettingsRecord::showHealth>},
    {"caption_score", GV_Caption<&CaptionSettingsRecord::captionScore>,
     SV_Caption<&CaptionSettingsRecord::captionScore>},
    {"caption_lives", GV_Caption<&CaptionSettingsRecord::captionLives>,
     SV_Caption<&CaptionSettingsRecord::captionLives>},
    {"caption_health", GV_Caption<&CaptionSettingsRecord::captionHealth>,
     SV_Caption<&CaptionSettingsRecord::captionHealth>},
    {"cursor_sprite", GV_Member<&BuiltinRunState, &BuiltinRunStateRecord::cursorSprite>,
     SV_WholeNumber<&BuiltinRunState, &BuiltinRunStateRecord::cursorSprite>},

    {"game_id", GV_Member<&GameHeader, &GameHeaderRecord::gameId>, nullptr},
    {"game_guid", GV_NullText, nullptr},
    {"game_display_name", GV_GameDisplayName, nullptr},
    {"game_project_name", GV_GameProjectName, nullptr},
    {"game_save_id", GV_GameSaveId, nullptr},
    {"working_directory", GV_WorkingDirectory, nullptr},
    {"temp_directory", GV_TempDirectory, nullptr},
    {"program_directory", GV_ProgramDirectory, nullptr},

    {"mouse_x", GV_Member<&RoomMouse, &RoomMouseRecord::MouseRoomX>, nullptr},
    {"mouse_y", GV_Member<&RoomMouse, &RoomMouseRecord::MouseRoomY>, nullptr},
    {"mouse_button", GV_Input<MouseButton>, SV_Input<SetMouseButton>},
    {"mouse_lastbutton", GV_Input<MouseLastButton>, SV_Input<SetMouseLastButton>},
    {"keyboard_key", GV_Input<IO_GetCurrentKey>, SV_Input<IO_SetCurrentKey>},
    {"keyboard_lastkey", GV_Input<IO_GetLastKey>, SV_Input<IO_SetLastKey>},
    {"keyboard_lastchar", GV_KeyboardLastChar, SV_KeyboardLastChar},
    {"keyboard_string", GV_KeyboardString, SV_KeyboardString},

    {"fps", GV_Member<&MainLoop, &MainLoopState::Fps>, nullptr},
    {"fps_real", GV_Member<&BuiltinRunState, &BuiltinRunStateRecord::lastFrameRate>, nullptr},
    {"current_time", GV_CurrentTime, nullptr},
    {"current_year", GV_CalendarField<&std::tm::tm_year, 1900>, nullptr},
    {"current_month", GV_CalendarField<&std::tm::tm_mon, 1>, nullptr},
    {"current_day", GV_CalendarField<&std::tm::tm_mday, 0>, nullptr},
    {"current_weekday", GV_CalendarField<&std::tm::tm_wday, 0>, nullptr},
    {"current_hour", GV_CalendarField<&std::tm::tm_hour, 0>, nullptr},
    {"current_minute", GV_CalendarField<&std::tm::tm_min, 0>, nullptr},
    {"current_second", GV_CalendarField<&std::tm::tm_sec, 0>, nullptr},
    {"delta_time", GV_Member<&MainLoop, &MainLoopState::DeltaTime>, nullptr},

    {"event_type", GV_Member<&EventDispatch, &EventDispatchState::CurrentEvent, &CurrentEventState::type>, nullptr},
    {"event_number", GV_Member<&EventDispatch, &EventDispatchState::CurrentEvent, &CurrentEventState::number>, nullptr},
    {"event_object", GV_Member<&EventDispatch, &EventDispatchState::CurrentEvent, &CurrentEventState::object>, nullptr},
    {"event_action", GV_Member<&ScriptError, &ScriptErrorState::ErrorContext, &ErrorEventContext::actionIndex>,
     nullptr},
    {"error_occurred", GV_Member<&ScriptError, &ScriptErrorState::ErrorOccurred>, SV_ErrorOccurred},
    {"error_last", GV_ErrorLast, SV_ErrorLast},

    {"application_surface", GV_Member<&BuiltinRunState, &BuiltinRunStateRecord::applicationSurface>, nullptr},
    {"async_load", GV_Member<&BuiltinRunState, &BuiltinRunStateRecord::asyncLoad>, nullptr},
    {"display_aa", GV_MultisampleMask, nullptr},
    {"webgl_enabled", GV_Constant<1>, nullptr},
};

} // namespace

void BuiltinRunState_Reset()
{
    // The three captions are freed while the record still points at them; the assignment below
    // would lose the pointers.
    FreeMemory(CaptionSettings.captionScore);
    FreeMemory(CaptionSettings.captionLives);
    FreeMemory(CaptionSettings.captionHealth);
    CaptionSettings = CaptionSettingsRecord{};
    // Has to follow the record's assignment, which sets all captions to null. A copy is stored,
    // not the constant itself, because SV_Caption and the next reset free whatever is there.
    CaptionSettings.captionHealth = DuplicateString(DEFAULT_HEALTH_CAPTION);
    BuiltinRunState = BuiltinRunStateRecord{};
    StorageFolders_Reset();
    // Only the count goes back; the registers keep their values until ScriptArguments_Reset or the
    // next write.
    ScriptArguments.ArgumentCount = 0;
}

// GLOBAL_ROWS is private to this source file, so registration reaches the rows through this
// function. The table is static and constant, so it stays valid for the whole run.
BuiltinVariableFamily GlobalVariableRows()
{
    return FamilyOf(GLOBAL_ROWS);
}
