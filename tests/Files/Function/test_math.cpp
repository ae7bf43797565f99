// The maths and random built-ins and the engine routines compiled code
// calls in their place: rounding, single-precision trigonometry with its
// snapping, directions and lengthdir, random ranges, min/max/median and
// the conversions.
#include "Files/Code/Code_Random.h"
#include "Files/Function/Function_Math.h"
#include "Platform/MemoryManager.h"

#include "BuiltinTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

namespace {

using test::CallRoutine;
using test::R;
using test::S;

using test::NaN;

// One row for a built-in taking a single number. The name is handed to the call and also labels a
// failure, so a row that breaks can be told apart from its neighbours.
struct UnaryCase
{
    BuiltinRoutine routine;
    const char* name;
    double argument;
    double expected;
};

// Runs each row under its own error capture, so a report raised by one row cannot be blamed on the
// next. Results are compared with EXPECT_EQ, not within a tolerance: the expected values must be
// the exact doubles, including the rounding that single precision leaves behind.
void ExpectUnaryCases(const std::vector<UnaryCase>& cases)
{
    for (const UnaryCase& c : cases) {
        test::RunErrorCapture errors;
        test::Result result = CallRoutine(c.routine, {R(c.argument)}, c.name);
        EXPECT_EQ(result.Real(), c.expected) << c.name << "(" << c.argument << ")";
        EXPECT_FALSE(errors.Saw("ERROR")) << c.name << ": " << errors.Reported();
    }
}

TEST(MathBuiltins, RoundHalvesToEvenAndLeavesTheIntegerRangeAsItsMinimum)
{
    // 2.5 lies midway between 2 and 3 and goes to the even 2, while 3.5 goes to the even 4.
    // 2147483647 is the largest value a signed 32-bit integer holds and comes back unchanged. 3e9
    // and NaN do not fit, and both answer the smallest 32-bit integer instead of wrapping or
    // clamping to the nearer end.
    ExpectUnaryCases({
        {F_Round, "round", 2.5, 2},
        {F_Round, "round", 3.5, 4},
        {F_Round, "round", -2.5, -2},
        {F_Round, "round", 0.5, 0},
        {F_Round, "round", 2.4999, 2},
        {F_Round, "round", -7.6, -8},
        {F_Round, "round", 2147483647.0, 2147483647.0},
        {F_Round, "round", 3e9, -2147483648.0},
        {F_Round, "round", NaN, -2147483648.0},
    });
}

TEST(MathBuiltins, NumberRules)
{
    // 16777217 is 2^24 + 1, which a float cannot hold, so abs answers 16777216. frac keeps the
    // sign of its argument: -3.25 gives -0.25, not 0.75. sign has no separate answer for NaN,
    // which lands with the negatives.
    ExpectUnaryCases({
        {F_Abs, "abs", 16777217, 16777216}, // single precision
        {F_Abs, "abs", -2.5, 2.5},
        {F_Sign, "sign", -0.1, -1},
        {F_Sign, "sign", 0, 0},
        {F_Sign, "sign", 7, 1},
        {F_Sign, "sign", NaN, -1},
        {F_Frac, "frac", -3.25, -0.25},
        {F_Frac, "frac", 3.75, 0.75},
        {F_Floor, "floor", -1.5, -2},
        {F_Ceil, "ceil", -1.5, -1},
        {F_Sqr, "sqr", -3, 9},
        {F_Sqrt, "sqrt", 16, 4},
        {F_Log2, "log2", 8, 3},
        {F_Log10, "log10", 1000, 3},
        {F_DegToRad, "degtorad", 180, PI_SINGLE},
        {F_RadToDeg, "radtodeg", PI_SINGLE, 180},
    });
    // The base comes first: 2 to the power 10 is 1024. With the arguments swapped the answer would
    // be 0.1.
    EXPECT_EQ(CallRoutine(F_LogN, {R(2), R(1024)}).Real(), 10);
    EXPECT_EQ(CallRoutine(F_Power, {R(2), R(-2)}).Real(), 0.25);
}

TEST(MathBuiltins, SqrtOfANegativeNumberReportsAndAnswersZero)
{
    // NaN shares the list with -1 because it must be refused as well. A check written as x < 0
    // would let it through, since comparisons with NaN are false.
    for (double x : {-1.0, NaN}) {
        test::RunErrorCapture errors;
        EXPECT_EQ(CallRoutine(F_Sqrt, {R(x)}, "sqrt").Real(), 0);
        EXPECT_TRUE(errors.Saw("Cannot apply sqrt to negative number.")) << x;
        // The error is reported but is not a fatal one, and the built-in still answers 0.
        EXPECT_FALSE(errors.Saw("FATAL")) << x;
    }
}

TEST(MathBuiltins, TrigonometryGoesThroughSinglePrecisionAndSnapsTinyResults)
{
    // Snapping pulls results close to zero onto zero and leaves the others alone. That is why
    // dcos(60) stays about 3e-8 short of 0.5, although dcos(90) and dsin(180) come out as exactly
    // 0. The arcsin row is worked out in double and narrowed to float once, which is the precision
    // the built-in answers in.
    ExpectUnaryCases({
        {F_Sin, "sin", M_PI, 0}, // -8.7e-8 in single precision, snapped
        {F_Cos, "cos", 0, 1},
        {F_Tan, "tan", M_PI / 4, 1},
        {F_DCos, "dcos", 90, 0},
        {F_DSin, "dsin", 30, 0.5},
        {F_DCos, "dcos", 60, 0.4999999701976776}, // kept: not below the snap limit
        {F_DSin, "dsin", 180, 0},
        {F_DArcSin, "darcsin", 1, 90},
        {F_DArcCos, "darccos", -1, 180},
        {F_DArcTan, "darctan", 1, 45},
        {F_ArcSin, "arcsin", 0.5, static_cast<float>(std::asin(0.5))},
        {F_ArcCos, "arccos", 1, 0},
    });
    // Both arctan2 forms take y before x. (0, -1) is therefore a point on the negative x axis, at
    // 180 degrees, and (1, 0) is straight up the y axis, a quarter turn.
    EXPECT_EQ(CallRoutine(F_DArcTan2, {R(1), R(1)}).Real(), 45);
    EXPECT_EQ(CallRoutine(F_DArcTan2, {R(0), R(-1)}).Real(), 180);
    EXPECT_EQ(CallRoutine(F_ArcTan2, {R(1), R(0)}).Real(), static_cast<float>(M_PI / 2));
}

TEST(MathBuiltins, InverseSineAndCosineRefuseArgumentsOutsideMinusOneToOne)
{
    // Holds the text of the report as well, since it does not follow from the routine's own name.
    struct Case
    {
        BuiltinRoutine routine;
        double argument;
        const char* report;
    };
    // The degree versions report under the radian names, so darcsin is expected to say arcsin().
    // -1.0001 is just outside the range, and NaN counts as outside too, though it is neither below
    // -1 nor above 1.
    const Case cases[] = {
        {F_ArcSin, 1.5, "Error in function arcsin()."},
        {F_DArcSin, -1.0001, "Error in function arcsin()."},
        {F_ArcCos, NaN, "Error in function arccos()."},
        {F_DArcCos, 2, "Error in function arccos()."},
    };
    for (const Case& c : cases) {
        test::RunErrorCapture errors;
        // The answer is 0 even though 0 is also a valid result of arcsin, so only the report tells
        // a refusal from an ordinary answer.
        EXPECT_EQ(CallRoutine(c.routine, {R(c.argument)}).Real(), 0);
        EXPECT_TRUE(errors.Saw(c.report)) << c.report << " for " << c.argument << ": " << errors.Reported();
        EXPECT_FALSE(errors.Saw("FATAL"));
    }
}

TEST(MathBuiltins, PointDirectionCountsDegreesAntiClockwiseOnAScreenWhoseYGoesDown)
{
    // Coordinates are floats because the engine routine takes its points in single precision. The
    // expected angle is a double, so that it can spell out the exact value the float result widens
    // to.
    struct Case
    {
        float x1, y1, x2, y2;
        double expected;
    };
    // A target with a larger y is lower on the screen, so (0,0) to (0,10) is 270 and (0,0) to
    // (0,-10) is 90. Two equal points have no direction and answer 0. The last row, 3 across and 4
    // up, is atan(4/3) in degrees as a float holds it.
    const Case cases[] = {
        {0, 0, 0, 10, 270}, {0, 0, 0, -10, 90},  {0, 0, -1, 0, 180},
        {0, 0, 1, -1, 45},  {0, 0, 1, 1, 315},   {0, 0, -1, 1, 225},
        {0, 0, 1, 0, 0},    {10, 10, 10, 10, 0}, {0, 0, 3, -4, 53.13010025024414},
    };
    for (const Case& c : cases) {
        // The same row is checked against the engine routine and then the built-in. Compiled code
        // may use either, so the two must agree to the last bit.
        EXPECT_EQ(PointDirection(c.x1, c.y1, c.x2, c.y2), c.expected)
            << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
        EXPECT_EQ(CallRoutine(F_PointDirection, {R(c.x1), R(c.y1), R(c.x2), R(c.y2)}).Real(), c.expected);
    }
}

TEST(MathBuiltins, LengthDirSnapsProductsJustPastAWholeNumberOnly)
{
    // x and y are the expected answers of the two routines for one length and direction. They are
    // doubles, so that a value a hair away from a whole number can be written out.
    struct Case
    {
        float length, direction;
        double x, y;
    };
    // The y part is negated because y grows downwards: length 10 at 90 degrees gives (0, -10).
    // Snapping works in one direction. At 120 degrees the x product is slightly larger in
    // magnitude than 5 and becomes -5, while at 60 degrees it falls slightly short and stays
    // 4.999999523162842. Rounding both ways would break the 60 degree row.
    const Case cases[] = {
        {10, 0, 10, 0},
        {10, 90, 0, -10},
        {10, 120, -5, -8.660253524780273},              // -5.0000005 snaps to -5
        {10, 60, 4.999999523162842, -8.66025447845459}, // just short of 5: kept
        {10, 180, -10, 0},
        {10, 270, 0, 10},
        {10, 30, 8.660253524780273, -5},
        {10, 45, 7.071067810058594, -7.071067810058594},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LengthDirX(c.length, c.direction), c.x) << c.direction;
        EXPECT_EQ(LengthDirY(c.length, c.direction), c.y) << c.direction;
        EXPECT_EQ(CallRoutine(F_LengthDirX, {R(c.length), R(c.direction)}).Real(), c.x) << c.direction;
        EXPECT_EQ(CallRoutine(F_LengthDirY, {R(c.length), R(c.direction)}).Real(), c.y) << c.direction;
    }
}

