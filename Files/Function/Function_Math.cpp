/*
 * The number side of the script built-ins: random values, arithmetic, trigonometry, geometry and
 * conversions, with engine routines that share their helpers. A built-in reads its arguments,
 * mostly through LooseReal, hands them to a helper where several built-ins share a rule, and
 * writes a fresh value over its result without releasing an old one. Trigonometry and most of the
 * geometry round through single precision at fixed points, so moving a cast changes what scripts
 * see. The random routines draw from one shared generator, so the number and order of draws decide
 * the values that follow. The epsilon setting is the other state kept between calls.
 */
#include "Files/Function/Function_Math.h"

#include "Files/Code/Code_Error.h"
#include "Files/Code/Code_Random.h"
#include "Files/Exec/Exec_LooseArgs.h"
#include "Files/IO/IO_Record.h"
#include "Platform/MemoryManager.h"

#include <chrono>
#include <cmath>
#include <vector>

namespace {

// Fractions of a lengthdir product smaller than this (0.0001 in single
// precision) are cut.
constexpr float LENGTHDIR_SNAP_LIMIT = 9.999999747378752e-05f;

// Degrees to radians through single precision.
float SingleRadians(double degrees)
{
    // Rounded twice: the angle before the conversion and the radians after it. Dropping either
    // cast can change the last digits of every degree-based result.
    return static_cast<float>(Radians(static_cast<float>(degrees)));
}

// Radians to degrees through single precision.
float SingleDegrees(float radians)
{
    return static_cast<float>(Degrees(radians));
}

// Rounding leaves results that should be 0 slightly off: the cosine of 90 degrees in
// single-precision radians is about -4.4e-8. Anything nearer to 0 than TRIG_SNAP_LIMIT becomes
// exactly 0. NaN fails the comparison and passes through unchanged.
float SnapTrig(float value)
{
    return std::fabs(static_cast<double>(value)) < TRIG_SNAP_LIMIT ? 0.0f : value;
}

// Selects the function for SingleTrig. TrigOf also splits the set into forward and inverse
// functions, because an angle is the argument of the first and the result of the second.
enum class Trig
{
    Sin,
    Cos,
    Tan,
    ArcSin,
    ArcCos,
    ArcTan,
};

// A trigonometric function of a single-precision argument, evaluated in
// double and rounded back to single.
float SingleTrig(Trig function, float x)
{
    // Widening a float loses nothing and selects the double overloads, so only the final cast
    // rounds.
    double v = x;
    switch (function) {
    case Trig::Sin:
        return static_cast<float>(std::sin(v));
    case Trig::Cos:
        return static_cast<float>(std::cos(v));
    case Trig::Tan:
        return static_cast<float>(std::tan(v));
    case Trig::ArcSin:
        return static_cast<float>(std::asin(v));
    case Trig::ArcCos:
        return static_cast<float>(std::acos(v));
    case Trig::ArcTan:
        return static_cast<float>(std::atan(v));
    }
    // Reached only for a value outside the enumerators.
    return 0.0f;
}

// The one rule of the trigonometric built-ins: the argument in single
// precision (degrees turned into single-precision radians), the result
// rounded to single (radians of the inverse functions turned into degrees),
// tiny results snapped to 0. The inverse sine and cosine take arguments in
// [-1, 1] only (NaN fails), else report and answer 0.
double TrigOf(Trig function, bool degrees, double argument)
{
    // Inverse functions take a ratio and give an angle, so for them the degree conversion moves
    // from the argument to the result.
    bool inverse = function == Trig::ArcSin || function == Trig::ArcCos || function == Trig::ArcTan;
    // Rounded before the range check below: an arcsine argument of 1.00000001 becomes exactly 1
    // here and is accepted.
    float x = static_cast<float>(argument);
    if (degrees && !inverse)
        x = SingleRadians(x);
    if ((function == Trig::ArcSin || function == Trig::ArcCos) && !(x >= -1.0f && x <= 1.0f)) {
        ReportError(function == Trig::ArcSin ? "Error in function arcsin()." : "Error in function arccos().", false);
        return 0.0;
    }
    float value = SingleTrig(function, x);
    if (degrees && inverse)
        value = SingleDegrees(value);
    // Snapping comes last, so the limit is applied in the unit of the answer: degrees for the
    // inverse degree forms, radians for the plain ones.
    return SnapTrig(value);
}

// arctan2 and darctan2 by the same rule.
double ArcTan2Of(bool degrees, double y, double x)
{
    float singleY = static_cast<float>(y);
    float singleX = static_cast<float>(x);
    // Using the signs of both coordinates places the angle in the right quadrant, which a plain
    // arctangent of y / x could not. With y = 1 and x = 0 the answer is a quarter turn, with no
    // division by 0.
    auto value = static_cast<float>(std::atan2(static_cast<double>(singleY), static_cast<double>(singleX)));
    if (degrees)
        value = SingleDegrees(value);
    return SnapTrig(value);
}

// The seed randomize takes from the clock: the microsecond count mixed
// with itself so that nearby starts give unrelated seeds.
uint32_t ClockSeed()
{
    // The steady clock counts from an unspecified start, so this is not calendar time; only the
    // fact that it keeps changing matters.
    auto t = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
    auto low = static_cast<uint32_t>(t);
    auto high = static_cast<uint32_t>(t >> 32);
    // The shift by 16 lifts the fastest changing bits into the upper half, and unsigned arithmetic
    // lets overflow wrap. For t = 0x100020003, high is 1 and low is 0x20003: 0x20004 ^ 0x2 ^
    // 0x30000 gives 0x10006.
    return (high + low) ^ static_cast<uint32_t>((t >> 16) & 0xffff) ^ (low << 16);
}

// Index of the value choose picks among `count` (at least 1).
int ChooseIndex(int count)
{
    // The remainder lies in 0 to count - 1: a draw of 10 among 4 values picks index 2. A count of
    // 0 would divide by zero, so F_Choose and ChooseValue both answer before calling this.
    return static_cast<int>(Random_Next() % static_cast<uint32_t>(count));
}

// The first smallest (or largest) of `count` values, compared as the
// numbers ArgAsReal reads; answers its index.
int ExtremeIndex(int count, ScriptValue** values, bool largest)
{
    // ArgAsReal names the argument's position, so it reads from an array
    // of the values themselves.
    std::vector<ScriptValue> copies(static_cast<size_t>(count));
    // The copies serve only the reads below: no share is taken through ShareValue, so none is
    // released at the end.
    for (int i = 0; i < count; i++)
        copies[static_cast<size_t>(i)] = *values[i];

    // Index 0 is read without a check, so count must be at least 1; ExtremeValue sees to that.
    int best = 0;
    double bestNumber = ArgAsReal(copies.data(), 0);
    for (int i = 1; i < count; i++) {
        double number = ArgAsReal(copies.data(), i);
        // The strict comparison keeps the earlier of equal values: the smallest of 3, 1, 1 is
        // index 1. A NaN later in the row never wins, and a NaN in first place is never replaced.
        if (largest ? number > bestNumber : number < bestNumber) {
            best = i;
            bestNumber = number;
        }
    }
    return best;
}

// Hands on the chosen value itself through ShareValue, not the number it was compared as, so it
// can keep a kind other than Real. The result is released before the values are read, so it must
// not be one of them. No values give 0.
ScriptValue* ExtremeValue(ScriptValue* result, int count, ScriptValue** values, bool largest)
{
    ReleaseValue(result);
    if (count <= 0) {
        *result = MakeReal(0.0);
        return result;
    }
    ShareValue(result, *values[ExtremeIndex(count, values, largest)]);
    return result;
}

// min and max of the built-ins: Reals only (the whole kind word), the first
// of equal values kept, a NaN in first place kept.
void MinMaxBuiltin(ScriptValue* result, int argc, const ScriptValue* args, bool largest)
{
    if (argc <= 0) {
        *result = MakeReal(0.0);
        return;
    }
    // Every argument is checked before any is compared, so one wrong kind in the last place still
    // gives 0 and a report instead of a partial answer.
    for (int i = 0; i < argc; i++) {
        // Tests the raw kind word and not Kind(), so a Real carrying a nested map or list mark is
        // refused too.
        if (args[i].kind != VALUE_REAL) {
            ReportError(largest ? "Error max(): illegal argument; strings not permitted"
                                : "Error min(): illegal argument; strings not permitted",
                        false);
            *result = MakeReal(0.0);
            return;
        }
    }
    double best = args[0].real;
    for (int i = 1; i < argc; i++) {
        double value = args[i].real;
        // Comparisons with NaN are false, so the largest of 1, NaN, 5 is 5, while NaN, 1, 5 stays
        // NaN.
        if (largest ? value > best : value < best)
            best = value;
    }
    *result = MakeReal(best);
}

// The sum of squares of `count` coordinates rounded to single, its square
// root rounded to single: the length used by the distance and normalised
// dot-product built-ins.
float SingleLength(const float* parts, int count)
{
    double sum = 0.0;
    for (int i = 0; i < count; i++)
        sum += static_cast<double>(parts[i]) * static_cast<double>(parts[i]);
    // The inner cast rounds the sum before the root is taken, the outer one rounds the root. Parts
    // 3 and 4 sum to 25 and give 5.
    return static_cast<float>(std::sqrt(static_cast<double>(static_cast<float>(sum))));
}

// Reads `count` arguments from `first` on as single-precision values.
void ReadSingles(int argc, const ScriptValue* args, int first, int count, float* out)
{
    // Nothing here checks that args reaches first + count; argc goes along with each read so that
    // LooseReal can judge the position.
    for (int i = 0; i < count; i++)
        out[i] = static_cast<float>(LooseReal(argc, args, first + i));
}

// Distance between two points of `dimensions` coordinates, the first point's
// coordinates first.
double PointDistanceN(int argc, const ScriptValue* args, int dimensions)
{
    // Room for two points of three coordinates, so dimensions must not exceed 3.
    float coords[6];
    ReadSingles(argc, args, 0, dimensions * 2, coords);
    float deltas[3];
    // Coordinates were rounded before this subtraction: 16777216 and 16777217 become the same
    // float and lie at distance 0. In two dimensions the arguments 1, 2, 4, 6 give deltas 3 and 4,
    // so a distance of 5.
    for (int i = 0; i < dimensions; i++)
        deltas[i] = coords[dimensions + i] - coords[i];
    return SingleLength(deltas, dimensions);
}

// The first vector's coordinates come first, then the second's: 1, 2, 3, 4 in two dimensions is 1
// * 3 + 2 * 4 = 11. Unlike the normalised form, this stays in double throughout.
double DotProductN(int argc, const ScriptValue* args, int dimensions)
{
    double sum = 0.0;
    for (int i = 0; i < dimensions; i++)
        sum += LooseReal(argc, args, i) * LooseReal(argc, args, dimensions + i);
    return sum;
}

// The dot product divided by both lengths, which is the cosine of the angle between the vectors.
// Coordinates and lengths are rounded to single, the products and the division are done in double.
// The vectors 3, 4 and 4, 3 give 24 / (5 * 5) = 0.96. A vector of length 0 leads to 0 / 0, which
// is NaN.
double DotProductNormalisedN(int argc, const ScriptValue* args, int dimensions)
{
    float values[6];
    ReadSingles(argc, args, 0, dimensions * 2, values);
    double dot = 0.0;
    for (int i = 0; i < dimensions; i++)
        dot += static_cast<double>(values[i]) * static_cast<double>(values[dimensions + i]);
    double lengths = static_cast<double>(SingleLength(values, dimensions)) *
                     static_cast<double>(SingleLength(values + dimensions, dimensions));
    return dot / lengths;
}

// Only a small excess beyond a whole number, counted away from 0, is cut: 5.00003 becomes 5, but
// 4.99997 has the fraction 0.99997 and stays as it is.
float LengthDirSnap(float value)
{
    float whole = std::trunc(value);
    if (std::fabs(value - whole) < LENGTHDIR_SNAP_LIMIT)
        return whole;
    return value;
}

// Passes argc along, so what a missing or differently typed argument counts as is left to
// LooseReal for all one-argument built-ins alike.
double FirstReal(int argc, const ScriptValue* args)
{
    return LooseReal(argc, args, 0);
}

} // namespace

