// Cloud files and workshop publishing, the overlay, friends, screenshots
// and the user and application queries against the stand-in library.
#include "SteamFixture.h"

#include "Files/IO/IO_Async.h"
#include "Files/Steam/Steam_Callback.h"
#include "Files/Steam/Steam_Cloud.h"
#include "Files/Steam/Steam_Friends.h"
#include "Files/Steam/Steam_Main.h"
#include "Files/Support/Support_DsMap.h"

#include <algorithm>
#include <fstream>

using namespace test;

namespace {

// Adds a text counterpart to Call, which turns anything but a Real into NaN. It builds on the
// files fixture because some of these built-ins look for local files in the save and game folders.
class SteamServicesTest : public SteamFilesTest
{
protected:
    std::string CallText(const char* name, std::vector<ScriptValue> args = {})
    {
        ScriptValue result = CallBuiltinNamed(name, std::move(args));
        EXPECT_EQ(result.Kind(), VALUE_STRING) << name;
        // Copied before the value is released, since the characters belong to it. A null pointer
        // or a result of another kind becomes an empty string; a wrong kind has already failed the
        // check above.
        std::string text = result.Kind() == VALUE_STRING && result.str != nullptr ? result.str : "";
        ReleaseValue(&result);
        return text;
    }
};

} // namespace

TEST_F(SteamServicesTest, EveryServiceBuiltinAnswersItsDefaultWhileTheLayerIsOff)
{
    struct Case
    {
        const char* name;
        std::vector<ScriptValue> args;
        ValueKind kind;
        // Compared for Real rows only. Int64 rows are checked against -1 and String rows against
        // the empty string, whatever stands here.
        double real;
    };
    // The defaults are not uniform. Many Real built-ins answer -1, but the browser, user and store
    // overlay calls and the request for another user's name answer 0. The Steam id keeps its Int64
    // kind even when it is only -1.
    std::vector<Case> cases = {
        {"steam_get_app_id", {}, VALUE_REAL, -1},
        {"steam_get_user_account_id", {}, VALUE_REAL, -1},
        {"steam_get_user_steam_id", {}, VALUE_INT64, -1},
        {"steam_is_user_logged_on", {}, VALUE_REAL, -1},
        {"steam_get_persona_name", {}, VALUE_STRING, 0},
        {"steam_get_user_persona_name", {MakeInt64(5)}, VALUE_REAL, 0},
        {"steam_current_game_language", {MakeReal(0)}, VALUE_STRING, 0},
        {"steam_available_languages", {MakeReal(0)}, VALUE_STRING, 0},
        {"steam_activate_overlay", {MakeReal(0)}, VALUE_REAL, -1},
        {"steam_is_overlay_enabled", {}, VALUE_REAL, -1},
        {"steam_is_overlay_activated", {}, VALUE_REAL, -1},
        {"steam_activate_overlay_browser", {Text("https://example.org")}, VALUE_REAL, 0},
        {"steam_activate_overlay_user", {Text("steamid"), MakeInt64(5)}, VALUE_REAL, 0},
        {"steam_activate_overlay_store", {MakeReal(480)}, VALUE_REAL, 0},
        {"steam_is_screenshot_requested", {}, VALUE_REAL, -1},
        {"steam_send_screenshot", {Text("a.png"), MakeReal(1), MakeReal(1)}, VALUE_REAL, -1},
        {"steam_is_cloud_enabled_for_app", {}, VALUE_REAL, -1},
        {"steam_get_quota_free", {}, VALUE_REAL, -1},
        {"steam_file_exists", {Text("a")}, VALUE_REAL, -1},
        {"steam_file_write", {Text("a"), Text("b"), MakeReal(1)}, VALUE_REAL, -1},
        {"steam_file_read", {Text("a")}, VALUE_STRING, 0},
        {"steam_file_share", {Text("a")}, VALUE_REAL, -1},
        {"steam_publish_workshop_file", {Text("a"), Text(""), Text("t"), Text("d")}, VALUE_REAL, -1},
    };
    library.appId = 0;
    Start(0);
    for (Case& c : cases) {
        ScriptValue result = CallBuiltinNamed(c.name, std::move(c.args));
        EXPECT_EQ(result.Kind(), c.kind) << c.name;
        if (c.kind == VALUE_REAL) {
            EXPECT_EQ(result.real, c.real) << c.name;
        } else if (c.kind == VALUE_INT64) {
            EXPECT_EQ(result.i64, -1) << c.name;
        } else {
            EXPECT_STREQ(result.str, "") << c.name;
        }
        ReleaseValue(&result);
    }
    EXPECT_EQ(Reported(), "");
    // steam_file_write was among the calls, so an empty cloud shows that it never reached the
    // library.
    EXPECT_TRUE(library.cloudFiles.empty());
}

