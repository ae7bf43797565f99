// Box2D ends the process when an assertion fails. Each case runs the
// library itself in a child process (a death test) and the engine's check
// must give the same verdict; then the engine's own calls must report the
// failed condition and carry on.
#include "Files/Object/Instance_Class.h"
#include "Files/Physics/Physics_Assert.h"
#include "Files/Physics/Physics_Fixture.h"
#include "Files/Physics/Physics_Object.h"
#include "Files/Physics/Physics_World.h"

#include "TestSupport.h"

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

namespace {

using Points = std::vector<b2Vec2>;

// Runs only in the child process of a death test and never returns. An assertion in Set ends the
// child abnormally.
void LibraryPolygons(const std::vector<Points>& sets)
{
    for (const Points& points : sets) {
        b2PolygonShape shape;
        shape.Set(points.data(), static_cast<int32_t>(points.size()));
    }
    // Exit code 0 tells the parent that the library took every set. It also makes EXPECT_DEATH
    // fail when the library accepts a set that the check refused.
    std::exit(0);
}

TEST(PhysicsChecksDeathTest, PolygonVerdictsMatchTheLibrary)
{
    std::vector<Points> cases = {
        {{0, 0}, {1, 0}, {1, 1}, {0, 1}},
        {{0, 0}, {1, 0}, {2, 0}},                       // collinear
        {{0, 0}, {0.001f, 0}, {0, 0.001f}},             // welded into one point
        {{0, 0}, {0.003f, 0}, {0, 0.003f}},             // small but whole
        {{0, 0}, {1, 0}},                               // too few
        {{0, 0}, {1, 0}, {0.5f, 1e-7f}},                // a sliver
        {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5f, 0.5f}}, // a point inside the hull
    };
    Points nine;
    // Nine distinct points on a circle, which span 4.8 radians and so don't meet again. Their
    // shape is convex, and only Box2D's limit of eight vertices rules it out.
    for (int i = 0; i < 9; i++)
        nine.push_back(b2Vec2(std::cos(0.6f * static_cast<float>(i)), std::sin(0.6f * static_cast<float>(i))));
    cases.push_back(nine);
    // Points on a coarse grid near the welding distance meet every rule.
    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> coordinate(0, 3);
    std::uniform_int_distribution<int> count(3, 8);
    // The points lie on a grid from 0 to 0.006. Box2D welds points closer than 0.0025, so
    // neighbours 0.002 apart merge while those 0.004 apart stay separate, and many sets lose
    // vertices or end up on one line.
    for (int round = 0; round < 24; round++) {
        Points points;
        for (int i = count(random); i > 0; i--)
            points.push_back(b2Vec2(0.002f * static_cast<float>(coordinate(random)),
                                    0.002f * static_cast<float>(coordinate(random))));
        cases.push_back(points);
    }

    // Every set the check accepts goes through the library in one child;
    // every set it refuses must end a child of its own.
    std::vector<Points> accepted;
    int refused = 0;
    for (const Points& points : cases) {
        const char* problem = Physics_PolygonProblem(points.data(), static_cast<int32_t>(points.size()));
        if (problem == nullptr) {
            accepted.push_back(points);
            continue;
        }
        refused++;
        // Each refused set needs its own child, because the first assertion ends the process and
        // would hide the verdict on any set after it.
        EXPECT_DEATH(LibraryPolygons({points}), "") << "the library refuses it too: " << problem;
    }
    EXPECT_EXIT(LibraryPolygons(accepted), testing::ExitedWithCode(0), "") << "the library takes the others";
    // Five of the fixed sets break a rule: the collinear, welded, two-point, sliver and nine-point
    // ones. The other three are good. Both bounds therefore hold whatever the random sets bring,
    // and a check that gave every set the same verdict would fail.
    EXPECT_GE(refused, 5);
    EXPECT_GE(accepted.size(), 3u);
}

// The mass of a dynamic body with one fixture of the shape.
void LibraryMass(const b2Shape* shape)
{
    b2World world(b2Vec2(0.0f, 10.0f));
    b2BodyDef def;
    def.type = b2_dynamicBody;
    // Attaching a fixture with a density makes Box2D compute the body's mass at once, and that is
    // where its assertions on area and inertia are.
    world.CreateBody(&def)->CreateFixture(shape, 1.0f);
    std::exit(0);
}