TEST(MathBuiltins, AngleDifferenceLiesFromMinus180UpTo180)
{
    // The expected value is a minus b, brought into the half-open range from -180 up to but not
    // including 180.
    struct Case
    {
        double a, b, expected;
    };
    // 10 - 350 is -340, and a full turn added gives 20. A half turn answers -180 whichever way
    // round the arguments are: 180 - 0 is 180, which lies just outside the range and wraps. Whole
    // turns vanish, so 720 against 0 is 0.
    const Case cases[] = {
        {10, 350, 20}, {350, 10, -20}, {0, 180, -180}, {180, 0, -180}, {720, 0, 0}, {-90, 90, -180}, {45, -45, 90},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CallRoutine(F_AngleDifference, {R(c.a), R(c.b)}, "angle_difference").Real(), c.expected)
            << c.a << " - " << c.b;
}

TEST(MathBuiltins, AngleDifferenceWantsExactlyTwoReals)
{
    test::RunErrorCapture errors;
    CallRoutine(F_AngleDifference, {R(1)}, "angle_difference");
    EXPECT_TRUE(errors.Saw("angle_difference: illegal argument or argument count")) << errors.Reported();
    // Without this the second check would pass on the report left over from the first call.
    errors.Clear();
    // The count is right here, but the second value is an Int32. This built-in insists on the Real
    // kind, unlike abs, which accepts an Int32.
    CallRoutine(F_AngleDifference, {R(1), MakeInt32(2)}, "angle_difference");
    EXPECT_TRUE(errors.Saw("angle_difference: illegal argument or argument count"));
}

