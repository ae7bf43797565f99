// The typed calls of external routines, made by templates from the
// argument kinds: every prototype of 0 to 4 arguments, each a double or a
// text (62 with both result kinds), and of 5 to 16 doubles (24). The
// platform has one calling convention, so one set serves both the plain
// and the decorated exports.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

namespace dll_invoke {

/// One argument as the routine receives it.
struct Argument
{
    double number = 0.0;
    const char* text = "";
};

/// Calls `routine` with the `remaining` arguments in order, each passed
/// as its text when its type is nonzero and as its number otherwise. The
/// arguments already chosen travel in `passed`.
template <typename Result, typename... Passed>
Result CallMixed(void* routine, const Argument* args, const int32_t* types, int remaining, Passed... passed)
{
    if constexpr (sizeof...(Passed) < 4) {
        if (remaining > 0) {
            if (types[0] != 0)
                return CallMixed<Result>(routine, args + 1, types + 1, remaining - 1, passed..., args[0].text);
            return CallMixed<Result>(routine, args + 1, types + 1, remaining - 1, passed..., args[0].number);
        }
    }
    return reinterpret_cast<Result (*)(Passed...)>(routine)(passed...);
}

template <size_t> using Real = double;

template <typename Result, size_t... Index>
Result CallRealsOf(void* routine, const double* numbers, std::index_sequence<Index...>)
{
    return reinterpret_cast<Result (*)(Real<Index>...)>(routine)(numbers[Index]...);
}

template <typename Result, size_t... Extra>
Result CallRealsBySize(void* routine, int count, const double* numbers, std::index_sequence<Extra...>)
{
    Result answer{};
    (void)((count == static_cast<int>(Extra) + 5
                ? (answer = CallRealsOf<Result>(routine, numbers, std::make_index_sequence<Extra + 5>{}), true)
                : false) ||
           ...);
    return answer;
}

/// Calls `routine` with `count` (5 to 16) doubles.
template <typename Result> Result CallReals(void* routine, int count, const double* numbers)
{
    return CallRealsBySize<Result>(routine, count, numbers, std::make_index_sequence<12>{});
}

} // namespace dll_invoke
