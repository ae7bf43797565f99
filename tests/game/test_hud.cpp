// The level's head-up display and demon arrows as the game draws them: the
// draw_text, draw_sprite and draw_sprite_part_ext built-ins are watched
// while the level plays (each call noted with the font, colour and alpha
// of the moment, then drawn as usual), and a test looks at what the last
// frame drew: the badge and life bar, the kill counter, the clock, the
// camping warning, the debug lines, the start hints, the cursor and the
// arrows for demons below the view.
#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics/Graphics_Text.h"
#include "tests/game/BuiltinSwapSupport.h"
#include "tests/game/DemonRunSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace asset = game::asset;
using test::Global;
using test::SetVar;
using test::Slot;
using test::Var;

using test::WHITE;
constexpr double GREY = 8421504;
constexpr double ORANGE = 4235519;

struct Text
{
    std::string text;
    double x, y;   // top left
    double cx, cy; // centre
    double colour, alpha;
    int32_t font;
};

struct Sprite
{
    double sprite, x, y;
    double partWidth = -1; // draw_sprite_part_ext: the part's width
    double colour = -1;
};

std::vector<Text> g_texts;
std::vector<Sprite> g_sprites;
std::optional<test::BuiltinSwap> g_drawText;
std::optional<test::BuiltinSwap> g_drawSprite;
std::optional<test::BuiltinSwap> g_drawSpritePart;

double RealArg(const ScriptValue* args, int i)
{
    return game::Context::RealOf(args[i]);
}

