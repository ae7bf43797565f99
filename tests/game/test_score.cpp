// The score screen played headless: the scores from the time and the kills,
// the reveal and the name-entry decision on its 51st step, the keyboard
// highlight and Enter over the three buttons, what each button does, the
// visit to the high-score table and back, and the view fitted to the
// window.
#include "Files/Command/Command_Instance.h"
#include "Files/Exec/Exec_Game.h"
#include "Files/Graphics_API/Window_Glue.h"
#include "Files/IO/IO_Input.h"
#include "Files/Object/Instance_Class.h"
#include "Files/Room/Room_Class.h"
#include "Platform/RunState.h"
#include "game/Game_Call.h"
#include "game/Game_Names.h"
#include "game/Game_Slots.h"
#include "game/generated/Game_Assets.h"
#include "tests/game/MenuTestSupport.h"
#include "tests/game/ScoreTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::Context;
using game::Value;
using test::Global;
using test::ScoreButtons;
using test::SlotOf;
namespace asset = game::asset;

class ScoreScreen : public test::ScoreRun
{
protected:
    /// The keyboard highlights of High Scores, Play Again and Quit Game.
    static std::vector<double> Highlights()
    {
        ScoreButtons b = ScoreButtons::Find();
        return {SlotOf(b.highscores, game::SLOT_override), SlotOf(b.play, game::SLOT_override),
                SlotOf(b.end, game::SLOT_override)};
    }

    /// Sets the tenth (lowest) high score.
    static void SetTenthScore(double score)
    {
        CInstance* any = CurrentRoom->active.first;
        Context c(any, any);
        Value list = Value::CopyOf(Context::Global(game::GLOBAL_highscores_scores));
        c.Call(game::BI_ds_list_delete, list, 9);
        c.Call(game::BI_ds_list_insert, list, 9, score);
    }
};

// The aggression (kills per two seconds, to two decimals) and the final
// score (time x the rounded aggression, rounded half to even).
TEST_F(ScoreScreen, ScoresFromTimeAndKills)
{
    struct Case
    {
        double time, kills, aggression, final;
    };
    const Case cases[] = {
        {0, 0, 0, 0},
        {100, 0, 0, 0},
        {0, 5, 0, 0},
        {100, 37, 0.74, 74},
        {3, 1, 0.67, 2},
        {1, 1, 2, 2},
        {7, 3, 0.86, 6},
        {150, 1, 0.01, 2},
        {250, 1, 0.01, 2},
        {400, 1, 0, 0},
        {86400, 1000, 0.02, 1728},
        {90061, 12345, 0.27, 24316},
    };
    Walk([&](CInstance*, int n) -> bool {
        EXPECT_EQ(n, 0);
        EXPECT_EQ(Global(game::GLOBAL_aggression), 0);
        EXPECT_EQ(Global(game::GLOBAL_final), 0);
        for (const Case& test : cases) {
            Context::SetGlobal(game::GLOBAL_time, test.time);
            Context::SetGlobal(game::GLOBAL_kills, test.kills);
            CInstance* screen = Instance_Find(InstanceCreate(0, 0, asset::obj_score));
            if (screen == nullptr) {
                ADD_FAILURE() << "no score screen made";
                return true;
            }
            EXPECT_DOUBLE_EQ(Global(game::GLOBAL_aggression), test.aggression) << test.time << " s, " << test.kills;
            EXPECT_EQ(Global(game::GLOBAL_final), test.final) << test.time << " s, " << test.kills;
            EXPECT_EQ(SlotOf(screen, game::SLOT_finish_alpha), -0.2);
            EXPECT_EQ(SlotOf(screen, game::SLOT_finish_done), 0);
            InstanceDestroy(screen);
        }
        return true;
    });
}

