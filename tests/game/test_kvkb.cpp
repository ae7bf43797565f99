// The text-keyboard package's scripts as the game runs them: called from
// compiled code inside a headless run, on the engine's keyboard_string,
// keyboard_lastkey and key state, its string built-ins and its lists and
// maps. The line layout uses the game's monospaced debug font, so every
// character is one width wide.
#include "Files/Exec/Exec_Game.h"
#include "Files/Graphics/Graphics_Text.h"
#include "Files/IO/IO_Input.h"
#include "Files/Support/Support_DsList.h"
#include "Files/Support/Support_DsMap.h"
#include "game/Game_Call.h"
#include "game/Game_Names.h"
#include "game/Game_Routines.h"
#include "game/Game_Slots.h"
#include "game/generated/Game_Assets.h"
#include "tests/game/GameRunSupport.h"
#include "tests/game/ShellTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using game::CallScript;
using game::Context;
using game::Value;
using test::Global;
namespace asset = game::asset;
namespace routines = game::routines;

class Kvkb : public test::StartUpRun
{
protected:
    // Static, so the lambdas that the tests hand to InStartUpRoom can call it although they
    // capture no this.
    static double Real(const Value& value) { return value.Real(); }
};

// One character of a laid-out line.
struct Char
{
    // Held as a string, not a char: a line break is an entry of its own, and the text may carry a
    // backslash before a hash.
    std::string character;
    // In pixels. It is 0 for a line break and for a space that opens a line because the line broke
    // there.
    double width;
    // A sprite index, or -1 when the character is drawn from the font.
    double sprite;
};

// The lines kvkb_string_get_chars answered, read through the built-ins.
std::vector<std::vector<Char>> Lines(Context& c, const Value& lines)
{
    // The answer is a list of lines, each line a list of maps, one map per character. Reading it
    // also uses it up: the maps, the line lists and the outer list are destroyed on the way out,
    // so the ids in the argument are dead afterwards and an answer can be read only once.
    std::vector<std::vector<Char>> result;
    double count = c.Call(game::BI_ds_list_size, lines).Real();
    for (double i = 0; i < count; i++) {
        Value line = c.Call(game::BI_ds_list_find_value, lines, i);
        std::vector<Char> chars;
        double size = c.Call(game::BI_ds_list_size, line).Real();
        for (double j = 0; j < size; j++) {
            Value map = c.Call(game::BI_ds_list_find_value, line, j);
            // The text is copied into a std::string here, before the map that holds it is
            // destroyed below.
            chars.push_back({c.Call(game::BI_ds_map_find_value, map, "character").Text(),
                             c.Call(game::BI_ds_map_find_value, map, "width").Real(),
                             c.Call(game::BI_ds_map_find_value, map, "sprite").Real()});
            // The ids are reached only through the enclosing list, so the maps go before their
            // line and the lines before the outer list.
            DS_Map_DestroyId(static_cast<int32_t>(map.Real()));
        }
        DS_List_Destroy(static_cast<int32_t>(line.Real()));
        result.push_back(chars);
    }
    DS_List_Destroy(static_cast<int32_t>(lines.Real()));
    return result;
}

// Joins the characters of each line so that a layout can be compared as plain strings. A line
// without characters still gives an empty string, so the number of lines is compared as well.
std::vector<std::string> Texts(const std::vector<std::vector<Char>>& lines)
{
    std::vector<std::string> texts;
    for (const auto& line : lines) {
        std::string text;
        for (const Char& ch : line)
            text += ch.character;
        texts.push_back(text);
    }
    return texts;
}

