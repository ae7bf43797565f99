// The buffer built-ins: what each reports when misused and the result it
// then keeps, and the work they do on the pool's buffers, files included.
#include "Files/Buffer/Buffer_Class.h"
#include "Files/Buffer/Buffer_Pool.h"
#include "Files/Function/Function_Buffer.h"
#include "Files/Graphics/Graphics_BufferSurface.h"
#include "Platform/RunState.h"

#include "BuiltinTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using test::CallRoutine;
using test::R;
using test::S;

ScriptValue Undefined()
{
    return MakeUndefined();
}

// Runs each test on an empty pool with dialogs and echo switched off, and puts the shared settings
// back afterwards. Ids are handed out from 0 in an emptied pool, which the misuse table relies on.
class BufferBuiltins : public testing::Test
{
protected:
    void SetUp() override
    {
        // The settings are saved before the headless switches change them, so TearDown can restore
        // the values found here.
        saved = RunSettings;
        RunSettings.HeadlessNoDialogs = true;
        RunSettings.HeadlessNoEcho = true;
        Buffer_FreeAll();
    }
    void TearDown() override
    {
        Buffer_FreeAll();
        // One test replaces this hook with its own function. Restoring it here covers that test
        // even when an assertion ends it early.
        Buffer_SurfaceExists = savedSurfaceExists;
        RunSettings = saved;
    }

    /// A new buffer through buffer_create.
    int32_t Create(double size, double type, double alignment = 1)
    {
        // The script result is a Real, narrowed here to the id type. A refused request comes back
        // as -1, so check the id before using it with Bytes.
        return static_cast<int32_t>(CallRoutine(F_BufferCreate, {R(size), R(type), R(alignment)}).Real());
    }

    /// The bytes of a buffer's storage.
    static std::vector<uint8_t> Bytes(int32_t id)
    {
        // The id must name a live buffer, because the pointer is used unchecked. The copy spans
        // the whole storage, not just the part before the current position, and stays valid when
        // the buffer later moves.
        IBuffer* buffer = Buffer_Get(id);
        return std::vector<uint8_t>(buffer->GetData(), buffer->GetData() + buffer->GetSize());
    }

    RunSettingsRecord saved;
    // Initialised when the fixture is constructed, so it holds the hook as it was before the test
    // body could replace it.
    bool (*savedSurfaceExists)(int32_t) = Buffer_SurfaceExists;
    test::RunErrorCapture errors;
};

// One call and what it must report and answer. Buffer 0 is a 16-byte grow
// buffer and buffer 1 an 8-byte fixed one when the calls run; id 5 names
// nothing.
struct MisuseCase
{
    // Shown through SCOPED_TRACE when a row fails, since all rows share the same assertions.
    const char* name;
    BuiltinRoutine routine;
    std::vector<ScriptValue> args;
    const char* report;
    double result; // NAN: a String without text; INFINITY: a Pointer without address
};

