#include "Files/Support/Support_DsText.h"

#include "Files/Code/Code_Array.h"
#include "Files/Support/Support_DsGrid.h"
#include "Files/Support/Support_DsList.h"
#include "Files/Support/Support_DsMap.h"
#include "Files/Support/Support_DsNested.h"
#include "Files/Support/Support_DsPriority.h"
#include "Files/Support/Support_DsQueue.h"
#include "Files/Support/Support_DsStack.h"
#include "Files/Support/Support_DsValue.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The fewest bytes of one value record: a bare kind word, or in the legacy
// form a kind word, a real and an empty String.
int64_t RecordBytes(bool legacy)
{
    return legacy ? 16 : 4;
}

void WriteReal(CByteStream* stream, double value)
{
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    stream->WriteInt64(static_cast<uint32_t>(bits), static_cast<uint32_t>(bits >> 32));
}

void WriteRecord(CByteStream* stream, const ScriptValue& value, std::vector<const ScriptArray*>* path)
{
    stream->WriteInteger(static_cast<int32_t>(value.kind));
    switch (value.Kind()) {
    case VALUE_REAL:
        WriteReal(stream, value.real);
        break;
    case VALUE_STRING:
        stream->WriteString(value.str);
        break;
    case VALUE_ARRAY: {
        // An array inside itself would never end; one nested too deep could
        // not be read back. Both are written without rows.
        const ScriptArray* array = value.arr;
        if (array == nullptr || static_cast<int32_t>(path->size()) >= DS_TEXT_MAX_DEPTH ||
            std::find(path->begin(), path->end(), array) != path->end()) {
            stream->WriteInteger(0);
            break;
        }
        path->push_back(array);
        stream->WriteInteger(array->rowCount);
        for (int32_t r = 0; r < array->rowCount; r++) {
            const ArrayRow& row = array->rows[r];
            stream->WriteInteger(row.length);
            for (int32_t c = 0; c < row.length; c++)
                WriteRecord(stream, row.elements[c], path);
        }
        path->pop_back();
        break;
    }
    default:
        break;
    }
}

// Writes `count` values in order.
void WriteValues(CByteStream* stream, const ScriptValue* values, int64_t count)
{
    for (int64_t i = 0; i < count; i++)
        DS_WriteValue(stream, values[i]);
}

} // namespace

// ---------------------------------------------------------------------------
// Value records
// ---------------------------------------------------------------------------

void DS_WriteValue(CByteStream* stream, const ScriptValue& value)
{
    std::vector<const ScriptArray*> path;
    WriteRecord(stream, value, &path);
}

bool DS_ReadValue(ScriptValue* value, DsTextReader* reader, bool legacy)
{
    ReleaseValue(value);
    if (reader->Value(value, legacy))
        return true;
    ReleaseValue(value);
    return false;
}

void DS_StreamToText(const CByteStream& stream, ScriptValue* result)
{
    ReleaseValue(result);
    char* text = nullptr;
    stream.ToHex(&text);
    if (text == nullptr) {
        *result = MakeString("");
        return;
    }
    result->str = text;
    result->kind = VALUE_STRING;
}

// ---------------------------------------------------------------------------
// DsTextReader
// ---------------------------------------------------------------------------

DsTextReader::DsTextReader(const char* text)
{
    m_stream.FromHex(text);
}

bool DsTextReader::Tag(int32_t tag)
{
    int32_t first = 0;
    return Int(&first) && first == tag;
}

bool DsTextReader::Int(int32_t* value)
{
    if (Left() < 4)
        return false;
    const uint8_t* at = m_stream.GetData() + m_position;
    *value = static_cast<int32_t>(static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                                  static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24);
    m_position += 4;
    return true;
}

bool DsTextReader::Real(double* value)
{
    if (Left() < 8)
        return false;
    const uint8_t* at = m_stream.GetData() + m_position;
    uint64_t bits = 0;
    for (int i = 7; i >= 0; i--)
        bits = bits << 8 | at[i];
    std::memcpy(value, &bits, sizeof bits);
    m_position += 8;
    return true;
}

bool DsTextReader::Text(char** text)
{
    int32_t length = 0;
    if (!Int(&length) || length < 0 || length > Left() - m_promised)
        return false;
    auto* copy = static_cast<char*>(MEM_ALLOC(static_cast<size_t>(length) + 1));
    std::memcpy(copy, m_stream.GetData() + m_position, static_cast<size_t>(length));
    m_position += length;
    *text = copy;
    return true;
}

