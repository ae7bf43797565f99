// Particles and particle groups of a world: the group table's slots, group
// shapes, region deletion, data written into buffers, drawing into the
// primitive batch, and the simulation's sanity on the real library (water
// kept in a box, bodies pushed by water, identical runs).
#include "Files/Buffer/Buffer_Class.h"
#include "Files/Buffer/Buffer_Pool.h"
#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics_API/Graphics_Batch.h"
#include "Files/Graphics_API/Graphics_Texture.h"
#include "Files/Graphics_API/Render_State.h"
#include "Files/Graphics_API/Texture_Table.h"
#include "Files/Image/Image_TexturePage.h"
#include "Files/Physics/Physics_World.h"
#include "Files/Sprite/Sprite_Class.h"
#include "Files/Sprite/Sprite_Main.h"
#include "Host/Graphics/Gfx_Types.h"
#include "Platform/MemoryManager.h"

#include "TestSupport.h"

#include <box2d/b2_body.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

constexpr float SCALE = 0.1f; // metres per pixel

struct Box
{
    float x, y, halfWidth, halfHeight;
};

// A static body of box fixtures (centre and half sizes in metres) that
// collide with category 1.
b2Body* StaticBoxes(CPhysicsWorld& world, const std::vector<Box>& boxes, uint32_t category = 1)
{
    // A body definition is static by default. The body stays at the origin, so the box centres
    // given in its own coordinates are world coordinates too.
    b2BodyDef def;
    b2Body* body = world.World()->CreateBody(&def);
    for (const Box& box : boxes) {
        b2PolygonShape shape;
        shape.SetAsBox(box.halfWidth, box.halfHeight, b2Vec2(box.x, box.y), 0.0f);
        b2FixtureDef fixture;
        fixture.shape = &shape;
        PhysicsFixtureFilter filter;
        filter.category = category;
        filter.mask = 1;
        // What is stored is the pointer NewFilter returns, not the address of the local filter,
        // which is gone after this pass. The fixture is made straight through Box2D, so nothing
        // else would attach a filter to it.
        fixture.userData.pointer = reinterpret_cast<uintptr_t>(world.NewFilter(filter));
        // Box2D clones the shape, so the local one may go out of scope.
        body->CreateFixture(&fixture);
    }
    return body;
}

// An open box 20 m wide and 20 m deep: inside x 0..20, y above 20.
void Container(CPhysicsWorld& world)
{
    // The floor covers x -1 to 21 and y 20 to 21, and the walls stand at x -1 to 0 and 20 to 21.
    // They overlap at the corners, so no gap is left there, and there is no lid.
    StaticBoxes(world, {{10.0f, 20.5f, 11.0f, 0.5f}, {-0.5f, 10.0f, 0.5f, 11.0f}, {20.5f, 10.0f, 0.5f, 11.0f}});
}

// A block of water 12 x 12 m (radius 0.4 m, 441 particles) centred at
// (10, 8) m.
int32_t PourWater(CPhysicsWorld& world)
{
    // Neighbours are placed three quarters of a diameter apart: 0.75 * 0.8 = 0.6 m. A side of 12 m
    // then has 20 gaps and 21 points, and 21 * 21 = 441.
    world.SetParticleRadius(4.0f);
    world.BeginParticleGroup(0, 0, 100.0f, 80.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0xFF8040, 1.0f, 1.0f, 3);
    // Half sizes in pixels, so the block covers x 4 to 16 m and y 2 to 14 m, clear of the
    // container's walls and floor.
    world.SetParticleGroupBox(60.0f, 60.0f);
    return world.EndParticleGroup();
}

// As the world runs at 60 steps a second, n steps are n / 60 seconds.
void Steps(CPhysicsWorld& world, int32_t n)
{
    for (int32_t i = 0; i < n; i++)
        world.Update(60, false);
}

// Every particle's data bytes (flags, position, velocity, colour, category).
std::vector<uint8_t> AllData(CPhysicsWorld& world)
{
    int32_t id = Buffer_Create(1, BUFFER_GROW, 1);
    IBuffer* buffer = Buffer_Get(id);
    // 31 is 1 + 2 + 4 + 8 + 16, one bit for each of the five kinds of data.
    world.GetParticleData(buffer, 31);
    int32_t length = 0;
    uint8_t* bytes = buffer->CopyOut(0, -1, &length);
    std::vector<uint8_t> out(bytes, bytes + length);
    // CopyOut hands over memory that the caller has to release, so the bytes are copied into the
    // vector first.
    FreeMemory(bytes);
    Buffer_Free(id);
    return out;
}

// ---------------------------------------------------------------------------
// The group table
// ---------------------------------------------------------------------------