TEST_F(BufferBuiltins, MisuseIsReportedAndTheNeutralResultKept)
{
    // Most rows break one rule and keep the other arguments acceptable, so the report can be tied
    // to that rule. The neutral result differs by routine: delete, peek, poke, copy and fill keep
    // 0, while create, write, load and the size queries keep -1. Copying within one buffer is
    // refused even when the ranges do not overlap, as with byte 0 going to offset 4.
    const MisuseCase cases[] = {
        {"create: count", F_BufferCreate, {R(8), R(1)}, "buffer_create: Illegal argument count", -1},
        {"create: kind", F_BufferCreate, {R(8), S("1"), R(1)}, "buffer_create: Illegal argument type", -1},
        {"create: size below 1", F_BufferCreate, {R(0.5), R(1), R(1)}, "buffer_create: Illegal size", -1},
        {"create: size beyond 32 bits", F_BufferCreate, {R(1e12), R(1), R(1)}, "buffer_create: Illegal size", -1},
        {"create: no alignment", F_BufferCreate, {R(8), R(1), R(0)}, "buffer_create: Illegal alignment size", -1},
        {"create: alignment 1025", F_BufferCreate, {R(8), R(1), R(1025)}, "buffer_create: Illegal alignment size", -1},
        {"delete: count", F_BufferDelete, {}, "Illegal argument count", 0},
        {"delete: kind", F_BufferDelete, {S("0")}, "Illegal argument type", 0},
        {"write: count", F_BufferWrite, {R(0), R(1)}, "Illegal argument count", -1},
        {"write: unknown id", F_BufferWrite, {R(5), R(1), R(1)}, "Illegal Buffer Index", -1},
        {"write: real as string", F_BufferWrite, {R(0), R(BUFFER_STRING), R(1)}, "Wrong kvl type for buffer type", -1},
        {"write: string as byte", F_BufferWrite, {R(0), R(BUFFER_U8), S("a")}, "Wrong kvl type for buffer type", -1},
        {"write: int64 as byte",
         F_BufferWrite,
         {R(0), R(BUFFER_U8), MakeInt64(1)},
         "Wrong kvl type for buffer type",
         -1},
        {"read: kind", F_BufferRead, {R(0), Undefined()}, "Illegal argument type", 0},
        {"read: negative id", F_BufferRead, {R(-1), R(1)}, "Illegal Buffer Index", 0},
        {"poke: value kind", F_BufferPoke, {R(0), R(0), R(BUFFER_TEXT), R(3)}, "Illegal argument type", 0},
        {"peek: unknown id", F_BufferPeek, {R(5), R(0), R(1)}, "Illegal Buffer Index", 0},
        {"seek: unknown id", F_BufferSeek, {R(5), R(0), R(1)}, "Illegal Buffer Index", -1},
        {"save: name kind", F_BufferSave, {R(0), R(1)}, "Illegal argument type", 0},
        {"load: count", F_BufferLoad, {S("a"), S("b")}, "Illegal argument count", -1},
        {"load: kind", F_BufferLoad, {R(1)}, "Illegal argument type", -1},
        {"load: missing file", F_BufferLoad, {S("no-such-file.bin")}, "Cannot load buffer file", -1},
        {"load: no text", F_BufferLoad, {S(nullptr)}, "Cannot load buffer file", -1},
        {"load: web address", F_BufferLoad, {S("http://127.0.0.1/x")}, "Cannot load buffer file", -1},
        {"copy: unknown source", F_BufferCopy, {R(5), R(0), R(1), R(0), R(0)}, "Illegal Source Buffer Index", 0},
        {"copy: unknown destination", F_BufferCopy, {R(0), R(0), R(1), R(5), R(0)}, "Illegal Source Buffer Index", 0},
        {"copy: same buffer",
         F_BufferCopy,
         {R(0), R(0), R(1), R(0), R(4)},
         "Source and Destination buffers can't be the same",
         0},
        {"fill: value kind", F_BufferFill, {R(0), R(0), R(BUFFER_U8), S("x"), R(4)}, "Illegal argument type", 0},
        {"get_size: unknown id", F_BufferGetSize, {R(5)}, "Illegal Buffer Index", -1},
        {"tell: unknown id", F_BufferTell, {R(5)}, "Illegal Buffer Index", -1},
        {"md5: unknown id", F_BufferMd5, {R(5), R(0), R(-1)}, "Illegal Buffer Index", NAN},
        {"sha1: count", F_BufferSha1, {R(0)}, "Illegal argument count", NAN},
        {"base64 encode: unknown id", F_BufferBase64Encode, {R(5), R(0), R(-1)}, "Illegal Buffer Index", -1},
        {"base64 decode: kind", F_BufferBase64Decode, {R(3)}, "Illegal argument type", -1},
        {"base64 decode: no text", F_BufferBase64Decode, {S(nullptr)}, "Cannot load buffer file", -1},
        {"sizeof: kind", F_BufferSizeof, {S("1")}, "Illegal argument type", -1},
        {"address: count", F_BufferGetAddress, {}, "buffer_get_address: Illegal argument count", INFINITY},
        {"address: kind", F_BufferGetAddress, {S("0")}, "buffer_get_address: Illegal argument type", INFINITY},
        {"address: unknown id", F_BufferGetAddress, {R(5)}, "buffer_get_address: Illegal Buffer Index", INFINITY},
        {"get surface: count", F_BufferGetSurface, {R(0)}, "Error in buffer_get_surface(): Illegal argument count", -1},
        {"get surface: unknown id",
         F_BufferGetSurface,
         {R(5), R(0), R(0), R(0), R(0)},
         "Error in buffer_get_surface(): Illegal Buffer Index",
         -1},
        {"get surface: no surface",
         F_BufferGetSurface,
         {R(0), R(3), R(0), R(0), R(0)},
         "Error in buffer_get_surface(): surface does not exist",
         -1},
        {"set surface: kind",
         F_BufferSetSurface,
         {R(0), S("3"), R(0), R(0), R(0)},
         "Error in buffer_set_surface(): Illegal argument type",
         -1},
        {"set surface: no surface",
         F_BufferSetSurface,
         {R(0), R(3), R(0), R(0), R(0)},
         "Error in buffer_set_surface(): surface does not exist",
         -1},
    };
    // The save and load rows deal in file names, so they run against the test's own game and save
    // folders.
    test::FileRoots roots;
    // The rows name these buffers by number, so a different id here would make the whole table
    // meaningless; hence ASSERT rather than EXPECT.
    ASSERT_EQ(Create(16, BUFFER_GROW), 0);
    ASSERT_EQ(Create(8, BUFFER_FIXED), 1);
    for (const MisuseCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, a report left by an earlier row could pass for the one this row must
        // produce.
        errors.Clear();
        test::Result result = CallRoutine(c.routine, c.args);
        EXPECT_TRUE(errors.Saw(c.report)) << errors.Reported();
        EXPECT_FALSE(errors.Saw("FATAL")) << "misuse of a buffer built-in is never fatal";
        // NAN compares unequal even to itself, so it could not serve as a plain expected number.
        // Here it selects the check for a String whose text pointer is null, and INFINITY the one
        // for a null Pointer.
        if (std::isnan(c.result)) {
            EXPECT_EQ(result.Kind(), VALUE_STRING);
            EXPECT_EQ(result.Value().str, nullptr);
        } else if (std::isinf(c.result)) {
            EXPECT_EQ(result.Kind(), VALUE_PTR);
            EXPECT_EQ(result.Value().handle, HANDLE_NULL);
        } else {
            EXPECT_EQ(result.Real(), c.result);
        }
    }
    // The two buffers made above took ids 0 and 1, so a buffer left behind by a failed load or
    // decode would appear as id 2.
    EXPECT_EQ(Buffer_Get(2), nullptr) << "failed loads and decodes keep no buffer";
    EXPECT_EQ(Bytes(0), std::vector<uint8_t>(16, 0)) << "no failed call wrote anything";
}