TEST(MathBuiltins, DistancesAndDotProducts)
{
    // The differences are 3 and 4, so the distance is 5.
    EXPECT_EQ(CallRoutine(F_PointDistance, {R(1), R(1), R(4), R(5)}).Real(), 5);
    // The square root of 0.05 as a float holds it. A calculation in double would give different
    // last digits and fail the exact comparison.
    EXPECT_EQ(CallRoutine(F_PointDistance, {R(0), R(0), R(0.1), R(0.2)}).Real(), 0.22360679507255554);
    EXPECT_EQ(CallRoutine(F_PointDistance3D, {R(0), R(0), R(0), R(2), R(3), R(6)}).Real(), 7);
    // The arguments are x1, y1, x2, y2, so this is 1*3 + 2*4 = 11.
    EXPECT_EQ(CallRoutine(F_DotProduct, {R(1), R(2), R(3), R(4)}).Real(), 11);
    EXPECT_EQ(CallRoutine(F_DotProduct3D, {R(1), R(2), R(3), R(4), R(5), R(6)}).Real(), 32);
    // The dot product is 3*6 + 4*8 = 50 and the lengths are 5 and 10, so dividing by their product
    // gives 1. Parallel vectors answer 1 and opposite ones -1, whatever their lengths.
    EXPECT_EQ(CallRoutine(F_DotProductNormalised, {R(3), R(4), R(6), R(8)}).Real(), 1);
    EXPECT_EQ(CallRoutine(F_DotProductNormalised, {R(1), R(0), R(0), R(5)}).Real(), 0);
    EXPECT_EQ(CallRoutine(F_DotProduct3DNormalised, {R(0), R(0), R(2), R(0), R(0), R(-3)}).Real(), -1);
    // Vectors of zero length give 0 / 0. The NaN reaches the caller and is not replaced with 0.
    EXPECT_TRUE(std::isnan(CallRoutine(F_DotProductNormalised, {R(0), R(0), R(0), R(0)}).Real()));
}

