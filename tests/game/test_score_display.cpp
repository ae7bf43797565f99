// The results drawn on the score screen: obj_score_info's Draw run on the
// live score screen with draw_text watched, so each text is seen with its
// place, font, colour and alpha as the engine had them when it was drawn.
#include "Files/Exec/Exec_Function.h"
#include "Files/Exec/Exec_Game.h"
#include "Files/Graphics/Draw_State.h"
#include "Files/Graphics/Graphics_Text.h"
#include "Files/Object/Instance_Class.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Slots.h"
#include "game/generated/Game_Assets.h"
#include "tests/game/BuiltinSwapSupport.h"
#include "tests/game/FrameReadSupport.h"
#include "tests/game/ScoreTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using game::Context;
using game::Value;
namespace asset = game::asset;

// The drawing colour without its alpha byte.
constexpr uint32_t RGB_MASK = 0xFFFFFF;

// One draw_text call as the engine saw it.
struct Drawn
{
    double x, y;
    std::string text;
    int32_t font;
    uint32_t colour;
    float alpha;
};

std::vector<Drawn> g_drawn;

void DrawTextSpy(ScriptValue*, CInstance*, CInstance*, int argc, ScriptValue* args)
{
    ASSERT_EQ(argc, 3);
    Value text = Value::CopyOf(args[2]);
    g_drawn.push_back({Context::RealOf(args[0]), Context::RealOf(args[1]), text.Text(), GR_Text_GetFont(),
                       GR_Draw_GetColour() & RGB_MASK, GR_Draw_GetAlpha()});
}

class ScoreDisplay : public test::ScoreRun
{
protected:
    struct Results
    {
        double time, kills, aggression, final;
        double alpha = 0.8;
    };

    /// Runs the display's Draw once with these results and answers what it
    /// drew.
    static std::vector<Drawn> Draw(CInstance* info, const Results& r)
    {
        Context::SetGlobal(game::GLOBAL_time, r.time);
        Context::SetGlobal(game::GLOBAL_kills, r.kills);
        Context::SetGlobal(game::GLOBAL_aggression, r.aggression);
        Context::SetGlobal(game::GLOBAL_final, r.final);
        Context::SetGlobal(game::GLOBAL_screen_alpha, r.alpha);
        g_drawn.clear();
        test::BuiltinSwap spy("draw_text", DrawTextSpy);
        Value result;
        game::routines::kvl_Object_obj_score_info_Draw_0(info, info, result.Raw(), 0, nullptr);
        return g_drawn;
    }

    /// The engine's colour for a script colour.
    static uint32_t Colour(double scriptColour)
    {
        uint32_t before = GR_Draw_GetColour();
        CInstance* any = CurrentRoom->active.first;
        Context(any, any).Call(game::BI_draw_set_colour, scriptColour);
        uint32_t colour = GR_Draw_GetColour() & RGB_MASK;
        GR_Draw_SetColour(before);
        return colour;
    }

    /// A text's width in a font.
    static double Width(int32_t font, const char* text)
    {
        int32_t before = GR_Text_GetFont();
        GR_Text_SetFont(font);
        CInstance* any = CurrentRoom->active.first;
        double width = Context(any, any).Call(game::BI_string_width, text).Real();
        GR_Text_SetFont(before);
        return width;
    }

    /// Runs `body(info)` once in a step of the live score screen.
    void OnScreen(const std::function<void(CInstance*)>& body)
    {
        Walk([&](CInstance* screen, int n) {
            if (screen == nullptr || n < 2)
                return false;
            CInstance* info = test::FirstInstanceOf(asset::obj_score_info);
            EXPECT_NE(info, nullptr);
            if (info != nullptr)
                body(info);
            return true;
        });
    }
};

TEST_F(ScoreDisplay, TimeSpelledOut)
{
    struct Case
    {
        double time;
        const char* text;
    };
    const Case cases[] = {
        {0, ""},
        {1, "1 second"},
        {2, "2 seconds"},
        {60, "1 minute "},
        {61, "1 minute 1 second"},
        {3600, "1 hour "},
        {3725, "1 hour 2 minutes 5 seconds"},
        {7322, "2 hours 2 minutes 2 seconds"},
        {90061, "1 day 1 hour 1 minute 1 second"},
        {172800, "2 days "},
        {176461, "2 days 1 hour 1 minute 1 second"},
    };
    OnScreen([&](CInstance* info) {
        for (const Case& test : cases) {
            std::vector<Drawn> drawn = Draw(info, {test.time, 3, 0.5, 7});
            ASSERT_FALSE(drawn.empty());
            EXPECT_EQ(drawn[0].text, test.text) << test.time;
            EXPECT_EQ(drawn[0].x, 40);
            EXPECT_EQ(drawn[0].y, 40);
            EXPECT_EQ(drawn[0].font, asset::fnt_score_subtitle);
            EXPECT_EQ(drawn[0].colour, Colour(8421504));
        }
    });
}

