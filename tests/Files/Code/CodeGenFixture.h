// The setting of the compiler back end's tests: the byte-code machine's
// test world, the built-in constants, and code compiled from text, with
// every block the generator writes checked by the verifier.
#pragma once

#include "VmFixture.h"

#include "Files/Exec/Exec_Object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace test {

/// What one executor made of a snippet: its result as text ("none" when
/// it left nothing) and the error it reported ("" for none).
struct ExecOutcome
{
    std::string result;
    std::string error;
};

class CodeGenFixture : public VmFixture
{
public:
    /// f(...): counts its calls, answers the number of arguments.
    static int32_t fId;
    static int32_t fCalls;

protected:
    void SetUp() override;
    void TearDown() override;

    /// Compiles `text` (statements, or an expression) with byte code, and
    /// checks that the verifier accepts the code.
    std::unique_ptr<CCode> Compile(const std::string& text, bool expression = false);
    /// The words of the compiled text (empty when it wrote none).
    std::vector<uint32_t> Words(const std::string& text);
    /// Runs the compiled code through the byte-code machine or, with
    /// `tree`, the tree interpreter, with self as self and other.
    ExecOutcome Execute(CCode* code, bool tree);
};

/// A value as text: numbers with %.17g, texts in quotes, other kinds by name.
std::string ValueAsText(const ScriptValue& value);

} // namespace test
