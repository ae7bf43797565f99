// The text forms of the containers, written by ds_*_write and read back by
// ds_*_read. Scripts keep these texts in files and ini keys across runs, so
// both formats are fixed byte for byte.
//
// Stacks, queues, lists, priority queues and grids: upper-case hex of a
// little-endian byte stream that starts with the container's tag. Every
// stored value is one value record: its whole kind word (int32), then by
// the kind in the low 24 bits a Real's 8 bytes, a String's int32 length
// and bytes, or an Array's int32 row count and rows (each an int32 element
// count and that many value records); other kinds have nothing more. The
// legacy form, read only, has for every top-level record a kind word, an
// 8-byte real and a String.
//
// Maps have a text of their own: one "T:key:value" record per entry in
// bucket order, joined by commas, where T is 2 × (value is a String) +
// (key is a String), a String field is the upper-case hex of its bytes and
// any other field the hex of its 8 payload bytes from the most significant
// down, cut after the last byte that is not zero.
//
// Reading never goes outside the text: every count, length and size must
// fit in the bytes left (each value record takes at least 4), arrays nest
// at most DS_TEXT_MAX_DEPTH deep, and a queue's head and tail must lie in
// its storage. A text that breaks any of these is malformed: the read
// answers false and the container is unchanged.
#pragma once

#include "Files/Code/Code_Value.h"
#include "Files/Support/Support_ByteStream.h"

#include <cstdint>

/// The first int32 of each byte-stream form.
constexpr int32_t DS_TEXT_STACK = 101;
constexpr int32_t DS_TEXT_QUEUE = 201;
constexpr int32_t DS_TEXT_LIST = 301;
constexpr int32_t DS_TEXT_PRIORITY = 501;
constexpr int32_t DS_TEXT_GRID = 601;

/// Arrays nested deeper than this are written without rows, and a text that
/// gives such an array rows is malformed.
constexpr int32_t DS_TEXT_MAX_DEPTH = 1000;

/// Reads a byte-stream text form: the hex text turned into bytes
/// (CByteStream::FromHex), then integers and value records, each checked
/// against the bytes left.
class DsTextReader
{
public:
    explicit DsTextReader(const char* text);
    DsTextReader(const DsTextReader&) = delete;
    DsTextReader& operator=(const DsTextReader&) = delete;

    /// True when the text starts with the int32 `tag`.
    bool Tag(int32_t tag);
    /// The next int32; false (nothing read) when fewer than 4 bytes are left.
    bool Int(int32_t* value);
    /// Makes room for `count` top-level value records: false unless the
    /// count is at least 0 and that many records fit in the bytes left
    /// besides those of records already made room for.
    bool Records(int64_t count, bool legacy);
    /// The next of the records made room for, into `value`, which must hold
    /// nothing that needs releasing. False when it is malformed; `value`
    /// then holds what was read of it, for the caller to release.
    bool Value(ScriptValue* value, bool legacy);
    /// Makes room for `count` records and reads them into a new engine block
    /// in `values` (null for none). False, with nothing kept, when the count
    /// or a record is malformed.
    bool Values(ScriptValue** values, int64_t count, bool legacy);

private:
    bool Fits(int64_t count, int64_t bytesEach);
    bool Real(double* value);
    bool Text(char** text);
    bool Record(ScriptValue* value, bool legacy, int32_t depth);
    bool ArrayRows(ScriptValue* value, int32_t depth);
    int64_t Left() const { return m_stream.GetSize() - m_position; }

    CByteStream m_stream;
    int64_t m_position = 0;
    // Bytes that the records already made room for take at least: a count
    // must fit in what is left besides them, so the storage made for a text
    // never exceeds what the text can fill.
    int64_t m_promised = 0;
};

/// Appends one value record of `value` to the stream. An Array met again
/// inside itself, or nested deeper than DS_TEXT_MAX_DEPTH, is written
/// without rows.
void DS_WriteValue(CByteStream* stream, const ScriptValue& value);

/// Reads one value record into `value` (released first). False when the
/// record is malformed; `value` is then Undefined.
bool DS_ReadValue(ScriptValue* value, DsTextReader* reader, bool legacy);

/// The hex text of everything written to `stream`, as a String in `result`
/// (released first); an empty stream gives the empty text.
void DS_StreamToText(const CByteStream& stream, ScriptValue* result);