TEST_F(BufferBuiltins, AnUnknownBufferTypeIsFatal)
{
    // An unknown type is the exception to the misuse rows: count, kinds, size and alignment are
    // all acceptable here, and the run error is fatal.
    CallRoutine(F_BufferCreate, {R(8), R(7), R(1)});
    EXPECT_TRUE(errors.Saw("FATAL"));
    EXPECT_TRUE(errors.Saw("Unknown buffer type"));
}

TEST_F(BufferBuiltins, CreateTakesTheAlignmentRequestAsTheBufferDoes)
{
    // The limit is tested after truncation, so 1024.9 counts as 1024 and passes, while 1025 is
    // refused in the misuse table. A request of 200 is raised to the next power of two, 256.
    EXPECT_EQ(Buffer_Get(Create(8, BUFFER_FIXED, 1024))->GetAlignment(), 1) << "1024 is accepted and gives 1";
    EXPECT_EQ(Buffer_Get(Create(8, BUFFER_FIXED, 1024.9))->GetAlignment(), 1) << "the request is truncated first";
    EXPECT_EQ(Buffer_Get(Create(8, BUFFER_FIXED, 200))->GetAlignment(), 256);
    EXPECT_EQ(Buffer_Get(Create(8.9, BUFFER_FIXED, 1))->GetSize(), 8) << "sizes are truncated";
    EXPECT_FALSE(errors.Saw("Illegal"));
}

TEST_F(BufferBuiltins, DeletingABufferInUseIsRefused)
{
    int32_t id = Create(4, BUFFER_FIXED);
    // A registered user is what makes the delete refuse. The buffer must survive that attempt, and
    // the ASSERT below guards the pointer that RemoveUser is called through.
    Buffer_Get(id)->AddUser();
    CallRoutine(F_BufferDelete, {R(id)});
    EXPECT_TRUE(errors.Saw("Cannot delete buffer, it's in use"));
    ASSERT_NE(Buffer_Get(id), nullptr);

    Buffer_Get(id)->RemoveUser();
    // Drops the "in use" report, so the final check covers just the successful delete and the
    // repeated one. Unlike the misuse rows with an unknown id, deleting a stale id reports
    // nothing.
    errors.Clear();
    CallRoutine(F_BufferDelete, {R(id)});
    EXPECT_EQ(Buffer_Get(id), nullptr);
    CallRoutine(F_BufferDelete, {R(id)});
    EXPECT_EQ(errors.Reported(), "") << "deleting an id that names nothing is quiet";
}

