/*
 * Script built-ins that create, fill, read, hash, encode, save and free buffers named by numeric
 * ids. Each one first stores the answer for a failed call in the result, then checks the argument
 * count and kinds, and only then turns the id into a buffer and hands the work to it. An early
 * return therefore always leaves the script a defined value. The kind check has to come first,
 * because the conversion helpers read a value's real or string member without looking at its kind.
 */
#include "Files/Function/Function_Buffer.h"

#include "Files/Buffer/Buffer_Class.h"
#include "Files/Buffer/Buffer_Pool.h"
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_LooseArgs.h"
#include "Files/Graphics/Graphics_BufferSurface.h"

#include <initializer_list>

namespace {

// The texts a built-in reports misuse with.
struct Wording
{
    // Reported when the number of arguments is wrong.
    const char* count;
    // Reported when an argument has the wrong kind.
    const char* type;
    // Reported when the id names no buffer; null where a built-in takes no buffer id.
    const char* index;
};

constexpr Wording PLAIN = {"Illegal argument count", "Illegal argument type", "Illegal Buffer Index"};
// Creation looks up no existing buffer, so it has no index text and this wording must not be
// passed to BufferOf.
constexpr Wording CREATE = {"buffer_create: Illegal argument count", "buffer_create: Illegal argument type", nullptr};
constexpr Wording GET_ADDRESS = {"buffer_get_address: Illegal argument count",
                                 "buffer_get_address: Illegal argument type",
                                 "buffer_get_address: Illegal Buffer Index"};
constexpr Wording GET_SURFACE = {"Error in buffer_get_surface(): Illegal argument count",
                                 "Error in buffer_get_surface(): Illegal argument type",
                                 "Error in buffer_get_surface(): Illegal Buffer Index"};
constexpr Wording SET_SURFACE = {"Error in buffer_set_surface(): Illegal argument count",
                                 "Error in buffer_set_surface(): Illegal argument type",
                                 "Error in buffer_set_surface(): Illegal Buffer Index"};

// Stands for an argument of any kind: the element value, whose kind the
// element type decides.
constexpr auto ANY_KIND = static_cast<ValueKind>(VALUE_KIND_MASK);

// The largest alignment a script may ask for (requests above 512 come out
// as smaller alignments).
constexpr int32_t ALIGNMENT_REQUEST_MAX = 1024;

// Reports an error and returns, so the caller must leave by itself; the answer it has already
// stored is what the script gets.
void Report(const char* text)
{
    ReportError(text, false);
}

// Exactly `kinds.size()` arguments, each of its whole kind word; reports
// the first misuse.
bool CheckCall(int argc, const ScriptValue* args, std::initializer_list<ValueKind> kinds,
               const Wording& wording = PLAIN)
{
    // The sign is tested before the cast, since -1 as an unsigned size would be a huge number.
    if (argc < 0 || static_cast<size_t>(argc) != kinds.size()) {
        Report(wording.count);
        return false;
    }
    for (ValueKind kind : kinds) {
        // A place marked ANY_KIND is skipped here, so built-ins that use it must check that value
        // with ValueSuitsType before passing it on.
        if (kind != ANY_KIND && args->kind != kind) {
            Report(wording.type);
            return false;
        }
        args++;
    }
    return true;
}

// Drops the fraction, so 2.9 names buffer 2. It reads the real member unchecked and is meant for
// arguments CheckCall has found to be Real.
int32_t Int(const ScriptValue& arg)
{
    return TruncateToInt32(arg.real);
}

// The buffer an id argument names; reports when it names none.
IBuffer* BufferOf(const ScriptValue& arg, const Wording& wording = PLAIN)
{
    // Callers must test the result for null; the report has then been made already and needs no
    // second one.
    IBuffer* buffer = Buffer_Get(Int(arg));
    if (buffer == nullptr)
        Report(wording.index);
    return buffer;
}

// An element's value is a String for strings and texts and a Real for
// every other type, by its whole kind word.
bool ValueSuitsType(int32_t type, const ScriptValue& value)
{
    // A type number that is neither of the two text types, even an unknown one, asks for a Real
    // here; judging the number itself is left to the buffer.
    bool text = type == BUFFER_STRING || type == BUFFER_TEXT;
    return value.kind == (text ? VALUE_STRING : VALUE_REAL);
}

// A String value without text: what a failed call answers.
ScriptValue NullString()
{
    return MakeString(nullptr);
}

// The shared end of buffer_load and buffer_base64_decode: an empty buffer
// under a new id is filled by `fill`; when that fails the buffer is
// discarded and "Cannot load buffer file" reported.
template <typename Fill> void FillNewBuffer(ScriptValue* result, Fill fill)
{
    // The buffer needs an id before it can be filled, so a failed fill has to free that id again
    // or it would stay taken.
    int32_t id = Buffer_CreateEmpty();
    // On failure the result is not touched, so the script gets what the caller stored beforehand,
    // which is -1 in both uses.
    if (!fill(Buffer_Get(id))) {
        Buffer_Free(id);
        Report("Cannot load buffer file");
        return;
    }
    *result = MakeReal(id);
}

// The checks both surface built-ins make, in order; the buffer, or null
// after a report.
IBuffer* SurfaceCallBuffer(int argc, const ScriptValue* args, const Wording& wording, const char* noSurface)
{
    // The five kinds are checked before the ids are read, then the buffer, then the surface, so a
    // call with several mistakes reports only the first in that order.
    if (!CheckCall(argc, args, {VALUE_REAL, VALUE_REAL, VALUE_REAL, VALUE_REAL, VALUE_REAL}, wording))
        return nullptr;
    IBuffer* buffer = BufferOf(args[0], wording);
    if (buffer == nullptr)
        return nullptr;
    // The surface is looked up only once the buffer is known to exist; argument 1 is its id in
    // both built-ins.
    if (!Buffer_SurfaceExists(Int(args[1]))) {
        Report(noSurface);
        return nullptr;
    }
    return buffer;
}

} // namespace

