/*
 * Sets up a small game for the command tests and calls built-in routines on their behalf. The
 * constructor installs the rectangular sprite table, fills the object and room records, loads them
 * and enters room 0, then empties the log so that a test sees its own events alone. Tests make
 * instances through the create command and read back which routines ran from a static log that
 * games share. Call wraps plain numbers as Reals and passes them to CallValues, which turns the
 * routine's result into a double.
 */
#include "CommandTestGame.h"

#include "Files/Command/Command_Instance.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Object/InstanceRegistry_State.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Object/Instance_Main.h"
#include "Files/Run/Run_Room.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace test {

bool RectSprites::GetMaskInfo(int32_t sprite, SpriteMaskInfo* info)
{
    auto found = m_sprites.find(sprite);
    if (found == m_sprites.end())
        return false;
    *info = found->second;
    return true;
}

void RectSprites::Add(int32_t sprite, int32_t width, int32_t height)
{
    // The far edges are inclusive: a 16 wide sprite spans 0..15, so an instance at x = 84 covers
    // 84..99.
    m_sprites[sprite] = {0, 0, width - 1, height - 1, 0, 0, 1, false, SPRITE_KIND_BITMAP};
}

CommandGame::CommandGame()
{
    sprites.Add(SPR_16, 16, 16);
    sprites.Add(SPR_8, 8, 8);
    // The table is global and points at a member of this object, so the destructor has to take it
    // out again.
    Sprite_SetTable(&sprites);

    game.objects.resize(OBJECTS);
    // The reference points into game.objects, which is resized beforehand and must not grow while
    // one is held.
    auto object = [this](int32_t index, const char* name, int32_t sprite) -> writer::ObjectRecord& {
        writer::ObjectRecord& record = game.objects[static_cast<size_t>(index)];
        record.name = name;
        record.sprite = sprite;
        return record;
    };
    object(BLOCK, "block", SPR_16).solid = true;
    // The first number of an entry picks Create (0) or Destroy (1), the third is the routine that
    // the log shows.
    object(MOVER, "mover", SPR_16).events = {{0, 0, 0, ""}, {1, 0, 1, ""}};
    object(CHILD, "child", SPR_16).events = {{0, 0, 2, ""}, {1, 0, 3, ""}};
    game.objects[CHILD].parent = MOVER;
    object(MARKER, "marker", -1).events = {{0, 0, 4, ""}};
    object(DEEP, "deep", SPR_16).events = {{0, 0, 5, ""}};
    game.objects[DEEP].depth = 10;
    object(PLATE, "plate", SPR_16);
    game.rooms.resize(3);
    for (size_t i = 0; i < game.rooms.size(); i++) {
        game.rooms[i].name = "room" + std::to_string(i);
        game.rooms[i].width = ROOM_WIDTH;
        game.rooms[i].height = ROOM_HEIGHT;
    }
    EXPECT_TRUE(game.Load());
    StartRoom(0, true);
    ClearLog();
}

CommandGame::~CommandGame()
{
    // The pending lists may still name instances that the game's end
    // deletes.
    InstanceRegistry.ObjectChangeList.Clear();
    InstanceRegistry.DepthChangeList.Clear();
    InstanceRegistry.ActivationChangeList.Clear();
    Sprite_SetTable(nullptr);
}

CInstance* CommandGame::Make(int32_t object, float x, float y)
{
    CInstance* instance = Command_Create(object, x, y);
    EXPECT_NE(instance, nullptr);
    return instance;
}

std::vector<int> CommandGame::Routines() const
{
    std::vector<int> routines;
    for (const LoggedCall& call : RoomTestGame::log)
        routines.push_back(call.routine);
    return routines;
}

double CallValues(BuiltinRoutine routine, CInstance* self, CInstance* other, std::vector<ScriptValue> args)
{
    ScriptValue result;
    routine(&result, self, other, static_cast<int>(args.size()), args.data());
    // The arguments are released only after the routine has returned, since it reads them in
    // place.
    for (ScriptValue& arg : args)
        ReleaseValue(&arg);
    // The number is taken out before the result is released; a result that is not a Real becomes
    // NaN.
    double answer = result.Kind() == VALUE_REAL ? result.real : std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(result.Kind() == VALUE_REAL || result.Kind() == VALUE_UNDEFINED);
    ReleaseValue(&result);
    return answer;
}

double Call(BuiltinRoutine routine, CInstance* self, CInstance* other, std::vector<double> args)
{
    std::vector<ScriptValue> values;
    for (double arg : args)
        values.push_back(MakeReal(arg));
    return CallValues(routine, self, other, std::move(values));
}

bool CallLeavesUndefined(BuiltinRoutine routine, CInstance* self, std::vector<double> args)
{
    return std::isnan(Call(routine, self, nullptr, std::move(args)));
}

} // namespace test