TEST_F(Kvkb, StartUpRunsBothInitialisationScripts)
{
    InStartUpRoom([](Context&) {
        EXPECT_EQ(Global(game::GLOBAL_kvkb_returnKeyFunctionality), 1);
        for (int32_t flag : {game::GLOBAL_kvkb_keyboardIsVisible, game::GLOBAL_kvkb_keyboardDidHide,
                             game::GLOBAL_kvkb_returnKeyWasPressed, game::GLOBAL_kvkb_backspaceKeyWasPressed})
            EXPECT_EQ(Global(flag), 0) << flag;
        Value last = Value::CopyOf(Context::Global(game::GLOBAL_kvkb_lastKeyboardString));
        EXPECT_TRUE(last.IsString());
        EXPECT_STREQ(last.Text(), "");
        // The global holds a map id; a lookup that finds a map shows that the start-up created the
        // sprite cache.
        EXPECT_NE(DS_Map_Get(static_cast<int32_t>(Global(game::GLOBAL_kvkb_char_sprites))), nullptr);
    });
}

// The one-shot flags: each query answers a press (or a hide) once; showing
// forgets the flags and the last key.
TEST_F(Kvkb, OneShotFlags)
{
    InStartUpRoom([](Context& c) {
        auto call = [&](ScriptRoutine script) { return Real(CallScript(c, script)); };
        auto lastKey = [&] { return c.GetReal(game::VAR_keyboard_lastkey); };
        auto setLastKey = [&](double key) { c.Set(game::VAR_keyboard_lastkey, key); };

        struct Case
        {
            const char* what;
            // Runs just before the query. An empty function leaves the state exactly as the row
            // above left it.
            std::function<void()> before;
            ScriptRoutine query;
            double answer;
            double lastKeyAfter; // -2: not checked
        };
        // The rows share one run and depend on their order. For example, key 8 is taken by the key
        // scan, which answers 1 and leaves the last key at -1; the Backspace query in the next row
        // still answers 1, from the flag the scan noted, and the row after that gets 0 because the
        // answer used the flag up. Inserting or moving a row changes what the following ones see.
        const Case cases[] = {
            {"hide, then did-hide", [&] { CallScript(c, routines::kvl_Script_kvkb_hide_keyboard); },
             routines::kvl_Script_kvkb_keyboard_did_hide, 1, -2},
            {"did-hide asked again", [] {}, routines::kvl_Script_kvkb_keyboard_did_hide, 0, -2},
            {"Return typed, no key scan", [&] { setLastKey(13); }, routines::kvl_Script_kvkb_return_key_was_pressed, 1,
             -1},
            {"Return asked again", [] {}, routines::kvl_Script_kvkb_return_key_was_pressed, 0, -1},
            {"Backspace seen by the key scan", [&] { setLastKey(8); }, routines::kvl_Script_kvkb_key_was_pressed, 1,
             -1},
            {"then Backspace asked", [] {}, routines::kvl_Script_kvkb_backspace_key_was_pressed, 1, -1},
            {"Backspace asked again", [] {}, routines::kvl_Script_kvkb_backspace_key_was_pressed, 0, -1},
            {"key scan with no key", [] {}, routines::kvl_Script_kvkb_key_was_pressed, 0, -1},
            {"Return seen by the scan, Backspace not", [&] { setLastKey(13); },
             routines::kvl_Script_kvkb_key_was_pressed, 1, -1},
            {"  Backspace asked", [] {}, routines::kvl_Script_kvkb_backspace_key_was_pressed, 0, -1},
            {"  Return asked", [] {}, routines::kvl_Script_kvkb_return_key_was_pressed, 1, -1},
            {"another key typed", [&] { setLastKey(65); }, routines::kvl_Script_kvkb_return_key_was_pressed, 0, 65},
            {"  the scan takes it", [] {}, routines::kvl_Script_kvkb_key_was_pressed, 1, -1},
            {"hide and show: the did-hide is forgotten",
             [&] {
                 // Hiding leaves a did-hide waiting, as the first row shows; the show that follows
                 // has to drop it before the query asks.
                 CallScript(c, routines::kvl_Script_kvkb_hide_keyboard);
                 CallScript(c, routines::kvl_Script_kvkb_show_keyboard);
             },
             routines::kvl_Script_kvkb_keyboard_did_hide, 0, -2},
            {"Return and Backspace noted, then shown",
             [&] {
                 // Return and Backspace each go through a scan, so both are noted as flags. The
                 // last 8 is set without a scan and is still pending when the keyboard is shown,
                 // so the show has to clear the two flags and the last key.
                 setLastKey(13);
                 CallScript(c, routines::kvl_Script_kvkb_key_was_pressed);
                 setLastKey(8);
                 CallScript(c, routines::kvl_Script_kvkb_key_was_pressed);
                 setLastKey(8);
                 CallScript(c, routines::kvl_Script_kvkb_show_keyboard_type, 1, 0);
             },
             routines::kvl_Script_kvkb_return_key_was_pressed, 0, -1},
            {"  nor Backspace", [] {}, routines::kvl_Script_kvkb_backspace_key_was_pressed, 0, -1},
        };
        for (const Case& test : cases) {
            test.before();
            EXPECT_EQ(call(test.query), test.answer) << test.what;
            // -2 marks the rows to skip, since -1 is itself an expected value: it is what the last
            // key holds once a key has been taken.
            if (test.lastKeyAfter != -2) {
                EXPECT_EQ(lastKey(), test.lastKeyAfter) << test.what;
            }
        }

        // Unlike the flags above, visibility is a lasting state: show sets it and hide clears it.
        CallScript(c, routines::kvl_Script_kvkb_show_keyboard);
        EXPECT_EQ(call(routines::kvl_Script_kvkb_keyboard_is_visible), 1);
        CallScript(c, routines::kvl_Script_kvkb_hide_keyboard);
        EXPECT_EQ(call(routines::kvl_Script_kvkb_keyboard_is_visible), 0);
    });
}

TEST_F(Kvkb, ShowSetsWhetherReturnBreaksTheLine)
{
    InStartUpRoom([](Context& c) {
        // The wish is the last argument of both scripts. Start-up leaves the global at 1, so
        // asking for 0 first and 1 second makes each call change it, and neither check can pass on
        // a leftover value.
        CallScript(c, routines::kvl_Script_kvkb_show_keyboard_ext, 1, 2, 3, 4, 5, 0);
        EXPECT_EQ(Global(game::GLOBAL_kvkb_returnKeyFunctionality), 0);
        EXPECT_EQ(Global(game::GLOBAL_kvkb_keyboardIsVisible), 1);
        CallScript(c, routines::kvl_Script_kvkb_show_keyboard_type, 4, 1);
        EXPECT_EQ(Global(game::GLOBAL_kvkb_returnKeyFunctionality), 1);
    });
}

// The text reports a change once; Return adds a line break only while the
// keyboard was shown with that wish.
TEST_F(Kvkb, TextDidChange)
{
    InStartUpRoom([](Context& c) {
        auto changed = [&] { return Real(CallScript(c, routines::kvl_Script_kvkb_text_did_change)); };
        // Setting the text does not count as having reported it: the first query after it answers
        // 1, and the next answers 0.
        CallScript(c, routines::kvl_Script_kvkb_set_text, "Ada");
        EXPECT_STREQ(CallScript(c, routines::kvl_Script_kvkb_get_text).Text(), "Ada");
        EXPECT_EQ(changed(), 1);
        EXPECT_EQ(changed(), 0);

        CallScript(c, routines::kvl_Script_kvkb_show_keyboard);
        // The key state is set by hand and stays down until it is cleared below. The query itself
        // appends the line break, so asking again with the key still down would not test the quiet
        // case.
        LiveInput.keyPressed[13] = 1;
        EXPECT_EQ(changed(), 1);
        EXPECT_STREQ(c.Get(game::VAR_keyboard_string).Text(), "Ada\n");
        LiveInput.keyPressed[13] = 0;
        // The break added by the previous query was reported by that same query, so it does not
        // show up as a second change.
        EXPECT_EQ(changed(), 0);

        // The last argument 0 turns the line break off. With Return down again, the text stays as
        // it was and no change is reported.
        CallScript(c, routines::kvl_Script_kvkb_show_keyboard_ext, 0, 0, 0, 0, 0, 0);
        LiveInput.keyPressed[13] = 1;
        EXPECT_EQ(changed(), 0);
        EXPECT_STREQ(c.Get(game::VAR_keyboard_string).Text(), "Ada\n");
        LiveInput.keyPressed[13] = 0;

        // Emptying the text is a change too, from the kept "Ada\n" to "", and the query then keeps
        // the empty text as the last one seen.
        CallScript(c, routines::kvl_Script_kvkb_set_text, "");
        EXPECT_EQ(changed(), 1);
        EXPECT_STREQ(Value::CopyOf(Context::Global(game::GLOBAL_kvkb_lastKeyboardString)).Text(), "");
    });
}