// Creates a buffer from size, type and alignment and answers its id, or -1 when an argument is
// refused or no buffer could be made.
void F_BufferCreate(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1);
    if (!CheckCall(argc, args, {VALUE_REAL, VALUE_REAL, VALUE_REAL}, CREATE))
        return;
    // A size that does not fit 32 bits is as illegal as one below 1.
    if (!(args[0].real >= 1) || Int(args[0]) < 1) {
        // The negated comparison also refuses NaN, which fails every comparison, and 0.5, which is
        // below 1. A size of 1.9 passes and becomes 1.
        Report("buffer_create: Illegal size");
        return;
    }
    // The limits are tested after truncation, so 0.9 becomes 0 and is refused, while 1024.5
    // becomes 1024 and is accepted.
    int32_t alignment = Int(args[2]);
    if (alignment < 1 || alignment > ALIGNMENT_REQUEST_MAX) {
        Report("buffer_create: Illegal alignment size");
        return;
    }
    int32_t id = Buffer_Create(Int(args[0]), Int(args[1]), alignment);
    // A negative id means that creation failed, and the -1 stored at the start stays.
    if (id >= 0)
        *result = MakeReal(id);
}

// Frees a buffer unless something still uses it. An id that names no buffer is passed over without
// a report, unlike in most built-ins here, and the answer is 0 in every case.
void F_BufferDelete(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(0);
    if (!CheckCall(argc, args, {VALUE_REAL}))
        return;
    IBuffer* buffer = Buffer_Get(Int(args[0]));
    if (buffer == nullptr)
        return;
    // A buffer with users is kept, because freeing it would leave them holding a buffer that is
    // gone.
    if (buffer->GetUserCount() > 0) {
        Report("Cannot delete buffer, it's in use");
        return;
    }
    Buffer_Free(Int(args[0]));
}

// Writes one value at the buffer's current position and answers what the buffer's Write returns,
// or -1 when a check fails before that.
void F_BufferWrite(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1);
    if (!CheckCall(argc, args, {VALUE_REAL, VALUE_REAL, ANY_KIND}))
        return;
    IBuffer* buffer = BufferOf(args[0]);
    if (buffer == nullptr)
        return;
    int32_t type = Int(args[1]);
    // A Real given for a string type, or a String for a numeric one, stops here, so Write receives
    // only a value whose kind fits the type.
    if (!ValueSuitsType(type, args[2])) {
        Report("Wrong kvl type for buffer type");
        return;
    }
    *result = MakeReal(buffer->Write(type, args[2]));
}

// The buffer puts the element into the result itself; the 0 stored first remains when the id is
// bad.
void F_BufferRead(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(0);
    if (!CheckCall(argc, args, {VALUE_REAL, VALUE_REAL}))
        return;
    if (IBuffer* buffer = BufferOf(args[0]))
        buffer->Read(Int(args[1]), result);
}

// Writes a value at a given offset. The value is checked before the buffer is looked up, so with
// both wrong the type is reported, the reverse of F_BufferWrite.
void F_BufferPoke(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(0);
    if (!CheckCall(argc, args, {VALUE_REAL, VALUE_REAL, VALUE_REAL, ANY_KIND}))
        return;
    int32_t type = Int(args[2]);
    if (!ValueSuitsType(type, args[3])) {
        Report(PLAIN.type);
        return;
    }
    if (IBuffer* buffer = BufferOf(args[0]))
        buffer->Poke(Int(args[1]), type, args[3]);
}

