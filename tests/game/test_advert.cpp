// The advert screen: the picture fitted above the button, a click on it
// opening the advertised game's site, the cursor over picture, button and
// neither, and where Skip Advert leads from each menu stack.
#include "Files/Background/Background_Main.h"
#include "Files/Graphics_API/Window_Glue.h"
#include "Files/Image/Image_Decode.h"
#include "tests/game/MenuTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::Context;
namespace asset = game::asset;
using test::SlotOf;

constexpr int32_t CURSOR_DEFAULT = 0;
constexpr int32_t CURSOR_HANDPOINT = -21;

class Advert : public test::LinkScreenRun
{
};

// The game's picture (1280 x 568) in the 1280 x 768 view: scale 1, at the
// top, centred; the button's row 130 above the bottom of the view.
TEST_F(Advert, ThePictureFillsTheViewAboveTheButton)
{
    PlayScreen({asset::rm_splash, asset::rm_advert}, asset::rm_advert, asset::obj_advert, [](CInstance* screen, int n) {
        if (n == 0) {
            // Before the first draw the picture is the point (0, 0).
            EXPECT_EQ(SlotOf(screen, game::SLOT_vuxa_width), 0);
            EXPECT_EQ(SlotOf(screen, game::SLOT_click), 0);
            return false;
        }
        EXPECT_EQ(test::TextOf(screen, game::SLOT_title), "");
        EXPECT_EQ(test::ItemTexts(screen), (std::vector<std::string>{"Skip Advert"}));
        CInstance* button = test::ItemsOf(screen)[0];
        EXPECT_EQ(test::VariableOf(button, game::VAR_y), 768 - 130);
        EXPECT_EQ(SlotOf(button, game::SLOT_colour_on), 8421504);
        EXPECT_EQ(SlotOf(button, game::SLOT_colour_hover), 65535);
        EXPECT_EQ(SlotOf(screen, game::SLOT_scale), 1);
        EXPECT_EQ(SlotOf(screen, game::SLOT_vuxa_x), 0);
        EXPECT_EQ(SlotOf(screen, game::SLOT_vuxa_y), 0);
        EXPECT_EQ(SlotOf(screen, game::SLOT_vuxa_width), 1280);
        EXPECT_EQ(SlotOf(screen, game::SLOT_vuxa_height), 568);
        return true;
    });
}

// Pictures of other proportions: each fitted into 1280 x 568, proportions
// kept, at the top and centred.
TEST_F(Advert, APictureIsFittedWithItsProportionsKept)
{
    struct Case
    {
        int32_t width, height;
        double x, size, fittedHeight;
    };
    const Case cases[] = {{640, 284, 0, 1280, 568}, {400, 400, 356, 568, 568}, {2560, 568, 0, 1280, 284}};
    for (const Case& picture : cases) {
        SCOPED_TRACE(std::to_string(picture.width) + " x " + std::to_string(picture.height));
        PlayScreen({asset::rm_splash, asset::rm_advert}, asset::rm_advert, asset::obj_advert,
                   [&](CInstance* screen, int n) {
                       if (n == 0) {
                           std::vector<uint8_t> pixels(static_cast<size_t>(picture.width) * picture.height * 4, 0xFF);
                           EXPECT_TRUE(write_png_file("picture.png", pixels.data(), picture.width, picture.height));
                           EXPECT_TRUE(Background_Replace(asset::vuxa, "picture.png", false, false, true));
                       }
                       if (n < 2)
                           return false;
                       EXPECT_DOUBLE_EQ(SlotOf(screen, game::SLOT_vuxa_x), picture.x);
                       EXPECT_EQ(SlotOf(screen, game::SLOT_vuxa_y), 0);
                       EXPECT_DOUBLE_EQ(SlotOf(screen, game::SLOT_vuxa_width), picture.size);
                       EXPECT_DOUBLE_EQ(SlotOf(screen, game::SLOT_vuxa_height), picture.fittedHeight);
                       return true;
                   });
    }
}

// The pointer over the picture shows the hand, and each click there opens
// the site; over the button the button's hand stays; over neither the
// arrow comes back. (The pointer is placed in every step: the live input
// is taken anew each step.)
TEST_F(Advert, AClickOnThePictureOpensTheSiteAndTheCursorFollowsThePointer)
{
    game::GameSettings.advertAddress = "https://127.0.0.1/advert";
    int32_t x = 640, y = 700;
    PlayScreen({asset::lvl_cement, asset::rm_advert}, asset::rm_advert, asset::obj_advert,
               [&](CInstance* screen, int n) {
                   test::Pointer(x, y);
                   if (n == 3) {
                       // Below the picture, beside the button: the arrow,
                       // and a click opens nothing.
                       EXPECT_EQ(Window_GetCursor(), CURSOR_DEFAULT);
                       test::LeftButton(true, true);
                   }
                   if (n == 4)
                       y = 300;
                   if (n == 6) {
                       EXPECT_EQ(Window_GetCursor(), CURSOR_HANDPOINT);
                       EXPECT_TRUE(Opened().empty());
                       EXPECT_EQ(SlotOf(screen, game::SLOT_click), 0);
                       test::LeftButton(true, true);
                   }
                   if (n == 7) {
                       EXPECT_EQ(Opened(), (std::vector<std::string>{"https://127.0.0.1/advert"}));
                       EXPECT_EQ(SlotOf(screen, game::SLOT_click), 1);
                       test::LeftButton(true, true);
                   }
                   if (n == 8) {
                       EXPECT_EQ(Opened().size(), 2u);
                       // Over the button (row 638, the text 40 pixels high).
                       y = 650;
                   }
                   if (n == 11) {
                       EXPECT_EQ(SlotOf(test::ItemsOf(screen)[0], game::SLOT_hover), 1);
                       EXPECT_EQ(Window_GetCursor(), CURSOR_HANDPOINT);
                       x = 100;
                       y = 600;
                   }
                   if (n == 14) {
                       EXPECT_EQ(Window_GetCursor(), CURSOR_DEFAULT);
                       EXPECT_EQ(test::MenuStack(), (std::vector<double>{asset::lvl_cement, asset::rm_advert}));
                   }
                   return n == 14;
               });
}

// Skip Advert: the first rule that applies, by what lies on the menu
// stack under the advert.
TEST_F(Advert, SkipAdvertGoesOnByTheMenuStack)
{
    const double advert = asset::rm_advert, splash = asset::rm_splash, level = asset::lvl_cement,
                 legacy = asset::lvl_legacy, score = asset::rm_score;
    struct Case
    {
        std::vector<double> stack;
        std::vector<double> after;
    };
    const Case cases[] = {
        {{splash, advert}, {splash, advert, level}},
        {{level, splash, advert}, {level, splash, advert, level}},
        {{level, advert}, {level, advert, score}},
        {{legacy, advert}, {legacy, advert, score}},
        {{advert}, {advert}},
    };
    for (const Case& visit : cases) {
        SCOPED_TRACE(testing::PrintToString(visit.stack));
        PlayScreen(visit.stack, asset::rm_advert, asset::obj_advert, [&](CInstance* screen, int n) {
            CInstance* button = test::ItemsOf(screen)[0];
            if (n == 1)
                Context::SetSlot(button, game::SLOT_state, 1);
            if (n == 2) {
                EXPECT_EQ(test::MenuStack(), visit.after);
                EXPECT_EQ(SlotOf(button, game::SLOT_state), 0);
                EXPECT_EQ(SlotOf(screen, game::SLOT_click), 0);
            }
            return n == 2;
        });
    }
}

} // namespace
