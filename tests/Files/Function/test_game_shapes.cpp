// The plain shape tests of the "Game.." group: points and rectangles
// against rectangles, triangles and circles, in single precision.
#include "Files/Function/Function_Game.h"

#include "BuiltinTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using test::CallRoutine;
using test::R;

// Each test gives one built-in a table of plain numbers with the answer expected for it. Check
// walks the table and CallShape turns a row into script values and calls the routine. The answers
// are small whole codes, so they are compared exactly.
struct ShapeCase
{
    std::vector<double> args;
    double expected;
};

// The arguments keep their order and number, so a row must list them just as the script function
// takes them.
double CallShape(BuiltinRoutine routine, const std::vector<double>& args)
{
    std::vector<ScriptValue> values;
    for (double arg : args)
        values.push_back(R(arg));
    return CallRoutine(routine, values).Real();
}

void Check(BuiltinRoutine routine, const std::vector<ShapeCase>& cases)
{
    for (const ShapeCase& c : cases) {
        // The row's numbers are joined into the failure message, because a failure inside this
        // shared loop would not show which row it came from.
        std::string text;
        for (double arg : c.args)
            text += std::to_string(arg) + " ";
        EXPECT_EQ(CallShape(routine, c.args), c.expected) << text;
    }
}

TEST(GameShapes, PointInRectangleIncludesEdgesAndKeepsCornerOrder)
{
    // The point comes first, then the two corners. In the reversed row 5 would have to be at least
    // 10 and at most 0, so nothing fits.
    Check(F_PointInRectangle, {
                                  {{5, 5, 0, 0, 10, 10}, 1},
                                  {{10, 0, 0, 0, 10, 10}, 1},
                                  {{10.001, 5, 0, 0, 10, 10}, 0},
                                  {{5, 5, 10, 10, 0, 0}, 0}, // reversed corners hold nothing
                                  {{-1, 5, 0, 0, 10, 10}, 0},
                              });
}

TEST(GameShapes, PointInTriangleIsBarycentric)
{
    // A point is placed by its weights towards the second and third corners. For (2, 2) they are
    // 0.2 and 0.2, which is inside. For (5, 5) they are 0.5 and 0.5: a sum of exactly 1 counts as
    // outside, while a weight of 0 counts as inside.
    Check(F_PointInTriangle, {
                                 {{0, 0, 0, 0, 10, 0, 0, 10}, 1}, // the first corner
                                 {{5, 5, 0, 0, 10, 0, 0, 10}, 0}, // the edge opposite it
                                 {{2, 2, 0, 0, 10, 0, 0, 10}, 1},
                                 {{5, 0, 0, 0, 10, 0, 0, 10}, 1}, // an edge through the first corner
                                 {{-1, 2, 0, 0, 10, 0, 0, 10}, 0},
                                 {{1, 1, 0, 0, 5, 5, 10, 10}, 0}, // a flat triangle
                                 {{2, 2, 0, 0, 0, 10, 10, 0}, 1}, // either winding
                             });
}

TEST(GameShapes, PointInCircleIncludesTheRim)
{
    // (3, 4) lies exactly 5 from the centre. A radius of 0 still holds the centre itself. The last
    // row has distance 1 and radius -1, whose squares are equal, so comparing squares alone would
    // give the wrong answer.
    Check(F_PointInCircle, {
                               {{3, 4, 0, 0, 5}, 1},
                               {{3, 4.01, 0, 0, 5}, 0},
                               {{0, 0, 0, 0, 0}, 1},
                               {{1, 0, 0, 0, -1}, 0},
                           });
}

TEST(GameShapes, RectangleInRectangle)
{
    // 1 means the first rectangle lies wholly in the second, 2 that they meet in some other way,
    // and 0 that they are apart. The order of the rectangles matters: a first one that surrounds
    // the second gives 2.
    Check(F_RectangleInRectangle, {
                                      {{0, 0, 10, 10, 0, 0, 10, 10}, 1},   // equal
                                      {{2, 2, 8, 8, 0, 0, 10, 10}, 1},     // inside
                                      {{10, 0, 20, 10, 0, 0, 10, 10}, 2},  // a shared edge
                                      {{5, 5, 15, 15, 0, 0, 10, 10}, 2},   // overlapping
                                      {{-5, -5, 15, 15, 0, 0, 10, 10}, 2}, // around it
                                      {{11, 0, 20, 10, 0, 0, 10, 10}, 0},  // apart
                                      {{8, 8, 2, 2, 10, 10, 0, 0}, 1},     // corners in any order
                                  });
}

TEST(GameShapes, RectangleInTriangleCountsCorners)
{
    // All four corners inside give 1, some give 2 and none gives 0. In the second row just (6, 6)
    // is outside, as 6 + 6 is more than 10. The last row shapes overlap, but no corner is inside,
    // so the answer is 0.
    Check(F_RectangleInTriangle, {
                                     {{1, 1, 2, 2, 0, 0, 10, 0, 0, 10}, 1},
                                     {{1, 1, 6, 6, 0, 0, 10, 0, 0, 10}, 2},
                                     {{20, 20, 30, 30, 0, 0, 10, 0, 0, 10}, 0},
                                     {{0, 0, 100, 100, 40, 40, 50, 40, 40, 50}, 0}, // a triangle inside
                                 });
}

TEST(GameShapes, RectangleInCircle)
{
    // The nearest point of the rectangle decides whether they meet: (5, 0) is exactly 5 away and
    // counts, while (6, 6) is about 8.5 away. A circle inside the rectangle gives 2, unlike the
    // triangle in the test above.
    Check(F_RectangleInCircle, {
                                   {{-1, -1, 1, 1, 0, 0, 5}, 1},
                                   {{-1, -1, 10, 1, 0, 0, 5}, 2},
                                   {{5, 0, 10, 10, 0, 0, 5}, 2}, // touching at one point
                                   {{6, 6, 10, 10, 0, 0, 5}, 0},
                                   {{-10, -10, 10, 10, 0, 0, 5}, 2}, // the circle inside
                               });
}

} // namespace