TEST(PhysicsChecksDeathTest, MassVerdictsMatchTheLibrary)
{
    test::RunErrorCapture errors;
    b2PolygonShape flat;
    flat.SetAsBox(0.0f, 0.0f);
    // The circle's inertia about the origin is its mass times (r x r / 2 + distance squared), here
    // 5e-7 + 1e6. Single precision drops the small term, so nothing is left once the mass is moved
    // to its centre. At distance 1 the sum 1 + 5e-7 still keeps it.
    b2CircleShape far;
    far.m_radius = 0.001f;
    far.m_p.Set(1000.0f, 0.0f);
    b2CircleShape near;
    near.m_radius = 0.001f;
    near.m_p.Set(1.0f, 0.0f);
    const b2Shape* refused[] = {&flat, &far};
    for (const b2Shape* shape : refused) {
        // No body exists yet, so the type and the shape to be added are passed in and the check
        // works out the mass that would result. A refusal is also reported as an error, which the
        // capture above collects.
        EXPECT_FALSE(Physics_RequireMassReset(nullptr, b2_dynamicBody, {.addedShape = shape, .addedDensity = 1.0f}));
        EXPECT_DEATH(LibraryMass(shape), "");
    }
    EXPECT_TRUE(Physics_RequireMassReset(nullptr, b2_dynamicBody, {.addedShape = &near, .addedDensity = 1.0f}));
    EXPECT_EXIT(LibraryMass(&near), testing::ExitedWithCode(0), "");
    EXPECT_TRUE(Physics_RequireMassReset(nullptr, b2_staticBody, {.addedShape = &flat, .addedDensity = 1.0f}))
        << "only dynamic bodies have mass";
}

TEST(PhysicsChecksDeathTest, RemovingTheFixtureThatCarriedTheMassIsChecked)
{
    // A large box and a tiny circle far out: without the box, the circle's
    // inertia about its own centre vanishes in single precision.
    test::RunErrorCapture errors;
    CPhysicsWorld world(1.0f, 30);
    CInstance instance;
    CPhysicsFixture box;
    box.SetBoxShape(1.0f, 1.0f);
    box.density = 1.0f;
    ASSERT_EQ(world.BindFixture(box, &instance, 0.0f, 0.0f), 0);
    b2CircleShape far;
    far.m_radius = 0.001f;
    far.m_p.Set(1000.0f, 0.0f);
    b2FixtureDef def;
    def.shape = &far;
    def.density = 1.0f;
    b2Body* body = instance.physicsObject->body;
    // Registers the library's fixture with the wrapper after the box, which has id 0.
    instance.physicsObject->AddFixture(body->CreateFixture(&def));

    EXPECT_FALSE(instance.physicsObject->RemoveFixture(0));
    EXPECT_TRUE(errors.Saw("m_I > 0.0f ")) << errors.Reported();
    // Box2D puts new fixtures at the head of the list, so the circle comes first and the box is
    // next.
    EXPECT_EQ(body->GetFixtureList()->GetNext()->GetShape()->GetType(), b2Shape::e_polygon) << "the box stays";
    // The statement runs in the child process only, so the body in this process keeps both
    // fixtures.
    EXPECT_DEATH(body->DestroyFixture(body->GetFixtureList()->GetNext()), "") << "as the library would assert";
}

TEST(PhysicsChecks, BindingsTheLibraryWouldRefuseAreReportedAndSkipped)
{
    test::RunErrorCapture errors;
    CPhysicsWorld world(0.1f, 30);
    struct Case
    {
        // Part of the text that must be reported: the condition as the library words it, with its
        // trailing space.
        const char* report;
        // Spoils one thing in an otherwise good instance and fixture, so that the report can be
        // traced to it.
        void (*prepare)(CInstance&, CPhysicsFixture&);
    };
    const Case cases[] = {
        {"polygon is degenerate ",
         [](CInstance&, CPhysicsFixture& f) {
             f.SetPolygonShape();
             f.AddPoint(0, 0);
             f.AddPoint(1, 0);
             f.AddPoint(2, 0);
         }},
        {"bd->position.IsValid() ",
         [](CInstance& i, CPhysicsFixture&) { i.x = std::numeric_limits<float>::quiet_NaN(); }},
        {"b2IsValid(bd->linearDamping) && bd->linearDamping >= 0.0f ",
         [](CInstance&, CPhysicsFixture& f) { f.linearDamping = -1.0f; }},
        {"b2IsValid(bd->angle) ",
         [](CInstance& i, CPhysicsFixture&) { i.imageAngle = std::numeric_limits<float>::infinity(); }},
        {"area > b2_epsilon ", [](CInstance&, CPhysicsFixture& f) { f.SetBoxShape(0.0f, 0.0f); }},
        {"b2IsValid(density) && density >= 0.0f ", [](CInstance&, CPhysicsFixture& f) { f.density = -1.0f; }},
    };
    for (const Case& c : cases) {
        // Without this, a report left by an earlier case could satisfy the check of a later one.
        errors.Clear();
        CInstance instance;
        CPhysicsFixture fixture;
        fixture.SetBoxShape(1.0f, 1.0f);
        fixture.density = 1.0f;
        c.prepare(instance, fixture);
        EXPECT_EQ(world.BindFixture(fixture, &instance, 0.0f, 0.0f), -1) << c.report;
        EXPECT_EQ(instance.physicsObject, nullptr);
        EXPECT_TRUE(errors.Saw(c.report)) << errors.Reported();
        EXPECT_EQ(errors.Reported().find("FATAL"), std::string::npos) << c.report;
    }
    // For a bad shape or density the body itself would have been valid. The count shows that no
    // body without a fixture was left behind in those cases either.
    EXPECT_EQ(world.World()->GetBodyCount(), 0);
}