TEST(PhysicsParticleGroups, SlotsGrowAndComeBackAfterAJoin)
{
    // A group without a shape still takes a slot. The table grows from 1 to 3 for the second
    // group, so the third fits without growing it again.
    CPhysicsWorld world(SCALE, 60);
    const int32_t lengths[] = {1, 3, 3};
    for (int32_t i = 0; i < 3; i++) {
        EXPECT_EQ(world.EndParticleGroup(), i);
        EXPECT_EQ(world.GroupTableLength(), lengths[i]);
    }

    // Groups of particles this time: joining 1 into 0 frees slot 1.
    CPhysicsWorld filled(SCALE, 60);
    // Three equal blocks 6 m wide, centred at 0, 20 and 40 m, so they do not touch and each has
    // the same number of particles.
    for (float x : {0.0f, 200.0f, 400.0f}) {
        filled.BeginParticleGroup(0, 0, x, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 1.0f, 1.0f, 0);
        filled.SetParticleGroupBox(30.0f, 30.0f);
        filled.EndParticleGroup();
    }
    const int32_t each = filled.GetParticleGroupCount(0);
    ASSERT_GT(each, 0);
    filled.JoinParticleGroups(0, 1);
    EXPECT_EQ(filled.GetParticleGroupCount(0), 2 * each);
    EXPECT_EQ(filled.GetParticleGroupCount(1), 0);
    EXPECT_EQ(filled.GetParticleGroupCount(2), each);
    // The next group takes the slot freed by the join rather than a new one at the end.
    EXPECT_EQ(filled.EndParticleGroup(), 1);

    // The joined group's range holds exactly its particles, the third
    // group's its own.
    const CParticleSystem& particles = filled.Particles();
    for (int32_t i = 0; i < particles.Count(); i++) {
        // The joined blocks end at 23 m and the third begins at 37 m, so 30 m separates them.
        const bool third = particles.Position(i).x > 30.0f;
        // A group is one unbroken range of indices, so the joined one must start at particle 0 and
        // cover both former blocks.
        EXPECT_EQ(particles.Group(i)->First() == 0, !third) << i;
    }
}

TEST(PhysicsParticleGroups, ShapesOfTheDefinitionInMetres)
{
    CPhysicsWorld world(SCALE, 60);
    // A half width of zero would make a flat box, so it is raised to one pixel, which is 0.1 m
    // here.
    world.SetParticleGroupBox(0.0f, 10.0f);
    const auto* box = static_cast<const b2PolygonShape*>(world.PendingGroupShape());
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->m_count, 4);
    for (int32_t i = 0; i < 4; i++) {
        // Compared by size alone, so the order of the corners does not matter.
        EXPECT_FLOAT_EQ(std::fabs(box->m_vertices[i].x), 1.0f * SCALE);
        EXPECT_FLOAT_EQ(std::fabs(box->m_vertices[i].y), 10.0f * SCALE);
    }

    // The sign of a radius is dropped: -50 px becomes 5 m.
    world.SetParticleGroupCircle(-50.0f);
    EXPECT_FLOAT_EQ(world.PendingGroupShape()->m_radius, 5.0f);

    // A polygon keeps 8 points; one of two points makes no group.
    test::RunErrorCapture errors;
    world.SetParticleGroupPolygon();
    world.AddParticleGroupPoint(0.0f, 0.0f);
    world.AddParticleGroupPoint(100.0f, 0.0f);
    EXPECT_EQ(world.EndParticleGroup(), -1);
    EXPECT_FALSE(errors.Reported().empty());
    // Nine points, 0.7 rad apart on a circle. The last is at 5.6 rad, short of a full turn, so no
    // two coincide, and the count of 8 comes from the limit and not from merged points.
    for (int32_t i = 0; i < 9; i++)
        world.AddParticleGroupPoint(100.0f * std::cos(0.7f * static_cast<float>(i)),
                                    100.0f * std::sin(0.7f * static_cast<float>(i)));
    EXPECT_EQ(static_cast<const b2PolygonShape*>(world.PendingGroupShape())->m_count, 8);
    // Slot 0 shows that the refused polygon above used up no slot.
    EXPECT_EQ(world.EndParticleGroup(), 0);
    EXPECT_GT(world.GetParticleGroupCount(0), 0);
}

