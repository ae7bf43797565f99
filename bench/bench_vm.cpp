// The byte-code machine on three programs, each in two forms: made with
// the tests' assembler, written as the engine's compiler writes code (the
// machine's own speed), and compiled from script text by the engine's
// compiler (end to end). The same programs in Lua 5.4 are in bench/lua/
// (timed by measure.lua); tools/bench-vs-lua runs both.
//
//   fib(27), recursive;
//   a 100,000-element array filled with 0 .. 99,999, then summed;
//   a 100,000-character text built by adding one character at a time.
//
// And loops of 1,000,000 passes over instance and global variables,
// compiled from script text and run by the byte-code machine (BM_VmLoop*)
// and by the tree interpreter (BM_TreeLoop*), so that the two can be
// compared:
//
//   tools/bench-vs-lua runs the first; for the loops, e.g. (one command line)
//   build-rel/bench/bench --benchmark_filter='Loop' --benchmark_repetitions=5
//       --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true
#include "VmAssembler.h"
#include "VmTestGame.h"

#include "Files/Code/Code_Constant.h"
#include "Files/Code/Code_Error.h"
#include "Files/Exec/Exec_Function.h"
#include "Files/Exec/Exec_Object.h"
#include "Files/Exec/Exec_Tree.h"
#include "Files/Exec/Exec_VM.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Variable/Store/Variable_List.h"
#include "Files/Variable/Variable_Builtin.h"
#include "Files/Variable/Variable_Global.h"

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

// The variable loops: each but the last sums 0 .. 999,999 into a variable,
// its loop counter a variable of the same kind.
struct VariableLoop
{
    const char* name;
    const char* text;
    double answer;
};

constexpr VariableLoop VARIABLE_LOOPS[] = {
    // Variables of self, named plainly (global when declared, else self's).
    {"Instance", "total = 0; for (n = 0; n < 1000000; n += 1) total += n; return total;", 499999500000.0},
    // Variables of self, named through self.
    {"Self",
     "self.total = 0; for (self.n = 0; self.n < 1000000; self.n += 1) self.total += self.n; "
     "return self.total;",
     499999500000.0},
    // Globals named through global.
    {"Global",
     "global.total = 0; for (global.n = 0; global.n < 1000000; global.n += 1) global.total += global.n; "
     "return global.total;",
     499999500000.0},
    // Declared globals, named plainly.
    {"Globalvar",
     "globalvar gtotal, gn; gtotal = 0; for (gn = 0; gn < 1000000; gn += 1) gtotal += gn; "
     "return gtotal;",
     499999500000.0},
    // A mix as an object's step writes it: self's variables read and
    // written, a global counted.
    {"Mixed",
     "global.steps = 0; x = 0; speed = 2; for (n = 0; n < 1000000; n += 1) { x += speed; "
     "if (x > 100) x -= 100; global.steps += 1; total = n; } return total + 1;",
     1000000.0},
};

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
                error = ScriptError.LastErrorText != nullptr ? ScriptError.LastErrorText : "no byte code";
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

    CCode* Compiled() const { return m_compiled.get(); }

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

// Which executor runs a variable loop.
enum class Executor
{
    ByteCode,
    Tree,
};

// Runs a variable loop once per iteration and checks its answer.
void RunVariableLoop(benchmark::State& state, const VariableLoop& loop, Executor executor)
{
    Program program(loop.text, Made::Compiled);
    CInstance* self = &Setting::Get().self;
    for (auto _ : state) {
        ScriptValue result;
        if (executor == Executor::ByteCode)
            VmExecute("bench", self, self, program.Code(), &result, nullptr, nullptr);
        else
            Code_ExecuteTree(self, self, program.Compiled(), &result);
        bool right = result.Kind() == VALUE_REAL && result.real == loop.answer;
        ReleaseValue(&result);
        if (!right) {
            state.SkipWithError("wrong answer");
            break;
        }
    }
}

// BM_VmLoop<name> and BM_TreeLoop<name> for every variable loop.
const bool VARIABLE_LOOPS_REGISTERED = [] {
    for (const VariableLoop& loop : VARIABLE_LOOPS) {
        benchmark::RegisterBenchmark((std::string("BM_VmLoop") + loop.name).c_str(), [&loop](benchmark::State& state) {
            RunVariableLoop(state, loop, Executor::ByteCode);
        })->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_TreeLoop") + loop.name).c_str(), [&loop](
                                                                                           benchmark::State& state) {
            RunVariableLoop(state, loop, Executor::Tree);
        })->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace
