// The built-in variables: names that scripts read and write like their own
// variables but that are views on engine state (x, room, view_xview[3],
// score, mouse_x...).
//
// A variable's id is its place in the built-in variable table, and compiled
// games bind those ids, so the registration order never changes: the
// instance variables first, then the global ones, then the platform's.
//
// The getters and setters follow one set of rules:
// - Numbers read as Reals; texts as Strings holding a new copy (a String
//   with a null text when there is none).
// - A numeric setter takes a Real, Int32 or Int64; a string setter takes a
//   String. Any other kind is refused: the report "Variable <name>
//   incorrect type expecting a Number" (or "a String") is shown as a
//   non-fatal error, nothing changes and the setter answers false.
// - Integer fields take the value rounded to the nearest whole number,
//   halves to even; a flag is set when the rounded value is above 0.5.
// - Array-indexed room variables (the eight backgrounds and views) use
//   entry 0 for an index outside 0..7, no index included.
// - With no current room, the room, background and view variables read 0
//   (room_caption a null text, instance_id -4) and refuse writes (false).
//
// Everything here runs on the main thread, inside script code.
#pragma once

#include "Files/Code/Code_Value.h"

#include <cstdint>
#include <ctime>

// ---------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------

/// Empties the built-in variable table, puts the run-state values behind the
/// variables back to their start-up defaults, then registers every built-in
/// variable in id order. Called once per run by InitRunner.
void RegisterBuiltinVariables();
/// Registers the instance variables (x ... webgl_enabled), in id order.
void RegisterInstanceVariables();
/// Registers the global variables (argument_relative ...
/// application_surface), then the platform variables.
void RegisterGlobalVariables();
/// Registers the platform variables (os_type ... browser_height).
void RegisterOSVariables();

// ---------------------------------------------------------------------------
// Run state behind the variables
// ---------------------------------------------------------------------------

/// The surface id application_surface reads while the surface is not made.
constexpr int32_t APPLICATION_SURFACE_NOT_CREATED = static_cast<int32_t>(0xfeeedeadu);

/// Score, lives and health of the scripts and the action built-ins, with
/// their display flags and captions (saved games carry all of it).
struct CaptionSettingsRecord
{
    int32_t score = 0;
    int32_t lives = -1;
    double health = 100.0;
    bool showScore = true;
    bool showLives = false;
    bool showHealth = false;
    bool captionSet = false;      // set by every show_score write
    char* captionScore = nullptr; // owned engine blocks, null: no text
    char* captionLives = nullptr;
    char* captionHealth = nullptr; // "Health: " at start
};
extern CaptionSettingsRecord CaptionSettings;

/// Other run-state values the built-in variables keep. The fields marked
/// "written by" belong to services that write them while they run; until
/// such a service exists its field keeps its start-up value.
struct BuiltinRunStateRecord
{
    int32_t cursorSprite = -1;                                    // sprite drawn as the mouse cursor, -1 none
    int32_t transitionKind = 0;                                   // always 0: room transitions are not drawn
    int32_t viewCurrent = 0;                                      // written by the room drawing: the view being drawn
    int32_t applicationSurface = APPLICATION_SURFACE_NOT_CREATED; // written by the renderer
    int32_t asyncLoad = -1;     // written by the asynchronous events: their map id, -1 outside
    float lastFrameRate = 0.0f; // written by the timing overlay: 1,000,000 / last frame's µs
};
extern BuiltinRunStateRecord BuiltinRunState;

/// Number of argument registers (argument0 .. argument15).
constexpr int SCRIPT_ARGUMENT_COUNT = 16;

/// The running script's arguments. Whoever runs a script (Script_Run, the
/// byte-code machine, an extension's callback) saves both, sets them and
/// restores its caller's around the call.
struct ScriptArgumentsState
{
    /// The number of arguments the running script was given
    /// (argument_count, and the bound of argument[i]).
    int32_t ArgumentCount = 0;
    /// The arguments (argument0.., argument[i]); real 0 at start-up.
    ScriptValue ArgumentRegisters[SCRIPT_ARGUMENT_COUNT] = {
        MakeReal(0), MakeReal(0), MakeReal(0), MakeReal(0), MakeReal(0), MakeReal(0), MakeReal(0), MakeReal(0),
        MakeReal(0), MakeReal(0), MakeReal(0), MakeReal(0), MakeReal(0), MakeReal(0), MakeReal(0), MakeReal(0),
    };
};
extern ScriptArgumentsState ScriptArguments;

/// Releases the registers and puts them and the count back as at start-up
/// (real 0, no arguments). Start-up finds the record at its defaults and
/// BuiltinRunState_Reset (once per run, through RegisterBuiltinVariables)
/// clears the count, so only tests call it.
void ScriptArguments_Reset();

/// Frees the captions and the working-directory text and puts every value
/// of CaptionSettings and BuiltinRunState back to its start-up default.
void BuiltinRunState_Reset();

// ---------------------------------------------------------------------------
// Services read through seams
// ---------------------------------------------------------------------------

// The variables without the modules that come later, as each line of the
// record below says.
bool NullBuiltinVariable_SpriteSize(int32_t sprite, int32_t* width, int32_t* height);
const char* NullBuiltinVariable_TempFolder();
void NullBuiltinVariable_LocalTime(std::tm* out);
int32_t NullBuiltinVariable_OsVersion();
void NullBuiltinVariable_BackBufferSize(int32_t* width, int32_t* height);
uint32_t NullBuiltinVariable_MultisampleMask();

/// What the variables ask of modules that come later. A record starts with
/// the null routines above, which answer as each line says.
struct BuiltinVariableServicesRecord
{
    /// A sprite's size in pixels; false for a missing sprite. Without it no
    /// sprite has a size (sprite_width and sprite_height read 0).
    bool (*spriteSize)(int32_t sprite, int32_t* width, int32_t* height) = NullBuiltinVariable_SpriteSize;
    /// The game's temporary folder. Without it temp_directory reads a null
    /// text.
    const char* (*tempFolder)() = NullBuiltinVariable_TempFolder;
    /// The current time taken apart as the date built-ins' time-zone
    /// setting says. Without it: local time.
    void (*currentTime)(std::tm* out) = NullBuiltinVariable_LocalTime;
    /// The operating system's version, major × 65536 + minor, -1 when it
    /// cannot be read. Without it: -1.
    int32_t (*osVersion)() = NullBuiltinVariable_OsVersion;
    /// The size of the device's back buffer (browser_width and
    /// browser_height). Without it: 0 by 0.
    void (*backBufferSize)(int32_t* width, int32_t* height) = NullBuiltinVariable_BackBufferSize;
    /// The sample counts the device takes, bit n for n samples (display_aa).
    /// Without it: none, 0.
    uint32_t (*multisampleMask)() = NullBuiltinVariable_MultisampleMask;
};
extern BuiltinVariableServicesRecord BuiltinVariableServices;