TEST_F(BufferBuiltins, WritesReadsPeeksAndPokesThroughIds)
{
    int32_t id = Create(4, BUFFER_GROW);
    // 513 is 0x0201, stored low byte first as 1, 2. "hi" follows with its closing zero, which
    // makes five bytes: one more than the buffer's four, so it doubles to 8. The refused F16 write
    // leaves the position at 5.
    EXPECT_EQ(CallRoutine(F_BufferWrite, {R(id), R(BUFFER_U16), R(513)}).Real(), 0);
    EXPECT_EQ(CallRoutine(F_BufferWrite, {R(id), R(BUFFER_STRING), S("hi")}).Real(), 0);
    EXPECT_EQ(CallRoutine(F_BufferWrite, {R(id), R(BUFFER_F16), R(1)}).Real(), BUFFER_BAD_TYPE);
    EXPECT_EQ(CallRoutine(F_BufferGetSize, {R(id)}).Real(), 8) << "grown by doubling";
    EXPECT_EQ(CallRoutine(F_BufferTell, {R(id)}).Real(), 5);

    // Reading starts from the shared position, so it has to go back to the start first. The two
    // reads then take the same five bytes and end at 5 again.
    EXPECT_EQ(CallRoutine(F_BufferSeek, {R(id), R(BUFFER_SEEK_START), R(0)}).Real(), 0);
    EXPECT_EQ(CallRoutine(F_BufferRead, {R(id), R(BUFFER_U16)}).Real(), 513);
    EXPECT_EQ(CallRoutine(F_BufferRead, {R(id), R(BUFFER_STRING)}).Text(), "hi");
    // Offset 1 is the high byte of 513, which is 2. The poke then replaces 'h' and 'i' at offsets
    // 2 and 3, so offset 3 reads 'O'.
    EXPECT_EQ(CallRoutine(F_BufferPeek, {R(id), R(1), R(BUFFER_U8)}).Real(), 2);
    CallRoutine(F_BufferPoke, {R(id), R(2), R(BUFFER_TEXT), S("HO")});
    EXPECT_EQ(CallRoutine(F_BufferPeek, {R(id), R(3), R(BUFFER_U8)}).Real(), 'O');
    EXPECT_EQ(CallRoutine(F_BufferTell, {R(id)}).Real(), 5) << "peek and poke leave the position";

    // Four bytes are filled exactly by the U32. A fixed buffer does not grow, so one more byte
    // finds no room, and a read from the end has nothing left.
    int32_t fixed = Create(4, BUFFER_FIXED);
    EXPECT_EQ(CallRoutine(F_BufferWrite, {R(fixed), R(BUFFER_U32), R(7)}).Real(), 0);
    EXPECT_EQ(CallRoutine(F_BufferWrite, {R(fixed), R(BUFFER_U8), R(7)}).Real(), BUFFER_NO_ROOM);
    EXPECT_EQ(CallRoutine(F_BufferRead, {R(fixed), R(BUFFER_U8)}).Real(), BUFFER_PAST_END);

    int32_t fast = Create(2, BUFFER_FAST);
    EXPECT_EQ(CallRoutine(F_BufferWrite, {R(fast), R(BUFFER_S16), R(7)}).Real(), BUFFER_FAST_BAD_TYPE);
    // The refusals above come back as result codes for the script to test and raise no run error.
    EXPECT_EQ(errors.Reported(), "");
}

