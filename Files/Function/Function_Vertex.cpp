// The vertex-buffer built-ins: buffers, the two sets of writers, submit and
// freeze, and buffers made from script buffers and back.
#include "Files/Function/Function_Vertex.h"

#include "Files/Buffer/Buffer_Class.h"
#include "Files/Buffer/Buffer_Pool.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Util.h"
#include "Files/Exec/Exec_LooseArgs.h"
#include "Files/Graphics_API/Graphics_VertexBuffer.h"
#include "Files/Graphics_API/Graphics_VertexFormat.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Files/Image/Image_Colour.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Hands ReportError true where Report, further down, hands it false. Callers still return right
// after it with their default result already stored, so no path counts on the call not coming
// back.
void Fatal(const char* text)
{
    ReportError(text, true);
}

bool IsReal(int argc, const ScriptValue* args, int index)
{
    return ArgIsKind(argc, args, index, VALUE_REAL);
}

// An empty list passes, so callers compare argc with the expected count first. Once both checks
// hold, the real field of every argument may be read directly, as Int does.
bool AllReal(int argc, const ScriptValue* args)
{
    for (int i = 0; i < argc; ++i) {
        if (!IsReal(argc, args, i))
            return false;
    }
    return true;
}

// Reads the real field without looking at the kind. The checked built-ins therefore call it only
// after IsReal or AllReal has passed. The fraction is dropped, so 2.9 gives 2.
int32_t Int(const ScriptValue& value)
{
    return TruncateToInt32(value.real);
}

// A number argument of the unchecked writers: a Real as it is (the usual
// case), other numbers converted, anything else 0.
double Number(const ScriptValue* args, int index)
{
    // index + 1 stands in for the argument count, the smallest one that covers this argument.
    // Callers must have made sure that the argument is there.
    return args[index].kind == VALUE_REAL ? args[index].real : LooseReal(index + 1, args, index);
}

// The low 32 bits of a truncated number.
uint32_t Word(double value)
{
    // Going through 64 bits keeps colours above the signed 32-bit range: 4294967295 gives
    // 0xFFFFFFFF, and so does -1.
    return static_cast<uint32_t>(TruncateToInt64(value));
}

//----------------------------------------------------------------------------
// The writers

enum class Encoding
{
    // each value narrowed to a 32-bit float, one after another
    FLOATS,
    COLOUR, // colour, alpha
    ARGB,   // one 32-bit word
    BYTES,  // four bytes
};

// One row describes one writer. Encode, Checked and Unchecked take the row as a template argument,
// so the encoding is settled at compile time. Only Checked uses `usage` and `type`, to have the
// element matched against the vertex format; Unchecked needs just `values` and `encoding`.
struct WriterSpec
{
    int values;    // after the buffer id
    int32_t usage; // VERTEX_ANY_USAGE for the typed writers
    int32_t type;
    Encoding encoding;
};

// No row has more than four values. The callers of Encode set aside 16 bytes, which four floats
// fill exactly, so a longer row would need larger arrays there.
constexpr WriterSpec POSITION = {2, VERTEX_USAGE_POSITION, VERTEX_TYPE_FLOAT2, Encoding::FLOATS};
constexpr WriterSpec POSITION_3D = {3, VERTEX_USAGE_POSITION, VERTEX_TYPE_FLOAT3, Encoding::FLOATS};
constexpr WriterSpec COLOUR = {2, VERTEX_USAGE_COLOUR, VERTEX_TYPE_COLOUR, Encoding::COLOUR};
// Same usage and type as COLOUR, so both writers fill the same kind of element. They differ only
// in how the 32-bit word comes about.
constexpr WriterSpec ARGB = {1, VERTEX_USAGE_COLOUR, VERTEX_TYPE_COLOUR, Encoding::ARGB};
constexpr WriterSpec TEXCOORD = {2, VERTEX_USAGE_TEXCOORD, VERTEX_TYPE_FLOAT2, Encoding::FLOATS};
constexpr WriterSpec NORMAL = {3, VERTEX_USAGE_NORMAL, VERTEX_TYPE_FLOAT3, Encoding::FLOATS};
constexpr WriterSpec FLOAT1 = {1, VERTEX_ANY_USAGE, VERTEX_TYPE_FLOAT1, Encoding::FLOATS};
constexpr WriterSpec FLOAT2 = {2, VERTEX_ANY_USAGE, VERTEX_TYPE_FLOAT2, Encoding::FLOATS};
constexpr WriterSpec FLOAT3 = {3, VERTEX_ANY_USAGE, VERTEX_TYPE_FLOAT3, Encoding::FLOATS};
constexpr WriterSpec FLOAT4 = {4, VERTEX_ANY_USAGE, VERTEX_TYPE_FLOAT4, Encoding::FLOATS};
constexpr WriterSpec UBYTE4 = {4, VERTEX_ANY_USAGE, VERTEX_TYPE_UBYTE4, Encoding::BYTES};

