// Debug drawing of worlds and bodies, read from the primitive batch: what
// the script flags switch on, the colours of the library's calls, and the
// engine's own drawing of one body's fixtures and joints in room pixels.
#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Image/Image_Colour.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Physics/Draw/Physics_Debug.h"
#include "Files/Physics/Physics_Fixture.h"
#include "Files/Physics/Physics_Joint.h"
#include "Files/Physics/Physics_Object.h"
#include "Files/Physics/Physics_World.h"

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_fixture.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// One captured vertex with its z value dropped, as the drawing tested here is flat.
struct Vertex
{
    float x, y;
    uint32_t colour;
};

// Records what the drawing code reserves in the primitive batch, so that the tests can check
// vertices instead of a rendered picture.
class PhysicsDebugDraw : public testing::Test
{
protected:
    void SetUp() override
    {
        // The render and draw state are global, so they are put into a known condition before the
        // test and again after it.
        Render_Reset();
        GR_Draw_Init();
        // Points land where they are asked for.
        Render.DrawState.offsetX = Render.DrawState.offsetY = 0.0f;
        // The batch keeps a pointer to this member and adds to it while the test draws.
        GR_Batch_Capture(&captured);
    }
    void TearDown() override
    {
        // The capture must be detached before the fixture object is destroyed, or the batch would
        // be left with a pointer to a dead vector.
        GR_Batch_Capture(nullptr);
        Render_Reset();
        GR_Draw_Init();
    }

    // Gives the instance a body with one shape, either a box with half sides of 1 metre or a
    // circle of radius 1 metre, both 20 pixels across. The definition is a local, which is enough
    // because the body keeps its own values.
    CPhysicsObject* Bind(CInstance& instance, float x, float y, bool box)
    {
        CPhysicsFixture fixture;
        if (box)
            fixture.SetBoxShape(1.0f, 1.0f);
        else
            fixture.SetCircleShape(1.0f);
        fixture.density = 1.0f;
        instance.x = x;
        instance.y = y;
        // BindFixture returns the new fixture's id on its body. For an instance without a body
        // that is 0, so other results count as failure and give null.
        return world.BindFixture(fixture, &instance, 0.0f, 0.0f) == 0 ? instance.physicsObject : nullptr;
    }

    // The vertices of reservation n.
    std::vector<Vertex> Vertices(size_t n) const
    {
        std::vector<Vertex> out;
        const BatchReservation& r = captured.at(n);
        // In both vertex formats the position fills the first 12 bytes and the colour the next 4.
        // Only the distance to the following vertex differs, 16 or 24 bytes.
        const size_t stride = r.format == VERTEX_POS_COLOUR ? 16 : 24;
        for (int32_t i = 0; i < r.count; i++) {
            float xyz[3];
            uint32_t colour = 0;
            // Copied with memcpy because the batch is raw bytes, and reading them through a float
            // pointer would break the aliasing rules.
            std::memcpy(xyz, r.bytes.data() + i * stride, 12);
            std::memcpy(&colour, r.bytes.data() + i * stride + 12, 4);
            out.push_back({xyz[0], xyz[1], colour});
        }
        return out;
    }

    // The reservations that are single lines, as (x1, y1, x2, y2).
    std::vector<std::vector<float>> Lines() const
    {
        std::vector<std::vector<float>> lines;
        for (size_t n = 0; n < captured.size(); n++) {
            // Line lists with more than two vertices are left out as well, so a shape drawn in one
            // larger reservation does not appear here.
            if (captured[n].type != GFX_PT_LINELIST || captured[n].count != 2)
                continue;
            std::vector<Vertex> v = Vertices(n);
            lines.push_back({v[0].x, v[0].y, v[1].x, v[1].y});
        }
        return lines;
    }

    // 10 pixels a metre.
    CPhysicsWorld world{0.1f, 30};
    std::vector<BatchReservation> captured;
};

TEST_F(PhysicsDebugDraw, ScriptFlagsChooseWhatTheWorldDraws)
{
    CInstance a, b;
    ASSERT_NE(Bind(a, 100.0f, 100.0f, true), nullptr);
    ASSERT_NE(Bind(b, 200.0f, 100.0f, false), nullptr);
    ASSERT_GT(world.CreateDistanceJoint(a.physicsObject, b.physicsObject, {.x1 = 100, .y1 = 100, .x2 = 200, .y2 = 100}),
              0);

    // Run before the drawing flags are tried, so that captured is still empty and needs no
    // clearing.
    world.DrawDebug(PHYSICS_DEBUG_OBB | PHYSICS_DEBUG_CORE_SHAPES);
    EXPECT_TRUE(captured.empty()) << "obb and core shapes switch nothing on";

    world.DrawDebug(PHYSICS_DEBUG_SHAPES | PHYSICS_DEBUG_JOINTS);
    EXPECT_FALSE(captured.empty());
    EXPECT_EQ(world.DebugRender()->GetFlags(), 0u) << "the flags are cleared after drawing";
    // The box as a fan of two filled triangles, in pixels.
    auto triangles = std::count_if(captured.begin(), captured.end(), [](const BatchReservation& r) {
        return r.type == GFX_PT_TRIANGLELIST && r.count == 3;
    });
    // A fan over the box's four corners gives 4 - 2 = 2 triangles.
    EXPECT_GE(triangles, 2);
    // The limits start far outside the scene, so the first vertex replaces them.
    float minX = 1e9f, maxX = -1e9f;
    for (size_t n = 0; n < captured.size(); n++) {
        if (captured[n].type != GFX_PT_TRIANGLELIST || captured[n].count != 3)
            continue;
        for (const Vertex& v : Vertices(n)) {
            minX = std::min(minX, v.x);
            maxX = std::max(maxX, v.x);
        }
    }
    // The box is centred at 100 with a half side of 1 metre, or 10 pixels, hence 90 to 110. The
    // circle reaches from 190 to 210, so none of its vertices may arrive in a three-vertex
    // triangle list.
    EXPECT_FLOAT_EQ(minX, 90.0f);
    EXPECT_FLOAT_EQ(maxX, 110.0f);
    // The joint's segment between its anchors.
    std::vector<float> joint = {100.0f, 100.0f, 200.0f, 100.0f};
    std::vector<std::vector<float>> lines = Lines();
    // The search compares floats exactly, and in the order of the end points: from the first
    // body's anchor to the second's.
    EXPECT_NE(std::find(lines.begin(), lines.end(), joint), lines.end());

    // The script's flags are translated into Box2D's own bits, and several can be combined in one
    // call.
    EXPECT_EQ(Physics_DebugFlags(PHYSICS_DEBUG_COMS | PHYSICS_DEBUG_AABB | PHYSICS_DEBUG_COLLISION_PAIRS),
              static_cast<uint32_t>(b2Draw::e_centerOfMassBit | b2Draw::e_aabbBit | b2Draw::e_pairBit));
}

