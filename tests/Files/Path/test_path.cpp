/*
 * Checks that a CPath turns its control points into a list of internal points and answers lengths
 * and positions from that list. MakePath feeds the points in and InternalPoints reads the computed
 * list back, to be compared with one worked out here: straight legs by hand, smooth corners
 * through AddCorner and Bezier. ExpectPositions then sets GetPosition against PolylineAt, a
 * separate walk along the same polyline. Later tests edit or transform the points and read lengths
 * or positions afterwards without asking for a recomputation, so a change that left the internal
 * list stale would show. The last test samples a path into points for drawing.
 */
#include "Files/Path/Path_Class.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// An absolute allowance, used for coordinates and speeds alike. The values compared with it stay
// within about a thousand, where a float still resolves far smaller steps.
constexpr double TOLERANCE = 1e-3;

// Closed is set explicitly because a new CPath is closed. Points go in last, once kind and
// precision hold their final values.
CPath MakePath(std::vector<PathPoint> points, int32_t kind, bool closed, int32_t precision = 4)
{
    CPath path;
    path.SetKind(kind);
    path.SetClosed(closed);
    path.SetPrecision(precision);
    for (const PathPoint& point : points)
        path.AddPoint(point.x, point.y, point.speed);
    return path;
}

std::vector<PathPoint> InternalPoints(const CPath& path)
{
    std::vector<PathPoint> points;
    for (int32_t i = 0; i < path.GetInternalCount(); i++) {
        const PathInternalPoint& point = path.GetInternalPoint(i);
        points.push_back({point.x, point.y, point.speed});
    }
    return points;
}

// The quadratic curve from a through control point b to c, at t.
PathPoint Bezier(const PathPoint& a, const PathPoint& b, const PathPoint& c, double t)
{
    // The three weights add up to 1; at t = 0.5 they are 1/4, 1/2 and 1/4. The speed is blended
    // with the same weights as the position.
    auto at = [t](double p, double q, double r) {
        return static_cast<float>((1 - t) * (1 - t) * p + 2 * t * (1 - t) * q + t * t * r);
    };
    return {at(a.x, b.x, c.x), at(a.y, b.y, c.y), at(a.speed, b.speed, c.speed)};
}

PathPoint Mid(const PathPoint& a, const PathPoint& b)
{
    return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.speed + b.speed) / 2};
}

// The points a fully subdivided corner adds: the curve at k / 2^precision.
void AddCorner(std::vector<PathPoint>* points, const PathPoint& before, const PathPoint& corner, const PathPoint& after,
               int precision)
{
    int steps = 1 << precision;
    // Both ends of the curve, the middles of the two legs, are left out. Precision 3 gives 8 steps
    // and so 7 points; precision 0 gives one step and adds nothing.
    for (int k = 1; k < steps; k++)
        points->push_back(Bezier(Mid(before, corner), corner, Mid(corner, after), double(k) / steps));
}

// The point at fraction f of a polyline's length, walked in double.
PathPoint PolylineAt(const std::vector<PathPoint>& points, double f)
{
    // Entry i is the distance from the start to point i, so the last entry is the whole length.
    std::vector<double> lengths{0.0};
    for (size_t i = 1; i < points.size(); i++)
        lengths.push_back(lengths.back() + std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y));
    if (f <= 0)
        return points.front();
    if (f >= 1)
        return points.back();
    double d = lengths.back() * f;
    size_t i = 0;
    // Walking on while the distance is at or past the next point also steps over legs of no
    // length, so the division below has a leg with some length. The first condition keeps i + 1 a
    // valid index. For lengths 0, 50, 110, 150 and f = 0.5 the distance is 75, i stops at 1 and t
    // is 25 / 60.
    while (i + 2 < points.size() && d >= lengths[i + 1])
        i++;
    double t = (d - lengths[i]) / (lengths[i + 1] - lengths[i]);
    const PathPoint& a = points[i];
    const PathPoint& b = points[i + 1];
    return {static_cast<float>(a.x + (b.x - a.x) * t), static_cast<float>(a.y + (b.y - a.y) * t),
            static_cast<float>(a.speed + (b.speed - a.speed) * t)};
}

void ExpectPoint(const PathPoint& actual, const PathPoint& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, TOLERANCE) << what;
    EXPECT_NEAR(actual.y, expected.y, TOLERANCE) << what;
    EXPECT_NEAR(actual.speed, expected.speed, TOLERANCE) << what;
}