// The element's bytes from the values (args[1] on); answers their size.
template <const WriterSpec& W> uint32_t Encode(const ScriptValue* args, uint8_t* out)
{
    // The branches not taken are discarded for each row, so the float array below exists only for
    // the FLOATS rows.
    if constexpr (W.encoding == Encoding::FLOATS) {
        float values[W.values];
        // args[0] is the buffer id, so value i sits at i + 1.
        for (int i = 0; i < W.values; ++i)
            values[i] = static_cast<float>(Number(args, i + 1));
        // Copied as bytes because `out` is a plain byte array with no promise of float alignment.
        // A row of three values gives 12 bytes.
        std::memcpy(out, values, sizeof(values));
        return sizeof(values);
    } else if constexpr (W.encoding == Encoding::COLOUR) {
        // Colour and alpha are merged into a single word, so two script values make one element of
        // 4 bytes.
        const uint32_t word = GR_ToARGB(Word(Number(args, 1)), static_cast<float>(Number(args, 2)));
        std::memcpy(out, &word, 4);
        return 4;
    } else if constexpr (W.encoding == Encoding::ARGB) {
        // The script's word goes in as it is, with alpha already part of it, in the byte order of
        // the machine.
        const uint32_t word = Word(Number(args, 1));
        std::memcpy(out, &word, 4);
        return 4;
    } else {
        // Only the low 8 bits of each value are kept: 255 stays 255, 256 becomes 0 and -1 becomes
        // 255.
        for (int i = 0; i < 4; ++i)
            out[i] = static_cast<uint8_t>(Word(Number(args, i + 1)));
        return 4;
    }
}

// The checked writer. Each check prepares the next: the count must hold before the arguments are
// read, and the kinds before Int reads the id. The value is then encoded into a local array, and
// VertexBuffer_Place either takes it or answers which rule the element broke. The result is 0 on
// every path.
template <const WriterSpec& W> void Checked(ScriptValue* result, int argc, ScriptValue* args)
{
    *result = MakeReal(0.0);
    // `values` leaves out the buffer id, hence the + 1: POSITION wants exactly 3 arguments.
    if (argc != W.values + 1) {
        Fatal("VERTEX BUILDER: Illegal argument count");
        return;
    }
    if (!AllReal(argc, args)) {
        Fatal("VERTEX BUILDER: Illegal argument type");
        return;
    }
    VertexBuffer* buffer = VertexBuffer_Get(Int(args[0]));
    // A frozen buffer is refused with the same text as an unknown id.
    if (buffer == nullptr || buffer->frozen != 0) {
        Fatal("VERTEX BUILDER: Illegal vertex buffer specified.");
        return;
    }
    // A null format is taken to mean that no vertex_begin is open on this buffer.
    const VertexFormat* format = buffer->buildingFormat.Get();
    if (format == nullptr) {
        Fatal("VERTEX BUILDER: Must use vertex_begin() before writing to buffer");
        return;
    }
    // Room for the largest element, the four 4-byte floats of FLOAT4.
    uint8_t bytes[16];
    // The size answered by Encode is not needed here, since VertexBuffer_Place is given the
    // element's type instead.
    Encode<W>(args, bytes);
    switch (VertexBuffer_Place(buffer, *format, W.usage, W.type, bytes)) {
    case VERTEX_NO_SUCH_ELEMENT:
        Fatal("VERTEX BUILDER: Vertex format does not contain selected type.\n\n");
        break;
    case VERTEX_ALREADY_WRITTEN:
        Fatal("VERTEX BUILDER: element already written, must write the whole vertex first\n\n");
        break;
    // Other answers need no report.
    default:
        break;
    }
}

// Release mode: one check that the call can write where it means to (the
// values are there, the id names a buffer with a store that vertex_begin
// opened), then the bytes go after the others.
template <const WriterSpec& W> void Unchecked(ScriptValue* result, int argc, ScriptValue* args)
{
    *result = MakeReal(0.0);
    // More than `values` arguments means that the id and all values are present. Extra arguments
    // are let through, where Checked insists on the exact count.
    VertexBuffer* buffer = argc > W.values ? VertexBuffer_Get(Int(args[0])) : nullptr;
    // Only the handle of the building format is tested. The format itself is not looked up, and
    // the element is not compared with it, so the script has to write its elements in the order
    // the format lays down.
    if (buffer == nullptr || buffer->data == nullptr || buffer->buildingFormat.handle == 0) {
        Fatal("VERTEX BUILDER: Illegal vertex buffer specified.");
        return;
    }
    uint8_t bytes[16];
    // Encode runs while the arguments are evaluated, so `bytes` is filled before
    // VertexBuffer_Append starts. Its answer is the size to append: 8 for POSITION, 4 for COLOUR.
    VertexBuffer_Append(buffer, bytes, Encode<W>(args, bytes));
}

//----------------------------------------------------------------------------
// Submitting

// The texture a submit names: -1 none, a texture id in use its texture,
// another id none, a texture-page entry handle its page's texture.
CTexture* SubmitTexture(const ScriptValue* args)
{
    // Both submit routines take the texture as their third argument and make sure that argc covers
    // it before they call this.
    const TextureRef ref = GR_Texture_Resolve(ArgAsPointer(args, 2));
    return ref.id >= 0 ? GR_Texture_GetRecord(ref.id) : nullptr;
}

