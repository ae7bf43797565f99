// The compiled game's hand-over, read through the real loader: its slot
// counts, and the engine ids its variable and built-in names get at load.
#include "Files/Exec/Exec_Function.h"
#include "Files/Object/Object_Main.h"
#include "Files/Room/Room_Main.h"
#include "Files/Variable/Store/Variable_Names.h"
#include "Files/Variable/Variable_Builtin.h"
#include "game/Game_Names.h"
#include "game/Game_Slots.h"
#include "tests/Files/Runner/RunnerTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

constexpr int32_t EXTENSION_ID_BASE = 500000;

class GameDescriptorLoad : public testing::Test
{
protected:
    void SetUp() override
    {
        // The runner's start-up registers the built-in variables before
        // the game is loaded.
        RegisterBuiltinVariables();
        Runner_SetDescriptorFiller(FillGameDescriptor);
        ASSERT_TRUE(game.LoadAll()) << GameData_LoadError();
    }
    void TearDown() override
    {
        Room_Free();
        Object_Free();
        BuiltinVariable_Free();
    }

    static std::vector<BoundName*> Records(BoundName** table)
    {
        std::vector<BoundName*> records;
        for (BoundName** entry = table; entry != nullptr && *entry != nullptr; entry++)
            records.push_back(*entry);
        return records;
    }

    test::LoadedGame game;
};

TEST_F(GameDescriptorLoad, StatesTheGamesSlotCounts)
{
    EXPECT_EQ(Descriptor.globalSlotCount, 47);
    EXPECT_EQ(Descriptor.instanceSlotCount, 307);
    EXPECT_EQ(GlobalSlots.count, 47);
    ASSERT_NE(GlobalSlots.values, nullptr);
}

TEST_F(GameDescriptorLoad, EveryVariableNameGetsItsId)
{
    std::vector<BoundName*> names = Records(Descriptor.variableNames);
    ASSERT_EQ(names.size(), 396u);

    // The globals lead in slot order, then the names used only on
    // instances, then the engine's own variables.
    EXPECT_STREQ(names[game::GLOBAL_stack]->name, "stack");
    EXPECT_STREQ(names[game::GLOBAL_life]->name, "life");
    EXPECT_STREQ(names[game::GLOBAL_version]->name, "version");
    EXPECT_STREQ(names[game::GLOBAL_kvkb_char_sprites]->name, "kvkb_char_sprites");
    EXPECT_STREQ(names[47]->name, "child");
    EXPECT_STREQ(names[350]->name, "sprClimbingUp");
    EXPECT_STREQ(names[351]->name, "object_index");
    EXPECT_STREQ(names[395]->name, "game_save_id");

    std::set<std::string> seen;
    std::set<int32_t> userIds;
    for (size_t i = 0; i < names.size(); i++) {
        const BoundName* name = names[i];
        SCOPED_TRACE(name->name);
        EXPECT_TRUE(seen.insert(name->name).second) << "listed twice";
        if (i >= 351) {
            // A built-in variable binds its index in the engine's table.
            EXPECT_GE(name->id, 0);
            EXPECT_LT(name->id, VARIABLE_ID_BUILTIN_LIMIT);
        } else {
            EXPECT_GE(name->id, VARIABLE_ID_USER_BASE);
            EXPECT_TRUE(userIds.insert(name->id).second);
        }
        EXPECT_STREQ(Code_Variable_GetName(name->id), name->name);
    }
    // The records the routines use are the ones in the table.
    EXPECT_EQ(names[351], &game::VAR_object_index);
    EXPECT_EQ(game::VAR_alarm.id, Code_Variable_GetId("alarm"));
}

TEST_F(GameDescriptorLoad, EveryBuiltinNameGetsItsId)
{
    std::vector<BoundName*> names = Records(Descriptor.builtinNames);
    ASSERT_EQ(names.size(), 127u);
    EXPECT_STREQ(names.front()->name, "object_is_ancestor");
    EXPECT_STREQ(names.back()->name, "keyboard_check");

    const std::set<std::string> analytics = {"GoogleAnalytics_Init", "GoogleAnalytics_SendEventExt",
                                             "GoogleAnalytics_SendScreenView"};
    std::set<std::string> seen;
    for (const BoundName* name : names) {
        SCOPED_TRACE(name->name);
        EXPECT_TRUE(seen.insert(name->name).second) << "listed twice";
        if (analytics.count(name->name) != 0) {
            EXPECT_GE(name->id, EXTENSION_ID_BASE);
        } else {
            const BuiltinFunction* builtin = Builtin_Get(name->id);
            ASSERT_NE(builtin, nullptr);
            EXPECT_STREQ(builtin->name, name->name);
        }
    }
}

} // namespace