TEST(PhysicsParticleGroups, LatticeFillsTheShapeAtItsPlace)
{
    CPhysicsWorld world(SCALE, 60);
    world.SetParticleRadius(5.0f); // stride 0.75 m
    // A 3 x 3 m box turned by 90 degrees about (100, 50) px, moving right
    // and turning.
    world.BeginParticleGroup(0, 0, 100.0f, 50.0f, 90.0f, 10.0f, 0.0f, 0.0f, 0x0000FF, 0.5f, 1.0f, 9);
    world.SetParticleGroupBox(15.0f, 15.0f);
    const int32_t group = world.EndParticleGroup();
    const int32_t count = world.GetParticleGroupCount(group);
    EXPECT_EQ(count, 25); // lattice points -1.5 .. 1.5 by 0.75
    const CParticleSystem& particles = world.Particles();
    for (int32_t i = 0; i < count; i++) {
        // A quarter turn maps the square onto itself, so the bound of 1.5 m around (10, 5) m still
        // holds for the turned box.
        EXPECT_LE(std::fabs(particles.Position(i).x - 10.0f), 1.5f + 1e-4f);
        EXPECT_LE(std::fabs(particles.Position(i).y - 5.0f), 1.5f + 1e-4f);
        // 10 px/s at 0.1 m a pixel.
        EXPECT_FLOAT_EQ(particles.Velocity(i).x, 1.0f);
        EXPECT_EQ(particles.UserData(i), 9);
        // Script colours carry red in the lowest byte, so 0x0000FF is pure red.
        EXPECT_EQ(particles.Colour(i).r, 0xFF);
        // 0.5 * 255 is 127.5, and the fraction is cut off.
        EXPECT_EQ(particles.Colour(i).a, 127);
    }
    EXPECT_NEAR(world.GetParticleGroupCentreX(group), 100.0f, 1e-3f);
    EXPECT_NEAR(world.GetParticleGroupVelX(group), 10.0f, 1e-4f);
    // The angle was given as 90 and reads back with the opposite sign.
    EXPECT_NEAR(world.GetParticleGroupAngle(group), -90.0f, 1e-3f);
    // Each particle weighs the square of the spacing at a density of 1, here 0.5625, so 25 of them
    // make about 14.06.
    EXPECT_FLOAT_EQ(world.GetParticleGroupMass(group), 25.0f * 0.75f * 0.75f);
    // A slot without a group reads as zero.
    EXPECT_EQ(world.GetParticleGroupMass(7), 0.0f);
}

TEST(PhysicsParticleGroups, BoundsOnCountAndLattice)
{
    CPhysicsWorld world(SCALE, 60);
    world.SetParticleMaxCount(100);
    world.SetParticleGroupCircle(1e6f); // far more lattice points than allowed
    const int32_t group = world.EndParticleGroup();
    // The group is cut off at the maximum instead of being refused, while a single particle beyond
    // it gets -1.
    EXPECT_EQ(world.GetParticleGroupCount(group), 100);
    EXPECT_EQ(world.CreateParticle(0, 0.0f, 0.0f, 0.0f, 0.0f, 0, 1.0f, 0), -1);

    // Without a maximum, one group stops at its own bound.
    CPhysicsWorld open(SCALE, 60);
    // The spacing is 0.015 m and the box 2000 m wide, over 130000 points a side, so filling has to
    // stop at the limit rather than walk the whole lattice.
    open.SetParticleRadius(0.1f);
    open.SetParticleGroupBox(1e4f, 1e4f);
    EXPECT_EQ(open.GetParticleGroupCount(open.EndParticleGroup()), PARTICLE_GROUP_LIMIT);

    test::RunErrorCapture errors;
    // Zero and NaN both fail a test for greater than zero, and the radius set before stays in
    // force.
    open.SetParticleRadius(0.0f);
    open.SetParticleRadius(std::nanf(""));
    EXPECT_FLOAT_EQ(open.GetParticleRadius(), 0.1f);
    EXPECT_TRUE(errors.Saw("radius > 0.0f ")) << errors.Reported();
}

TEST(PhysicsParticleGroups, AGroupEmptiedByTheStepLeavesItsSlot)
{
    CPhysicsWorld world(SCALE, 60);
    world.BeginParticleGroup(0, 0, 500.0f, 500.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 1.0f, 1.0f, 0);
    world.SetParticleGroupBox(20.0f, 20.0f);
    ASSERT_EQ(world.EndParticleGroup(), 0);
    // This time the shape is set before the group is begun, the other way round from the first
    // group.
    world.SetParticleGroupCircle(20.0f);
    world.BeginParticleGroup(0, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 1.0f, 1.0f, 0);
    ASSERT_EQ(world.EndParticleGroup(), 1);
    const int32_t second = world.GetParticleGroupCount(1);

    // Deletion only marks the particles, and they still count until the next step. That is why the
    // group's count can be compared in the same expression, whichever side is evaluated first.
    EXPECT_EQ(world.DeleteParticlesInBox(500.0f, 500.0f, 100.0f, 100.0f), world.GetParticleGroupCount(0));
    Steps(world, 1);
    EXPECT_EQ(world.GetParticleGroupCount(0), 0);
    EXPECT_EQ(world.GetParticleCount(), second);
    // The emptied group gave slot 0 back, so the next group gets it.
    EXPECT_EQ(world.EndParticleGroup(), 0);
    // The other group is whole, its range at the front now.
    EXPECT_EQ(world.GetParticleGroupCount(1), second);
    // The first and the last index of the range belong to the same group, so it moved to the front
    // in one piece.
    EXPECT_EQ(world.Particles().Group(0), world.Particles().Group(second - 1));

    // A group deleted by slot frees it at once.
    world.DeleteParticleGroup(1);
    // The slot is empty before any step, but the particles themselves leave only with the step
    // that follows.
    EXPECT_EQ(world.GetParticleGroupCount(1), 0);
    Steps(world, 1);
    EXPECT_EQ(world.GetParticleCount(), world.GetParticleGroupCount(0));
}

