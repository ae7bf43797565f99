// The vertex-format and vertex-buffer built-ins on a headless device: the
// formats they build, their reports, how the checked writers place elements
// and grow the store, the release-mode writers, submitting and freezing
// (read back from the back buffer), and buffers made from script buffers
// and back.
#include "BuiltinTestSupport.h"
#include "Files/Buffer/Buffer_Class.h"
#include "Files/Buffer/Buffer_Pool.h"
#include "Files/Code/Code_Error.h"
#include "Files/Function/Function_Buffer.h"
#include "Files/Function/Function_ReleaseMode.h"
#include "Files/Function/Function_Vertex.h"
#include "Files/Function/Registry/Function_Registry.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Frame.h"
#include "Files/Graphics_API/Graphics_VertexBuffer.h"
#include "Files/Graphics_API/Graphics_VertexFormat.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "GraphicsTestSupport.h"

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using test::CallRoutine;
using test::R;
using test::S;

// Calls the vertex built-ins as scripts would and checks their answers, the bytes they store,
// their reports and the pixels drawn. The usual path is a format from Format(), a new buffer,
// vertex_begin to tie the two together, writers that fill the store, vertex_end, then a submit or
// a freeze. Formats, vertex buffers and script buffers live in global tables, so the fixture
// empties them around a test. This is what lets tests expect literal handles such as 16777216.
// Reports gather in one capture, and a look through Reported() clears it, so the order of calls
// and checks matters.
class VertexBuiltins : public gfxtest::HeadlessRun
{
protected:
    void SetUp() override
    {
        HeadlessRun::SetUp();
        StartGraphics(32, 32);
        // The three tables outlive a test. Left filled, they would shift the handles expected
        // below and could make an id meant to be bad, such as 3 or 7, name a real buffer.
        VertexFormat_EndGame();
        VertexBuffer_FreeAll();
        Buffer_FreeAll();
        // Comes last, so that anything reported during set-up cannot count for or against the test
        // body.
        errors.Clear();
    }
    void TearDown() override
    {
        // A format holds a declaration made on the device, and a frozen buffer draws from a device
        // buffer, so both are released before the base fixture tears down.
        VertexFormat_EndGame();
        VertexBuffer_FreeAll();
        Buffer_FreeAll();
        HeadlessRun::TearDown();
    }

    // Takes the answer as a real, as scripts see numbers. Handles and ids therefore need a cast
    // back to int32_t at the call site; values around 2^24 pass through a double exactly.
    static double Call(BuiltinRoutine routine, std::vector<ScriptValue> args = {})
    {
        return CallRoutine(routine, std::move(args)).Real();
    }

    /// A format of the add built-ins given, ended; its handle.
    static int32_t Format(std::initializer_list<BuiltinRoutine> adds)
    {
        // One format can be under construction at a time, so begin, adds and end run here as a
        // unit. The adds are called without arguments, which rules out vertex_format_add_custom:
        // it needs a type and a usage.
        Call(F_VertexFormatBegin);
        for (BuiltinRoutine add : adds)
            Call(add);
        return static_cast<int32_t>(Call(F_VertexFormatEnd));
    }

    /// True when the report was made; forgets it (and re-arms the error
    /// state a fatal report leaves).
    bool Reported(const std::string& text)
    {
        // Looks before it clears. The clear also happens when the text was not found, so an
        // EXPECT_FALSE on this drops whatever else had been reported up to then, and asking twice
        // for one report fails the second time.
        const bool seen = errors.Saw(text);
        errors.Clear();
        return seen;
    }

    // Copies raw bytes out of the memory store, which may lie beyond the vertices written so far.
    // The id must name a buffer that is not frozen, since freezing leaves data null, and from +
    // count must stay within the store; neither is checked here.
    static std::vector<uint8_t> Store(int32_t id, size_t from, size_t count)
    {
        const VertexBuffer* buffer = VertexBuffer_Get(id);
        return std::vector<uint8_t>(buffer->data + from, buffer->data + from + count);
    }

    // Pixels read back as 0xAARRGGBB while script colours are 0xBBGGRR, so a script's 0x0000FF
    // appears here as 0xFFFF0000.
    static uint32_t Pixel(int x, int y) { return gfxtest::BackBufferPixel(x, y); }

    /// One call, what it must report and, unless NaN, what it answers.
    struct Misuse
    {
        BuiltinRoutine routine;
        std::vector<ScriptValue> args;
        const char* report;
        // NaN marks an answer that is not to be checked. It works as a marker because a row that
        // expects a number, be it 0 or -1, can still be told apart from it.
        double result = std::nan("");
    };
    void ExpectReports(std::initializer_list<Misuse> cases)
    {
        // The rows run in order on the same state, so a row that opened a format or began a buffer
        // would change what the later rows meet.
        for (const Misuse& c : cases) {
            const double result = CallRoutine(c.routine, c.args).Real();
            // NaN compares unequal to everything, itself included, so the marker has to be tested
            // with isnan and not with ==.
            if (!std::isnan(c.result)) {
                EXPECT_EQ(result, c.result) << c.report;
            }
            // Reported() clears the capture, so one row's report cannot satisfy the next row that
            // expects the same text.
            EXPECT_TRUE(Reported(c.report)) << c.report;
        }
    }

    test::RunErrorCapture errors;
};