// Reads an element of the type in argument 2 at the offset in argument 1, the counterpart of
// F_BufferPoke.
void F_BufferPeek(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(0);
    if (!CheckCall(argc, args, {VALUE_REAL, VALUE_REAL, VALUE_REAL}))
        return;
    if (IBuffer* buffer = BufferOf(args[0]))
        buffer->Peek(Int(args[1]), Int(args[2]), result);
}

// Argument 1 is the base to seek from and argument 2 the offset; the answer is what Seek returns,
// or -1 after a failed check.
void F_BufferSeek(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1);
    if (!CheckCall(argc, args, {VALUE_REAL, VALUE_REAL, VALUE_REAL}))
        return;
    if (IBuffer* buffer = BufferOf(args[0]))
        *result = MakeReal(buffer->Seek(Int(args[1]), Int(args[2])));
}

// Saves with the fixed offset 0 and size -1, the two values that F_BufferSaveExt takes from the
// script. The answer is 0 whether or not the file was written.
void F_BufferSave(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(0);
    if (!CheckCall(argc, args, {VALUE_REAL, VALUE_STRING}))
        return;
    if (IBuffer* buffer = BufferOf(args[0]))
        buffer->Save(args[1].str, 0, -1);
}

void F_BufferSaveExt(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(0);
    if (!CheckCall(argc, args, {VALUE_REAL, VALUE_STRING, VALUE_REAL, VALUE_REAL}))
        return;
    if (IBuffer* buffer = BufferOf(args[0]))
        buffer->Save(args[1].str, Int(args[2]), Int(args[3]));
}

// Makes a new buffer from a file and answers its id, whereas the two load built-ins after it fill
// a buffer that already exists.
void F_BufferLoad(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1);
    if (!CheckCall(argc, args, {VALUE_STRING}))
        return;
    const char* file = args[0].str;
    // The text is only borrowed from the argument, which is enough because the fill runs before
    // this call returns.
    FillNewBuffer(result, [file](IBuffer* buffer) { return buffer->Load(file, 0, -1, 0); });
}

// Loads into an existing buffer. Only argument 2, the place in the buffer, comes from the script;
// the outcome of the load is not passed back, and the answer is 0.
void F_BufferLoadExt(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(0);
    if (!CheckCall(argc, args, {VALUE_REAL, VALUE_STRING, VALUE_REAL}))
        return;
    if (IBuffer* buffer = BufferOf(args[0]))
        buffer->Load(args[1].str, 0, -1, Int(args[2]));
}

// Like F_BufferLoadExt, but the script also chooses the part of the file, with arguments 2 and 3
// in place of 0 and -1.
void F_BufferLoadPartial(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(0);
    if (!CheckCall(argc, args, {VALUE_REAL, VALUE_STRING, VALUE_REAL, VALUE_REAL, VALUE_REAL}))
        return;
    if (IBuffer* buffer = BufferOf(args[0]))
        buffer->Load(args[1].str, Int(args[2]), Int(args[3]), Int(args[4]));
}

// Copies between two different buffers. The arguments are source, source offset, size, destination
// and destination offset, so the second id is argument 3.
void F_BufferCopy(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(0);
    if (!CheckCall(argc, args, {VALUE_REAL, VALUE_REAL, VALUE_REAL, VALUE_REAL, VALUE_REAL}))
        return;
    int32_t sourceId = Int(args[0]);
    int32_t destinationId = Int(args[3]);
    IBuffer* source = Buffer_Get(sourceId);
    IBuffer* destination = Buffer_Get(destinationId);
    // One text covers both ids, so this report can also mean that the destination does not exist.
    if (source == nullptr || destination == nullptr) {
        Report("Illegal Source Buffer Index");
        return;
    }
    // The truncated ids are compared, so 3.2 and 3.7 count as the same buffer.
    if (sourceId == destinationId) {
        Report("Source and Destination buffers can't be the same");
        return;
    }
    source->Copy(Int(args[1]), Int(args[2]), destination, Int(args[4]));
}

// The script gives offset, type, value and size, while Fill takes offset, size, type and value, so
// the arguments are reordered in the call.
void F_BufferFill(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(0);
    if (!CheckCall(argc, args, {VALUE_REAL, VALUE_REAL, VALUE_REAL, ANY_KIND, VALUE_REAL}))
        return;
    int32_t type = Int(args[2]);
    if (!ValueSuitsType(type, args[3])) {
        Report(PLAIN.type);
        return;
    }
    if (IBuffer* buffer = BufferOf(args[0]))
        buffer->Fill(Int(args[1]), Int(args[4]), type, args[3]);
}

