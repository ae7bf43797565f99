// Fixture definitions on the real library: the registry's ids, shapes in
// metres, the point lists with their convexity test and capacities,
// bindings to targets, and chains bound as two-sided edges.
#include "Files/Code/Code_Error.h"
#include "Files/Command/Command_Instance.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Physics/Physics_Fixture.h"
#include "Files/Physics/Physics_Object.h"
#include "Files/Physics/Physics_World.h"
#include "Files/Room/Room_Class.h"
#include "Platform/RunState.h"

#include "PhysicsTestGame.h"
#include "TestSupport.h"

#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

namespace {

// Walks Box2D's linked list, so it counts the library's fixtures. A chain adds one per edge here,
// although the engine knows it under a single id.
int32_t FixtureCount(const b2Body* body)
{
    int32_t count = 0;
    for (const b2Fixture* f = body->GetFixtureList(); f != nullptr; f = f->GetNext())
        count++;
    return count;
}

// Every fixture of the instances' bodies collides with every other.
void CollideAll(std::initializer_list<CInstance*> instances)
{
    // Works on the fixtures present at the time of the call, so it has to come after the bindings.
    // The instances must have bodies. Category and mask get the same bit, so the filters match in
    // both directions.
    for (CInstance* instance : instances) {
        for (b2Fixture* f = instance->physicsObject->body->GetFixtureList(); f != nullptr; f = f->GetNext())
            Physics_FixtureFilter(f)->category = Physics_FixtureFilter(f)->mask = 1;
    }
}

TEST(PhysicsFixtures, IdsCountOnAndAreNeverReused)
{
    // The counter is shared by the whole program, so the ids are compared with the first one and
    // not with fixed numbers.
    int32_t first = Fixture_Create()->id;
    int32_t second = Fixture_Create()->id;
    EXPECT_EQ(second, first + 1);
    Fixture_Delete(first);
    EXPECT_EQ(Fixture_Find(first), nullptr);
    int32_t third = Fixture_Create()->id;
    // The deleted id was first and the live one is first + 1, so reuse would show up as first
    // instead of first + 2.
    EXPECT_EQ(third, first + 2) << "a deleted id is not given again";
    EXPECT_NE(Fixture_Find(second), nullptr);
    Fixture_Delete(second);
    Fixture_Delete(third);
    Fixture_Delete(third); // an unknown id is ignored
}

TEST(PhysicsFixtures, TheRunnersBodiesDrawIdsFromTheSameCounter)
{
    test::PhysicsTestGame game;
    game.objects = {test::PhysicsBox("obj_box", 1.0f)};
    ASSERT_TRUE(game.Start());
    int32_t before = Fixture_Create()->id;
    // Creating an instance of a physics object builds its body from a definition made for the
    // moment, which takes the id before + 1.
    ASSERT_NE(game.Create(0, 100.0f, 100.0f)->physicsObject, nullptr);
    int32_t after = Fixture_Create()->id;
    EXPECT_EQ(after, before + 2) << "the new instance's temporary definition took one id";
    EXPECT_EQ(Fixture_Find(before + 1), nullptr) << "and was deleted";
    Fixture_Delete(before);
    Fixture_Delete(after);
}

TEST(PhysicsFixtures, ABoxOfHalfSizesInPixelsIsMadeInMetres)
{
    // Half sizes of 16 and 8 pixels at 0.1 metres a pixel.
    CPhysicsWorld world(0.1f, 30);
    CPhysicsFixture box;
    // At 0.1 metres a pixel the half sizes are 1.6 and 0.8 metres, so the whole box measures 3.2
    // by 1.6.
    box.SetBoxShape(16.0f * world.scale, 8.0f * world.scale);
    CInstance instance;
    ASSERT_EQ(world.BindFixture(box, &instance, 0.0f, 0.0f), 0);
    const b2AABB& bounds = instance.physicsObject->body->GetFixtureList()->GetAABB(0);
    // Box2D surrounds a polygon with a thin skin, and its bounds include that radius on both
    // sides, hence twice the radius.
    EXPECT_NEAR(bounds.upperBound.x - bounds.lowerBound.x, 3.2f + 2 * b2_polygonRadius, 1e-5f);
    EXPECT_NEAR(bounds.upperBound.y - bounds.lowerBound.y, 1.6f + 2 * b2_polygonRadius, 1e-5f);
}

TEST(PhysicsFixtures, PolygonPointsMustRunClockwiseOnScreen)
{
    test::RunErrorCapture errors;
    const char concave[] = "is concave or ordered anti-clockwise";
    const char refused[] =
        "The fixture must be a polygon shape, convex, ordered clockwise and have no more than 8 points";

    // Taken from the registry and not made as a local, because the error message names the
    // fixture's id.
    CPhysicsFixture& clockwise = *Fixture_Create();
    clockwise.SetPolygonShape();
    for (auto [x, y] : {std::pair{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}})
        EXPECT_TRUE(Fixture_AddPoint(clockwise, x, y)) << x << ", " << y;
    EXPECT_EQ(errors.Reported(), "");

    CPhysicsFixture& anticlockwise = *Fixture_Create();
    anticlockwise.SetPolygonShape();
    EXPECT_TRUE(Fixture_AddPoint(anticlockwise, 0.0f, 0.0f));
    EXPECT_TRUE(Fixture_AddPoint(anticlockwise, 0.0f, 1.0f));
    // Three points are the fewest that have a turning direction, so the wrong order can first be
    // noticed here. The two earlier points are accepted.
    EXPECT_FALSE(Fixture_AddPoint(anticlockwise, 1.0f, 1.0f));
    EXPECT_TRUE(errors.Saw("ERROR: The polygon shape for fixture " + std::to_string(anticlockwise.id) + " " + concave))
        << errors.Reported();
    EXPECT_TRUE(errors.Saw(refused));
    EXPECT_EQ(anticlockwise.Points().size(), 3u) << "the refused point stays";

    // Eight points on a circle, clockwise on screen (y down), then a ninth.
    errors.Clear();
    CPhysicsFixture& octagon = *Fixture_Create();
    octagon.SetPolygonShape();
    // The step is an eighth of a turn, 45 degrees in radians. As y points down, growing angles run
    // clockwise on screen.
    for (int i = 0; i < 8; i++) {
        float a = 0.785398f * static_cast<float>(i);
        EXPECT_TRUE(octagon.AddPoint(std::cos(a), std::sin(a))) << "point " << i;
    }
    EXPECT_FALSE(Fixture_AddPoint(octagon, 0.5f, 0.5f));
    // Unlike the point refused for its order, the ninth point is not stored.
    EXPECT_EQ(octagon.Points().size(), 8u);
    EXPECT_TRUE(errors.Saw(refused));
    EXPECT_FALSE(errors.Saw(concave)) << "refused for its count, not its shape";

    // The registry outlives the test, so the three definitions are deleted by id.
    for (CPhysicsFixture* fixture : {&clockwise, &anticlockwise, &octagon})
        Fixture_Delete(fixture->id);
}

TEST(PhysicsFixtures, OnlyPolygonsAndChainsTakePoints)
{
    test::RunErrorCapture errors;
    CPhysicsFixture edge;
    edge.SetEdgeShape(0.0f, 0.0f, 2.0f, 0.0f);
    EXPECT_FALSE(Fixture_AddPoint(edge, 1.0f, 1.0f));
    EXPECT_TRUE(errors.Saw("no more than 8 points"));
    // An edge keeps its two end points in the same list that polygons and chains use.
    ASSERT_EQ(edge.Points().size(), 2u);
    EXPECT_EQ(edge.Points()[1].x, 2.0f) << "the edge is unchanged";

    CPhysicsFixture none, circle;
    circle.SetCircleShape(1.0f);
    // A definition without a shape refuses points just as a circle does.
    EXPECT_FALSE(none.AddPoint(0.0f, 0.0f));
    EXPECT_FALSE(circle.AddPoint(0.0f, 0.0f));

    CPhysicsFixture chain;
    chain.SetChainShape(false);
    EXPECT_EQ(chain.PointCapacity(), 8);
    // Nine points go in without a refusal, so the polygon's limit of 8 does not hold for chains.
    // The ninth makes the capacity grow from 8 to 12.
    for (int i = 0; i < 9; i++)
        EXPECT_TRUE(chain.AddPoint(static_cast<float>(i), 0.0f));
    EXPECT_EQ(chain.PointCapacity(), 12);
    EXPECT_EQ(chain.Points().size(), 9u);

    chain.SetPolygonShape();
    EXPECT_TRUE(chain.Points().empty()) << "a new shape starts a new list";
}

TEST(PhysicsFixtures, ABoundFixtureKeepsTheValuesItWasMadeWith)
{
    CPhysicsWorld world(0.1f, 30);
    CPhysicsFixture fixture;
    fixture.SetCircleShape(1.0f);
    fixture.friction = 0.7f;
    CInstance instance;
    ASSERT_EQ(world.BindFixture(fixture, &instance, 0.0f, 0.0f), 0);
    // Both changes come after the binding, so they reach only the definition and a body made from
    // it later.
    fixture.friction = 0.1f;
    fixture.SetBoxShape(5.0f, 5.0f);
    const b2Fixture* made = instance.physicsObject->body->GetFixtureList();
    EXPECT_FLOAT_EQ(made->GetFriction(), 0.7f);
    EXPECT_EQ(made->GetShape()->GetType(), b2Shape::e_circle);
}

// Offers a circle in the registry and two objects. Instances of obj_a start with a body and its
// box fixture, while those of obj_b start without one and get theirs from the first binding.
class PhysicsBindings : public testing::Test
{
protected:
    void SetUp() override
    {
        game.objects = {test::PhysicsBox("obj_a", 1.0f), test::PhysicsBox("obj_b", 1.0f)};
        // Has to be set before Start, and it makes the ids returned for obj_b begin at 0.
        game.objects[1].usesPhysics = false;
        ASSERT_TRUE(game.Start());
        circle = Fixture_Create();
        circle->SetCircleShape(0.5f);
    }
    void TearDown() override { Fixture_Delete(circle->id); }

