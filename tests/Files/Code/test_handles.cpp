// Script values never become addresses: a Pointer value or a number names
// an engine object only when the handle table handed it out, for that kind,
// and it is still live.
#include "Files/Code/Code_Value.h"
#include "Files/Exec/Exec_Function.h"
#include "Platform/HandleTable.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class ScriptHandles : public testing::Test
{
protected:
    void TearDown() override { Handle_Free(handle, HANDLE_BUFFER); }

    int data = 0;
    ScriptHandle handle = Handle_Create(HANDLE_BUFFER, &data);
    test::RunErrorCapture errors;
};

// Scripts keep a handle as they like: as the Pointer they got, as a real
// (real(p)), as ptr(real), or as a 64-bit integer.
TEST_F(ScriptHandles, AHandleResolvesInEveryNumericForm)
{
    ScriptValue pointer = MakePointer(handle);
    ScriptValue asReal = MakeReal(ValueToReal(pointer));
    ScriptValue args[] = {pointer, asReal, MakePointer(ValueToPointer(asReal)), MakeInt64(handle), MakeInt32(handle)};
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(ArgAsHandle(args, i, HANDLE_BUFFER), &data) << "argument " << i;
    EXPECT_FALSE(errors.Saw("ERROR"));
}

TEST_F(ScriptHandles, MadeUpNumbersAndTextsNameNothing)
{
    ScriptValue hexTexts[] = {MakeString("deadbeef"), MakeString("7fffffff"), MakeString("40000000x"),
                              MakeString("ffffffff40000000")};
    std::vector<ScriptValue> args = {MakePointer(HANDLE_NULL),
                                     MakePointer(HANDLE_INVALID),
                                     MakeReal(4096),
                                     MakeReal(-1),
                                     MakeInt64(0x7fffffffLL),
                                     MakeReal(handle + 1.0),
                                     MakeInt64((1LL << 32) + handle - 1)};
    for (ScriptValue& text : hexTexts) {
        args.push_back(MakePointer(ValueToPointer(text))); // ptr("...")
        ReleaseValue(&text);
    }
    for (size_t i = 0; i < args.size(); i++) {
        ScriptHandle value = ArgAsPointer(args.data(), static_cast<int>(i));
        if (value == handle)
            continue; // a guess that hits a live handle names that object, nothing else
        EXPECT_EQ(ArgAsHandle(args.data(), static_cast<int>(i), HANDLE_BUFFER), nullptr)
            << "argument " << i << " = " << std::hex << value;
    }
    EXPECT_FALSE(errors.Saw("ERROR"));
}

TEST_F(ScriptHandles, ATextArgumentIsTheWrongKindAndNamesNothing)
{
    ScriptError.CurrentBuiltinName = "buffer_test";
    ScriptValue args[] = {MakeString("40000000")};
    EXPECT_EQ(ArgAsHandle(args, 0, HANDLE_BUFFER), nullptr);
    EXPECT_TRUE(errors.Saw("buffer_test argument 1 incorrect type expecting a Number or Pointer"));
    ReleaseValue(&args[0]);
    ScriptError.CurrentBuiltinName = "";
}

TEST_F(ScriptHandles, AnotherKindOrAFreedHandleNamesNothing)
{
    ScriptValue args[] = {MakePointer(handle)};
    EXPECT_EQ(ArgAsHandle(args, 0, HANDLE_TEXTURE_PAGE_ENTRY), nullptr);
    EXPECT_EQ(ArgAsHandle(args, 0, HANDLE_EXTERNAL), nullptr);
    ASSERT_TRUE(Handle_Free(handle, HANDLE_BUFFER));
    EXPECT_EQ(ArgAsHandle(args, 0, HANDLE_BUFFER), nullptr) << "the value a script kept is now stale";
}

TEST_F(ScriptHandles, PointerValuesConvertAndCompareByTheirNumber)
{
    EXPECT_EQ(ValueToInt64(MakePointer(HANDLE_INVALID)), -1) << "sign-extended";
    EXPECT_TRUE(ValueEquals(MakePointer(handle), MakePointer(handle)));
    EXPECT_FALSE(ValueEquals(MakePointer(handle), MakeReal(handle))) << "kinds differ";
}

} // namespace