// The kinds accepted for the texture of vertex_submit. It may be a plain number or a pointer,
// which is why that built-in can't use AllReal.
bool IsNumberOrPointer(const ScriptValue& value)
{
    return value.kind == VALUE_REAL || value.kind == VALUE_INT64 || value.kind == VALUE_INT32 ||
           value.kind == VALUE_PTR;
}

//----------------------------------------------------------------------------
// Buffers from script buffers

struct FromBufferWording
{
    // The reports of one from-buffer built-in, in the order in which the checks are made. With the
    // texts passed in, both built-ins share the checks and still report under their own names.
    const char* count;
    const char* type;
    const char* noBuffer;
    const char* noFormat;
    // For a vertex buffer that can't be made; the _ext form also uses it for a size above
    // VERTEX_BUFFER_MAX_BYTES.
    const char* unusable;
};

// The texts are matched to the fields by position, so they must keep the order of
// FromBufferWording.
constexpr FromBufferWording FROM_BUFFER = {
    "vertex_create_buffer_from_buffer: Illegal argument count",
    "vertex_create_buffer_from_buffer: Illegal argument type",
    "vertex_create_buffer_from_buffer: specified buffer doesn't exists",
    "vertex_create_buffer_from_buffer: specified vertex format doesn't exist",
    "vertex_create_buffer_from_buffer: could not create vertex buffer",
};

constexpr FromBufferWording FROM_BUFFER_EXT = {
    "vertex_create_buffer_from_buffer_ext: Illegal argument count",
    "vertex_create_buffer_from_buffer_ext: Illegal argument type",
    "vertex_create_buffer_from_buffer_ext: specified buffer doesn't exists",
    "vertex_create_buffer_from_buffer_ext: specified vertex format doesn't exist",
    "vertex_create_buffer_from_buffer_ext: could not create vertex buffer",
};

// The checks both from-buffer built-ins make; the script buffer and the
// format, or false after the report.
bool FromBufferArgs(int argc, ScriptValue* args, int expected, const FromBufferWording& wording, IBuffer** source,
                    VertexFormat** format)
{
    // `expected` is 2 for the plain form and 4 for the _ext form. The first two arguments mean the
    // same in both: script buffer, then vertex format.
    if (argc != expected) {
        Fatal(wording.count);
        return false;
    }
    if (!AllReal(argc, args)) {
        Fatal(wording.type);
        return false;
    }
    *source = Buffer_Get(Int(args[0]));
    if (*source == nullptr) {
        Fatal(wording.noBuffer);
        return false;
    }
    *format = VertexFormat_Get(Int(args[1]));
    if (*format == nullptr) {
        Fatal(wording.noFormat);
        return false;
    }
    // From here on both out pointers are set and not null. After a false answer callers must not
    // use them.
    return true;
}

// A new buffer of `capacity` bytes holding vertices of the format: its id,
// or -1 after the report.
int32_t NewFilledBuffer(uint32_t capacity, const VertexFormat* format, uint32_t used, int32_t vertices,
                        const FromBufferWording& wording)
{
    // Failure is noticed by looking the id up again: an id without a buffer behind it counts as
    // not created.
    const int32_t id = VertexBuffer_Create(capacity);
    VertexBuffer* buffer = VertexBuffer_Get(id);
    if (buffer == nullptr) {
        Fatal(wording.unusable);
        return -1;
    }
    // Leaves the buffer in the state of a finished one: a contents format is set and no building
    // format is open, so vertex_submit and vertex_freeze accept it without vertex_begin and
    // vertex_end. The store itself is not filled here; the caller has to copy the `used` bytes in.
    buffer->contentsFormat.Set(format);
    buffer->buildingFormat.Clear();
    // No vertex is half written, which is what vertex_end looks for.
    buffer->writtenMask = 0;
    buffer->elementsWritten = 0;
    // May be more than the whole vertices take up: 100 used bytes at a stride of 24 make 4
    // vertices and leave 4 bytes over.
    buffer->writeOffset = used;
    buffer->vertexCount = vertices;
    buffer->elementCount = format->elementCount;
    return id;
}

//----------------------------------------------------------------------------
// Script buffers from vertex buffers

struct ToBufferWording
{
    // The reports of one copy into a script buffer, in the order in which VertexSource makes its
    // checks. They go out through Report, not Fatal.
    const char* count;
    const char* type;
    const char* noVertexBuffer;
    const char* frozen;
    // Also stands for a buffer without a contents format or without a store.
    const char* empty;
};

// The counterpart of Fatal for the built-ins that fill script buffers: the same call with the flag
// false.
void Report(const char* text)
{
    ReportError(text, false);
}