// ---------------------------------------------------------------------------
// Engine routines
// ---------------------------------------------------------------------------

int64_t Random_Int64Mod(int64_t n)
{
    // Answers before any draw, so a range of 0 leaves the random sequence where it was; every
    // other range uses two draws.
    if (n == 0)
        return 0;
    // The low half is drawn first. Swapping the two draws would change every result for a given
    // seed.
    uint64_t low = Random_Next();
    // Clearing the top bit keeps the joined value below 2^63.
    uint64_t high = Random_Next() & 0x7fffffffu;
    uint64_t value = (high << 32) + low;
    // Negating in unsigned arithmetic also works for the smallest int64, whose magnitude 2^63 has
    // no signed form.
    uint64_t magnitude = n < 0 ? 0u - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    auto remainder = static_cast<int64_t>(value % magnitude);
    // The result takes the sign of n and stays short of it: with n = -7 a value of 20 leaves 6 and
    // gives -6, so the range is -6 to 0.
    return n < 0 ? -remainder : remainder;
}

// Scales one draw by x, so a negative x turns the range to the negative side: a draw of 0.25 with
// x = -8 gives -2.
double RandomReal(double x)
{
    return Random_Real(1.0) * x;
}

double RandomRange(double a, double b)
{
    return (a < b ? a : b) + Random_Real(1.0) * std::fabs(b - a);
}

