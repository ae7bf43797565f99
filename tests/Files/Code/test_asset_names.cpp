// Asset names count as constants: each table that exists installs its find
// operation when the game data is loaded, and the constant table resolves
// names through them in its fixed order.
#include "Files/Code/Code_Constant.h"
#include "Files/Exec/Script_Main.h"
#include "Files/Object/Event_Dispatch.h"
#include "Files/Object/Object_Hash.h"
#include "Files/Object/Object_Main.h"
#include "Files/Path/Path_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Runner/Writer/Writer_Game.h"
#include "Files/Runner/Writer/Writer_Path.h"
#include "Files/Runner/Writer/Writer_Timeline.h"
#include "Files/Timeline/Timeline_Main.h"

#include "TestSupport.h"
#include "tests/Files/Runner/RunnerTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

template <class Record> Record Named(const char* name)
{
    Record record;
    record.name = name;
    return record;
}

constexpr AssetKind INSTALLED[] = {ASSET_OBJECT, ASSET_PATH, ASSET_TIMELINE, ASSET_SCRIPT, ASSET_ROOM};

class InstalledAssetNames : public testing::Test
{
protected:
    void SetUp() override
    {
        // Start-up: the constant table and the path table are made before
        // the game data is loaded (the other tables at its load).
        Code_Constant_Init();
        Path_InitTable();
    }
    void TearDown() override
    {
        Room_Free();
        Object_Lists_Free();
        Object_Free();
        TimeLine_Free();
        Path_FreeAll();
        Script_Free();
        for (AssetKind kind : INSTALLED)
            Code_Constant_SetAssetFind(kind, nullptr);
    }

    // Resolves a name; the Real it gives (-1 when unresolved) or -100 for a
    // value of another kind.
    static double Resolved(const char* name, bool* found)
    {
        ScriptValue value;
        *found = Code_Constant_Resolve(name, &value);
        double real = value.Kind() == VALUE_REAL ? value.real : -100.0;
        ReleaseValue(&value);
        return real;
    }
};

TEST_F(InstalledAssetNames, EveryKindThatExistsResolvesToItsIndex)
{
    writer::GameBuilder game;
    game.objects = {Named<writer::ObjectRecord>("obj_first"), Named<writer::ObjectRecord>("obj_hero")};
    game.scripts = {Named<writer::ScriptRecord>("scr_first"), Named<writer::ScriptRecord>("scr_move")};
    for (auto& script : game.scripts)
        script->source = "";
    game.rooms = {Named<writer::RoomRecord>("rm_title"), Named<writer::RoomRecord>("rm_level")};
    game.compiledCode = false;
    game.extraChunks = {
        [](writer::Container& c) {
            writer::WritePaths(c, {Named<writer::PathRecord>("pth_first"), Named<writer::PathRecord>("pth_patrol")});
        },
        [](writer::Container& c) {
            writer::WriteTimelines(
                c, {Named<writer::TimelineRecord>("tl_first"), Named<writer::TimelineRecord>("tl_waves")});
        },
    };
    std::string error;
    test::LoadedGame loaded(game.Build(&error));
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_TRUE(loaded.LoadAll()) << GameData_LoadError();

    struct Case
    {
        const char* name;
        double index;
    };
    const Case cases[] = {
        {"obj_hero", 1}, {"scr_move", 1}, {"rm_level", 1}, {"pth_patrol", 1}, {"tl_waves", 1}, {"obj_first", 0},
    };
    for (const Case& c : cases) {
        bool found = false;
        EXPECT_EQ(Resolved(c.name, &found), c.index) << c.name;
        EXPECT_TRUE(found) << c.name;
    }

    bool found = true;
    EXPECT_EQ(Resolved("OBJ_HERO", &found), -1.0) << "asset names are exact";
    EXPECT_FALSE(found);
    EXPECT_EQ(Resolved("obj_nobody", &found), -1.0);
    EXPECT_FALSE(found);
}

// Objects come before rooms, and any asset before a named constant.
TEST_F(InstalledAssetNames, TheEarlierKindAndAnyAssetWinOverConstants)
{
    writer::GameBuilder game;
    game.objects = {Named<writer::ObjectRecord>("other"), Named<writer::ObjectRecord>("shared")};
    game.rooms = {Named<writer::RoomRecord>("shared")};
    test::LoadedGame loaded(game.Build());
    ASSERT_TRUE(loaded.LoadAll()) << GameData_LoadError();

    bool found = false;
    EXPECT_EQ(Resolved("shared", &found), 1.0) << "the object's index, not the room's";
    EXPECT_EQ(Resolved("other", &found), 0.0) << "the object hides the built-in constant other (-2)";
}

// Objects made at run time have names too, in a game without objects.
TEST_F(InstalledAssetNames, AnObjectAddedAtRunTimeIsFoundByItsName)
{
    test::LoadedGame loaded(writer::GameBuilder{}.Build());
    ASSERT_TRUE(loaded.LoadAll()) << GameData_LoadError();
    Object_Init();
    int32_t index = Object_Add();
    bool found = false;
    EXPECT_EQ(Resolved(("__newobject" + std::to_string(index)).c_str(), &found), index);
    EXPECT_TRUE(found);
}

} // namespace