// Gives the value's bytes in the machine's own order, the form in which the writers leave them in
// the store. T must be trivially copyable for memcpy; an array of two floats, for example, gives 8
// bytes.
template <typename T> std::vector<uint8_t> BytesOf(const T& value)
{
    std::vector<uint8_t> bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

//----------------------------------------------------------------------------
// Formats

TEST_F(VertexBuiltins, PositionColourTexcoordMakeATwentyByteFormat)
{
    const int32_t handle = Format({F_VertexFormatAddPosition, F_VertexFormatAddColour, F_VertexFormatAddTextcoord});
    // A handle is 2^24 plus the place in the table, so the first format of an empty table gets
    // 16777216 and the second 16777217.
    EXPECT_EQ(handle, 16777216);
    const VertexFormat* format = VertexFormat_Get(handle);
    ASSERT_NE(format, nullptr);
    // Two floats of position take 8 bytes, the packed colour 4 and two floats of texture
    // coordinate 8, which gives offsets 0, 8 and 12 and a stride of 20.
    EXPECT_EQ(format->stride, 20);
    // An added element takes the next usage bit, so three elements give 1 + 2 + 4 = 7. Writers can
    // then tell the elements of a vertex apart even when two have the same kind.
    EXPECT_EQ(format->usageMask, 7u);
    ASSERT_EQ(format->elements.size(), 3u);
    EXPECT_EQ(format->elements[0].offset, 0);
    EXPECT_EQ(format->elements[1].offset, 8);
    EXPECT_EQ(format->elements[2].offset, 12);
    ASSERT_TRUE(format->declaration); // made on the device at the end
    // Ending must let go of the builder's pointer and usage bit; otherwise the next
    // vertex_format_begin would be refused as a second open format.
    EXPECT_EQ(VertexFormatBuilder.FormatUnderConstruction, nullptr);
    EXPECT_EQ(VertexFormatBuilder.NextUsageBit, 0u);
}

TEST_F(VertexBuiltins, HandlesOfDeletedFormatsAreReused)
{
    const int32_t first = Format({F_VertexFormatAddPosition});
    const int32_t second = Format({F_VertexFormatAddPosition3D});
    EXPECT_EQ(first, 16777216);
    EXPECT_EQ(second, 16777217);
    // The answer is -1 although the delete succeeded, so success shows in the lookup that follows
    // and not in the answer.
    EXPECT_EQ(Call(F_VertexFormatDelete, {R(first)}), -1.0);
    EXPECT_EQ(VertexFormat_Get(first), nullptr);
    // The freed place is filled before the table grows. The old handle now names a different
    // format, a case that AFormatDeletedAndItsHandleReusedIsNotTakenForTheOld follows up in
    // drawing.
    EXPECT_EQ(Format({F_VertexFormatAddNormal}), first);
    // A number that is no handle deletes nothing.
    Call(F_VertexFormatDelete, {R(1)});
    // The second format sits at place 1, so a delete that took the plain number 1 for a place,
    // without asking for the 2^24 part, would have removed it.
    EXPECT_NE(VertexFormat_Get(second), nullptr);
    EXPECT_FALSE(Reported("vertex"));
}

TEST_F(VertexBuiltins, ThirtyTwoElementsFitAndTheThirtyThirdIsRefused)
{
    Call(F_VertexFormatBegin);
    // Type 1 is one float of 4 bytes, so 32 elements make a stride of 128. The limit matches the
    // 32 bits of the usage mask: a 33rd element would have no bit left.
    for (int i = 0; i < 32; ++i)
        Call(F_VertexFormatAddCustom, {R(1), R(12)});
    EXPECT_FALSE(Reported("Too many"));
    // The named adds and the custom add are tried separately, because both must hold the limit and
    // both report it under their own name.
    Call(F_VertexFormatAddNormal);
    EXPECT_TRUE(Reported("vertex_format_add_normal(): Too many elements"));
    Call(F_VertexFormatAddCustom, {R(1), R(1)});
    EXPECT_TRUE(Reported("vertex_format_add_custom(): Too many elements"));
    const VertexFormat* format = VertexFormat_Get(static_cast<int32_t>(Call(F_VertexFormatEnd)));
    ASSERT_NE(format, nullptr);
    // The refused adds left no trace: the count is still 32, the stride has not moved past 128,
    // and all 32 usage bits are taken.
    EXPECT_EQ(format->elementCount, 32);
    EXPECT_EQ(format->stride, 128);
    EXPECT_EQ(format->usageMask, 0xFFFFFFFFu);
}

TEST_F(VertexBuiltins, EndRightAfterBeginMakesAnEmptyFormat)
{
    const int32_t handle = Format({});
    // A format without elements still gets a handle and a table entry, so code that divides by the
    // stride has to expect 0.
    const VertexFormat* format = VertexFormat_Get(handle);
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(format->stride, 0);
    EXPECT_EQ(format->elementCount, 0);
}

TEST_F(VertexBuiltins, FormatMisuseIsReportedAndChangesNothing)
{
    // No format is open during these rows, which shows the order of the checks: argument count
    // first, then argument types, then whether a format was started. vertex_format_add_textcoord
    // with one argument therefore reports the count and not the missing begin.
    ExpectReports({
        {F_VertexFormatBegin, {R(1)}, "vertex_format_begin(): Illegal argument count", -1},
        {F_VertexFormatEnd, {}, "vertex_format_end(): Can't end format, you haven't started one yet.", -1},
        {F_VertexFormatEnd, {R(0)}, "vertex_format_end(): Illegal argument count", -1},
        {F_VertexFormatAddPosition, {}, "vertex_format_add_position(): haven't started a new format.", -1},
        {F_VertexFormatAddTextcoord, {R(1)}, "vertex_format_add_textcoord(): Illegal argument count", -1},
        {F_VertexFormatAddCustom, {R(1)}, "vertex_format_add_custom(): Illegal argument count", -1},
        {F_VertexFormatAddCustom, {S("1"), R(1)}, "vertex_format_add_custom(): incorrect formats.", -1},
        {F_VertexFormatAddCustom, {R(1), R(1)}, "vertex_format_add_custom(): haven't started a new format.", -1},
        {F_VertexFormatDelete, {}, "vertex_delete_buffer: Illegal argument count", -1},
        {F_VertexFormatDelete, {S("x")}, "vertex_delete_buffer: Illegal argument type", -1},
    });
    // None of the refused calls took a place in the table.
    EXPECT_EQ(VertexFormat_TableSize(), 0);

    Call(F_VertexFormatBegin);
    // Kept to prove that the refused second begin leaves the same object under construction, and
    // does not replace it and lose the first one.
    VertexFormat* open = VertexFormatBuilder.FormatUnderConstruction;
    Call(F_VertexFormatBegin);
    EXPECT_TRUE(Reported("vertex_format_begin(): Can't start a new format, still creating another one."));
    EXPECT_EQ(VertexFormatBuilder.FormatUnderConstruction, open);
    // Types 7 and 0 and usage 15 are outside the accepted ranges. The type and the usage are
    // checked separately, each with its own report, and both before anything is added.
    Call(F_VertexFormatAddCustom, {R(7), R(1)});
    EXPECT_TRUE(Reported("vertex_format_add_custom(): illegal types"));
    Call(F_VertexFormatAddCustom, {R(0), R(1)});
    EXPECT_TRUE(Reported("vertex_format_add_custom(): illegal types"));
    Call(F_VertexFormatAddCustom, {R(1), R(15)});
    EXPECT_TRUE(Reported("vertex_format_add_custom(): illegal usage"));
    EXPECT_EQ(open->elementCount, 0);
    // The usage bit is still the first one, so a refused add uses up neither an element nor a bit,
    // and the next good add starts at offset 0 with bit 1.
    EXPECT_EQ(VertexFormatBuilder.NextUsageBit, 1u);
}

TEST_F(VertexBuiltins, AFormatStillOpenWhenTheGameEndsIsFreed)
{
    const int32_t handle = Format({F_VertexFormatAddPosition});
    Call(F_VertexFormatBegin);
    // Has to free two kinds of format: the ended one in the table and the open one, which the
    // builder still holds.
    VertexFormat_EndGame();
    EXPECT_EQ(VertexFormatBuilder.FormatUnderConstruction, nullptr);
    EXPECT_EQ(VertexFormat_Get(handle), nullptr);
    EXPECT_EQ(Format({F_VertexFormatAddColour}), 16777216); // the table starts empty again
}

//----------------------------------------------------------------------------
// Buffers and the checked writers

TEST_F(VertexBuiltins, TheStoreGrowsByHalfPlusAStrideWhenAVertexStarts)
{
    const int32_t format = Format({F_VertexFormatAddPosition, F_VertexFormatAddColour, F_VertexFormatAddTextcoord});
    const int32_t id = static_cast<int32_t>(Call(F_VertexCreateBufferExt, {R(10)}));
    // The 10 bytes asked for are raised to 256, which appears to be the smallest store this call
    // makes.
    EXPECT_EQ(Call(F_VertexGetBufferSize, {R(id)}), 256.0);
    Call(F_VertexBegin, {R(id), R(format)});
    for (int i = 0; i < 20; ++i) {
        Call(F_VertexPosition, {R(id), R(i), R(0)});
        // 256 bytes hold 12 vertices of 20 bytes, 240 in all, and the 13th would end at 260. Its
        // first element sets off the growth, by half the size plus one stride: 256 + 128 + 20 =
        // 404.
        if (i == 12) {
            EXPECT_EQ(Call(F_VertexGetBufferSize, {R(id)}), 404.0); // the 13th vertex began
        }
        Call(F_VertexColour, {R(id), R(0xFFFFFF), R(1)});
        Call(F_VertexTexcoord, {R(id), R(0), R(0)});
        // Finishing the 12th vertex must not grow the store yet; room is made when a vertex
        // starts, not when one ends.
        if (i == 11) {
            EXPECT_EQ(Call(F_VertexGetBufferSize, {R(id)}), 256.0);
        }
    }
    // Twenty vertices need 400 bytes, which still fit in 404, so there was just the one growth.
    EXPECT_EQ(Call(F_VertexGetBufferSize, {R(id)}), 404.0);
    EXPECT_EQ(Call(F_VertexGetNumber, {R(id)}), 20.0);
    EXPECT_FALSE(Reported("VERTEX"));
}

TEST_F(VertexBuiltins, ElementsLandWhereTheFormatPutsThem)
{
    const int32_t format = Format({F_VertexFormatAddPosition, F_VertexFormatAddColour});
    const int32_t id = static_cast<int32_t>(Call(F_VertexCreateBuffer));
    EXPECT_EQ(Call(F_VertexGetBufferSize, {R(id)}), 32768.0);
    Call(F_VertexBegin, {R(id), R(format)});
    // The colour is written before the position, yet it lands at offset 8, where the format puts
    // it. Half of 255 is 127.5, cut to 127, so the alpha byte is 0x7F.
    Call(F_VertexColour, {R(id), R(0x0000FF), R(0.5)}); // red, alpha 127
    EXPECT_EQ(Store(id, 8, 4), BytesOf<uint32_t>(0x7FFF0000));
    Call(F_VertexColour, {R(id), R(0), R(1)});
    EXPECT_TRUE(Reported("VERTEX BUILDER: element already written, must write the whole vertex first\n\n"));
    EXPECT_EQ(Store(id, 8, 4), BytesOf<uint32_t>(0x7FFF0000)); // nothing written
    Call(F_VertexPosition, {R(id), R(1.5), R(-2)});
    // These are the little-endian bytes of 1.5f (0x3FC00000) and -2.0f (0xC0000000), stored at
    // offsets 0 and 4.
    EXPECT_EQ(Store(id, 0, 8), (std::vector<uint8_t>{0, 0, 0xC0, 0x3F, 0, 0, 0, 0xC0}));
    // The vertex is complete once both its elements are there, whatever their order, and the
    // refused second colour did not count towards it.
    EXPECT_EQ(Call(F_VertexGetNumber, {R(id)}), 1.0);
    Call(F_VertexNormal, {R(id), R(0), R(0), R(1)});
    EXPECT_TRUE(Reported("VERTEX BUILDER: Vertex format does not contain selected type.\n\n"));
    // The second vertex starts at 12, so its colour lies at 12 + 8 = 20. The number is above the
    // int32_t maximum of 2147483647, so it must reach the store without being clamped to the
    // signed range.
    Call(F_VertexArgb, {R(id), R(4278190335.0)}); // 0xFF0000FF as a real
    // Position is the two-float element of this format and is still unwritten in this vertex, so
    // vertex_float2 fills it at offset 12.
    Call(F_VertexFloat2, {R(id), R(3), R(4)});    // a typed writer takes any usage
    EXPECT_EQ(Store(id, 20, 4), BytesOf<uint32_t>(0xFF0000FF));
    EXPECT_EQ(Store(id, 12, 8), BytesOf(std::array<float, 2>{3, 4}));
    EXPECT_EQ(Call(F_VertexGetNumber, {R(id)}), 2.0);
}

TEST_F(VertexBuiltins, TwoElementsOfOneKindAreFilledInFormatOrder)
{
    Call(F_VertexFormatBegin);
    // Both elements have type 6, four bytes, and differ just in their usage, so a type alone does
    // not say which one a writer means.
    Call(F_VertexFormatAddCustom, {R(6), R(5)});
    Call(F_VertexFormatAddCustom, {R(6), R(6)});
    const int32_t format = static_cast<int32_t>(Call(F_VertexFormatEnd));
    const int32_t id = static_cast<int32_t>(Call(F_VertexCreateBuffer));
    Call(F_VertexBegin, {R(id), R(format)});
    // Values keep their low byte: 259 is 256 + 3 and is stored as 3, and -1 becomes 0xFF. This
    // call takes the first matching element still unwritten, and the next call takes the second.
    Call(F_VertexUbyte4, {R(id), R(1), R(2), R(259), R(-1)});
    Call(F_VertexUbyte4, {R(id), R(5), R(6), R(7), R(8)});
    EXPECT_EQ(Store(id, 0, 8), (std::vector<uint8_t>{1, 2, 3, 0xFF, 5, 6, 7, 8}));
    // Two calls make one vertex here, because the count follows whole vertices and not writer
    // calls.
    EXPECT_EQ(Call(F_VertexGetNumber, {R(id)}), 1.0);
}

TEST_F(VertexBuiltins, BufferMisuseIsReported)
{
    const int32_t format = Format({F_VertexFormatAddPosition, F_VertexFormatAddColour});
    const int32_t id = static_cast<int32_t>(Call(F_VertexCreateBuffer));
    // The buffer exists but has not been begun, which allows both kinds of refusal: ids that name
    // no buffer, and a good id used too early. Answers are left unchecked, as no row sets one.
    ExpectReports({
        {F_VertexCreateBuffer, {R(1)}, "vertex_create_buffer: Illegal argument count"},
        {F_VertexCreateBufferExt, {S("1")}, "vertex_create_buffer: Illegal argument type"},
        {F_VertexDeleteBuffer, {R(7)}, "vertex_delete_buffer: Invalid vertex buffer specified"},
        {F_VertexBegin, {R(id)}, "vertex_begin: Illegal argument count"},
        {F_VertexBegin, {R(40), R(format)}, "vertex_begin: Illegal vertex buffer specified."},
        {F_VertexBegin, {R(id), R(3)}, "vertex_create_buffer: Illegal vertex format specified"},
        {F_VertexEnd, {S("0")}, "vertex_end: Illegal argument type"},
        {F_VertexPosition, {R(id), R(0)}, "VERTEX BUILDER: Illegal argument count"},
        {F_VertexPosition, {R(id), R(0), S("0")}, "VERTEX BUILDER: Illegal argument type"},
        {F_VertexPosition, {R(9), R(0), R(0)}, "VERTEX BUILDER: Illegal vertex buffer specified."},
        {F_VertexPosition, {R(id), R(0), R(0)}, "VERTEX BUILDER: Must use vertex_begin() before writing to buffer"},
        {F_VertexSubmit, {R(id), R(4)}, "vertex_submit: Illegal argument count"},
        {F_VertexSubmit, {R(id), R(4), S("")}, "vertex_submit: Illegal argument type"},
        {F_VertexSubmit, {R(5), R(4), R(-1)}, "vertex_submit: Illegal vertex buffer specified."},
        {F_VertexSubmit, {R(id), R(4), R(-1)}, "vertex_submit: Must finish with vertex_end() before submitting."},
        {F_VertexFreeze, {R(-1)}, "vertex_freeze: Illegal vertex buffer specified."},
        {F_VertexGetNumber, {R(3)}, "vertex_get_number: specified vertex buffer doesn't exists"},
        {F_VertexGetBufferSize, {R(3)}, "Vertex Buffer index is out of range"},
    });

    // Position without colour leaves the vertex half written. vertex_end refuses and keeps the
    // buffer open, which is why the freeze after it asks for the end first; adding the colour then
    // lets the same buffer be ended normally.
    Call(F_VertexBegin, {R(id), R(format)});
    Call(F_VertexPosition, {R(id), R(0), R(0)});
    Call(F_VertexEnd, {R(id)});
    EXPECT_TRUE(Reported("vertex_end: Must finish writing vertex before end."));
    Call(F_VertexFreeze, {R(id)});
    EXPECT_TRUE(Reported("vertex_freeze: must end the vertex builder first"));
    Call(F_VertexColour, {R(id), R(0), R(1)});
    Call(F_VertexEnd, {R(id)});
    EXPECT_FALSE(Reported("vertex"));
    // The buffer is now properly ended, so the primitive type is what gets refused: 6 and 0 lie on
    // either side of the accepted range. The release-mode submit does let 6 through.
    Call(F_VertexSubmit, {R(id), R(6), R(-1)});
    EXPECT_TRUE(Reported("vertex_submit: Primitive type error."));
    Call(F_VertexSubmit, {R(id), R(0), R(-1)});
    EXPECT_TRUE(Reported("vertex_submit: Primitive type error."));
}

//----------------------------------------------------------------------------
// Submitting, freezing and read-back

class VertexDrawing : public VertexBuiltins
{
protected:
    void SetUp() override
    {
        VertexBuiltins::SetUp();
        // Drawing needs an open frame. An ASSERT stops the set-up here, so that no clear is issued
        // without one.
        ASSERT_TRUE(Start_Frame());
        // Opaque black as the background makes an untouched pixel read exactly 0xFF000000.
        GR_D3D_Clear(0xFF000000, 1.0f, 0, GR_CLEAR_COLOUR);
        GraphicsFlush();
    }

    /// One triangle covering the top-left half of (2,2)-(14,14) in the
    /// colour, in a buffer of position and colour.
    int32_t Triangle(uint32_t colour)
    {
        // Kept in the fixture member, since later steps begin the buffer again with this handle or
        // delete the format behind it.
        format = Format({F_VertexFormatAddPosition, F_VertexFormatAddColour});
        const int32_t id = static_cast<int32_t>(Call(F_VertexCreateBuffer));
        Call(F_VertexBegin, {R(id), R(format)});
        const float corners[3][2] = {{2, 2}, {14, 2}, {2, 14}};
        for (const auto& corner : corners) {
            Call(F_VertexColour, {R(id), R(colour), R(1)}); // any order
            Call(F_VertexPosition, {R(id), R(corner[0]), R(corner[1])});
        }
        Call(F_VertexEnd, {R(id)});
        return id;
    }

    int32_t format = 0;
};

TEST_F(VertexDrawing, ASubmittedTriangleReachesThePixels)
{
    const int32_t id = Triangle(0x00FF00); // green (0xBBGGRR)
    Call(F_VertexSubmit, {R(id), R(4), R(-1)});
    // The submit puts its vertices in the batch, so the pixels can be relied on after the flush.
    GraphicsFlush();
    // The long side of the triangle runs along x + y = 16. Pixel (4,4) adds up to 8 and is inside;
    // (12,12) adds up to 24 and is outside.
    EXPECT_EQ(Pixel(4, 4), 0xFF00FF00u);
    EXPECT_EQ(Pixel(12, 12), 0xFF000000u); // the other half stays clear
    EXPECT_FALSE(Reported("vertex"));
}

TEST_F(VertexDrawing, AFrozenTriangleDrawsFromItsDeviceBuffer)
{
    const int32_t id = Triangle(0x0000FF); // red
    Call(F_VertexFreeze, {R(id)});
    const VertexBuffer* buffer = VertexBuffer_Get(id);
    ASSERT_NE(buffer, nullptr);
    // Freezing moves the vertices to the device and gives up the memory store, so data is null
    // from here on and Store() must not be used on this id. The vertex count is kept for later
    // draws.
    EXPECT_EQ(buffer->frozen, 1);
    EXPECT_EQ(buffer->data, nullptr);
    EXPECT_EQ(Call(F_VertexGetNumber, {R(id)}), 3.0);

    std::vector<BatchReservation> capture;
    // While a capture is set, submits are recorded in it. It has to be set back to null before the
    // draw below, which is meant to reach the device.
    GR_Batch_Capture(&capture);
    Call(F_VertexSubmit, {R(id), R(4), R(-1)});
    GR_Batch_Capture(nullptr);
    EXPECT_TRUE(capture.empty()); // nothing goes through the batch

    const int32_t before = PrimitiveBatch.drawCalls;
    Call(F_VertexSubmit, {R(id), R(4), R(-1)});
    // The frozen buffer is drawn during the submit itself, so the pixel is read without a flush,
    // unlike in the test above.
    EXPECT_EQ(PrimitiveBatch.drawCalls, before + 1);
    EXPECT_EQ(Pixel(4, 4), 0xFFFF0000u);

    // A frozen buffer has no store left to write to, so begin, a second freeze and a writer all
    // refuse it with the report they use for an id that names nothing.
    Call(F_VertexBegin, {R(id), R(format)});
    EXPECT_TRUE(Reported("vertex_begin: Illegal vertex buffer specified."));
    Call(F_VertexFreeze, {R(id)});
    EXPECT_TRUE(Reported("vertex_freeze: Illegal vertex buffer specified."));
    Call(F_VertexPosition, {R(id), R(0), R(0)});
    EXPECT_TRUE(Reported("VERTEX BUILDER: Illegal vertex buffer specified."));
}

TEST_F(VertexDrawing, ABufferOfAScriptBufferCopiesOnlyItsWholeVertices)
{
    // 100 bytes of a 12-byte format: 8 whole vertices and 4 bytes over.
    Call(F_VertexFormatBegin);
    Call(F_VertexFormatAddPosition3D);
    const int32_t format = static_cast<int32_t>(Call(F_VertexFormatEnd));
    const int32_t script = static_cast<int32_t>(Call(F_BufferCreate, {R(100), R(0), R(1)}));
    IBuffer* source = Buffer_Get(script);
    ASSERT_NE(source, nullptr);
    for (int i = 0; i < 100; ++i)
        source->GetData()[i] = static_cast<uint8_t>(i);
    // The fixed buffer counts its full size as used although the bytes went in through the
    // pointer, so all 100 of them are there to be copied.
    ASSERT_EQ(source->GetUsedSize(), 100);

    const int32_t id = static_cast<int32_t>(Call(F_VertexCreateBufferFromBuffer, {R(script), R(format)}));
    ASSERT_GE(id, 0);
    EXPECT_EQ(Call(F_VertexGetNumber, {R(id)}), 8.0);
    // The store keeps the 256-byte minimum even though it was filled from 100 bytes.
    EXPECT_EQ(Call(F_VertexGetBufferSize, {R(id)}), 256.0);
    // All 100 bytes were copied, including the 4 that make no whole vertex. The write offset is
    // thus larger than 8 x 12 = 96, and a submit has to size its copy by the vertex count.
    EXPECT_EQ(VertexBuffer_Get(id)->writeOffset, 100u);

    std::vector<BatchReservation> capture;
    GR_Batch_Capture(&capture);
    Call(F_VertexSubmit, {R(id), R(1), R(-1)});
    GR_Batch_Capture(nullptr);
    ASSERT_EQ(capture.size(), 1u);
    EXPECT_EQ(capture[0].count, 8);
    EXPECT_EQ(capture[0].format, format);
    // 8 vertices of 12 bytes. Copying up to the write offset would give 100 here and run 4 bytes
    // past the space reserved for 8 vertices.
    ASSERT_EQ(capture[0].bytes.size(), 96u);
    EXPECT_EQ(0, std::memcmp(capture[0].bytes.data(), source->GetData(), 96));

    // Through the device too (the sanitizer build watches the copy).
    Call(F_VertexSubmit, {R(id), R(1), R(-1)});
    GraphicsFlush();
    EXPECT_FALSE(Reported("vertex"));
}

TEST_F(VertexDrawing, AFormatDeletedAndItsHandleReusedIsNotTakenForTheOld)
{
    const int32_t id = Triangle(0x00FF00);
    Call(F_VertexSubmit, {R(id), R(4), R(-1)}); // a pooled buffer of the 12-byte format
    GraphicsFlush();
    // The batch pool still holds a buffer made for this handle with a stride of 12. Deleting the
    // format and building another brings the handle back with a different stride.
    Call(F_VertexFormatDelete, {R(format)});
    // The same handle, now 60 bytes a vertex.
    Call(F_VertexFormatBegin);
    for (int i = 0; i < 15; ++i)
        Call(F_VertexFormatAddCustom, {R(1), R(12)});
    // The rest of the test depends on getting the same handle again, so it stops here if the table
    // hands out another one.
    ASSERT_EQ(Call(F_VertexFormatEnd), format);

    // The triangle was filled with 3 x 12 = 36 bytes, less than one vertex of the new format. The
    // buffer must not be read with the new stride, so it is refused, with the same report as a
    // buffer that was not ended.
    Call(F_VertexSubmit, {R(id), R(4), R(-1)});
    EXPECT_TRUE(Reported("vertex_submit: Must finish with vertex_end() before submitting."));

    // A buffer of the new format gets a pooled buffer of its own stride.
    const int32_t wide = static_cast<int32_t>(Call(F_VertexCreateBuffer));
    Call(F_VertexBegin, {R(wide), R(format)});
    // Fifteen single floats fill one 60-byte vertex, and three vertices make the triangle.
    for (int v = 0; v < 3; ++v)
        for (int i = 0; i < 15; ++i)
            Call(F_VertexFloat1, {R(wide), R(i)});
    Call(F_VertexEnd, {R(wide)});
    Call(F_VertexSubmit, {R(wide), R(4), R(-1)});
    // Looked at before the flush, while the batch still has this submit's buffer as its current
    // one.
    ASSERT_NE(PrimitiveBatch.buffer, nullptr);
    // A pooled buffer found by the handle alone would be the earlier one, with a stride of 12.
    EXPECT_EQ(PrimitiveBatch.buffer->stride, 60u);
    GraphicsFlush();
    EXPECT_FALSE(Reported("vertex"));
}

//----------------------------------------------------------------------------
// Release mode

TEST_F(VertexBuiltins, ReleaseModeOnSwapsInTheUncheckedWriters)
{
    // The built-in table as the game has it.
    FreeBuiltins();
    InitKVLFunctions();
    int32_t position = -1;
    ASSERT_TRUE(FindFunctionId("vertex_position", &position));
    // Looks the entry up again at each use, because the mode switch replaces the routine inside
    // the entry; a pointer kept from before would not show the swap. The id stays valid across it.
    const auto routine = [&] { return Builtin_Get(position)->routine; };
    EXPECT_EQ(routine(), F_VertexPosition);

    // One call has to swap the whole family. vertex_position stands for the writers and
    // vertex_freeze for the calls that work on a finished buffer.
    Call(F_KvlReleaseMode, {R(1)}); // on
    EXPECT_FALSE(ReleaseModeChecked);
    EXPECT_EQ(routine(), F_VertexPositionRelease);
    int32_t freeze = -1;
    ASSERT_TRUE(FindFunctionId("vertex_freeze", &freeze));
    EXPECT_EQ(Builtin_Get(freeze)->routine, F_VertexFreezeRelease);

    Call(F_KvlReleaseMode, {R(0.5)}); // off at 0.5 and below
    EXPECT_TRUE(ReleaseModeChecked);
    EXPECT_EQ(routine(), F_VertexPosition);
    EXPECT_EQ(Builtin_Get(freeze)->routine, F_VertexFreeze);

    // Without an argument the call is reported and the checked routines stay in place.
    Call(F_KvlReleaseMode, {});
    EXPECT_TRUE(Reported("Too few arguments to kvl_release_mode()"));
    EXPECT_EQ(routine(), F_VertexPosition);
    // The table was built for this test, so it is released here and not by the fixture.
    FreeBuiltins();
}

TEST_F(VertexBuiltins, TheUncheckedWritersAppendInCallOrder)
{
    const int32_t format = Format({F_VertexFormatAddPosition, F_VertexFormatAddColour});
    const int32_t id = static_cast<int32_t>(Call(F_VertexCreateBufferExt, {R(0)}));
    Call(F_VertexBegin, {R(id), R(format)});
    // Colour first: appended first, whatever the format says.
    Call(F_VertexColourRelease, {R(id), R(0xFF0000), R(1)});
    Call(F_VertexPositionRelease, {R(id), R(1), R(2)});
    // The script's blue, 0xFF0000, is stored as 0xFF0000FF at offset 0, where the format has its
    // position. Unchecked writers advance a plain write offset, so a script must write in format
    // order to get a usable vertex.
    EXPECT_EQ(Store(id, 0, 4), BytesOf<uint32_t>(0xFF0000FF));
    // 4 + 8 bytes make one stride of 12. The count comes from the bytes written, as these writers
    // do not follow single elements.
    EXPECT_EQ(Call(F_VertexGetNumber, {R(id)}), 1.0);
    // 256 bytes hold 21 vertices and 4 bytes; the next element grows it.
    for (int i = 0; i < 20; ++i) {
        Call(F_VertexPositionRelease, {R(id), R(i), R(i)});
        Call(F_VertexArgbRelease, {R(id), R(0xFFFFFFFF)});
    }
    EXPECT_EQ(Call(F_VertexGetBufferSize, {R(id)}), 256.0);
    // The 21 vertices take 252 bytes, and 8 more would end at 260. The store grows by the same
    // rule as before, half plus one stride, to 396.
    Call(F_VertexPositionRelease, {R(id), R(0), R(0)});
    EXPECT_EQ(Call(F_VertexGetBufferSize, {R(id)}), 256.0 + 128 + 12);
    // 260 / 12 is 21 with 8 bytes over, so the lone position is not counted.
    EXPECT_EQ(Call(F_VertexGetNumber, {R(id)}), 21.0);
    // vertex_end does not see the partial vertex; submit copies whole ones.
    Call(F_VertexEnd, {R(id)});
    EXPECT_FALSE(Reported("vertex"));
    std::vector<BatchReservation> capture;
    GR_Batch_Capture(&capture);
    Call(F_VertexSubmitRelease, {R(id), R(6), R(-1)}); // fans are let through here
    GR_Batch_Capture(nullptr);
    ASSERT_EQ(capture.size(), 1u);
    EXPECT_EQ(capture[0].type, 6);
    // 21 x 12 = 252 bytes, so the 8 bytes of the unfinished vertex stay out of the batch.
    EXPECT_EQ(capture[0].bytes.size(), 21u * 12);
}

TEST_F(VertexBuiltins, TheUncheckedWritersRefuseAnIdThatNamesNoOpenBuffer)
{
    const int32_t format = Format({F_VertexFormatAddPosition});
    const int32_t id = static_cast<int32_t>(Call(F_VertexCreateBuffer));
    // The buffer has been created but not begun, so its good id is refused in the same way as 1e9
    // and -3, which lie outside the table. vertex_float4 gets no values at all, yet reports the
    // buffer: that check comes before the values matter.
    ExpectReports({
        {F_VertexPositionRelease, {R(1e9), R(0), R(0)}, "VERTEX BUILDER: Illegal vertex buffer specified."},
        {F_VertexPositionRelease, {R(-3), R(0), R(0)}, "VERTEX BUILDER: Illegal vertex buffer specified."},
        {F_VertexPositionRelease, {R(id), R(0), R(0)}, "VERTEX BUILDER: Illegal vertex buffer specified."},
        {F_VertexFloat4Release, {R(id)}, "VERTEX BUILDER: Illegal vertex buffer specified."},
        {F_VertexSubmitRelease, {R(77), R(4), R(-1)}, "vertex_submit: Illegal vertex buffer specified."},
        {F_VertexSubmitRelease, {R(id), R(4), R(-1)}, "vertex_submit: Illegal vertex buffer specified."},
        {F_VertexFreezeRelease, {R(77)}, "vertex_freeze: Illegal vertex buffer specified."},
    });
    // The refused writes moved nothing, and the same call after vertex_begin stores its 8 bytes.
    EXPECT_EQ(VertexBuffer_Get(id)->writeOffset, 0u);
    Call(F_VertexBegin, {R(id), R(format)});
    Call(F_VertexPositionRelease, {R(id), R(0), R(0)});
    EXPECT_EQ(VertexBuffer_Get(id)->writeOffset, 8u);
}

//----------------------------------------------------------------------------
// Buffers from script buffers and back

TEST_F(VertexBuiltins, TheExtendedFromBufferCopiesARangeAndWrapsAWrapBuffer)
{
    Call(F_VertexFormatBegin);
    Call(F_VertexFormatAddCustom, {R(1), R(12)});
    const int32_t format = static_cast<int32_t>(Call(F_VertexFormatEnd)); // 4 bytes a vertex
    const int32_t wrap = static_cast<int32_t>(Call(F_BufferCreate, {R(8), R(2), R(1)}));
    for (int i = 0; i < 8; ++i)
        Buffer_Get(wrap)->GetData()[i] = static_cast<uint8_t>(i + 1);

    // Three vertices of 4 bytes from offset 14 of an 8-byte wrap buffer. 14 wraps to 6, where the
    // value is 7, so the copy reads 7, 8, then 1 to 8, then 1, 2.
    const int32_t id = static_cast<int32_t>(Call(F_VertexCreateBufferFromBufferExt, {R(wrap), R(format), R(14), R(3)}));
    ASSERT_GE(id, 0);
    EXPECT_EQ(Call(F_VertexGetNumber, {R(id)}), 3.0);
    // This call sizes the store to its 12 bytes exactly, without the 256-byte minimum seen with
    // the other ways of making a buffer.
    EXPECT_EQ(Call(F_VertexGetBufferSize, {R(id)}), 12.0);
    EXPECT_EQ(Store(id, 0, 12), (std::vector<uint8_t>{7, 8, 1, 2, 3, 4, 5, 6, 7, 8, 1, 2}));

    const int32_t fixed = static_cast<int32_t>(Call(F_BufferCreate, {R(8), R(0), R(1)}));
    // The same contents in a fixed buffer, so that the buffer kind is what makes the results
    // differ.
    std::memcpy(Buffer_Get(fixed)->GetData(), Buffer_Get(wrap)->GetData(), 8);
    const int32_t clipped =
        static_cast<int32_t>(Call(F_VertexCreateBufferFromBufferExt, {R(fixed), R(format), R(6), R(3)}));
    // Just 2 bytes lie after offset 6. The rest of the 12 is filled with zeros, so the buffer
    // still has the three vertices asked for.
    EXPECT_EQ(Store(clipped, 0, 12), (std::vector<uint8_t>{7, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    // No vertices: no buffer.
    EXPECT_EQ(Call(F_VertexCreateBufferFromBufferExt, {R(fixed), R(format), R(0), R(0)}), -1.0);
    EXPECT_EQ(Call(F_VertexCreateBufferFromBufferExt, {R(fixed), R(format), R(0), R(-5)}), -1.0);
    EXPECT_FALSE(Reported("vertex"));
    Call(F_VertexCreateBufferFromBufferExt, {R(fixed), R(99), R(0), R(1)});
    EXPECT_TRUE(Reported("vertex_create_buffer_from_buffer_ext: specified vertex format doesn't exist"));
    Call(F_VertexCreateBufferFromBuffer, {R(55), R(format)});
    EXPECT_TRUE(Reported("vertex_create_buffer_from_buffer: specified buffer doesn't exists"));
}

TEST_F(VertexBuiltins, ScriptBuffersFromVertexBuffers)
{
    const int32_t format = Format({F_VertexFormatAddPosition}); // 8 bytes
    const int32_t id = static_cast<int32_t>(Call(F_VertexCreateBuffer));
    Call(F_VertexBegin, {R(id), R(format)});
    // Vertex i is (i, 10 + i), so no two vertices have the same bytes, and a copy from a wrong
    // start would show.
    for (int i = 0; i < 4; ++i)
        Call(F_VertexPosition, {R(id), R(i), R(10 + i)});
    Call(F_VertexEnd, {R(id)});

    const int32_t whole = static_cast<int32_t>(Call(F_BufferCreateFromVertexBuffer, {R(id), R(1), R(1)}));
    ASSERT_NE(Buffer_Get(whole), nullptr);
    EXPECT_EQ(Buffer_Get(whole)->GetSize(), 32);
    EXPECT_EQ(0, std::memcmp(Buffer_Get(whole)->GetData(), VertexBuffer_Get(id)->data, 32));

    // Starts at vertex 2 and asks for 5, but 4 - 2 = 2 remain. The result is 16 bytes, taken from
    // byte 2 x 8 = 16 of the store.
    const int32_t part = static_cast<int32_t>(Call(F_BufferCreateFromVertexBufferExt, {R(id), R(0), R(1), R(2), R(5)}));
    ASSERT_NE(Buffer_Get(part), nullptr);
    EXPECT_EQ(Buffer_Get(part)->GetSize(), 16); // cut to the two that remain
    EXPECT_EQ(0, std::memcmp(Buffer_Get(part)->GetData(), VertexBuffer_Get(id)->data + 16, 16));

    const int32_t target = static_cast<int32_t>(Call(F_BufferCreate, {R(4), R(1), R(1)}));
    // Copies vertex 1, 8 bytes from offset 8, to offset 4 of a 4-byte grow buffer, which has to
    // reach 4 + 8 = 12 bytes.
    Call(F_BufferCopyFromVertexBuffer, {R(id), R(1), R(1), R(target), R(4)});
    ASSERT_EQ(Buffer_Get(target)->GetSize(), 12); // a grow buffer grows
    EXPECT_EQ(0, std::memcmp(Buffer_Get(target)->GetData() + 4, VertexBuffer_Get(id)->data + 8, 8));
    EXPECT_FALSE(Reported("buffer_"));

    // The start vertex 4 is the first one past the end of four vertices, so it tests the limit
    // itself. A refused create answers -1, but a refused copy answers 0.
    ExpectReports({
        {F_BufferCreateFromVertexBuffer, {R(id), R(1)}, "buffer_create_from_vertex_buffer: Illegal argument count", -1},
        {F_BufferCreateFromVertexBuffer,
         {R(9), R(1), R(1)},
         "buffer_create_from_vertex_buffer: Specified vertex buffer doesn't exist.",
         -1},
        {F_BufferCreateFromVertexBuffer,
         {R(id), R(1), R(1025)},
         "buffer_create_from_vertex_buffer: Illegal alignment size",
         -1},
        {F_BufferCreateFromVertexBufferExt,
         {R(id), R(1), R(1), R(0), R(0)},
         "buffer_create_from_vertex_buffer_ext: Specified number of verts invalid.",
         -1},
        {F_BufferCreateFromVertexBufferExt,
         {R(id), R(1), R(1), R(4), R(1)},
         "buffer_create_from_vertex_buffer_ext: Specified start vertex out of range.",
         -1},
        {F_BufferCopyFromVertexBuffer,
         {R(id), R(0), R(1), R(50), R(0)},
         "buffer_copy_from_vertex_buffer: Illegal Destination Buffer Index",
         0},
        {F_BufferCopyFromVertexBuffer,
         {S("0"), R(0), R(1), R(target), R(0)},
         "buffer_copy_from_vertex_buffer: Illegal argument type",
         0},
    });

    // Made but not begun, so it has neither a format nor vertices to copy.
    const int32_t empty = static_cast<int32_t>(Call(F_VertexCreateBuffer));
    Call(F_BufferCreateFromVertexBuffer, {R(empty), R(1), R(1)});
    EXPECT_TRUE(Reported("buffer_create_from_vertex_buffer: Can't create buffer from empty vertex buffer."));
}

} // namespace