    // An instance without a body counts as having no fixtures, so this can be called before the
    // first binding.
    static int32_t Fixtures(const CInstance* instance)
    {
        return instance->physicsObject != nullptr ? FixtureCount(instance->physicsObject->body) : 0;
    }

    test::PhysicsTestGame game;
    CPhysicsFixture* circle = nullptr;
};

TEST_F(PhysicsBindings, TargetsNameOneOrManyInstances)
{
    test::RunErrorCapture errors;
    CInstance* a = game.Create(0, 100.0f, 100.0f);
    CInstance* b1 = game.Create(1, 200.0f, 100.0f);
    CInstance* b2 = game.Create(1, 300.0f, 100.0f);
    ASSERT_EQ(Fixtures(a), 1);
    ASSERT_EQ(Fixtures(b1), 0);

    // The box has id 0 on this body, so the circle gets 1.
    EXPECT_EQ(Fixture_Bind(circle->id, FIXTURE_TARGET_SELF, a, 0.0f, 0.0f), 1) << "the caller's second fixture";
    // Here 1 is an object index, not an instance id. Both instances of obj_b get their first
    // fixture, so the id returned is 0.
    EXPECT_EQ(Fixture_Bind(circle->id, 1, a, 0.0f, 0.0f), 0) << "every instance of the object; the last one's id";
    EXPECT_EQ(Fixtures(b1), 1);
    EXPECT_EQ(Fixtures(b2), 1);
    // An instance id picks out b2 alone, which already has the fixture from the line above.
    EXPECT_EQ(Fixture_Bind(circle->id, b2->id, a, 0.0f, 0.0f), 1);
    CInstance* last = nullptr;
    // Finds the end of the active list by walking it, so the test does not depend on where the
    // room puts new instances.
    for (CInstance* instance = CurrentRoom->active.first; instance != nullptr; instance = instance->next)
        last = instance;
    ASSERT_NE(last, nullptr);
    int32_t all = Fixture_Bind(circle->id, FIXTURE_TARGET_ALL, a, 0.0f, 0.0f);
    // Ids count from 0, so the newest fixture's id is one less than the number of fixtures on that
    // body.
    EXPECT_EQ(all, Fixtures(last) - 1) << "the last instance of the room's list binds last";
    // The instance a has its box and the circles bound to self and to all; b2 has the circles
    // bound by object, by id and to all.
    EXPECT_EQ(Fixtures(a), 3);
    EXPECT_EQ(Fixtures(b2), 3);
    EXPECT_EQ(errors.Reported(), "");

    EXPECT_EQ(Fixture_Bind(circle->id, FIXTURE_TARGET_OTHER, a, 0.0f, 0.0f), -1);
    EXPECT_EQ(Fixture_Bind(circle->id, 57, a, 0.0f, 0.0f), -1) << "no such object";
    EXPECT_EQ(errors.Reported(), "") << "other and unknown objects say nothing";

    // A number this large is looked up as an instance id, and failing there is reported, unlike
    // the unknown object 57.
    EXPECT_EQ(Fixture_Bind(circle->id, 999999, a, 0.0f, 0.0f), -1);
    EXPECT_TRUE(errors.Saw("  is not valid.")) << errors.Reported();
    // Cleared so that the next check cannot be met by the message just reported.
    errors.Clear();
    EXPECT_EQ(Fixture_Bind(circle->id + 1000, FIXTURE_TARGET_SELF, a, 0.0f, 0.0f), -1);
    EXPECT_TRUE(errors.Saw("The physics fixture does not exist")) << errors.Reported();
}

TEST_F(PhysicsBindings, ABoundPolygonOfTwoPointsEndsTheGame)
{
    test::RunErrorCapture errors;
    CInstance* b = game.Create(1, 200.0f, 100.0f);
    CPhysicsFixture& two = *Fixture_Create();
    two.SetPolygonShape();
    two.AddPoint(0.0f, 0.0f);
    two.AddPoint(1.0f, 0.0f);
    // The target is an instance id, so no calling instance is needed and null is passed. Two
    // points are accepted while the list is built, and the shortage only comes out at binding.
    EXPECT_EQ(Fixture_Bind(two.id, b->id, nullptr, 0.0f, 0.0f), -1);
    EXPECT_TRUE(errors.Saw("Too few vertices in polygon shape fixture for obj_b")) << errors.Reported();
    EXPECT_TRUE(ScriptError.FatalErrorSeen);
    EXPECT_EQ(MainLoop.PendingRoom, PENDING_ROOM_ABORT) << "the game ends at the end of the frame";
    // The failed binding leaves no empty body behind on an instance that had none.
    EXPECT_EQ(b->physicsObject, nullptr);
    Fixture_Delete(two.id);
}

// A chain loop around a box of 10 x 10 metres (clockwise on screen).
void BoxLoop(CPhysicsFixture& chain)
{
    // The loop flag adds the edge from the last point back to the first, so four points give four
    // edges.
    chain.SetChainShape(true);
    for (auto [x, y] : {std::pair{-5.0f, -5.0f}, {5.0f, -5.0f}, {5.0f, 5.0f}, {-5.0f, 5.0f}})
        chain.AddPoint(x, y);
}

TEST(PhysicsChains, ChainsHoldBodiesOnBothSides)
{
    // With a scale of 1 a pixel is a metre, so instance positions can be compared directly with
    // the shape's coordinates.
    CPhysicsWorld world(1.0f, 60);
    CPhysicsFixture chain, ball;
    BoxLoop(chain);
    ball.SetCircleShape(0.5f);
    ball.density = 1.0f;
    CInstance walls, inside, outside;
    ASSERT_EQ(world.BindFixture(chain, &walls, 0.0f, 0.0f), 0);
    EXPECT_EQ(FixtureCount(walls.physicsObject->body), 4) << "one edge per side, behind fixture id 0";
    // The top edge is at y -5 and y points down, so this ball starts 3 metres above the box.
    outside.y = -8.0f;
    ASSERT_EQ(world.BindFixture(ball, &inside, 0.0f, 0.0f), 0);
    ASSERT_EQ(world.BindFixture(ball, &outside, 0.0f, 0.0f), 0);
    CollideAll({&walls, &inside, &outside});
    // 180 updates at 60 a second are three seconds, which gives both balls time to fall and
    // settle.
    for (int i = 0; i < 180; i++)
        world.Update(60, false);
    // The bottom edge is at 5 and the ball's radius is 0.5, so the centre rests at 4.5. The outer
    // ball rests at -5 - 0.5 = -5.5 in the same way.
    EXPECT_NEAR(inside.y, 4.5f, 0.05f) << "resting on the bottom edge from inside";
    EXPECT_NEAR(outside.y, -5.5f, 0.05f) << "resting on the top edge from outside";

    // The chain's edges are one fixture: removing it takes them all.
    EXPECT_TRUE(walls.physicsObject->RemoveFixture(0));
    EXPECT_EQ(FixtureCount(walls.physicsObject->body), 0);
}

TEST(PhysicsChains, ABodyOnTwoEdgesIsOneContactOfTheChain)
{
    CPhysicsWorld world(1.0f, 60);
    CPhysicsFixture chain, box;
    // An open chain: three points on a line give two edges that meet at x 0.
    chain.SetChainShape(false);
    for (float x : {-5.0f, 0.0f, 5.0f})
        chain.AddPoint(x, 0.0f);
    box.SetBoxShape(1.0f, 0.5f);
    box.density = 1.0f;
    CInstance ground, block;
    // The half height is 0.5, so the lower side is at y 0.01, just into the ground. The box covers
    // x from -1 to 1 and so lies on both edges.
    block.y = -0.49f; // across the middle point, touching both edges
    ASSERT_EQ(world.BindFixture(chain, &ground, 0.0f, 0.0f), 0);
    ASSERT_EQ(world.BindFixture(box, &block, 0.0f, 0.0f), 0);
    CollideAll({&ground, &block});
    // Box2D is stepped directly, so the record can be examined as it was gathered. A dispatch
    // would empty the list.
    world.World()->Step(1.0f / 60.0f, 10, 10);
    ASSERT_EQ(world.Contacts().Count(), 1) << "one pair: the box and the chain";
    const PhysicsContactRecord& record = world.Contacts().At(0);
    EXPECT_EQ(record.manifoldCount, 2) << "a manifold from each edge";
    // Contacts of the chain's edges are filed under the one fixture that id 0 finds, which is why
    // the two edges meet in one record.
    b2Fixture* lead = ground.physicsObject->FindFixture(0);
    // Which side the chain is on depends on the order in which the library pairs the fixtures, so
    // both are accepted.
    EXPECT_TRUE(record.fixtureA == lead || record.fixtureB == lead);
}

TEST(PhysicsChains, AChainIsMadeAnewForEveryBinding)
{
    test::RunErrorCapture errors;
    CPhysicsWorld world(1.0f, 60);
    CPhysicsFixture chain;
    BoxLoop(chain);
    CInstance first, second;
    EXPECT_EQ(world.BindFixture(chain, &first, 0.0f, 0.0f), 0);
    EXPECT_EQ(world.BindFixture(chain, &second, 0.0f, 0.0f), 0);
    EXPECT_EQ(world.BindFixture(chain, &second, 0.0f, 0.0f), 1);
    // The second body holds two separate copies of the loop, 4 + 4 edges, under the ids 0 and 1.
    EXPECT_EQ(FixtureCount(second.physicsObject->body), 8);
    EXPECT_EQ(errors.Reported(), "");
}

TEST(PhysicsChains, ChainsTheLibraryWouldRefuseAreReported)
{
    // One chain that must be refused, with a part of the error text that tells which rule it
    // breaks.
    struct Case
    {
        bool loop;
        std::vector<b2Vec2> points;
        const char* text;
    };
    // An open chain needs two points and a loop three. Neighbouring points must also be more than
    // Box2D's linear slop of 0.005 apart: 1.004 - 1 is 0.004, and the loop's last point is 0.001
    // from its first.
    const Case cases[] = {
        {false, {{0, 0}}, "count >= 2 "},
        {true, {{0, 0}, {1, 0}}, "count >= 3 "},
        {false, {{0, 0}, {1, 0}, {1.004f, 0}}, "b2DistanceSquared(vertices[i-1], vertices[i]) > "},
        {true, {{0, 0}, {1, 0}, {1, 1}, {0, 0.001f}}, "b2DistanceSquared"}, // the closing edge
    };
    CPhysicsWorld world(1.0f, 60);
    for (const Case& c : cases) {
        // Made anew in each round, so that a message from an earlier case cannot satisfy a later
        // one.
        test::RunErrorCapture errors;
        CPhysicsFixture chain;
        chain.SetChainShape(c.loop);
        for (const b2Vec2& p : c.points)
            chain.AddPoint(p.x, p.y);
        CInstance instance;
        EXPECT_EQ(world.BindFixture(chain, &instance, 0.0f, 0.0f), -1) << c.text;
        EXPECT_TRUE(errors.Saw(c.text)) << errors.Reported();
        EXPECT_FALSE(ScriptError.FatalErrorSeen) << "a chain's refusal does not end the game";
        // The refusal comes without leaving a body on the instance, as with a polygon of too few
        // points.
        EXPECT_EQ(instance.physicsObject, nullptr);
    }
}

} // namespace