bool DsTextReader::Fits(int64_t count, int64_t bytesEach)
{
    // Divided rather than multiplied: a count may be the product of two
    // 32-bit fields.
    if (count < 0 || count > (Left() - m_promised) / bytesEach)
        return false;
    m_promised += count * bytesEach;
    return true;
}

bool DsTextReader::Records(int64_t count, bool legacy)
{
    return Fits(count, RecordBytes(legacy));
}

bool DsTextReader::Value(ScriptValue* value, bool legacy)
{
    m_promised = std::max<int64_t>(0, m_promised - RecordBytes(legacy));
    return Record(value, legacy, 0);
}

bool DsTextReader::Values(ScriptValue** values, int64_t count, bool legacy)
{
    *values = nullptr;
    if (!Records(count, legacy))
        return false;
    if (count == 0)
        return true;
    auto* block = static_cast<ScriptValue*>(MEM_ALLOC(static_cast<size_t>(count) * sizeof(ScriptValue)));
    for (int64_t i = 0; i < count; i++) {
        if (!Value(&block[i], legacy)) {
            DS_FreeValues(block);
            return false;
        }
    }
    *values = block;
    return true;
}

bool DsTextReader::Record(ScriptValue* value, bool legacy, int32_t depth)
{
    int32_t word = 0;
    if (!Int(&word))
        return false;
    auto kind = static_cast<uint32_t>(word);
    // No writer makes a kind word that names no kind.
    if ((kind & VALUE_KIND_MASK) > VALUE_PTR)
        return false;
    *value = ScriptValue{};
    value->kind = kind;

    if (legacy) {
        double real = 0.0;
        char* text = nullptr;
        if (!Real(&real) || !Text(&text))
            return false;
        if (value->Kind() == VALUE_STRING) {
            value->str = text;
            return true;
        }
        FreeMemory(text);
        if (value->Kind() == VALUE_REAL)
            value->real = real;
        return true; // other kinds keep a zero payload
    }

    switch (value->Kind()) {
    case VALUE_REAL:
        return Real(&value->real);
    case VALUE_STRING:
        return Text(&value->str);
    case VALUE_ARRAY:
        return ArrayRows(value, depth);
    default:
        return true; // no payload
    }
}

bool DsTextReader::ArrayRows(ScriptValue* value, int32_t depth)
{
    int32_t rowCount = 0;
    if (!Int(&rowCount) || rowCount < 0)
        return false;
    ScriptArray* array = ScriptArray_New(value);
    value->arr = array;
    if (rowCount == 0)
        return true;
    // Every row takes at least its element count.
    if (depth >= DS_TEXT_MAX_DEPTH || !Fits(rowCount, 4))
        return false;
    // Zero-filled rows and elements can be released at any point of the
    // read: a malformed text leaves a whole (if partly empty) array.
    array->rows = static_cast<ArrayRow*>(MEM_ALLOC(sizeof(ArrayRow) * static_cast<size_t>(rowCount)));
    array->rowCount = rowCount;
    for (int32_t r = 0; r < rowCount; r++) {
        m_promised -= 4;
        int32_t length = 0;
        if (!Int(&length) || !Fits(length, 4))
            return false;
        if (length == 0)
            continue;
        ArrayRow& row = array->rows[r];
        row.elements = static_cast<ScriptValue*>(MEM_ALLOC(sizeof(ScriptValue) * static_cast<size_t>(length)));
        row.length = length;
        for (int32_t c = 0; c < length; c++) {
            m_promised -= 4;
            if (!Record(&row.elements[c], false, depth + 1))
                return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Stack, queue, list, priority queue and grid
// ---------------------------------------------------------------------------

void CDS_Stack::WriteText(ScriptValue* result) const
{
    CByteStream stream;
    stream.WriteInteger(DS_TEXT_STACK);
    stream.WriteInteger(m_count);
    WriteValues(&stream, m_items, m_count);
    DS_StreamToText(stream, result);
}

bool CDS_Stack::ReadText(const char* text, bool legacy)
{
    DsTextReader reader(text);
    int32_t count = 0;
    ScriptValue* items = nullptr;
    if (!reader.Tag(DS_TEXT_STACK) || !reader.Int(&count) || !reader.Values(&items, count, legacy))
        return false;
    DS_FreeValues(m_items);
    m_items = items;
    m_count = count;
    m_capacity = count;
    return true;
}

void CDS_Queue::WriteText(ScriptValue* result) const
{
    CByteStream stream;
    stream.WriteInteger(DS_TEXT_QUEUE);
    stream.WriteInteger(m_tail);
    stream.WriteInteger(m_head);
    stream.WriteInteger(m_capacity);
    WriteValues(&stream, m_items, m_capacity);
    DS_StreamToText(stream, result);
}

bool CDS_Queue::ReadText(const char* text, bool legacy)
{
    DsTextReader reader(text);
    int32_t tail = 0, head = 0, capacity = 0;
    if (!reader.Tag(DS_TEXT_QUEUE) || !reader.Int(&tail) || !reader.Int(&head) || !reader.Int(&capacity))
        return false;
    // Only a queue inside its storage can be used.
    if (!(head >= 0 && head <= tail && tail <= capacity))
        return false;
    ScriptValue* items = nullptr;
    if (!reader.Values(&items, capacity, legacy))
        return false;
    DS_FreeValues(m_items);
    m_items = items;
    m_tail = tail;
    m_head = head;
    m_capacity = capacity;
    return true;
}

void CDS_List::WriteText(ScriptValue* result) const
{
    CByteStream stream;
    stream.WriteInteger(DS_TEXT_LIST);
    stream.WriteInteger(m_count);
    WriteValues(&stream, m_items, m_count);
    DS_StreamToText(stream, result);
}

bool CDS_List::ReadText(const char* text, bool legacy)
{
    DsTextReader reader(text);
    int32_t count = 0;
    ScriptValue* items = nullptr;
    if (!reader.Tag(DS_TEXT_LIST) || !reader.Int(&count) || !reader.Values(&items, count, legacy))
        return false;
    // The old entries go as by a clear, which destroys their nested
    // containers. When that destroys this very list (an entry named it,
    // directly or through other containers), the read ends there.
    std::vector<DsNestedRef> nested;
    RemoveAll(&nested);
    if (DS_DestroyNested(&nested, this)) {
        DS_FreeValues(items);
        return true;
    }
    DS_FreeValues(m_items);
    m_items = items;
    m_count = count;
    m_capacity = count;
    return true;
}

void CDS_Priority::WriteText(ScriptValue* result) const
{
    CByteStream stream;
    stream.WriteInteger(DS_TEXT_PRIORITY);
    stream.WriteInteger(m_count);
    WriteValues(&stream, m_priorities, m_count);
    WriteValues(&stream, m_values, m_count);
    DS_StreamToText(stream, result);
}

bool CDS_Priority::ReadText(const char* text, bool legacy)
{
    DsTextReader reader(text);
    int32_t count = 0;
    if (!reader.Tag(DS_TEXT_PRIORITY) || !reader.Int(&count) ||
        !reader.Records(2 * static_cast<int64_t>(count), legacy))
        return false;
    // Room for both arrays is made above: each read below takes its share.
    ScriptValue* priorities = nullptr;
    ScriptValue* values = nullptr;
    if (count > 0) {
        size_t bytes = static_cast<size_t>(count) * sizeof(ScriptValue);
        priorities = static_cast<ScriptValue*>(MEM_ALLOC(bytes));
        values = static_cast<ScriptValue*>(MEM_ALLOC(bytes));
    }
    bool whole = true;
    for (int32_t i = 0; i < count && whole; i++)
        whole = reader.Value(&priorities[i], legacy);
    for (int32_t i = 0; i < count && whole; i++)
        whole = reader.Value(&values[i], legacy);
    if (!whole) {
        DS_FreeValues(priorities);
        DS_FreeValues(values);
        return false;
    }
    Clear();
    m_priorities = priorities;
    m_values = values;
    m_count = count;
    m_valueCapacity = count;
    m_priorityCapacity = count;
    return true;
}

void CDS_Grid::WriteText(ScriptValue* result) const
{
    CByteStream stream;
    stream.WriteInteger(DS_TEXT_GRID);
    stream.WriteInteger(m_width);
    stream.WriteInteger(m_height);
    // A grid without cells may still have many columns or rows: only its
    // cells are walked.
    for (int64_t x = 0; m_height > 0 && x < m_width; x++) {
        for (int64_t y = 0; y < m_height; y++)
            DS_WriteValue(&stream, m_cells[Index(x, y)]);
    }
    DS_StreamToText(stream, result);
}

bool CDS_Grid::ReadText(const char* text, bool legacy)
{
    DsTextReader reader(text);
    int32_t width = 0, height = 0;
    if (!reader.Tag(DS_TEXT_GRID) || !reader.Int(&width) || !reader.Int(&height) || width < 0 || height < 0 ||
        !reader.Records(static_cast<int64_t>(width) * height, legacy))
        return false;
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    auto* cells = count == 0 ? nullptr : static_cast<ScriptValue*>(MEM_ALLOC(count * sizeof(ScriptValue)));
    for (int64_t x = 0; height > 0 && x < width; x++) {
        for (int64_t y = 0; y < height; y++) {
            if (!reader.Value(&cells[x + y * width], legacy)) {
                DS_FreeValues(cells);
                return false;
            }
        }
    }
    TakeCells(cells, width, height);
    return true;
}

// ---------------------------------------------------------------------------
// Map text
// ---------------------------------------------------------------------------

namespace {

constexpr char HEX_UPPER[] = "0123456789ABCDEF";

// A hex digit's value (either case); any other character counts as 0.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

bool EndsField(char c)
{
    return c == ':' || c == ',' || c == '\0';
}

void AppendHexByte(std::string* text, uint8_t byte)
{
    text->push_back(HEX_UPPER[byte >> 4]);
    text->push_back(HEX_UPPER[byte & 15]);
}

// A field of the map text: a String's bytes, or the 8 payload bytes from
// the most significant down, cut after the last one that is not zero.
void AppendField(std::string* text, const ScriptValue& value)
{
    if (value.kind == VALUE_STRING) {
        for (const char* c = value.str != nullptr ? value.str : ""; *c != '\0'; c++)
            AppendHexByte(text, static_cast<uint8_t>(*c));
        return;
    }
    // The payload of a text (a marked one gets here) or of an array is an
    // address, which a script must never see: such a field is written as 0
    // (empty). A Pointer's payload is a handle number, written as it is.
    ValueKind kind = value.Kind();
    uint64_t bits = kind == VALUE_STRING || kind == VALUE_ARRAY ? 0 : static_cast<uint64_t>(value.i64);
    for (int shift = 56; shift >= 0 && (bits << (56 - shift)) != 0; shift -= 8)
        AppendHexByte(text, static_cast<uint8_t>(bits >> shift));
}

// Reads a field up to the next colon, comma or end, leaving `at` there.
ScriptValue ReadField(const char** at, bool isString)
{
    const char* start = *at;
    const char* end = start;
    while (!EndsField(*end))
        end++;
    *at = end;

    if (isString) {
        size_t bytes = static_cast<size_t>(end - start) / 2;
        auto* text = static_cast<char*>(MEM_ALLOC(bytes + 1));
        for (size_t i = 0; i < bytes; i++)
            text[i] = static_cast<char>(HexDigit(start[2 * i]) << 4 | HexDigit(start[2 * i + 1]));
        ScriptValue value;
        value.str = text;
        value.kind = VALUE_STRING;
        return value;
    }
    // Digits fill the double from its most significant byte down; the
    // missing low bytes are zero and digits past the 16th are ignored. A
    // lone last digit is the high half of its byte.
    uint64_t bits = 0;
    size_t digits = std::min<size_t>(static_cast<size_t>(end - start), 16);
    for (size_t i = 0; i < digits; i++)
        bits |= static_cast<uint64_t>(HexDigit(start[i])) << (60 - 4 * i);
    ScriptValue value = MakeReal(0.0);
    std::memcpy(&value.real, &bits, sizeof bits);
    return value;
}

} // namespace

void CDS_Map::WriteText(ScriptValue* result)
{
    DsMapGuard guard;
    std::string text;
    for (DsMapEntry* entry = FindFirst(); entry != nullptr; entry = NextEntry(entry)) {
        if (!text.empty())
            text.push_back(',');
        int type = 2 * (entry->value.kind == VALUE_STRING) + (entry->key.kind == VALUE_STRING);
        text.push_back(HEX_UPPER[type]);
        text.push_back(':');
        AppendField(&text, entry->key);
        text.push_back(':');
        AppendField(&text, entry->value);
    }
    ReleaseValue(result);
    *result = MakeString(text.c_str());
}

bool CDS_Map::ReadText(const char* text)
{
    DsMapGuard guard;
    RemoveAll(nullptr);
    const char* at = text != nullptr ? text : "";
    while (*at != '\0') {
        int type = HexDigit(*at++);
        if (*at != '\0')
            at++; // the colon after the type
        ScriptValue key = ReadField(&at, (type & 1) != 0);
        if (*at != '\0')
            at++; // the colon between the fields
        ScriptValue value = ReadField(&at, (type & 2) != 0);
        // Appended as read: a key given twice is stored twice.
        Append(DS_MapKeyHash(key), &key, &value);
        if (*at != '\0')
            at++; // the comma
    }
    return true;
}
