/*
 * Sets up and takes down the surroundings that a physics test needs. The services are installed
 * once for the whole test program, while the sprite table and the step hook belong to one game
 * object at a time. The constructor fills in the room record, Start copies it into the game data
 * and enters the room, and then Create and Step work on that room's world.
 */
#include "PhysicsTestGame.h"

#include "Files/Command/Command_Instance.h"
#include "Files/Object/Instance_Physics.h"
#include "Files/Physics/Physics_Services.h"
#include "Files/Physics/Physics_Variables.h"
#include "Files/Physics/Physics_World.h"
#include "Files/Room/Room_Class.h"
#include "Files/Room/Room_Physics.h"
#include "Files/Run/Run_Room.h"
#include "Files/Run/Run_Step.h"
#include "Files/Variable/Variable_Builtin.h"

#include <gtest/gtest.h>

namespace {

// The physics module's services stay installed for every test, as the
// program has them (its wiring and the runner's start both install them):
// the rooms make their worlds and the instances make and free their bodies
// through them.
class PhysicsServicesEnvironment final : public testing::Environment
{
public:
    void SetUp() override { Physics_InstallServices(); }
    void TearDown() override
    {
        InstancePhysicsServices = InstancePhysicsServicesRecord{};
        RoomPhysicsServices = RoomPhysicsServicesRecord{};
        PhysicsVariableServices = PhysicsVariableServicesRecord{};
    }
};

// Registration has to happen before the tests run, which the initialiser of a namespace-scope
// variable ensures. GoogleTest owns the environment and deletes it.
[[maybe_unused]] testing::Environment* const g_physicsServices =
    testing::AddGlobalTestEnvironment(new PhysicsServicesEnvironment);

} // namespace

namespace test {

bool SquareSprites::GetMaskInfo(int32_t sprite, SpriteMaskInfo* info)
{
    // On a refused index the caller's info is left untouched.
    if (sprite < 0 || sprite >= 64)
        return false;
    *info = SpriteMaskInfo{.left = 0, .top = 0, .right = 15, .bottom = 15, .originX = 8, .originY = 8, .frameCount = 1};
    return true;
}

writer::ObjectRecord PhysicsBox(const std::string& name, float density, std::vector<writer::ObjectEventRecord> events)
{
    writer::ObjectRecord object;
    object.name = name;
    object.sprite = 0;
    object.usesPhysics = true;
    object.shape = 1;
    object.density = density;
    object.restitution = 0.0f;
    object.friction = 0.5f;
    object.linearDamping = 0.0f;
    object.angularDamping = 0.0f;
    object.awake = true;
    // At the game's 0.1 metres a pixel these 16 pixels are 1.6 metres, so a box of density 1 has a
    // mass of 2.56.
    object.shapePoints = {{-8, -8}, {8, -8}, {8, 8}, {-8, 8}};
    object.events = std::move(events);
    return object;
}

writer::ObjectEventRecord CollisionWith(int32_t other, int32_t routine)
{
    return {4, other, routine, ""};
}

PhysicsTestGame::PhysicsTestGame()
{
    Sprite_SetTable(&m_sprites);
    Physics_Init();
    StepServices.physicsWorldUpdate = Physics_UpdateCurrentWorld;
    room.physicsWorld = true;
    room.gravityX = 0.0f;
    room.gravityY = 10.0f;
    room.pixelsToMetres = 0.1f;
}

PhysicsTestGame::~PhysicsTestGame()
{
    // The rooms go (with their worlds, and the current room with them)
    // before the seams are emptied.
    Run_FreeWorkingCopies();
    StepServices.physicsWorldUpdate = NullStep_PhysicsWorldUpdate;
    // The table is a member of this object, so the global pointer must not outlive it.
    Sprite_SetTable(nullptr);
}

bool PhysicsTestGame::Start(int32_t roomSpeed)
{
    room.speed = roomSpeed;
    // The room is copied here, so a test must change the room record before calling Start.
    game.rooms = {room};
    if (!game.Load())
        return false;
    StartRoom(0, true);
    // Drops what entering the room logged, so that a test reads only the events it causes itself.
    RoomTestGame::log.clear();
    return CurrentRoom != nullptr && CurrentRoom->world != nullptr;
}

CInstance* PhysicsTestGame::Create(int32_t object, float x, float y)
{
    return Command_Create(object, x, y);
}

CPhysicsWorld* PhysicsTestGame::World()
{
    return CurrentRoom != nullptr ? CurrentRoom->world : nullptr;
}

void PhysicsTestGame::Step(int32_t steps)
{
    for (int32_t i = 0; i < steps; i++)
        HandleInstanceMovement(false);
}

} // namespace test