// The bound n itself can come up: 5 makes a range of 6 and results 0 to 5, -5 makes -6 and results
// -5 to 0. The range is formed in 64 bits because the largest int32 plus 1 would overflow.
int32_t IRandomInt(int32_t n)
{
    int64_t range = n >= 0 ? static_cast<int64_t>(n) + 1 : static_cast<int64_t>(n) - 1;
    return static_cast<int32_t>(Random_Int64Mod(range));
}

// The engine's form of choose, taking pointers to the values. It releases the old result first,
// which F_Choose does not, so the result must hold a valid value on entry and must not be one of
// the choices.
ScriptValue* ChooseValue(ScriptValue* result, int count, ScriptValue** values)
{
    ReleaseValue(result);
    if (count <= 0) {
        *result = MakeReal(0.0);
        return result;
    }
    ShareValue(result, *values[ChooseIndex(count)]);
    return result;
}

// Compares through ArgAsReal and gives back the winning value, whereas F_Min accepts plain Reals
// only and makes a new one.
ScriptValue* MinOfValues(ScriptValue* result, int count, ScriptValue** values)
{
    return ExtremeValue(result, count, values, false);
}

ScriptValue* MaxOfValues(ScriptValue* result, int count, ScriptValue** values)
{
    return ExtremeValue(result, count, values, true);
}

