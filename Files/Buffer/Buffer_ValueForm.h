// The buffer form of script values, used by saved games and the debugger.
#pragma once

class IBuffer;
struct ScriptValue;

/// Writes the value's buffer form: the whole kind word as a signed 32-bit
/// element, then for word 0 the double, for word 1 the text (a null text as
/// the one-character text of byte 4), for word 2 the row count and each
/// row's length and elements in this same form. Any other word (marked
/// values included) writes nothing more. An array met again inside itself,
/// or nested more than 1000 deep, is written without rows. A null buffer
/// writes nothing.
void SerialiseValue(const ScriptValue& value, IBuffer* buffer);

/// Reads a buffer form into `value`, which the caller has released. Arrays
/// are made new (count 1, `value` their owner). Malformed or truncated data
/// never reads outside the buffer nor takes more memory than the buffer
/// could describe; a kind word that names no kind gives Undefined. A null
/// buffer reads nothing.
void DeSerialiseValue(ScriptValue* value, IBuffer* buffer);