void WatchText(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
{
    if (self != nullptr && self->objectIndex == asset::obj_controller && argc >= 3) {
        game::Context c(self, self);
        game::Value text = game::Value::CopyOf(args[2]);
        const double w = c.Call(game::BI_string_width, text).Real();
        const double h = c.Call(game::BI_string_height, text).Real();
        const double x = RealArg(args, 0);
        const double y = RealArg(args, 1);
        g_texts.push_back({text.IsString() ? text.Text() : "", x, y, x + w * 0.5, y + h * 0.5,
                           static_cast<double>(GR_Draw_GetColour() & 0xFFFFFFu), GR_Draw_GetAlpha(),
                           GR_Text_GetFont()});
    }
    g_drawText->Original()(result, self, other, argc, args);
}

void WatchSprite(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
{
    if (argc >= 4)
        g_sprites.push_back({RealArg(args, 0), RealArg(args, 2), RealArg(args, 3)});
    g_drawSprite->Original()(result, self, other, argc, args);
}

void WatchSpritePart(ScriptValue* result, CInstance* self, CInstance* other, int argc, ScriptValue* args)
{
    if (argc >= 12)
        g_sprites.push_back(
            {RealArg(args, 0), RealArg(args, 6), RealArg(args, 7), RealArg(args, 4), RealArg(args, 10)});
    g_drawSpritePart->Original()(result, self, other, argc, args);
}

class Hud : public test::PlayerRun
{
protected:
    void TearDown() override
    {
        Unwatch();
        PlayerRun::TearDown();
    }

    /// Starts watching the drawing (once) and forgets what was drawn.
    static void Watch()
    {
        if (!g_drawText) {
            g_drawText.emplace("draw_text", WatchText);
            g_drawSprite.emplace("draw_sprite", WatchSprite);
            g_drawSpritePart.emplace("draw_sprite_part_ext", WatchSpritePart);
        }
        g_texts.clear();
        g_sprites.clear();
    }

    static void Unwatch()
    {
        g_drawText.reset();
        g_drawSprite.reset();
        g_drawSpritePart.reset();
        g_texts.clear();
        g_sprites.clear();
    }

    /// The level controller, its start hints over and its clock stopped, so
    /// that only the test changes what the HUD shows.
    static CInstance* Controller()
    {
        CInstance* controller = test::InstancesOf(asset::obj_controller).at(0);
        test::SetSlot(controller, game::SLOT_startTextTimer, 0);
        controller->SetAlarm(0, 100000);
        return controller;
    }

    static const Text* Find(const std::string& text)
    {
        for (const Text& t : g_texts)
            if (t.text == text)
                return &t;
        return nullptr;
    }

    static std::vector<const Sprite*> SpritesOf(double sprite)
    {
        std::vector<const Sprite*> found;
        for (const Sprite& s : g_sprites)
            if (s.sprite == sprite)
                found.push_back(&s);
        return found;
    }

    static double Gui(const BoundName& function, CInstance* any)
    {
        return game::Context(any, any).Call(function).Real();
    }
};

// A stage with the player on a floor, on a desktop or a phone.
test::Stage Floor(bool desktop = true)
{
    test::Stage stage;
    stage.blocks = test::Floor(1600, 2800, 2000);
    stage.playerX = 2000;
    stage.playerY = test::StandingY(2000);
    stage.desktop = desktop;
    return stage;
}

// ---------------------------------------------------------------------------
// Counter and clock
// ---------------------------------------------------------------------------

struct CounterCase
{
    double kills, time;
    const char* counter;
    const char* clock;
};

// The kill counter pads to three digits and the clock shows hours (not
// limited to two digits), minutes and seconds, centred at (82, 37) and (70,
// 79) in their fonts, in white.
TEST_F(Hud, TheCounterAndTheClockReadTheGlobals)
{
    const std::vector<CounterCase> cases = {
        {0, 0, "000", "00:00:00"},       {7, 3725, "007", "01:02:05"},      {1234, 90061, "1234", "25:01:01"},
        {56, 359999, "056", "99:59:59"}, {999, 360000, "999", "100:00:00"},
    };
    size_t next = 0;
    PlayStage(Floor(), [&](CInstance* player, int n) {
        game::Context::SetGlobal(game::GLOBAL_demons_max, 0);
        test::SetSlot(player, game::SLOT_campTimer, 900);
        if (n == 0) {
            Controller();
            Watch();
        } else if (n % 2 == 0) {
            // What the frame of the last step drew.
            const CounterCase& k = cases[next++];
            SCOPED_TRACE(k.clock);
            const Text* counter = Find(k.counter);
            const Text* clock = Find(k.clock);
            EXPECT_NE(counter, nullptr);
            EXPECT_NE(clock, nullptr);
            if (counter != nullptr) {
                EXPECT_NEAR(counter->cx, 82, 0.01);
                EXPECT_NEAR(counter->cy, 37, 0.01);
                EXPECT_EQ(counter->font, asset::fnt_hud_score);
                EXPECT_EQ(counter->colour, WHITE);
            }
            if (clock != nullptr) {
                EXPECT_NEAR(clock->cx, 70, 0.01);
                EXPECT_NEAR(clock->cy, 79, 0.01);
                EXPECT_EQ(clock->font, asset::fnt_hud_time);
            }
            if (next == cases.size())
                return false;
        }
        if (n % 2 == 1) {
            game::Context::SetGlobal(game::GLOBAL_kills, cases[next].kills);
            game::Context::SetGlobal(game::GLOBAL_time, cases[next].time);
            Watch();
        }
        return true;
    });
    EXPECT_EQ(next, cases.size());
}

// ---------------------------------------------------------------------------
// Badge and life bar
// ---------------------------------------------------------------------------

// The badge of the player's ammunition at (10, 10) over its bar, which
// shows the life's share of the bar's width in a colour from grey (no
// life) to white (full); an unknown ammunition keeps the last badge.
TEST_F(Hud, TheBadgeShowsTheAmmunitionAndTheLife)
{
    struct BadgeCase
    {
        double weapon, life;
        int32_t badge, bar;
        double width, amount;
    };
    const std::vector<BadgeCase> cases = {
        {0, 100, asset::spr_hud_gun, asset::spr_hud_gun_bar, 160, 1},
        {1, 50, asset::spr_hud_bird, asset::spr_hud_bird_bar, 80, 0.5},
        {2, 10, asset::spr_hud_slug, asset::spr_hud_slug_bar, 16, 0.1},
        {7, 25, asset::spr_hud_slug, asset::spr_hud_slug_bar, 40, 0.25},
    };
    size_t next = 0;
    PlayStage(Floor(), [&](CInstance* player, int n) {
        game::Context::SetGlobal(game::GLOBAL_demons_max, 0);
        test::SetSlot(player, game::SLOT_campTimer, 900);
        if (n == 0) {
            Controller();
        } else if (n % 2 == 0) {
            const BadgeCase& k = cases[next++];
            SCOPED_TRACE(k.life);
            std::vector<const Sprite*> badges = SpritesOf(k.badge);
            std::vector<const Sprite*> bars = SpritesOf(k.bar);
            EXPECT_EQ(badges.size(), 1u);
            EXPECT_EQ(bars.size(), 1u);
            game::Context::SetGlobal(game::GLOBAL_life, 100);
            if (badges.size() == 1 && bars.size() == 1) {
                EXPECT_EQ(badges[0]->x, 10);
                EXPECT_EQ(badges[0]->y, 10);
                EXPECT_EQ(bars[0]->x, 10);
                EXPECT_EQ(bars[0]->y, 10);
                EXPECT_NEAR(bars[0]->partWidth, k.width, 1e-9);
                const double colour =
                    game::Context(player, player).Call(game::BI_merge_colour, GREY, WHITE, k.amount).Real();
                EXPECT_EQ(bars[0]->colour, colour);
                // The bar is drawn first, the badge over it.
                EXPECT_LT(bars[0] - g_sprites.data(), badges[0] - g_sprites.data());
            }
            if (next < cases.size())
                return true;
            // No life: the player dies in his End Step, before any frame
            // shows it; the HUD drawn at that moment has an empty grey bar.
            CInstance* controller = test::InstancesOf(asset::obj_controller).at(0);
            game::Context::SetGlobal(game::GLOBAL_life, 0);
            Watch();
            ScriptValue result{};
            game::routines::kvl_Object_obj_controller_Draw_64(controller, controller, &result, 0, nullptr);
            game::Context::SetGlobal(game::GLOBAL_life, 100);
            std::vector<const Sprite*> empty = SpritesOf(asset::spr_hud_slug_bar);
            EXPECT_EQ(empty.size(), 1u);
            if (empty.size() == 1) {
                EXPECT_EQ(empty[0]->partWidth, 0);
                EXPECT_EQ(empty[0]->colour, GREY);
            }
            return false;
        }
        if (n % 2 == 1) {
            test::SetSlot(player, game::SLOT_weapon, cases[next].weapon);
            // Kept above the death while the frame is drawn.
            game::Context::SetGlobal(game::GLOBAL_life, cases[next].life);
            Watch();
        }
        return true;
    });
    EXPECT_EQ(next, 4u);
}

// ---------------------------------------------------------------------------
// Camping warning, hints, debug lines, no player
// ---------------------------------------------------------------------------

// "Stop Camping!!!" in the middle of the GUI layer in white from seven
// seconds before the camping death (210 steps, not 211), but not while
// the start hints show.
TEST_F(Hud, TheCampingWarningShowsInTheLastSevenSeconds)
{
    struct WarningCase
    {
        double campTimer, startTextTimer;
        bool shown;
    };
    const std::vector<WarningCase> cases = {
        {211, 0, false}, {210, 0, true}, {1, 0, true}, {100, 20, false}, {100, 1, false},
    };
    size_t next = 0;
    CInstance* controller = nullptr;
    PlayStage(Floor(), [&](CInstance* player, int n) {
        game::Context::SetGlobal(game::GLOBAL_demons_max, 0);
        if (n == 0) {
            controller = Controller();
        } else if (n % 2 == 0) {
            const WarningCase& k = cases[next++];
            SCOPED_TRACE(k.campTimer);
            const Text* warning = Find("Stop Camping!!!");
            EXPECT_EQ(warning != nullptr, k.shown);
            if (warning != nullptr) {
                EXPECT_NEAR(warning->cx, Gui(game::BI_display_get_gui_width, player) * 0.5, 0.01);
                EXPECT_NEAR(warning->cy, Gui(game::BI_display_get_gui_height, player) * 0.5, 0.01);
                EXPECT_EQ(warning->font, asset::fnt_hud_warning);
                EXPECT_EQ(warning->colour, WHITE);
            }
            if (next == cases.size())
                return false;
        }
        if (n % 2 == 1) {
            // The player's Begin Step counts the timer down once before the
            // frame.
            test::SetSlot(player, game::SLOT_campTimer, cases[next].campTimer + 1);
            test::SetSlot(player, game::SLOT_campRegionX, Var(player, game::VAR_x));
            test::SetSlot(player, game::SLOT_campRegionY, Var(player, game::VAR_y));
            test::SetSlot(controller, game::SLOT_startTextTimer, cases[next].startTextTimer);
            Watch();
        } else {
            test::SetSlot(player, game::SLOT_campTimer, 900);
        }
        return true;
    });
    EXPECT_EQ(next, cases.size());
}

// The start hints: for keys and mouse on a desktop, for the sticks and
// swipes on a phone (50 units higher), 35 units above and below the
// middle, in orange; over their last half second they fade.
TEST_F(Hud, TheStartHintsNameTheControlsOfTheDevice)
{
    struct HintCase
    {
        bool phone;
        double startTextTimer; // before the frame's count
        const char* upper;
        const char* lower;
        double alpha;
    };
    const std::vector<HintCase> cases = {
        {false, 75, "Arrow Keys to Move", "Mouse to Shoot", 1},
        {true, 75, "Joysticks to Move", "Swipe to Jump", 1},
        {false, 10, "Arrow Keys to Move", "Mouse to Shoot", 0.6},
        {false, 1, "Arrow Keys to Move", "Mouse to Shoot", 0},
    };
    size_t next = 0;
    CInstance* controller = nullptr;
    PlayStage(Floor(), [&](CInstance* player, int n) {
        game::Context::SetGlobal(game::GLOBAL_demons_max, 0);
        test::SetSlot(player, game::SLOT_campTimer, 900);
        if (n == 0) {
            controller = Controller();
        } else if (n % 2 == 0) {
            const HintCase& k = cases[next++];
            SCOPED_TRACE(k.upper);
            const double middleX = Gui(game::BI_display_get_gui_width, player) * 0.5;
            const double middleY = Gui(game::BI_display_get_gui_height, player) * 0.5 + (k.phone ? -50 : 0);
            const Text* upper = Find(k.upper);
            const Text* lower = Find(k.lower);
            EXPECT_NE(upper, nullptr);
            EXPECT_NE(lower, nullptr);
            if (upper != nullptr && lower != nullptr) {
                EXPECT_NEAR(upper->cx, middleX, 0.01);
                EXPECT_NEAR(upper->cy, middleY - 35, 0.01);
                EXPECT_NEAR(lower->cx, middleX, 0.01);
                EXPECT_NEAR(lower->cy, middleY + 35, 0.01);
                EXPECT_EQ(upper->colour, ORANGE);
                EXPECT_EQ(upper->font, asset::fnt_hud_warning);
                EXPECT_NEAR(upper->alpha, k.alpha, 1e-6);
            }
            EXPECT_EQ(Slot(controller, game::SLOT_startTextTimer), k.startTextTimer - 1);
            game::Context::SetGlobal(game::GLOBAL_dev_phone, 0);
            game::Context::SetGlobal(game::GLOBAL_dev_desktop, 1);
            if (next == cases.size())
                return false;
        }
        if (n % 2 == 1) {
            game::Context::SetGlobal(game::GLOBAL_dev_phone, cases[next].phone ? 1 : 0);
            game::Context::SetGlobal(game::GLOBAL_dev_desktop, cases[next].phone ? 0 : 1);
            test::SetSlot(controller, game::SLOT_startTextTimer, cases[next].startTextTimer);
            Watch();
        }
        return true;
    });
    EXPECT_EQ(next, cases.size());
}

// With debug on, three orange lines at x 22 from the GUI layer's bottom
// upwards, each a line height (the font's "T" and 4) apart: the frame
// rate, the demons spawned and the demons alive.
TEST_F(Hud, TheDebugLinesCountTheDemons)
{
    bool checked = false;
    PlayStage(test::DemonStage(), [&](CInstance* player, int n) {
        if (n == 0) {
            Controller();
            game::Context::SetGlobal(game::GLOBAL_demons_max, 0);
            game::Context::SetGlobal(game::GLOBAL_demon_spawned, 17);
            game::Context::SetGlobal(game::GLOBAL_debug, 1);
            for (int i = 0; i < 3; i++)
                test::PlacedDemon(1800 + 200 * i, test::DEMON_Y, true);
            Watch();
            return true;
        }
        std::vector<const Text*> lines;
        for (const Text& t : g_texts)
            if (t.font == asset::fnt_hud_debug)
                lines.push_back(&t);
        EXPECT_EQ(lines.size(), 3u);
        if (lines.size() == 3) {
            EXPECT_EQ(lines[0]->text.rfind("FPS - ", 0), 0u) << lines[0]->text;
            EXPECT_EQ(lines[1]->text, "DZ Spawned - 17");
            EXPECT_EQ(lines[2]->text, "DZ Live - 3");
            game::Context c(player, player);
            GR_Text_SetFont(asset::fnt_hud_debug);
            const double height = c.Call(game::BI_string_height, "T").Real() + 4;
            const double bottom = Gui(game::BI_display_get_gui_height, player) - 12;
            for (size_t i = 0; i < 3; i++) {
                EXPECT_EQ(lines[i]->x, 22);
                EXPECT_NEAR(lines[i]->y, bottom - height * static_cast<double>(i + 1), 1e-9);
                EXPECT_EQ(lines[i]->colour, ORANGE);
            }
        }
        checked = true;
        return false;
    });
    EXPECT_TRUE(checked);
}

// Without a player (he is dead) there is no badge, bar, counter, clock or
// warning; the hints still show.
TEST_F(Hud, WithoutAPlayerOnlyTheHintsShow)
{
    bool checked = false;
    PlayStage(Floor(), [&](CInstance* player, int n) {
        if (n == 0) {
            CInstance* controller = Controller();
            game::Context::SetGlobal(game::GLOBAL_demons_max, 0);
            test::SetSlot(controller, game::SLOT_startTextTimer, 40);
            InstanceDestroy(player);
            Watch();
            return true;
        }
        for (double sprite : {asset::spr_hud_gun, asset::spr_hud_gun_bar})
            EXPECT_TRUE(SpritesOf(sprite).empty());
        EXPECT_EQ(Find("000"), nullptr);
        EXPECT_EQ(Find("00:00:00"), nullptr);
        EXPECT_EQ(Find("Stop Camping!!!"), nullptr);
        EXPECT_NE(Find("Arrow Keys to Move"), nullptr);
        EXPECT_NE(Find("Mouse to Shoot"), nullptr);
        checked = true;
        return false;
    });
    EXPECT_TRUE(checked);
}

// ---------------------------------------------------------------------------
// Cursor and demon indicators
// ---------------------------------------------------------------------------

// The arrow stands on the view's bottom edge at the x of each demon that
// lies strictly inside the view's width and strictly between its bottom
// edge and one view height below; a demon near the room's top counts as
// below a view at the room's bottom (the wrap). On a desktop the cursor is
// drawn at the mouse.
TEST_F(Hud, ArrowsPointAtDemonsJustBelowTheView)
{
    struct Spot
    {
        double x, y;
        bool marked;
    };
    bool checked = false;
    const double left = 800;
    double top = 0, width = 0, height = 0, roomHeight = 0;
    std::vector<double> marked;
    // Demons that stand still where they are put.
    auto place = [&](const std::vector<Spot>& spots) {
        for (CInstance* demon : test::InstancesOf(asset::obj_demon))
            InstanceDestroy(demon);
        marked.clear();
        for (const Spot& spot : spots) {
            CInstance* demon = test::PlacedDemon(spot.x, spot.y, true);
            test::SetSlots(demon, {game::SLOT_isAttacked, game::SLOT_speed_gravity}, {1, 0});
            if (spot.marked)
                marked.push_back(spot.x);
        }
        CInstance* controller = test::InstancesOf(asset::obj_controller).at(0);
        SetVar(controller, game::VAR_view_xview, left, 0);
        SetVar(controller, game::VAR_view_yview, top, 0);
        Watch();
    };
    auto check = [&] {
        std::vector<double> xs;
        for (const Sprite* arrow : SpritesOf(asset::spr_indicator)) {
            xs.push_back(arrow->x);
            EXPECT_EQ(arrow->y, top + height);
        }
        std::sort(xs.begin(), xs.end());
        std::sort(marked.begin(), marked.end());
        EXPECT_EQ(xs, marked) << "view top " << top;
        EXPECT_EQ(SpritesOf(asset::spr_cursor).size(), 1u);
    };
    PlayStage(Floor(), [&](CInstance* player, int n) {
        if (n == 0) {
            Controller();
            game::Context::SetGlobal(game::GLOBAL_demons_max, 0);
            width = Var(player, game::VAR_view_wview, 0);
            height = Var(player, game::VAR_view_hview, 0);
            roomHeight = Var(player, game::VAR_room_height);
            // No camera moves the view from now on.
            InstanceDestroy(player);
            return true;
        }
        if (n == 1) {
            // The view at the room's top: demons below it, none by the wrap.
            top = 0;
            place({
                {left + width * 0.5, top + height + 1, true},
                {left + width, top + height + 1, false},
                {left + width - 1, top + height + 1, true},
                {left, top + height + 1, false},
                {left + 1, top + height + 1, true},
                {left + width * 0.5 + 10, top + height, false},
                {left + 100, top + 2 * height - 1, true},
                {left + 110, top + 2 * height, false},
                {left + 300, top + 10, false},
            });
            return true;
        }
        if (n == 2) {
            check();
            // The view at the room's bottom: demons near the room's top are
            // below it across the wrap.
            top = roomHeight - height;
            place({
                {left + 200, 1000, true},
                {left + 210, top - roomHeight + 2 * height, false},
                {left + 220, top + 10, false},
            });
            return true;
        }
        check();
        checked = true;
        return false;
    });
    EXPECT_TRUE(checked);
}

} // namespace