// ---------------------------------------------------------------------------
// Particles
// ---------------------------------------------------------------------------

TEST(PhysicsParticles, RegionDeletionCounts)
{
    CPhysicsWorld world(SCALE, 60);
    // A 10 x 10 grid, 10 px apart, from (0, 0).
    for (int32_t y = 0; y < 10; y++) {
        for (int32_t x = 0; x < 10; x++)
            world.CreateParticle(0, 10.0f * static_cast<float>(x), 10.0f * static_cast<float>(y), 0.0f, 0.0f, 0, 1.0f,
                                 0);
    }
    // The corner (10, 10) is 14.1 px away and inside the radius of 15; (20, 0) is not.
    EXPECT_EQ(world.DeleteParticlesInCircle(0.0f, 0.0f, 15.0f), 4);       // (0,0) (10,0) (0,10) (10,10)
    EXPECT_EQ(world.DeleteParticlesInCircle(0.0f, 0.0f, 15.0f), 0);       // already going
    // The last two arguments are half sizes, so the box runs from 35 to 55 both ways.
    EXPECT_EQ(world.DeleteParticlesInBox(45.0f, 45.0f, 10.0f, 10.0f), 4); // 40 and 50 both ways
    // The slanted side is x + y = 175, so (90, 80) with 170 is inside and (90, 90) with 180 is
    // outside.
    const float triangle[] = {75.0f, 75.0f, 100.0f, 75.0f, 75.0f, 100.0f};
    EXPECT_EQ(world.DeleteParticlesInPolygon(triangle, 3), 3); // (80,80) (90,80) (80,90)

    test::RunErrorCapture errors;
    const float two[] = {0.0f, 0.0f, 90.0f, 90.0f};
    EXPECT_EQ(world.DeleteParticlesInPolygon(two, 2), 0);
    EXPECT_FALSE(errors.Reported().empty());

    // The last valid index is 99, the particle at (90, 90), which none of the regions above has
    // taken.
    world.DeleteParticle(99);
    world.DeleteParticle(100); // outside: nothing
    EXPECT_EQ(world.GetParticleCount(), 100);
    world.SetParticleGravityScale(0.0f);
    Steps(world, 1);
    // 4 + 4 + 3 + 1 = 12 particles were marked, each counted once, and 88 are left.
    EXPECT_EQ(world.GetParticleCount(), 88);
}

TEST(PhysicsParticles, FlagsByIndexAndCategory)
{
    CPhysicsWorld world(SCALE, 60);
    // Categories alternate 0, 1, 0, 1, and the particles lie 10 m apart, too far to touch each
    // other.
    for (int32_t i = 0; i < 4; i++)
        world.CreateParticle(0, 100.0f * static_cast<float>(i), 0.0f, 0.0f, 0.0f, 0, 1.0f, i % 2);
    world.SetParticleFlags(0, PARTICLE_WALL);
    world.SetParticleFlags(4, PARTICLE_WALL); // outside: nothing
    world.SetParticleCategoryFlags(1, PARTICLE_VISCOUS);
    const CParticleSystem& p = world.Particles();
    EXPECT_EQ(p.Flags(0), PARTICLE_WALL);
    EXPECT_EQ(p.Flags(1), PARTICLE_VISCOUS);
    EXPECT_EQ(p.Flags(2), 0u);
    EXPECT_EQ(p.Flags(3), PARTICLE_VISCOUS);
    // Category 0 stands for every category, so particles of category 1 change too. Flags are
    // replaced and not added to, or particle 0 would still be a wall.
    world.SetParticleCategoryFlags(0, PARTICLE_POWDER);
    for (int32_t i = 0; i < 4; i++)
        EXPECT_EQ(p.Flags(i), PARTICLE_POWDER);

    // A wall stays where it is; the others fall.
    world.SetParticleFlags(0, PARTICLE_WALL);
    Steps(world, 30);
    // Compared exactly, because a wall must not move at all. In the same half second the others
    // fall about 1.25 m.
    EXPECT_EQ(p.Position(0).y, 0.0f);
    EXPECT_GT(p.Position(1).y, 0.5f);
}