TEST(MathBuiltins, ClampLerpMeanAndMedian)
{
    EXPECT_EQ(CallRoutine(F_Clamp, {R(-5), R(0), R(10)}).Real(), 0);
    EXPECT_EQ(CallRoutine(F_Clamp, {R(15), R(0), R(10)}).Real(), 10);
    EXPECT_EQ(CallRoutine(F_Clamp, {R(5), R(10), R(0)}).Real(), 0); // crossed bounds: high wins
    EXPECT_EQ(CallRoutine(F_Clamp, {}).Real(), 0);

    // 10 + (20 - 10) * 0.25 = 12.5.
    EXPECT_EQ(CallRoutine(F_Lerp, {R(10), R(20), R(0.25)}).Real(), 12.5);
    // The missing third argument is not simply read as 0, which would give 10. An incomplete call
    // answers 0 as a whole.
    EXPECT_EQ(CallRoutine(F_Lerp, {R(10), R(20)}).Real(), 0);

    EXPECT_EQ(CallRoutine(F_Mean, {}).Real(), 0);
    EXPECT_EQ(CallRoutine(F_Mean, {R(1), R(2), R(6)}).Real(), 3);

    // Sorted, the values are 1, 2, 3, 4, and the one at index 4 / 2 = 2 is 3. The two middle
    // values are not averaged.
    EXPECT_EQ(CallRoutine(F_Median, {R(3), R(1), R(2), R(4)}).Real(), 3); // upper middle of an even count
    EXPECT_EQ(CallRoutine(F_Median, {R(5), R(-1), R(5), R(0), R(9)}).Real(), 5);
    EXPECT_EQ(CallRoutine(F_Median, {}).Real(), 0);
    // NaN has no place in an ordering, so the position it sorts to is left open and just the kind
    // of the answer is checked.
    EXPECT_EQ(CallRoutine(F_Median, {R(NaN), R(1), R(2)}).Kind(), VALUE_REAL); // defined, whatever it is
}

TEST(MathBuiltins, MinAndMaxTakeRealsOnlyAndKeepTheFirstOfEqualValues)
{
    EXPECT_EQ(CallRoutine(F_Min, {R(3), R(-1), R(2)}).Real(), -1);
    EXPECT_EQ(CallRoutine(F_Max, {R(3), R(-1), R(7)}).Real(), 7);
    EXPECT_EQ(CallRoutine(F_Min, {}).Real(), 0);
    // With NaN first, comparing 1 against it is false, so nothing displaces it and it is the
    // answer.
    EXPECT_TRUE(std::isnan(CallRoutine(F_Min, {R(NaN), R(1)}).Real()));
    // The first of equal values: -0 stays -0 ahead of a later 0.
    EXPECT_TRUE(std::signbit(CallRoutine(F_Max, {R(-0.0), R(0.0)}).Real()));

    // The odd value is passed second, after a valid 5, so a routine that merely looked at its
    // first argument would fail.
    struct Case
    {
        BuiltinRoutine routine;
        ScriptValue odd;
        const char* report;
    };
    // An Int32 is refused with the same wording as a string, although the text speaks of strings
    // alone. These built-ins accept the Real kind and nothing else.
    const Case cases[] = {
        {F_Min, S("x"), "Error min(): illegal argument; strings not permitted"},
        {F_Min, MakeInt32(1), "Error min(): illegal argument; strings not permitted"},
        {F_Max, S("x"), "Error max(): illegal argument; strings not permitted"},
    };
    for (const Case& c : cases) {
        test::RunErrorCapture errors;
        // One bad argument spoils the whole call: the answer is 0, not the valid 5.
        EXPECT_EQ(CallRoutine(c.routine, {R(5), c.odd}).Real(), 0);
        EXPECT_TRUE(errors.Saw(c.report)) << errors.Reported();
        EXPECT_FALSE(errors.Saw("FATAL"));
    }
}