// The kills with their words, 40 pixels from the right edge of the view,
// which moves with a wider window.
TEST_F(ScoreDisplay, KillsAtTheRightEdge)
{
    struct Case
    {
        double kills;
        const char* text;
    };
    const Case cases[] = {
        {0, "0 demons killed noob"}, {1, "1 demon killed"}, {2, "2 demons killed"}, {1234, "1234 demons killed"}};
    OnScreen([&](CInstance* info) {
        for (double viewWidth : {1280.0, 1365.0}) {
            Context(info, info).Set(game::VAR_view_wview, viewWidth, 0);
            for (const Case& test : cases) {
                std::vector<Drawn> drawn = Draw(info, {100, test.kills, 0.5, 50});
                ASSERT_GE(drawn.size(), 2u);
                EXPECT_EQ(drawn[1].text, test.text);
                EXPECT_EQ(drawn[1].x, viewWidth - Width(asset::fnt_score_subtitle, test.text) - 40) << test.text;
                EXPECT_EQ(drawn[1].y, 40);
                EXPECT_EQ(drawn[1].font, asset::fnt_score_subtitle);
                // Every other text keeps its place.
                for (size_t i = 0; i < drawn.size(); i++) {
                    if (i != 1) {
                        EXPECT_LT(drawn[i].x, 1000) << drawn[i].text;
                    }
                }
            }
        }
    });
}

// The whole display for 100 seconds, 0.74 demons per two seconds and a
// final score of 74: labels, values with units, and the equation with its
// pieces 20 pixels apart and the score 40 pixels after the "=" (measured in
// the score's larger font), raised 12 pixels above the label's row.
TEST_F(ScoreDisplay, ResultsAndTheEquation)
{
    OnScreen([&](CInstance* info) {
        Context(info, info).Set(game::VAR_view_wview, 1280, 0);
        std::vector<Drawn> drawn = Draw(info, {100, 37, 0.74, 74, 0.6});
        const uint32_t grey = Colour(8421504), white = Colour(16777215), purple = Colour(16736108),
                       orange = Colour(4235519), yellow = Colour(65535);
        const int32_t value = asset::fnt_score_value;
        double x2 = 480 + Width(value, "100") + 20;
        double x3 = x2 + Width(value, "x") + 20;
        double x4 = x3 + Width(value, "0.74") + 20;
        double x5 = x4 + Width(asset::fnt_score_final, "=") + 40;
        const std::vector<Drawn> expected = {
            {40, 40, "1 minute 40 seconds", asset::fnt_score_subtitle, grey, 0.6f},
            {1280 - Width(asset::fnt_score_subtitle, "37 demons killed") - 40, 40, "37 demons killed",
             asset::fnt_score_subtitle, grey, 0.6f},
            {40, 150, "Time: ", asset::fnt_score_name, white, 0.6f},
            {40, 250, "Aggression: ", asset::fnt_score_name, white, 0.6f},
            {40, 400, "Final Score: ", asset::fnt_score_name, white, 0.6f},
            {480, 162, "100 seconds", value, purple, 0.6f},
            {480, 262, "0.74 demons / 2 secs", value, orange, 0.6f},
            {480, 412, "100", value, purple, 0.6f},
            {x2, 412, "x", value, white, 0.6f},
            {x3, 412, "0.74", value, orange, 0.6f},
            {x4, 412, "=", value, white, 0.6f},
            {x5, 388, "74", asset::fnt_score_final, yellow, 0.6f},
        };
        ASSERT_EQ(drawn.size(), expected.size());
        for (size_t i = 0; i < expected.size(); i++) {
            SCOPED_TRACE(expected[i].text);
            EXPECT_EQ(drawn[i].text, expected[i].text);
            EXPECT_DOUBLE_EQ(drawn[i].x, expected[i].x);
            EXPECT_EQ(drawn[i].y, expected[i].y);
            EXPECT_EQ(drawn[i].font, expected[i].font);
            EXPECT_EQ(drawn[i].colour, expected[i].colour);
            EXPECT_FLOAT_EQ(drawn[i].alpha, expected[i].alpha);
        }
        // The name entry measures in what the display leaves.
        EXPECT_EQ(GR_Text_GetFont(), asset::fnt_score_final);
        EXPECT_EQ(GR_Draw_GetColour() & RGB_MASK, yellow);
        EXPECT_EQ(GR_Draw_GetAlpha(), 1.0f);
        EXPECT_GT(x2, 500);
    });
}

