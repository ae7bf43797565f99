// A small physics game for the tests: objects and a physics room made with
// the game-data writer (events log through RoomTestGame), square sprites
// for every object, and the physics services installed.
#pragma once

#include "Files/Runner/Writer/Writer_Object.h"
#include "Files/Runner/Writer/Writer_Room.h"
#include "Files/Sprite/Sprite_Services.h"
#include "Platform/Maths.h"

#include "RoomTestGame.h"

#include <cstdint>
#include <string>
#include <vector>

class CInstance;
class CPhysicsWorld;

namespace test {

/// Pi as the physics world's single-precision angles hold it.
inline constexpr float PI_F = static_cast<float>(PI_SINGLE);

/// Every sprite index below 64 is a 16x16 sprite with its origin in the middle.
class SquareSprites final : public ISpriteTable
{
public:
    bool GetMaskInfo(int32_t sprite, SpriteMaskInfo* info) override;
};

/// A physics object of a 16x16 box (points about the instance), sprite 0.
writer::ObjectRecord PhysicsBox(const std::string& name, float density,
                                std::vector<writer::ObjectEventRecord> events = {});
/// A collision event with `other` that runs logged routine `routine`.
writer::ObjectEventRecord CollisionWith(int32_t other, int32_t routine);

class PhysicsTestGame
{
public:
    PhysicsTestGame();
    ~PhysicsTestGame();
    PhysicsTestGame(const PhysicsTestGame&) = delete;
    PhysicsTestGame& operator=(const PhysicsTestGame&) = delete;

    /// Loads the objects and one physics room (speed, scale 0.1 m/px,
    /// gravity (0, 10)) and enters it. False when the data did not load.
    bool Start(int32_t roomSpeed = 30);
    /// A new instance (Create event run, body bound when its object uses
    /// physics).
    CInstance* Create(int32_t object, float x, float y);
    /// The current room's world.
    CPhysicsWorld* World();
    /// `steps` game steps of the world.
    void Step(int32_t steps = 1);

    RoomTestGame game;
    std::vector<writer::ObjectRecord>& objects = game.objects;
    writer::RoomRecord room;

private:
    SquareSprites m_sprites;
};

} // namespace test
