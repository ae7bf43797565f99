// Name entry on the score screen with a desktop keyboard: the typed text
// becomes the name, Enter or Escape stores it with the final score in both
// lists and in "settings.ini" and brings up the score screen's buttons, a
// character that makes the name too wide is refused until the caret's next
// flip ends the warning, and a stored name with quotes or the ini file's
// own marks reads back the same at the next start.
#include "Files/Graphics/Graphics_Text.h"
#include "Files/IO/IO_Input.h"
#include "game/Game_Call.h"
#include "tests/game/HighscoresTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

namespace asset = game::asset;
using game::Context;
using test::Place;
using test::SlotOf;

constexpr double WIDTH_LIMIT = 500;

class NameEntry : public test::HighscoreRun
{
protected:
    /// The final score of the game that ended (the high scores before it
    /// are `table`).
    double final = 100;
    /// The entry the test makes: the desktop one, or the on-screen
    /// keyboard's.
    int32_t entryObject = asset::obj_score_input;

    /// Plays the score screen with a name entry made by the test in
    /// its first step; calls `body(entry, n)` at the start of each step
    /// n = 1, 2, ... (entry null once it is gone) until it answers true.
    /// Every step starts in the final score's font, which the score display
    /// leaves after each frame.
    void PlayEntry(const std::function<bool(CInstance*, int)>& body)
    {
        PlayScreen({asset::rm_score}, asset::rm_score, asset::obj_score, [&](CInstance* screen, int n) {
            GR_Text_SetFont(asset::fnt_score_final);
            if (n == 0) {
                // The score screen's reveal is over and its choice made, so
                // it makes no entry of its own.
                Context::SetSlot(screen, game::SLOT_finish_alpha, 1);
                Context::SetSlot(screen, game::SLOT_finish_done, 1);
                Context::SetGlobal(game::GLOBAL_final, final);
                InstanceCreate(0, 0, entryObject);
                return false;
            }
            return body(test::FirstInstanceOf(entryObject), n);
        });
    }

    /// Characters typed now reach the typed text in the next step.
    static void Type(const std::string& text)
    {
        for (char ch : text)
            IO_OnChar(static_cast<uint16_t>(ch));
    }

    static void ReleaseKey(int32_t key) { LiveInput.keyReleased[key] = 1; }

    static std::string Input() { return game::Value::CopyOf(Context::Global(game::GLOBAL_input)).Text(); }

    static double Width(const std::string& text)
    {
        return Context(nullptr, nullptr).Call(game::BI_string_width, text.c_str()).Real();
    }

    /// The longest run of W no wider than `limit`, measured as the step
    /// measures.
    static std::string LongestRunOfW(double limit)
    {
        std::string run;
        while (Width(run + "W") <= limit)
            run += "W";
        return run;
    }

    /// Return goes down in this step, as the keyboard's Return key.
    static void PressReturn()
    {
        LiveInput.keyPressed[VK_RETURN] = 1;
        LiveInput.keyHeld[VK_RETURN] = 1;
        LiveInput.lastKey = VK_RETURN;
    }

    static int Count(int32_t object)
    {
        int count = 0;
        for (CInstance* i = CurrentRoom->active.first; i != nullptr; i = i->next)
            count += i->objectIndex == object && !i->markedForDeletion ? 1 : 0;
        return count;
    }
};

struct ConfirmCase
{
    const char* label;
    std::string typed;
    int32_t key;
    const char* stored;
};

TEST_F(NameEntry, EnterOrEscapeStoresTheNameAndBringsUpTheButtons)
{
    const ConfirmCase cases[] = {
        {"Enter at once", "", VK_RETURN, "<Empty>"},
        {"a hash is dropped", "A#B", VK_RETURN, "AB"},
        {"Escape stores like Enter", "Ann", VK_ESCAPE, "Ann"},
        {"Backspace edits", "Abc\b", VK_RETURN, "Ab"},
    };
    for (const ConfirmCase& k : cases) {
        SCOPED_TRACE(k.label);
        std::string inputBeforeKey;
        PlayEntry([&](CInstance* entry, int n) {
            if (n == 2)
                Type(k.typed);
            if (n == 4) {
                EXPECT_NE(entry, nullptr);
                inputBeforeKey = Input();
                ReleaseKey(k.key);
            }
            if (n < 6)
                return false;
            EXPECT_EQ(entry, nullptr) << "the entry removes itself";
            for (int32_t button : {asset::obj_score_end, asset::obj_score_play, asset::obj_score_highscores})
                EXPECT_EQ(Count(button), 1) << "button object " << button;
            return true;
        });
        std::string expectedInput = k.typed;
        if (!expectedInput.empty() && expectedInput.back() == '\b')
            expectedInput.erase(expectedInput.size() - 2);
        EXPECT_EQ(inputBeforeKey, expectedInput);
        std::vector<Place> expected = {{"BBB", 120}, {k.stored, final}, {"AAA", 74}};
        expected.resize(10, {"", 0});
        EXPECT_EQ(test::Highscores(), expected);
        EXPECT_EQ(test::StoredHighscores(), expected);
    }
}