// The checks of the three copies into script buffers, up to the vertex
// buffer's emptiness; its format, or null after the report.
const VertexFormat* VertexSource(int argc, ScriptValue* args, int expected, const ToBufferWording& wording,
                                 VertexBuffer** buffer)
{
    if (argc != expected) {
        Report(wording.count);
        return nullptr;
    }
    if (!AllReal(argc, args)) {
        Report(wording.type);
        return nullptr;
    }
    *buffer = VertexBuffer_Get(Int(args[0]));
    if (*buffer == nullptr) {
        Report(wording.noVertexBuffer);
        return nullptr;
    }
    // Tested before emptiness, so a frozen buffer gets its own text whatever else it lacks.
    if ((*buffer)->frozen != 0) {
        Report(wording.frozen);
        return nullptr;
    }
    // Asks for the format of the finished contents, not the one being built. Once this test is
    // passed, callers can rely on a format, a store and at least one vertex.
    const VertexFormat* format = (*buffer)->contentsFormat.Get();
    if (format == nullptr || (*buffer)->vertexCount <= 0 || (*buffer)->data == nullptr) {
        Report(wording.empty);
        return nullptr;
    }
    return format;
}

// The bytes of a vertex buffer's whole vertices.
int32_t VertexBytes(const VertexBuffer& buffer, const VertexFormat& format)
{
    // Multiplied in 64 bits, so a large count times the stride can't wrap round before the limits
    // below are applied.
    const uint64_t bytes = uint64_t{static_cast<uint32_t>(buffer.vertexCount)} * static_cast<uint32_t>(format.stride);
    // The smallest of three sizes: the vertices' bytes, the bytes written and the store. This
    // keeps a copy from reading past what was really written, even if the vertex count promises
    // more. Ten vertices of 24 bytes with 240 bytes written in a larger store give 240.
    return static_cast<int32_t>(std::min<uint64_t>({bytes, buffer.writeOffset, buffer.capacity}));
}

// The count and first-vertex checks of the ranged copies; the vertex count
// cut to the vertices that remain, or -1 after the report.
int32_t VertexRange(const VertexBuffer& buffer, const ScriptValue& firstArg, const ScriptValue& countArg,
                    const char* countText, const char* startText, int32_t* first)
{
    // The count is checked before the first vertex, so when both are wrong the count is the one
    // reported, and *first is then left as the caller set it.
    const int32_t count = Int(countArg);
    if (count <= 0) {
        Report(countText);
        return -1;
    }
    *first = Int(firstArg);
    // With 10 vertices the last start accepted is 9.
    if (*first < 0 || *first >= buffer.vertexCount) {
        Report(startText);
        return -1;
    }
    // With 10 vertices, a start of 7 and a count of 5 the answer is 3. It is at least 1, because
    // the start lies inside the buffer, so callers can take a negative answer as failure.
    return std::min(count, buffer.vertexCount - *first);
}

// Buffer_Create and the copy of the create-from built-ins; the new id.
int32_t CreateFromVertices(const VertexBuffer& buffer, const VertexFormat& format, const ScriptValue* args,
                           int32_t first, int32_t count, const char* alignmentText)
{
    // Both create-from built-ins have the buffer type in args[1] and the alignment in args[2], so
    // the arguments are read here for both.
    const int32_t alignment = Int(args[2]);
    // Any whole number from 1 to 1024 passes, not only powers of two.
    if (alignment < 1 || alignment > 1024) {
        Report(alignmentText);
        return -1;
    }
    const int32_t available = VertexBytes(buffer, format);
    // At a stride of 20, a first vertex of 2 and a count of 3 give a size of 60 bytes and an
    // offset of 40.
    const int64_t size = int64_t{count} * format.stride;
    const int64_t offset = int64_t{first} * format.stride;
    const int32_t id = Buffer_Create(static_cast<int32_t>(size), Int(args[1]), alignment);
    IBuffer* created = Buffer_Get(id);
    // After this report the script gets the id just as Buffer_Create answered it.
    if (created == nullptr) {
        Report("buffer_create_from_vertex_buffer: Error occurred created buffer");
        return id;
    }
    // The new buffer was asked for with exactly `size` bytes and the copy starts at its beginning,
    // so growing and wrapping both stay off.
    CopyToBuffer(created, buffer.data, available, static_cast<int32_t>(offset), static_cast<int32_t>(size), 0, false,
                 false, false);
    // Converts the copy in the script buffer, after the bytes have arrived; the vertex buffer
    // keeps its own layout.
    if (NeedsVertexConversion())
        format.SwapByteOrder(created->GetData(), count, 0, created->GetSize(), false);
    return id;
}

} // namespace

//----------------------------------------------------------------------------
// Buffers

void F_VertexCreateBuffer(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue*)
{
    *result = MakeReal(-1.0);
    // The default result is stored before the checks, here and in the other built-ins, so each
    // early return leaves it in place for the script.
    if (argc != 0) {
        Fatal("vertex_create_buffer: Illegal argument count");
        return;
    }
    *result = MakeReal(VertexBuffer_Create(VERTEX_BUFFER_DEFAULT_BYTES));
}

void F_VertexCreateBufferExt(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1.0);
    if (argc != 1) {
        Fatal("vertex_create_buffer: Illegal argument count");
        return;
    }
    if (!IsReal(argc, args, 0)) {
        Fatal("vertex_create_buffer: Illegal argument type");
        return;
    }
    // Zero, negative and very small sizes are raised to the minimum, so the cast to unsigned below
    // doesn't turn a size such as -5 into a huge one.
    const int32_t size = std::max(Int(args[0]), static_cast<int32_t>(VERTEX_BUFFER_MIN_BYTES));
    *result = MakeReal(VertexBuffer_Create(static_cast<uint32_t>(size)));
}

