// The game of the command tests: blocks, movers and their descendants in a
// 320x240 room with rectangular sprites, events bound to logged routines,
// and calls of built-ins as compiled code makes them.
#pragma once

#include "Files/Exec/Exec_Function.h"
#include "Files/Sprite/Sprite_Services.h"

#include "RoomTestGame.h"

#include <map>
#include <vector>

class CInstance;

namespace test {

/// The instance ids that name self, other, all instances and none.
inline constexpr int32_t SELF = -1, OTHER = -2, ALL = -3, NOONE = -4;

/// Sprites with rectangular masks: no precise test is ever asked.
class RectSprites final : public ISpriteTable
{
public:
    bool GetMaskInfo(int32_t sprite, SpriteMaskInfo* info) override;
    /// A `width` x `height` sprite with its origin at its top-left corner.
    void Add(int32_t sprite, int32_t width, int32_t height);

private:
    std::map<int32_t, SpriteMaskInfo> m_sprites;
};

class CommandGame
{
public:
    // Objects.
    static constexpr int32_t BLOCK = 0;  // solid, 16x16
    static constexpr int32_t MOVER = 1;  // 16x16; create routine 0, destroy 1
    static constexpr int32_t CHILD = 2;  // child of MOVER; create 2, destroy 3
    static constexpr int32_t MARKER = 3; // no sprite; create 4
    static constexpr int32_t DEEP = 4;   // depth 10; create 5
    static constexpr int32_t PLATE = 5;  // not solid, 16x16
    static constexpr int32_t OBJECTS = 6;
    // Sprites.
    static constexpr int32_t SPR_16 = 0;
    static constexpr int32_t SPR_8 = 1;
    // Rooms: three, played in index order.
    static constexpr int32_t ROOM_WIDTH = 320, ROOM_HEIGHT = 240;

    /// Loads the game, enters room 0 (empty) and clears the log.
    CommandGame();
    ~CommandGame();
    CommandGame(const CommandGame&) = delete;
    CommandGame& operator=(const CommandGame&) = delete;

    /// A new instance through the create command (its Create event runs).
    CInstance* Make(int32_t object, float x, float y);

    /// The routine numbers logged since the last clear.
    std::vector<int> Routines() const;
    void ClearLog() { RoomTestGame::log.clear(); }

    RoomTestGame game;
    RectSprites sprites;
};

/// Calls a built-in routine as compiled code does (the arguments are lent
/// and released afterwards) and answers its result as a Real; Undefined
/// answers NaN.
double Call(BuiltinRoutine routine, CInstance* self, CInstance* other, std::vector<double> args);
/// The same with arguments of any kind, which the call releases.
double CallValues(BuiltinRoutine routine, CInstance* self, CInstance* other, std::vector<ScriptValue> args);
/// True when the routine left its result Undefined.
bool CallLeavesUndefined(BuiltinRoutine routine, CInstance* self, std::vector<double> args);

} // namespace test
