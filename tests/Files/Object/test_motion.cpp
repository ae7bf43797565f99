#include "Files/Object/Instance_Class.h"
#include "Files/Path/Path_Class.h"
#include "Files/Path/Path_Main.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <vector>

namespace {

constexpr float TOLERANCE = 1e-4f;

TEST(Motion, DirectionAndSpeedFromTheSpeeds)
{
    struct Case
    {
        float h, v, direction, speed;
    } cases[] = {
        {0, 3, 270, 3},         {3, 0, 0, 3},           {0, -2, 90, 2},
        {-4, 0, 180, 4},        {0, 0, 0, 0},           {-1, 1, 225, std::sqrt(2.0f)},
        {3, -4, 53.130102f, 5}, {3, 4, 306.869898f, 5},
    };
    for (const Case& c : cases) {
        CInstance instance;
        instance.hSpeed = c.h;
        instance.vSpeed = c.v;
        instance.bboxDirty = false;
        instance.UpdateDirectionSpeed();
        EXPECT_NEAR(instance.GetDirection(), c.direction, TOLERANCE) << c.h << "," << c.v;
        EXPECT_NEAR(instance.GetSpeed(), c.speed, TOLERANCE) << c.h << "," << c.v;
        EXPECT_TRUE(instance.bboxDirty);
    }
}

TEST(Motion, SpeedsFromDirectionAndSpeed)
{
    struct Case
    {
        float direction, speed, h, v;
    } cases[] = {
        {0, 3, 3, 0},
        {90, 2, 0, -2},
        {180, 3, -3, 0},
        {270, 1, 0, 1},
        {45, std::sqrt(2.0f), 1, -1},
        {30, 2, std::sqrt(3.0f), -1},
    };
    for (const Case& c : cases) {
        CInstance instance;
        instance.SetSpeed(c.speed);
        instance.SetDirection(c.direction);
        EXPECT_NEAR(instance.hSpeed, c.h, TOLERANCE) << c.direction;
        EXPECT_NEAR(instance.vSpeed, c.v, TOLERANCE) << c.direction;
    }
    // The axes come out exact, not as the sine of a single-precision pi.
    CInstance up;
    up.SetSpeed(5);
    up.SetDirection(90);
    EXPECT_EQ(up.hSpeed, 0.0f);
    EXPECT_EQ(up.vSpeed, -5.0f);
}

TEST(Motion, NearlyWholeDirectionsSnap)
{
    // A motion 0.00005 degrees below the x axis: 359.99995 snaps to 360,
    // which is 0.
    CInstance instance;
    instance.hSpeed = 1.0f;
    instance.vSpeed = static_cast<float>(std::tan(0.00005 * std::numbers::pi / 180.0));
    instance.UpdateDirectionSpeed();
    EXPECT_EQ(instance.GetDirection(), 0.0f);
    EXPECT_EQ(instance.GetSpeed(), 1.0f);

    // Set directly, the same value is kept.
    instance.SetDirection(359.99995f);
    EXPECT_EQ(instance.GetDirection(), 359.99995f);
}

TEST(Motion, SetDirectionWrapsInto0To360)
{
    struct Case
    {
        float in, out;
    } cases[] = {{-90, 270}, {725, 5}, {360, 0}, {-360, 0}, {-720.5f, 359.5f}, {0, 0}};
    for (const Case& c : cases) {
        CInstance instance;
        instance.SetSpeed(1);
        instance.SetDirection(c.in);
        EXPECT_EQ(instance.GetDirection(), c.out) << c.in;
        EXPECT_FALSE(std::signbit(instance.GetDirection())) << c.in;
    }
    // Values too large for 360 to change them still end inside the range.
    for (float huge : {1e20f, -1e30f, 3.0e38f}) {
        CInstance instance;
        instance.SetDirection(huge);
        EXPECT_GE(instance.GetDirection(), 0.0f) << huge;
        EXPECT_LT(instance.GetDirection(), 360.0f) << huge;
    }
}

TEST(Motion, SettersRecomputeOnlyOnChange)
{
    CInstance instance;
    instance.SetDirection(90);
    instance.SetSpeed(2);
    EXPECT_NEAR(instance.vSpeed, -2, TOLERANCE);

    instance.hSpeed = 7; // behind the setters' back
    instance.SetSpeed(2);
    EXPECT_EQ(instance.hSpeed, 7) << "an unchanged speed recomputes nothing";
    instance.SetDirection(90);
    EXPECT_EQ(instance.hSpeed, 0) << "the direction setter always recomputes";

    instance.SetHSpeed(3);
    instance.SetVSpeed(-4);
    EXPECT_NEAR(instance.GetDirection(), 53.130102f, TOLERANCE);
    EXPECT_NEAR(instance.GetSpeed(), 5, TOLERANCE);
}

TEST(Motion, AddMotion)
{
    CInstance instance;
    instance.SetHSpeed(3);
    instance.AddMotion(90, 4);
    EXPECT_NEAR(instance.hSpeed, 3, TOLERANCE);
    EXPECT_NEAR(instance.vSpeed, -4, TOLERANCE);
    EXPECT_NEAR(instance.GetSpeed(), 5, TOLERANCE);
    instance.AddMotion(270, 4);
    EXPECT_NEAR(instance.GetDirection(), 0, TOLERANCE);
    EXPECT_NEAR(instance.GetSpeed(), 3, TOLERANCE);
}

TEST(Motion, Friction)
{
    struct Case
    {
        float speed, friction, after;
    } cases[] = {
        {0.3f, 0.5f, 0},                                                                  // would change sign: stops
        {3, 1, 2},       {-3, 1, -2}, {-0.3f, 0.5f, 0}, {0, 1, 0}, {3, 0, 3}, {3, -1, 4}, // negative friction speeds up
    };
    for (const Case& c : cases) {
        CInstance instance;
        instance.SetDirection(0);
        instance.SetSpeed(c.speed);
        instance.friction = c.friction;
        instance.ApplyFrictionGravity();
        EXPECT_NEAR(instance.GetSpeed(), c.after, TOLERANCE) << c.speed << " - " << c.friction;
        EXPECT_NEAR(instance.hSpeed, c.after, TOLERANCE);
        EXPECT_NEAR(instance.vSpeed, 0, TOLERANCE);
    }
}

TEST(Motion, FrictionThenGravity)
{
    CInstance instance;
    instance.SetDirection(0);
    instance.SetSpeed(2);
    instance.friction = 0.5f;
    instance.gravity = 1;
    instance.gravityDirection = 270;
    instance.ApplyFrictionGravity();
    EXPECT_NEAR(instance.hSpeed, 1.5f, TOLERANCE);
    EXPECT_NEAR(instance.vSpeed, 1.0f, TOLERANCE);
    EXPECT_NEAR(instance.GetSpeed(), std::sqrt(3.25f), TOLERANCE);
    EXPECT_NEAR(instance.GetDirection(), 360 - std::atan2(1.0, 1.5) * 180 / std::numbers::pi, TOLERANCE);

    // Falling from rest: gravity accumulates step after step.
    CInstance falling;
    falling.gravity = 0.5f;
    for (int step = 0; step < 4; step++)
        falling.StepMovement();
    EXPECT_NEAR(falling.vSpeed, 2.0f, TOLERANCE);
    EXPECT_NEAR(falling.y, 0.5f + 1.0f + 1.5f + 2.0f, TOLERANCE);
    EXPECT_NEAR(falling.GetDirection(), 270, TOLERANCE);
}

// Paths for the following tests, made through the path table.
class PathFollowing : public testing::Test
{
protected:
    void TearDown() override { Path_FreeAll(); }

