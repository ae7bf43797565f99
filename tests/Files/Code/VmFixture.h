// The setting of the byte-code machine's tests: the built-in variables, a
// few built-ins that record what the code does, a small world, errors that
// return instead of ending the process, error reports wired to the
// machine's place, stack and variables, and a dialog host that records.
#pragma once

#include "FakeDialogs.h"
#include "TestSupport.h"
#include "TestWorld.h"
#include "VmAssembler.h"
#include "VmTestGame.h"

#include "Files/Code/Code_Error.h"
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

/// A program and what its run must give: a result of a kind (a Real or
/// Int32 number, a text) or an error whose report holds `text`.
struct VmCase
{
    const char* source;
    ValueKind kind;   // of the result (ignored for an error)
    double real;      // a Real or Int32 result
    const char* text; // a String result, or a part of the error text
    bool error = false;
};

/// The rows of case tables.
namespace cases {

inline VmCase Real(const char* source, double value)
{
    return {source, VALUE_REAL, value, nullptr};
}

inline VmCase Text(const char* source, const char* value)
{
    return {source, VALUE_STRING, 0, value};
}

inline VmCase Int32(const char* source, double value)
{
    return {source, VALUE_INT32, value, nullptr};
}

inline VmCase Error(const char* source, const char* text)
{
    return {source, VALUE_UNDEFINED, 0, text, true};
}

} // namespace cases

/// The Real a run's result holds when the code leaves nothing.
inline constexpr double NOTHING_LEFT = -12345;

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
    /// Runs a case's program with `self` as self and checks what it gave
    /// (`note` names the run in failures); answers what it reported.
    std::string Check(const VmCase& c, const char* note = "");

    RunErrorCapture errors;
    FakeDialogHost dialogs;
    TestWorld world;
    CInstance* self = nullptr; // instance 100001 of object 0

private:
    ErrorReportLookups savedLookups;
};

} // namespace test