TEST_F(NameEntry, TheNewScoreShiftsTheTableAndTheTenthDropsOut)
{
    struct ShiftCase
    {
        double final;
        size_t place;
    };
    for (ShiftCase k : {ShiftCase{90, 1}, ShiftCase{10, 9}, ShiftCase{1000, 0}}) {
        SCOPED_TRACE(k.final);
        table.clear();
        for (int i = 0; i < 10; i++)
            table.emplace_back("p" + std::to_string(i), 100 - 10 * i);
        final = k.final;
        PlayEntry([&](CInstance*, int n) {
            if (n == 2)
                Type("Zed");
            if (n == 4)
                ReleaseKey(VK_RETURN);
            return n == 6;
        });
        // An equal score goes ahead of the one stored; p9 (10) drops out.
        std::vector<Place> expected = table;
        expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(k.place), {"Zed", k.final});
        expected.pop_back();
        EXPECT_EQ(test::Highscores(), expected);
        EXPECT_EQ(test::StoredHighscores(), expected);
    }
}

// Steps at which the caret flipped, from the blink values seen at the start
// of steps 1, 2, ...: a step whose value differs from the one before.
std::vector<int> Flips(const std::vector<double>& blinks)
{
    std::vector<int> flips;
    for (size_t i = 1; i < blinks.size(); i++)
        if (blinks[i] != blinks[i - 1])
            flips.push_back(static_cast<int>(i));
    return flips;
}

TEST_F(NameEntry, TheCaretShowsAtOnceThenForASecondAndHidesForASecond)
{
    std::vector<double> blinks;
    PlayEntry([&](CInstance* entry, int n) {
        blinks.push_back(SlotOf(entry, game::SLOT_blink));
        return n == 75;
    });
    ASSERT_FALSE(blinks.empty());
    EXPECT_EQ(blinks[0], 1) << "the first flip comes in the step the entry is made or the next";
    EXPECT_EQ(Flips(blinks).size(), 2u);
    if (Flips(blinks).size() == 2) {
        EXPECT_EQ(Flips(blinks)[1] - Flips(blinks)[0], 30);
        EXPECT_LE(Flips(blinks)[0], 31);
    }
}

TEST_F(NameEntry, ACharacterTooWideIsRefusedUntilTheCaretFlips)
{
    std::string fits;
    std::vector<double> blinks, fulls;
    int refusedAt = 0, backspaceAt = 0;
    PlayEntry([&](CInstance* entry, int n) {
        if (entry == nullptr)
            return true;
        blinks.push_back(SlotOf(entry, game::SLOT_blink));
        fulls.push_back(SlotOf(entry, game::SLOT_full));
        if (n == 2) {
            fits = LongestRunOfW(WIDTH_LIMIT);
            Type(fits);
        }
        if (n == 4) {
            EXPECT_EQ(Input(), fits);
            EXPECT_EQ(SlotOf(entry, game::SLOT_full), 0);
            Type("W");
        }
        if (n == 6) {
            EXPECT_EQ(SlotOf(entry, game::SLOT_full), 1) << "the W that made it too wide is refused";
            EXPECT_EQ(Input(), fits);
            EXPECT_EQ(std::string(IO_GetKeyboardString()), fits) << "the typed text is taken back";
            refusedAt = n;
        }
        if (refusedAt > 0 && backspaceAt == 0 && fulls.back() == 0) {
            Type("\b");
            backspaceAt = n;
        }
        if (backspaceAt > 0 && n == backspaceAt + 2) {
            EXPECT_EQ(Input(), fits.substr(0, fits.size() - 1)) << "Backspace still works";
            return true;
        }
        return n > 70;
    });
    EXPECT_GT(fits.size(), 3u);
    ASSERT_GT(refusedAt, 0);
    ASSERT_GT(backspaceAt, 0) << "the warning never ended";
    // The warning shows from the refusal until the caret's next flip, and
    // ends with it.
    std::vector<int> flips = Flips(blinks);
    int nextFlip = 0;
    for (int flip : flips)
        if (flip + 1 > refusedAt && nextFlip == 0)
            nextFlip = flip + 1;
    EXPECT_EQ(backspaceAt, nextFlip);
    for (int n = refusedAt; n < backspaceAt; n++)
        EXPECT_EQ(fulls[static_cast<size_t>(n - 1)], 1) << "step " << n;
}

