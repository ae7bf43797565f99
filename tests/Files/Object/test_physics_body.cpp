/*
 * Checks how Instance_BuildPhysicsBody turns an object's shape points and an instance's scale into
 * a body request, for circles and polygons, and that CreatePhysicsBody binds nothing when there is
 * no world. SetUp prepares one object with physics values that must reappear in the request; each
 * test then gives it a shape before it builds or creates the body.
 */
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Physics.h"
#include "Files/Object/Object_Class.h"
#include "Files/Room/Room_Class.h"

#include "TestSupport.h"
#include "TestWorld.h"

#include <gtest/gtest.h>

namespace {

class PhysicsBody : public testing::Test
{
protected:
    void SetUp() override
    {
        object = world.AddObject(0);
        object->SetName("obj_ball");
        object->usesPhysics = true;
        object->density = 0.5f;
        object->friction = 0.2f;
        object->collisionGroup = -3;
        object->kinematic = true;
    }
    // The object owns its shape points.
    void SetShape(int32_t shape, std::initializer_list<ShapePoint> points)
    {
        // A test may set a shape twice, so the old array is released before its pointer is
        // replaced; delete[] on a null pointer does nothing.
        delete[] object->shapePoints;
        object->shape = shape;
        object->shapePointCount = static_cast<int32_t>(points.size());
        object->shapePoints = new ShapePoint[points.size()];
        std::copy(points.begin(), points.end(), object->shapePoints);
    }

    test::TestWorld world;
    CObject* object = nullptr;
    CInstance instance;
};

TEST_F(PhysicsBody, CircleFromCentreAndRadius)
{
    // The first point is the centre, the second holds the radius in x. With scale 2 and a factor
    // of 0.1 the radius is 10 * 2 * 0.1 = 2. The offsets are the negated, scaled centre, -(16 * 2)
    // = -32 and -(12 * 2) = -24, without the factor.
    SetShape(PHYSICS_SHAPE_CIRCLE, {{16, 12}, {10, 0}});
    instance.imageXScale = instance.imageYScale = 2;
    PhysicsBodyRequest request;
    ASSERT_TRUE(Instance_BuildPhysicsBody(instance, *object, 0.1f, &request));
    EXPECT_TRUE(request.circle);
    EXPECT_FLOAT_EQ(request.offsetX, -32);
    EXPECT_FLOAT_EQ(request.offsetY, -24);
    EXPECT_FLOAT_EQ(request.radius, 2.0f);
    EXPECT_FLOAT_EQ(request.density, 0.5f);
    EXPECT_FLOAT_EQ(request.friction, 0.2f);
    EXPECT_EQ(request.collisionGroup, -3);
    EXPECT_TRUE(request.kinematic);
}

TEST_F(PhysicsBody, CircleShapeErrors)
{
    test::RunErrorCapture errors;
    // A circle needs two points; with the centre alone there is no radius, and the build fails.
    SetShape(PHYSICS_SHAPE_CIRCLE, {{16, 12}});
    PhysicsBodyRequest request;
    EXPECT_FALSE(Instance_BuildPhysicsBody(instance, *object, 0.1f, &request));
    EXPECT_TRUE(errors.Saw("Corrupt shape data for obj_ball")) << errors.Reported();

    errors.Clear();
    SetShape(PHYSICS_SHAPE_CIRCLE, {{16, 12}, {10, 0}});
    // The y scale stays 1, and a circle can't be stretched along one axis. The build reports this
    // but succeeds with scale 1: radius 10 * 0.1 = 1, offset -16.
    instance.imageXScale = 2;
    ASSERT_TRUE(Instance_BuildPhysicsBody(instance, *object, 0.1f, &request));
    EXPECT_TRUE(errors.Saw("Image scale for physics object using circle collision should not vary across axes: "
                           "obj_ball"));
    EXPECT_FLOAT_EQ(request.radius, 1.0f) << "built unscaled";
    EXPECT_FLOAT_EQ(request.offsetX, -16);
}

TEST_F(PhysicsBody, PolygonsScaleAndKeepTheirWinding)
{
    SetShape(PHYSICS_SHAPE_BOX, {{0, 0}, {10, 0}, {10, 20}});
    // Only x is doubled: x is 10 * 2 * 0.5 = 10, y is 20 * 1 * 0.5 = 10.
    instance.imageXScale = 2;
    PhysicsBodyRequest request;
    ASSERT_TRUE(Instance_BuildPhysicsBody(instance, *object, 0.5f, &request));
    EXPECT_FALSE(request.circle);
    ASSERT_EQ(request.points.size(), 3u);
    EXPECT_FLOAT_EQ(request.points[1].x, 10);
    EXPECT_FLOAT_EQ(request.points[2].y, 10);
    EXPECT_EQ(request.offsetX, 0);

    // Mirrored on one axis: the points go in backwards.
    instance.imageXScale = -1;
    // Mirroring turns the winding round, and reversing the order turns it back. The points become
    // (0, 0), (-10, 0), (-10, 20) and are stored from the last to the first.
    ASSERT_TRUE(Instance_BuildPhysicsBody(instance, *object, 1.0f, &request));
    ASSERT_EQ(request.points.size(), 3u);
    EXPECT_FLOAT_EQ(request.points[0].x, -10);
    EXPECT_FLOAT_EQ(request.points[0].y, 20);
    EXPECT_FLOAT_EQ(request.points[2].x, 0);
}

TEST_F(PhysicsBody, NothingIsBoundWithoutAWorld)
{
    static int bound;
    bound = 0;
    InstancePhysicsServices.bind = [](CRoom*, CInstance*, const PhysicsBodyRequest&) { bound++; };
    SetShape(PHYSICS_SHAPE_BOX, {{0, 0}, {10, 0}, {10, 20}});
    instance.object = object;
    CRoom room;
    instance.CreatePhysicsBody(&room);
    instance.CreatePhysicsBody(nullptr);
    EXPECT_EQ(bound, 0);
    // The services are global; the counting stub must not stay behind for later tests.
    InstancePhysicsServices = InstancePhysicsServicesRecord{};
    instance.object = nullptr;
}

} // namespace