TEST(PhysicsParticles, UnboundedValuesStayOutOfTheLibrary)
{
    // Box2D ends the process on a ray of no finite length: particles with
    // such values next to fixtures must not reach it.
    CPhysicsWorld world(SCALE, 60);
    Container(world);
    const float inf = std::numeric_limits<float>::infinity();
    // All three start half a metre above the floor: one with no valid place, one with infinite
    // speed and an ordinary one beside them.
    world.CreateParticle(0, std::nanf(""), 195.0f, 0.0f, 0.0f, 0, 1.0f, 0);
    world.CreateParticle(0, 100.0f, 195.0f, inf, -inf, 0, 1.0f, 0);
    world.CreateParticle(0, 120.0f, 195.0f, 0.0f, 0.0f, 0, 1.0f, 0);
    world.BeginParticleGroup(0, 0, inf, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0, 1.0f, 1.0f, 0);
    world.SetParticleGroupCircle(50.0f);
    // A group at an infinite place yields no particles.
    EXPECT_EQ(world.GetParticleGroupCount(world.EndParticleGroup()), 0);
    Steps(world, 30);
    const CParticleSystem& p = world.Particles();
    // Starts at 1 because the position of particle 0 was not a number to begin with.
    for (int32_t i = 1; i < 3; i++) {
        EXPECT_TRUE(std::isfinite(p.Position(i).x) && std::isfinite(p.Position(i).y)) << i;
        EXPECT_LT(p.Position(i).y, 20.0f) << i;
    }
}