// The snap hides single-precision leftovers: length 10 in direction 90 gives about -4.4e-7, which
// is cut to 0.
float LengthDirX(float length, float direction)
{
    float radians = SingleRadians(direction);
    float value = SingleTrig(Trig::Cos, radians) * length;
    return LengthDirSnap(value);
}

// The sine is negated, so direction 90 points towards smaller y: length 10 gives -10.
float LengthDirY(float length, float direction)
{
    float radians = SingleRadians(direction);
    float value = -(SingleTrig(Trig::Sin, radians) * length);
    return LengthDirSnap(value);
}

// Takes radians and works in double throughout, so its last digits can differ from those of F_Cos,
// which goes through single precision.
double CosSnapped(double x)
{
    double value = std::cos(x);
    return std::fabs(value) < TRIG_SNAP_LIMIT ? 0.0 : value;
}

// Keeps double precision, unlike F_Abs, which rounds its argument to single first.
double AbsReal(double x)
{
    return std::fabs(x);
}

// Compares with exactly 0 and ignores MathEpsilon, so 1e-300 answers 1. A negative zero equals 0
// and answers 0.
double SignReal(double x)
{
    if (x > 0.0)
        return 1.0;
    if (x == 0.0)
        return 0.0;
    return -1.0; // below 0, and NaN
}

// Rounds towards minus infinity, so -1.5 gives -2.
float FloorFloat(float x)
{
    return std::floor(x);
}

// The returned text is a separate copy that passes to the caller; F_String stores it straight into
// its result.
char* ValueToString(const ScriptValue& value)
{
    TextBuffer text;
    ValueToText(&text, value);
    // The text area grows in steps; the result keeps only its length.
    char* result = DuplicateString(text.start != nullptr ? text.start : "");
    // Freed only after the copy above has been taken from it.
    TextBuffer_Free(&text);
    return result;
}

// ---------------------------------------------------------------------------
// Built-ins: random values
// ---------------------------------------------------------------------------

void F_Random(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(RandomReal(FirstReal(argc, args)));
}

void F_RandomRange(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(RandomRange(LooseReal(argc, args, 0), LooseReal(argc, args, 1)));
}