TEST(MathRoutines, MinAndMaxOfValuesCompareNumbersAndCopyAnyKind)
{
    // The kinds differ on purpose. The Real 1 and the Int64 1 are equal as numbers, so the kind of
    // the result reveals which of them was chosen.
    ScriptValue three = MakeInt32(3), one = MakeReal(1), alsoOne = MakeInt64(1), nine = MakeReal(9);
    ScriptValue* values[] = {&three, &one, &alsoOne, &nine};

    ScriptValue result = MakeString("old"); // released by the routine
    MinOfValues(&result, 4, values);
    EXPECT_EQ(result.kind, VALUE_REAL); // the first of the equal smallest
    EXPECT_EQ(result.real, 1);
    // A count of 2 limits the search to 3 and 1, so the 9 at the end of the array must not be
    // seen. The winner keeps its own kind, Int32.
    MaxOfValues(&result, 2, values);
    EXPECT_EQ(result.kind, VALUE_INT32);
    EXPECT_EQ(result.i32, 3);
    // With no values there is nothing to copy, and the result becomes a Real 0. The Int32 from the
    // call before must not remain.
    MaxOfValues(&result, 0, values);
    EXPECT_EQ(result.kind, VALUE_REAL);
    EXPECT_EQ(result.real, 0);
    ReleaseValue(&result);
}

TEST(MathRoutines, MinOfValuesReportsAValueThatIsNotANumber)
{
    test::RunErrorCapture errors;
    // The routine is called directly, so no built-in call has set this name. The report begins
    // with it, and it has to be set by hand.
    ScriptError.CurrentBuiltinName = "min";
    ScriptValue number = MakeReal(2), text = MakeString("a");
    ScriptValue* values[] = {&number, &text};
    ScriptValue result;
    MinOfValues(&result, 2, values);
    EXPECT_TRUE(errors.Saw("min argument 2 incorrect type expecting a Number")) << errors.Reported();
    // Read as 0, the text is the smaller and is what comes back.
    ASSERT_EQ(result.kind, VALUE_STRING);
    EXPECT_STREQ(result.str, "a");
    // The result holds its own copy of the text, so the result and the source are each released
    // once.
    ReleaseValue(&result);
    ReleaseValue(&text);
}

TEST(MathRoutines, PlainNumberRoutines)
{
    EXPECT_EQ(AbsReal(-16777217.0), 16777217.0); // double, unlike the abs built-in
    EXPECT_EQ(SignReal(-3), -1);
    // The float nearest to half of pi gives a cosine of about -4.4e-8, which is snapped to 0.
    EXPECT_EQ(CosSnapped(M_PI / 2), 0);
    EXPECT_EQ(CosSnapped(M_PI), -1);
    // Floor goes towards minus infinity, so -0.5 becomes -1. Cutting off the decimals would give
    // 0.
    EXPECT_EQ(FloorFloat(-0.5f), -1.0f);
    // -0.5 lies midway between -1 and 0 and goes to the even 0, as in the round built-in.
    EXPECT_EQ(RoundToInt32(-0.5), 0);
}

