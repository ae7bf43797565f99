// JSON conversion between script maps and JSON text, on json-c: json_encode
// turns a map (with the maps and lists nested in it through their marks)
// into JSON text, json_decode turns JSON text into a new map. The secure
// map files use the same conversion through JsonEncodeMap and
// JsonDecodeToMap.
//
// Script values become JSON as follows: a Real marked as a nested map or
// list naming a live container becomes that container's object or array
// (a marked id naming none becomes null), a Real a double, a String a
// string (a String without text the empty string), an Array one flat array
// of all its elements row after row, Undefined an empty object, anything
// else null. A String map key is its text, a number key its value with the
// fraction cut off. Doubles are written with json-c's global format "%lf"
// (six decimals). A container met again inside itself, or nested deeper
// than JSON_NESTING_MAX, is written as null, so marks that form a cycle
// cannot recurse without end.
//
// JSON text is read with containers nesting at most JSON_NESTING_MAX deep
// (counting the object json_decode wraps an array or a text in); deeper
// text is refused.
//
// JSON becomes script values as follows: an object a new map, an array a
// new list (marked when nested), a string a String, a number a Real (an
// integer through json-c's 32-bit getter), true and false 1 and 0, a null
// member of an object is left out and a null element of an array is 0.
//
// Main thread only (the map lock is held while maps are read or filled).
#pragma once

#include "Files/Code/Code_Value.h"
#include "Files/Exec/Exec_Function.h"

#include <cstdint>

/// Containers nested deeper than this are written as null, and JSON text
/// nesting deeper is refused: the bound of the value text forms.
constexpr int32_t JSON_NESTING_MAX = VALUE_NESTING_MAX;

/// json_encode(map id): the JSON text of the map whose id (fraction cut off)
/// names it; an empty string when it names no map.
void F_JsonEncode(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

/// json_decode(text or real): the id of a new map, or -1. A Real becomes the
/// map {"default": the number as a string with two decimals}; a text that is
/// not a JSON object is wrapped under "default" (an array as the list, any
/// other text as a string) and, when it does not parse, wrapped again as a
/// string. A String without text, a value of any other kind, JSON nested
/// deeper than JSON_NESTING_MAX and a text that cannot stand inside a JSON
/// string answer -1.
void F_JsonDecode(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

/// The JSON text of the map `mapId` into `value` (released first): for a
/// live map a String holding a copy of the text. An id that names no map
/// leaves `value` unchanged; answers whether the map existed.
bool JsonEncodeMap(int32_t mapId, ScriptValue* value);

/// Parses `text`. Not JSON, or JSON whose top level is not an object: -1,
/// nothing changed. With `mapId` below 0: the id of a new map made from the
/// object. Otherwise adds the object's members to the map of that id (keys
/// it holds keep their values) and answers -1; an id that names no map
/// changes nothing.
int32_t JsonDecodeToMap(const char* text, int32_t mapId);