// A name holding quotes, "=", "[" or "]" is stored so that it reads back
// the same at the next start, and the places after it keep their keys.
TEST_F(NameEntry, NamesWithQuotesAndIniMarksReadBackTheSameAtTheNextStart)
{
    const std::vector<std::string> names = {
        "say \"hi\"", "key=value", "[highscores]", "]x[", "\"lead", "it's", "both ' and \"", "semi;colon", "tail=\"",
    };
    table = test::TenPlaces({});
    final = 5;
    std::vector<Place> saved;
    PlayEntry([&](CInstance* entry, int n) {
        if (n == 2)
            Type("A\"B=[C]");
        if (n == 4)
            ReleaseKey(VK_RETURN);
        if (n == 6) {
            EXPECT_EQ(entry, nullptr);
            // The other names, each scoring above the last, so the first
            // typed one ends at the bottom.
            CInstance* screen = test::FirstInstanceOf(asset::obj_score);
            Context c(screen, screen);
            double points = 10;
            for (const std::string& name : names)
                game::CallScript(c, game::routines::kvl_Script_save_highscore, name.c_str(), points++);
            saved = test::Highscores();
            return true;
        }
        return false;
    });
    ASSERT_EQ(saved.size(), 10u);
    EXPECT_EQ(saved[9], (Place{"A\"B=[C]", 5}));
    for (size_t i = 0; i < names.size(); i++)
        EXPECT_EQ(saved[8 - i].first, names[i]);

    // The next start reads the lists from the file.
    onStartUp = [] {};
    std::vector<Place> read;
    PlayScreen({asset::rm_score}, asset::rm_score, asset::obj_score, [&](CInstance*, int) {
        read = test::Highscores();
        return true;
    });
    EXPECT_EQ(read, saved);
    EXPECT_EQ(test::StoredHighscores(), saved);
}

// The on-screen keyboard's entry (phones and tablets). Its keyboard is
// shown after a second and counts as shown half a second later; only then
// do Return or closing the keyboard store the name.
class KeyboardEntry : public NameEntry
{
protected:
    void SetUp() override
    {
        NameEntry::SetUp();
        entryObject = asset::obj_score_keyboard;
    }

    /// Steps in `seconds` of the score room.
    static int Steps(double seconds)
    {
        return static_cast<int>(Context(nullptr, nullptr).GetReal(game::VAR_room_speed) * seconds);
    }

    static void ExpectStored(const std::string& name, double final)
    {
        std::vector<Place> expected = {{"BBB", 120}, {name, final}, {"AAA", 74}};
        expected.resize(10, {"", 0});
        EXPECT_EQ(test::Highscores(), expected);
        EXPECT_EQ(test::StoredHighscores(), expected);
    }
};

TEST_F(KeyboardEntry, AReturnInTheFirstSecondOnlyBreaksTheLine)
{
    int shownAt = 0, second = 0;
    PlayEntry([&](CInstance* entry, int n) {
        second = Steps(1);
        if (n == 2)
            Type("Ann");
        if (n == 5)
            PressReturn();
        if (n == 7) {
            EXPECT_EQ(Input(), "Ann\n") << "Return adds a line break";
        }
        if (shownAt == 0 && Context::GlobalReal(game::GLOBAL_kvkb_keyboardIsVisible) == 1)
            shownAt = n;
        if (n == Steps(1.5) + 20) {
            EXPECT_NE(entry, nullptr) << "the early Return stored nothing";
            EXPECT_EQ(SlotOf(entry, game::SLOT_is_visible), 1);
            EXPECT_EQ(Count(asset::obj_score_play), 0);
            return true;
        }
        return false;
    });
    EXPECT_GT(shownAt, 0) << "the keyboard was shown";
    EXPECT_LE(shownAt, second + 2);
    EXPECT_EQ(test::Highscores()[1], (Place{"AAA", 74}));
}