// Adds 1 before cutting the fraction, so the whole part of x can come up: 5.5 becomes 6.5, a range
// of 6 and results 0 to 5; -2.5 becomes -3.5, a range of -3 and results -2 to 0.
void F_IRandom(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    double x = FirstReal(argc, args);
    int64_t range = TruncateToInt64(x >= 0.0 ? x + 1.0 : x - 1.0);
    *result = MakeReal(static_cast<double>(Random_Int64Mod(range)));
}

void F_IRandomRange(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    double a = LooseReal(argc, args, 0);
    double b = LooseReal(argc, args, 1);
    double low = a < b ? a : b;
    // The low bound and the span are cut separately. For 2 and 5 the base is 2 and the range 4,
    // giving 2 to 5. For 1.5 and 4.2 the base is 1 and the range 3, cut from 3.7, giving 1 to 3.
    double span = (a < b ? b : a) - low;
    int64_t base = TruncateToInt64(low);
    *result = MakeReal(static_cast<double>(base) + static_cast<double>(Random_Int64Mod(TruncateToInt64(span + 1.0))));
}

void F_RandomSetSeed(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Going through 64 bits keeps the low 32 bits of large seeds, so -1 and 4294967295 set the
    // same seed.
    auto seed = static_cast<uint32_t>(TruncateToInt64(FirstReal(argc, args)));
    Random_SetSeed(static_cast<int32_t>(seed));
    *result = MakeReal(0.0);
}

// Reads the seed's bits as unsigned, so the answer is never negative: a stored -1 comes back as
// 4294967295.
void F_RandomGetSeed(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    *result = MakeReal(static_cast<double>(static_cast<uint32_t>(Random_GetSeed())));
}

void F_Randomize(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    // A run that records or plays back its input takes a known seed: the
    // clock's would make every run of the same input another game.
    int32_t seed = 0;
    if (!IO_ReplaySeed(&seed))
        seed = static_cast<int32_t>(ClockSeed());
    Random_SetSeed(seed);
    *result = MakeReal(seed);
}

void F_Choose(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Without arguments there is nothing to pick and no draw is made.
    if (argc <= 0) {
        *result = MakeReal(0.0);
        return;
    }
    ShareValue(result, args[ChooseIndex(argc)]);
}

// ---------------------------------------------------------------------------
// Built-ins: numbers
// ---------------------------------------------------------------------------

void F_Abs(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(std::fabs(static_cast<float>(FirstReal(argc, args))));
}

// Goes through a 32-bit integer, while F_Floor and F_Ceil stay in double and so keep larger
// numbers.
void F_Round(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(RoundToInt32(FirstReal(argc, args)));
}

void F_Floor(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(std::floor(FirstReal(argc, args)));
}

void F_Ceil(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(std::ceil(FirstReal(argc, args)));
}

void F_Sign(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(SignReal(FirstReal(argc, args)));
}

void F_Frac(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Cutting towards 0 keeps the sign of x in the fraction: -2.75 gives -0.75.
    double x = FirstReal(argc, args);
    *result = MakeReal(x - std::trunc(x));
}

void F_Sqrt(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    double x = FirstReal(argc, args);
    // Written as a negated test so that NaN is reported too; x < 0.0 would let it through.
    if (!(x >= 0.0)) {
        ReportError("Cannot apply sqrt to negative number.", false);
        *result = MakeReal(0.0);
        return;
    }
    *result = MakeReal(std::sqrt(x));
}

void F_Sqr(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    double x = FirstReal(argc, args);
    *result = MakeReal(x * x);
}

void F_Exp(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(std::exp(FirstReal(argc, args)));
}

// There is no report here as there is in F_Sqrt: 0 gives minus infinity and a negative number NaN.
void F_Ln(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(std::log(FirstReal(argc, args)));
}

void F_Log10(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(std::log10(FirstReal(argc, args)));
}

// A quotient of two natural logarithms, which can differ from std::log2 in the last digit.
void F_Log2(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(std::log(FirstReal(argc, args)) / std::log(2.0));
}

// The base is the first argument and the number the second: 2 and 8 give about 3.
void F_LogN(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(std::log(LooseReal(argc, args, 1)) / std::log(LooseReal(argc, args, 0)));
}

void F_Power(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(std::pow(LooseReal(argc, args, 0), LooseReal(argc, args, 1)));
}