TEST_F(SteamServicesTest, UserAndApplicationQueriesAnswerWhatTheLibraryKnows)
{
    library.userSteamId = 0x01100001C0000007ull;
    library.personaNames[library.userSteamId] = "Quill";
    StartQuiet();
    EXPECT_EQ(Call("steam_get_app_id"), TEST_APP_ID);
    // The account id is the low 32 bits of the Steam id: 0x01100001C0000007 gives 0xC0000007. The
    // top bit of that half is set, so a detour through a signed 32-bit integer would come out
    // negative and fail here.
    EXPECT_EQ(Call("steam_get_user_account_id"), static_cast<double>(0xC0000007u));
    // Checked as an Int64 because a double holds every whole number only up to 2^53, and this id
    // is larger; as a Real it could lose its last digits.
    ScriptValue id = CallBuiltinNamed("steam_get_user_steam_id");
    EXPECT_EQ(id.Kind(), VALUE_INT64);
    EXPECT_EQ(static_cast<uint64_t>(id.i64), library.userSteamId);
    EXPECT_EQ(Call("steam_is_user_logged_on"), 1.0);
    // Changed after start-up, and the next call already answers 0: the state is asked of the
    // library each time and not remembered.
    library.loggedOn = false;
    EXPECT_EQ(Call("steam_is_user_logged_on"), 0.0);
    EXPECT_EQ(CallText("steam_get_persona_name"), "Quill");
    // The language queries look at neither the count nor the kind.
    EXPECT_EQ(CallText("steam_current_game_language", {Text("any")}), "english");
    EXPECT_EQ(CallText("steam_available_languages", {}), "english,german");
    EXPECT_EQ(Reported(), "");
}

TEST_F(SteamServicesTest, OverlayPagesZeroToFiveOpenAndAnyOtherIndexOpensNothing)
{
    StartQuiet();
    // The index is cut toward zero before the page is chosen: 2.9 opens page 2 and -0.5 opens page
    // 0, while -1 and 6 lie just outside the range. 1e10 does not fit a 32-bit integer and must
    // still open nothing.
    const std::vector<std::pair<double, const char*>> cases = {
        {0, "Friends"},  {1, "Community"},         {2, "Players"},      {2.9, "Players"},
        {3, "Settings"}, {4, "OfficialGameGroup"}, {5, "Achievements"}, {6, nullptr},
        {-1, nullptr},   {-0.5, "Friends"},        {1e10, nullptr},
    };
    for (const auto& [index, page] : cases) {
        // Emptied for each index, so the list compared below holds this call's page or nothing.
        library.overlayPages.clear();
        EXPECT_EQ(Call("steam_activate_overlay", {MakeReal(index)}), page != nullptr ? 1.0 : 0.0) << index;
        EXPECT_EQ(library.overlayPages, page != nullptr ? std::vector<std::string>{page} : std::vector<std::string>{})
            << index;
    }

    EXPECT_EQ(Call("steam_activate_overlay_browser", {Text("https://example.org/x")}), 1.0);
    EXPECT_EQ(Call("steam_activate_overlay_user", {Text("chat"), MakeInt64(12)}), 1.0);
    // The application id is cut, not rounded: 730.9 opens the store page of 730.
    EXPECT_EQ(Call("steam_activate_overlay_store", {MakeReal(730.9)}), 1.0);
    EXPECT_EQ(library.overlayWebPages, std::vector<std::string>{"https://example.org/x"});
    EXPECT_EQ(library.overlayUserPages, (std::vector<std::pair<std::string, uint64_t>>{{"chat", 12}}));
    EXPECT_EQ(library.overlayStores, (std::vector<std::pair<AppId_t, int32_t>>{{730, 0}}));

    EXPECT_EQ(Call("steam_is_overlay_enabled"), 1.0);
    EXPECT_EQ(Call("steam_is_overlay_activated"), 0.0);
    GameOverlayActivated_t shown;
    shown.active = 1;
    // A queued callback reaches the layer only when a tick runs the callbacks, so the log and the
    // answer below change after Step and not before. The layer then keeps the last state it was
    // told.
    fakesteam::FakeSteam_QueueCallback(STEAM_CALLBACK_GAME_OVERLAY_ACTIVATED, &shown, sizeof(shown));
    TakeLog();
    Step();
    EXPECT_EQ(TakeLog(), "Steam overlay now active\n");
    EXPECT_EQ(Call("steam_is_overlay_activated"), 1.0);
    // The active field keeps its initial value, which the layer takes as the overlay being closed.
    GameOverlayActivated_t hidden;
    fakesteam::FakeSteam_QueueCallback(STEAM_CALLBACK_GAME_OVERLAY_ACTIVATED, &hidden, sizeof(hidden));
    Step();
    EXPECT_EQ(TakeLog(), "Steam overlay now inactive\n");
    EXPECT_EQ(Call("steam_is_overlay_activated"), 0.0);
}