TEST(PhysicsChecks, ShapesThatCannotBeBoundEndTheGameCleanly)
{
    test::RunErrorCapture errors;
    CPhysicsWorld world(0.1f, 30);
    CInstance instance;
    CPhysicsFixture none;
    EXPECT_EQ(world.BindFixture(none, &instance, 0.0f, 0.0f), -1);
    EXPECT_TRUE(errors.Saw("No fixture shape data present for")) << errors.Reported();

    errors.Clear();
    // Two points are caught by their number and get a different message from the three collinear
    // points above, which fail on their geometry.
    CPhysicsFixture two;
    two.SetPolygonShape();
    two.AddPoint(0.0f, 0.0f);
    two.AddPoint(1.0f, 0.0f);
    EXPECT_EQ(world.BindFixture(two, &instance, 0.0f, 0.0f), -1);
    EXPECT_TRUE(errors.Saw("Too few vertices in polygon shape fixture for")) << errors.Reported();
    EXPECT_EQ(instance.physicsObject, nullptr);
}

// Binds a fixture from inside the library's step.
class BindInStep final : public b2ContactListener
{
public:
    // Both pointers are borrowed, so the world and the instance must outlive the listener.
    BindInStep(CPhysicsWorld* world, CInstance* instance) : m_world(world), m_instance(instance) {}
    void PostSolve(b2Contact*, const b2ContactImpulse*) override
    {
        // Box2D may call this several times in a step, and only the first refusal is wanted.
        if (result != 0)
            return;
        CPhysicsFixture fixture;
        fixture.SetCircleShape(1.0f);
        result = m_world->BindFixture(fixture, m_instance, 0.0f, 0.0f);
        moved = m_instance->physicsObject != nullptr;
    }
    // Zero means no attempt yet, so the -1 expected at the end also proves that the callback ran.
    // A successful first binding would return 0 too, which is why moved is recorded as well.
    int32_t result = 0;
    bool moved = false;

private:
    CPhysicsWorld* m_world;
    CInstance* m_instance;
};

TEST(PhysicsChecks, NothingChangesInsideALockedWorld)
{
    test::RunErrorCapture errors;
    CPhysicsWorld world(1.0f, 60);
    CInstance floor, box, late;
    CPhysicsFixture fixture;
    fixture.SetBoxShape(1.0f, 1.0f);
    ASSERT_EQ(world.BindFixture(fixture, &floor, 0.0f, 0.0f), 0);
    fixture.density = 1.0f;
    // Two boxes of half size 1 touch up to a distance of 2. At 1.9 they overlap by 0.1, so the
    // very first step has a contact to solve.
    box.y = 1.9f;
    ASSERT_EQ(world.BindFixture(fixture, &box, 0.0f, 0.0f), 0);
    for (const CInstance* instance : {&floor, &box}) {
        PhysicsFixtureFilter* filter = Physics_FixtureFilter(instance->physicsObject->body->GetFixtureList());
        // With a shared bit in category and mask the two boxes collide. Without a contact
        // PostSolve would not be called.
        filter->category = filter->mask = 1;
    }
    BindInStep listener(&world, &late);
    world.World()->SetContactListener(&listener);
    // The library is stepped directly, and it stays locked while it solves contacts, so the
    // binding made from PostSolve meets a locked world.
    world.World()->Step(1.0f / 60.0f, 8, 3);
    // The listener is destroyed before the instances. Freeing their touching bodies would make
    // Box2D call EndContact on it, so it must be detached first.
    world.World()->SetContactListener(nullptr);
    EXPECT_EQ(listener.result, -1);
    EXPECT_FALSE(listener.moved);
    EXPECT_TRUE(errors.Saw("IsLocked() == false ")) << errors.Reported();
}

} // namespace
