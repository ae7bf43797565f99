// The byte-code machine on three programs, each in two forms: made with
// the tests' assembler, written as the engine's compiler writes code (the
// machine's own speed), and compiled from script text by the engine's
// compiler (end to end). The same programs in Lua 5.4 are in bench/lua/
// (timed by measure.lua); tools/bench-vs-lua runs both.
//
//   fib(27), recursive;
//   a 100,000-element array filled with 0 .. 99,999, then summed;
//   a 100,000-character text built by adding one character at a time.
#include "VmAssembler.h"
#include "VmTestGame.h"

#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Function.h"
#include "Files/Code/Code_Object.h"
#include "Files/Code/Code_VM.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Variable/Variable_Builtin.h"
#include "Files/Variable/Variable_Global.h"
#include "Files/Variable/Variable_List.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

// The programs made with the assembler.

constexpr char FIB_ASSEMBLED[] = "push.e 27\nconv.i.v\ncall 100000, 1\n";

// a[i] = i for i below 100,000; then s = the sum of a[i].
constexpr char ARRAY_ASSEMBLED[] = R"(
    push.e 0
    pop.v.i local.i
fill:
    push.v local.i
    push.i 100000
    slt.i.v
    bf filled
    push.v local.i
    push.v local.i
    conv.v.i
    pop.v.v local.a[]
    push.v local.i
    push.e 1
    add.i.v
    pop.v.v local.i
    b fill
filled:
    push.e 0
    pop.v.i local.s
    push.e 0
    pop.v.i local.i
sum:
    push.v local.i
    push.i 100000
    slt.i.v
    bf done
    push.v local.s
    push.v local.i
    conv.v.i
    push.v local.a[]
    add.v.v
    pop.v.v local.s
    push.v local.i
    push.e 1
    add.i.v
    pop.v.v local.i
    b sum
done:
    push.v local.s
)";

// s = ""; repeat 100,000 times s = s + "x".
constexpr char STRING_ASSEMBLED[] = R"(
    push.s ""
    pop.v.s local.s
    push.e 0
    pop.v.i local.i
build:
    push.v local.i
    push.i 100000
    slt.i.v
    bf built
    push.v local.s
    push.s "x"
    add.s.v
    pop.v.v local.s
    push.v local.i
    push.e 1
    add.i.v
    pop.v.v local.i
    b build
built:
    push.v local.s
)";

// The same programs as script text.

constexpr char FIB_SCRIPT[] = "if (argument0 < 2) return argument0; return fib(argument0 - 1) + fib(argument0 - 2)";

constexpr char FIB_TEXT[] = "return fib(27)";

constexpr char ARRAY_TEXT[] = R"(
    var a, i, s;
    for (i = 0; i < 100000; i += 1) a[i] = i;
    s = 0;
    for (i = 0; i < 100000; i += 1) s += a[i];
    return s;
)";

constexpr char STRING_TEXT[] = R"(
    var s, i;
    s = "";
    for (i = 0; i < 100000; i += 1) s += "x";
    return s;
)";

// How a program is made.
enum class Made
{
    Assembled,
    Compiled,
};

// The setting every program runs in: the built-in variables, an instance
// as self, and a game whose script 0 is fib, as assembled code or as text
// (a game holds one or the other; the one a program needs is loaded when
// another is).
class Setting
{
public:
    static Setting& Get()
    {
        static Setting setting;
        return setting;
    }

    // Loads the game for programs made as `made` when it is not loaded.
    void Use(Made made)
    {
        if (m_game != nullptr && m_made == made)
            return;
        m_game.reset();
        m_game = std::make_unique<test::VmTestGame>();
        if (made == Made::Assembled)
            m_game->AddScript("fib", m_game->AddCode("script_fib", test::VM_FIB_SCRIPT));
        else
            m_game->AddTextScript("fib", FIB_SCRIPT);
        std::string error;
        if (!m_game->Load(&error)) {
            std::fprintf(stderr, "bench_vm: %s\n", error.c_str());
            std::abort();
        }
        m_made = made;
    }

    CInstance self;

private:
    Setting()
    {
        RegisterBuiltinVariables();
        CreateGlobalVariables();
        Code_Constant_Init();
        self.id = 100001;
        self.variables = new CVariableList;
    }

    std::unique_ptr<test::VmTestGame> m_game;
    Made m_made = Made::Assembled;
};

// A program's code, made as `made` in the setting it runs in.
class Program
{
public:
    Program(const char* source, Made made)
    {
        Setting::Get().Use(made);
        std::string error;
        if (made == Made::Assembled) {
            m_assembled = test::Assemble(source, &error);
        } else {
            m_compiled = std::make_unique<CCode>(source, false);
            if (!m_compiled->Compile("bench"))
                error = LastErrorText != nullptr ? LastErrorText : "no byte code";
        }
        if (Code() == nullptr) {
            std::fprintf(stderr, "bench_vm: %s\n", error.empty() ? "no byte code" : error.c_str());
            std::abort();
        }
    }

    VMBuffer* Code() const
    {
        return m_assembled != nullptr ? m_assembled.get() : m_compiled != nullptr ? m_compiled->byteCode : nullptr;
    }

private:
    std::unique_ptr<VMWriteBuffer> m_assembled;
    std::unique_ptr<CCode> m_compiled;
};

// Runs a program once per iteration and checks its answer.
void RunProgram(benchmark::State& state, const char* source, Made made, double expected, size_t expectedLength)
{
    Program program(source, made);
    CInstance* self = &Setting::Get().self;
    for (auto _ : state) {
        ScriptValue result;
        VmExecute("bench", self, nullptr, program.Code(), &result, nullptr, nullptr);
        bool right = expectedLength > 0 ? result.Kind() == VALUE_STRING && result.str != nullptr &&
                                              std::strlen(result.str) == expectedLength
                                        : result.Kind() == VALUE_REAL && result.real == expected;
        ReleaseValue(&result);
        if (!right) {
            state.SkipWithError("wrong answer");
            break;
        }
    }
}

void BM_VmFib27(benchmark::State& state)
{
    RunProgram(state, FIB_ASSEMBLED, Made::Assembled, 196418, 0);
}
BENCHMARK(BM_VmFib27)->Unit(benchmark::kMillisecond);

void BM_VmFib27Compiled(benchmark::State& state)
{
    RunProgram(state, FIB_TEXT, Made::Compiled, 196418, 0);
}
BENCHMARK(BM_VmFib27Compiled)->Unit(benchmark::kMillisecond);

void BM_VmArraySum(benchmark::State& state)
{
    RunProgram(state, ARRAY_ASSEMBLED, Made::Assembled, 4999950000.0, 0);
}
BENCHMARK(BM_VmArraySum)->Unit(benchmark::kMillisecond);

void BM_VmArraySumCompiled(benchmark::State& state)
{
    RunProgram(state, ARRAY_TEXT, Made::Compiled, 4999950000.0, 0);
}
BENCHMARK(BM_VmArraySumCompiled)->Unit(benchmark::kMillisecond);

void BM_VmStringBuild(benchmark::State& state)
{
    RunProgram(state, STRING_ASSEMBLED, Made::Assembled, 0, 100000);
}
BENCHMARK(BM_VmStringBuild)->Unit(benchmark::kMillisecond);

void BM_VmStringBuildCompiled(benchmark::State& state)
{
    RunProgram(state, STRING_TEXT, Made::Compiled, 0, 100000);
}
BENCHMARK(BM_VmStringBuildCompiled)->Unit(benchmark::kMillisecond);

} // namespace