TEST_F(SteamServicesTest, AScreenshotRequestIsSeenOnceAndTheGamesFileIsHandedOver)
{
    StartQuiet();
    // With screenshots hooked, Steam sends the game a request instead of taking the picture
    // itself, which is why the game has to ask for requests and hand over a file.
    EXPECT_TRUE(library.screenshotsHooked);
    EXPECT_EQ(Call("steam_is_screenshot_requested"), 0.0);
    ScreenshotRequested_t request;
    fakesteam::FakeSteam_QueueCallback(STEAM_CALLBACK_SCREENSHOT_REQUESTED, &request, sizeof(request));
    Step();
    EXPECT_EQ(Call("steam_is_screenshot_requested"), 1.0);
    // Asking uses the request up, so a game that asks in every step takes one picture for each
    // request.
    EXPECT_EQ(Call("steam_is_screenshot_requested"), 0.0);

    std::ofstream(roots->game + "shot.png") << "G";
    // The size is rounded to the nearest whole number, unlike the store's application id: 359.6
    // becomes 360, where cutting would give 359.
    EXPECT_EQ(Call("steam_send_screenshot", {Text("shot.png"), MakeReal(640), MakeReal(359.6)}), 77.0);
    ASSERT_EQ(library.screenshots.size(), 1u);
    // The bare name is turned into the full path in the game folder before the library sees it.
    EXPECT_EQ(library.screenshots[0].path, roots->game + "shot.png");
    EXPECT_FALSE(library.screenshots[0].thumbnail);
    EXPECT_EQ(library.screenshots[0].width, 640);
    EXPECT_EQ(library.screenshots[0].height, 360);
    TakeLog();
    // A missing file is noticed before the hand-over: the answer is -1, the log names the file as
    // the script gave it, and the library's list stays at one.
    EXPECT_EQ(Call("steam_send_screenshot", {Text("none.png"), MakeReal(1), MakeReal(1)}), -1.0);
    EXPECT_EQ(TakeLog(), "steam_send_screenshot: failed to find file none.png\n");
    EXPECT_EQ(library.screenshots.size(), 1u);
}

