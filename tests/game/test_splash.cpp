// The splash screen's news text against a local HTTP server on 127.0.0.1:
// a reply shown as paragraphs and stored base64-encoded; offline, the
// stored text after a short wait and no request; every kind of failure
// keeping the stored text; "Don't Show Again" turning the screen off for
// the next start.
#include "Files/Code/Code_Util.h"
#include "Files/Exec/Exec_Game.h"
#include "Files/IO/IO_Http.h"
#include "Files/Quor/Quor_Platform.h"
#include "Files/Variable/Variable_Builtin.h"
#include "game/Game_Settings.h"
#include "tests/game/MenuTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using game::Context;
using game::Value;
namespace asset = game::asset;
using test::HttpTestServer;
using test::SlotOf;

constexpr const char* NEWS_PATH = "/api/message.php";
constexpr double CYAN = 16776960;

// The first paragraph of the text a first start stores.
constexpr const char* DEFAULT_FIRST_PARAGRAPH = "Welcome to Brimbolt!";

// The buffer holds four characters per started group of three bytes, plus the end mark. A 4-byte
// text gives 4 / 3 * 4 + 5 = 9, just enough for 8 characters and the zero; an empty text still
// gets 5.
std::string Base64(const std::string& text)
{
    std::string encoded(text.size() / 3 * 4 + 5, '\0');
    Base64Encode(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int32_t>(text.size()), encoded.data());
    // Base64 holds no zero byte, so the first zero marks the end of the encoded text and the spare
    // room after it is cut off.
    encoded.resize(std::strlen(encoded.c_str()));
    return encoded;
}

// Reads the text from the game's global, where it is plain; the settings file holds the same text
// in base64.
std::string NewsText()
{
    return Value::CopyOf(Context::Global(game::GLOBAL_settings_team_message)).Text();
}

// The server is a member, so it is already constructed when SetUp asks it for its address. Each
// test gets its own server and request list.
class Splash : public test::ScreenRun
{
protected:
    void SetUp() override
    {
        ScreenRun::SetUp();
        game::GameSettings.newsAddress = server.Url(NEWS_PATH);
        // Tests of the offline path overwrite this before they start to play.
        QuorSettings.networkState = NetworkStateSetting::Connected;
    }

    /// What the splash screen showed once its text came, and the stored
    /// text then.
    struct Shown
    {
        std::vector<std::string> items;
        std::string message;
        std::string stored;
        CInstance* screen = nullptr;
    };

    /// Plays until the splash screen shows its text and its request has
    /// ended (every event of it delivered); runs `check` on the screen then.
    Shown PlayUntilShown(const std::function<void(CInstance*)>& check = nullptr)
    {
        Shown shown;
        // The callback is asked again at later steps for as long as it answers false. The results
        // are copied out as strings, so they can still be compared after the run has ended.
        PlayScreen({asset::rm_splash}, asset::rm_splash, asset::obj_splash, [&](CInstance* screen, int) {
            // While waiting, the screen has four items (the offline test lists them), so a fifth
            // means the text has replaced the loading line. The thread count keeps the run going
            // until the request is finished.
            if (!game::Truthy(SlotOf(screen, game::SLOT_loaded)) || test::ItemsOf(screen).size() < 5 ||
                HttpThreadTable.count != 0)
                return false;
            shown.items = test::ItemTexts(screen);
            shown.message = NewsText();
            shown.stored = test::SettingsKey("team", "message");
            if (check)
                check(screen);
            return true;
        });
        return shown;
    }

    HttpTestServer server;
};

TEST_F(Splash, AReplyIsShownAsParagraphsAndStored)
{
    server.Route(NEWS_PATH, HttpTestServer::Fixed(200, "Fresh news\nMore news"));
    Shown shown = PlayUntilShown([](CInstance* screen) {
        std::vector<CInstance*> items = test::ItemsOf(screen);
        // Items 0 to 2 are "Play Game" and two blanks, and the last one is the close button. For
        // eight items this visits 3 to 6: both paragraphs and the "nil" after each.
        for (size_t i = 3; i + 1 < items.size(); i++) {
            EXPECT_EQ(SlotOf(items[i], game::SLOT_font), asset::fnt_menu_txt);
            EXPECT_EQ(SlotOf(items[i], game::SLOT_colour_hover), CYAN);
        }
        EXPECT_EQ(items.back()->objectIndex, asset::obj_splash_close);
    });
    EXPECT_EQ(shown.items, (std::vector<std::string>{"Play Game", "nil", "nil", "Fresh news", "nil", "More news", "nil",
                                                     "Don't Show Again"}));
    // The reply's newline is turned into "<br>" before the text is kept, so the global and the
    // file both hold the tag form.
    EXPECT_EQ(shown.message, "Fresh news<br>More news");
    EXPECT_EQ(shown.stored, Base64("Fresh news<br>More news"));
    std::vector<test::HttpTestRequest> requests = server.Requests();
    // Stops the test here if the count is wrong, since the next lines index the first request.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, NEWS_PATH);
}