TEST_F(BufferBuiltins, FillCopyAndResize)
{
    int32_t source = Create(6, BUFFER_FIXED);
    // Five bytes hold two whole U16 values of 0x0102, each stored as 2, 1. The fifth byte is too
    // small for a third value and the sixth lies outside the range, so both stay 0.
    CallRoutine(F_BufferFill, {R(source), R(0), R(BUFFER_U16), R(0x0102), R(5)});
    EXPECT_EQ(Bytes(source), (std::vector<uint8_t>{2, 1, 2, 1, 0, 0})) << "the last byte keeps its contents";

    int32_t destination = Create(1, BUFFER_GROW);
    // Bytes 1 to 4 of the source are 1, 2, 1, 0. Written at offset 2 they need six bytes, so the
    // one-byte destination grows to exactly that, with zeros ahead of the copied range.
    CallRoutine(F_BufferCopy, {R(source), R(1), R(4), R(destination), R(2)});
    EXPECT_EQ(Bytes(destination), (std::vector<uint8_t>{0, 0, 1, 2, 1, 0})) << "a grow destination grows";

    // Shrinking keeps the leading bytes: 2, 1 remain of the six.
    CallRoutine(F_BufferResize, {R(source), R(2)});
    EXPECT_EQ(Bytes(source), (std::vector<uint8_t>{2, 1}));
    CallRoutine(F_BufferResize, {R(source), R(-4)});
    EXPECT_EQ(Bytes(source), (std::vector<uint8_t>{2, 1})) << "a negative size leaves the buffer";
    EXPECT_EQ(CallRoutine(F_BufferSizeof, {R(BUFFER_F64)}).Real(), 8);
    // A string has no fixed width, so its size is given as 0.
    EXPECT_EQ(CallRoutine(F_BufferSizeof, {R(BUFFER_STRING)}).Real(), 0);
    EXPECT_EQ(errors.Reported(), "");
}

