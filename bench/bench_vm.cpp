// The byte-code machine on three programs made with the test assembler,
// written as the engine's compiler writes code: variables are read and
// stored by reference, numbers and texts pass as variables. The same
// programs in Lua 5.4 are in bench/lua/ (timed by measure.lua);
// tools/bench-vs-lua runs both.
//
//   fib(27), recursive;
//   a 100,000-element array filled with 0 .. 99,999, then summed;
//   a 100,000-character text built by adding one character at a time.
#include "VmAssembler.h"
#include "VmTestGame.h"

#include "Files/Code/Code_Function.h"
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

constexpr char FIB_MAIN[] = "push.e 27\nconv.i.v\ncall 100000, 1\n";

// a[i] = i for i below 100,000; then s = the sum of a[i].
constexpr char ARRAY_MAIN[] = R"(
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
constexpr char STRING_MAIN[] = R"(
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

// The setting every program runs in: the built-in variables, the fib
// script, and an instance as self.
class Setting
{
public:
    Setting()
    {
        RegisterBuiltinVariables();
        CreateGlobalVariables();
        m_game.AddScript("fib", m_game.AddCode("gml_Script_fib", test::VM_FIB_SCRIPT));
        std::string error;
        if (!m_game.Load(&error)) {
            std::fprintf(stderr, "bench_vm: %s\n", error.c_str());
            std::abort();
        }
        self.id = 100001;
        self.variables = new CVariableList;
    }

    static Setting& Get()
    {
        static Setting setting;
        return setting;
    }

    CInstance self;

private:
    test::VmTestGame m_game;
};

std::unique_ptr<VMWriteBuffer> Program(const char* source)
{
    std::string error;
    std::unique_ptr<VMWriteBuffer> code = test::Assemble(source, &error);
    if (code == nullptr) {
        std::fprintf(stderr, "bench_vm: %s\n", error.c_str());
        std::abort();
    }
    return code;
}

// Runs a program once per iteration and checks its answer.
void RunProgram(benchmark::State& state, const char* source, double expected, size_t expectedLength)
{
    Setting& setting = Setting::Get();
    std::unique_ptr<VMWriteBuffer> code = Program(source);
    for (auto _ : state) {
        ScriptValue result;
        VmExecute("bench", &setting.self, nullptr, code.get(), &result, nullptr, nullptr);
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
    RunProgram(state, FIB_MAIN, 196418, 0);
}
BENCHMARK(BM_VmFib27)->Unit(benchmark::kMillisecond);

void BM_VmArraySum(benchmark::State& state)
{
    RunProgram(state, ARRAY_MAIN, 4999950000.0, 0);
}
BENCHMARK(BM_VmArraySum)->Unit(benchmark::kMillisecond);

void BM_VmStringBuild(benchmark::State& state)
{
    RunProgram(state, STRING_MAIN, 0, 100000);
}
BENCHMARK(BM_VmStringBuild)->Unit(benchmark::kMillisecond);

} // namespace
