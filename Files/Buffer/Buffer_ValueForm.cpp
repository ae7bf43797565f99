#include "Files/Buffer/Buffer_ValueForm.h"

#include "Files/Buffer/Buffer_Class.h"
#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Value.h"
#include "Platform/MemoryManager.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Arrays nest at most this deep in the form; a deeper form could only come
// from damaged data, and the bound keeps the writer and the reader off the
// end of the stack. Deeper arrays are written, and read, without rows.
constexpr int32_t FORM_MAX_DEPTH = 1000;

// Bytes of the smallest value form (a bare kind word): the bound on how many
// rows or elements the bytes left can describe.
constexpr int64_t SMALLEST_FORM = 4;

void WriteWord(IBuffer* buffer, int32_t word)
{
    buffer->Write(BUFFER_S32, MakeReal(word));
}

// An element may share the array that holds it. Such an array is written
// without rows where it appears inside itself: the form has no way to say
// "the same array", and following the loop would never end.
bool IsBeingWritten(const ScriptArray* array, const std::vector<const ScriptArray*>& path)
{
    return std::find(path.begin(), path.end(), array) != path.end();
}

void WriteForm(const ScriptValue& value, IBuffer* buffer, std::vector<const ScriptArray*>* path)
{
    WriteWord(buffer, static_cast<int32_t>(value.kind));
    switch (value.kind) { // the whole word: marked values write nothing more
    case VALUE_REAL:
        buffer->Write(BUFFER_F64, value);
        break;
    case VALUE_STRING:
        buffer->WriteString(value.str);
        break;
    case VALUE_ARRAY: {
        const ScriptArray* array = value.arr;
        if (array == nullptr || static_cast<int32_t>(path->size()) >= FORM_MAX_DEPTH || IsBeingWritten(array, *path)) {
            WriteWord(buffer, 0);
            break;
        }
        path->push_back(array);
        WriteWord(buffer, array->rowCount);
        for (int32_t r = 0; r < array->rowCount; r++) {
            const ArrayRow& row = array->rows[r];
            WriteWord(buffer, row.length);
            for (int32_t c = 0; c < row.length; c++)
                WriteForm(row.elements[c], buffer, path);
        }
        path->pop_back();
        break;
    }
    default:
        break;
    }
}

// Reading state: `budget` is an upper bound on the bytes the rest of the
// form can occupy. Every read takes at least its element's bytes from the
// buffer (alignment only adds), so counts above budget / SMALLEST_FORM can
// only come from damaged data.
//
// A count is believed only as far as the bytes left can hold that many
// smallest forms, and those bytes are then reserved at once: each row and
// element hands its reservation back just before it is read, and its read
// takes what it really uses. So the rows and elements allocated ahead of
// their reading never add up to more than the buffer's bytes could
// describe, however deep a damaged form nests, and the memory a form gets
// stays within a fixed multiple of its size.
struct FormReader
{
    IBuffer* buffer;
    int64_t budget;
};

int32_t ReadWord(FormReader* reader)
{
    ScriptValue word;
    reader->buffer->Read(BUFFER_S32, &word);
    reader->budget -= 4;
    // A 32-bit element reads back as a whole Real inside the 32-bit range;
    // anything else (past the end) is not a valid word.
    if (word.Kind() != VALUE_REAL || !(word.real >= INT32_MIN && word.real <= INT32_MAX))
        return -1;
    return static_cast<int32_t>(word.real);
}

// A count read from the form, with the bytes of that many smallest forms
// reserved; 0 when the bytes left cannot hold it.
int32_t ReadCount(FormReader* reader)
{
    int32_t count = ReadWord(reader);
    if (count < 0 || reader->budget < 0 || count > reader->budget / SMALLEST_FORM)
        return 0;
    reader->budget -= count * SMALLEST_FORM;
    return count;
}

// Hands back the reservation of one row or element about to be read.
void Unreserve(FormReader* reader)
{
    reader->budget += SMALLEST_FORM;
}

void ReadForm(ScriptValue* value, FormReader* reader, int32_t depth);

void DeSerialiseArray(ScriptValue* value, FormReader* reader, int32_t depth)
{
    ScriptArray* array = ScriptArray_New(value);
    value->arr = array;
    if (depth >= FORM_MAX_DEPTH) {
        // Written without rows: only the count word follows.
        ReadWord(reader);
        return;
    }
    int32_t rowCount = ReadCount(reader);
    if (rowCount == 0)
        return;
    array->rows = static_cast<ArrayRow*>(MEM_ALLOC(sizeof(ArrayRow) * static_cast<size_t>(rowCount)));
    array->rowCount = rowCount;
    for (int32_t r = 0; r < rowCount; r++) {
        ArrayRow& row = array->rows[r];
        Unreserve(reader);
        row.length = ReadCount(reader);
        if (row.length == 0)
            continue;
        // Zero-filled elements are Real 0, the released state we read into.
        row.elements = static_cast<ScriptValue*>(MEM_ALLOC(sizeof(ScriptValue) * static_cast<size_t>(row.length)));
        for (int32_t c = 0; c < row.length; c++) {
            Unreserve(reader);
            ReadForm(&row.elements[c], reader, depth + 1);
        }
    }
}

void ReadForm(ScriptValue* value, FormReader* reader, int32_t depth)
{
    auto kind = static_cast<uint32_t>(ReadWord(reader));
    value->i64 = 0;
    if ((kind & VALUE_KIND_MASK) > VALUE_PTR || reader->budget < 0) {
        // No such kind, or the form ended before its kind word.
        value->kind = VALUE_UNDEFINED;
        return;
    }
    value->kind = kind;
    switch (kind) {
    case VALUE_REAL: {
        ScriptValue number;
        reader->buffer->Read(BUFFER_F64, &number);
        reader->budget -= 8;
        value->real = number.Kind() == VALUE_REAL ? number.real : 0.0;
        break;
    }
    case VALUE_STRING:
        value->str = reader->buffer->ReadString();
        reader->budget -= value->str != nullptr ? static_cast<int64_t>(std::strlen(value->str)) + 1 : 1;
        break;
    case VALUE_ARRAY:
        DeSerialiseArray(value, reader, depth);
        break;
    default:
        break;
    }
}

} // namespace

void SerialiseValue(const ScriptValue& value, IBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    std::vector<const ScriptArray*> path;
    WriteForm(value, buffer, &path);
}

void DeSerialiseValue(ScriptValue* value, IBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    // A wrap buffer can be read round and round, but a form longer than the
    // buffer could not have been written into it whole.
    int64_t budget = buffer->GetType() == BUFFER_WRAP ? buffer->GetSize()
                                                      : static_cast<int64_t>(buffer->GetSize()) - buffer->GetPosition();
    FormReader reader{buffer, budget};
    ReadForm(value, &reader, 0);
}