void ExpectPoints(const std::vector<PathPoint>& actual, const std::vector<PathPoint>& expected)
{
    // A different count ends this helper before the loop could index past the shorter list. The
    // calling test itself goes on.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); i++)
        ExpectPoint(actual[i], expected[i], ("point " + std::to_string(i)).c_str());
}

// Positions at a spread of fractions against the walked polyline.
void ExpectPositions(const CPath& path, const std::vector<PathPoint>& polyline)
{
    for (double f : {0.0, 0.01, 0.1, 0.25, 0.333, 0.5, 0.61, 0.75, 0.9, 0.99, 1.0})
        ExpectPoint(path.GetPosition(static_cast<float>(f)), PolylineAt(polyline, f),
                    ("fraction " + std::to_string(f)).c_str());
}

TEST(Path, ANewPathIsEmptyStraightClosedPrecision4)
{
    CPath path;
    EXPECT_EQ(path.GetNumber(), 0);
    EXPECT_EQ(path.GetKind(), PATH_KIND_STRAIGHT);
    EXPECT_TRUE(path.GetClosed());
    EXPECT_EQ(path.GetPrecision(), 4);
    EXPECT_EQ(path.GetLength(), 0.0f);
    // Without points the position is the origin at speed 100, unlike GetPoint, which gives speed 1
    // for an index out of range.
    ExpectPoint(path.GetPosition(0.5f), {0, 0, 100}, "no points");
}

TEST(Path, StraightOpenAndClosed)
{
    CPath open = MakePath({{0, 0, 100}, {100, 0, 100}}, PATH_KIND_STRAIGHT, false);
    EXPECT_EQ(open.GetInternalCount(), 2);
    EXPECT_EQ(open.GetLength(), 100.0f);
    ExpectPoint(open.GetPosition(0.25f), {25, 0, 100}, "open");

    CPath closed = MakePath({{0, 0, 100}, {100, 0, 100}}, PATH_KIND_STRAIGHT, true);
    // Closing repeats the first point at the end, so the way back counts as a leg: 100 + 100 =
    // 200. Fraction 0.75 is then 150 along, halfway back at x = 50.
    ExpectPoints(InternalPoints(closed), {{0, 0, 100}, {100, 0, 100}, {0, 0, 100}});
    EXPECT_EQ(closed.GetLength(), 200.0f);
    ExpectPoint(closed.GetPosition(0.75f), {50, 0, 100}, "closed");
}

TEST(Path, StraightPositionsInterpolatePositionAndSpeed)
{
    // The first three legs measure 50, 60 and 40. Half way is 75 along, or 25 of 60 into the
    // second leg: y is 40 + 25 = 65 and the speed 50 + 150 * 25 / 60 = 112.5.
    std::vector<PathPoint> points{{0, 0, 100}, {30, 40, 50}, {30, 100, 200}, {-10, 100, 0}};
    CPath open = MakePath(points, PATH_KIND_STRAIGHT, false);
    EXPECT_NEAR(open.GetLength(), 50 + 60 + 40, TOLERANCE);
    ExpectPoint(open.GetPosition(0.5f), {30, 65, 112.5f}, "half of 150 is 25 into the second leg");
    ExpectPositions(open, points);

    CPath closed = MakePath(points, PATH_KIND_STRAIGHT, true);
    // The walked polyline needs its closing leg spelled out, from (-10, 100) back to (0, 0).
    points.push_back(points.front());
    EXPECT_NEAR(closed.GetLength(), 150 + std::hypot(10.0, 100.0), TOLERANCE);
    ExpectPositions(closed, points);
}

TEST(Path, PositionsOutsideTheRange)
{
    CPath path = MakePath({{0, 0, 100}, {100, 0, 50}}, PATH_KIND_STRAIGHT, false);
    // Fractions outside 0 to 1 stop at the ends and do not wrap, here on an open path.
    ExpectPoint(path.GetPosition(-0.5f), {0, 0, 100}, "below 0");
    ExpectPoint(path.GetPosition(1.5f), {100, 0, 50}, "above 1");
    // Repeated points do not divide by a zero leg.
    CPath repeated = MakePath({{0, 0, 100}, {0, 0, 100}, {10, 0, 100}}, PATH_KIND_STRAIGHT, false);
    ExpectPoint(repeated.GetPosition(0.5f), {5, 0, 100}, "after a zero leg");
}

