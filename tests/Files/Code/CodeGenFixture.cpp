/*
 * Gives the compiler back end's tests one path from script text to comparable results. SetUp adds
 * a call-counting built-in and the constants to the base fixture's world; Compile turns text into
 * a CCode, and Execute runs it through either interpreter and reduces result and error to text, so
 * two outcomes can be compared directly. The built-in's id and call count are static, so SetUp
 * sets them anew for each test.
 */
#include "CodeGenFixture.h"

#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_Execute.h"
#include "Files/Exec/Exec_Function.h"
#include "Files/Exec/Exec_VMVerify.h"
#include "Platform/RunState.h"

#include <cstdio>
#include <cstring>

namespace test {

int32_t CodeGenFixture::fId = -1;
int32_t CodeGenFixture::fCalls = 0;

namespace {

void F_Count(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue*)
{
    CodeGenFixture::fCalls++;
    *result = MakeReal(argc);
}

} // namespace

std::string ValueAsText(const ScriptValue& value)
{
    char text[64];
    switch (value.Kind()) {
    case VALUE_REAL:
        // Execute stores this sentinel before a run; finding it here means the code left no
        // result.
        if (value.real == NOTHING_LEFT)
            return "none";
        // Seventeen significant digits tell any two different finite doubles apart: 0.1 prints as
        // 0.10000000000000001.
        std::snprintf(text, sizeof text, "%.17g", value.real);
        return text;
    case VALUE_INT32:
        std::snprintf(text, sizeof text, "%d", value.i32);
        return text;
    case VALUE_INT64:
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value.i64));
        return text;
    case VALUE_STRING:
        return std::string("\"") + (value.str != nullptr ? value.str : "") + "\"";
    case VALUE_ARRAY:
        return "array";
    default:
        return "undefined";
    }
}

void CodeGenFixture::SetUp()
{
    VmFixture::SetUp();
    // The id is one less than what RegisterBuiltin returns.
    fId = RegisterBuiltin("f", F_Count, -1, 0) - 1;
    fCalls = 0;
    Code_Constant_Init();
    RunSettings.UseNewExec = true;
}

void CodeGenFixture::TearDown()
{
    RunSettings.UseNewExec = true;
    Code_Constant_Free();
    ScriptError_Reset();
    VmFixture::TearDown();
}

std::unique_ptr<CCode> CodeGenFixture::Compile(const std::string& text, bool expression)
{
    auto code = std::make_unique<CCode>(text.c_str(), expression);
    ScriptError.ErrorPending = false;
    bool ok = code->Compile("test");
    // EXPECT lets the function go on after a failed compile, so the code is returned even then;
    // Words checks for a null byteCode.
    EXPECT_TRUE(ok) << text << "\n" << (ScriptError.LastErrorText != nullptr ? ScriptError.LastErrorText : "");
    ScriptError.ErrorPending = false;
    if (code->byteCode != nullptr) {
        VmVerifyError error;
        EXPECT_TRUE(VM_Verify(code->byteCode->words, code->byteCode->length, nullptr, &error))
            << text << "\nrefused at " << error.offset << ": " << error.reason;
    }
    return code;
}

std::vector<uint32_t> CodeGenFixture::Words(const std::string& text)
{
    std::unique_ptr<CCode> code = Compile(text);
    std::vector<uint32_t> words;
    if (code->byteCode == nullptr)
        return words;
    // The length counts bytes, so 12 gives three words.
    words.resize(static_cast<size_t>(code->byteCode->length / 4));
    std::memcpy(words.data(), code->byteCode->words, words.size() * 4);
    return words;
}

ExecOutcome CodeGenFixture::Execute(CCode* code, bool tree)
{
    errors.Clear();
    ScriptValue result = MakeReal(NOTHING_LEFT);
    RunSettings.UseNewExec = !tree;
    bool ok = Code_Execute(self, self, code, &result);
    RunSettings.UseNewExec = true;
    ExecOutcome outcome;
    // Turned into text before the release, which may free the string the result points to.
    outcome.result = ValueAsText(result);
    ReleaseValue(&result);
    if (tree) {
        // The tree interpreter stores its error; a failed operator of a
        // compound assignment is stored while the run goes on.
        if ((!ok || ScriptError.ErrorPending) && ScriptError.LastErrorText != nullptr)
            outcome.error = ScriptError.LastErrorText;
    } else {
        outcome.error = errors.Reported();
    }
    ScriptError.ErrorPending = false;
    errors.Clear();
    return outcome;
}

} // namespace test