// The language's own string built-ins count from 1, while these scripts take a first position of
// 0: copying 2 characters of "abcd" from position 1 gives "bc".
TEST_F(Kvkb, StringScriptsCountFromZero)
{
    InStartUpRoom([](Context& c) {
        EXPECT_EQ(Real(CallScript(c, routines::kvl_Script_kvkb_string_get_length, "abcd")), 4);
        EXPECT_STREQ(CallScript(c, routines::kvl_Script_kvkb_string_char_at, "abc", 0).Text(), "a");
        EXPECT_STREQ(CallScript(c, routines::kvl_Script_kvkb_string_char_at, "abc", 2).Text(), "c");
        EXPECT_STREQ(CallScript(c, routines::kvl_Script_kvkb_string_copy, "abcd", 1, 2).Text(), "bc");
        // A count beyond the end is cut to what is there: 9 asked, 4 given.
        EXPECT_STREQ(CallScript(c, routines::kvl_Script_kvkb_string_copy, "abcd", 0, 9).Text(), "abcd");
    });
}

// No character has a sprite here: the answer is -1 and the cache stays
// empty; the other queries give their neutral answers.
TEST_F(Kvkb, NoEmojiAndNoSprites)
{
    InStartUpRoom([](Context& c) {
        const CDS_Map* cache = DS_Map_Get(static_cast<int32_t>(Global(game::GLOBAL_kvkb_char_sprites)));
        // Stops here on a missing map, since the size is read through this pointer below.
        ASSERT_NE(cache, nullptr);
        EXPECT_EQ(Real(CallScript(c, routines::kvl_Script_kvkb_char_get_sprite, "a", 32)), -1);
        // Asked twice on purpose: a miss must give the same answer again, and the size check below
        // shows that the -1 was not stored as a cache entry.
        EXPECT_EQ(Real(CallScript(c, routines::kvl_Script_kvkb_char_get_sprite, "a", 32)), -1);
        EXPECT_EQ(cache->Size(), 0);
        EXPECT_EQ(Real(CallScript(c, routines::kvl_Script_kvkb_char_is_emoji, "a")), 0);
        EXPECT_STREQ(CallScript(c, routines::kvl_Script_kvkb_char_get_image, "a", 32).Text(), "");
        EXPECT_EQ(Real(CallScript(c, routines::kvl_Script_kvkb_keyboard_get_height)), 0);
        EXPECT_EQ(Real(CallScript(c, routines::kvl_Script_kvkb_language_did_change)), 0);
        Value language = CallScript(c, routines::kvl_Script_kvkb_get_language);
        EXPECT_TRUE(language.IsString());
        EXPECT_STREQ(language.Text(), "");
    });
}