TEST(RandomBuiltins, DrawsStayInTheirRangesAndReachBothEnds)
{
    // A fixed seed makes the draws the same on each run, so the checks for reaching both ends
    // cannot fail by chance now and then.
    Random_SetSeed(1234);
    // The sets gather the distinct answers. Comparing a whole set after the loop proves two things
    // at once: no draw fell outside the range, and no value in it was missed.
    std::set<double> irandomNegative, irandomRange, irandomInt;
    for (int i = 0; i < 2000; i++) {
        EXPECT_EQ(CallRoutine(F_IRandom, {R(0)}).Real(), 0);
        irandomNegative.insert(CallRoutine(F_IRandom, {R(-3)}).Real());
        // The bounds are given the wrong way round on purpose. 3 and 1 must still draw 1, 2 or 3,
        // both ends included.
        irandomRange.insert(CallRoutine(F_IRandomRange, {R(3), R(1)}).Real());
        irandomInt.insert(IRandomInt(2));

        double fraction = CallRoutine(F_Random, {R(5)}).Real();
        EXPECT_GE(fraction, 0);
        EXPECT_LT(fraction, 5);
        // Bounds the wrong way round again, but for fractions: the smaller end may be drawn and
        // the larger may not.
        double ranged = RandomRange(4, -2);
        EXPECT_GE(ranged, -2);
        EXPECT_LT(ranged, 4);
    }
    EXPECT_EQ(irandomNegative, (std::set<double>{-3, -2, -1, 0}));
    EXPECT_EQ(irandomRange, (std::set<double>{1, 2, 3}));
    EXPECT_EQ(irandomInt, (std::set<double>{0, 1, 2}));
}

TEST(RandomBuiltins, Int64ModTakesTheSignOfItsModulus)
{
    Random_SetSeed(99);
    for (int i = 0; i < 200; i++) {
        // The modulus is larger than 32 bits can hold. Answers run from 0 up to one less than it,
        // and a negative modulus mirrors this: -7 gives -6 to 0.
        int64_t positive = Random_Int64Mod(1000000000000LL);
        EXPECT_GE(positive, 0);
        EXPECT_LT(positive, 1000000000000LL);
        int64_t negative = Random_Int64Mod(-7);
        EXPECT_LE(negative, 0);
        EXPECT_GT(negative, -7);
    }
    // A modulus of 0 answers 0. An integer division by it would be undefined.
    EXPECT_EQ(Random_Int64Mod(0), 0);
    EXPECT_LE(Random_Int64Mod(INT64_MIN), 0); // its magnitude does not fit a signed word
}

TEST(RandomBuiltins, SeedsRepeatTheirSequence)
{
    // The seed is kept as 32 bits. -1 sets all of them, which read back unsigned is 4294967295.
    CallRoutine(F_RandomSetSeed, {R(-1)});
    EXPECT_EQ(CallRoutine(F_RandomGetSeed, {}).Real(), 4294967295.0); // read unsigned
    // This has to be the first draw after seeding, because a draw moves the sequence on and the
    // comparison below starts again from the seed.
    double first = RandomReal(1);
    CallRoutine(F_RandomSetSeed, {R(4294967295.0)}); // the same low 32 bits
    EXPECT_EQ(RandomReal(1), first);

    double seed = CallRoutine(F_Randomize, {}).Real();
    EXPECT_EQ(seed, static_cast<int32_t>(seed));
    // randomize answers the seed as a signed number, while the getter reads it unsigned. Going
    // through uint32_t to int32_t brings a seed above 2147483647 back to its negative form before
    // the two are compared.
    EXPECT_EQ(static_cast<int32_t>(static_cast<uint32_t>(CallRoutine(F_RandomGetSeed, {}).Real())), seed);
}

TEST(RandomBuiltins, ChooseCopiesOneArgumentOfAnyKind)
{
    EXPECT_EQ(CallRoutine(F_Choose, {}).Real(), 0);

    // The number is stored as text so that strings and reals fit in one set. All three candidates
    // must turn up within the 200 calls.
    std::set<std::string> seen;
    for (int i = 0; i < 200; i++) {
        test::Result picked = CallRoutine(F_Choose, {S("a"), S("b"), R(3)});
        if (picked.Kind() == VALUE_STRING)
            seen.insert(*picked.Text()); // a copy: the arguments are gone already
        else
            seen.insert(std::to_string(static_cast<int>(picked.Real())));
    }
    EXPECT_EQ(seen, (std::set<std::string>{"a", "b", "3"}));

    // With a single candidate the choice is certain, which leaves the copying to be checked. The
    // result must point at different memory from the source, or the two releases below would free
    // the same text twice.
    ScriptValue text = MakeString("x");
    ScriptValue* values[] = {&text};
    ScriptValue result;
    ChooseValue(&result, 1, values);
    ASSERT_EQ(result.kind, VALUE_STRING);
    EXPECT_NE(result.str, text.str);
    EXPECT_STREQ(result.str, "x");
    ReleaseValue(&result);
    ReleaseValue(&text);
}

