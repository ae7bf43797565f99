// The byte-code machine on three programs compiled from script text by the
// engine's compiler. The same programs in Lua 5.4 are in bench/lua/ (timed
// by measure.lua); tools/bench-vs-lua runs both.
//
//   fib(27), recursive;
//   a 100,000-element array filled with 0 .. 99,999, then summed;
//   a 100,000-character text built by adding one character at a time.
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

constexpr char FIB_SCRIPT[] = "if (argument0 < 2) return argument0; return fib(argument0 - 1) + fib(argument0 - 2)";

constexpr char FIB_MAIN[] = "return fib(27)";

constexpr char ARRAY_MAIN[] = R"(
    var a, i, s;
    for (i = 0; i < 100000; i += 1) a[i] = i;
    s = 0;
    for (i = 0; i < 100000; i += 1) s += a[i];
    return s;
)";

constexpr char STRING_MAIN[] = R"(
    var s, i;
    s = "";
    for (i = 0; i < 100000; i += 1) s += "x";
    return s;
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
        Code_Constant_Init();
        m_game.AddTextScript("fib", FIB_SCRIPT);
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

std::unique_ptr<CCode> Program(const char* source)
{
    auto code = std::make_unique<CCode>(source, false);
    if (!code->Compile("bench") || code->byteCode == nullptr) {
        std::fprintf(stderr, "bench_vm: %s\n", LastErrorText != nullptr ? LastErrorText : "no byte code");
        std::abort();
    }
    return code;
}

// Runs a program once per iteration and checks its answer.
void RunProgram(benchmark::State& state, const char* source, double expected, size_t expectedLength)
{
    Setting& setting = Setting::Get();
    std::unique_ptr<CCode> code = Program(source);
    for (auto _ : state) {
        ScriptValue result;
        VmExecute("bench", &setting.self, nullptr, code->byteCode, &result, nullptr, nullptr);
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