// Converts in double, not through the single-precision step the trigonometric built-ins use.
void F_DegToRad(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(Radians(FirstReal(argc, args)));
}

void F_RadToDeg(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(Degrees(FirstReal(argc, args)));
}

void F_Clamp(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Raised to the low bound first, then lowered to the high one: when the
    // bounds cross, the high one wins.
    double value = LooseReal(argc, args, 0);
    double low = LooseReal(argc, args, 1);
    double high = LooseReal(argc, args, 2);
    // With the value 5 and crossed bounds 8 and 3, this raises it to 8 and the next test lowers it
    // to 3. A NaN value fails both tests and is returned as it is.
    if (value < low)
        value = low;
    if (value > high)
        value = high;
    *result = MakeReal(value);
}

void F_Lerp(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Demands exactly three arguments; any other count quietly gives 0.
    if (argc != 3) {
        *result = MakeReal(0.0);
        return;
    }
    double a = LooseReal(argc, args, 0);
    double b = LooseReal(argc, args, 1);
    // The position is not limited to 0 to 1: from 10 to 20, 0.5 gives 15 and 1.5 gives 25.
    double t = LooseReal(argc, args, 2);
    *result = MakeReal((b - a) * t + a);
}

void F_Mean(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Also keeps the division by argc below away from 0.
    if (argc <= 0) {
        *result = MakeReal(0.0);
        return;
    }
    double sum = 0.0;
    for (int i = 0; i < argc; i++)
        sum += LooseReal(argc, args, i);
    *result = MakeReal(sum / argc);
}

void F_Median(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    if (argc <= 0) {
        *result = MakeReal(0.0);
        return;
    }
    // A selection sort that takes each smallest value out by overwriting it
    // with 2147483647; of an even count the upper middle value results.
    constexpr double TAKEN = 2147483647.0;
    std::vector<double> values(static_cast<size_t>(argc));
    for (int i = 0; i < argc; i++)
        values[static_cast<size_t>(i)] = LooseReal(argc, args, i);
    std::vector<double> sorted(values.size());
    // Each pass scans all slots, since taken ones are overwritten and not removed. The values 4,
    // 1, 3, 2 are collected as 1, 2, 3, 4, and index 4 / 2 = 2 answers 3.
    for (size_t place = 0; place < values.size(); place++) {
        size_t smallest = 0;
        for (size_t i = 1; i < values.size(); i++)
            if (values[i] < values[smallest])
                smallest = i;
        sorted[place] = values[smallest];
        values[smallest] = TAKEN;
    }
    *result = MakeReal(sorted[sorted.size() / 2]);
}

void F_Min(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    MinMaxBuiltin(result, argc, args, false);
}

void F_Max(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    MinMaxBuiltin(result, argc, args, true);
}

// ---------------------------------------------------------------------------
// Built-ins: trigonometry
// ---------------------------------------------------------------------------

void F_Sin(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(TrigOf(Trig::Sin, false, FirstReal(argc, args)));
}

void F_Cos(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(TrigOf(Trig::Cos, false, FirstReal(argc, args)));
}

void F_Tan(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(TrigOf(Trig::Tan, false, FirstReal(argc, args)));
}

void F_ArcSin(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(TrigOf(Trig::ArcSin, false, FirstReal(argc, args)));
}

void F_ArcCos(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(TrigOf(Trig::ArcCos, false, FirstReal(argc, args)));
}

void F_ArcTan(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(TrigOf(Trig::ArcTan, false, FirstReal(argc, args)));
}

// The y coordinate comes first, then x, as in std::atan2.
void F_ArcTan2(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(ArcTan2Of(false, LooseReal(argc, args, 0), LooseReal(argc, args, 1)));
}

void F_DSin(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(TrigOf(Trig::Sin, true, FirstReal(argc, args)));
}

void F_DCos(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(TrigOf(Trig::Cos, true, FirstReal(argc, args)));
}

void F_DTan(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(TrigOf(Trig::Tan, true, FirstReal(argc, args)));
}

// The argument is a plain ratio and only the answer is in degrees: 1 gives 90.
void F_DArcSin(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(TrigOf(Trig::ArcSin, true, FirstReal(argc, args)));
}

void F_DArcCos(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(TrigOf(Trig::ArcCos, true, FirstReal(argc, args)));
}