TEST(MathBuiltins, EpsilonAcceptsZeroUpToButNotIncludingOne)
{
    // The epsilon is a global that outlives this test, so it is put back at the end. The checks
    // between do not use ASSERT, which would return early and skip the restore.
    double saved = MathEpsilon;
    {
        test::RunErrorCapture errors;
        CallRoutine(F_MathSetEpsilon, {R(0)});
        EXPECT_EQ(CallRoutine(F_MathGetEpsilon, {}).Real(), 0);
        CallRoutine(F_MathSetEpsilon, {R(0.5), R(0.5)}); // not exactly one argument: ignored
        CallRoutine(F_MathSetEpsilon, {S("0.5")});       // not a Real: ignored
        EXPECT_EQ(MathEpsilon, 0);
        EXPECT_FALSE(errors.Saw("ERROR"));

        // 1 is the first value above the permitted range. It is reported, and the epsilon keeps
        // the 0 set earlier.
        CallRoutine(F_MathSetEpsilon, {R(1)});
        EXPECT_TRUE(errors.Saw("math_set_epsilon :: value should be greater than or equal to 0 and less than 1"));
        EXPECT_EQ(MathEpsilon, 0);
    }
    MathEpsilon = saved;
}

TEST(MathBuiltins, ConversionsWriteWholeNumbersWithoutDecimals)
{
    // A whole number is written bare, and other numbers get two decimals: 0.5 becomes 0.50 and
    // -0.3333 becomes -0.33.
    EXPECT_EQ(CallRoutine(F_String, {R(74)}).Text(), "74");
    EXPECT_EQ(CallRoutine(F_String, {R(0.5)}).Text(), "0.50");
    EXPECT_EQ(CallRoutine(F_String, {R(-1.0 / 3)}).Text(), "-0.33");
    EXPECT_EQ(CallRoutine(F_String, {S("as is")}).Text(), "as is");
    EXPECT_EQ(CallRoutine(F_String, {MakeString(nullptr)}).Text(), "");
    EXPECT_EQ(CallRoutine(F_String, {MakeUndefined()}).Text(), "undefined");

    EXPECT_EQ(CallRoutine(F_Real, {S("12.5")}).Real(), 12.5);
    // The conversion cuts the decimals off towards zero, giving -3. Rounding or floor would give
    // -4.
    test::Result wide = CallRoutine(F_Int64, {R(-3.9)});
    ASSERT_EQ(wide.Kind(), VALUE_INT64);
    EXPECT_EQ(wide.Value().i64, -3);
    // The text is read as hexadecimal without needing a prefix: ff is 255.
    test::Result pointer = CallRoutine(F_Ptr, {S("ff")});
    ASSERT_EQ(pointer.Kind(), VALUE_PTR);
    EXPECT_EQ(pointer.Value().handle, 0xff);

    // The returned text belongs to the caller and is freed with FreeMemory. 1e15 is far beyond 32
    // bits and must still be written in full, without an exponent.
    char* text = ValueToString(MakeReal(1e15));
    EXPECT_STREQ(text, "1000000000000000");
    FreeMemory(text);
}

TEST(MathBuiltins, ArgumentsThatAreNotNumbersReadAsZeroWithoutAReport)
{
    test::RunErrorCapture errors;
    // The text is not parsed as a number: if it were, the answer would be 9.
    EXPECT_EQ(CallRoutine(F_Sqr, {S("3")}).Real(), 0);
    EXPECT_EQ(CallRoutine(F_Sin, {}).Real(), 0);
    // The two given values are the first point, (3, 4). The second point defaults to (0, 0), so
    // the distance is 5.
    EXPECT_EQ(CallRoutine(F_PointDistance, {R(3), R(4)}).Real(), 5); // missing coordinates are 0
    EXPECT_EQ(CallRoutine(F_Abs, {MakeInt32(-4)}).Real(), 4);
    EXPECT_FALSE(errors.Saw("ERROR")) << errors.Reported();
}

} // namespace