// Numbers as the engine writes them: whole numbers bare, others with two
// decimals; a faded-out screen draws at alpha 0 and restores 1.
TEST_F(ScoreDisplay, NumbersAndFade)
{
    OnScreen([&](CInstance* info) {
        struct Case
        {
            double aggression;
            const char* text;
        };
        for (const Case& test :
             {Case{2, "2 demons / 2 secs"}, Case{0.5, "0.50 demons / 2 secs"}, Case{0.67, "0.67 demons / 2 secs"}}) {
            std::vector<Drawn> drawn = Draw(info, {3, 1, test.aggression, 2});
            ASSERT_GE(drawn.size(), 7u);
            EXPECT_EQ(drawn[6].text, test.text);
        }
        for (double alpha : {0.0, -0.4}) {
            std::vector<Drawn> drawn = Draw(info, {3, 1, 0.67, 2, alpha});
            for (const Drawn& d : drawn)
                EXPECT_EQ(d.alpha, 0.0f) << d.text;
            EXPECT_EQ(GR_Draw_GetAlpha(), 1.0f);
        }
    });
}

// The drawn frame: a change of the kills changes only the pixels of the
// kills number, the words after it staying where they end, 40 pixels from
// the right edge; the final score is the only yellow on the screen, inside
// its place after the "=".
TEST_F(ScoreDisplay, DrawnFrame)
{
    time = 100;
    kills = 37;
    test::Frame before, after;
    double killsLeft = 0, suffixLeft = 0, scoreLeft = 0, scoreWidth = 0;
    Walk([&](CInstance* screen, int n) {
        if (screen == nullptr)
            return false;
        if (n == 40) {
            before = test::LastFrame(screen);
            Context::SetGlobal(game::GLOBAL_kills, 1234);
        }
        if (n < 42)
            return false;
        after = test::LastFrame(screen);
        // 100 x 0.74 = 74 in the value font, the score in the final font.
        killsLeft = 1280 - Width(asset::fnt_score_subtitle, "1234 demons killed") - 40;
        suffixLeft = 1280 - Width(asset::fnt_score_subtitle, " demons killed") - 40;
        scoreLeft = 480 + Width(asset::fnt_score_value, "100") + Width(asset::fnt_score_value, "x") +
                    Width(asset::fnt_score_value, "0.74") + 60 + Width(asset::fnt_score_final, "=") + 40;
        scoreWidth = Width(asset::fnt_score_final, "74");
        return true;
    });
    ASSERT_EQ(before.width, 1280);
    ASSERT_EQ(before.height, 768);
    ASSERT_EQ(after.pixels.size(), before.pixels.size());
    auto yellow = [](uint32_t pixel) {
        return (pixel >> 16 & 0xFF) > 150 && (pixel >> 8 & 0xFF) > 150 && (pixel & 0xFF) < 60;
    };

    int32_t left = before.width, right = -1, top = before.height, bottom = -1;
    int32_t yellowLeft = before.width, yellowRight = -1, yellowTop = before.height, yellowBottom = -1;
    for (int32_t y = 0; y < before.height; y++) {
        for (int32_t x = 0; x < before.width; x++) {
            uint32_t a = before.pixels[static_cast<size_t>(y) * before.width + x];
            uint32_t b = after.pixels[static_cast<size_t>(y) * before.width + x];
            if (a != b) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
            if (yellow(a)) {
                yellowLeft = std::min(yellowLeft, x), yellowRight = std::max(yellowRight, x);
                yellowTop = std::min(yellowTop, y), yellowBottom = std::max(yellowBottom, y);
            }
        }
    }
    EXPECT_GE(left, killsLeft - 1);
    // Right-aligned, the words after the number do not move.
    EXPECT_GT(right, left);
    EXPECT_LE(right, suffixLeft + 1);
    EXPECT_GE(top, 40);
    EXPECT_LE(bottom, 40 + 40);

    ASSERT_GE(yellowRight, 0) << "no yellow drawn";
    EXPECT_GE(yellowLeft, scoreLeft - 1);
    EXPECT_LE(yellowRight, scoreLeft + scoreWidth);
    EXPECT_GE(yellowTop, 400 - 12);
    EXPECT_LE(yellowBottom, 400 - 12 + 90);
}

} // namespace