// Fifty steps of results only; on the 51st the three buttons (no score
// earned a place: no name entry), made Quit Game first, placed from the
// view and styled as the screen asks.
TEST_F(ScoreScreen, ButtonsComeOnTheFiftyFirstStep)
{
    int infos = -1;
    Walk([&](CInstance* screen, int n) {
        if (screen == nullptr)
            return false;
        if (n == 0)
            infos = static_cast<int>(test::InstancesOf(asset::obj_score_info).size());
        if (n <= 50) {
            EXPECT_TRUE(ScoreButtons::Find().None()) << "step " << n;
            // Keys before the buttons exist do nothing.
            test::PressKey(n % 2 == 0 ? VK_UP : VK_RETURN);
            return false;
        }
        ScoreButtons b = ScoreButtons::Find();
        if (n == 51) {
            EXPECT_TRUE(b.All());
            EXPECT_EQ(SlotOf(screen, game::SLOT_finish_done), 1);
            EXPECT_EQ(test::FirstInstanceOf(asset::obj_score_input), nullptr);
            EXPECT_EQ(test::FirstInstanceOf(asset::obj_score_keyboard), nullptr);
            if (b.All()) {
                EXPECT_LT(b.end->id, b.play->id);
                EXPECT_LT(b.play->id, b.highscores->id);
            }
            return false;
        }
        // A step later the buttons have placed themselves.
        EXPECT_EQ(test::MenuStack(), std::vector<double>{asset::rm_score});
        double w = test::ViewOf(screen, game::VAR_view_wview);
        double h = test::ViewOf(screen, game::VAR_view_hview);
        EXPECT_EQ(h, 768);
        struct Expected
        {
            CInstance* button;
            double x, y;
            const char* text;
            int32_t font;
            double colour;
        };
        for (const Expected& e :
             {Expected{b.play, 240, h - 120, "Play Again", asset::fnt_score_button, 16777215},
              Expected{b.highscores, w - 240, h - 120, "High Scores", asset::fnt_score_button, 16777215},
              Expected{b.end, w * 0.5, h - 190, "Quit Game", asset::fnt_menu_subtitle, 8421504}}) {
            EXPECT_EQ(test::VariableOf(e.button, game::VAR_x), e.x) << e.text;
            EXPECT_EQ(test::VariableOf(e.button, game::VAR_y), e.y) << e.text;
            EXPECT_EQ(test::TextOf(e.button, game::SLOT_text_on), e.text);
            EXPECT_EQ(test::TextOf(e.button, game::SLOT_text_off), e.text);
            EXPECT_EQ(SlotOf(e.button, game::SLOT_font), e.font) << e.text;
            EXPECT_EQ(SlotOf(e.button, game::SLOT_colour_off), e.colour) << e.text;
            EXPECT_EQ(SlotOf(e.button, game::SLOT_colour_hover), 65535) << e.text;
            EXPECT_EQ(SlotOf(e.button, game::SLOT_override), 0) << e.text;
            EXPECT_EQ(SlotOf(e.button, game::SLOT_state), 0) << e.text;
            EXPECT_EQ(SlotOf(e.button, game::SLOT_selectable), 1) << e.text;
        }
        EXPECT_EQ(test::VariableOf(b.end, game::VAR_visible), 1);
        EXPECT_EQ(infos, 1);
        return true;
    });
}

// The decision of the 51st step, made again for each case by rewinding the
// reveal: name entry when the final score is not 0 and at least the tenth
// high score, on a tablet or phone (their whole part) with the on-screen
// keyboard; else the buttons.
TEST_F(ScoreScreen, NameEntryDecision)
{
    struct Case
    {
        const char* what;
        double final, tenth, tablet, phone;
        int32_t made; // -1: the buttons
    };
    const Case cases[] = {
        {"no scores stored, any score enters", 5, 0, 0, 0, asset::obj_score_input},
        {"a tie with the tenth enters", 74, 74, 0, 0, asset::obj_score_input},
        {"one below the tenth does not", 73, 74, 0, 0, -1},
        {"above the tenth enters", 75, 74, 0, 0, asset::obj_score_input},
        {"a score of 0 never enters", 0, 0, 0, 0, -1},
        {"on a tablet, the on-screen keyboard", 80, 74, 1, 0, asset::obj_score_keyboard},
        {"on a phone, the on-screen keyboard", 80, 74, 0, 1, asset::obj_score_keyboard},
        {"a tablet flag of 0.7 is no tablet", 80, 74, 0.7, 0, asset::obj_score_input},
    };
    size_t next = 0;
    auto clear = [] {
        for (int32_t object : {asset::obj_score_input, asset::obj_score_keyboard, asset::obj_score_end,
                               asset::obj_score_play, asset::obj_score_highscores})
            for (CInstance* instance : test::InstancesOf(object))
                InstanceDestroy(instance);
    };
    WalkWithButtons([&](CInstance* screen, int n) {
        if (n % 2 == 1) {
            const Case& test = cases[next++];
            bool buttons = ScoreButtons::Find().All();
            EXPECT_EQ(buttons, test.made < 0) << test.what;
            EXPECT_EQ(ScoreButtons::Find().None(), test.made >= 0) << test.what;
            for (int32_t entry : {asset::obj_score_input, asset::obj_score_keyboard})
                EXPECT_EQ(test::InstancesOf(entry).size(), entry == test.made ? 1u : 0u) << test.what;
            EXPECT_EQ(SlotOf(screen, game::SLOT_value), test.tenth) << test.what;
            EXPECT_EQ(SlotOf(screen, game::SLOT_finish_done), 1) << test.what;
            return next == std::size(cases);
        }
        const Case& test = cases[next];
        clear();
        Context::SetGlobal(game::GLOBAL_final, test.final);
        Context::SetGlobal(game::GLOBAL_dev_tablet, test.tablet);
        Context::SetGlobal(game::GLOBAL_dev_phone, test.phone);
        SetTenthScore(test.tenth);
        Context::SetSlot(screen, game::SLOT_finish_alpha, 0.295);
        Context::SetSlot(screen, game::SLOT_finish_done, 0);
        return false;
    });
    EXPECT_EQ(next, std::size(cases));
}