// The result stays -1 even when the buffer was deleted.
void F_VertexDeleteBuffer(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1.0);
    if (argc != 1) {
        Fatal("vertex_delete_buffer: Illegal argument count");
        return;
    }
    if (!IsReal(argc, args, 0)) {
        Fatal("vertex_delete_buffer: Illegal argument type");
        return;
    }
    if (!VertexBuffer_Delete(Int(args[0])))
        Fatal("vertex_delete_buffer: Invalid vertex buffer specified");
}

void F_VertexBegin(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(0.0);
    if (argc != 2) {
        Fatal("vertex_begin: Illegal argument count");
        return;
    }
    if (!AllReal(argc, args)) {
        Fatal("vertex_begin: Illegal argument type");
        return;
    }
    VertexBuffer* buffer = VertexBuffer_Get(Int(args[0]));
    if (buffer == nullptr || buffer->frozen != 0) {
        Fatal("vertex_begin: Illegal vertex buffer specified.");
        return;
    }
    // Both the buffer and the format are looked up before VertexBuffer_Begin runs, so a wrong
    // format id leaves the buffer as it was.
    const VertexFormat* format = VertexFormat_Get(Int(args[1]));
    if (format == nullptr) {
        Fatal("vertex_create_buffer: Illegal vertex format specified");
        return;
    }
    VertexBuffer_Begin(buffer, format);
}

void F_VertexEnd(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(0.0);
    if (argc != 1) {
        Fatal("vertex_end: Illegal argument count");
        return;
    }
    if (!IsReal(argc, args, 0)) {
        Fatal("vertex_end: Illegal argument type");
        return;
    }
    VertexBuffer* buffer = VertexBuffer_Get(Int(args[0]));
    if (buffer == nullptr || buffer->frozen != 0) {
        Fatal("vertex_end: Illegal vertex buffer specified.");
        return;
    }
    // The mask is not zero while a vertex has some of its elements but not all, for example a
    // position whose colour is still to come. Ending there would leave part of a vertex in the
    // buffer.
    if (buffer->writtenMask != 0) {
        Fatal("vertex_end: Must finish writing vertex before end.");
        return;
    }
    VertexBuffer_End(buffer);
}

void F_VertexGetNumber(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(0.0);
    if (argc != 1) {
        Fatal("vertex_get_number: Illegal argument count");
        return;
    }
    if (!IsReal(argc, args, 0)) {
        Fatal("vertex_get_number: Illegal argument type");
        return;
    }
    // Only the count is read, so a frozen buffer is accepted here.
    const VertexBuffer* buffer = VertexBuffer_Get(Int(args[0]));
    if (buffer == nullptr) {
        Fatal("vertex_get_number: specified vertex buffer doesn't exists");
        return;
    }
    *result = MakeReal(buffer->vertexCount);
}

void F_VertexGetBufferSize(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1.0);
    // Looser than its neighbours: further arguments are ignored, the id need not be a Real, and a
    // failure goes to RunError. The answer is the size of the store, not the number of bytes
    // written so far.
    const VertexBuffer* buffer = argc >= 1 ? VertexBuffer_Get(ArgAsInt32(args, 0)) : nullptr;
    if (buffer == nullptr) {
        RunError("Vertex Buffer index is out of range");
        return;
    }
    *result = MakeReal(buffer->capacity);
}

void F_VertexCreateBufferFromBuffer(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1.0);
    IBuffer* source = nullptr;
    VertexFormat* format = nullptr;
    if (!FromBufferArgs(argc, args, 2, FROM_BUFFER, &source, &format))
        return;
    // Kept within 0 and the source's size, so that the copy below can't read past the script
    // buffer's data.
    const int32_t used = std::clamp(source->GetUsedSize(), 0, source->GetSize());
    // A source with few or no used bytes still gets a store of the minimum size.
    const auto capacity = std::max(static_cast<uint32_t>(used), VERTEX_BUFFER_MIN_BYTES);
    // Whole vertices only, and none for a stride of 0, which would otherwise divide by zero.
    const int32_t vertices = format->stride > 0 ? used / format->stride : 0;
    const int32_t id = NewFilledBuffer(capacity, format, static_cast<uint32_t>(used), vertices, FROM_BUFFER);
    if (id < 0)
        return;
    // NewFilledBuffer has just found a buffer under this id, so the lookup needs no null test.
    VertexBuffer* buffer = VertexBuffer_Get(id);
    // The copy includes bytes after the last whole vertex. With nothing used it is skipped,
    // because memcpy wants valid pointers even for zero bytes.
    if (used > 0)
        std::memcpy(buffer->data, source->GetData(), static_cast<size_t>(used));
    // Must follow the copy, as it converts the vertices in place. The count takes in whole
    // vertices only.
    if (NeedsVertexConversion())
        format->SwapByteOrder(buffer->data, vertices, 0, -1, false);
    *result = MakeReal(id);
}