    // An open straight path through the points.
    int32_t MakePath(std::vector<PathPoint> points)
    {
        int32_t index = Path_Add();
        CPath* path = Path_Get(index);
        path->SetClosed(false);
        for (const PathPoint& point : points)
            path->AddPoint(point.x, point.y, point.speed);
        return index;
    }

    // Steps an instance until AdvancePath reports an end (at most `limit`).
    static int StepsToEnd(CInstance& instance, int limit)
    {
        for (int step = 1; step <= limit; step++)
            if (instance.StepMovement())
                return step;
        return -1;
    }
};

TEST_F(PathFollowing, StartingAPath)
{
    int32_t line = MakePath({{10, 20, 100}, {110, 20, 100}});
    int32_t empty = Path_Add();
    int32_t dot = MakePath({{5, 5, 100}});

    CInstance absolute;
    absolute.StartPath(line, 4, 1, 0, false, 0);
    EXPECT_EQ(absolute.pathIndex, line);
    EXPECT_EQ(absolute.x, 10);
    EXPECT_EQ(absolute.y, 20);
    EXPECT_EQ(absolute.pathStartX, 10);
    EXPECT_EQ(absolute.pathPosition, 0);

    CInstance backwards;
    backwards.StartPath(line, -4, 1, 0, false, 0);
    EXPECT_EQ(backwards.x, 110) << "a negative speed starts at the end";
    EXPECT_EQ(backwards.pathPosition, 1);
    EXPECT_EQ(backwards.pathPositionPrevious, 1);
    EXPECT_EQ(backwards.pathStartX, 10);

    CInstance relative;
    relative.SetPosition(300, 400);
    relative.StartPath(line, 4, 1, 0, true, 0);
    EXPECT_EQ(relative.x, 300);
    EXPECT_EQ(relative.pathStartX, 300);
    EXPECT_EQ(relative.pathStartY, 400);

    struct Refused
    {
        int32_t path;
        float scale;
        int32_t index;
    } refused[] = {{line, -1, -1}, {empty, 1, -1}, {dot, 1, -1}, {99, 1, -1}, {-5, 1, -5}};
    for (const Refused& r : refused) {
        CInstance instance;
        instance.StartPath(r.path, 4, r.scale, 0, true, 0);
        EXPECT_EQ(instance.pathIndex, r.index) << r.path;
        EXPECT_FALSE(instance.AdvancePath());
    }
}

TEST_F(PathFollowing, EachStepPlacesTheInstanceOnThePath)
{
    int32_t line = MakePath({{0, 0, 100}, {0, 100, 100}});
    CInstance instance;
    instance.StartPath(line, 10, 1, 0, false, 0);
    EXPECT_FALSE(instance.StepMovement());
    EXPECT_NEAR(instance.pathPosition, 0.1f, TOLERANCE);
    EXPECT_NEAR(instance.y, 10, TOLERANCE);
    // The speeds end at 0, the direction points along the movement.
    EXPECT_EQ(instance.hSpeed, 0);
    EXPECT_EQ(instance.vSpeed, 0);
    EXPECT_EQ(instance.GetSpeed(), 0);
    EXPECT_NEAR(instance.GetDirection(), 270, TOLERANCE);
    EXPECT_TRUE(instance.bboxDirty);
}

TEST_F(PathFollowing, ScaleOrientationAndPointSpeeds)
{
    // Scaled twice and turned 90 degrees, 10 pixels a step: the path runs
    // up the screen from where the instance stood.
    int32_t line = MakePath({{0, 0, 100}, {100, 0, 100}});
    CInstance turned;
    turned.SetPosition(50, 50);
    turned.StartPath(line, 10, 2, 90, true, 0);
    turned.StepMovement();
    EXPECT_NEAR(turned.pathPosition, 0.05f, TOLERANCE);
    EXPECT_NEAR(turned.x, 50, TOLERANCE);
    EXPECT_NEAR(turned.y, 40, TOLERANCE);
    EXPECT_NEAR(turned.GetDirection(), 90, TOLERANCE);

    // A point speed of 50 halves the step there.
    int32_t slow = MakePath({{0, 0, 50}, {100, 0, 50}});
    CInstance instance;
    instance.StartPath(slow, 10, 1, 0, false, 0);
    instance.StepMovement();
    EXPECT_NEAR(instance.x, 5, TOLERANCE);
}

TEST_F(PathFollowing, EndActions)
{
    // 100 pixels at 30 a step: the fourth step reaches 1.2.
    int32_t line = MakePath({{0, 0, 100}, {100, 0, 100}});
    struct Case
    {
        int32_t action;
        float position, speed, x;
    } cases[] = {
        {0, 1.0f, 30, 100}, // stop at the end
        {1, 0.2f, 30, 20},  // restart from the start
        {2, 0.2f, 30, 120}, // continue from the end point
        {3, 0.8f, -30, 80}, // reverse
        {7, 1.0f, 30, 100}, // any other value stops
        {-1, 1.0f, 30, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "end action " << c.action);
        CInstance instance;
        instance.StartPath(line, 30, 1, 0, false, c.action);
        EXPECT_EQ(StepsToEnd(instance, 10), 4);
        EXPECT_NEAR(instance.pathPosition, c.position, TOLERANCE);
        EXPECT_EQ(instance.pathSpeed, c.speed);
        EXPECT_NEAR(instance.x, c.x, TOLERANCE);
        bool stops = c.action == 0 || c.action > 3 || c.action < 0;
        EXPECT_EQ(instance.pathIndex, stops ? -1 : line);
    }

    // Continuing moves on by a whole path each time round.
    CInstance continuing;
    continuing.StartPath(line, 30, 1, 0, false, 2);
    StepsToEnd(continuing, 10);
    EXPECT_EQ(StepsToEnd(continuing, 10), 3);
    EXPECT_NEAR(continuing.x, 210, TOLERANCE);
}

TEST_F(PathFollowing, BackwardsToTheStart)
{
    int32_t line = MakePath({{0, 0, 100}, {100, 0, 100}});
    // Stop: the position becomes 1 even when the start was reached.
    CInstance stopping;
    stopping.StartPath(line, -30, 1, 0, false, 0);
    EXPECT_EQ(StepsToEnd(stopping, 10), 4);
    EXPECT_EQ(stopping.pathPosition, 1.0f);
    EXPECT_EQ(stopping.pathIndex, -1);

    // Reverse landing exactly on the start turns round.
    CInstance reversing;
    reversing.StartPath(line, -25, 1, 0, false, 3);
    EXPECT_EQ(StepsToEnd(reversing, 10), 4);
    EXPECT_EQ(reversing.pathPosition, 0.0f);
    EXPECT_EQ(reversing.pathSpeed, 25.0f);
    reversing.StepMovement();
    EXPECT_NEAR(reversing.x, 25, TOLERANCE);

    // Continue backwards moves the path back by its length.
    CInstance continuing;
    continuing.StartPath(line, -30, 1, 0, false, 2);
    EXPECT_EQ(StepsToEnd(continuing, 10), 4);
    EXPECT_NEAR(continuing.pathPosition, 0.8f, TOLERANCE);
    EXPECT_NEAR(continuing.x, -20, TOLERANCE);
}

TEST_F(PathFollowing, AStandingFollowerStaysPut)
{
    // Path speed 0 at the start: no end is reported and, whatever the end
    // action, the instance does not move.
    int32_t line = MakePath({{0, 0, 100}, {100, 0, 100}});
    for (int32_t action = 0; action <= 3; action++) {
        CInstance instance;
        instance.StartPath(line, 0, 1, 0, false, action);
        for (int step = 0; step < 4; step++) {
            EXPECT_FALSE(instance.StepMovement()) << action;
            EXPECT_NEAR(instance.x, 0, TOLERANCE) << action << " step " << step;
        }
    }
}

// The motion formulas as they stand without any remembered trigonometry:
// the reference the instance's motion must match bit for bit.
namespace reference {

constexpr double PI = 3.1415927410125732;

struct Motion
{
    float h = 0, v = 0, direction = 0, speed = 0, friction = 0, gravity = 0, gravityDirection = 270;
};

double Snap(double value)
{
    double whole = std::nearbyint(value);
    return std::fabs(value - whole) < static_cast<double>(0.0001f) ? whole : value;
}

void DirectionSpeed(Motion& m)
{
    double h = m.h, v = m.v, degrees = 0.0;
    if (h != 0.0) {
        double a = std::atan2(v, h) * 180.0 / PI;
        degrees = a <= 0.0 ? -a : 360.0 - a;
    } else if (v > 0.0) {
        degrees = 270.0;
    } else if (v < 0.0) {
        degrees = 90.0;
    }
    m.direction = static_cast<float>(std::fmod(Snap(degrees), 360.0));
    m.speed = static_cast<float>(Snap(std::sqrt(h * h + v * v)));
}

void HVSpeed(Motion& m)
{
    double radians = m.direction * PI / 180.0;
    m.h = static_cast<float>(Snap(m.speed * std::cos(radians)));
    m.v = static_cast<float>(Snap(-m.speed * std::sin(radians)));
}

void SetDirection(Motion& m, float degrees)
{
    double value = std::fmod(static_cast<double>(degrees), 360.0);
    if (value < 0.0)
        value += 360.0;
    auto stored = static_cast<float>(value);
    if (stored >= 360.0f || stored == 0.0f)
        stored = 0.0f;
    m.direction = stored;
    HVSpeed(m);
}

void AddMotion(Motion& m, float degrees, float amount)
{
    double radians = degrees * PI / 180.0;
    m.h = static_cast<float>(m.h + std::cos(radians) * amount);
    m.v = static_cast<float>(m.v - std::sin(radians) * amount);
    DirectionSpeed(m);
}

void FrictionGravity(Motion& m)
{
    if (m.friction != 0.0f) {
        float slowed = m.speed > 0.0f ? m.speed - m.friction : m.speed + m.friction;
        if ((m.speed > 0.0f && slowed < 0.0f) || (m.speed < 0.0f && slowed > 0.0f)) {
            m.speed = 0.0f;
            HVSpeed(m);
        } else if (m.speed != 0.0f && slowed != m.speed) {
            m.speed = slowed;
            HVSpeed(m);
        }
    }
    if (m.gravity != 0.0f)
        AddMotion(m, m.gravityDirection, m.gravity);
}

} // namespace reference

uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Sequences of motion changes, each applied to an instance and to the
// reference, which must agree to the last bit after every change (the
// instance remembers the trigonometry of repeated angles and speeds).
TEST(Motion, SequencesMatchTheFormulasBitForBit)
{
    enum Kind
    {
        GRAVITY_STEPS, // friction and gravity, `count` steps
        ADD,           // motion_add (a, b)
        SET_H,
        SET_V,
        SET_DIRECTION,
        SET_SPEED,
        WRITE_SPEEDS, // hspeed and vspeed written behind the setters' back, then direction and speed from them
        POKE_SPEEDS,  // hspeed and vspeed written behind the setters' back, and nothing else
    };
    struct Change
    {
        Kind kind;
        float a = 0, b = 0;
        int count = 1;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::vector<std::vector<Change>> sequences = {
        // Falling and bouncing: the same gravity angle step after step.
        {{SET_H, 3.3f}, {GRAVITY_STEPS, 0.1667f, 0, 60}, {SET_V, -4.0f}, {GRAVITY_STEPS, 0.1667f, 0, 60}},
        // Gravity in other directions, changing between steps.
        {{SET_SPEED, 2}, {GRAVITY_STEPS, 0.5f, 45, 10}, {GRAVITY_STEPS, 0.5f, 300, 10}, {GRAVITY_STEPS, 0.5f, 45, 10}},
        // Friction down to a stop, then on again.
        {{SET_DIRECTION, 33}, {SET_SPEED, 5}, {GRAVITY_STEPS, 0, 0, 20}, {SET_SPEED, -2}, {GRAVITY_STEPS, 0, 0, 5}},
        // The same angle added and set again and again.
        {{ADD, 90, 1}, {ADD, 90, 1}, {SET_DIRECTION, 90}, {SET_DIRECTION, 90}, {ADD, 90, -2}, {SET_SPEED, 3}},
        // Speeds written behind the setters' back between recomputations.
        {{SET_H, 1}, {WRITE_SPEEDS, 1, 0}, {WRITE_SPEEDS, 1, 0}, {WRITE_SPEEDS, 0, 1}, {SET_DIRECTION, 180}},
        // Written behind their back and left so: direction and speed still
        // follow the speeds of the last change through the setters.
        {{SET_H, 2}, {POKE_SPEEDS, 5, 5}, {SET_DIRECTION, 0}, {SET_V, 3}, {POKE_SPEEDS, -1, 0}, {SET_SPEED, 4}},
        {{SET_V, -3}, {GRAVITY_STEPS, 0.25f, 0, 3}, {POKE_SPEEDS, 0, 0}, {GRAVITY_STEPS, 0, 0, 2}, {ADD, 0, 1}},
        // Zeros of both signs, tiny, huge and not-a-number values.
        {{WRITE_SPEEDS, -0.0f, 0.0f},
         {WRITE_SPEEDS, 0.0f, -0.0f},
         {WRITE_SPEEDS, 1e-30f, -1e-30f},
         {ADD, 1e30f, 1e30f},
         {SET_DIRECTION, nan},
         {WRITE_SPEEDS, nan, 1},
         {WRITE_SPEEDS, 1, nan},
         {SET_SPEED, 1}},
    };
    // Direction and speed are read after every change, then only at the end
    // of the sequence, so that the changes between wait for no reading.
    for (bool readEach : {true, false})
        for (size_t s = 0; s < sequences.size(); s++) {
            CInstance instance;
            reference::Motion expected;
            int step = 0;
            for (const Change& change : sequences[s]) {
                for (int n = 0; n < change.count; n++, step++) {
                    switch (change.kind) {
                    case GRAVITY_STEPS:
                        instance.friction = expected.friction = change.a == 0.0f ? 0.25f : 0.0f;
                        instance.gravity = expected.gravity = change.a;
                        instance.gravityDirection = expected.gravityDirection = change.b == 0.0f ? 270.0f : change.b;
                        instance.ApplyFrictionGravity();
                        reference::FrictionGravity(expected);
                        break;
                    case ADD:
                        instance.AddMotion(change.a, change.b);
                        reference::AddMotion(expected, change.a, change.b);
                        break;
                    case SET_H:
                        instance.SetHSpeed(change.a);
                        if (change.a != expected.h) {
                            expected.h = change.a;
                            reference::DirectionSpeed(expected);
                        }
                        break;
                    case SET_V:
                        instance.SetVSpeed(change.a);
                        if (change.a != expected.v) {
                            expected.v = change.a;
                            reference::DirectionSpeed(expected);
                        }
                        break;
                    case SET_DIRECTION:
                        instance.SetDirection(change.a);
                        reference::SetDirection(expected, change.a);
                        break;
                    case SET_SPEED:
                        instance.SetSpeed(change.a);
                        if (change.a != expected.speed) {
                            expected.speed = change.a;
                            reference::HVSpeed(expected);
                        }
                        break;
                    case WRITE_SPEEDS:
                        instance.hSpeed = expected.h = change.a;
                        instance.vSpeed = expected.v = change.b;
                        instance.UpdateDirectionSpeed();
                        reference::DirectionSpeed(expected);
                        break;
                    case POKE_SPEEDS:
                        instance.hSpeed = expected.h = change.a;
                        instance.vSpeed = expected.v = change.b;
                        break;
                    }
                    ASSERT_EQ(Bits(instance.hSpeed), Bits(expected.h)) << "sequence " << s << ", change " << step;
                    ASSERT_EQ(Bits(instance.vSpeed), Bits(expected.v)) << "sequence " << s << ", change " << step;
                    if (readEach || (n + 1 == change.count && &change == &sequences[s].back())) {
                        ASSERT_EQ(Bits(instance.GetDirection()), Bits(expected.direction))
                            << "sequence " << s << ", change " << step << (readEach ? "" : ", read at the end");
                        ASSERT_EQ(Bits(instance.GetSpeed()), Bits(expected.speed))
                            << "sequence " << s << ", change " << step << (readEach ? "" : ", read at the end");
                    }
                }
            }
        }
}

} // namespace