void F_BufferGetSize(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1);
    if (!CheckCall(argc, args, {VALUE_REAL}))
        return;
    if (IBuffer* buffer = BufferOf(args[0]))
        *result = MakeReal(buffer->GetSize());
}

void F_BufferTell(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1);
    if (!CheckCall(argc, args, {VALUE_REAL}))
        return;
    if (IBuffer* buffer = BufferOf(args[0]))
        *result = MakeReal(buffer->GetPosition());
}

// The outcome of the resize is dropped, so a script has to ask for the size to learn whether it
// changed.
void F_BufferResize(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(0);
    if (!CheckCall(argc, args, {VALUE_REAL, VALUE_REAL}))
        return;
    // A negative size (or one too large for a buffer) leaves the buffer as
    // it is.
    if (IBuffer* buffer = BufferOf(args[0]))
        (void)buffer->Resize(Int(args[1]));
}

// The hash text is written into the result by the buffer, from the offset and size given; a failed
// check leaves a String without text, so the answer still has the String kind.
void F_BufferMd5(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = NullString();
    if (!CheckCall(argc, args, {VALUE_REAL, VALUE_REAL, VALUE_REAL}))
        return;
    if (IBuffer* buffer = BufferOf(args[0]))
        buffer->MD5(result, Int(args[1]), Int(args[2]));
}

void F_BufferSha1(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = NullString();
    if (!CheckCall(argc, args, {VALUE_REAL, VALUE_REAL, VALUE_REAL}))
        return;
    if (IBuffer* buffer = BufferOf(args[0]))
        buffer->SHA1(result, Int(args[1]), Int(args[2]));
}

// Failed checks answer the Real -1 here and not an empty String as the hashes do, so a script can
// tell by the kind.
void F_BufferBase64Encode(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1);
    if (!CheckCall(argc, args, {VALUE_REAL, VALUE_REAL, VALUE_REAL}))
        return;
    if (IBuffer* buffer = BufferOf(args[0]))
        buffer->Base64Encode(result, Int(args[1]), Int(args[2]));
}

// Decodes a text into a new buffer through the same path as F_BufferLoad, so text that cannot be
// decoded gives that path's file report and -1.
void F_BufferBase64Decode(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1);
    if (!CheckCall(argc, args, {VALUE_STRING}))
        return;
    const char* text = args[0].str;
    FillNewBuffer(result, [text](IBuffer* buffer) { return buffer->Base64Decode(text, 0, -1); });
}

// Decodes into an existing buffer at the offset in argument 2, and answers 0 whatever comes of it.
void F_BufferBase64DecodeExt(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(0);
    if (!CheckCall(argc, args, {VALUE_REAL, VALUE_STRING, VALUE_REAL}))
        return;
    if (IBuffer* buffer = BufferOf(args[0]))
        buffer->Base64Decode(args[1].str, Int(args[2]), -1);
}

// Argument 0 is an element type and not a buffer id, so no buffer is looked up.
void F_BufferSizeof(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1);
    if (!CheckCall(argc, args, {VALUE_REAL}))
        return;
    *result = MakeReal(Buffer_TypeSize(Int(args[0])));
}

// The answer is a pointer value even on failure, when it holds the null handle, so its kind does
// not depend on success.
void F_BufferGetAddress(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakePointer(HANDLE_NULL);
    if (!CheckCall(argc, args, {VALUE_REAL}, GET_ADDRESS))
        return;
    if (IBuffer* buffer = BufferOf(args[0], GET_ADDRESS))
        *result = MakePointer(buffer->AddressHandle());
}

// Passes all four arguments after the buffer on to the surface copy. The answer is -1 on success
// too, so it says nothing about the outcome.
void F_BufferGetSurface(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1);
    IBuffer* buffer =
        SurfaceCallBuffer(argc, args, GET_SURFACE, "Error in buffer_get_surface(): surface does not exist");
    if (buffer != nullptr)
        Buffer_GetSurface(*buffer, Int(args[1]), Int(args[2]), Int(args[3]), Int(args[4]));
}

// Makes the same checks as F_BufferGetSurface with its own texts, and likewise answers -1 in every
// case.
void F_BufferSetSurface(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(-1);
    IBuffer* buffer =
        SurfaceCallBuffer(argc, args, SET_SURFACE, "Error in buffer_set_surface(): surface does not exist");
    // The mode is taken but not used.
    if (buffer != nullptr)
        Buffer_SetSurface(*buffer, Int(args[1]), Int(args[3]), Int(args[4]));
}
