// Extension packages: bundles of functions the game data declares in its
// EXTN chunk, reached from scripts as function id 500,000 plus the
// function's extension id.
//
// A function is bound by the kind of its file: a library export (defined
// and called through Files/Extension/Extension_DLL.h), script code, or a
// platform-native library that has no code here, whose calls do nothing.
// A library function whose library or export cannot be found calls
// nothing and answers the real 0.
#pragma once

#include "Files/Code/Code_Value.h"

#include <cstdint>

class CExtensionPackage;
class CInstance;
class GameDataView;

/// How a call of an extension function is made, by extension id.
enum : int32_t
{
    EXTENSION_KIND_DLL = 0,    // through the library layer (no routine: the real 0)
    EXTENSION_KIND_SCRIPT = 1, // script code compiled from the function's text
    EXTENSION_KIND_NONE = 2,   // no code on this platform: nothing happens
};

/// The EXTN reader: builds the package table (each package constructed
/// draws one number from the engine's random generator). False when a
/// record, count or text lies outside the data; the table is then empty.
[[nodiscard]] bool Extension_Load(const GameDataView& data, uint32_t offset, uint32_t length);

/// The first step of the prepare chain: drops the packages whose folder is
/// "QuorGames", defines the constants of the others and binds every
/// function by its file's kind. False when a script-code function does not
/// compile (shown as an aborting error).
[[nodiscard]] bool Extension_Prepare();

/// Runs each file's initialisation function (a script of that name, else a
/// function of the same package), over the kept packages and their files
/// in order. False, after an aborting error, when a script fails or a name
/// names nothing.
bool Extension_Initialise();
/// Runs the finalisation functions the same way.
bool Extension_Finalise();

/// Runs the library initialisation texts; false when there are none
/// (nothing in the game data provides any).
bool Extension_RunInitCode();
/// Frees the library initialisation texts (shutdown).
void Extension_FreeInitCode();

/// Extension id of the first function with exactly this name over the kept
/// packages in table order, or -1.
int32_t Extension_FindFunction(const char* name);

/// Name of the first function with this extension id, or null. The text
/// lives as long as the package table.
const char* Extension_GetName(int32_t extensionId);

/// Argument count of the first function with this extension id, or -100.
int32_t Extension_FunctionArgCount(int32_t extensionId);

/// Calls a function by extension id. An id outside 0..highest answers
/// false; a DLL-kind function is called through DLL_Call (the real 0 when
/// its library or export was not found);
/// a function without code leaves the result as it was; script code
/// answers false (only the tree interpreter runs it).
bool Extension_CallByIndex(int32_t extensionId, int argc, ScriptValue* args, ScriptValue* result);
/// Extension_CallByIndex with a function id (500,000 and up).
bool Extension_CallById(int32_t functionId, int argc, ScriptValue* args, ScriptValue* result);

/// The tree interpreter's call: as Extension_CallByIndex, and script-code
/// functions run with their arguments in argument0..argument15 (restored
/// after). A failure leaves "In extension function %s: \n%s" as the last
/// error text.
bool Extension_Invoke(int32_t extensionId, CInstance* self, CInstance* other, int argc, ScriptValue* args,
                      ScriptValue* result);

/// Compiled code's call of an extension function: DLL-kind functions are
/// called, every other kind (and an unknown id) leaves the result as it
/// was.
void Extension_CallCompiled(int32_t extensionId, int argc, ScriptValue* args, ScriptValue* result);

/// Number of package slots, and the package in a slot (null for an empty
/// or dropped slot).
int32_t Extension_PackageCount();
CExtensionPackage* Extension_GetPackage(int32_t index);

/// The binding of an extension id (EXTENSION_KIND_*), or -1 outside the
/// table.
int32_t Extension_GetKind(int32_t extensionId);

/// Empties the package table and the per-id tables.
void Extension_Free();