TEST_F(BufferBuiltins, DigestsAndBase64OfRanges)
{
    int32_t id = Create(3, BUFFER_FIXED);
    // BUFFER_TEXT writes no closing zero, so the three characters fill the buffer exactly and the
    // digests cover "abc" alone.
    CallRoutine(F_BufferWrite, {R(id), R(BUFFER_TEXT), S("abc")});
    // A size of -1 means up to the end of the buffer, the same range here as the explicit 3 given
    // to SHA-1. Offset 1 with size 1 below encodes just "b".
    EXPECT_EQ(CallRoutine(F_BufferMd5, {R(id), R(0), R(-1)}).Text(), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(CallRoutine(F_BufferSha1, {R(id), R(0), R(3)}).Text(), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(CallRoutine(F_BufferBase64Encode, {R(id), R(0), R(-1)}).Text(), "YWJj");
    EXPECT_EQ(CallRoutine(F_BufferBase64Encode, {R(id), R(1), R(1)}).Text(), "Yg==");

    // Four characters that encode three bytes, into an empty buffer: the
    // three bytes and the zeros of the decoding area.
    int32_t decoded = static_cast<int32_t>(CallRoutine(F_BufferBase64Decode, {S("Zm9v")}).Real());
    // A failed decode gives -1, which names no buffer, and Bytes would then follow a null pointer.
    ASSERT_NE(Buffer_Get(decoded), nullptr);
    EXPECT_EQ(Bytes(decoded), (std::vector<uint8_t>{'f', 'o', 'o', 0, 0, 0, 0}));

    // "eHk=" decodes to "xy", which goes in at offset 1 and fills bytes 1 and 2. The 'a' before it
    // stays, and the zeros after the decoded bytes are cut off because a fixed buffer cannot grow
    // for them.
    CallRoutine(F_BufferBase64DecodeExt, {R(id), S("eHk="), R(1)});
    EXPECT_EQ(Bytes(id), (std::vector<uint8_t>{'a', 'x', 'y'})) << "a fixed buffer keeps what fits";
    EXPECT_EQ(errors.Reported(), "");
}

TEST_F(BufferBuiltins, SavedBuffersLoadBackFromTheSaveFolder)
{
    test::FileRoots roots;
    int32_t id = Create(4, BUFFER_FIXED);
    // Stored low byte first, 0x44434241 becomes 41 42 43 44, the text "ABCD".
    CallRoutine(F_BufferWrite, {R(id), R(BUFFER_U32), R(0x44434241)});
    // The name is given with a backslash and the file turns up at data/whole.bin, so separators
    // are converted on saving. The second save takes two bytes from offset 1, "BC".
    CallRoutine(F_BufferSave, {R(id), S("data\\whole.bin")});
    CallRoutine(F_BufferSaveExt, {R(id), S("part.bin"), R(1), R(2)});
    EXPECT_EQ(test::ReadFile(roots.save + "data/whole.bin"), "ABCD");
    EXPECT_EQ(test::ReadFile(roots.save + "part.bin"), "BC");

    int32_t loaded = static_cast<int32_t>(CallRoutine(F_BufferLoad, {S("data/whole.bin")}).Real());
    ASSERT_NE(Buffer_Get(loaded), nullptr);
    EXPECT_EQ(Bytes(loaded), (std::vector<uint8_t>{'A', 'B', 'C', 'D'}));
    // The type is not part of the file: the bytes came from a fixed buffer, and loading always
    // makes a grow buffer here.
    EXPECT_EQ(Buffer_Get(loaded)->GetType(), BUFFER_GROW);

    // The two bytes of "BC" go in at offset 3, replacing 'D' and needing a fifth byte.
    CallRoutine(F_BufferLoadExt, {R(loaded), S("part.bin"), R(3)});
    EXPECT_EQ(Bytes(loaded), (std::vector<uint8_t>{'A', 'B', 'C', 'B', 'C'})) << "a grow buffer takes what it needs";
    // Takes one byte from offset 2 of the file, the 'C' of "ABCD", and puts it at offset 0 of the
    // buffer.
    CallRoutine(F_BufferLoadPartial, {R(loaded), S("data/whole.bin"), R(2), R(1), R(0)});
    EXPECT_EQ(Bytes(loaded), (std::vector<uint8_t>{'C', 'B', 'C', 'B', 'C'}));

    // The save area wins over the game's folder for a name in both.
    std::ofstream(roots.game + "part.bin", std::ios::binary) << "game";
    // This name exists in the game folder alone, so loading it shows the fallback. The temporary
    // stream closes at the end of the statement, so the file is complete before it is loaded.
    std::ofstream(roots.game + "only-game.bin", std::ios::binary) << "game";
    int32_t fromSave = static_cast<int32_t>(CallRoutine(F_BufferLoad, {S("part.bin")}).Real());
    EXPECT_EQ(Bytes(fromSave), (std::vector<uint8_t>{'B', 'C'}));
    int32_t fromGame = static_cast<int32_t>(CallRoutine(F_BufferLoad, {S("only-game.bin")}).Real());
    EXPECT_EQ(Bytes(fromGame), (std::vector<uint8_t>{'g', 'a', 'm', 'e'}));
    EXPECT_EQ(errors.Reported(), "");
}

TEST_F(BufferBuiltins, TheAddressIsAHandleThatGoesStaleWhenTheBufferMoves)
{
    int32_t id = Create(4, BUFFER_GROW);
    test::Result first = CallRoutine(F_BufferGetAddress, {R(id)});
    ASSERT_EQ(first.Kind(), VALUE_PTR);
    EXPECT_EQ(Buffer_FromAddress(first.Value().handle), Buffer_Get(id));
    // As long as the storage stays where it is, asking again gives the same handle.
    EXPECT_EQ(CallRoutine(F_BufferGetAddress, {R(id)}).Value().handle, first.Value().handle);

    // Growing from 4 to 64 bytes moves the storage. The old handle then resolves to nothing, even
    // though the buffer is still alive, and a new one must be asked for.
    CallRoutine(F_BufferResize, {R(id), R(64)});
    EXPECT_EQ(Buffer_FromAddress(first.Value().handle), nullptr);
    test::Result second = CallRoutine(F_BufferGetAddress, {R(id)});
    EXPECT_EQ(Buffer_FromAddress(second.Value().handle), Buffer_Get(id));

    CallRoutine(F_BufferDelete, {R(id)});
    EXPECT_EQ(Buffer_FromAddress(second.Value().handle), nullptr);
}

TEST_F(BufferBuiltins, SurfaceCallsReachTheBufferOnceTheSurfaceExists)
{
    // A lambda without captures converts to the plain function pointer the hook needs. It makes
    // surface 3 the one that exists, and TearDown puts the former hook back.
    Buffer_SurfaceExists = [](int32_t surface) { return surface == 3; };
    int32_t id = Create(16, BUFFER_FIXED);
    test::Result result = CallRoutine(F_BufferGetSurface, {R(id), R(3), R(0), R(0), R(0)});
    // The same -1 comes back when the call is refused, so the reported errors are what tells the
    // two apart.
    EXPECT_EQ(result.Real(), -1) << "the result stays -1";
    CallRoutine(F_BufferSetSurface, {R(id), R(3), R(0), R(0), R(0)});
    EXPECT_EQ(errors.Reported(), "");
    // Surface 4 is unknown to the hook, so the report shows that the script's own surface number
    // is what gets looked up.
    CallRoutine(F_BufferSetSurface, {R(id), R(4), R(0), R(0), R(0)});
    EXPECT_TRUE(errors.Saw("Error in buffer_set_surface(): surface does not exist"));
}

} // namespace
