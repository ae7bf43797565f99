// External routines: routines of native libraries in the game's own folder
// that scripts and extension packages call. A routine is defined once (its
// library loaded, its export found, its argument and result kinds kept)
// and gets a small id; calls pass up to 16 script values as doubles and
// texts and turn the routine's answer back into a script value.
//
// Libraries load only from the game's own folder: a name holding a folder
// separator or ".." is refused, and a ".dll" name stands for "<name>.so",
// else "lib<name>.so", beside the game. Nothing is ever loaded from the
// save area, nor through the system's library search.
//
// Main thread only.
#pragma once

#include "Files/Code/Code_Value.h"

#include <cstdint>
#include <string>

/// Most arguments a routine takes; more than DLL_MAX_MIXED_ARGUMENTS only
/// when all are reals.
constexpr int32_t DLL_MAX_ARGUMENTS = 16;
constexpr int32_t DLL_MAX_MIXED_ARGUMENTS = 4;

/// Argument and result kinds of a definition.
constexpr int32_t DLL_TYPE_REAL = 0;
constexpr int32_t DLL_TYPE_STRING = 1;

/// Defines the routine `exportName` of the library `dllName` taking
/// `argumentCount` arguments (`argumentTypes[i]` nonzero: a text) and
/// answering a text when `resultIsString`. Answers the new id (ids count
/// from 0 and are never reused) or -1: too many arguments, texts among
/// more than four arguments, a library refused, missing or unloadable
/// ("LoadLibraryA failed with error code %d\n" on the output console), or
/// an export found neither under its name nor as "_<name>@<bytes>".
/// `callType` (cdecl or stdcall, as the script named it) plays no part. A
/// routine whose export name holds "RegisterCallbacks" is called once here
/// with the engine's four callback routines. Every text is copied.
int32_t DLL_Define(const char* dllName, const char* exportName, int32_t callType, int32_t argumentCount,
                   const int32_t* argumentTypes, bool resultIsString);

/// Calls the routine of `id` with `argc` arguments. `result` (released
/// here) becomes the real 0, and nothing more happens, for an unknown id, a
/// count other than the definition's, a freed library or while
/// RunSettings.ExternalCallsOff is set. Otherwise it becomes the routine's
/// real, or a String with a copy of its text (a String without text when
/// the routine answers null). An argument of another kind than declared
/// passes 0 (a real) or an empty text, never its payload.
void DLL_Call(int32_t id, int argc, const ScriptValue* args, ScriptValue* result);

/// Unloads the library `dllName` names (mapped as DLL_Define maps it):
/// every definition of it keeps its id and calls nothing from then on. A
/// library that is not loaded is left alone.
void DLL_Free(const char* dllName);

/// The file DLL_Define would load for `dllName`: the first candidate name
/// present as a regular file in the game's folder, or "" (refused or not
/// there).
std::string DLL_LibraryPath(const char* dllName);

/// The decorated name an export is looked up under when its plain name is
/// missing: "_<name>@<bytes>", 8 bytes for each real and 4 for each text
/// (at most 511 characters).
std::string DLL_DecoratedName(const char* exportName, int32_t argumentCount, const int32_t* argumentTypes);

/// Number of definitions made in this process.
int32_t DLL_Count();