TEST(Path, SmoothOpenFollowsTheQuadraticCurves)
{
    std::vector<PathPoint> control{{0, 0, 100}, {200, 0, 50}, {200, 200, 150}, {400, 200, 100}};
    for (int precision : {1, 3, 4}) {
        SCOPED_TRACE(testing::Message() << "precision " << precision);
        CPath path = MakePath(control, PATH_KIND_SMOOTH, false, precision);
        // An open smooth path keeps its first and last control points and bends only at the inner
        // ones. At precision 3 that makes 2 + 2 * 7 = 16 points.
        std::vector<PathPoint> expected{control[0]};
        AddCorner(&expected, control[0], control[1], control[2], precision);
        AddCorner(&expected, control[1], control[2], control[3], precision);
        expected.push_back(control[3]);
        ExpectPoints(InternalPoints(path), expected);
        ExpectPositions(path, expected);
    }
}

TEST(Path, SmoothClosedGoesRoundAndRepeatsItsStart)
{
    std::vector<PathPoint> square{{0, 0, 100}, {100, 0, 100}, {100, 100, 100}, {0, 100, 100}};
    CPath path = MakePath(square, PATH_KIND_SMOOTH, true, 3);
    std::vector<PathPoint> expected;
    // The corners are taken as 1, 2, 3 and then 0, with the remainders wrapping the neighbours
    // round. The path therefore begins on the curve at control point 1 and not at control point 0.
    for (size_t i = 1; i <= 4; i++)
        AddCorner(&expected, square[i - 1], square[i % 4], square[(i + 1) % 4], 3);
    expected.push_back(expected.front());
    ExpectPoints(InternalPoints(path), expected);
    ExpectPositions(path, expected);
    // Half way round is the start turned about the centre.
    PathPoint start = path.GetPosition(0);
    // The square's centre is (50, 50), so the point opposite (x, y) is (100 - x, 100 - y).
    ExpectPoint(path.GetPosition(0.5f), {100 - start.x, 100 - start.y, 100}, "opposite");
}

TEST(Path, SmoothClosedWithPrecision0RunsThroughTheLegMiddles)
{
    CPath path = MakePath({{0, 0, 100}, {100, 0, 100}, {100, 100, 100}, {0, 100, 100}}, PATH_KIND_SMOOTH, true, 0);
    // At precision 0 each corner leaves one point, the middle of the leg before it, and the first
    // is repeated to close the ring. The four legs are equally long, so a quarter of the way is
    // exactly the second point.
    ExpectPoints(InternalPoints(path), {{50, 0, 100}, {100, 50, 100}, {50, 100, 100}, {0, 50, 100}, {50, 0, 100}});
    EXPECT_NEAR(path.GetLength(), 4 * std::hypot(50.0, 50.0), TOLERANCE);
    ExpectPoint(path.GetPosition(0.25f), {100, 50, 100}, "a quarter round");

    // A lone point is its own neighbour on both sides. The leg middle falls on it, and closing
    // repeats it.
    CPath single = MakePath({{7, 9, 100}}, PATH_KIND_SMOOTH, true, 0);
    ExpectPoints(InternalPoints(single), {{7, 9, 100}, {7, 9, 100}});
}

TEST(Path, SmoothOpenEdgeCases)
{
    // Precision 0 keeps only the ends.
    CPath flat = MakePath({{0, 0, 100}, {50, 80, 100}, {100, 0, 100}}, PATH_KIND_SMOOTH, false, 0);
    ExpectPoints(InternalPoints(flat), {{0, 0, 100}, {100, 0, 100}});

    // Two points: the straight path through them.
    CPath two = MakePath({{0, 0, 100}, {30, 40, 20}}, PATH_KIND_SMOOTH, false, 8);
    CPath straight = MakePath({{0, 0, 100}, {30, 40, 20}}, PATH_KIND_STRAIGHT, false);
    ExpectPoints(InternalPoints(two), InternalPoints(straight));
    EXPECT_EQ(two.GetLength(), straight.GetLength());

    // Legs of 4 pixels or less are not subdivided, whatever the precision.
    CPath small = MakePath({{0, 0, 100}, {4, 0, 100}, {4, 4, 100}}, PATH_KIND_SMOOTH, false, 8);
    ExpectPoints(InternalPoints(small), {{0, 0, 100}, {3.5f, 0.5f, 100}, {4, 4, 100}});
}