void F_VertexCreateBufferFromBufferExt(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1.0);
    IBuffer* source = nullptr;
    VertexFormat* format = nullptr;
    if (!FromBufferArgs(argc, args, 4, FROM_BUFFER_EXT, &source, &format))
        return;
    // A count below 1 makes no buffer.
    const int32_t vertices = Int(args[3]);
    // This is not treated as an error: there is no report, and the script just sees -1.
    if (vertices < 1)
        return;
    // The count is positive here, so the cast keeps its value. The 64-bit product lets the limit
    // see the true size: 100000000 vertices of 48 bytes are 4800000000 bytes, which 32 bits would
    // turn into 505032704.
    const uint64_t size = uint64_t{static_cast<uint32_t>(vertices)} * static_cast<uint32_t>(format->stride);
    if (size > VERTEX_BUFFER_MAX_BYTES) {
        Fatal(FROM_BUFFER_EXT.unusable);
        return;
    }
    // The size serves as both capacity and used bytes. The plain form instead raises its capacity
    // to the minimum.
    const int32_t id =
        NewFilledBuffer(static_cast<uint32_t>(size), format, static_cast<uint32_t>(size), vertices, FROM_BUFFER_EXT);
    if (id < 0)
        return;
    VertexBuffer* buffer = VertexBuffer_Get(id);
    // A format with a stride of 0 gives a size of 0 and nothing to copy.
    if (size > 0) {
        // args[2] says where in the script buffer to start. The last argument tells the copy
        // whether the source is a wrap buffer.
        CopyWrapped(buffer->data, static_cast<int32_t>(size), source->GetData(), source->GetSize(), Int(args[2]),
                    static_cast<int32_t>(size), 0, false, source->GetType() == BUFFER_WRAP);
    }
    if (NeedsVertexConversion())
        format->SwapByteOrder(buffer->data, vertices, 0, -1, false);
    *result = MakeReal(id);
}

//----------------------------------------------------------------------------
// The checked set

void F_VertexPosition(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // This and the wrappers after it give the template instances the plain signature that
    // SelectVertexWriters stores. All that sets one writer apart from another is in its WriterSpec
    // row.
    Checked<POSITION>(result, argc, args);
}
void F_VertexPosition3D(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Checked<POSITION_3D>(result, argc, args);
}
void F_VertexColour(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Checked<COLOUR>(result, argc, args);
}
void F_VertexArgb(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Checked<ARGB>(result, argc, args);
}
void F_VertexTexcoord(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Checked<TEXCOORD>(result, argc, args);
}
void F_VertexNormal(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Checked<NORMAL>(result, argc, args);
}
void F_VertexFloat1(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Checked<FLOAT1>(result, argc, args);
}
void F_VertexFloat2(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Produces the same 8 bytes as vertex_position and vertex_texcoord; what differs is that no
    // particular usage is asked for.
    Checked<FLOAT2>(result, argc, args);
}
void F_VertexFloat3(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Checked<FLOAT3>(result, argc, args);
}
void F_VertexFloat4(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Checked<FLOAT4>(result, argc, args);
}
void F_VertexUbyte4(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Checked<UBYTE4>(result, argc, args);
}

void F_VertexSubmit(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1.0);
    if (argc != 3) {
        Fatal("vertex_submit: Illegal argument count");
        return;
    }
    // argc is exactly 3 by now, so args[2] can be read directly.
    if (!IsReal(argc, args, 0) || !IsReal(argc, args, 1) || !IsNumberOrPointer(args[2])) {
        Fatal("vertex_submit: Illegal argument type");
        return;
    }
    VertexBuffer* buffer = VertexBuffer_Get(Int(args[0]));
    if (buffer == nullptr) {
        Fatal("vertex_submit: Illegal vertex buffer specified.");
        return;
    }
    // A buffer made from a script buffer has its contents format from the start, so it passes here
    // without ever seeing vertex_begin.
    if (buffer->contentsFormat.Get() == nullptr) {
        Fatal("vertex_submit: Must finish with vertex_end() before submitting.");
        return;
    }
    const int32_t primitive = Int(args[1]);
    // The number was truncated first, so 5.9 counts as 5 and passes, while 0.9 counts as 0 and is
    // refused.
    if (primitive < 1 || primitive > 5) {
        Fatal("vertex_submit: Primitive type error.");
        return;
    }
    // The result is still the -1 stored at the top after a successful submit.
    VertexBuffer_Submit(buffer, primitive, SubmitTexture(args));
}

void F_VertexFreeze(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1.0);
    if (argc != 1) {
        Fatal("vertex_freeze: Illegal argument count");
        return;
    }
    if (!IsReal(argc, args, 0)) {
        Fatal("vertex_freeze: Illegal argument type");
        return;
    }
    VertexBuffer* buffer = VertexBuffer_Get(Int(args[0]));
    // Freezing a second time is reported like an unknown id.
    if (buffer == nullptr || buffer->frozen != 0) {
        Fatal("vertex_freeze: Illegal vertex buffer specified.");
        return;
    }
    // A building format that is still set means vertex_end has not been called, so more vertices
    // may be on their way.
    if (buffer->buildingFormat.handle != 0) {
        Fatal("vertex_freeze: must end the vertex builder first");
        return;
    }
    // A buffer that has no finished contents is left unfrozen, without a report.
    if (buffer->contentsFormat.Get() != nullptr)
        VertexBuffer_Freeze(buffer);
}

