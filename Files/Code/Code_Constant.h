// The constant table: every named constant that script text can use (the
// built-in constants, the platform constants of the system services, the
// constants of extension packages and those of the options chunk), and the
// resolution of a name into a value, where asset names count as constants
// whose value is the asset's index.
//
// Names are not unique: a later entry hides an earlier one, because every
// lookup searches from the last entry backwards. Entries stay until
// Code_Constant_Free. Main thread only.
#pragma once

#include <cstdint>

struct ScriptValue;

/// Empties the table, then registers the built-in constants in their
/// order, each as a Real. dll_cdecl and dll_stdcall are left out when
/// RunSettings.NoExternalDlls is set at this point. Called once per run,
/// before the game data is loaded.
void Code_Constant_Init();

/// Appends an entry holding a copy of `name` (null gives an entry without a
/// name, which no lookup finds) and a sharing copy of `value` (texts
/// duplicated, arrays shared).
void Code_Constant_Add(const char* name, const ScriptValue& value);

/// Appends an entry with a Real value.
void Code_Constant_AddReal(const char* name, double value);

/// The stored value of the last entry whose name equals `name` ignoring
/// ASCII letter case, or null. The pointer stays valid until the next
/// addition or Code_Constant_Free.
ScriptValue* Code_Constant_Find(const char* name);

/// Resolves a name as the compiler and asset_get_index do: asset names
/// first (objects, sprites, sounds, audio, backgrounds, paths, fonts,
/// timelines, scripts, rooms, shaders; the first kind that knows the name
/// gives the Real of its index), then the last entry whose name equals
/// `name` exactly. `out` must hold no owned value; it receives the Real -1
/// and, on success, the asset index or a copy of the entry's value.
bool Code_Constant_Resolve(const char* name, ScriptValue* out);

/// True when `text` is not empty, starts with a letter A-Z, a-z or an
/// underscore, and every other byte is a letter, a digit or an underscore.
bool Code_Constant_IsValidName(const char* text);

/// Defines one constant of the options chunk or of an extension package
/// from its name and value text; both are trimmed of blanks and control
/// bytes (and bytes 0x80-0xFF) at their ends. The value text may be:
///   - a decimal number ("12", "1.5", ".5", "1.") or a hexadecimal one
///     ("$FF"), read as the script compiler reads number literals;
///   - a text in single or double quotes (no escapes): a String;
///   - the name of an asset or of a constant defined before, resolved as
///     Code_Constant_Resolve does: a copy of its value;
///   - any of the numeric forms above after a minus sign.
/// An invalid name or value text shows a message and answers false; the
/// table is then unchanged.
bool Code_Constant_Define(const char* name, const char* valueText);

/// The prepare step of the constants: defines the `count` constants of the
/// options chunk in order (names[i] with values[i]; either may be null).
/// False at the first one that fails, leaving the rest undefined.
bool Code_Constant_Prepare(int32_t count, const char* const* names, const char* const* values);

/// Frees every name and value and empties the table.
void Code_Constant_Free();

/// Number of entries in the table.
int32_t Code_Constant_Count();

/// The asset tables whose names count as constants, in the order that
/// Code_Constant_Resolve tries them.
enum AssetKind : int32_t
{
    ASSET_OBJECT = 0,
    ASSET_SPRITE,
    ASSET_SOUND, // sounds of the legacy sound layer
    ASSET_AUDIO, // sounds of the audio engine
    ASSET_BACKGROUND,
    ASSET_PATH,
    ASSET_FONT,
    ASSET_TIMELINE,
    ASSET_SCRIPT,
    ASSET_ROOM,
    ASSET_SHADER,
    ASSET_KIND_COUNT
};

/// A table's find operation: the lowest index whose name equals `name`
/// exactly, or -1.
using AssetFindHook = int (*)(const char* name);

/// Installs the find operation of one asset kind (null removes it: that
/// kind then knows no names). The module that owns the table installs it.
void Code_Constant_SetAssetFind(AssetKind kind, AssetFindHook find);

/// Where refusals of Code_Constant_Define are shown (the engine's message
/// box); the text is UTF-8. Until one is installed they go to the
/// DebugConsole. Null restores that default.
using ConstantMessageHook = void (*)(const char* text);
void Code_Constant_SetMessageHook(ConstantMessageHook hook);
