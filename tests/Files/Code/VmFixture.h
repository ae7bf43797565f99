// The setting of the byte-code machine's tests: the built-in variables, a
// few built-ins that record what the code does, a small world, errors that
// return instead of ending the process, and a dialog host that records.
#pragma once

#include "FakeDialogs.h"
#include "TestSupport.h"
#include "TestWorld.h"
#include "VmAssembler.h"
#include "VmTestGame.h"

#include "Files/Code/Code_Value.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test {

/// What vm_record saw: self's and other's ids (-1 for none) and its first
/// argument.
struct VmRecord
{
    int32_t self;
    int32_t other;
    ScriptValue argument;
};

class VmFixture : public ::testing::Test
{
public:
    /// The ids of the built-ins the tests call.
    static int32_t recordId;    // vm_record(value): records, answers Real 0
    static int32_t newArrayId;  // vm_new_array(): an array [1, 2] held only by the result
    static int32_t stackSizeId; // vm_stack_size(): the running context's stack size and frame names
    static int32_t int32Id;     // vm_int32(n): n as an Int32 value
    static int32_t undefinedId; // vm_undefined(): an Undefined value
    static std::vector<VmRecord> records;
    static std::vector<std::string> frameNames; // what vm_stack_size saw, innermost first

protected:
    void SetUp() override;
    void TearDown() override;

    /// Assembles `source` and runs it as the code "test"; the result (Real
    /// -12345 when the code leaves nothing). A source that does not
    /// assemble fails the test.
    ScriptValue Run(const std::string& source, CInstance* self = nullptr, CInstance* other = nullptr);
    /// The result's number (failing the test for another kind).
    double RunReal(const std::string& source, CInstance* self = nullptr, CInstance* other = nullptr);

    RunErrorCapture errors;
    FakeDialogHost dialogs;
    TestWorld world;
    CInstance* self = nullptr; // instance 100001 of object 0
};

} // namespace test