TEST(PhysicsParticles, DataIntoBuffersKeepsTheirPosition)
{
    CPhysicsWorld world(SCALE, 60);
    world.CreateParticle(0, 10.0f, 20.0f, 0.0f, 0.0f, 0x332211, 1.0f, 5);
    world.CreateParticle(0, 30.0f, 40.0f, 0.0f, 0.0f, 0x665544, 0.5f, 6);
    world.CreateParticle(PARTICLE_WALL, 50.0f, 60.0f, 0.0f, 0.0f, 0x998877, 0.0f, 7);

    const int32_t id = Buffer_Create(64, BUFFER_FIXED, 1);
    IBuffer* buffer = Buffer_Get(id);
    buffer->Seek(BUFFER_SEEK_START, 4);
    // Position (2) takes 8 bytes and colour (8) takes 4, so three particles fill 36 bytes from the
    // buffer's position: 4 to 39.
    world.GetParticleData(buffer, 2 | 8);
    EXPECT_EQ(buffer->Seek(BUFFER_SEEK_RELATIVE, 0), 4);
    int32_t length = 0;
    uint8_t* bytes = buffer->CopyOut(0, 64, &length);
    // Alpha goes on top, and red and blue trade places: 0x332211 becomes 0x112233. An alpha of 0.5
    // gives 0x7F, as the fraction is cut off.
    const uint32_t colours[] = {0xFF112233u, 0x7F445566u, 0x00778899u};
    for (int32_t i = 0; i < 3; i++) {
        float xy[2];
        uint32_t colour;
        std::memcpy(xy, bytes + 4 + 12 * i, 8);
        std::memcpy(&colour, bytes + 12 + 12 * i, 4);
        // Positions are held in metres but written in pixels: x is 10, 30, 50 and y is 20, 40, 60.
        EXPECT_NEAR(xy[0], 10.0f + 20.0f * static_cast<float>(i), 1e-4f);
        EXPECT_NEAR(xy[1], 20.0f + 20.0f * static_cast<float>(i), 1e-4f);
        EXPECT_EQ(colour, colours[i]);
    }
    // Nothing past the 36 bytes.
    for (int32_t i = 40; i < 64; i++)
        EXPECT_EQ(bytes[i], 0) << i;
    FreeMemory(bytes);

    // One particle: flags and category; out of range: nothing.
    buffer->Seek(BUFFER_SEEK_START, 0);
    // Flags take the first 4 bytes and the category the next 4. Particle 2 is the wall of category
    // 7.
    world.GetParticleDataOne(2, buffer, 1 | 16);
    ScriptValue value = MakeReal(0.0);
    buffer->Peek(0, BUFFER_U32, &value);
    EXPECT_EQ(value.real, PARTICLE_WALL);
    buffer->Peek(4, BUFFER_S32, &value);
    EXPECT_EQ(value.real, 7.0);
    // A marker that would be overwritten if either call below wrote anything: there is no particle
    // 3, and slot 0 has no group.
    buffer->Poke(0, BUFFER_U32, MakeReal(12345.0));
    world.GetParticleDataOne(3, buffer, 1);
    world.GetParticleGroupData(0, buffer, 1);
    buffer->Peek(0, BUFFER_U32, &value);
    EXPECT_EQ(value.real, 12345.0);
    Buffer_Free(id);
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

class PhysicsParticleDraw : public testing::Test
{
protected:
    void SetUp() override
    {
        Render_Reset();
        GR_Draw_Init();
        m_texture = GR_Texture_AddRecord(&m_record, 64, 32);
        sprite = Sprite_AddEmpty();
        CSprite* s = Sprite_Get(sprite);
        s->originX = 4;
        s->originY = 2;
        s->localEntries.resize(1);
        TPE& entry = s->localEntries[0];
        // In the order the quad test relies on: place and size on the page (16, 8, 8, 4), offset
        // inside the frame (1, 1), drawn size (8, 4), full size (10, 6) and the texture.
        const int32_t fields[TPE::FIELD_COUNT] = {16, 8, 8, 4, 1, 1, 8, 4, 10, 6, m_texture};
        for (int32_t f = 0; f < TPE::FIELD_COUNT; f++)
            entry.Set(static_cast<TPE::Field>(f), fields[f]);
        // Points into localEntries, which must not be resized after this.
        s->pageEntries = {&entry};
        s->frameCount = 1;
        // From here on batch reservations are recorded in captured, where the tests read the
        // vertices.
        GR_Batch_Capture(&captured);
    }
    void TearDown() override
    {
        // Capturing ends first, because captured is destroyed with the fixture.
        GR_Batch_Capture(nullptr);
        Sprite_Clear();
        TextureEntry* entry = GR_Texture_Entry(m_texture);
        // The record is a member of this fixture, so the global table must let go of it before it
        // is destroyed.
        entry->record = nullptr;
        entry->inUse = 0;
    }

    // The vertices of every reservation so far.
    std::vector<VertexPosColourUV> Vertices() const
    {
        std::vector<VertexPosColourUV> out;
        for (const BatchReservation& r : captured) {
            // The checks here are EXPECT and not ASSERT, since ASSERT can only be used in a
            // function that returns void.
            EXPECT_EQ(r.type, GFX_PT_TRIANGLELIST);
            EXPECT_EQ(r.texture, &m_record);
            const size_t n = r.bytes.size() / sizeof(VertexPosColourUV);
            const auto* v = reinterpret_cast<const VertexPosColourUV*>(r.bytes.data());
            out.insert(out.end(), v, v + n);
        }
        return out;
    }

    int32_t sprite = -1;
    std::vector<BatchReservation> captured;

private:
    CTexture m_record;
    int32_t m_texture = -1;
};

TEST_F(PhysicsParticleDraw, SelectionByTypeMaskAndCategory)
{
    CPhysicsWorld world(SCALE, 60);
    world.CreateParticle(0, 0.0f, 0.0f, 0.0f, 0.0f, 0, 1.0f, 0);                 // flags 0, category 0
    world.CreateParticle(PARTICLE_VISCOUS, 10.0f, 0.0f, 0.0f, 0.0f, 0, 1.0f, 7); // category 7
    world.CreateParticle(PARTICLE_POWDER, 20.0f, 0.0f, 0.0f, 0.0f, 0, 1.0f, 7);
    world.CreateParticle(0, 30.0f, 0.0f, 0.0f, 0.0f, 0, 1.0f, 7);
    world.CreateParticle(PARTICLE_VISCOUS, 40.0f, 0.0f, 0.0f, 0.0f, 0, 1.0f, 8);

    struct Case
    {
        uint32_t mask;
        int32_t category;
        std::vector<float> xs; // particles drawn, by x
    };
    // A particle is drawn when it has no flag outside the mask, so particles without flags pass
    // even a mask of 0. Category 0 means any category; otherwise it must match exactly.
    const Case cases[] = {
        {PARTICLE_VISCOUS, 7, {10.0f, 30.0f}},
        {PARTICLE_VISCOUS, 0, {0.0f, 10.0f, 30.0f, 40.0f}},
        {0, 0, {0.0f, 30.0f}},
        {0xFFFFFFFF, 9, {}},
    };
    for (const Case& c : cases) {
        captured.clear();
        world.DrawParticles(c.mask, c.category, sprite, 0);
        std::vector<VertexPosColourUV> v = Vertices();
        // Two triangles, and so six vertices, for each particle drawn, in the order of the
        // particles.
        ASSERT_EQ(v.size(), 6 * c.xs.size()) << c.mask << " " << c.category;
        for (size_t i = 0; i < c.xs.size(); i++)
            EXPECT_FLOAT_EQ(v[6 * i].x, c.xs[i] + 1.0f - 4.0f);
    }

    // An unknown sprite or a frame outside the sprite draws nothing.
    captured.clear();
    // The sprite has a single frame, so both 1 and -1 lie outside it.
    world.DrawParticles(0, 0, sprite, 1);
    world.DrawParticles(0, 0, sprite, -1);
    world.DrawParticles(0, 0, sprite + 1, 0);
    EXPECT_TRUE(captured.empty());
}

TEST_F(PhysicsParticleDraw, QuadCornersTexelsAndColours)
{
    CPhysicsWorld world(SCALE, 60);
    world.CreateParticle(0, 100.0f, 50.0f, 0.0f, 0.0f, 0x112233, 0.5f, 0);
    world.DrawParticles(0, 0, sprite, 0);
    std::vector<VertexPosColourUV> v = Vertices();
    ASSERT_EQ(v.size(), 6u);
    // left 100 + 1 - 4, top 50 + 1 - 2, 8 x 4; texels of (16, 8, 8, 4) on 64 x 32.
    const float x[6] = {97, 105, 105, 105, 97, 97};
    const float y[6] = {49, 49, 53, 53, 53, 49};
    // 16 / 64 and 24 / 64 across, and below 8 / 32 and 12 / 32 down.
    const float u[6] = {0.25f, 0.375f, 0.375f, 0.375f, 0.25f, 0.25f};
    const float w[6] = {0.25f, 0.25f, 0.375f, 0.375f, 0.375f, 0.25f};
    for (int32_t i = 0; i < 6; i++) {
        EXPECT_NEAR(v[i].x, x[i], 1e-3f) << i;
        EXPECT_NEAR(v[i].y, y[i], 1e-3f) << i;
        EXPECT_FLOAT_EQ(v[i].u, u[i]) << i;
        EXPECT_FLOAT_EQ(v[i].v, w[i]) << i;
        EXPECT_EQ(v[i].colour, 0x7F332211u) << i;
    }

    // Scaled and in one colour (script order turned into device order).
    captured.clear();
    world.DrawParticlesExt(0, 0, sprite, 0, 2.0f, 3.0f, 0.0f, 0x0000FF, 1.0f);
    v = Vertices();
    ASSERT_EQ(v.size(), 6u);
    // The offset from the origin is scaled as well: (1 - 4) * 2 = -6 and (1 - 2) * 3 = -3, with a
    // size of 16 x 12.
    EXPECT_NEAR(v[0].x, 100.0f - 6.0f, 1e-3f);
    EXPECT_NEAR(v[0].y, 50.0f - 3.0f, 1e-3f);
    EXPECT_NEAR(v[2].x, 100.0f - 6.0f + 16.0f, 1e-3f);
    EXPECT_NEAR(v[2].y, 50.0f - 3.0f + 12.0f, 1e-3f);
    // The colour passed in replaces the particle's own.
    EXPECT_EQ(v[0].colour, 0xFFFF0000u);
}

TEST_F(PhysicsParticleDraw, TurnsFromAThousandthOfARadian)
{
    CPhysicsWorld world(SCALE, 60);
    world.CreateParticle(0, 0.0f, 0.0f, 0.0f, 0.0f, 0, 1.0f, 0);
    const float deg = 3.14159265f / 180.0f;

    // 0.05 degrees is about 0.00087 rad, below the threshold, so the corner stays exactly at (1 -
    // 4, 1 - 2). The 0.06 degrees tried next are about 0.00105 rad and do turn it.
    world.DrawParticlesExt(0, 0, sprite, 0, 1.0f, 1.0f, 0.05f * deg, 0xFFFFFF, 1.0f);
    std::vector<VertexPosColourUV> v = Vertices();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_FLOAT_EQ(v[0].x, -3.0f);
    EXPECT_FLOAT_EQ(v[0].y, -1.0f);

    captured.clear();
    const float a = 0.06f * deg;
    world.DrawParticlesExt(0, 0, sprite, 0, 1.0f, 1.0f, a, 0xFFFFFF, 1.0f);
    v = Vertices();
    ASSERT_EQ(v.size(), 6u);
    // (-3, -1) turned counter-clockwise on screen.
    EXPECT_FLOAT_EQ(v[0].x, -3.0f * std::cos(a) + -1.0f * std::sin(a));
    EXPECT_FLOAT_EQ(v[0].y, 3.0f * std::sin(a) + -1.0f * std::cos(a));
    EXPECT_NE(v[0].x, -3.0f);
}

// ---------------------------------------------------------------------------
// The simulation
// ---------------------------------------------------------------------------

TEST(PhysicsParticleSimulation, WaterPouredIntoABoxStaysInside)
{
    CPhysicsWorld world(SCALE, 60);
    Container(world);
    const int32_t group = PourWater(world);
    const int32_t count = world.GetParticleGroupCount(group);
    ASSERT_EQ(count, 441); // 21 x 21 lattice points 0.6 m apart
    // Ten seconds, for the water to fall and settle.
    Steps(world, 600);
    ASSERT_EQ(world.GetParticleCount(), count);
    const CParticleSystem& p = world.Particles();
    float top = 20.0f;
    for (int32_t i = 0; i < count; i++) {
        const b2Vec2& at = p.Position(i);
        // The bounds let a particle's centre pass a wall or the floor by one radius. A position
        // that is not a number fails too, since comparisons with it are false.
        ASSERT_TRUE(at.x > -0.4f && at.x < 20.4f && at.y < 20.4f) << i << ": " << at.x << ", " << at.y;
        top = std::min(top, at.y);
    }
    // Settled: not sprayed upwards, and spread over the floor.
    EXPECT_GT(top, 8.0f);
    // 20 px/s is an average of 2 m/s.
    EXPECT_LT(std::fabs(world.GetParticleGroupVelY(group)), 20.0f);
}

TEST(PhysicsParticleSimulation, WaterSlowsAFallingBody)
{
    // The two runs differ only in the water, which gets five seconds to settle before the body is
    // made at y = 4, above its surface.
    auto dropped = [](bool water) {
        CPhysicsWorld world(SCALE, 60);
        Container(world);
        if (water) {
            PourWater(world);
            Steps(world, 300);
        }
        b2BodyDef def;
        def.type = b2_dynamicBody;
        def.position.Set(10.0f, 4.0f);
        b2Body* body = world.World()->CreateBody(&def);
        b2PolygonShape shape;
        shape.SetAsBox(1.0f, 1.0f);
        b2FixtureDef fixture;
        fixture.shape = &shape;
        fixture.density = 0.5f;
        PhysicsFixtureFilter filter;
        filter.category = 1;
        filter.mask = 1;
        fixture.userData.pointer = reinterpret_cast<uintptr_t>(world.NewFilter(filter));
        body->CreateFixture(&fixture);
        // Falling the 15 m until its lower side meets the floor takes about 1.73 s, so after two
        // seconds the body in air rests with its centre near 19.
        Steps(world, 120);
        return body->GetPosition().y;
    };
    const float air = dropped(false);
    const float water = dropped(true);
    EXPECT_GT(air, 18.0f); // on the floor
    EXPECT_LT(water, air - 3.0f) << "air " << air << " water " << water;
}

TEST(PhysicsParticleSimulation, RigidGroupsKeepTheirShape)
{
    CPhysicsWorld world(SCALE, 60);
    world.SetGravity(0.0f, 0.0f);
    world.SetParticleRadius(5.0f);
    world.BeginParticleGroup(0, PARTICLE_GROUP_RIGID, 0.0f, 0.0f, 0.0f, 30.0f, 0.0f, 90.0f, 0, 1.0f, 1.0f, 0);
    world.SetParticleGroupBox(20.0f, 10.0f);
    const int32_t group = world.EndParticleGroup();
    const CParticleSystem& p = world.Particles();
    const int32_t n = world.GetParticleGroupCount(group);
    ASSERT_GT(n, 4);
    // The first and last particle of the block; their distance would change if the group lost its
    // shape.
    const float before = (p.Position(0) - p.Position(n - 1)).Length();
    Steps(world, 60);
    EXPECT_NEAR((p.Position(0) - p.Position(n - 1)).Length(), before, 0.05f * before);
    // One second at 90 degrees and 30 px a second, so the expected angle and place equal the
    // speeds.
    EXPECT_NEAR(world.GetParticleGroupAngVel(group), 90.0f, 5.0f);
    EXPECT_NEAR(world.GetParticleGroupAngle(group), 90.0f, 10.0f);
    EXPECT_NEAR(world.GetParticleGroupX(group), 30.0f, 3.0f);
    EXPECT_NEAR(world.GetParticleGroupCentreX(group), 30.0f, 3.0f);
}

TEST(PhysicsParticleSimulation, SpringsHoldASpinningGroupTogether)
{
    // The same spinning block, as water and as springs: water flies apart,
    // springs keep it whole.
    auto spread = [](uint32_t flags, int32_t* springs) {
        CPhysicsWorld world(SCALE, 60);
        world.SetGravity(0.0f, 0.0f);
        world.SetParticleRadius(5.0f);
        world.BeginParticleGroup(flags, 0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 360.0f, 0, 1.0f, 1.0f, 0);
        world.SetParticleGroupBox(30.0f, 30.0f);
        const int32_t group = world.EndParticleGroup();
        *springs = world.Particles().SpringCount();
        // Inertia grows with the square of the distance from the centre, so the ratio returned
        // measures how far the block has spread.
        const float before = world.GetParticleGroupInertia(group);
        Steps(world, 60);
        return world.GetParticleGroupInertia(group) / before;
    };
    int32_t springs = 0;
    const float water = spread(PARTICLE_WATER, &springs);
    EXPECT_EQ(springs, 0);
    const float held = spread(PARTICLE_SPRING, &springs);
    EXPECT_GT(springs, 0);
    EXPECT_LT(held, 2.5f);
    // Flying off freely at one turn a second, a particle ends about 6.4 times as far out after a
    // second, which makes the inertia some 40 times as large. Held below 2.5, the springs leave a
    // wide gap.
    EXPECT_GT(water, 10.0f * held);
}

TEST(PhysicsParticleSimulation, TwoRunsGiveTheSameData)
{
    auto run = [] {
        CPhysicsWorld world(SCALE, 60);
        Container(world);
        PourWater(world);
        // Starts just above the block and falls into it, so that the viscous and colour mixing
        // flags take part as well.
        world.CreateParticle(PARTICLE_VISCOUS | PARTICLE_COLOUR_MIXING, 50.0f, 10.0f, 5.0f, 0.0f, 0x00FF00, 1.0f, 2);
        Steps(world, 120);
        return AllData(world);
    };
    const std::vector<uint8_t> first = run();
    // Two empty results would be equal and prove nothing.
    ASSERT_FALSE(first.empty());
    // Compared byte for byte with no tolerance, so a difference in the last bit of one float is
    // enough to fail.
    EXPECT_EQ(first, run());
}

} // namespace