void F_DArcTan(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(TrigOf(Trig::ArcTan, true, FirstReal(argc, args)));
}

void F_DArcTan2(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(ArcTan2Of(true, LooseReal(argc, args, 0), LooseReal(argc, args, 1)));
}

// ---------------------------------------------------------------------------
// Built-ins: geometry
// ---------------------------------------------------------------------------

void F_PointDistance(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(PointDistanceN(argc, args, 2));
}

// All three coordinates of the first point come before those of the second.
void F_PointDistance3D(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(PointDistanceN(argc, args, 3));
}

void F_PointDirection(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    float coords[4];
    // The order is x and y of the first point, then of the second, each rounded to single before
    // the direction is worked out.
    ReadSingles(argc, args, 0, 4, coords);
    *result = MakeReal(PointDirection(coords[0], coords[1], coords[2], coords[3]));
}

// Uses the engine's own routine, so scripts and engine code get the same rounding and snapping.
void F_LengthDirX(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    float values[2];
    ReadSingles(argc, args, 0, 2, values);
    *result = MakeReal(LengthDirX(values[0], values[1]));
}

void F_LengthDirY(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    float values[2];
    ReadSingles(argc, args, 0, 2, values);
    *result = MakeReal(LengthDirY(values[0], values[1]));
}

void F_DotProduct(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(DotProductN(argc, args, 2));
}

void F_DotProduct3D(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(DotProductN(argc, args, 3));
}

void F_DotProductNormalised(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(DotProductNormalisedN(argc, args, 2));
}

void F_DotProduct3DNormalised(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(DotProductNormalisedN(argc, args, 3));
}

void F_AngleDifference(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // Checked more strictly than in most built-ins here because both arguments are read directly
    // below, without LooseReal.
    if (argc != 2 || !ArgIsKind(argc, args, 0, VALUE_REAL) || !ArgIsKind(argc, args, 1, VALUE_REAL)) {
        RunError("angle_difference: illegal argument or argument count");
        *result = MakeReal(0.0);
        return;
    }
    // Every step in single precision; the answer lies in [-180, 180).
    float a = static_cast<float>(args[0].real);
    float b = static_cast<float>(args[1].real);
    // The remainder lies between -360 and 360, so adding 540 (a full turn plus a half) makes it
    // positive before the second remainder. For 10 and 350: -340 + 540 = 200, less 180 gives 20,
    // the short way from the second angle to the first.
    float turned = std::fmod(a - b, 360.0f) + 540.0f;
    *result = MakeReal(std::fmod(turned, 360.0f) - 180.0f);
}

// ---------------------------------------------------------------------------
// Built-ins: tolerance and conversions
// ---------------------------------------------------------------------------

void F_MathSetEpsilon(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // A wrong count or kind is ignored without a report. The result is not written on any path of
    // this function.
    if (argc != 1 || !ArgIsKind(argc, args, 0, VALUE_REAL))
        return;
    double epsilon = args[0].real;
    // The negated range test refuses NaN as well.
    if (!(epsilon >= 0.0 && epsilon < 1.0)) {
        RunError("math_set_epsilon :: value should be greater than or equal to 0 and less than 1");
        return;
    }
    // A shared setting that lasts until the next change. The comparisons in min, max and sign here
    // are exact and do not consult it.
    MathEpsilon = epsilon;
}

void F_MathGetEpsilon(ScriptValue* result, CInstance*, CInstance*, int, ScriptValue*)
{
    *result = MakeReal(MathEpsilon);
}

// The count is tested before args[0] is touched, so a call without arguments gives 0; the
// conversions below follow the same pattern.
void F_Real(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeReal(argc >= 1 ? ValueToReal(args[0]) : 0.0);
}

void F_String(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    // The two fields are set by hand because the text is already a copy of its own, which the
    // result takes over. Without arguments it is the text of undefined.
    result->kind = VALUE_STRING;
    result->str = ValueToString(argc >= 1 ? args[0] : MakeUndefined());
}

// The result is an Int64 and not a Real, so it has room for whole numbers beyond 2^53 that a
// double cannot hold exactly.
void F_Int64(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakeInt64(argc >= 1 ? ValueToInt64(args[0]) : 0);
}

void F_Ptr(ScriptValue* result, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    *result = MakePointer(argc >= 1 ? ValueToPointer(args[0]) : HANDLE_NULL);
}