// The line layout with a font whose characters are all one width `w`:
// limits are given in characters.
TEST_F(Kvkb, LineLayout)
{
    InStartUpRoom([](Context& c) {
        // string_width measures in the current font, so the font has to be set before the width is
        // taken.
        GR_Text_SetFont(asset::fnt_hud_debug);
        const double w = c.Call(game::BI_string_width, "a").Real();
        ASSERT_GT(w, 0);
        // Checks the assumption behind every limit below: a wide letter, a space and a capital
        // together take exactly three widths.
        ASSERT_EQ(c.Call(game::BI_string_width, "m W").Real(), 3 * w);

        struct Case
        {
            const char* text;
            double limit; // in characters; below 0: none
            bool wrap;
            std::vector<std::string> lines;
        };
        // A line break belongs to the line it opens, so "a\n\nb" gives "a", "\n" and "\nb", and a
        // hash comes back with a backslash before it. With limit 5, "aaa " takes 4 and one b would
        // still fit, but the word needs 7 in all and moves down. With limit 4, "ab c" fills the
        // line without word wrap, whereas with it "cd" stays together.
        const Case cases[] = {
            {"", 100, true, {""}},
            {"the quick brown fox", -1, true, {"the quick brown fox"}},
            {"ab\ncd", -1, true, {"ab", "\ncd"}},
            {"a\n\nb", -1, true, {"a", "\n", "\nb"}},
            {"a#b", -1, true, {"a\\#b"}},
            // A word that does not fit moves whole to the next line.
            {"aaa bbb", 5, true, {"aaa ", "bbb"}},
            {"ab cd", 4, true, {"ab ", "cd"}},
            // Without word wrap the line breaks between characters.
            {"ab cd", 4, false, {"ab c", "d"}},
            // A word wider than the limit is broken.
            {"abcdefgh", 3, true, {"abc", "def", "gh"}},
            // A space where the line breaks starts the next line.
            {"aaaa bb", 4, true, {"aaaa", " bb"}},
            // A text that fits exactly stays on one line.
            {"abcd", 4, true, {"abcd"}},
        };
        for (const Case& test : cases) {
            // The script takes pixels: a limit of 4 characters becomes 4 * w, and -1 is passed
            // through unscaled as no limit.
            double limit = test.limit < 0 ? -1 : test.limit * w;
            Value lines = CallScript(c, routines::kvl_Script_kvkb_string_get_chars, test.text, asset::fnt_hud_debug, 32,
                                     limit, test.wrap ? 1 : 0);
            auto laid = Lines(c, lines);
            EXPECT_EQ(Texts(laid), test.lines) << test.text << " in " << test.limit;
            for (const auto& line : laid)
                for (const Char& ch : line)
                    EXPECT_EQ(ch.sprite, -1) << test.text;
        }

        // Widths: plain characters one width, line breaks none, and a space
        // where the line breaks none either.
        auto breaks = Lines(
            c, CallScript(c, routines::kvl_Script_kvkb_string_get_chars, "ab\nc", asset::fnt_hud_debug, 32, -1, 1));
        // The size is asserted before the lines are indexed, because reading past the end of a
        // vector is undefined.
        ASSERT_EQ(breaks.size(), 2u);
        EXPECT_EQ(breaks[0][0].width, w);
        EXPECT_EQ(breaks[1][0].character, "\n");
        EXPECT_EQ(breaks[1][0].width, 0);
        auto spaced = Lines(c, CallScript(c, routines::kvl_Script_kvkb_string_get_chars, "aaaa bb",
                                          asset::fnt_hud_debug, 32, 4 * w, 1));
        // Four letters fill the limit of 4 * w, so the space has no room and opens the second line
        // with no width.
        ASSERT_EQ(spaced.size(), 2u);
        EXPECT_EQ(spaced[1][0].character, " ");
        EXPECT_EQ(spaced[1][0].width, 0);
        auto kept = Lines(c, CallScript(c, routines::kvl_Script_kvkb_string_get_chars, "aaa bbb", asset::fnt_hud_debug,
                                        32, 5 * w, 1));
        ASSERT_EQ(kept.size(), 2u);
        // The fourth entry of "aaa " is the space. It fits within 5 * w, so it keeps its full
        // width although the line ends after it.
        EXPECT_EQ(kept[0][3].width, w);
        // After all the layouts the current font is still the one set at the start.
        EXPECT_EQ(GR_Text_GetFont(), asset::fnt_hud_debug);
    });
}

} // namespace
