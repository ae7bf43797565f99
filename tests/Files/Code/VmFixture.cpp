/*
 * Runs assembled byte code in a small world and judges the value it leaves or the error it
 * reports. The built-ins are plain functions without a fixture pointer, so they pass what they saw
 * to the tests through static members, which SetUp empties before each test. Check and RunReal
 * both go through Run and release the result; a test that calls Run directly has to release it
 * itself.
 */
#include "VmFixture.h"

#include "Files/Code/Code_Array.h"
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_ErrorReport.h"
#include "Files/Exec/Exec_Function.h"
#include "Files/Exec/Exec_VM.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Variable/Store/Variable_Names.h"
#include "Files/Variable/Variable_Builtin.h"
#include "Files/Variable/Variable_Global.h"

namespace test {

int32_t VmFixture::recordId = -1;
int32_t VmFixture::newArrayId = -1;
int32_t VmFixture::stackSizeId = -1;
int32_t VmFixture::int32Id = -1;
int32_t VmFixture::undefinedId = -1;
std::vector<VmRecord> VmFixture::records;
std::vector<std::string> VmFixture::frameNames;

namespace {

void F_VmRecord(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
{
    VmRecord record{self != nullptr ? self->id : -1, other != nullptr ? other->id : -1, ScriptValue{}};
    // Shares the argument so that an array in it outlives the call; TearDown gives the share back.
    if (argc > 0)
        ShareValue(&record.argument, args[0]);
    VmFixture::records.push_back(record);
    *result = MakeReal(0.0);
}

void F_VmNewArray(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    // Lets go of what the result slot held, since the first ArraySet below turns it into a new
    // array.
    ReleaseValue(result);
    ScriptValue one = MakeReal(1.0);
    ScriptValue two = MakeReal(2.0);
    ArraySet(result, &one, 0);
    ArraySet(result, &two, 1);
}

void F_VmStackSize(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    VmContext* ctx = Exec.CurrentVmContext;
    VmFixture::frameNames.clear();
    VmFrame frame;
    // Level 0 is the innermost frame; the walk ends at the first level that VmGetFrame refuses.
    for (int32_t level = 0; VmGetFrame(ctx, level, &frame); level++) {
        const char* name = VmCodeNamesOf(ctx, frame.head.script).name;
        VmFixture::frameNames.push_back(name != nullptr ? name : "");
    }
    *result = MakeReal(ctx != nullptr ? ctx->stackSize : 0);
}

// The cast drops the fraction, so 2.9 gives 2; a missing argument or one that is not a Real gives
// 0.
void F_VmInt32(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeInt32(argc > 0 && args[0].Kind() == VALUE_REAL ? static_cast<int32_t>(args[0].real) : 0);
}

void F_VmUndefined(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    *result = MakeUndefined();
}

} // namespace

void VmFixture::SetUp()
{
    RegisterBuiltinVariables();
    CreateGlobalVariables();
    // Clears the table first, so that the ids below belong to this test's registrations alone.
    FreeBuiltins();
    recordId = RegisterBuiltin("vm_record", F_VmRecord, -1, 0) - 1;
    newArrayId = RegisterBuiltin("vm_new_array", F_VmNewArray, 0, 0) - 1;
    stackSizeId = RegisterBuiltin("vm_stack_size", F_VmStackSize, 0, 0) - 1;
    int32Id = RegisterBuiltin("vm_int32", F_VmInt32, 1, 0) - 1;
    undefinedId = RegisterBuiltin("vm_undefined", F_VmUndefined, 0, 0) - 1;
    records.clear();
    frameNames.clear();
    world.AddObject(0);
    self = world.AddInstance(100001, 0);
    // The old lookups must be saved before the next two lines replace them, or TearDown would
    // restore the replacements.
    savedLookups = ErrorLookups;
    ErrorLookups.runningCode = VmError_RunningCode;
    ErrorLookups.printRunningVariables = VmError_PrintVariables;
}

void VmFixture::TearDown()
{
    ErrorLookups = savedLookups;
    // Clearing the vector alone would not let go of the shared arguments, so each is released
    // first.
    for (VmRecord& record : records)
        ReleaseValue(&record.argument);
    records.clear();
    ScriptError_Reset();
    FreeBuiltins();
    FreeVariables();
}

ScriptValue VmFixture::Run(const std::string& source, CInstance* runSelf, CInstance* runOther)
{
    std::string error;
    std::unique_ptr<VMWriteBuffer> code = Assemble(source, &error);
    // Set before the run, so that code leaving nothing, or a source that does not assemble, yields
    // -12345 rather than a plausible 0.
    ScriptValue result = MakeReal(NOTHING_LEFT);
    // An ASSERT cannot be used in a function that returns a value, hence the explicit return
    // below.
    EXPECT_NE(code, nullptr) << error;
    if (code == nullptr)
        return result;
    VmExecute("test", runSelf, runOther, code.get(), &result, nullptr, nullptr);
    return result;
}

double VmFixture::RunReal(const std::string& source, CInstance* runSelf, CInstance* runOther)
{
    ScriptValue result = Run(source, runSelf, runOther);
    EXPECT_EQ(result.Kind(), VALUE_REAL);
    double value = result.Kind() == VALUE_REAL ? result.real : 0.0;
    ReleaseValue(&result);
    return value;
}

std::string VmFixture::Check(const VmCase& c, const char* note)
{
    // Drops reports of earlier cases, which could otherwise satisfy or spoil this one.
    errors.Clear();
    ScriptValue result = Run(std::string(c.source) + "\n", self);
    if (c.error) {
        EXPECT_TRUE(errors.Saw(c.text)) << c.source << note << "\n" << errors.Reported();
    } else {
        EXPECT_FALSE(errors.Saw("ERROR")) << c.source << note << "\n" << errors.Reported();
        EXPECT_EQ(result.Kind(), c.kind) << c.source << note;
        // A number or text is compared only when both kinds agree; a mismatch has already failed
        // above, and the wrong member is not read.
        if (result.Kind() == VALUE_STRING && c.kind == VALUE_STRING) {
            EXPECT_STREQ(result.str, c.text) << c.source << note;
        } else if (result.Kind() == VALUE_INT32 && c.kind == VALUE_INT32) {
            EXPECT_EQ(result.i32, c.real) << c.source << note;
        } else if (result.Kind() == VALUE_REAL && c.kind == VALUE_REAL) {
            EXPECT_EQ(result.real, c.real) << c.source << note;
        }
    }
    ReleaseValue(&result);
    // Taken as a string before the clear below, so it stays valid for the caller.
    std::string reported = errors.Reported();
    // Frees the error's text.
    errors.Clear();
    return reported;
}

} // namespace test