// The arrow keys and W, A, S, D move the highlight; Down only from Quit
// Game; Enter without a highlight does nothing.
TEST_F(ScoreScreen, KeyboardHighlight)
{
    struct Step
    {
        int32_t key;
        std::vector<double> highlights; // High Scores, Play Again, Quit Game
    };
    const std::vector<Step> steps = {
        {VK_RETURN, {0, 0, 0}}, {VK_DOWN, {0, 0, 0}}, {VK_RIGHT, {1, 0, 0}}, {VK_DOWN, {1, 0, 0}}, {VK_LEFT, {0, 1, 0}},
        {VK_UP, {0, 0, 1}},     {VK_DOWN, {0, 1, 0}}, {'D', {1, 0, 0}},      {'W', {0, 0, 1}},     {'S', {0, 1, 0}},
        {'A', {0, 1, 0}},       {'W', {0, 0, 1}},     {'A', {0, 1, 0}},
    };
    WalkWithButtons([&](CInstance*, int n) {
        size_t i = static_cast<size_t>(n / 2);
        if (n % 2 == 0) {
            test::PressKey(steps[i].key);
            return false;
        }
        EXPECT_EQ(Highlights(), steps[i].highlights) << "after key " << steps[i].key << " (" << i << ")";
        EXPECT_EQ(test::MenuStack(), std::vector<double>{asset::rm_score});
        ScoreButtons b = ScoreButtons::Find();
        for (CInstance* button : {b.highscores, b.play, b.end})
            EXPECT_EQ(SlotOf(button, game::SLOT_state), 0);
        return i + 1 == steps.size();
    });
}

// Left then Enter: Play Again, a fresh level as the only screen, and the
// score room no longer kept.
TEST_F(ScoreScreen, LeftThenEnterPlaysAgain)
{
    WalkWithButtons([&](CInstance* screen, int n) {
        if (n == 0) {
            // As after a visit to the high-score table.
            Context(screen, screen).Set(game::VAR_room_persistent, 1);
            test::PressKey(VK_LEFT);
        }
        if (n == 1)
            test::PressKey(VK_RETURN);
        if (n == 2) {
            EXPECT_EQ(test::MenuStack(), (std::vector<double>{asset::rm_score, asset::lvl_cement}));
            EXPECT_EQ(test::VariableOf(screen, game::VAR_room_persistent), 0);
        }
        if (screen != nullptr)
            return false;
        EXPECT_EQ(CurrentRoomIndex, asset::lvl_cement);
        EXPECT_EQ(test::MenuStack(), std::vector<double>{asset::lvl_cement});
        return true;
    });
}