TEST(Path, SettersClampAndRecompute)
{
    CPath path = MakePath({{0, 0, 100}, {100, 0, 100}, {100, 100, 100}}, PATH_KIND_STRAIGHT, false);
    EXPECT_EQ(path.GetInternalCount(), 3);
    // Precision is held to 0 to 8, whichever side it is exceeded on.
    path.SetPrecision(12);
    EXPECT_EQ(path.GetPrecision(), 8);
    path.SetPrecision(-1);
    EXPECT_EQ(path.GetPrecision(), 0);
    path.SetKind(5);
    EXPECT_EQ(path.GetKind(), PATH_KIND_STRAIGHT);
    path.SetKind(-1);
    EXPECT_EQ(path.GetKind(), PATH_KIND_STRAIGHT);
    path.SetKind(PATH_KIND_SMOOTH);
    path.SetPrecision(2);
    // Two ends, plus 2^2 - 1 = 3 points for the single inner corner.
    EXPECT_EQ(path.GetInternalCount(), 2 + 3) << "recomputed at once";
    path.SetClosed(true);
    // Closing makes corners of all three points: 3 * 3, plus the repeated start, is 10.
    EXPECT_GT(path.GetInternalCount(), 5);
}

TEST(Path, PointEdits)
{
    CPath path = MakePath({{0, 0, 100}, {10, 0, 100}}, PATH_KIND_STRAIGHT, false);
    path.InsertPoint(2, 20, 0, 100);  // at the count: appends
    path.InsertPoint(4, 99, 99, 100); // beyond: nothing
    path.InsertPoint(-1, 99, 99, 100);
    // Inserting at 0 moves the others up. The x values are now -10, 0, 10, 20 and the length is
    // 30, as the two calls out of range changed nothing.
    path.InsertPoint(0, -10, 0, 100);
    EXPECT_EQ(path.GetNumber(), 4);
    EXPECT_EQ(path.GetPoint(0).x, -10);
    EXPECT_EQ(path.GetPoint(3).x, 20);
    EXPECT_EQ(path.GetLength(), 30.0f);

    // Moving the last point from 20 to 40 makes the length 50. Index 4 is one past the end, and
    // the next call does nothing.
    path.ChangePoint(3, 40, 0, 50);
    path.ChangePoint(4, 99, 99, 99);
    EXPECT_EQ(path.GetPoint(3).x, 40);
    EXPECT_EQ(path.GetLength(), 50.0f);
    path.DeletePoint(0);
    // One point is already gone, so index 3 is now past the end and nothing is deleted. What is
    // left is 0, 10, 40, with a length of 40.
    path.DeletePoint(3);
    EXPECT_EQ(path.GetNumber(), 3);
    EXPECT_EQ(path.GetPoint(0).x, 0);
    EXPECT_EQ(path.GetLength(), 40.0f);

    PathPoint outside = path.GetPoint(3);
    EXPECT_EQ(outside.x, 0);
    EXPECT_EQ(outside.y, 0);
    EXPECT_EQ(outside.speed, 1);
    // The index of the new point is returned: three were there, so it is 3.
    EXPECT_EQ(path.AddPoint(1, 2, 3), 3);

    path.Clear();
    EXPECT_EQ(path.GetNumber(), 0);
    EXPECT_EQ(path.GetInternalCount(), 0);
    EXPECT_EQ(path.GetLength(), 0.0f);
}

TEST(Path, ReverseShiftAppendAssign)
{
    CPath one = MakePath({{5, 5, 100}}, PATH_KIND_STRAIGHT, false);
    one.Reverse();
    EXPECT_EQ(one.GetPoint(0).x, 5);

    // Three different speeds mark the points, to show that a speed travels with its point when the
    // order is turned round.
    CPath path = MakePath({{0, 0, 100}, {10, 0, 50}, {10, 10, 25}}, PATH_KIND_STRAIGHT, false);
    path.Reverse();
    EXPECT_EQ(path.GetPoint(0).speed, 25);
    EXPECT_EQ(path.GetPoint(2).speed, 100);
    ExpectPoint(path.GetPosition(0), {10, 10, 25}, "reversed start");

    path.Shift(5, -5);
    ExpectPoint(path.GetPosition(1), {5, -5, 100}, "shifted end");

    // The source grows while it is being read, so the number of points to copy has to be settled
    // beforehand. The result is 6 points and not an endless append. Point 3 is a copy of point 0,
    // at x 10 + 5 = 15.
    path.Append(&path);
    EXPECT_EQ(path.GetNumber(), 6) << "appending itself doubles the points";
    EXPECT_EQ(path.GetPoint(3).x, 15);
    // Neither a null path nor an empty one adds a point.
    path.Append(nullptr);
    CPath empty;
    path.Append(&empty);
    EXPECT_EQ(path.GetNumber(), 6);

    CPath copy;
    copy.Assign(path);
    EXPECT_EQ(copy.GetNumber(), 6);
    // A new path is closed, so an open copy shows that the settings are taken over along with the
    // points.
    EXPECT_FALSE(copy.GetClosed());
    EXPECT_EQ(copy.GetLength(), path.GetLength());
}