TEST_F(SteamServicesTest, AWriteSendsNoMoreThanTheTextHoldsAndReadsGiveTheTextBack)
{
    StartQuiet();
    struct Case
    {
        const char* text;
        double size;
        std::string stored;
    };
    // The size is held between 0 and the length of the text. For "hello", 3 stores "hel", 4096
    // stores the five characters there are, and -4 stores an empty file, which still counts as a
    // successful write. Without the upper limit the write would read past the end of the text.
    const std::vector<Case> cases = {
        {"hello", 5, "hello"}, {"hello", 3, "hel"}, {"hello", 4096, "hello"}, {"hello", -4, ""}, {"", 100, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // The cases share one file name, so what an earlier case left in these two would satisfy
        // the checks below.
        library.forgotten.clear();
        library.syncPlatforms.clear();
        EXPECT_EQ(Call("steam_file_write", {Text("save.txt"), Text(c.text), MakeReal(c.size)}), 1.0);
        EXPECT_EQ(library.cloudFiles["save.txt"], c.stored);
        EXPECT_EQ(library.forgotten, std::vector<std::string>{"save.txt"});
        EXPECT_EQ(library.syncPlatforms["save.txt"], -1);
    }
    // A write the library refuses answers 0 and must leave the file's platforms unset, so they may
    // only be set once the write has been accepted.
    library.writeAccepted = false;
    library.syncPlatforms.clear();
    EXPECT_EQ(Call("steam_file_write", {Text("other.txt"), Text("x"), MakeReal(1)}), 0.0);
    EXPECT_TRUE(library.syncPlatforms.empty());

    library.cloudFiles["text.txt"] = "line";
    // The length is passed because the literal contains a zero byte; without it the string would
    // end after "ab". The cloud file holds five bytes, but a script's text ends at the first zero,
    // so reading it gives two.
    library.cloudFiles["zero.bin"] = std::string("ab\0cd", 5);
    library.cloudFiles["empty.txt"] = "";
    EXPECT_EQ(CallText("steam_file_read", {Text("text.txt")}), "line");
    EXPECT_EQ(CallText("steam_file_read", {Text("zero.bin")}), "ab");
    TakeLog();
    // Empty and missing files both read as empty text. The log alone tells them apart, so an empty
    // file must not be logged as a failure.
    EXPECT_EQ(CallText("steam_file_read", {Text("empty.txt")}), "");
    EXPECT_EQ(TakeLog(), "");
    EXPECT_EQ(CallText("steam_file_read", {Text("missing.txt")}), "");
    EXPECT_EQ(TakeLog(), "File read failed: file does not exist\n");
    // The library now delivers one byte less than the file's size. The read answers empty text and
    // not the partial "lin".
    library.readShortBy = 1;
    EXPECT_EQ(CallText("steam_file_read", {Text("text.txt")}), "");
}

TEST_F(SteamServicesTest, CloudQueriesAnswerWhatTheLibraryReports)
{
    StartQuiet();
    library.cloudFiles["a.txt"] = "12345";
    library.persisted = {"a.txt"};
    // The paired queries have different answers, 1 and 0 here and 1000000 and 250000 for the
    // quotas, so swapping two of them would show.
    EXPECT_EQ(Call("steam_is_cloud_enabled_for_account"), 1.0);
    EXPECT_EQ(Call("steam_is_cloud_enabled_for_app"), 0.0);
    EXPECT_EQ(Call("steam_get_quota_total"), 1000000.0);
    EXPECT_EQ(Call("steam_get_quota_free"), 250000.0);
    EXPECT_EQ(Call("steam_file_exists", {Text("a.txt")}), 1.0);
    EXPECT_EQ(Call("steam_file_persisted", {Text("a.txt")}), 1.0);
    EXPECT_EQ(Call("steam_file_size", {Text("a.txt")}), 5.0);
    EXPECT_EQ(Call("steam_file_delete", {Text("a.txt")}), 1.0);
    EXPECT_EQ(Call("steam_file_exists", {Text("a.txt")}), 0.0);
    // The file is already gone, so deleting it again answers 0.
    EXPECT_EQ(Call("steam_file_delete", {Text("a.txt")}), 0.0);
}

TEST_F(SteamServicesTest, ALocalFileIsWrittenWholeFromTheSaveAreaOrTheGameFolder)
{
    StartQuiet();
    // Eight bytes with a zero in the middle. Treated as text, the file would be cut to "raw"; this
    // built-in has to send it whole.
    const std::string bytes("raw\0data", 8);
    std::ofstream(roots->save + "local.bin", std::ios::binary) << bytes;
    // The same name exists in both folders with different contents, and the save area's copy has
    // to win. The file game.bin exists in the game folder alone and shows the fall-back.
    std::ofstream(roots->game + "local.bin", std::ios::binary) << "game copy";
    std::ofstream(roots->game + "game.bin", std::ios::binary) << "from game";
    EXPECT_EQ(Call("steam_file_write_file", {Text("cloud.bin"), Text("local.bin")}), 1.0);
    EXPECT_EQ(library.cloudFiles["cloud.bin"], bytes);
    EXPECT_EQ(library.syncPlatforms["cloud.bin"], -1);
    EXPECT_EQ(Call("steam_file_write_file", {Text("g.bin"), Text("game.bin")}), 1.0);
    EXPECT_EQ(library.cloudFiles["g.bin"], "from game");
    TakeLog();
    EXPECT_EQ(Call("steam_file_write_file", {Text("n.bin"), Text("nowhere.bin")}), 0.0);
    EXPECT_EQ(TakeLog(), "Failed to find local file nowhere.bin\n");
    // Uses count because indexing with [] would create the very entry whose absence is checked.
    EXPECT_EQ(library.cloudFiles.count("n.bin"), 0u);
}

TEST_F(SteamServicesTest, ASharedFileReportsItsOutcomeInTheLogOnly)
{
    StartQuiet();
    struct Case
    {
        bool loggedOn;
        bool exists;
        int32_t result;
        int32_t ioFailures;
        double answer;
        std::string atCall;
        std::string atResult;
    };
    // The first two rows are stopped before anything is uploaded: the call answers 0 and the step
    // brings no result. The others answer 1 as soon as the upload begins, whatever comes of it.
    // The last row carries the result 1, which means success in the third, yet the I/O failure
    // takes precedence.
    const std::vector<Case> cases = {
        {false, true, 1, 0, 0, "File share failed: must be logged on\n", ""},
        {true, false, 1, 0, 0, "File share failed: \"f.txt\" does not exist, must write first\n", ""},
        {true, true, 1, 0, 1, "Uploading f.txt to cloud...\n", "File share success\n"},
        {true, true, 5, 0, 1, "Uploading f.txt to cloud...\n", "File share failed with error: 5\n"},
        {true, true, 1, 1, 1, "Uploading f.txt to cloud...\n", "File share failed : IO Failure\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.atCall + c.atResult);
        library.loggedOn = c.loggedOn;
        library.cloudFiles.clear();
        if (c.exists)
            library.cloudFiles["f.txt"] = "x";
        library.asyncResult = c.result;
        library.ugcIoFailures = c.ioFailures;
        TakeLog();
        // The answer says only whether the upload was started; how it ended shows up a step later.
        EXPECT_EQ(Call("steam_file_share", {Text("f.txt")}), c.answer);
        EXPECT_EQ(TakeLog(), c.atCall);
        Step();
        EXPECT_EQ(TakeLog(), c.atResult);
    }
    EXPECT_TRUE(SteamEvents().empty());
}

TEST_F(SteamServicesTest, PublishingSharesTheFilesThenPublishesAndRefusesASecondPublishMeanwhile)
{
    StartQuiet();
    library.cloudFiles["level.dat"] = "L";
    library.cloudFiles["preview.png"] = "P";
    TakeLog();
    EXPECT_EQ(Call("steam_publish_workshop_file", {Text("level.dat"), Text("preview.png"), Text("Cave"), Text("Dark")}),
              1.0);
    EXPECT_EQ(TakeLog(), "workshop publish - uploading to cloud...\n");
    EXPECT_EQ(library.shares, (std::vector<std::string>{"level.dat", "preview.png"}));
    EXPECT_TRUE(SteamCloud_PublishInProgress());
    EXPECT_EQ(Call("steam_publish_workshop_file", {Text("level.dat"), Text(""), Text("x"), Text("y")}), 0.0);
    EXPECT_EQ(TakeLog(), "Workshop publish already in progress...\n");
    // The refusal comes before any file is shared, so the count stays at the two of the first
    // publish.
    EXPECT_EQ(library.shares.size(), 2u);

    Step(); // both shares succeed: the item is published
    EXPECT_EQ(TakeLog(), "File share success\nFile share success\n");
    ASSERT_EQ(library.publishes.size(), 1u);
    const fakesteam::Publish& publish = library.publishes[0];
    EXPECT_EQ(publish.file, "level.dat");
    EXPECT_EQ(publish.preview, "preview.png");
    EXPECT_EQ(publish.app, static_cast<AppId_t>(TEST_APP_ID));
    EXPECT_EQ(publish.title, "Cave");
    EXPECT_EQ(publish.description, "Dark");
    EXPECT_EQ(publish.visibility, 0);
    EXPECT_EQ(publish.tagCount, 0);
    EXPECT_EQ(publish.fileType, 0);
    // The last successful share starts the publish within the same step, but its result comes with
    // the next one. Until then a further publish has to be refused.
    EXPECT_TRUE(SteamCloud_PublishInProgress());
    Step();
    EXPECT_EQ(TakeLog(), "workshop publish success\n");
    EXPECT_FALSE(SteamCloud_PublishInProgress());

    // An empty preview name shares the file alone; a failed publish ends it.
    library.shares.clear();
    library.asyncResult = 1;
    EXPECT_EQ(Call("steam_publish_workshop_file", {Text("level.dat"), Text(""), Text("T"), Text("D")}), 1.0);
    EXPECT_EQ(library.shares, std::vector<std::string>{"level.dat"});
    Step();
    // Changed between the two steps on purpose: the share has already succeeded with 1, so 14
    // affects the publish result alone.
    library.asyncResult = 14;
    TakeLog();
    Step();
    EXPECT_EQ(TakeLog(), "Error publishing to workshop - error code 14\n");
    EXPECT_FALSE(SteamCloud_PublishInProgress());
    // One from each round, since this list is not cleared in between; the failed publish was
    // handed to the library as well.
    EXPECT_EQ(library.publishes.size(), 2u);
    EXPECT_TRUE(SteamEvents().empty());
}

TEST_F(SteamServicesTest, AFailedShareEndsPublishingWithoutPublishing)
{
    StartQuiet();
    library.cloudFiles["level.dat"] = "L";
    library.cloudFiles["preview.png"] = "P";
    // Only the preview fails. The level's own share succeeds first, and that alone must not start
    // the publish.
    library.shareResults["preview.png"] = 2;
    EXPECT_EQ(Call("steam_publish_workshop_file", {Text("level.dat"), Text("preview.png"), Text("T"), Text("D")}), 1.0);
    TakeLog();
    Step();
    EXPECT_EQ(TakeLog(), "File share success\nFile share failed with error: 2\n");
    // The failure also frees the publish state, without which every later attempt would be refused
    // as already in progress.
    EXPECT_FALSE(SteamCloud_PublishInProgress());
    EXPECT_TRUE(library.publishes.empty());

    // What must hold before anything is shared.
    struct Case
    {
        const char* file;
        const char* preview;
        bool loggedOn;
        std::string log;
    };
    // The call itself refuses each of these. A file must already be in the cloud before it can be
    // published, and level.dat is, so the second row fails on its preview alone and the third on
    // the missing log-on.
    const std::vector<Case> cases = {
        {"nofile.dat", "", true, "Write file \"nofile.dat\" to remote storage first\n"},
        {"level.dat", "nopreview.png", true, "Write file \"nopreview.png\" to remote storage first\n"},
        {"level.dat", "", false, "Workshop publish error - user must be logged on\n"},
    };
    library.shares.clear();
    for (const Case& c : cases) {
        library.loggedOn = c.loggedOn;
        EXPECT_EQ(Call("steam_publish_workshop_file", {Text(c.file), Text(c.preview), Text("T"), Text("D")}), 0.0);
        EXPECT_EQ(TakeLog(), c.log);
    }
    EXPECT_TRUE(library.shares.empty());
    EXPECT_FALSE(SteamCloud_PublishInProgress());
}

TEST_F(SteamServicesTest, AnotherUsersNameArrivesLaterAsASteamEventWithTheIdItsCallAnswered)
{
    StartQuiet();
    const uint64_t stranger = 0x0110000100000BADull;
    library.unknownUsers = {stranger};
    library.personaNames[stranger] = "Stranger";
    library.personaNames[42] = "Known";

    // A name the library already knows needs no listener: its event is posted at once, though it
    // is still delivered in the next step.
    const double known = Call("steam_get_user_persona_name", {MakeInt64(42)});
    EXPECT_EQ(SteamFriends_ListenerCount(), 0);
    // A change of somebody else whose low half is the same, delivered
    // first, is not the one waited for.
    PersonaStateChange_t other;
    // Comparing 32 bits, 0x00000BAD in both ids, would end the wait here with the wrong user. The
    // listener has to compare all 64.
    other.steamId = 0x0220000100000BADull;
    fakesteam::FakeSteam_QueueCallback(STEAM_CALLBACK_PERSONA_STATE_CHANGE, &other, sizeof(other));
    const int32_t next = AsyncRequests.AsyncRequestNextId;
    const double fetched = Call("steam_get_user_persona_name", {MakeInt64(static_cast<int64_t>(stranger))});
    // Had the counter stood at 10 before the first call, the posting took 10 and that call
    // answered 11. The counter then reads 11, and this request takes it too.
    EXPECT_EQ(fetched, next);
    EXPECT_EQ(SteamFriends_ListenerCount(), 1);

    std::vector<int64_t> steamIds;
    // The Steam id is read while the event runs, because that is when its map is live. A missing
    // entry, or one that is not an Int64, is noted as -1 and fails the comparison at the end.
    Game().during = [&](const SeenAsyncEvent& event) {
        CDS_Map* map = DS_Map_Get(event.map);
        ScriptValue key = MakeString("steamid");
        DsMapEntry* entry = map != nullptr ? map->Find(key) : nullptr;
        // The key was needed for the lookup only and holds a string of its own, so it is released
        // on every path, found or not.
        ReleaseValue(&key);
        steamIds.push_back(entry != nullptr && entry->value.Kind() == VALUE_INT64 ? entry->value.i64 : -1);
    };
    Step();
    EXPECT_EQ(SteamFriends_ListenerCount(), 0);
    // A known name's event takes the id after its own posting, which the
    // next request then takes as well: both events carry the same id.
    EXPECT_EQ(fetched, known);
    const auto events = SteamEvents();
    ASSERT_EQ(events.size(), 2u);
    std::vector<std::string> names;
    for (const SeenAsyncEvent& event : events) {
        EXPECT_EQ(event.Text("event_type"), "user_persona_name");
        EXPECT_EQ(event.Real("id"), fetched);
        names.push_back(event.Text("persona_name"));
    }
    // Sorted because the test does not depend on which of the two events comes first; the ids
    // below are treated the same way.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Known", "Stranger"}));
    std::sort(steamIds.begin(), steamIds.end());
    EXPECT_EQ(steamIds, (std::vector<int64_t>{42, static_cast<int64_t>(stranger)}));
    // Back to the eight of start-up: the listener gave up its registration once the name had
    // arrived.
    EXPECT_EQ(fakesteam::FakeSteam_CallbackCount(), 8);
}

TEST_F(SteamServicesTest, ShutDownLetsGoOfListenersAndAPendingPublish)
{
    StartQuiet();
    EXPECT_EQ(fakesteam::FakeSteam_CallbackCount(), 8); // statistics 3, screenshots, overlay, workshop 3
    library.unknownUsers = {9};
    library.cloudFiles["level.dat"] = "L";
    EXPECT_EQ(Call("steam_publish_workshop_file", {Text("level.dat"), Text(""), Text("T"), Text("D")}), 1.0);
    Steam_Tick(); // the share succeeds; the publish result is awaited
    ASSERT_EQ(library.publishes.size(), 1u);
    Call("steam_get_user_persona_name", {MakeInt64(9)});
    // The eight of start-up and the listener waiting for user 9, whose name the library does not
    // know yet.
    EXPECT_EQ(fakesteam::FakeSteam_CallbackCount(), 9);
    // The share's result has been delivered, so the one still outstanding belongs to the publish.
    EXPECT_EQ(fakesteam::FakeSteam_CallResultCount(), 1);

    Steam_Shutdown();
    EXPECT_EQ(fakesteam::FakeSteam_CallbackCount(), 0);
    EXPECT_EQ(fakesteam::FakeSteam_CallResultCount(), 0);
    EXPECT_EQ(SteamCallResultBase::LiveCount(), 0);
    EXPECT_EQ(SteamFriends_ListenerCount(), 0);
    // Left set, this state would make the layer refuse publishing after a later start-up, as no
    // result could arrive any more to end it.
    EXPECT_FALSE(SteamCloud_PublishInProgress());
}