TEST_F(PhysicsDebugDraw, LibraryColoursAreTimes256Truncated)
{
    // 0.5 * 256 is 128, and 0.9 * 256 is 230.4, which is cut to 230.
    EXPECT_EQ(Physics_DebugColour(b2Color(0.5f, 0.9f, 0.5f)), GR_MakeColour(128, 230, 128));
    // 1.0 * 256 is 256, which does not fit in a byte and leaves 0, while 0.999 * 256 is 255.7 and
    // becomes 255.
    EXPECT_EQ(Physics_DebugColour(b2Color(1.0f, 0.0f, 0.999f)), GR_MakeColour(0, 0, 255)) << "1.0 wraps to 0";

    // Calling the drawer directly needs no flags. The coordinates are in metres, so x 1 becomes
    // pixel 10 and y 4 becomes pixel 40.
    world.DebugRender()->DrawSegment(b2Vec2(1.0f, 2.0f), b2Vec2(3.0f, 4.0f), b2Color(0.5f, 0.9f, 0.5f));
    ASSERT_EQ(captured.size(), 1u);
    std::vector<Vertex> v = Vertices(0);
    // The vertex holds the colour in ARGB byte order with full alpha, so the expected value goes
    // through the same conversion.
    EXPECT_EQ(v[0].colour, GR_ToARGBByte(GR_MakeColour(128, 230, 128), 255));
    EXPECT_FLOAT_EQ(v[0].x, 10.0f);
    EXPECT_FLOAT_EQ(v[1].y, 40.0f);
}

TEST_F(PhysicsDebugDraw, ABodyDrawsItsCirclesAroundItsOrigin)
{
    CInstance instance;
    CPhysicsObject* object = Bind(instance, 100.0f, 50.0f, false);
    ASSERT_NE(object, nullptr);
    // A second circle 3 metres off the body's origin.
    b2CircleShape offset;
    offset.m_radius = 0.5f;
    offset.m_p.Set(3.0f, 0.0f);
    // Added through Box2D itself and not through BindFixture, so the engine's fixture definitions
    // play no part in this circle.
    object->body->CreateFixture(&offset, 0.0f);

    // The argument is the number of pixels per metre, the inverse of the world's scale of 0.1.
    object->DebugDraw(10.0f);
    ASSERT_EQ(captured.size(), 2u);
    for (size_t n = 0; n < captured.size(); n++) {
        std::vector<Vertex> v = Vertices(n);
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (const Vertex& p : v) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        // The middle of the extremes gives the centre without depending on how many segments the
        // circle is drawn with.
        EXPECT_NEAR((minX + maxX) / 2, 100.0f, 0.01f) << "circle " << n << " is drawn around the body's origin";
        EXPECT_NEAR((minY + maxY) / 2, 50.0f, 0.01f) << "circle " << n;
    }
}

TEST_F(PhysicsDebugDraw, ABodyDrawsItsJoints)
{
    CInstance a, b;
    ASSERT_NE(Bind(a, 100.0f, 100.0f, true), nullptr);
    ASSERT_NE(Bind(b, 140.0f, 100.0f, true), nullptr);
    ASSERT_GT(world.CreateRevoluteJoint(a.physicsObject, b.physicsObject, {.x = 100, .y = 100}), 0);
    // The maximum length of 60 is more than the 40 pixels between the anchors, so the rope is
    // slack.
    ASSERT_GT(world.CreateRopeJoint(a.physicsObject, b.physicsObject,
                                    {.x1 = 100, .y1 = 100, .x2 = 140, .y2 = 100, .maxLength = 60}),
              0);

    a.physicsObject->DrawJoints(10.0f);
    std::vector<std::vector<float>> lines = Lines();
    ASSERT_EQ(lines.size(), 2u) << "a cross for the revolute joint, nothing for the rope";
    // The cross has its centre at the anchor (100, 100) and reaches 2 pixels from it in x and y,
    // one line for each diagonal.
    EXPECT_EQ(lines[0], (std::vector<float>{98.0f, 98.0f, 102.0f, 102.0f}));
    EXPECT_EQ(lines[1], (std::vector<float>{98.0f, 102.0f, 102.0f, 98.0f}));

    // Emptied so that the lines of the joint's cross are not counted among the box's sides.
    captured.clear();
    a.physicsObject->DrawShapes(10.0f);
    lines = Lines();
    ASSERT_EQ(lines.size(), 4u) << "the box's four sides";
    // The first side starts at the left edge, 10 pixels from the centre at 100.
    EXPECT_EQ(lines[0][0], 90.0f);
}

} // namespace