TEST(Path, TransformsTurnAboutTheCentreOfThePoints)
{
    float cx = -1, cy = -1;
    CPath path = MakePath({{20, 10, 100}, {40, 30, 100}}, PATH_KIND_STRAIGHT, false);
    path.GetCentre(&cx, &cy);
    EXPECT_EQ(cx, 30);
    EXPECT_EQ(cy, 20);
    CPath far = MakePath({{2e8f, 3e8f, 100}, {4e8f, 5e8f, 100}}, PATH_KIND_STRAIGHT, false);
    far.GetCentre(&cx, &cy);
    EXPECT_EQ(cx, 3e8f);
    EXPECT_EQ(cy, 4e8f);
    CPath none;
    none.GetCentre(&cx, &cy);
    EXPECT_EQ(cx, 0);
    EXPECT_EQ(cy, 0);

    // Mirroring turns x about the centre at 30, so 20 becomes 40 and y stays. Flipping then does
    // the same to y about 20, and 10 becomes 30.
    path.Mirror();
    EXPECT_EQ(path.GetPoint(0).x, 40);
    EXPECT_EQ(path.GetPoint(0).y, 10);
    path.Flip();
    EXPECT_EQ(path.GetPoint(0).y, 30);
    EXPECT_EQ(path.GetPoint(1).y, 10);

    // (20, 10)-(40, 10) turned 90 degrees counter-clockwise on the screen
    // about (30, 10) stands upright, its first point below.
    CPath bar = MakePath({{20, 10, 100}, {40, 10, 100}}, PATH_KIND_STRAIGHT, false);
    bar.Rotate(90);
    EXPECT_NEAR(bar.GetPoint(0).x, 30, TOLERANCE);
    EXPECT_NEAR(bar.GetPoint(0).y, 20, TOLERANCE);
    EXPECT_NEAR(bar.GetPoint(1).y, 0, TOLERANCE);

    // The factors are for x and y separately and apply to the distance from the centre (30, 10).
    // Ten below becomes thirty below, y = 40, and ten above becomes y = -20, so the length is 60.
    bar.Rescale(1, 3);
    EXPECT_NEAR(bar.GetPoint(0).y, 40, TOLERANCE);
    EXPECT_NEAR(bar.GetPoint(1).y, -20, TOLERANCE);
    EXPECT_NEAR(bar.GetLength(), 60, TOLERANCE);
}

TEST(Path, DrawStrip)
{
    std::vector<PathPoint> points;
    CPath tiny = MakePath({{0, 0, 100}, {2, 0, 100}}, PATH_KIND_STRAIGHT, false);
    tiny.ComputeDrawStrip(0, 0, true, 1000, &points);
    EXPECT_TRUE(points.empty()) << "a length of 2 draws nothing";

    // Length 10: k = round(2.5) = 2, three points.
    CPath path = MakePath({{5, 5, 100}, {15, 5, 100}}, PATH_KIND_STRAIGHT, false);
    // With false the path is moved so that its start (5, 5) falls on the given place. With true,
    // below, the place is simply added to the points: the middle (10, 5) becomes (110, 205).
    path.ComputeDrawStrip(100, 200, false, 1000, &points);
    ASSERT_EQ(points.size(), 3u);
    ExpectPoint(points[0], {100, 200, 100}, "the start lands on (x, y)");
    ExpectPoint(points[2], {110, 200, 100}, "end");
    path.ComputeDrawStrip(100, 200, true, 1000, &points);
    ExpectPoint(points[1], {110, 205, 100}, "moved by (x, y)");

    CPath longer = MakePath({{0, 0, 100}, {1000, 0, 100}}, PATH_KIND_STRAIGHT, false);
    // The points lie 4 apart, and 1000 / 4 would ask for 251 of them. The limit cuts the strip off
    // instead of spreading ten points over the whole path, so the last is at 9 * 4 = 36. Exactly
    // ten also means that the three left from the call before were dropped.
    longer.ComputeDrawStrip(0, 0, true, 10, &points);
    ASSERT_EQ(points.size(), 10u) << "capped by the drawing layer's limit";
    EXPECT_NEAR(points[9].x, 36, TOLERANCE);
}

} // namespace