// Right then Enter: the high-score table over a kept score room; back from
// it, the same screen with the same buttons, no reveal again.
TEST_F(ScoreScreen, RightThenEnterShowsTheHighScoresAndBackReturns)
{
    int32_t screenId = 0, playId = 0;
    bool visited = false;
    time = 100;
    kills = 37;
    onStartUp = [] { SetTenthScore(1000); };
    WalkWithButtons([&](CInstance* screen, int n) {
        if (n == 0) {
            screenId = screen->id;
            playId = ScoreButtons::Find().play->id;
            test::PressKey(VK_RIGHT);
        }
        if (n == 1)
            test::PressKey(VK_RETURN);
        if (n == 2) {
            EXPECT_EQ(test::MenuStack(), (std::vector<double>{asset::rm_score, asset::rm_highscores}));
            EXPECT_EQ(test::VariableOf(screen, game::VAR_room_persistent), 1);
            EXPECT_EQ(Highlights(), (std::vector<double>{0, 0, 0}));
        }
        if (!visited && CurrentRoomIndex == asset::rm_highscores) {
            visited = true;
            // The table's Back pops the stack.
            CInstance* any = CurrentRoom->active.first;
            game::CallScript(Context(any, any), game::routines::kvl_Script_menu_pop);
            return false;
        }
        if (!visited || screen == nullptr)
            return false;
        EXPECT_EQ(screen->id, screenId);
        EXPECT_EQ(ScoreButtons::Find().play->id, playId);
        EXPECT_EQ(test::InstancesOf(asset::obj_score).size(), 1u);
        EXPECT_EQ(test::InstancesOf(asset::obj_score_info).size(), 1u);
        EXPECT_EQ(test::InstancesOf(asset::obj_score_play).size(), 1u);
        EXPECT_EQ(SlotOf(screen, game::SLOT_finish_done), 1);
        EXPECT_EQ(Global(game::GLOBAL_final), 74);
        EXPECT_EQ(test::MenuStack(), std::vector<double>{asset::rm_score});
        return true;
    });
    EXPECT_TRUE(visited);
}

// Up then Enter ends the game, also where Quit Game is neither drawn nor
// clickable (iOS, a browser).
TEST_F(ScoreScreen, UpThenEnterQuits)
{
    for (bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "hidden Quit Game" : "shown Quit Game");
        onStartUp = [&] { Context::SetGlobal(game::GLOBAL_ops_ios, hidden ? 1 : 0); };
        int enteredAt = -1;
        int seen = WalkWithButtons([&](CInstance*, int n) {
            ScoreButtons b = ScoreButtons::Find();
            if (n == 0) {
                EXPECT_EQ(test::VariableOf(b.end, game::VAR_visible), hidden ? 0 : 1);
                EXPECT_EQ(SlotOf(b.end, game::SLOT_selectable), hidden ? 0 : 1);
                test::PressKey(VK_UP);
            }
            if (n == 1) {
                EXPECT_EQ(Highlights(), (std::vector<double>{0, 0, 1}));
                test::PressKey(VK_RETURN);
                enteredAt = n;
            }
            // The game ends in the step of the Enter: no step follows.
            EXPECT_LE(n, 1);
            return n > 1;
        });
        EXPECT_EQ(enteredAt, 1);
        // The buttons came on step 51 and the game ended in the next step.
        EXPECT_EQ(seen, 51 + 2);
    }
}

// Pointing at a button takes the keyboard highlight away from all three.
TEST_F(ScoreScreen, PointingClearsTheHighlight)
{
    WalkWithButtons([&](CInstance* screen, int n) {
        ScoreButtons b = ScoreButtons::Find();
        if (n == 0) {
            test::PressKey(VK_UP);
            return false;
        }
        if (n == 1) {
            EXPECT_EQ(Highlights(), (std::vector<double>{0, 0, 1}));
            return false;
        }
        // The pointer on Play Again's text, in window pixels.
        double scaleX = test::ViewOf(screen, game::VAR_view_wport) / test::ViewOf(screen, game::VAR_view_wview);
        double scaleY = test::ViewOf(screen, game::VAR_view_hport) / test::ViewOf(screen, game::VAR_view_hview);
        double x = test::VariableOf(b.play, game::VAR_x), y = test::VariableOf(b.play, game::VAR_y) + 15;
        test::Pointer(static_cast<int32_t>(x * scaleX), static_cast<int32_t>(y * scaleY));
        if (n < 5)
            return false;
        EXPECT_EQ(Highlights(), (std::vector<double>{0, 0, 0}));
        EXPECT_EQ(SlotOf(b.play, game::SLOT_hover), 1);
        return true;
    });
}