TEST_F(Splash, EmptyParagraphsAreDroppedAndLongOnesWrap)
{
    std::string longParagraph;
    for (int i = 0; i < 60; i++)
        longParagraph += "word ";
    longParagraph += "end";
    // Both kinds of break are mixed: three newlines leave two empty paragraphs after "One", and
    // the doubled tag leaves one after "Two". None of them may produce an item.
    server.Route(NEWS_PATH, HttpTestServer::Fixed(200, "One\n\n\nTwo<br><br>" + longParagraph));
    Shown shown = PlayUntilShown();
    // Three leading items, four for "One" and "Two" with their blanks, at least one line of the
    // long paragraph, its blank and the close button make 10. The slice below relies on this.
    ASSERT_GE(shown.items.size(), 10u);
    EXPECT_EQ(std::vector<std::string>(shown.items.begin() + 3, shown.items.begin() + 7),
              (std::vector<std::string>{"One", "nil", "Two", "nil"}));
    // The long paragraph: several lines, which together hold its words.
    std::string joined;
    size_t lines = 0;
    // Stops before the final blank and the close button. Lines are joined with one space, so the
    // result equals the paragraph only if wrapping takes exactly one space at each break and puts
    // no blank between lines.
    for (size_t i = 7; i + 2 < shown.items.size(); i++, lines++)
        joined += (joined.empty() ? "" : " ") + shown.items[i];
    EXPECT_GE(lines, 2u);
    EXPECT_EQ(joined, longParagraph);
    EXPECT_EQ(shown.items[shown.items.size() - 2], "nil");
}

TEST_F(Splash, OfflineShowsTheStoredTextAfterTenStepsWithoutARequest)
{
    QuorSettings.networkState = NetworkStateSetting::Disconnected;
    std::vector<double> loaded;
    std::vector<std::string> waiting;
    PlayScreen({asset::rm_splash}, asset::rm_splash, asset::obj_splash, [&](CInstance* screen, int n) {
        loaded.push_back(SlotOf(screen, game::SLOT_loaded));
        if (n == 0)
            waiting = test::ItemTexts(screen);
        return n == 12;
    });
    EXPECT_EQ(waiting, (std::vector<std::string>{"Play Game", "nil", "nil", "Loading Team Message..."}));
    // Alarm 0 fires in the tenth step of the room.
    std::vector<double> expected(13, 1);
    // Samples 0 to 9 are still waiting and samples 10 to 12 are loaded, 13 in all because the run
    // ends at n == 12.
    std::fill(expected.begin(), expected.begin() + 10, 0);
    EXPECT_EQ(loaded, expected);
    EXPECT_TRUE(server.Requests().empty());
}