//----------------------------------------------------------------------------
// The unchecked set

void F_VertexPositionRelease(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The wrappers of this set use the same rows as the checked ones, so both routines of a pair
    // encode a value into the same bytes. They differ in their checks and in appending the bytes
    // instead of having them placed by usage and type.
    Unchecked<POSITION>(result, argc, args);
}
void F_VertexPosition3DRelease(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Unchecked<POSITION_3D>(result, argc, args);
}
void F_VertexColourRelease(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Unchecked<COLOUR>(result, argc, args);
}
void F_VertexArgbRelease(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Unchecked<ARGB>(result, argc, args);
}
void F_VertexTexcoordRelease(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Unchecked<TEXCOORD>(result, argc, args);
}
void F_VertexNormalRelease(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Unchecked<NORMAL>(result, argc, args);
}
void F_VertexFloat1Release(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Unchecked<FLOAT1>(result, argc, args);
}
void F_VertexFloat2Release(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Unchecked<FLOAT2>(result, argc, args);
}
void F_VertexFloat3Release(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Unchecked<FLOAT3>(result, argc, args);
}
void F_VertexFloat4Release(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Unchecked<FLOAT4>(result, argc, args);
}
void F_VertexUbyte4Release(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    Unchecked<UBYTE4>(result, argc, args);
}

void F_VertexSubmitRelease(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1.0);
    // Number also converts numbers that are not Reals, so an Int64 id works here where the checked
    // routine refuses it. Arguments beyond the third are ignored.
    VertexBuffer* buffer = argc >= 3 ? VertexBuffer_Get(TruncateToInt32(Number(args, 0))) : nullptr;
    // One text covers both an unknown id and a buffer without finished contents; the checked
    // routine tells the two apart.
    if (buffer == nullptr || buffer->contentsFormat.Get() == nullptr) {
        Fatal("vertex_submit: Illegal vertex buffer specified.");
        return;
    }
    VertexBuffer_Submit(buffer, TruncateToInt32(Number(args, 1)), SubmitTexture(args));
}

void F_VertexFreezeRelease(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1.0);
    VertexBuffer* buffer = argc >= 1 ? VertexBuffer_Get(TruncateToInt32(Number(args, 0))) : nullptr;
    // A buffer without finished contents is reported here, whereas the checked routine passes over
    // it quietly.
    if (buffer == nullptr || buffer->contentsFormat.Get() == nullptr) {
        Fatal("vertex_freeze: Illegal vertex buffer specified.");
        return;
    }
    VertexBuffer_Freeze(buffer);
}

// Switches the writers, submit and freeze to the checked or the unchecked set, all in one go so
// that the two sets are never mixed. Calling it again with the other value switches back.
// vertex_begin, vertex_end and the built-ins that create buffers are not in the table and keep
// their checks either way.
void SelectVertexWriters(bool checked)
{
    struct Pair
    {
        const char* name;
        BuiltinRoutine checkedRoutine;
        BuiltinRoutine uncheckedRoutine;
    };
    // A new writer needs a row here, with its checked routine first; without one this function
    // leaves it alone.
    static const Pair PAIRS[] = {
        {"vertex_position", F_VertexPosition, F_VertexPositionRelease},
        {"vertex_position_3d", F_VertexPosition3D, F_VertexPosition3DRelease},
        {"vertex_colour", F_VertexColour, F_VertexColourRelease},
        {"vertex_argb", F_VertexArgb, F_VertexArgbRelease},
        {"vertex_texcoord", F_VertexTexcoord, F_VertexTexcoordRelease},
        {"vertex_normal", F_VertexNormal, F_VertexNormalRelease},
        {"vertex_float1", F_VertexFloat1, F_VertexFloat1Release},
        {"vertex_float2", F_VertexFloat2, F_VertexFloat2Release},
        {"vertex_float3", F_VertexFloat3, F_VertexFloat3Release},
        {"vertex_float4", F_VertexFloat4, F_VertexFloat4Release},
        {"vertex_ubyte4", F_VertexUbyte4, F_VertexUbyte4Release},
        {"vertex_submit", F_VertexSubmit, F_VertexSubmitRelease},
        {"vertex_freeze", F_VertexFreeze, F_VertexFreezeRelease},
    };
    for (const Pair& pair : PAIRS)
        SetBuiltinRoutine(pair.name, checked ? pair.checkedRoutine : pair.uncheckedRoutine);
}

//----------------------------------------------------------------------------
// Script buffers from vertex buffers