// A 1600 x 900 window: the view 768 high and floor(768 x 16 / 9) = 1365
// wide, the buttons placed from it.
TEST_F(ScoreScreen, ViewFitsTheWindow)
{
    WalkWithButtons([&](CInstance* screen, int n) {
        if (n == 0)
            Window_SetSize(1600, 900);
        if (test::ViewOf(screen, game::VAR_view_wport) != 1600) {
            EXPECT_LT(n, 60) << "the window never took its new size";
            return n >= 60;
        }
        if (n < 70)
            return false;
        EXPECT_EQ(test::ViewOf(screen, game::VAR_view_hport), 900);
        EXPECT_EQ(test::ViewOf(screen, game::VAR_view_wview), 1365);
        EXPECT_EQ(test::ViewOf(screen, game::VAR_view_hview), 768);
        EXPECT_EQ(SlotOf(screen, game::SLOT_aspect), 1600.0 / 900.0);
        ScoreButtons b = ScoreButtons::Find();
        EXPECT_EQ(test::VariableOf(b.highscores, game::VAR_x), 1365 - 240);
        EXPECT_EQ(test::VariableOf(b.highscores, game::VAR_y), 768 - 120);
        EXPECT_EQ(test::VariableOf(b.end, game::VAR_x), 682.5);
        EXPECT_EQ(test::VariableOf(b.end, game::VAR_y), 768 - 190);
        EXPECT_EQ(test::VariableOf(b.play, game::VAR_x), 240);
        return true;
    });
}

// The table's own Back (Escape) returns to the same score screen with its
// state kept; so does a visit that clears the scores on the way, which
// empties the high scores but leaves the game's result as it was.
TEST_F(ScoreScreen, BackFromTheTableKeepsTheScreenAndClearingKeepsTheResult)
{
    for (bool clear : {false, true}) {
        SCOPED_TRACE(clear ? "cleared on the way" : "straight back");
        int32_t screenId = 0, playId = 0;
        std::vector<double> rooms;
        int inRoom = 0;
        time = 100;
        kills = 37;
        onStartUp = [] { SetTenthScore(1000); };
        WalkWithButtons([&](CInstance* screen, int n) {
            if (rooms.empty() || rooms.back() != CurrentRoomIndex) {
                rooms.push_back(CurrentRoomIndex);
                inRoom = 0;
            }
            inRoom++;
            if (n == 0) {
                screenId = screen->id;
                playId = ScoreButtons::Find().play->id;
                test::PressKey(VK_RIGHT);
            }
            if (n == 1)
                test::PressKey(VK_RETURN);
            // On the table the first time with `clear`, and on the question:
            // Down to Back, Down to Reset, Enter.
            bool choose = (CurrentRoomIndex == asset::rm_highscores && clear && rooms.size() == 2) ||
                          CurrentRoomIndex == asset::rm_clear;
            if (choose && (inRoom == 5 || inRoom == 10))
                test::PressKey(VK_DOWN);
            if (choose && inRoom == 20)
                test::PressKey(VK_RETURN);
            if (!choose && CurrentRoomIndex == asset::rm_highscores && inRoom == 5)
                test::PressKey(VK_ESCAPE);
            if (rooms.size() < 3 || screen == nullptr)
                return false;
            EXPECT_EQ(screen->id, screenId);
            EXPECT_EQ(ScoreButtons::Find().play->id, playId);
            EXPECT_EQ(test::InstancesOf(asset::obj_score).size(), 1u);
            EXPECT_EQ(test::InstancesOf(asset::obj_score_info).size(), 1u);
            EXPECT_EQ(SlotOf(screen, game::SLOT_finish_done), 1);
            EXPECT_EQ(Global(game::GLOBAL_time), 100);
            EXPECT_EQ(Global(game::GLOBAL_kills), 37);
            EXPECT_EQ(Global(game::GLOBAL_aggression), 0.74);
            EXPECT_EQ(Global(game::GLOBAL_final), 74);
            EXPECT_EQ(test::MenuStack(), std::vector<double>{asset::rm_score});
            EXPECT_EQ(std::stod(test::ListOfGlobal(game::GLOBAL_highscores_scores)[9]), clear ? 0 : 1000);
            return true;
        });
        const std::vector<double> straight = {asset::rm_score, asset::rm_highscores, asset::rm_score};
        const std::vector<double> cleared = {asset::rm_score, asset::rm_highscores, asset::rm_clear,
                                             asset::rm_highscores, asset::rm_score};
        EXPECT_EQ(rooms, clear ? cleared : straight);
    }
}

} // namespace