// Return once the keyboard counts as shown, and the keyboard closed by the
// player: either stores the name (without the Return's line break) and
// brings up the buttons.
TEST_F(KeyboardEntry, AReturnOrAClosedKeyboardAfterOneAndAHalfSecondsStoresTheName)
{
    for (bool closed : {false, true}) {
        SCOPED_TRACE(closed ? "keyboard closed" : "Return");
        int confirmAt = 0, visibleAfter = 0;
        PlayEntry([&](CInstance* entry, int n) {
            visibleAfter = Steps(1.5);
            if (n == 2)
                Type("Ann");
            if (entry != nullptr && confirmAt == 0 && SlotOf(entry, game::SLOT_is_visible) == 1) {
                confirmAt = n;
                if (closed) {
                    CInstance* any = CurrentRoom->active.first;
                    game::CallScript(Context(any, any), game::routines::kvl_Script_kvkb_hide_keyboard);
                } else {
                    PressReturn();
                }
            }
            if (confirmAt > 0 && n == confirmAt + 2) {
                EXPECT_EQ(entry, nullptr) << "the entry removes itself";
                for (int32_t button : {asset::obj_score_end, asset::obj_score_play, asset::obj_score_highscores})
                    EXPECT_EQ(Count(button), 1) << "button object " << button;
                return true;
            }
            return n > Steps(1.5) + 20;
        });
        EXPECT_GE(confirmAt, visibleAfter - 1);
        EXPECT_LE(confirmAt, visibleAfter + 2);
        ExpectStored("Ann", final);
    }
}

TEST_F(KeyboardEntry, ATextWiderThanTheLimitIsSetBackWithTheWarning)
{
    std::string fits;
    double width = 0;
    PlayEntry([&](CInstance* entry, int n) {
        if (n == 2) {
            fits = LongestRunOfW(600);
            width = Width(fits);
            Type(fits);
        }
        if (n == 4) {
            EXPECT_EQ(Input(), fits);
            EXPECT_EQ(SlotOf(entry, game::SLOT_full), 0);
            Type("W");
        }
        if (n == 6) {
            EXPECT_EQ(SlotOf(entry, game::SLOT_full), 1) << "the warning shows";
            EXPECT_EQ(Input(), fits);
            EXPECT_EQ(std::string(IO_GetKeyboardString()), fits) << "the keyboard's text is set back";
            return true;
        }
        return false;
    });
    EXPECT_GT(width, WIDTH_LIMIT) << "the keyboard's limit is wider than the desktop's";
}

// The view's y is the keyboard's height (none covers the screen here) once
// it counts as shown, on iOS too, and 0 after the name is stored.
TEST_F(KeyboardEntry, TheViewFollowsTheKeyboardAndComesBack)
{
    for (bool ios : {false, true}) {
        SCOPED_TRACE(ios ? "iOS" : "other");
        int visibleAt = 0;
        double viewAfter = -1;
        std::vector<double> views;
        PlayEntry([&](CInstance* entry, int n) {
            CInstance* screen = test::FirstInstanceOf(asset::obj_score);
            Context c(screen, screen);
            if (n == 1) {
                Context::SetGlobal(game::GLOBAL_ops_ios, ios ? 1 : 0);
                c.Set(game::VAR_view_yview, 77, 0);
            }
            if (entry == nullptr) {
                viewAfter = c.GetReal(game::VAR_view_yview, 0);
                return true;
            }
            views.push_back(c.GetReal(game::VAR_view_yview, 0));
            if (visibleAt == 0 && SlotOf(entry, game::SLOT_is_visible) == 1)
                visibleAt = n;
            if (visibleAt > 0 && n == visibleAt + 2) {
                EXPECT_EQ(views.back(), 0) << "the keyboard's height";
                c.Set(game::VAR_view_yview, 55, 0);
                PressReturn();
            }
            return n > Steps(1.5) + 20;
        });
        ASSERT_GT(visibleAt, 1);
        EXPECT_EQ(views[static_cast<size_t>(visibleAt) - 2], 77) << "untouched before the keyboard shows";
        EXPECT_EQ(viewAfter, 0) << "back at the top once the name is stored";
    }
}

} // namespace