void F_BufferCreateFromVertexBuffer(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1.0);
    static constexpr ToBufferWording WORDING = {
        "buffer_create_from_vertex_buffer: Illegal argument count",
        "buffer_create_from_vertex_buffer: Illegal argument type",
        "buffer_create_from_vertex_buffer: Specified vertex buffer doesn't exist.",
        "buffer_create_from_vertex_buffer: Can't create buffer from frozen vertex buffer.",
        "buffer_create_from_vertex_buffer: Can't create buffer from empty vertex buffer.",
    };
    VertexBuffer* buffer = nullptr;
    // The three arguments are the vertex buffer, the type of the new script buffer and its
    // alignment.
    const VertexFormat* format = VertexSource(argc, args, 3, WORDING, &buffer);
    if (format == nullptr)
        return;
    // Takes the whole buffer, from vertex 0 on. The alignment is checked inside the call.
    const int32_t id = CreateFromVertices(*buffer, *format, args, 0, buffer->vertexCount,
                                          "buffer_create_from_vertex_buffer: Illegal alignment size");
    *result = MakeReal(id);
}

void F_BufferCreateFromVertexBufferExt(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1.0);
    static constexpr ToBufferWording WORDING = {
        "buffer_create_from_vertex_buffer_ext: Illegal argument count",
        "buffer_create_from_vertex_buffer_ext: Illegal argument type",
        "buffer_create_from_vertex_buffer_ext: Specified vertex buffer doesn't exist.",
        "buffer_create_from_vertex_buffer_ext: Can't create buffer from frozen vertex buffer.",
        "buffer_create_from_vertex_buffer_ext: Can't create buffer from empty vertex buffer.",
    };
    VertexBuffer* buffer = nullptr;
    const VertexFormat* format = VertexSource(argc, args, 5, WORDING, &buffer);
    if (format == nullptr)
        return;
    // CreateFromVertices makes the same test, but only after the range is known. Testing here as
    // well means that a wrong alignment is reported before a wrong count or start.
    const int32_t alignment = Int(args[2]);
    if (alignment < 1 || alignment > 1024) {
        Report("buffer_create_from_vertex_buffer_ext: Illegal alignment size");
        return;
    }
    int32_t first = 0;
    const int32_t count = VertexRange(
        *buffer, args[3], args[4], "buffer_create_from_vertex_buffer_ext: Specified number of verts invalid.",
        "buffer_create_from_vertex_buffer_ext: Specified start vertex out of range.", &first);
    // Negative only after a report. Otherwise the count is at least 1 and already cut to the
    // vertices that remain.
    if (count < 0)
        return;
    const int32_t id = CreateFromVertices(*buffer, *format, args, first, count,
                                          "buffer_create_from_vertex_buffer_ext: Illegal alignment size");
    *result = MakeReal(id);
}

void F_BufferCopyFromVertexBuffer(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(0.0);
    static constexpr ToBufferWording WORDING = {
        "buffer_copy_from_vertex_buffer: Illegal argument count",
        "buffer_copy_from_vertex_buffer: Illegal argument type",
        "buffer_copy_from_vertex_buffer: Illegal Vertex Buffer Index",
        "buffer_copy_from_vertex_buffer: Can't copy from frozen vertex buffer.",
        "buffer_copy_from_vertex_buffer: Can't copy from empty vertex buffer.",
    };
    VertexBuffer* buffer = nullptr;
    const VertexFormat* format = VertexSource(argc, args, 5, WORDING, &buffer);
    if (format == nullptr)
        return;
    int32_t first = 0;
    // The first vertex and the count are args[1] and args[2] here, not args[3] and args[4] as in
    // the create form.
    const int32_t count =
        VertexRange(*buffer, args[1], args[2], "buffer_copy_from_vertex_buffer: Specified number of verts invalid.",
                    "buffer_copy_from_vertex_buffer: Specified start vertex out of range.", &first);
    if (count < 0)
        return;
    // Looked up after the range checks, so with several wrong arguments the range is the one
    // reported.
    IBuffer* destination = Buffer_Get(Int(args[3]));
    if (destination == nullptr) {
        Report("buffer_copy_from_vertex_buffer: Illegal Destination Buffer Index");
        return;
    }
    // A destination of size 0 is treated as growable whatever its type, since it has no room for
    // even one vertex.
    const bool grow = destination->GetType() == BUFFER_GROW || destination->GetSize() == 0;
    const bool wrap = destination->GetType() == BUFFER_WRAP;
    const int64_t size = int64_t{count} * format->stride;
    const int32_t destinationOffset = Int(args[4]);
    // At a stride of 24, a first vertex of 2 starts the read at byte 48. VertexBytes tells the
    // copy how many source bytes there are.
    CopyToBuffer(destination, buffer->data, VertexBytes(*buffer, *format), first * format->stride,
                 static_cast<int32_t>(size), destinationOffset, grow, wrap, false);
    // The conversion expects the vertices in one run from the destination offset on. In a wrap
    // buffer they may carry on at the start, and a negative offset names no such run, so both are
    // left out. The data pointer and size are fetched after the copy, because growing may change
    // them.
    if (NeedsVertexConversion() && !wrap && destinationOffset >= 0)
        format->SwapByteOrder(destination->GetData(), count, destinationOffset, destination->GetSize(), false);
}