// Failures keep the stored text and the file as they were, and the screen
// shows the stored text.
TEST_F(Splash, AFailedRequestKeepsTheStoredText)
{
    struct Case
    {
        const char* what;
        int status;
        std::string body;
        bool refused;
    };
    // An empty body counts as a failure even with status 200, and so does a body of 65537 bytes,
    // one more than 64 KiB. The refused case never reaches a server, so its status and body play
    // no part.
    const Case cases[] = {
        {"refused connection", 0, "", true},
        {"empty reply", 200, "", false},
        {"server error page", 500, "Internal error", false},
        {"not found page", 404, "Not here", false},
        {"reply over the size limit", 200, std::string(65537, 'x'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new server for each case, so the request count at the end belongs to that case alone.
        HttpTestServer local;
        local.Route(NEWS_PATH, HttpTestServer::Fixed(c.status, c.body));
        game::GameSettings.newsAddress =
            c.refused ? "http://127.0.0.1:" + std::to_string(HttpTestServer::RefusedPort()) + NEWS_PATH
                      : local.Url(NEWS_PATH);
        Shown shown = PlayUntilShown();
        ASSERT_GE(shown.items.size(), 5u);
        EXPECT_EQ(shown.items[3], DEFAULT_FIRST_PARAGRAPH);
        EXPECT_EQ(shown.items.back(), "Don't Show Again");
        EXPECT_EQ(shown.stored, game::DEFAULT_NEWS_TEXT);
        // The default is kept in its base64 form. The file must equal it directly, while the
        // global holds the decoded text and has to be encoded again to compare.
        EXPECT_EQ(Base64(shown.message), game::DEFAULT_NEWS_TEXT);
        // A failed reply is not asked for again: one request, or none where the connection was
        // refused.
        EXPECT_EQ(local.Requests().size(), c.refused ? 0u : 1u);
    }
}

TEST_F(Splash, ResultsOfOtherRequestsAreIgnored)
{
    server.Route(NEWS_PATH, HttpTestServer::Fixed(200, "Right news"));
    int events = 0;
    PlayScreen({asset::rm_splash}, asset::rm_splash, asset::obj_splash, [&](CInstance* screen, int) {
        // Only the first call injects the foreign event; later calls wait for the real reply.
        if (events++ == 0) {
            // An event for another id, as another request would raise it.
            Context c(screen, screen);
            Value map = c.Call(game::BI_ds_map_create);
            // The offset makes the id differ from the one the screen waits for. If the handler
            // took the map anyway, "Wrong news" would show up in the checks below.
            c.Call(game::BI_ds_map_add, map, "id", SlotOf(screen, game::SLOT_get) + 1000);
            c.Call(game::BI_ds_map_add, map, "status", 0);
            c.Call(game::BI_ds_map_add, map, "result", "Wrong news");
            // The event handler finds its map through this field, so it is set before the direct
            // call and put back to -1 straight after.
            BuiltinRunState.asyncLoad = static_cast<int32_t>(map.Real());
            Value result;
            game::routines::kvl_Object_obj_splash_Other_62(screen, screen, result.Raw(), 0, nullptr);
            BuiltinRunState.asyncLoad = -1;
            // Checked in the same callback, with no step in between, so a change could only come
            // from the injected event.
            EXPECT_EQ(SlotOf(screen, game::SLOT_loaded), 0);
            EXPECT_EQ(Base64(NewsText()), game::DEFAULT_NEWS_TEXT);
            return false;
        }
        // The screen must still accept its own reply after ignoring the other one.
        return game::Truthy(SlotOf(screen, game::SLOT_loaded)) && HttpThreadTable.count == 0;
    });
    EXPECT_EQ(NewsText(), "Right news");
    EXPECT_EQ(test::SettingsKey("team", "message"), Base64("Right news"));
}

TEST_F(Splash, DontShowAgainStartsTheLevelAndTheNextRunSkipsTheSplash)
{
    QuorSettings.networkState = NetworkStateSetting::Disconnected;
    bool left = false;
    PlayScreen({asset::rm_splash}, asset::rm_splash, asset::obj_splash, [&](CInstance* screen, int) {
        std::vector<CInstance*> items = test::ItemsOf(screen);
        if (!game::Truthy(SlotOf(screen, game::SLOT_loaded)) || items.size() < 5)
            return false;
        // The press and its check need separate calls: the first sets the button's state, the game
        // then acts on it, and the next call looks at the result.
        if (!left) {
            Context::SetSlot(items.back(), game::SLOT_state, 1);
            left = true;
            return false;
        }
        EXPECT_EQ(test::MenuStack(), (std::vector<double>{asset::rm_splash, asset::lvl_cement}));
        EXPECT_EQ(Context::GlobalReal(game::GLOBAL_settings_team_show), 0);
        // The choice must reach the file as well as the global, because the second start below
        // depends on it.
        EXPECT_EQ(std::stod(test::SettingsKey("team", "show")), 0);
        return true;
    });
    // The next start goes to the level.
    std::vector<double> stack;
    // Runs the game a second time with the settings just saved. The stack is taken once, in the
    // start-up room, and the end is requested at every call, so the run stops at once.
    Play([&] {
        if (CurrentRoomIndex == asset::rm_setup && stack.empty())
            stack = test::MenuStack();
        MainLoop.PendingRoom = PENDING_ROOM_END_GAME;
    });
    EXPECT_EQ(stack, (std::vector<double>{asset::rm_setup, asset::lvl_cement}));
}

} // namespace
